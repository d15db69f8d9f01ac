// SPDX-License-Identifier: GPL-3.0-or-later
// The data folder in a shared sticky folder, where another user (a
// dropped-privilege child) got there first: murlind-cli refuses a folder
// that is not the user's own or that others may write to, and a link in
// the phrase file's place, and the file the link leads to stays untouched.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/cli/run_cli.h"
#include "tests/support/temp_folder.h"
#include "tests/support/unprivileged.h"

namespace murlind::testing {
namespace {

const std::string kSecret = "my own phrase\r\n";
const std::string kOpenFolder =
    "в папку данных @ могут писать другие пользователи; закройте её для них: chmod go-w @";

// How the data folder stands when the victim runs murlind-cli.
enum class Planted {
  kFolderOfAnotherUser,  // the other user made the folder, mode 0777, with the link in it
  kOwnFolderOpenToAll,   // the victim's own folder, left mode 0777: the other user put the link in
  kOwnFolderGroupOpen,   // the same with mode 0770
  kLinkInOwnFolder,      // a private folder of the victim's own, a link in it
};

struct PlantCase {
  const char* name;
  Planted planted;
  std::string message;  // after "murlind-cli: ", with @ for the folder's path
};

class PlantedDataFolder : public ::testing::TestWithParam<PlantCase> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "a second user needs root to make";
    // /tmp-like: anyone may add to it, no one may remove another's entries.
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    WriteFile(secret_, kSecret);
    ASSERT_EQ(::chmod(secret_.c_str(), 0600), 0);
  }

  void Plant(Planted how) {
    const std::string link = folder_ + "/fraz.fra";
    if (how == Planted::kFolderOfAnotherUser) {
      ASSERT_EQ(RunUnprivileged([&] {
                  ::umask(0);
                  return ::mkdir(folder_.c_str(), 0777) == 0 && ::symlink(secret_.c_str(), link.c_str()) == 0 ? 0 : 1;
                }),
                0);
      return;
    }
    ASSERT_EQ(::mkdir(folder_.c_str(), 0700), 0);
    if (how == Planted::kLinkInOwnFolder) {
      ASSERT_EQ(::symlink(secret_.c_str(), link.c_str()), 0);
      return;
    }
    ASSERT_EQ(::chmod(folder_.c_str(), how == Planted::kOwnFolderOpenToAll ? 0777 : 0770), 0);
    if (how == Planted::kOwnFolderGroupOpen) {
      ASSERT_EQ(::chown(folder_.c_str(), 0, kNobody), 0);
    }
    ASSERT_EQ(RunUnprivileged([&] { return ::symlink(secret_.c_str(), link.c_str()) == 0 ? 0 : 1; }), 0);
  }

  TempFolder base_;
  const std::string shared_ = base_.File("shared");
  const std::string folder_ = shared_ + "/" MURLIND_APP_ID;
  const std::string secret_ = base_.File("secret.fra");

 private:
  [[maybe_unused]] const bool made_ = std::filesystem::create_directory(shared_);
};

TEST_P(PlantedDataFolder, IsRefusedByEveryCommandAndTheLinkedFileStaysAsItWas) {
  Plant(GetParam().planted);
  std::string expected = "murlind-cli: " + GetParam().message + "\n";
  for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, folder_);
  const std::vector<std::vector<std::string>> commands{{"learn", "-"}, {"talk"}, {"export"}};
  for (const auto& command : commands) {
    const CliRun run = RunCli(command, "кот спит\n", {{"XDG_DATA_HOME", shared_}, {"HOME", base_.File("home")}});
    EXPECT_EQ(run.status, 1) << command[0];
    // The folder is refused before anything is read, a link when the file is opened.
    const bool opened = GetParam().planted == Planted::kLinkInOwnFolder && command[0] == "learn";
    EXPECT_EQ(run.err, expected + (opened ? "murlind-cli: ничего не выучено, файл с фразами остался прежним\n" : ""))
        << command[0];
    EXPECT_EQ(run.out, "") << command[0];
    EXPECT_EQ(ReadFile(secret_), kSecret) << command[0];
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlantedDataFolder,
    ::testing::Values(
        PlantCase{"FolderOfAnotherUser", Planted::kFolderOfAnotherUser,
                  "папка данных @ принадлежит другому пользователю; murlind-cli хранит фразы только в вашей "
                  "собственной папке"},
        PlantCase{"OwnFolderOpenToAll", Planted::kOwnFolderOpenToAll, kOpenFolder},
        PlantCase{"OwnFolderOpenToItsGroup", Planted::kOwnFolderGroupOpen, kOpenFolder},
        PlantCase{"LinkInOwnFolder", Planted::kLinkInOwnFolder,
                  "@/fraz.fra: на месте файла с фразами стоит символическая ссылка; по ссылкам в своей папке данных "
                  "murlind-cli не ходит"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file the user names with -f is theirs to choose, a link included.
TEST(NamedPhraseFile, ALinkIsFollowed) {
  TempFolder folder;
  const std::string target = folder.File("real.fra"), link = folder.File("fraz.fra");
  WriteFile(target, "a\r\n");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  const CliRun run = RunCli({"-f", link, "learn", "-"}, "b\n");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(target), "a\r\nb\r\n");
}

// The user's own private data folder, even one reached through a link (as
// when ~/.local/share lives on another disk), is used as always.
TEST(OwnDataFolder, ReachedThroughALinkIsUsed) {
  TempFolder folder;
  const std::string elsewhere = folder.File("elsewhere");
  ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(folder.File("data").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(elsewhere.c_str(), folder.File("data/" MURLIND_APP_ID).c_str()), 0);
  const CliRun run = RunCli({"learn", "-"}, "b\n", {{"XDG_DATA_HOME", folder.File("data")}});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(elsewhere + "/fraz.fra"), "b\r\n");
}

}  // namespace
}  // namespace murlind::testing
