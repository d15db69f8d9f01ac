// SPDX-License-Identifier: GPL-3.0-or-later
// Choosing the locale and finding the message catalogue.
#include "cli/localization.h"

#if !defined(_WIN32)
#include <libintl.h>
#include <unistd.h>
#endif

#include <cassert>
#include <clocale>
#include <climits>
#include <string_view>

namespace murlind::cli {

// Windows has its own: localization_win32.cpp.
#if !defined(_WIN32)
namespace {

// The catalogues lie at MURLIND_LOCALE_FROM_BINDIR from the program's own
// folder (share/locale from bin/), so an installed tree works under any
// prefix and a build tree finds the one built beside it.
std::string LocaleFolder() {
  char self[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return MURLIND_LOCALE_FALLBACK;
  const std::string_view path(self, static_cast<std::size_t>(n));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return MURLIND_LOCALE_FALLBACK;
  return std::string(path.substr(0, slash + 1)) + MURLIND_LOCALE_FROM_BINDIR;
}

}  // namespace

void StartLocalization() {
  // A locale that is not installed leaves the C locale, and English.
  std::setlocale(LC_ALL, "");
  ::bindtextdomain(kTextDomain, LocaleFolder().c_str());
  ::bind_textdomain_codeset(kTextDomain, "UTF-8");
  ::textdomain(kTextDomain);
}

const char* Translated(const char* message) { return ::dgettext(kTextDomain, message); }

const char* TranslatedPlural(const char* one, const char* many, std::uint64_t n) {
  return ::dngettext(kTextDomain, one, many, static_cast<unsigned long>(n));
}
#endif

std::string Formatted(const char* format, std::initializer_list<std::string> args) {
  std::string text;
  auto arg = args.begin();
  for (const char* p = format; *p; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      assert(arg != args.end() && "a %s for every argument");
      if (arg != args.end()) text += *arg++;
      ++p;
    } else {
      text += *p;
    }
  }
  assert(arg == args.end() && "an argument for every %s");
  return text;
}

}  // namespace murlind::cli
