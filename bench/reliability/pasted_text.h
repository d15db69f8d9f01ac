// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include "bench/corpus.h"

namespace murlind::bench {

// A pasted text of `bytes` bytes: the corpus's phrases joined by spaces, so
// that its words are the memory's own words.
inline std::string PastedText(const Corpus& corpus, std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 256);
  std::size_t pos = 0;
  while (text.size() < bytes) {
    std::size_t cr = corpus.file.find('\r', pos);
    if (cr == std::string::npos) {
      pos = 0;
      cr = corpus.file.find('\r');
    }
    text.append(corpus.file, pos, cr - pos).push_back(' ');
    pos = cr + 2;
  }
  text.resize(bytes);
  return text;
}

}  // namespace murlind::bench
