// SPDX-License-Identifier: GPL-3.0-or-later
// The planner on its own: which way each shape of input takes, given made-up
// facts about the nodes, and the plan as text.

#include <gtest/gtest.h>

#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/search/planner.h"

namespace murlind::testing {
namespace {

using search::Plan;
using search::Way;

// Feeds the search planner invented facts about a million nodes and checks which way it picks for
// each word, without searching any text. Each case's word facts go both into the words to plan and
// into a made-up statistics object that the planner questions. The two are matched by index, so
// they must keep the same order. The plan that comes back is turned into one list of ways per part
// and compared as text. A last test builds a plan by hand and checks how it is printed. An
// infinite price stands for a word the signatures cannot look up.
constexpr double kNoColumn = std::numeric_limits<double>::infinity();
// Walk prices are zero or more, so a negative one is free to mean that no token holds the word and
// the indexed nodes need no search for it.
constexpr double kInNoToken = -1;

// What is known of one word: the starts per byte that pass its sweep's
// filter, its signatures' price in passes, and its holders' walk in steps.
struct WordFacts {
  std::string word;
  // At 40 bytes a node the default gives 0.0004 filter hits per node, a rare word.
  double candidatesPerByte = 1e-5;
  double signaturePasses = kNoColumn;
  double tokenWalk = kInNoToken;
};

// A million nodes of 40 bytes, with the indexes and the kernel a case says.
class MadeUpStatistics final : public search::Statistics {
 public:
  // `words` is indexed by the planner's word numbers, so it must be in the order of the words
  // given to PlanSearch.
  MadeUpStatistics(std::vector<WordFacts> words, bool signatures, std::size_t indexedEnd, bool grouped)
      : words_(std::move(words)), signatures_(signatures), indexedEnd_(indexedEnd), grouped_(grouped) {}
  // Nodes below this one are covered by the token index and nodes from it on are not. The range's
  // first node, 1, therefore means no index, and kLast means all of it is indexed.
  std::size_t IndexedEnd() const override { return indexedEnd_; }
  bool HasSignatures() const override { return signatures_; }
  bool Grouped() const override { return grouped_; }
  std::size_t DictionaryBytes() const override { return 500'000; }
  // `last` is exclusive: 1 to 1'000'001 is a million nodes, or 40 million bytes.
  double Bytes(std::size_t first, std::size_t last) const override { return 40.0 * static_cast<double>(last - first); }
  double CandidatesPerByte(std::size_t, std::size_t, std::size_t w) override { return words_[w].candidatesPerByte; }
  double SignaturePasses(std::size_t, std::size_t, std::size_t w, bool estimate) override {
    EXPECT_TRUE(signatures_) << "signatures asked of a memory without";
    // The price is given when an estimate is asked for, and 0 otherwise. A word without a column
    // stays infinite both ways, so it can't pass for a free one.
    return estimate || words_[w].signaturePasses == kNoColumn ? words_[w].signaturePasses : 0;
  }
  std::vector<double> TokenWalks(std::span<const std::size_t> words) override {
    ++tokenWalksAsked;
    std::vector<double> walks;
    // One walk per word asked, in the order asked, which may be fewer words than the case has.
    for (std::size_t w : words) walks.push_back(words_[w].tokenWalk);
    return walks;
  }
  // Counts calls, not words, so a case can check that the dictionary is searched once for all its
  // words or left alone.
  int tokenWalksAsked = 0;

 private:
  std::vector<WordFacts> words_;
  bool signatures_;
  std::size_t indexedEnd_;
  bool grouped_;
};

struct PlannerCase {
  const char* name;
  std::vector<WordFacts> words;
  bool signatures = false;
  std::size_t indexedEnd = 1;  // the range's first node: no index
  bool grouped = true;         // AVX2
  Plan plan = Plan::kChoose;
  // Per part, first the learned nodes, then the indexed ones: each word's way.
  std::vector<std::vector<Way>> expected;
  bool walksTokens = false;  // whether the token dictionary is searched at all
  friend void PrintTo(const PlannerCase& c, std::ostream* os) { *os << c.name; }
};

// One past the last node.
constexpr std::size_t kLast = 1'000'001;
// A word as common as a letter: more than one filter hit in eight nodes.
constexpr double kCommon = 0.01;

std::vector<WordFacts> ManyWords(std::size_t n) {
  std::vector<WordFacts> words;
  // Each word hits 0.04 times per node, too rare to go node by node, but 100 of them together hit
  // 4 times per node.
  for (std::size_t i = 0; i < n; ++i) words.push_back({"w" + std::to_string(i), 1e-3});
  return words;
}

// 2000 words of 32 bytes that the signatures find for 0.015 passes each,
// all starting alike, or with 200 first bytes and 2000 starts of two.
std::vector<WordFacts> LongWords(bool manyStarts) {
  std::vector<WordFacts> words;
  for (std::size_t i = 0; i < 2000; ++i) {
    // i % 200 gives 200 first bytes and i / 200 gives 10 second bytes, so the 2000 pairs are all
    // different. Word 1999 starts with 0xF7, 0x39 and 'x'.
    std::string start = manyStarts ? std::string{static_cast<char>(0x30 + i % 200), static_cast<char>(0x30 + i / 200), 'x'}
                                   : std::string("abc");
    std::string number = std::to_string(i);
    // Three starting bytes and the number padded with zeros to 29 make 32. All 2000 words together
    // cost 30 passes through the signatures, so the automaton has to be dearer than that to lose.
    words.push_back({start + std::string(29 - number.size(), '0') + number, 1e-5, 0.015});
  }
  return words;
}

class Planner : public ::testing::TestWithParam<PlannerCase> {};

TEST_P(Planner, ChoosesEachWordsWay) {
  const PlannerCase& c = GetParam();
  std::vector<ScoredWord> words;
  // The weight is the word's length, though only the choice of way is checked here.
  for (const WordFacts& w : c.words) words.push_back({w.word, w.word.size()});
  MadeUpStatistics stats(c.words, c.signatures, c.indexedEnd, c.grouped);
  const search::SearchPlan plan = search::PlanSearch(words, 1, kLast, stats, c.plan);
  std::vector<std::vector<Way>> ways;
  for (const search::PartPlan& part : plan.parts) {
    // kNone is also a real answer, so a word the planner forgot would look like one it decided not
    // to search. Counting how often each word turns up tells the two apart.
    std::vector<Way> byWord(words.size(), Way::kNone);
    std::vector<int> seen(words.size(), 0);
    for (const search::WordPlan& w : part.words) {
      byWord[w.word] = w.way;
      ++seen[w.word];
    }
    for (std::size_t w = 0; w < words.size(); ++w) EXPECT_EQ(seen[w], 1) << "word " << w << " planned once per part";
    ways.push_back(byWord);
  }
  // Written out by name, so a failure shows readable ways; the brackets keep the parts apart, so a
  // missing or extra part fails as well.
  const auto names = [](const std::vector<std::vector<Way>>& parts) {
    std::string text;
    for (const auto& part : parts) {
      text += "[";
      for (Way w : part) text += std::string(search::NameOf(w)) + ",";
      text += "]";
    }
    return text;
  };
  EXPECT_EQ(names(ways), names(c.expected)) << search::Describe(plan, words);
  // However many words are asked about, the dictionary is to be gone through at most once per
  // plan.
  EXPECT_EQ(stats.tokenWalksAsked, c.walksTokens ? 1 : 0);
}

// The prices are chosen to fall clearly on one side. A walk of 1000 steps beats a pass over the
// bytes, and one of 1e9 loses to it. Two words at 1e-6 passes each are so cheap by signatures that
// the dictionary is not even searched, but with 1e-3 beside 0.5 it is. An index ending at 900'000
// splits the range: the nodes learned later come first and are swept, the older ones use tokens. A
// forced plan overrides prices, yet a word it cannot serve, such as "dog" without a column, is
// still swept.
const PlannerCase kCases[] = {
    {"RareWordsAreSweptInGroupsWithAvx2", {{"кот"}, {"спит"}}, false, 1, true, Plan::kChoose, {{Way::kGrouped, Way::kGrouped}}},
    {"RareWordsAreSweptByPositionWithout", {{"кот"}, {"спит"}}, false, 1, false, Plan::kChoose,
     {{Way::kByPosition, Way::kByPosition}}},
    {"AWordMostNodesHoldGoesNodeByNode", {{"о", kCommon}, {"кот"}}, false, 1, true, Plan::kChoose,
     {{Way::kByNode, Way::kGrouped}}},
    {"ManyWordsGoThroughOneAutomaton", ManyWords(100), false, 1, true, Plan::kChoose,
     {std::vector<Way>(100, Way::kAutomaton)}},
    // An automaton's run stays among the states of the words' first bytes:
    // long words of few starts cost it little more than short ones.
    {"LongWordsOfFewStartsGoThroughOneAutomaton", LongWords(false), true, 1, true, Plan::kChoose,
     {std::vector<Way>(2000, Way::kAutomaton)}},
    {"LongWordsOfManyStartsGoThroughTheSignatures", LongWords(true), true, 1, true, Plan::kChoose,
     {std::vector<Way>(2000, Way::kSignatures)}},
    {"AWordTheSignaturesFindCheaplyGoesThere", {{"собака", 1e-4, 0.01}}, true, 1, true, Plan::kChoose,
     {{Way::kSignatures}}},
    {"SignaturesDearerThanASweepAreLeftAside", {{"собака", 1e-5, 0.9}}, true, 1, true, Plan::kChoose, {{Way::kGrouped}}},
    {"AWordWithoutAColumnIsSwept", {{"dog", 1e-5, kNoColumn}, {"собака", 1e-4, 0.01}}, true, 1, true, Plan::kChoose,
     {{Way::kGrouped, Way::kSignatures}}},
    {"AWordInNoTokenIsSearchedNowhere", {{"кот", 1e-5, kNoColumn, kInNoToken}}, false, kLast, true, Plan::kChoose,
     {{Way::kNone}}, true},
    {"ACheapWalkGoesThroughTheTokens", {{"кот", 1e-5, kNoColumn, 1000}}, false, kLast, true, Plan::kChoose,
     {{Way::kTokens}}, true},
    {"AWalkDearerThanAPassGoesToTheBytes", {{"кот", 1e-5, kNoColumn, 1e9}, {"пёс", 1e-5, kNoColumn, 1000}}, false,
     kLast, true, Plan::kChoose, {{Way::kGrouped, Way::kTokens}}, true},
    {"ALetterGoesToItsColumnNotTheTokens", {{"\xEE", 1e-5, 1e-3, 1000}, {"кот", 1e-5, 0.9, 1000}}, true, kLast, true,
     Plan::kChoose, {{Way::kSignatures, Way::kTokens}}, true},
    {"FewWordsTheSignaturesFindForLessSkipTheTokens", {{"кот", 1e-5, 1e-6, 1000}, {"пёс", 1e-5, 1e-6, 1000}}, true,
     kLast, true, Plan::kChoose, {{Way::kSignatures, Way::kSignatures}}},
    {"AWordTheSignaturesFindForLessThanItsWalk", {{"кот", 1e-5, 1e-3, 1e6}, {"пёс", 1e-5, 0.5, 1000}}, true, kLast,
     true, Plan::kChoose, {{Way::kSignatures, Way::kTokens}}, true},
    {"NodesLearnedAfterTheIndexAreSearchedInTheirBytes", {{"кот", 1e-5, kNoColumn, 1000}}, false, 900'000, true,
     Plan::kChoose, {{Way::kGrouped}, {Way::kTokens}}, true},
    {"ForcedAutomaton", {{"о", kCommon}, {"кот"}}, false, 1, true, Plan::kAutomaton, {{Way::kAutomaton, Way::kAutomaton}}},
    {"ForcedByNode", {{"кот"}}, false, 1, true, Plan::kByNode, {{Way::kByNode}}},
    {"ForcedTogetherGroupsACommonWordToo", {{"о", kCommon}, {"кот"}}, false, 1, true, Plan::kTogether,
     {{Way::kGrouped, Way::kGrouped}}},
    {"ForcedByPositionEvenWithAvx2", {{"о", kCommon}, {"кот"}}, false, 1, true, Plan::kByPosition,
     {{Way::kByPosition, Way::kByPosition}}},
    {"ForcedSignaturesForEveryWordWithAColumn", {{"dog", 1e-5, kNoColumn}, {"собака", 1e-4, 50}}, true, 1, true,
     Plan::kSignatures, {{Way::kGrouped, Way::kSignatures}}},
    {"ForcedTokensForEveryWordButTheSpaced", {{"\xEE", 1e-5, 1e-3, 1e9}, {"t d", 1e-5, kNoColumn, 1000}}, true, kLast,
     true, Plan::kTokens, {{Way::kTokens, Way::kGrouped}}, true},
    {"AnIndexIsLeftAsideByTheOtherForcedPlans", {{"кот", 1e-5, kNoColumn, 1000}}, false, kLast, true, Plan::kByNode,
     {{Way::kByNode}}},
};

// The case names become test names, so each must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, Planner, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlannerText, NamesEachPartAndEachWordsWay) {
  // The first word is "кот" in CP1251 and must be printed as readable text; the second ends in a
  // control byte, which must show as an escape.
  const std::vector<ScoredWord> words{{"\xEA\xEE\xF2", 6}, {"t\x01", 2}};
  search::SearchPlan plan;
  plan.parts.push_back({900, 1000, {{1, Way::kGrouped, 0.5}}});
  // Words are given by number, so word 1 appears in both parts with its own way in each. The kNone
  // entry names no cost and is printed with 0.
  plan.parts.push_back({1, 900, {{0, Way::kTokens, 1234}, {1, Way::kNone}}});
  const std::string text = search::Describe(plan, words);
  EXPECT_EQ(text,
            "nodes 900-1000:\n"
            "  grouped     cost 0.5        weight 2      t\\x01\n"
            "nodes 1-900:\n"
            "  tokens      cost 1234       weight 6      кот\n"
            "  none        cost 0          weight 2      t\\x01\n");
}

}  // namespace
}  // namespace murlind::testing
