// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that makes any typed or pasted text one line of the phrase file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace murlind {

// Returns `text` (Windows-1251 bytes) with every line break (CR LF, CR or a
// lone LF) turned into one space and every Ctrl-Z (byte 26) into "?". A CR
// would split the phrase in two at the next load and a Ctrl-Z would end the
// file's text there, so what is learned could not be read back as it was.
// Every other byte is kept.
std::string OneLineInput(std::string_view text);

// The same rule on `size` bytes at `text`, in place; returns their new size.
std::size_t MakeOneLine(char* text, std::size_t size) noexcept;

}  // namespace murlind
