// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file cannot be written, or is swapped for something else, while
// the program runs: the error is reported, memory keeps the phrase, the file
// gets none of it, and no answer is shown for it.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/reply_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/reliability/fault_makers.h"
#include "tests/reliability/scratch_mount.h"
#include "tests/support/child_process.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/temp_folder.h"
#include "tests/support/immutable.h"

namespace murlind::testing {
namespace {

namespace fs = std::filesystem;

std::uint32_t FixedClock() { return 12345; }

// One exchange whose learning must fail with `code`: the echo is written, the
// answer is not, and the counter and the list keep the phrase.
void ExpectExchangeFails(PhraseMemory& memory, const std::string& input, int code, const char* message) {
  const Count countBefore = memory.count();
  std::vector<std::string> transcript;
  Count shown = -1;
  const auto error = IoErrorOf([&] {
    Respond(memory, input, [&](std::string_view line) { transcript.emplace_back(line); },
            [&](Count c) { shown = c; }, FixedClock);
  });
  ASSERT_TRUE(error) << "learning must fail";
  EXPECT_EQ(error->code, code);
  EXPECT_EQ(error->message, message);
  EXPECT_EQ(transcript, std::vector<std::string>{std::string("Вы:"_cp) + input}) << "no answer after a failed learn";
  EXPECT_EQ(shown, countBefore + 1);
  EXPECT_EQ(memory.count(), countBefore + 1);
  EXPECT_EQ(memory.text(*memory.head()), input);
}

// A file that may be read but not written: loading works, learning and
// erasing report "File access denied", erasing changes nothing.
void ExpectReadOnlyBehaviour(const std::string& path, const std::string& before) {
  PhraseMemory memory(path);
  ASSERT_NO_THROW(memory.LoadPhrases());
  ExpectExchangeFails(memory, "b", 5, "File access denied");
  const auto phrases = Phrases(memory);
  const auto error = IoErrorOf([&] { memory.ClearPhrases(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 5);
  EXPECT_EQ(Phrases(memory), phrases) << "a refused erase forgets nothing";
  EXPECT_EQ(memory.count(), static_cast<Count>(phrases.size()) + 1);
  EXPECT_EQ(ReadFile(path), before);
}

TEST(Unwritable, ImmutableFileRefusesEvenRoot) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n\x1Az");
  {
    Immutable frozen(path);
    if (!frozen.on()) GTEST_SKIP() << "chattr +i is refused here (" << std::strerror(errno) << ")";
    ExpectReadOnlyBehaviour(path, "a\r\n\x1Az");
  }
  PhraseMemory later(path);
  later.LoadPhrases();
  later.LearnPhrase("c", nullptr);
  EXPECT_EQ(ReadFile(path), "a\r\nc\r\n") << "the refused phrase never reached the file";
}

TEST(Unwritable, ReadOnlyMountRefusesEvenRoot) {
  TempFolder folder;
  ScratchMount disk(folder.path() / "disk", "size=64k");
  MURLIND_SKIP_UNLESS_MOUNTED(disk);
  const std::string path = disk.File("fraz.fra");
  WriteFile(path, "a\r\n");
  ASSERT_TRUE(disk.SetReadOnly(true));
  ExpectReadOnlyBehaviour(path, "a\r\n");
  ASSERT_TRUE(disk.SetReadOnly(false));
  PhraseMemory later(path);
  later.LoadPhrases();
  later.LearnPhrase("c", nullptr);
  EXPECT_EQ(ReadFile(path), "a\r\nc\r\n");
}

struct SwapCase {
  const char* name;
  std::function<void(const fs::path& file)> swap;  // done while the program runs
  int code;
  const char* message;
  friend void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }
};

class SwappedWhileRunning : public ::testing::TestWithParam<SwapCase> {};

TEST_P(SwappedWhileRunning, LearnFailsWithoutWritingAnything) {
  TempFolder folder("/dev/shm");
  const fs::path path = folder.path() / "dir" / "fraz.fra";
  fs::create_directory(path.parent_path());
  WriteFile(path, "a\r\n");
  PhraseMemory memory(path);
  memory.LoadPhrases();
  fs::remove(path);
  GetParam().swap(path);

  ExpectExchangeFails(memory, "b", GetParam().code, GetParam().message);
  EXPECT_FALSE(fs::is_regular_file(path)) << "nothing may be written in its place";
  if (fs::is_directory(path)) {
    EXPECT_TRUE(fs::is_empty(path));
  }
  EXPECT_EQ(Phrases(memory), (std::vector<std::string>{"a", "b"}));
}

INSTANTIATE_TEST_SUITE_P(
    File, SwappedWhileRunning,
    ::testing::Values(
        SwapCase{"ByAFolder", [](const fs::path& p) { fs::create_directory(p); }, 5, "File access denied"},
        // Only a regular file is a phrase file: the learn fails at once, not hangs.
        SwapCase{"ByAPipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }, 5,
                 "File access denied"},
        SwapCase{"FolderRemoved", [](const fs::path& p) { fs::remove(p.parent_path()); }, 3, "Invalid filename"}),
    [](const auto& info) { return std::string(info.param.name); });

// A phrase file that is a link to a missing file: writing creates the target
// instead of spinning on the exclusive create, which never follows a link.
// Run in a child with an alarm, so that a hang fails the test.
struct LinkCase {
  const char* name;
  bool erase;
  std::string target;  // the target's bytes afterwards
  friend void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }
};

class DanglingLink : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DanglingLink, WritingCreatesTheTarget) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  const std::string target = folder.File("elsewhere");
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  const ChildEnd end = RunInChild([&]() -> int {
    ::alarm(10);
    PhraseMemory memory(path);
    const auto error = IoErrorOf([&] {
      if (GetParam().erase)
        memory.ClearPhrases();
      else
        memory.LearnPhrase("b", nullptr);
    });
    return error ? 1 : 0;
  });
  ASSERT_NE(end.signal, SIGALRM) << "writing through the link hangs";
  EXPECT_TRUE(end.Ok()) << "child ended with " << end.code << ", signal " << end.signal;
  EXPECT_TRUE(fs::is_symlink(path)) << "the link itself stays";
  EXPECT_EQ(ReadFile(target), GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(File, DanglingLink,
                         ::testing::Values(LinkCase{"Learn", false, "b\r\n"}, LinkCase{"Erase", true, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DeletedWhileRunning, NextLearnRecreatesTheFileWithJustThatLine) {
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\nb\r\n");
  PhraseMemory memory(path);
  memory.LoadPhrases();
  fs::remove(path);

  Respond(memory, "c", [](std::string_view) {}, nullptr, FixedClock);
  EXPECT_EQ(ReadFile(path), "c\r\n");
  EXPECT_EQ(Phrases(memory), (std::vector<std::string>{"a", "b", "c"})) << "memory keeps what was loaded";
  EXPECT_EQ(memory.count(), 4);
  EXPECT_EQ(PhrasesOnDisk(path), std::vector<std::string>{"c"});
}

}  // namespace
}  // namespace murlind::testing
