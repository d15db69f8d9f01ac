// SPDX-License-Identifier: GPL-3.0-or-later
// The vocabularies the benchmarks run on: a synthetic one and one of real Russian text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace murlind::bench {

// A vocabulary and the inputs made from it, all in Windows-1251.
struct Corpus {
  std::string file;        // the phrase file: one phrase per line, CR LF after each
  std::size_t phrases = 0;
  std::size_t phraseBytes = 0;  // the phrases' bytes without line ends
  std::string typical;     // a known phrase of five words
  std::string worst;       // a one-letter word and the four most common words
  std::string nowhere;     // five words that occur in no phrase
  std::vector<std::string> lexicon;  // distinct words, commonest first
};

// Windows-1251 Russian-looking phrases of 2-12 words of 2-10 lowercase
// letters, with letters drawn by their frequency in Russian text and words by
// a Zipf law, so that some letters and words are common.
Corpus MakeCorpus(std::size_t phrases, std::uint64_t seed);

// Real Russian text from Debian's fortunes-ru: its lines first, then phrases
// of 2-12 words cut from its word sequence at random, up to `phrases`.
// Empty when the package is not installed.
Corpus MakeFortunesCorpus(std::size_t phrases, std::uint64_t seed);

// Phrases of letters drawn uniformly from the 32 lowercase Cyrillic ones:
// 2-12 words of 2-10 letters each, or, without `spaces`, one run of 8-60
// letters. Nearly every token is new, so no token index fits such a memory.
// Its lexicon is its words in the order they first occur.
Corpus MakeRandomLettersCorpus(std::size_t phrases, std::uint64_t seed, bool spaces);

// The non-empty space-separated words of a text, in order.
std::vector<std::string_view> SplitWords(std::string_view text);

// A pasted paragraph: the phrases from the middle of the file on, joined by
// spaces, up to the phrase that brings its distinct words to `words`.
std::string PastedParagraph(const Corpus& corpus, std::size_t words);

// `count` distinct fragments of two or three letters from the lexicon's
// words, each the inside of many tokens, joined by spaces.
std::string ShortFragments(const Corpus& corpus, std::size_t count);

}  // namespace murlind::bench
