// SPDX-License-Identifier: GPL-3.0-or-later
// UTF-8 <-> UTF-16 for Windows' wide paths, environment and console.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>

namespace murlind::os {

// Invalid UTF-8 becomes U+FFFD, an unpaired surrogate likewise, so a name
// never silently turns into another valid one of a different length.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);

}  // namespace murlind::os

#endif
