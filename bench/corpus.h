// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace murlind::bench {

// A synthetic vocabulary: Windows-1251 Russian-looking phrases of 2-12 words
// of 2-10 lowercase letters, with letters drawn by their frequency in Russian
// text and words by a Zipf law, so that some letters and words are common.
struct Corpus {
  std::string file;        // the phrase file: one phrase per line, CR LF after each
  std::size_t phrases = 0;
  std::size_t phraseBytes = 0;  // the phrases' bytes without line ends
  std::string typical;     // a known phrase of five words
  std::string worst;       // a one-letter word and the four most common words
  std::string nowhere;     // five words that occur in no phrase
};

Corpus MakeCorpus(std::size_t phrases, std::uint64_t seed);

}  // namespace murlind::bench
