// SPDX-License-Identifier: GPL-3.0-or-later
// The Win32 system calls under the phrase file: wide paths, binary bytes, locks, big offsets, error codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/io_error.h"
#include "core/phrase_memory.h"
#include "core/platform/system_calls.h"
#include "core/platform/wide_text.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// Tests the phrase file on Windows at two levels: PhraseMemory as a whole, judged by the file's
// bytes, the phrase list and the IoError codes, and the os:: functions beneath it, which follow
// POSIX in returning -1 and setting errno. The tests share only constants and small helpers, and
// those that touch the disk each work in a temporary folder of their own. Paths go to the code
// under test as UTF-8, while the helpers use wide paths directly, so a conversion mistake would
// show as a missing file.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return {s.begin(), s.end()};
}

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Gives 0 when nothing is thrown, so a call that wrongly succeeds fails the comparison with the
// expected code. Exceptions of other types pass through to the test framework.
int CodeOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const IoError& e) {
    return e.code();
  }
  return 0;
}

const CountChanged kIgnoreCount = [](Count) {};
const std::string kGreetingText{kGreeting.view()};

// The texts from the newest phrase to the greeting.
std::vector<std::string> Texts(const PhraseMemory& memory) {
  std::vector<std::string> texts;
  // The walk ends when next() gives nothing. The greeting comes last in the list although it is
  // not in the file.
  for (auto i = memory.head(); i; i = memory.next(*i)) texts.emplace_back(memory.text(*i));
  return texts;
}

TEST(WindowsPhraseFile, CyrillicFolderTakesLearnedPhrasesAsCp1251WithCrLf) {
  TempFolder temp;
  const std::filesystem::path folder = temp.path() / L"Мурлинд фразы";
  std::filesystem::create_directory(folder);
  // The file has to exist before LoadPhrases, which reports a missing one as an error.
  Put(folder / L"fraz.fra", "");
  {
    // The inner scope destroys this object before the file is checked and loaded again.
    PhraseMemory memory(Utf8(folder / L"fraz.fra"));
    memory.LoadPhrases();
    memory.LearnPhrase("Привет, Ёжик"_cp, kIgnoreCount);
    memory.LearnPhrase("second", kIgnoreCount);
  }
  EXPECT_EQ(Bytes(folder / L"fraz.fra"), std::string("Привет, Ёжик"_cp) + "\r\nsecond\r\n");

  PhraseMemory again(Utf8(folder / L"fraz.fra"));
  again.LoadPhrases();
  // The file runs from oldest to newest, the list from newest to oldest. The second object knows
  // only what the file holds.
  EXPECT_EQ(Texts(again), (std::vector<std::string>{"second", std::string("Привет, Ёжик"_cp), kGreetingText}));
}

// The C runtime's text mode would turn CR LF into LF and stop at Ctrl-Z;
// the phrase file's own rules must see every byte.
TEST(WindowsPhraseFile, ReadsEveryByteAsWritten) {
  TempFolder temp;
  // The literal is split after \x1A because the "a" and "f" of "after" are hex digits and would be
  // taken into the escape. In the result a lone LF stays inside its phrase, "three" ends at its
  // CR, and the text after Ctrl-Z appears in no phrase.
  Put(temp.path() / "fraz.fra", std::string("one\r\ntwo\nstill two\r\nthree\r\x1A") + "after\r\n");
  PhraseMemory memory(temp.File("fraz.fra"));
  memory.LoadPhrases();
  EXPECT_EQ(Texts(memory), (std::vector<std::string>{"three", "two\nstill two", "one", kGreetingText}));
}

TEST(WindowsPhraseFile, ErrorsCarryTheWindowsCodes) {
  TempFolder temp;
  {
    PhraseMemory missingFolder(Utf8(temp.path() / L"нет такой" / "fraz.fra"));
    EXPECT_EQ(CodeOf([&] { missingFolder.LoadPhrases(); }), io_code::kPathNotFound);
  }
  {
    PhraseMemory missingFile(temp.File("fraz.fra"));
    EXPECT_EQ(CodeOf([&] { missingFile.LoadPhrases(); }), io_code::kFileNotFound);
  }
  {
    // A folder bearing the phrase file's name makes both loading and learning fail with access
    // denied, not with file not found.
    std::filesystem::create_directory(temp.path() / "fraz.fra");
    PhraseMemory folderInItsPlace(temp.File("fraz.fra"));
    EXPECT_EQ(CodeOf([&] { folderInItsPlace.LoadPhrases(); }), io_code::kAccessDenied);
    EXPECT_EQ(CodeOf([&] { folderInItsPlace.LearnPhrase("x", kIgnoreCount); }), io_code::kAccessDenied);
  }
}

