// SPDX-License-Identifier: GPL-3.0-or-later
// The byte-pair signatures: built all at once, on a load's own thread and
// one learn at a time, they are the same bits; and the threads that build
// them are called off when their memory no longer needs them.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/phrase_memory.h"
#include "core/search/phrase_signatures.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

using Sig = PhraseSignatures;

// Node by node, the way a learn adds them.
Sig OneByOne(const char* bytes, const std::uint64_t* starts, std::size_t nodes) {
  Sig sig;
  sig.Reserve(nodes);
  auto text = [&](std::size_t i) { return std::string_view(bytes + starts[i], starts[i + 1] - starts[i]); };
  for (std::size_t i = 0; i < nodes; ++i) sig.Add(text(i), i > 0 ? text(i - 1) : std::string_view{});
  return sig;
}

void ExpectSameBits(const Sig& got, const Sig& want) {
  ASSERT_EQ(got.size(), want.size());
  const std::size_t blocks = (want.size() + Sig::kBlockNodes - 1) / Sig::kBlockNodes;
  for (std::size_t b = 0; b < blocks; ++b)
    for (unsigned c = 0; c < Sig::kColumns; ++c)
      for (std::size_t w = 0; w < Sig::kBlockWords; ++w)
        ASSERT_EQ(got.Column(b, c)[w], want.Column(b, c)[w]) << "block " << b << ", column " << c << ", word " << w;
}

// Texts with spaces and every byte, runs of the same text, empty ones.
struct Texts {
  std::string bytes;
  std::vector<std::uint64_t> starts{0};
  explicit Texts(std::size_t n) {
    std::uint64_t state = 7;
    auto next = [&] { return (state = state * 6364136223846793005ull + 1442695040888963407ull) >> 33; };
    std::string last;
    for (std::size_t i = 0; i < n; ++i) {
      std::string t;
      if (!last.empty() && next() % 4 == 0) {
        t = last;  // the same again
      } else {
        for (std::size_t k = next() % 50; k > 0; --k) t += next() % 5 == 0 ? ' ' : static_cast<char>(next() % 256);
      }
      bytes += t;
      starts.push_back(bytes.size());
      last = t;
    }
  }
};

TEST(Signatures, AllAtOnceAreTheSameBitsAsOneByOne) {
  for (std::size_t n : {std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65}, Sig::kBlockNodes + 130,
                        3 * Sig::kBlockNodes + 1}) {
    const Texts texts(n);
    for (unsigned threads : {1u, 2u, 3u, 8u}) {
      SCOPED_TRACE(std::to_string(n) + " nodes on " + std::to_string(threads) + " threads");
      Sig all;
      all.Reserve(n);
      all.AddAll(texts.bytes.data(), texts.starts.data(), n, threads);
      ExpectSameBits(all, OneByOne(texts.bytes.data(), texts.starts.data(), n));
    }
  }
}

// A phrase file big enough for the load to build them on threads of their own.
std::string BigFile() {
  std::string file;
  for (int i = 0; file.size() < (std::size_t{9} << 20); ++i) file += "phrase " + std::to_string(i % 5000) + " x\r\n";
  return file;
}

TEST(Signatures, ABigLoadsThreadAndLaterLearnsGiveTheSameBits) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, BigFile());
  PhraseMemory memory(path);
  memory.LoadPhrases();
  // Learned while the threads may still be at work: added once they are done.
  memory.LearnPhrase("phrase 1 x", nullptr);
  memory.LearnPhrase("phrase 1 x", nullptr);  // the same again
  memory.LearnPhrase("something new", nullptr);
  EXPECT_TRUE(memory.FindPhrase("phrase 1 x"));
  EXPECT_FALSE(memory.FindPhrase("something newer"));
  memory.WaitForIndexes();
  ASSERT_NE(memory.signatures(), nullptr);
  ExpectSameBits(*memory.signatures(), OneByOne(memory.bytes().data(), memory.starts().data(), memory.size()));
  // A reload waits for nothing it does not own, and builds them again.
  memory.LoadPhrases();
  memory.WaitForIndexes();
  ASSERT_NE(memory.signatures(), nullptr);
  ExpectSameBits(*memory.signatures(), OneByOne(memory.bytes().data(), memory.starts().data(), memory.size()));
}

