// SPDX-License-Identifier: GPL-3.0-or-later
// The token index: each distinct token once, with exactly the nodes that
// hold it, built for a big memory after its load and refused when too big.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/phrase_memory.h"
#include "core/search/token_index.h"
#include "core/search/word_search.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

struct Nodes {
  std::string bytes;
  std::vector<std::uint64_t> starts{0};
  explicit Nodes(const std::vector<std::string>& texts) {
    for (const std::string& t : texts) {
      bytes += t;
      starts.push_back(bytes.size());
    }
  }
  std::size_t size() const { return starts.size() - 1; }
};

// Each token's holders, the plain way: split at every space.
std::map<std::string, std::vector<std::uint32_t>> HoldersByHand(const Nodes& nodes, std::size_t count) {
  std::map<std::string, std::vector<std::uint32_t>> holders;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view text(nodes.bytes.data() + nodes.starts[i], nodes.starts[i + 1] - nodes.starts[i]);
    for (std::size_t from = 0; from <= text.size();) {
      const std::size_t space = std::min(text.find(' ', from), text.size());
      if (space > from) {
        auto& list = holders[std::string(text.substr(from, space - from))];
        if (list.empty() || list.back() != i) list.push_back(static_cast<std::uint32_t>(i));
      }
      from = space + 1;
    }
  }
  return holders;
}

void ExpectHolders(const TokenIndex& index, const Nodes& nodes, std::size_t count) {
  const auto want = HoldersByHand(nodes, count);
  ASSERT_EQ(index.nodes(), count);
  ASSERT_EQ(index.tokens(), want.size());
  std::map<std::string, std::vector<std::uint32_t>> got;
  for (std::size_t t = 0; t < index.tokens(); ++t) {
    const auto starts = index.tokenStarts();
    const std::string token(index.dictionary().substr(starts[t], starts[t + 1] - starts[t]));
    ASSERT_FALSE(got.contains(token)) << "token " << token << " twice";
    auto& list = got[token];
    TokenIndex::Holding holding(index, t);
    for (std::uint32_t node; holding.Next(node);) list.push_back(node);
    EXPECT_EQ(list.size(), index.Holders(t)) << token;
  }
  EXPECT_EQ(got, want);
}

struct Case {
  const char* name;
  std::vector<std::string> texts;
};

// Spaces alone, at the ends and in runs; empty nodes; a token twice in one
// node; tokens that hold one another; bytes of every kind.
const Case kCases[] = {
    {"OneNode", {"Привет!"}},
    {"EmptyAndSpacesOnly", {"", " ", "   ", "", "a"}},
    {"SpacesAtEndsAndInRuns", {"  кот  спит ", "кот", " кот", "спит  "}},
    {"TokenTwiceInANode", {"да да да", "да нет", "нет да нет"}},
    {"TokensHoldingOneAnother", {"кот котик", "котик", "ко т"}},
    {"EveryByte", {std::string("\0\x01\xff\t\r\n", 6) + " z", std::string("\xff", 1), std::string("\0", 1)}},
};

class TokenIndexCases : public ::testing::TestWithParam<Case> {};

TEST_P(TokenIndexCases, HoldsEachTokenOnceWithExactlyItsNodes) {
  const Nodes nodes(GetParam().texts);
  ExpectHolders(TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), nodes.size(), kNoLimit), nodes, nodes.size());
}

INSTANTIATE_TEST_SUITE_P(Memories, TokenIndexCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// n texts holding tokens of every density: one in every text, every other,
// every 7th, every 1000th.
std::vector<std::string> OfEveryDensity(std::size_t n) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < n; ++i) {
    std::string t = "all";
    if (i % 2 == 0) t += " even";
    if (i % 7 == 3) t += " seventh";
    if (i % 1000 == 999) t += " rare";
    texts.push_back(t);
  }
  return texts;
}

TEST(TokenIndex, CodesEveryDensityAndNodeCount) {
  // Tokens held by every node, every other, every 7th, every 1000th, one
  // node: their codes' low bits span 0 to 13 bits and cross word ends.
  for (std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{63}, std::size_t{64}, std::size_t{65},
                        std::size_t{4097}, std::size_t{12289}}) {
    std::vector<std::string> texts = OfEveryDensity(n);
    for (std::size_t i = 0; i < n; ++i) {
      if (i == n / 2) texts[i] += " middle";
      texts[i] += " n" + std::to_string(i % 97);
    }
    const Nodes nodes(texts);
    const TokenIndex one = TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), n, kNoLimit);
    // Read and coded in parts on threads, the tokens keep the one thread's
    // numbers (the order the nodes first hold them) and their holders.
    for (unsigned threads : {1u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(n) + " nodes, " + std::to_string(threads) + " threads");
      const TokenIndex index = TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), n, kNoLimit, nullptr, threads);
      ExpectHolders(index, nodes, n);
      EXPECT_EQ(index.dictionary(), one.dictionary());
      EXPECT_EQ(index.footprint(), one.footprint());
      // An index of the older nodes only, as a load leaves it before learns.
      ExpectHolders(TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), n / 2, kNoLimit, nullptr, threads), nodes,
                    n / 2);
    }
  }
}