TEST(WindowsPhraseFile, FileLockedByAnotherHandleIsASharingViolation) {
  TempFolder temp;
  Put(temp.path() / "fraz.fra", "old\r\n");
  PhraseMemory memory(temp.File("fraz.fra"));
  memory.LoadPhrases();

  // Sharing is fully allowed here, so opening the file is not what gets refused; only the byte
  // range lock below stands in the way.
  const HANDLE other = ::CreateFileW((temp.path() / "fraz.fra").c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  // A zeroed OVERLAPPED starts the range at offset 0, and the two MAXDWORD halves stretch it over
  // any possible file size.
  OVERLAPPED whole{};
  ASSERT_TRUE(::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole));
  EXPECT_EQ(CodeOf([&] { memory.LearnPhrase("new", kIgnoreCount); }), io_code::kSharingViolation);
  ::UnlockFileEx(other, 0, MAXDWORD, MAXDWORD, &whole);
  ::CloseHandle(other);

  // The refused phrase left no bytes behind. The same object can learn again once the lock is
  // gone, and "new" is not written late.
  EXPECT_EQ(Bytes(temp.path() / "fraz.fra"), "old\r\n");
  memory.LearnPhrase("newer", kIgnoreCount);
  EXPECT_EQ(Bytes(temp.path() / "fraz.fra"), "old\r\nnewer\r\n");
}

