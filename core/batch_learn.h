// SPDX-License-Identifier: GPL-3.0-or-later
// Learning many lines at once, as if they were typed one after another.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

// The lines to learn, in order, as they would be appended: each followed by
// CR LF, with no CR and no Ctrl-Z in it (no typed phrase holds either). They
// lie one after another within each piece of `bytes`, the pieces in order;
// bytes between pieces belong to no line.
struct LineBatch {
  struct Piece {
    std::size_t begin = 0, end = 0;  // in `bytes`
    std::uint64_t lines = 0;
  };
  GrowingArray<char> bytes;
  std::vector<Piece> pieces;
  std::uint64_t lines = 0;

  // Appends `line` at the end of the last piece. A line holding a CR or a
  // Ctrl-Z is std::invalid_argument.
  void Add(std::string_view line);
};

// Called now and then with the number of lines decided so far.
using BatchProgress = std::function<void(std::uint64_t done)>;

// Which lines of `batch` typing them one after another into the memory
// whose file holds `fileBytes` (after the greeting's bytes, which it starts
// with) would learn: each line that FindPhrase would not find, given the
// lines learned before it. Returns those lines, each followed by CR LF.
std::string NewPhrases(const GrowingArray<char>& fileBytes, const LineBatch& batch, BatchCounts& counts,
                       const BatchProgress& progress = {});
// The same for lines given one by one; a line holding a CR or a Ctrl-Z is
// std::invalid_argument.
std::string NewPhrases(const GrowingArray<char>& fileBytes, std::span<const std::string_view> lines,
                       BatchCounts& counts, const BatchProgress& progress = {});

// Learns the lines of `batch` into the phrase file `name` in a folder opened
// already, as typing them would, with the file locked throughout: decided
// under its shared lock (so that others may load meanwhile) and decided
// again under the exclusive one when another copy changed the file in
// between; the new phrases are written from where they lie in the batch (a
// run of them in one write, short runs gathered into blocks) and synced
// once, and a failure leaves the file exactly as it was. The phrase file is read a part at a
// time, never held whole. Throws IoError.
BatchCounts LearnBatch(const PhraseFolder& folder, const std::string& name, const LineBatch& batch,
                       const BatchProgress& progress = {});

// LearnBatch of `lines` into the phrase file at `path`, or in a folder
// opened already; a line holding a CR or a Ctrl-Z is std::invalid_argument.
BatchCounts LearnLines(const std::string& path, std::span<const std::string_view> lines,
                       const BatchProgress& progress = {});
BatchCounts LearnLines(const PhraseFolder& folder, const std::string& name, std::span<const std::string_view> lines,
                       const BatchProgress& progress = {});

}  // namespace murlind
