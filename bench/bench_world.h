// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "bench/corpus.h"
#include "core/phrase_memory.h"
#include "reference/reference_engine.h"

namespace murlind::bench {

// One generated vocabulary, its phrase file on a tmpfs and the memory loaded
// from it; the reference list is made the first time it is asked for.
class BenchWorld {
 public:
  static BenchWorld& OfSize(std::size_t phrases);

  const Corpus& corpus() const { return corpus_; }
  const std::string& path() const { return path_; }
  PhraseMemory& memory() { return memory_; }
  reference::List& list();

 private:
  explicit BenchWorld(std::size_t phrases);

  Corpus corpus_;
  std::string path_;
  PhraseMemory memory_;
  std::unique_ptr<reference::List> list_;
};

// The folder on a tmpfs where the benchmarks keep their phrase files.
const std::string& ScratchFolder();

}  // namespace murlind::bench
