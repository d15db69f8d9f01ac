// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli's language: the locale the environment names, and its
// translations of the program's English messages (GNU gettext).
#pragma once

#include <cstdint>
#include <string>

namespace murlind::cli {

// The message catalogue's name.
inline constexpr char kTextDomain[] = "murlind-cli";

// Takes the locale from the environment (LANG, LC_*, LANGUAGE), so that
// messages and the system's error texts are in its language, and opens the
// catalogue that lies beside the program. Messages stay UTF-8 whatever the
// locale's character set.
void StartLocalization();

// The translation of `message`, or `message` itself.
const char* Translated(const char* message);
// The form of `one`/`many` that goes with `n`.
const char* TranslatedPlural(const char* one, const char* many, std::uint64_t n);

// `format` with each "%s" replaced by the next of `args`, in order.
std::string Formatted(const char* format, std::initializer_list<std::string> args);

}  // namespace murlind::cli

// The markers xgettext looks for: _("...") is translated where it stands,
// N_("...") only marks a text that is translated later.
#define _(message) ::murlind::cli::Translated(message)
#define N_(message) message
