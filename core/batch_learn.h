// SPDX-License-Identifier: GPL-3.0-or-later
// Learning many lines at once, as if they were typed one after another.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/growing_array.h"
#include "core/phrase_memory.h"

namespace murlind {

struct BatchCounts {
  std::uint64_t learned = 0;  // lines that became new phrases
  std::uint64_t known = 0;    // lines that were already known
  // A Ctrl-Z lies too far before the file's end to be cut: the new phrases
  // went behind it, where the next load does not read.
  bool hidden = false;
};

// Called now and then with the number of lines looked at so far.
using BatchProgress = std::function<void(std::uint64_t done)>;

// Which of `lines` typing them one after another into the memory whose file
// holds `fileBytes` (after the greeting's bytes, which it starts with) would
// learn: each line that FindPhrase would not find, given the lines learned
// before it. Returns those lines, each followed by CR LF. `fileBytes` is
// packed into phrases in place, then cut back to the greeting and its
// memory given back once the lines are decided. A line holding a CR or a Ctrl-Z, which
// no typed phrase can hold, is std::invalid_argument.
std::string NewPhrases(GrowingArray<char>& fileBytes, std::span<const std::string_view> lines, BatchCounts& counts,
                       const BatchProgress& progress = {});

// Learns `lines` into the phrase file at `path` as typing them would, with
// the file locked throughout: the new phrases go in one write, synced once,
// and a failure leaves the file exactly as it was. Throws IoError.
BatchCounts LearnLines(const std::string& path, std::span<const std::string_view> lines,
                       const BatchProgress& progress = {});
// The same for the phrase file `name` in a folder opened already.
BatchCounts LearnLines(const PhraseFolder& folder, const std::string& name, std::span<const std::string_view> lines,
                       const BatchProgress& progress = {});

}  // namespace murlind
