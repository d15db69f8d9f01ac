// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli.exe's language: Russian when the user's (or the environment's) is, from the catalogue built into the program.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

#include "cli/localization.h"

namespace murlind::cli {
namespace {

// A GNU message catalogue (.mo): original and translated texts, where a
// plural's original is "one\0many" and its translation the forms "\0"-separated.
class Catalogue {
 public:
  void Load(std::string_view mo) {
    if (mo.size() < 28 || Word(mo, 0) != 0x950412DEu) return;
    const std::uint32_t count = Word(mo, 8), originals = Word(mo, 12), translations = Word(mo, 16);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view from = Text(mo, originals + 8 * i), to = Text(mo, translations + 8 * i);
      if (!from.empty() && !to.empty()) texts_.emplace(from, to);
    }
  }
  // The translation of `original`, or null.
  const std::string_view* Find(std::string_view original) const {
    const auto found = texts_.find(original);
    return found == texts_.end() ? nullptr : &found->second;
  }

 private:
  static std::uint32_t Word(std::string_view mo, std::size_t at) {
    if (at + 4 > mo.size()) return 0;
    std::uint32_t w;
    std::memcpy(&w, mo.data() + at, 4);
    return w;
  }
  static std::string_view Text(std::string_view mo, std::size_t entry) {
    const std::uint32_t length = Word(mo, entry), offset = Word(mo, entry + 4);
    if (offset > mo.size() || length > mo.size() - offset) return {};
    return mo.substr(offset, length);
  }
  std::unordered_map<std::string_view, std::string_view> texts_;
};

Catalogue& TheCatalogue() {
  static Catalogue catalogue;
  return catalogue;
}

// As gettext reads the environment (LANGUAGE, LC_ALL, LC_MESSAGES, LANG),
// else the language the user's Windows speaks.
bool RussianWanted() {
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value && *value) return std::strncmp(value, "ru", 2) == 0;
  }
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_RUSSIAN;
}

// The catalogue is the program's resource 1 (RCDATA), so no file can go missing.
std::string_view BuiltInCatalogue() {
  const HRSRC found = ::FindResourceW(nullptr, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!found) return {};
  const HGLOBAL loaded = ::LoadResource(nullptr, found);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  return bytes ? std::string_view(static_cast<const char*>(bytes), ::SizeofResource(nullptr, found)) : std::string_view{};
}

// Russian's three forms: 1 21 31 ..., 2-4 22-24 ..., and the rest.
std::size_t RussianForm(std::uint64_t n) {
  if (n % 10 == 1 && n % 100 != 11) return 0;
  if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20)) return 1;
  return 2;
}

}  // namespace

void StartLocalization() {
  if (RussianWanted()) TheCatalogue().Load(BuiltInCatalogue());
}

const char* Translated(const char* message) {
  const std::string_view* found = TheCatalogue().Find(message);
  // Each text in the catalogue is followed by a NUL, so it is a C string as it stands.
  return found ? found->data() : message;
}

const char* TranslatedPlural(const char* one, const char* many, std::uint64_t n) {
  const std::string key = std::string(one) + '\0' + many;
  const std::string_view* found = TheCatalogue().Find(key);
  if (!found) return n == 1 ? one : many;
  std::string_view forms = *found;
  for (std::size_t form = RussianForm(n); form > 0; --form) {
    const std::size_t nul = forms.find('\0');
    if (nul == std::string_view::npos) return found->data();
    forms.remove_prefix(nul + 1);
  }
  return forms.data();
}

}  // namespace murlind::cli