// A walk of a slice of the nodes passes the holders below its first node
// by counting whole words of their codes; what it then reads, less the few
// of that node's bucket still below it, is every holder from there on.
TEST(TokenIndex, SkippingBelowANodeKeepsEveryHolderFromIt) {
  for (std::size_t n : {std::size_t{1}, std::size_t{65}, std::size_t{4097}, std::size_t{12289}}) {
    std::vector<std::string> texts = OfEveryDensity(n);
    texts.back() += " last";
    const Nodes nodes(texts);
    const TokenIndex index = TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), n, kNoLimit);
    for (std::size_t t = 0; t < index.tokens(); ++t) {
      std::vector<std::uint32_t> all;
      TokenIndex::Holding whole(index, t);
      for (std::uint32_t node; whole.Next(node);) all.push_back(node);
      for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{999},
                              n / 3, n - 1, n, n + 70}) {
        SCOPED_TRACE(std::to_string(n) + " nodes, token " + std::to_string(t) + ", from node " + std::to_string(cut));
        std::vector<std::uint32_t> want;
        for (std::uint32_t node : all)
          if (node >= cut) want.push_back(node);
        TokenIndex::Holding holding(index, t);
        holding.SkipBelow(cut);
        std::vector<std::uint32_t> got;
        for (std::uint32_t node; holding.Next(node);)
          if (node >= cut) got.push_back(node);
        EXPECT_EQ(got, want);
      }
    }
  }
}

TEST(TokenIndex, IsRefusedWhenBiggerThanItsRoom) {
  std::vector<std::string> texts;
  for (int i = 0; i < 1000; ++i) texts.push_back("word" + std::to_string(i) + " common");
  const Nodes nodes(texts);
  const TokenIndex index = TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), nodes.size(), kNoLimit);
  ASSERT_FALSE(index.empty());
  for (unsigned threads : {1u, 4u}) {
    SCOPED_TRACE(std::to_string(threads) + " threads");
    EXPECT_TRUE(TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), nodes.size(), index.footprint() / 2, nullptr,
                                  threads)
                    .empty());
    EXPECT_FALSE(
        TokenIndex::Build(nodes.bytes.data(), nodes.starts.data(), nodes.size(), index.footprint(), nullptr, threads)
            .empty());
  }
}

// A memory big enough for the load to index it on a thread of its own.
std::string BigFile(bool everTokenNew) {
  std::string file;
  for (int i = 0; file.size() < (std::size_t{9} << 20); ++i)
    file += everTokenNew ? "t" + std::to_string(i) + "a t" + std::to_string(i) + "b\r\n"
                         : "phrase " + std::to_string(i % 5000) + " x\r\n";
  return file;
}

// That memory, loaded from a phrase file of its own.
struct BigMemory {
  TempFolder folder{"/dev/shm"};
  std::string path = folder.File("fraz.fra");
  PhraseMemory memory;
  explicit BigMemory(bool everTokenNew) : memory((WriteFile(path, BigFile(everTokenNew)), path)) { memory.LoadPhrases(); }
};

TEST(TokenIndex, ABigLoadIndexesItsNodesAndLearnsAreSearchedBeside) {
  BigMemory big(false);
  PhraseMemory& memory = big.memory;
  const std::size_t loaded = memory.size();
  memory.LearnPhrase("phrase 1 learned", nullptr);
  memory.WaitForIndexes();
  memory.LearnPhrase("later", nullptr);
  memory.LearnPhrase("newest", nullptr);
  const TokenIndex* tokens = memory.tokens();
  ASSERT_NE(tokens, nullptr);
  EXPECT_EQ(tokens->nodes(), loaded);
  EXPECT_LE(tokens->footprint(), loaded * PhraseMemory::kTokenBytesPerNode);

  // The words of the loaded phrases, and those only the learned ones hold.
  const std::vector<ScoredWord> words = {{"learned", 7}, {"later", 5}, {"phrase", 6}, {"hrase", 5}, {"1", 1}};
  const NodeIndex newest = *memory.head();
  std::vector<std::uint64_t> with(memory.size()), without(memory.size());
  std::vector<std::size_t> listed;
  ScoreWords({memory.bytes(), memory.starts(), 1, newest, memory.signatures(), tokens}, words, with, &listed);
  ScoreWords({memory.bytes(), memory.starts(), 1, newest, nullptr, nullptr}, words, without);
  EXPECT_EQ(with, without);
  EXPECT_EQ(with[loaded], 6u + 5 + 1 + 7);  // "phrase 1 learned"
  EXPECT_EQ(with[loaded + 1], 5u);          // "later"
  EXPECT_EQ(with[newest], 0u);              // head is not searched

  // A reload indexes the learned nodes too; an erase forgets the index.
  memory.LoadPhrases();
  memory.WaitForIndexes();
  ASSERT_NE(memory.tokens(), nullptr);
  EXPECT_EQ(memory.tokens()->nodes(), memory.size());
  memory.ClearPhrases();
  EXPECT_EQ(memory.tokens(), nullptr);
}

TEST(TokenIndex, AMemoryOfEverNewTokensLoadsWithoutOne) {
  BigMemory big(true);
  big.memory.WaitForIndexes();
  EXPECT_EQ(big.memory.tokens(), nullptr);
  EXPECT_NE(big.memory.signatures(), nullptr);
}

}  // namespace
}  // namespace murlind::testing
