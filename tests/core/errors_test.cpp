// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "core/io_error.h"
#include "tests/core/memory_fixture.h"
#include "tests/support/unprivileged.h"

namespace murlind::testing {
namespace {

// Checks the numeric codes that file operations report through IoError, and what survives a failed
// operation. A plain table test covers the message text. The fixture tests put the file system
// into a bad state first, run load, learn or clear through CodeOf to turn a throw into a number,
// then compare the memory's count and the bytes on disk.
struct MessageCase {
  int code;
  const char* message;
};

TEST(IoErrorMessage, TableAndFallback) {
  // Codes without a text of their own, 0 and 32 among them, fall back to "I/O error " plus the
  // number.
  const MessageCase cases[] = {
      {2, "File not found"},          {3, "Invalid filename"},     {4, "Too many open files"},
      {5, "File access denied"},      {100, "Read beyond end of file"}, {101, "Disk full"},
      {106, "Invalid numeric input"}, {32, "I/O error 32"},        {112, "I/O error 112"},
      {1117, "I/O error 1117"},       {0, "I/O error 0"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IoErrorMessage(c.code), c.message) << c.code;
    EXPECT_STREQ(IoError(c.code).what(), c.message) << c.code;
  }
}

// Gives 0 when nothing is thrown; an exception other than IoError passes through and fails the
// test.
int CodeOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

TEST_F(MemoryTest, MissingFileIsNotFoundAndLeavesTheMemoryNotLoaded) {
  EXPECT_EQ(CodeOf([&] { memory_.LoadPhrases(); }), 2);
  EXPECT_FALSE(memory_.loaded());
  EXPECT_EQ(memory_.count(), 0);
}

TEST_F(MemoryTest, AFileOnTheWayIsAnInvalidFilename) {
  // "plain" is a regular file, so the path below it fails on a non-directory component, which
  // gives 3 rather than the 2 of a missing file.
  WriteFile(folder_.File("plain"), "x");
  PhraseMemory memory(folder_.File("plain/fraz.fra"));
  EXPECT_EQ(CodeOf([&] { memory.LoadPhrases(); }), 3);
  EXPECT_EQ(CodeOf([&] { memory.LearnPhrase("a", nullptr); }), 3);
  EXPECT_EQ(CodeOf([&] { memory.ClearPhrases(); }), 3);
}

TEST_F(MemoryTest, AFolderNamedLikeThePhraseFileIsAccessDenied) {
  std::filesystem::create_directory(path_);
  EXPECT_EQ(CodeOf([&] { memory_.LoadPhrases(); }), 5);
  EXPECT_FALSE(memory_.loaded());
  EXPECT_EQ(CodeOf([&] { memory_.ClearPhrases(); }), 5);
  EXPECT_FALSE(memory_.loaded());
  EXPECT_EQ(CodeOf([&] { memory_.LearnPhrase("a", nullptr); }), 5);
  EXPECT_TRUE(std::filesystem::is_empty(path_));
}

// A read-only phrase file: loading works, learning keeps the phrase in memory
// but reports "File access denied", erasing reports it and changes nothing.
TEST_F(MemoryTest, ReadOnlyFileLoadsButRefusesLearnAndErase) {
  WriteFile(path_, "a\r\n");
  ::chmod(path_.c_str(), 0444);
  // Root would bypass the 0444 mode. Each failed step returns its own number, so the final
  // comparison with 0 shows which one broke.
  const int result = RunUnprivileged([&]() -> int {
    PhraseMemory memory(path_);
    memory.LoadPhrases();
    if (memory.count() != 2) return 10;
    Count seen = 0;
    if (CodeOf([&] { memory.LearnPhrase("b", [&](Count c) { seen = c; }); }) != 5) return 11;
    // Loading gave a count of 2, so the learned phrase makes 3; the callback got that count
    // although the call threw.
    if (seen != 3 || memory.count() != 3 || memory.text(*memory.head()) != "b") return 12;
    if (CodeOf([&] { memory.ClearPhrases(); }) != 5) return 13;
    if (memory.count() != 3 || memory.size() != 3) return 14;
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(FileBytes(), "a\r\n");
}

// Another running copy holds the file while it writes: every operation
// waits a short while, then reports the sharing conflict instead of
// interleaving.
TEST_F(MemoryTest, ALockHeldByAnotherCopyIsASharingConflict) {
  LoadFrom("a\r\n\x1A");
  // flock belongs to the open file description, so this second descriptor conflicts even within
  // one process.
  const int other = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(other, 0);
  ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);

  PhraseMemory loader(path_);
  EXPECT_EQ(CodeOf([&] { loader.LoadPhrases(); }), 32);
  EXPECT_EQ(CodeOf([&] { memory_.LearnPhrase("b", nullptr); }), 32);
  EXPECT_EQ(memory_.count(), 3) << "the phrase stays learned in memory";
  EXPECT_EQ(CodeOf([&] { memory_.ClearPhrases(); }), 32);
  EXPECT_EQ(memory_.count(), 3);
  EXPECT_EQ(FileBytes(), "a\r\n\x1A") << "not even the Ctrl-Z cut happens";

  ::close(other);
  // The lock went with the descriptor. "c" now replaces the Ctrl-Z, while "b", whose write failed,
  // stays out of the file.
  memory_.LearnPhrase("c", nullptr);
  EXPECT_EQ(FileBytes(), "a\r\nc\r\n");
}

TEST_F(MemoryTest, ReadersShareTheFile) {
  LoadFrom("a\r\n");
  const int other = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(other, 0);
  // A shared lock admits other shared locks but blocks an exclusive one, so loading succeeds and
  // learning gives 32.
  ASSERT_EQ(::flock(other, LOCK_SH | LOCK_NB), 0);
  PhraseMemory reader(path_);
  EXPECT_NO_THROW(reader.LoadPhrases());
  EXPECT_EQ(CodeOf([&] { memory_.LearnPhrase("b", nullptr); }), 32) << "no writing while another copy reads";
  ::close(other);
}

}  // namespace
}  // namespace murlind::testing
