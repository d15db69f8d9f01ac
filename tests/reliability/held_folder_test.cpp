// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file is "fraz.fra" in the folder the memory was made for, whatever
// that folder is called later or was called in bytes that are no valid text.

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/phrase_folder.h"
#include "core/reply_engine.h"
#include "tests/reliability/fault_checks.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

namespace fs = std::filesystem;

std::uint32_t FixedClock() { return 12345; }

void Exchange(PhraseMemory& memory, std::string_view input) {
  Respond(memory, input, [](std::string_view) {}, nullptr, FixedClock);
}

// "Мурлинд" and a space in Windows-1251: bytes that are not valid UTF-8.
const std::string kCp1251Name = std::string("Мурлинд 1251"_cp);

TEST(HeldFolder, RenamedWhileRunningTheFileMovesWithIt) {
  TempFolder folder("/dev/shm");
  const fs::path before = folder.path() / "start";
  const fs::path after = folder.path() / "renamed";
  fs::create_directory(before);
  WriteFile((before / "fraz.fra").string(), "a\r\n");
  PhraseMemory memory{PhraseFolder(before.string())};
  memory.LoadPhrases();

  fs::rename(before, after);
  Exchange(memory, "b");
  EXPECT_EQ(ReadFile((after / "fraz.fra").string()), "a\r\nb\r\n");

  // A new folder under the old name is another folder: it gets nothing.
  fs::create_directory(before);
  Exchange(memory, "c");
  EXPECT_EQ(ReadFile((after / "fraz.fra").string()), "a\r\nb\r\nc\r\n");
  EXPECT_FALSE(fs::exists(before / "fraz.fra"));
  memory.ClearPhrases();
  EXPECT_EQ(ReadFile((after / "fraz.fra").string()), "");
  EXPECT_FALSE(fs::exists(before / "fraz.fra"));
}

// The start-up folder, as the program opens it: the current folder, renamed
// afterwards and left by the process; the path form opens it just the same.
TEST(HeldFolder, TheCurrentFolderIsHeldWhateverItIsCalledLater) {
  TempFolder folder("/dev/shm");
  const fs::path start = folder.path() / "start";
  fs::create_directory(start);
  WriteFile((start / "fraz.fra").string(), "a\r\n");
  const fs::path cwd = fs::current_path();
  fs::current_path(start);
  PhraseMemory byDefault;
  PhraseMemory byName(kPhraseFileName);
  fs::current_path(cwd);
  fs::rename(start, folder.path() / "moved");

  byDefault.LoadPhrases();
  byName.LoadPhrases();
  EXPECT_EQ(Phrases(byDefault), std::vector<std::string>{"a"});
  byDefault.LearnPhrase("b", nullptr);
  byName.LearnPhrase("c", nullptr);
  EXPECT_EQ(ReadFile(folder.File("moved/fraz.fra")), "a\r\nb\r\nc\r\n");
}

TEST(HeldFolder, AFolderNamedInWindows1251Works) {
  TempFolder folder("/dev/shm");
  const std::string named = folder.File(kCp1251Name);
  ASSERT_EQ(::mkdir(named.c_str(), 0777), 0) << std::strerror(errno);
  const std::string file = named + "/fraz.fra";
  WriteFile(file, "a\r\n");

  PhraseMemory memory{PhraseFolder(named)};
  memory.LoadPhrases();
  EXPECT_EQ(Phrases(memory), std::vector<std::string>{"a"});
  Exchange(memory, "b");
  EXPECT_EQ(ReadFile(file), "a\r\nb\r\n");

  PhraseMemory byPath(file);
  byPath.LoadPhrases();
  EXPECT_EQ(Phrases(byPath), (std::vector<std::string>{"a", "b"}));
}

// A missing folder is "Invalid filename" (3), a missing file in a folder
// that is there "File not found" (2).
TEST(HeldFolder, MissingFolderIs3AndMissingFileIs2) {
  TempFolder folder("/dev/shm");
  PhraseMemory noFolder(folder.File("missing/fraz.fra"));
  EXPECT_EQ(IoErrorOf([&] { noFolder.LoadPhrases(); })->code, 3);
  EXPECT_EQ(IoErrorOf([&] { noFolder.LearnPhrase("a", nullptr); })->code, 3);
  EXPECT_EQ(IoErrorOf([&] { noFolder.ClearPhrases(); })->code, 3);
  fs::create_directory(folder.path() / "missing");
  EXPECT_EQ(IoErrorOf([&] { noFolder.LoadPhrases(); })->code, 3) << "the folder is the one opened at the start";

  PhraseMemory noFile(folder.File("fraz.fra"));
  const auto error = IoErrorOf([&] { noFile.LoadPhrases(); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, 2);
  EXPECT_EQ(error->message, "File not found");
}

TEST(HeldFolder, TheHeldFolderRemovedIs3ForEveryOperation) {
  TempFolder folder("/dev/shm");
  const fs::path dir = folder.path() / "dir";
  fs::create_directory(dir);
  WriteFile((dir / "fraz.fra").string(), "a\r\n");
  PhraseMemory memory{PhraseFolder(dir.string())};
  memory.LoadPhrases();
  fs::remove_all(dir);

  const auto learn = IoErrorOf([&] { memory.LearnPhrase("b", nullptr); });
  ASSERT_TRUE(learn);
  EXPECT_EQ(learn->code, 3);
  EXPECT_EQ(learn->message, "Invalid filename");
  EXPECT_EQ(IoErrorOf([&] { memory.ClearPhrases(); })->code, 3);
  EXPECT_EQ(IoErrorOf([&] { memory.LoadPhrases(); })->code, 3);
  EXPECT_EQ(Phrases(memory), (std::vector<std::string>{"a", "b"})) << "memory keeps what it had";
}

}  // namespace
}  // namespace murlind::testing
