// SPDX-License-Identifier: GPL-3.0-or-later
// Only a regular file is a phrase file: a device, a pipe with a writer on its
// other end or a folder in its place is refused at once with "File access
// denied", by loading, learning and erasing alike, without reading it or
// waiting for it.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/reliability/fault_checks.h"
#include "tests/support/address_limit.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

namespace fs = std::filesystem;

enum class Operation { kLoad, kLearn, kErase };
const char* const kOperationNames[] = {"Load", "Learn", "Erase"};
void PrintTo(Operation o, std::ostream* os) { *os << kOperationNames[static_cast<int>(o)]; }

struct NotAFileCase {
  const char* name;
  // Puts the thing in place of `path`; what it returns is kept until the end.
  std::function<std::function<void()>(const std::string& path)> make;
  friend void PrintTo(const NotAFileCase& c, std::ostream* os) { *os << c.name; }
};

class NotAFile : public ::testing::TestWithParam<std::tuple<NotAFileCase, Operation>> {};

// A named pipe whose other end a child process holds open for writing, so
// that a reader would wait for data, and one that is not open at all, where
// an opening for reading would wait for a writer.
std::function<void()> PipeWithWriter(const std::string& path) {
  if (::mkfifo(path.c_str(), 0666) != 0) return nullptr;
  auto writer = std::make_shared<Child>([path]() -> int {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    if (fd < 0) return 1;
    ::pause();
    return 0;
  });
  // The writer's opening waits for a reader: this one, kept until the test
  // ends, so that the writer is really attached.
  const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  return [writer, reader] { ::close(reader); };
}

TEST_P(NotAFile, IsRefusedAtOnceWith5) {
  const auto& [thing, operation] = GetParam();
  TempFolder folder("/dev/shm");
  const std::string path = folder.File("fraz.fra");
  WriteFile(path, "a\r\n");
  PhraseMemory memory(path);
  memory.LoadPhrases();
  ASSERT_TRUE(fs::remove(path));
  const auto keep = thing.make(path);
  ASSERT_TRUE(keep) << "could not make the thing";

  // In a child with an alarm and a memory limit, so that a hang or a read
  // without end fails the test instead of stopping it or the machine.
  const ChildEnd end = RunInChild([&]() -> int {
    ::alarm(10);
    LimitAddressSpace(std::size_t{1} << 30);
    const auto error = IoErrorOf([&] {
      switch (operation) {
        case Operation::kLoad: memory.LoadPhrases(); break;
        case Operation::kLearn: memory.LearnPhrase("b", nullptr); break;
        case Operation::kErase: memory.ClearPhrases(); break;
      }
    });
    if (!error) return 10;
    if (error->code != 5 || error->message != "File access denied") return 11;
    // What the memory had stays; a learn keeps its phrase, as for any failed learn.
    const std::vector<std::string> expected =
        operation == Operation::kLearn ? std::vector<std::string>{"a", "b"} : std::vector<std::string>{"a"};
    return Phrases(memory) == expected ? 0 : 12;
  });
  ASSERT_NE(end.signal, SIGALRM) << "the operation hangs";
  EXPECT_TRUE(end.Ok()) << "child ended with " << end.code << ", signal " << end.signal;
  keep();
}

std::function<void()> LinkTo(const std::string& target, const std::string& path) {
  if (::symlink(target.c_str(), path.c_str()) != 0) return nullptr;
  return [] {};
}

const NotAFileCase kThings[] = {
    {"DevZero", [](const std::string& p) { return LinkTo("/dev/zero", p); }},
    {"DevUrandom", [](const std::string& p) { return LinkTo("/dev/urandom", p); }},
    {"PipeWithWriter", PipeWithWriter},
    {"PipeAlone",
     [](const std::string& p) -> std::function<void()> {
       if (::mkfifo(p.c_str(), 0666) != 0) return nullptr;
       return [] {};
     }},
    {"Folder",
     [](const std::string& p) -> std::function<void()> {
       if (::mkdir(p.c_str(), 0777) != 0) return nullptr;
       return [] {};
     }},
};

std::string CaseName(const ::testing::TestParamInfo<NotAFile::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + kOperationNames[static_cast<int>(std::get<1>(info.param))];
}

INSTANTIATE_TEST_SUITE_P(File, NotAFile,
                         ::testing::Combine(::testing::ValuesIn(kThings),
                                            ::testing::Values(Operation::kLoad, Operation::kLearn, Operation::kErase)),
                         CaseName);

// The check is on the opened descriptor, not on the name: a regular file
// reached through a link is still a phrase file.
TEST(NotAFile, ALinkToARegularFileIsAPhraseFile) {
  TempFolder folder("/dev/shm");
  const std::string target = folder.File("elsewhere");
  const std::string path = folder.File("fraz.fra");
  WriteFile(target, "a\r\n");
  ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
  PhraseMemory memory(path);
  memory.LoadPhrases();
  memory.LearnPhrase("b", nullptr);
  EXPECT_EQ(ReadFile(target), "a\r\nb\r\n");
}

}  // namespace
}  // namespace murlind::testing