TEST(Signatures, LearnsWhileOnlyTheTokenIndexIsBuiltGiveTheSameBits) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, BigFile());
  PhraseMemory memory(path);
  // The token index is held back until the learns are done.
  std::atomic<bool> learned{false};
  memory.SetIndexHook([&](search::IndexStage stage, const std::atomic<bool>& stop) {
    if (stage == search::IndexStage::kTokens)
      while (!learned && !stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  });
  memory.LoadPhrases();
  while (memory.signatures() == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(memory.tokens(), nullptr);
  // More learns than a block of signatures holds: they must grow them.
  for (std::size_t i = 0; i < Sig::kBlockNodes + 10; ++i) memory.LearnPhrase("learned " + std::to_string(i), nullptr);
  learned = true;
  memory.WaitForIndexes();
  ASSERT_NE(memory.signatures(), nullptr);
  ASSERT_NE(memory.tokens(), nullptr);
  EXPECT_EQ(memory.tokens()->nodes(), memory.size() - Sig::kBlockNodes - 10);
  ExpectSameBits(*memory.signatures(), OneByOne(memory.bytes().data(), memory.starts().data(), memory.size()));
  EXPECT_TRUE(memory.FindPhrase("learned 4100"));
}

// A memory that ends, reloads or is erased while its index threads are at
// work calls them off: held at either stage until called off, they would
// keep the memory waiting for ever otherwise.
TEST(IndexThreads, AreCalledOffByTheEndReloadAndEraseOfTheirMemory) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, BigFile());
  enum class Then { kEnd, kReload, kErase };
  for (search::IndexStage held : {search::IndexStage::kSignatures, search::IndexStage::kTokens}) {
    for (Then then : {Then::kEnd, Then::kReload, Then::kErase}) {
      SCOPED_TRACE("held at stage " + std::to_string(static_cast<int>(held)) + ", then " +
                   std::to_string(static_cast<int>(then)));
      std::atomic<int> calledOff{0};
      {
        PhraseMemory memory(path);
        memory.SetIndexHook([&](search::IndexStage stage, const std::atomic<bool>& stop) {
          if (stage != held || calledOff > 0) return;
          while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
          ++calledOff;
        });
        memory.LoadPhrases();
        // Answered meanwhile, searched without what is not built.
        EXPECT_TRUE(memory.FindPhrase("phrase 17 x"));
        if (then == Then::kReload) memory.LoadPhrases();
        if (then == Then::kErase) memory.ClearPhrases();
        if (then != Then::kEnd) {
          EXPECT_EQ(calledOff, 1);
          memory.WaitForIndexes();  // the reload's own, not held
        }
        if (then == Then::kReload) {
          EXPECT_NE(memory.tokens(), nullptr);
        }
      }
      EXPECT_EQ(calledOff, 1);
      if (then == Then::kErase) WriteFile(path, BigFile());
    }
  }
}

// A memory loaded to be read, not searched, builds no index at all, and
// keeps none from the load before.
TEST(IndexThreads, ALoadWithoutIndexesStartsNone) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, BigFile());
  PhraseMemory memory(path);
  memory.LoadPhrases();
  memory.WaitForIndexes();
  ASSERT_NE(memory.tokens(), nullptr);
  bool started = false;
  memory.SetIndexHook([&](search::IndexStage, const std::atomic<bool>&) { started = true; });
  memory.LoadPhrases(PhraseMemory::Indexes::kNone);
  memory.WaitForIndexes();
  EXPECT_FALSE(started);
  EXPECT_EQ(memory.signatures(), nullptr);
  EXPECT_EQ(memory.tokens(), nullptr);
  EXPECT_TRUE(memory.FindPhrase("phrase 4999 x"));
  EXPECT_FALSE(memory.FindPhrase("phrase 5000 x"));
}

}  // namespace
}  // namespace murlind::testing
