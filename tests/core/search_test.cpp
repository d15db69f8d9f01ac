// SPDX-License-Identifier: GPL-3.0-or-later
// The word search's entry on its own: the rules its words keep, what a call
// that breaks them gets, and nodes at the edges of the offsets.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "core/search/options.h"
#include "core/search/phrase_signatures.h"
#include "core/search/token_index.h"
#include "core/search/word_search.h"

namespace murlind::testing {
namespace {

// Phrases side by side, as a memory keeps them, with their signatures and
// their token index; the offsets hold exactly one entry per node and one.
class Phrases {
 public:
  explicit Phrases(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      bytes_ += t;
      starts_.push_back(bytes_.size());
    }
    signatures_.Reserve(size());
    signatures_.AddAll(bytes_.data(), starts_.data(), size());
    tokens_ = TokenIndex::Build(bytes_.data(), starts_.data(), size(), std::numeric_limits<std::size_t>::max());
  }
  std::size_t size() const { return starts_.size() - 1; }

  // The scores of nodes [1, size()) for the words, searched one way.
  std::vector<std::uint64_t> Scores(std::span<const ScoredWord> words, const search::Options& options, bool signatures,
                                    bool tokens) const {
    std::vector<std::uint64_t> score(size());
    std::vector<std::size_t> listed;
    const NodeRange range{bytes_, starts_, 1, size(), signatures ? &signatures_ : nullptr, tokens ? &tokens_ : nullptr};
    search::ScoreWords(range, words, score, &listed, options);
    return score;
  }

  // Every kernel that runs here, every plan, with and without each index.
  template <class F>
  void ForEveryWay(F&& f) const {
    using search::Kernel;
    using search::Plan;
    for (Kernel kernel : {Kernel::kPortable, Kernel::kSse2, Kernel::kAvx2}) {
      if (!search::KernelRuns(kernel)) continue;
      for (Plan plan : {Plan::kChoose, Plan::kByPosition, Plan::kByNode, Plan::kTogether, Plan::kAutomaton,
                        Plan::kSignatures, Plan::kTokens})
        for (bool signatures : {false, true})
          for (bool tokens : {false, true})
            f(search::Options{kernel, plan, search::kBlockBytes}, signatures, tokens,
              "kernel " + std::to_string(static_cast<int>(kernel)) + ", plan " + std::to_string(static_cast<int>(plan)) +
                  (signatures ? ", signatures" : "") + (tokens ? ", tokens" : ""));
    }
  }

 private:
  std::string bytes_;
  std::vector<std::uint64_t> starts_{0};
  PhraseSignatures signatures_;
  TokenIndex tokens_;
};

TEST(SearchRules, TodaysWordsKeepThem) {
  const std::vector<ScoredWord> sorted{{"a", 1}, {"b", 1}, {"ab", 2}};
  const std::vector<ScoredWord> unsorted{{"ab", 2}, {"a", 1}, {"b", 1}};
  const std::vector<ScoredWord> twice{{"ab", 2}, {"a", 1}, {"ab", 2}};
  const std::vector<ScoredWord> empty{{"a", 1}, {"", 0}};
  const std::vector<ScoredWord> spaced{{"t d", 3}};
  EXPECT_TRUE(search::KeepsRules(sorted));
  EXPECT_TRUE(search::KeepsRules(unsorted));
  EXPECT_FALSE(search::KeepsRules(twice));
  EXPECT_FALSE(search::KeepsRules(empty));
  EXPECT_FALSE(search::KeepsRules(spaced));
}

// The two calls that break the rules, and the scores a plain substring
// search gives them: a word given twice weighs what both copies do, and a
// word with a space is found across the space. A debug build stops at the
// entry instead.
struct BrokenRules {
  const char* name;
  std::vector<ScoredWord> words;
  std::vector<std::uint64_t> expected;  // nodes 1 ... of the phrases below
  friend void PrintTo(const BrokenRules& b, std::ostream* os) { *os << b.name; }
};

class SearchBreakingRules : public ::testing::TestWithParam<BrokenRules> {};

TEST_P(SearchBreakingRules, IsAnsweredAsASubstringSearchWouldBe) {
  // Enough repeats of each token for the index to be worth keeping.
  std::vector<std::string> texts{"x"};
  for (int i = 0; i < 40; ++i) texts.insert(texts.end(), {"cat dog", "dog", "the cat", "t d"});
  const Phrases phrases(texts);
  std::vector<std::uint64_t> expected;
  for (std::size_t i = 1; i < texts.size(); ++i) expected.push_back(GetParam().expected[(i - 1) % 4]);
  phrases.ForEveryWay([&](const search::Options& options, bool signatures, bool tokens, const std::string& way) {
#ifdef NDEBUG
    const std::vector<std::uint64_t> score = phrases.Scores(GetParam().words, options, signatures, tokens);
    ASSERT_EQ(std::vector<std::uint64_t>(score.begin() + 1, score.end()), expected) << way;
#else
    EXPECT_DEATH(phrases.Scores(GetParam().words, options, signatures, tokens), "keepsRules") << way;
#endif
  });
}

INSTANTIATE_TEST_SUITE_P(
    Probes, SearchBreakingRules,
    ::testing::Values(BrokenRules{"WordTwice", {{"dog", 3}, {"cat", 3}, {"dog", 3}}, {9, 6, 3, 0}},
                      BrokenRules{"WordWithASpace", {{"t d", 3}}, {3, 0, 0, 3}},
                      BrokenRules{"SpaceAndTwice", {{"t d", 3}, {"the", 3}, {"t d", 3}}, {6, 0, 3, 6}}),
    [](const auto& info) { return std::string(info.param.name); });

// Empty phrases after the last one that holds a byte, up to the end of the
// offsets, as after learning empty inputs: no way of searching reads an
// offset past the last (the offsets are exactly sized, for valgrind and the
// sanitizers to see).
TEST(SearchEdges, EmptyNodesAtTheEndOfTheOffsets) {
  std::vector<std::string> texts{"x"};
  for (int i = 0; i < 300; ++i) texts.push_back(i % 3 == 0 ? "кот спит" : i % 3 == 1 ? "собака" : "");
  texts.insert(texts.end(), {"кот", "", "", ""});
  const Phrases phrases(texts);
  const std::vector<ScoredWord> words{{"от", 2}, {"кот", 3}};
  std::vector<std::uint64_t> expected(texts.size(), 0);
  for (std::size_t i = 1; i < texts.size(); ++i) expected[i] = texts[i].find("кот") != std::string::npos ? 5 : 0;
  phrases.ForEveryWay([&](const search::Options& options, bool signatures, bool tokens, const std::string& way) {
    ASSERT_EQ(phrases.Scores(words, options, signatures, tokens), expected) << way;
  });
}

}  // namespace
}  // namespace murlind::testing
