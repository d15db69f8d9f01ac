// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A line as the window's edit box would hold it: a line break cannot be part
// of a phrase (it would split it in the phrase file), nor can a Ctrl-Z (it
// would end the file's text).

#include <cstddef>
#include <string>

namespace murlind::cli {

// Turns each line break (CR LF, CR or LF) in the Windows-1251 text into one
// space and each Ctrl-Z into "?", in place; returns the new size.
std::size_t MakeTyped(char* text, std::size_t size) noexcept;

inline void MakeTyped(std::string& text) { text.resize(MakeTyped(text.data(), text.size())); }

}  // namespace murlind::cli
