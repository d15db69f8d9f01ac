// SPDX-License-Identifier: GPL-3.0-or-later
// The program is killed (SIGKILL) the moment its answer appears: the phrase
// it just learned must already be in the file when it starts again.

#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reply_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/child_process.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {


struct CrashCase {
  const char* name;
  std::optional<std::string> before;  // none: no phrase file at start-up
  std::string input;
  std::vector<std::string> onDisk;  // what the restarted program loads
  friend void PrintTo(const CrashCase& c, std::ostream* os) { *os << c.name; }
};

class KilledAfterAnswer : public ::testing::TestWithParam<CrashCase> {};

TEST_P(KilledAfterAnswer, LearnedPhraseIsInTheFile) {
  const auto& c = GetParam();
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  if (c.before) WriteFile(path, *c.before);

  const ChildEnd end = RunInChild([&]() -> int {
    PhraseMemory memory(path);
    if (c.before) memory.LoadPhrases();
    Respond(
        memory, c.input,
        [](std::string_view line) {
          if (line.starts_with("Мурлинд:"_cp)) ::raise(SIGKILL);  // the answer is on screen
        },
        nullptr, [] { return 777u; });
    return 1;  // not reached: every exchange answers
  });
  ASSERT_FALSE(end.exited) << "the child must die at its answer";
  EXPECT_EQ(end.signal, SIGKILL);
  EXPECT_EQ(PhrasesOnDisk(path), c.onDisk);
}

const std::string kCat{"кот спит"_cp};

INSTANTIATE_TEST_SUITE_P(
    Exchange, KilledAfterAnswer,
    ::testing::Values(CrashCase{"NewPhrase", "a\r\n", kCat, {"a", kCat}},
                      CrashCase{"AfterCtrlZCut", "a\r\n\x1Axyz", kCat, {"a", kCat}},
                      CrashCase{"FirstRunWithoutFile", std::nullopt, kCat, {kCat}},
                      CrashCase{"KnownPhraseIsNotWrittenAgain", "a\r\nb\r\n", "a", {"a", "b"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace murlind::testing
