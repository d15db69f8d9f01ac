// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace murlind {

// Splits the phrase file's bytes, which lie in `buf` from `from` on, into
// lines and packs their texts together in place, without line ends. The start
// of each line goes to `starts`; the packed bytes end at the returned offset.
//
// A line ends at CR; an LF right after the CR belongs to the line end, a lone
// LF is text. A Ctrl-Z ends the text. The file's end ends the last line,
// unless `complete` is false (a read failed), when an unterminated last line
// is dropped.
std::size_t PackLines(std::string& buf, std::size_t from, bool complete, std::vector<std::uint64_t>& starts);

}  // namespace murlind