// off_t is 32 bits in the C runtime unless asked otherwise: past 2 GB an
// offset would wrap.
TEST(WindowsSystemCalls, OffsetsPastFourGigabytesStayExact) {
  TempFolder temp;
  const int folder = os::open(Utf8(temp.path()).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  const int fd = os::openat(folder, "big", O_RDWR | O_CREAT | O_EXCL, 0666);
  ASSERT_GE(fd, 0);
  // This is 4294967303. Cut to 32 bits it would be 7, and the size checked below would come out as
  // 8 instead of 4294967304.
  const std::int64_t beyond = (std::int64_t{1} << 32) + 7;
  ASSERT_EQ(os::pwrite(fd, "Z", 1, beyond), 1);
  os::Stat st;
  ASSERT_EQ(os::fstat(fd, &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_size, beyond + 1);
  char back = 0;
  EXPECT_EQ(os::pread(fd, &back, 1, beyond), 1);
  EXPECT_EQ(back, 'Z');
  // pread and pwrite leave the descriptor's own position alone.
  char first = 'x';
  // Win32 reads and writes at a given offset move the file pointer of a synchronous handle, which
  // would make this read start near the end. From position 0 it gets a zero byte out of the gap
  // before "Z".
  EXPECT_EQ(os::read(fd, &first, 1), 1);
  EXPECT_EQ(first, '\0');
  ASSERT_EQ(os::ftruncate(fd, 3), 0);
  ASSERT_EQ(os::fstat(fd, &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_EQ(os::close(fd), 0);
  EXPECT_EQ(os::unlinkat(folder, "big", 0), 0);
  EXPECT_EQ(os::openat(folder, "big", O_RDONLY), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(os::close(folder), 0);
  // A closed descriptor must be forgotten; no open comes in between that could reuse its number.
  EXPECT_EQ(os::close(folder), -1);
  EXPECT_EQ(errno, EBADF);
}

// The load reads the phrase file's parts on several threads at once.
TEST(WindowsSystemCalls, ReadsFromSeveralThreadsEachGetTheirOwnPart) {
  TempFolder temp;
  std::string bytes(1 << 20, '\0');
  // i * 7 repeats every 256 bytes, so i / 4096 is added to make each 4096-byte block differ. Part
  // 0 starts with byte 0 and part 1, at offset 131072, with byte 32, so a thread that got
  // another's part would be noticed.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 4096);
  Put(temp.path() / "f", bytes);
  const int folder = os::open(Utf8(temp.path()).c_str(), O_RDONLY | O_DIRECTORY);
  const int fd = os::openat(folder, "f", O_RDONLY);
  ASSERT_GE(fd, 0);
  char first[16];
  // Moves the descriptor's position to 16 before the threads start; the last read checks that it
  // is still there.
  ASSERT_EQ(os::read(fd, first, sizeof first), 16);
  constexpr std::size_t kThreads = 8, kPart = (1 << 20) / kThreads;
  std::vector<std::string> parts(kThreads, std::string(kPart, '\0'));
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // A read may return less than asked for, so the loop goes on from what it has. On an error
      // or early end the rest of the part stays zero and the comparison after the joins fails.
      // Each thread writes only its own string, so no lock is needed.
      for (std::size_t got = 0; got < kPart;) {
        const ssize_t n = os::pread(fd, parts[t].data() + got, kPart - got, static_cast<std::int64_t>(t * kPart + got));
        if (n <= 0) return;
        got += static_cast<std::size_t>(n);
      }
    });
  for (std::thread& thread : threads) thread.join();
  for (std::size_t t = 0; t < kThreads; ++t) EXPECT_EQ(parts[t], bytes.substr(t * kPart, kPart)) << "part " << t;
  // read() goes on where it stopped, whatever the threads read.
  char next[16];
  ASSERT_EQ(os::read(fd, next, sizeof next), 16);
  EXPECT_EQ(std::string(next, 16), bytes.substr(16, 16));
  os::close(fd);
  os::close(folder);
}

TEST(WindowsSystemCalls, SecondExclusiveLockIsRefusedWithoutWaiting) {
  TempFolder temp;
  const int folder = os::open(Utf8(temp.path()).c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  // The file is opened twice because a lock belongs to the open descriptor: the two conflict even
  // within one process.
  const int a = os::openat(folder, "f", O_RDWR | O_CREAT, 0666);
  const int b = os::openat(folder, "f", O_RDWR, 0666);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  EXPECT_EQ(os::flock(a, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(os::flock(b, LOCK_SH | LOCK_NB), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_EQ(os::flock(a, LOCK_UN), 0);
  EXPECT_EQ(os::flock(b, LOCK_SH | LOCK_NB), 0);
  os::close(a);
  os::close(b);
  os::close(folder);
}

TEST(WindowsSystemCalls, Win32ErrorsBecomeTheErrnoTheProgramActsOn) {
  struct Case {
    DWORD win32;
    int errnum;
  };
  // Sharing and lock violations share one errno, so both look like a busy file.
  // ERROR_INVALID_FUNCTION is 1 and ERROR_NOT_READY is 21, which as errno values would read as
  // EPERM and EISDIR; both become EIO instead, while 123 passes unchanged.
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, ENOENT},      {ERROR_PATH_NOT_FOUND, ENOTDIR},    {ERROR_ACCESS_DENIED, EACCES},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE}, {ERROR_SHARING_VIOLATION, EWOULDBLOCK}, {ERROR_LOCK_VIOLATION, EWOULDBLOCK},
      {ERROR_DISK_FULL, ENOSPC},           {ERROR_HANDLE_DISK_FULL, ENOSPC},   {ERROR_FILE_EXISTS, EEXIST},
      {ERROR_WRITE_PROTECT, EROFS},        {ERROR_IO_DEVICE, EIO},
      // Codes with no errno keep their number, unless it would read as one the program acts on.
      {ERROR_INVALID_FUNCTION, EIO},       {ERROR_NOT_READY, EIO},             {ERROR_INVALID_NAME, 123},
  };
  for (const Case& c : cases) EXPECT_EQ(os::ErrnoFromWin32(c.win32), c.errnum) << "Win32 error " << c.win32;
  // Follows both steps, Win32 to errno to the program's own code, to show that the meaning
  // survives the detour.
  EXPECT_EQ(IoCodeFromErrno(os::ErrnoFromWin32(ERROR_DISK_FULL)), io_code::kDiskFull);
  EXPECT_EQ(IoCodeFromErrno(os::ErrnoFromWin32(ERROR_SHARING_VIOLATION)), io_code::kSharingViolation);
}

TEST(WindowsSystemCalls, WideTextRoundTrips) {
  // The last four bytes are U+1F600, which needs a surrogate pair in 16-bit wchar_t, so the round
  // trip covers more than single units.
  const std::string utf8 = "Мурлинд ёЁ \xF0\x9F\x98\x80";
  const std::wstring wide = os::WideFromUtf8(utf8);
  EXPECT_EQ(wide, L"Мурлинд ёЁ \U0001F600");
  EXPECT_EQ(os::Utf8FromWide(wide), utf8);
  // MultiByteToWideChar treats a zero length as an error, which makes empty text a case of its
  // own.
  EXPECT_EQ(os::WideFromUtf8(""), L"");
}

}  // namespace
}  // namespace murlind::testing
