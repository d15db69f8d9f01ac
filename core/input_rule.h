// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that makes any typed or pasted text one line of the phrase file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murlind {

// Returns `text` (Windows-1251 bytes) as one line of the phrase file:
// - every line break (CR LF, CR or a lone LF) becomes one space: a CR would
//   split the phrase in two at the next load;
// - every Ctrl-Z (byte 26) becomes "?": it would end the file's text there;
// - every other control byte below 32 but the tab (NUL, Ctrl-A, Esc, ...)
//   becomes a space, as the edit box shows it, so that what is learned is
//   what the user saw; a tab is shown as a tab and is kept.
// Every other byte is kept.
std::string OneLineInput(std::string_view text);

// The same rule on `size` bytes at `text`, in place; returns their new size.
std::size_t MakeOneLine(char* text, std::size_t size) noexcept;

// Whether the rule leaves `c` as it is.
constexpr bool KeptAsTyped(char c) noexcept {
  return static_cast<unsigned char>(c) >= 0x20 || c == '\t';
}

}  // namespace murlind
