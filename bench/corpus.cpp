// SPDX-License-Identifier: GPL-3.0-or-later
// The synthetic vocabulary, and inputs pasted from any vocabulary.
#include "bench/corpus.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string_view>
#include <vector>

namespace murlind::bench {
namespace {

// Windows-1251 lowercase letters (а = 0xE0 ... я = 0xFF, ё = 0xB8) with their
// rough frequency in Russian text, per ten thousand letters.
struct Letter {
  unsigned char byte;
  int weight;
};
constexpr Letter kLetters[] = {
    {0xEE, 1097}, {0xE5, 845}, {0xE0, 801}, {0xE8, 735}, {0xED, 670}, {0xF2, 626}, {0xF1, 547},
    {0xF0, 473},  {0xE2, 454}, {0xEB, 440}, {0xEA, 349}, {0xEC, 321}, {0xE4, 298}, {0xEF, 281},
    {0xF3, 262},  {0xFF, 201}, {0xFB, 190}, {0xFC, 174}, {0xE3, 170}, {0xE7, 165}, {0xE1, 159},
    {0xF7, 144},  {0xE9, 121}, {0xF5, 97},  {0xE6, 94},  {0xF8, 73},  {0xFE, 64},  {0xF6, 48},
    {0xF9, 36},   {0xFD, 32},  {0xF4, 26},  {0xFA, 4},   {0xB8, 4},
};
// The exact number of words MakeCorpus draws, and the most that MakeRandomLettersCorpus keeps in
// its lexicon.
constexpr std::size_t kLexicon = 50'000;
constexpr unsigned char kMostCommonLetter = 0xEE;  // о

}  // namespace

// Every draw comes from one generator in a fixed order, so a seed repeats its corpus with the same
// standard library. Adding, removing or moving a draw changes everything after it.
Corpus MakeCorpus(std::size_t phrases, std::uint64_t seed) {
  std::mt19937_64 rng(seed);
  std::vector<int> weights;
  for (const auto& l : kLetters) weights.push_back(l.weight);
  // Draws an index into kLetters; the weights are relative and need not add up to ten thousand.
  std::discrete_distribution<std::size_t> letter(weights.begin(), weights.end());

  // The words, most common first: the commonest are short, as in real text.
  std::vector<std::string> lexicon;
  std::set<std::string> seen;
  while (lexicon.size() < kLexicon) {
    const std::size_t rank = lexicon.size();
    // The first 100 words get 2-4 letters, the others 2-10.
    const std::size_t length = rank < 100 ? 2 + rng() % 3 : 2 + rng() % 9;
    std::string word;
    for (std::size_t i = 0; i < length; ++i) word += static_cast<char>(kLetters[letter(rng)].byte);
    // A repeated word is dropped and the same rank is tried again with a new length and new
    // letters, so each word has just one rank.
    if (seen.insert(word).second) lexicon.push_back(std::move(word));
  }
  std::vector<double> zipf(kLexicon);
  // Rank 0 weighs 1 and rank 9 weighs 1/10, so the first word is drawn about ten times as often as
  // the tenth.
  for (std::size_t r = 0; r < kLexicon; ++r) zipf[r] = 1.0 / static_cast<double>(r + 1);
  std::discrete_distribution<std::size_t> wordRank(zipf.begin(), zipf.end());

  Corpus corpus;
  corpus.phrases = phrases;
  corpus.file.reserve(phrases * 52);
  for (std::size_t p = 0; p < phrases; ++p) {
    const std::size_t words = 2 + rng() % 11;
    const std::size_t lineStart = corpus.file.size();
    for (std::size_t w = 0; w < words; ++w) {
      if (w > 0) corpus.file += ' ';
      corpus.file += lexicon[wordRank(rng)];
    }
    // Counted before the line end is added, so the file's size is phraseBytes plus 2 for each
    // phrase.
    corpus.phraseBytes += corpus.file.size() - lineStart;
    // Takes the first five-word phrase in the second half of the file, still without its CR LF;
    // with no such phrase typical stays empty.
    if (words == 5 && corpus.typical.empty() && p >= phrases / 2)
      corpus.typical = corpus.file.substr(lineStart);
    corpus.file += "\r\n";
  }

  corpus.lexicon = lexicon;
  corpus.worst = std::string(1, static_cast<char>(kMostCommonLetter));
  for (std::size_t r = 0; r < 4; ++r) corpus.worst += " " + lexicon[r];
  // Capital letters (0xC0-0xDF) never occur in the phrases.
  for (std::size_t w = 0; w < 5; ++w) {
    if (w > 0) corpus.nowhere += ' ';
    // The words have 4, 5, 6, 7 and 8 letters, so no two are equal; with the four spaces that
    // makes 34 bytes.
    for (std::size_t i = 0; i < 4 + w; ++i) corpus.nowhere += static_cast<char>(0xC0 + (rng() % 32));
  }
  return corpus;
}

Corpus MakeRandomLettersCorpus(std::size_t phrases, std::uint64_t seed, bool spaces) {
  std::mt19937_64 rng(seed);
  auto word = [&](std::size_t length) {
    std::string w;
    // 0xE0 to 0xFF, each equally likely; ё at 0xB8 lies outside this range and is never drawn.
    for (std::size_t i = 0; i < length; ++i) w += static_cast<char>(0xE0 + rng() % 32);
    return w;
  };
  Corpus corpus;
  corpus.phrases = phrases;
  corpus.file.reserve(phrases * (spaces ? 45 : 36));
  std::set<std::string> seen;
  for (std::size_t p = 0; p < phrases; ++p) {
    const std::size_t lineStart = corpus.file.size();
    const std::size_t words = spaces ? 2 + rng() % 11 : 1;
    for (std::size_t w = 0; w < words; ++w) {
      if (w > 0) corpus.file += ' ';
      std::string token = word(spaces ? 2 + rng() % 9 : 8 + rng() % 53);
      // The size is tested first, so the set stops growing once the lexicon is full. Repeated
      // tokens still go into the file.
      if (corpus.lexicon.size() < kLexicon && seen.insert(token).second) corpus.lexicon.push_back(token);
      corpus.file += token;
    }
    corpus.phraseBytes += corpus.file.size() - lineStart;
    if (corpus.typical.empty() && p >= phrases / 2 && words == (spaces ? 5 : 1))
      corpus.typical = corpus.file.substr(lineStart);
    corpus.file += "\r\n";
  }
  // The commonest letter alone and four two-letter words: every pair of
  // letters is about as common as any other.
  corpus.worst = std::string(1, static_cast<char>(kMostCommonLetter));
  for (std::size_t w = 0; w < 4; ++w) corpus.worst += " " + word(2);
  for (std::size_t w = 0; w < 5; ++w) {
    if (w > 0) corpus.nowhere += ' ';
    for (std::size_t i = 0; i < 4 + w; ++i) corpus.nowhere += static_cast<char>(0xC0 + (rng() % 32));
  }
  return corpus;
}

// Walks the lexicon from its start and returns fewer than count fragments when the words run out.
std::string ShortFragments(const Corpus& corpus, std::size_t count) {
  std::set<std::string> fragments;
  std::string text;
  for (std::size_t i = 0; i < corpus.lexicon.size() && fragments.size() < count; ++i) {
    const std::string& w = corpus.lexicon[i];
    const std::size_t length = 2 + i % 2;
    // One letter must remain on either side: a fragment of 3 needs a word of at least 5, and
    // "abcde" gives "bcd".
    if (w.size() < length + 2) continue;  // from inside the word
    const std::string fragment = w.substr(1, length);
    if (!fragments.insert(fragment).second) continue;
    text += (text.empty() ? "" : " ") + fragment;
  }
  return text;
}

// The views point into the caller's text, which must outlive them.
std::vector<std::string_view> SplitWords(std::string_view text) {
  std::vector<std::string_view> words;
  for (std::size_t from = 0; from < text.size();) {
    // Without a further space the word runs to the end of the text. In "a  b" the second space is
    // found at its own start, so the empty word between the two is skipped.
    const std::size_t space = std::min(text.find(' ', from), text.size());
    if (space > from) words.push_back(text.substr(from, space - from));
    from = space + 1;
  }
  return words;
}

std::string PastedParagraph(const Corpus& corpus, std::size_t words) {
  std::string text;
  std::set<std::string_view> distinct;
  // Moves from the middle of the file to the start of the next whole phrase. In an empty file npos
  // + 2 wraps around to 1, which is past the end, so the result is empty.
  std::size_t pos = corpus.file.find("\r\n", corpus.file.size() / 2) + 2;
  while (distinct.size() < words && pos < corpus.file.size()) {
    const std::size_t cr = corpus.file.find('\r', pos);
    const std::string_view phrase(corpus.file.data() + pos, cr - pos);
    if (!text.empty()) text += ' ';
    text += phrase;
    // These views point into corpus.file and not into text, whose buffer may move as it grows.
    for (auto w : SplitWords(phrase)) distinct.insert(w);
    pos = cr + 2;
  }
  return text;
}

}  // namespace murlind::bench
