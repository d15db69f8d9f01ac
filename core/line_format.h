// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting the phrase file's bytes into lines by the reading rules.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/growing_array.h"

namespace murlind {

// How the bytes to split came to an end.
enum class BytesEnd {
  kEndOfFile,   // the file's end ends the last line
  kReadFailed,  // a read failed: only lines whose end was read whole count
};

// Splits the bytes [from, end) of `buf` into lines and packs their texts
// together in place, without line ends. The start of each line goes to
// `starts`; the packed bytes end at the returned offset.
//
// A line ends at CR; an LF right after the CR belongs to the line end, a lone
// LF is text. A Ctrl-Z ends the text. After a failed read, a last line
// without its line end is dropped, and so is a line whose CR is the last byte
// read, since the LF of its line end may have been still to come.
std::size_t PackLines(char* buf, std::size_t from, std::size_t end, BytesEnd how,
                      GrowingArray<std::uint64_t>& starts);

}  // namespace murlind
