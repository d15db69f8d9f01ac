// SPDX-License-Identifier: GPL-3.0-or-later
// A big text split on several threads gives the phrases and the bad line
// that one split gives, however it is cut into parts.

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "cli/parallel_split.h"
#include "cli/text_lines.h"

namespace murlind::cli {
namespace {

struct Result {
  std::vector<std::string> phrases;
  std::optional<BadLine> bad;
};

Result Split(std::string text, unsigned threads) {
  std::vector<std::string_view> views{"before"};  // phrases of an earlier file stay first
  Result result;
  result.bad = threads == 0 ? SplitPhrases(text.data(), text.size(), Encoding::kUtf8, views)
                            : SplitPhrasesInParallel(text.data(), text.size(), Encoding::kUtf8, views, threads);
  for (std::string_view v : views) result.phrases.emplace_back(v);
  return result;
}

// Over 8 MB of lines: Cyrillic and Latin, CR LF and LF, empty lines, lines
// made of CRs, escaped lines of an export, and U+FEFF at the start of lines,
// which only the text's first line loses as a byte-order mark.
std::string BigText(std::uint32_t seed) {
  std::mt19937 rng(seed);
  const std::vector<std::string> pieces = {"кот", "spit", " ", "\xEF\xBB\xBF", "\r", "ё"};
  std::string text = "\xEF\xBB\xBF";
  while (text.size() < (std::size_t{9} << 20)) {
    if (rng() % 10 == 0) {
      text += rng() % 2 ? "\\:a\\nb\\rc" : "\\:\\\\";
    } else {
      const std::size_t words = rng() % 6;
      for (std::size_t w = 0; w < words; ++w) text += pieces[rng() % pieces.size()];
    }
    text += rng() % 3 == 0 ? "\r\n" : "\n";
  }
  return text;
}

TEST(ParallelSplit, GivesThePhrasesOfOneSplit) {
  for (std::uint32_t seed : {1u, 2u}) {
    const std::string text = BigText(seed);
    const Result expected = Split(text, 0);
    ASSERT_FALSE(expected.bad);
    for (unsigned threads : {1u, 2u, 3u, 8u, 13u}) {
      const Result got = Split(text, threads);
      EXPECT_FALSE(got.bad) << threads;
      EXPECT_EQ(got.phrases, expected.phrases) << seed << " in " << threads;
    }
  }
}

// The first bad line of the whole text is told, counted from its first
// line, even when a later part has a bad line of its own.
TEST(ParallelSplit, TellsTheFirstBadLineOfTheWholeText) {
  std::string text = BigText(3);
  text.insert(text.find('\n', text.size() * 2 / 3) + 1, "ok \xC3( bad\n");
  text.insert(text.find('\n', text.size() / 2) + 1, "плохо \xFF\n");
  const Result expected = Split(text, 0);
  ASSERT_TRUE(expected.bad);
  for (unsigned threads : {2u, 3u, 8u}) {
    const Result got = Split(text, threads);
    ASSERT_TRUE(got.bad) << threads;
    EXPECT_EQ(got.bad->line, expected.bad->line) << threads;
    EXPECT_EQ(got.bad->reason, expected.bad->reason) << threads;
    EXPECT_EQ(got.phrases, std::vector<std::string>{"before"}) << "nothing is added on a bad line";
  }
}

}  // namespace
}  // namespace murlind::cli
