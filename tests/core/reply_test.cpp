// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "core/io_error.h"
#include "core/random_draw.h"
#include "core/reply_engine.h"
#include "tests/core/memory_fixture.h"
#include "tests/support/cp1251_literal.h"

namespace murlind::testing {
namespace {

std::string Lines(std::initializer_list<std::string> oldestFirst) {
  std::string file;
  for (const auto& line : oldestFirst) file += line + "\r\n";
  return file;
}

class ReplyTest : public MemoryTest {
 protected:
  std::string Exchange(std::string_view input) {
    return Respond(
        memory_, scores_, input, [&](std::string_view line) { transcript_.emplace_back(line); },
        [&](Count c) { counts_.push_back(c); }, [&] { return clock_; });
  }
  // The node the fallback draws with the fixed clock.
  std::string Drawn() const {
    return std::string(memory_.text(*memory_.head() - DrawSteps(clock_, memory_.count())));
  }

  PhraseScores scores_;  // held across exchanges, as the window holds it
  std::uint32_t clock_ = 12'345'678;
  std::vector<std::string> transcript_;
  std::vector<Count> counts_;
};

struct ScoreCase {
  const char* name;
  std::string file;  // oldest first
  std::string input;
  std::string answer;
  friend void PrintTo(const ScoreCase& c, std::ostream* os) { *os << c.name; }
};

class ChoosesByScore : public ReplyTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(ChoosesByScore, AnswersWithTheOldestBest) {
  LoadFrom(GetParam().file);
  EXPECT_EQ(Exchange(GetParam().input), GetParam().answer);
  EXPECT_EQ(transcript_, (std::vector<std::string>{std::string("Вы:"_cp) + GetParam().input, std::string("Мурлинд:"_cp) + GetParam().answer}));
}

INSTANTIATE_TEST_SUITE_P(
    Reply, ChoosesByScore,
    ::testing::Values(
        ScoreCase{"NewInputScoresOlderPhrases", Lines({std::string("собака"_cp), std::string("кот спит"_cp)}), std::string("кот"_cp), std::string("кот спит"_cp)},
        ScoreCase{"HeadIsNotScoredOldestBestWins", Lines({"b", "xy b", "a b"}), "b", "b"},
        ScoreCase{"LeadingSpacesScoreNothing", Lines({std::string("собака"_cp), std::string("кот спит"_cp)}), std::string("  кот"_cp), std::string("кот спит"_cp)},
        ScoreCase{"KnownInputOlderPhraseHoldingAllWordsWins", Lines({std::string("кот спит"_cp), std::string("кот"_cp), std::string("собака"_cp)}),
                  std::string("кот"_cp), std::string("кот спит"_cp)},
        ScoreCase{"KnownInputAnswersItself", Lines({std::string("кот"_cp), std::string("кот спит"_cp), std::string("собака"_cp)}), std::string("кот"_cp), std::string("кот"_cp)},
        ScoreCase{"NewestAgainScoresItsOlderCopy", Lines({std::string("собака"_cp), std::string("кот"_cp)}), std::string("кот"_cp), std::string("кот"_cp)},
        ScoreCase{"NewestAgainOlderPhraseTies", Lines({std::string("кот спит"_cp), std::string("кот"_cp)}), std::string("кот"_cp), std::string("кот спит"_cp)},
        ScoreCase{"SubstringInsideAWord", Lines({"zz", "catalogue", "q"}), "cat", "catalogue"},
        ScoreCase{"RepeatedWordCountsTwice", Lines({"y only", "x here", "q"}), "x x y", "x here"},
        ScoreCase{"OnceForOnePhrase", Lines({"y only", "x x x x", "q"}), "x y", "y only"},
        ScoreCase{"LongerWordScoresMore", Lines({"ab", "abc", "q"}), "abc ab", "abc"},
        ScoreCase{"TabsAndPunctuationBelongToWords", Lines({"a\tb", "a", "q"}), "a\tb", "a\tb"},
        ScoreCase{"GreetingIsNeverScored", Lines({"x"}), std::string("Привет!"_cp), std::string("Привет!"_cp)}),
    [](const auto& info) { return std::string(info.param.name); });

// A word too long for 16 bits would wrap to 0 there; here the phrase wins.
TEST_F(ReplyTest, ScoresDoNotWrap) {
  const std::string word(65536, 'w');
  LoadFrom(Lines({"q", "x " + word, "y"}));
  EXPECT_EQ(Exchange(word), "x " + word);
  EXPECT_EQ(scores_[2], 65536u);
}

// The scores are kept from one exchange to the next and the next clears only
// what the last one scored: neither an erase nor a reload of a smaller or a
// larger memory may leave a stale score behind.
TEST_F(ReplyTest, HeldScoresFollowAnEraseAndAReload) {
  std::vector<std::string> many;
  for (int i = 0; i < 300; ++i) many.push_back("cat " + std::to_string(i));
  many.push_back("q");
  std::string file;
  for (const auto& p : many) file += p + "\r\n";
  LoadFrom(file);
  EXPECT_EQ(Exchange("cat"), "cat 0");  // every phrase scored: too many to list
  memory_.ClearPhrases();
  EXPECT_EQ(Exchange("dog"), "dog");
  LoadFrom(Lines({"a", "b", "x", "q"}));
  EXPECT_EQ(Exchange("x"), "x");
  EXPECT_EQ(scores_[3], 1u);
  for (NodeIndex i : {1, 2, 4}) EXPECT_EQ(scores_[i], 0u) << i;
  LoadFrom(file);
  EXPECT_EQ(Exchange("7"), "cat 7");
  for (NodeIndex i = 1; i <= 300; ++i) EXPECT_EQ(scores_[i], std::to_string(i - 1).find('7') != std::string::npos ? 1u : 0u) << i;
}

// Scores of a big memory live on pages of their own, a small one's on the
// heap: held across reloads, they move between the two and stay right.
TEST_F(ReplyTest, HeldScoresMoveBetweenTheHeapAndPagesOfTheirOwn) {
  std::string big;
  constexpr int kBig = 600'000;  // 4.8 MB of scores
  for (int i = 0; i < kBig; ++i) big += (i % 1000 == 7 ? "kot " : "pes ") + std::to_string(i) + "\r\n";
  for (int round = 0; round < 2; ++round) {
    LoadFrom(big);
    EXPECT_EQ(Exchange("kot"), "kot 7");
    EXPECT_EQ(scores_[8], 3u);  // node 0 is the greeting
    EXPECT_EQ(scores_[9], 0u);
    EXPECT_EQ(scores_[kBig - 1000 + 8], 3u);
    LoadFrom(Lines({"a", "kot b", "c"}));
    EXPECT_EQ(Exchange("kot"), "kot b");
    EXPECT_EQ(scores_[1], 0u);
  }
}

// A big memory's best is looked for in parts side by side: the oldest of
// the highest still wins, whichever part holds it.
TEST_F(ReplyTest, ABigMemorysBestIsTheOldestOfTheHighestWhateverPartHoldsIt) {
  constexpr NodeIndex kNodes = (NodeIndex{1} << 21) + 5000;
  std::string file;
  for (NodeIndex i = 0; i < kNodes; ++i) file += i == kNodes - 10 ? "aa\r\n" : "a\r\n";
  LoadFrom(file);
  EXPECT_EQ(Exchange("a"), "a");  // every node holds it: too many to list
  EXPECT_EQ(scores_.Best(), NodeIndex{1});
  EXPECT_EQ(Exchange("a aa"), "aa");
  EXPECT_EQ(scores_.Best(), kNodes - 9);
}

TEST_F(ReplyTest, CaseMattersAndNoMatchFallsBackToChance) {
  LoadFrom(Lines({std::string("собака"_cp), std::string("кот спит"_cp)}));
  const std::string answer = Exchange(std::string("Кот"_cp));
  EXPECT_EQ(scores_[2], 0u);
  EXPECT_EQ(answer, Drawn());
}

TEST_F(ReplyTest, EmptyInputIsLearnedAndAnsweredByChance) {
  LoadFrom(Lines({"a", "b"}));
  const std::string answer = Exchange("");
  EXPECT_EQ(List().front(), "");
  EXPECT_EQ(FileBytes(), Lines({"a", "b", ""}));
  EXPECT_EQ(transcript_.front(), std::string("Вы:"_cp));
  EXPECT_EQ(answer, Drawn());
}

TEST_F(ReplyTest, KnownEmptyInputIsNotLearnedAgain) {
  LoadFrom(Lines({"", "b"}));
  Exchange("");
  EXPECT_EQ(memory_.count(), 3);
  EXPECT_TRUE(counts_.empty());
}

TEST_F(ReplyTest, AfterLoadingAnEmptyFileTheDrawIsTheInputOrTheGreeting) {
  for (std::uint32_t clock : {0u, 100u, 4'000'000u, 86'399'999u}) {
    LoadFrom("");
    clock_ = clock;
    transcript_.clear();
    const std::string answer = Exchange("hello");
    const std::string expected = DrawSteps(clock, 2) == 0 ? "hello" : kG;
    EXPECT_EQ(answer, expected) << clock;
  }
}

TEST_F(ReplyTest, AfterAnEraseTheOnlyDrawIsTheInput) {
  for (std::uint32_t clock : {0u, 4'000'000u, 86'399'999u}) {
    LoadFrom(Lines({"a", "b"}));
    memory_.ClearPhrases();
    clock_ = clock;
    counts_.clear();
    EXPECT_EQ(Exchange("first"), "first") << clock;
    EXPECT_EQ(counts_, std::vector<Count>{1});
  }
}

TEST_F(ReplyTest, NotLoadedExchangeStartsFromTheErasedMemory) {
  EXPECT_THROW(memory_.LoadPhrases(), IoError);
  EXPECT_EQ(Exchange("hi"), "hi");
  EXPECT_EQ(counts_, std::vector<Count>{1});
  EXPECT_EQ(FileBytes(), "hi\r\n");
}

TEST_F(ReplyTest, GreetingIsFoundOnceAPhraseIsKnown) {
  LoadFrom(Lines({"x"}));
  Exchange(std::string("Привет!"_cp));
  EXPECT_TRUE(counts_.empty()) << "found through the greeting node, not learned";
  LoadFrom("");
  Exchange(std::string("Привет!"_cp));
  EXPECT_EQ(counts_, std::vector<Count>{2}) << "the greeting alone is head and never compared";
}

TEST_F(ReplyTest, EmptyPhraseDrawnGivesABareAnswerLine) {
  LoadFrom(Lines({"", "x"}));
  // After learning the input the list is input -> x -> "" -> greeting, count 4:
  // a clock that draws two steps lands on the empty phrase.
  while (DrawSteps(clock_, 4) != 2) ++clock_;
  EXPECT_EQ(Exchange("nothing matches"), "");
  EXPECT_EQ(transcript_.back(), std::string("Мурлинд:"_cp));
}

TEST_F(ReplyTest, FailedLearnEndsTheExchangeAfterTheEcho) {
  LoadFrom(Lines({"a"}));
  std::filesystem::remove(path_);
  std::filesystem::create_directory(path_);
  try {
    Exchange("b");
    FAIL() << "learning into a folder must fail";
  } catch (const IoError& e) {
    EXPECT_EQ(e.code(), 5);
  }
  EXPECT_EQ(transcript_, std::vector<std::string>{std::string("Вы:"_cp) + "b"});
  EXPECT_EQ(counts_, std::vector<Count>{3});
  EXPECT_EQ(List().front(), "b");
}

TEST(DrawSteps, FollowsTheClockSeededGenerator) {
  struct Case {
    std::uint32_t seed;
    Count count;
    std::uint64_t steps;
  };
  const Case cases[] = {
      {0, 10, 0},           {1, 10, 0},       {100, 10, 1},
      {86'399'999, 3, 2},   {12'345'678, 100'000, 62'613},
      {4'000'000, Count{1} << 40, 832'505'184'512},  // beyond 16 and 32 bits
  };
  for (const auto& c : cases) EXPECT_EQ(DrawSteps(c.seed, c.count), c.steps) << c.seed;
}

TEST(DrawSteps, StaysBelowCount) {
  for (std::uint32_t seed = 0; seed < 86'400'000; seed += 7'919)
    for (Count count : {Count{1}, Count{2}, Count{65'537}, Count{1'000'000}})
      ASSERT_LT(DrawSteps(seed, count), static_cast<std::uint64_t>(count));
}

TEST(MillisOfDayUtc, IsATimeOfDay) { EXPECT_LT(MillisOfDayUtc(), 86'400'000u); }

}  // namespace
}  // namespace murlind::testing
