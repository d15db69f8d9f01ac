// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a text to learn straight into the lines of a batch, a chunk at a
// time, on several threads for a big file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "cli/text_lines.h"
#include "core/batch_learn.h"

namespace murlind::cli {

// How a text is read and what it may hold.
struct TextReading {
  Encoding encoding = Encoding::kUtf8;
  // NUL bytes are text: without this, text holding one is refused (see FindNulByte).
  bool nulIsText = false;
  // The most threads to read with; a big regular file just opened, at
  // offset 0, is cut at line starts into a part per thread.
  unsigned threads = 1;
};

// Called now and then with the bytes read so far and about how many phrases they gave.
using ReadProgress = std::function<void(std::uint64_t bytes, std::uint64_t phrases)>;

// Reads the text open as `fd` to its end and appends its phrases to `batch`,
// as SplitPhrases gives them, in order, each followed by CR LF. The text is
// never held whole: each chunk read is made into phrases in the batch's
// bytes at once. `freshlyOpened`: `fd` was just opened and is still at
// offset 0, so a big file may be read by several threads at once.
//
// Returns the text's first bad line, counted from 1, and then adds nothing
// to `batch`; text with a NUL byte (unless `nulIsText`) is refused for its
// first NUL, however the lines before it are. A failed read is
// std::system_error. `progress` is called from this thread.
std::optional<BadLine> ReadPhrases(int fd, bool freshlyOpened, const TextReading& reading, LineBatch& batch,
                                   const ReadProgress& progress = {});

}  // namespace murlind::cli
