// SPDX-License-Identifier: GPL-3.0-or-later
// A learn that runs out of memory, for real under an address-space limit:
// the counter never counts a node that is not there, so a later random draw
// stays within the nodes.

#include <new>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reply_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/address_limit.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

constexpr std::size_t kBigPhrase = std::size_t{64} << 20;

// Every draw lands on a node: the fallback answers with a known text. (The
// empty input scores nothing and, being the newest phrase, is learned anew.)
int DrawsStayWithinTheNodes(PhraseMemory& memory) {
  for (std::uint32_t clock = 0; clock < 2000; clock += 7) {
    const std::string answer =
        Respond(memory, "", [](std::string_view) {}, nullptr, [clock] { return clock * 48271u; });
    bool known = false;
    for (NodeIndex i = 0; i < memory.size() && !known; ++i) known = memory.text(i) == answer;
    if (!known) return 30;
  }
  return memory.count() <= static_cast<Count>(memory.size()) ? 0 : 31;
}

class OutOfMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kAddressSanitizer) GTEST_SKIP() << "an address-space limit would stop AddressSanitizer itself";
    WriteFile(path_, "a\r\nb\r\n");
  }
  TempFolder folder_{"/dev/shm"};
  std::string path_ = folder_.File("fraz.fra");
};

// The room for the node cannot be had: nothing changes, not even the counter.
TEST_F(OutOfMemory, NoRoomForThePhraseChangesNothing) {
  const ChildEnd end = RunInChild([&]() -> int {
    PhraseMemory memory(path_);
    memory.LoadPhrases();
    const std::string big(kBigPhrase, 'x');
    if (!LimitAddressSpace(kBigPhrase / 4)) return 1;
    bool hookRan = false;
    try {
      memory.LearnPhrase(big, [&](Count) { hookRan = true; });
      return 2;
    } catch (const std::bad_alloc&) {
    }
    if (hookRan || memory.count() != 3 || memory.size() != 3) return 3;
    return DrawsStayWithinTheNodes(memory);
  });
  EXPECT_TRUE(end.Ok()) << "child ended with " << end.code << ", signal " << end.signal;
  EXPECT_EQ(ReadFile(path_).find('x'), std::string::npos) << "the failed phrase never reached the file";
}

// The label's refresh runs out of memory after the counter grew: the node is
// made all the same, so counter and nodes agree; the file is not touched.
TEST_F(OutOfMemory, ARefreshThatFailsStillGetsItsNode) {
  const ChildEnd end = RunInChild([&]() -> int {
    PhraseMemory memory(path_);
    memory.LoadPhrases();
    if (!LimitAddressSpace(kBigPhrase / 4)) return 1;
    try {
      memory.LearnPhrase("c", [](Count) { std::string caption(kBigPhrase, ' '); });
      return 2;
    } catch (const std::bad_alloc&) {
    }
    if (memory.count() != 4 || memory.size() != 4 || memory.text(*memory.head()) != "c") return 3;
    return DrawsStayWithinTheNodes(memory);
  });
  EXPECT_TRUE(end.Ok()) << "child ended with " << end.code << ", signal " << end.signal;
  EXPECT_EQ(ReadFile(path_).find('c'), std::string::npos) << "the failed phrase never reached the file";
}

// No room for the signatures: the memory loads all the same, finds and
// scores without them, and learns.
TEST_F(OutOfMemory, NoRoomForTheSignaturesStillLoadsAndAnswers) {
  std::string file;
  for (int i = 0; i < 1'000'000; ++i) file += "w" + std::to_string(i % 1000) + "\r\n";
  file += "a rare one\r\n";
  WriteFile(path_, file);
  const ChildEnd end = RunInChild([&]() -> int {
    // Room for the bytes, the offsets and the scores, but not for the
    // signatures' 40 bytes a phrase.
    if (!LimitAddressSpace(std::size_t{36} << 20)) return 1;
    PhraseMemory memory(path_);
    memory.LoadPhrases();
    if (memory.count() != 1'000'002 || memory.signatures() != nullptr) return 2;
    if (!memory.FindPhrase("w999") || memory.FindPhrase("w1000")) return 3;
    std::string answer = Respond(memory, "rare", [](std::string_view) {}, nullptr);
    if (answer != "a rare one") return 4;
    memory.LearnPhrase("newer", nullptr);
    if (memory.count() != 1'000'004 || memory.text(*memory.head()) != "newer") return 5;
    return 0;
  });
  EXPECT_TRUE(end.Ok()) << "child ended with " << end.code << ", signal " << end.signal;
}

}  // namespace
}  // namespace murlind::testing
