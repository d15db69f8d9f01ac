// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli.exe as a Windows user runs it: talk, learn and export on a phrase file in a Cyrillic folder, and its exit codes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform/wide_text.h"
#include "tests/support/cp1251_literal.h"
#include "tests/support/temp_folder.h"

namespace murlind::testing {
namespace {

// Starts the console program as a child process and judges it from outside, by its exit code, its
// two output streams and the bytes of the phrase file. RunCli points the child's standard streams
// at files in the given folder, waits for the child to end, then copies the results into a CliRun,
// so a later run may overwrite those files. The fixture gives each test a new temporary folder and
// a phrase file path in a Cyrillic subfolder. Expected file content is written with the _cp
// literal, while arguments, input and output are UTF-8.
struct CliRun {
  DWORD exitCode = 0;
  std::string out, err;
};

// Binary mode keeps CR LF visible to the tests. A file that can't be opened reads as an empty
// string.
std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Windows passes a handle to a child only if it is marked inheritable, hence the TRUE. The caller
// closes the handle.
HANDLE Inheritable(const std::filesystem::path& path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return ::CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Runs murlind-cli.exe (beside this test, or named by the first argument)
// with `args` (UTF-8), `input` as its standard input, in `folder`.
CliRun RunCli(const std::filesystem::path& folder, const std::vector<std::string>& args, std::string_view input = {}) {
  const std::filesystem::path in = folder / "stdin.txt", out = folder / "stdout.txt", err = folder / "stderr.txt";
  Put(in, input);
  // The command line must repeat the program name, since the child takes its first word as
  // argv[0]. The quotes keep a path with a space, such as one through "Мои фразы", in one
  // argument. Nothing is escaped, so an argument must not contain a quote or end in a backslash.
  std::wstring command = L"murlind-cli.exe";
  for (const std::string& arg : args) command += L" \"" + os::WideFromUtf8(arg) + L"\"";
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = Inheritable(in, GENERIC_READ, OPEN_EXISTING);
  start.hStdOutput = Inheritable(out, GENERIC_WRITE, CREATE_ALWAYS);
  start.hStdError = Inheritable(err, GENERIC_WRITE, CREATE_ALWAYS);
  PROCESS_INFORMATION process{};
  wchar_t self[MAX_PATH];
  ::GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring program = (std::filesystem::path(self).parent_path() / L"murlind-cli.exe").wstring();
  CliRun run;
  // CreateProcessW may write into the command line, so it gets the string's own buffer. Handle
  // inheritance must be on for the redirected streams to reach the child.
  const BOOL started = ::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        folder.c_str(), &start, &process);
  ::CloseHandle(start.hStdInput);
  ::CloseHandle(start.hStdOutput);
  ::CloseHandle(start.hStdError);
  // The returned exit code is still 0 here, so the recorded failure is what makes the test fail.
  if (!started) {
    ADD_FAILURE() << "murlind-cli.exe did not start: " << ::GetLastError();
    return run;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::GetExitCodeProcess(process.hProcess, &run.exitCode);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  run.out = Bytes(out);
  run.err = Bytes(err);
  return run;
}

class CliProgram : public ::testing::Test {
 protected:
  // Only the folder is created, so each test starts without a phrase file. temp_ must stay
  // declared before folder_, whose initializer uses it.
  CliProgram() : folder_(temp_.path() / L"Мои фразы") {
    std::filesystem::create_directory(folder_);
    const std::u8string utf8 = (folder_ / L"fraz.fra").u8string();
    file_.assign(utf8.begin(), utf8.end());
  }
  TempFolder temp_;
  std::filesystem::path folder_;
  std::string file_;  // UTF-8, as typed on the command line
};

// The third line is known already (it is not the newest phrase), so it is not learned again.
TEST_F(CliProgram, TalkLearnsNewLinesAsCp1251WithCrLf) {
  const CliRun run = RunCli(temp_.path(), {"-f", file_}, "Привет, кот\r\nёж\nПривет, кот\r\n");
  EXPECT_EQ(run.exitCode, 0u) << run.err;
  EXPECT_EQ(Bytes(folder_ / L"fraz.fra"), std::string("Привет, кот\r\nёж\r\n"_cp));
  // One answer line per line typed, as UTF-8.
  std::size_t lines = 0;
  // The comparison adds 1 for each LF and 0 for other characters.
  for (char c : run.out) lines += c == '\n';
  EXPECT_EQ(lines, 3u) << run.out;
  EXPECT_EQ(run.out.find('\r'), std::string::npos);
}

TEST_F(CliProgram, LearnThenExportGivesTheLinesBackAsUtf8) {
  // The input mixes LF and CR LF and has an empty line and a repeat; two phrases remain.
  Put(temp_.path() / L"книга.txt", "первая строка\nвторая строка\r\n\nпервая строка\n");
  const std::u8string book = (temp_.path() / L"книга.txt").u8string();
  const CliRun learned = RunCli(temp_.path(), {"-f", file_, "learn", std::string(book.begin(), book.end())});
  EXPECT_EQ(learned.exitCode, 0u) << learned.err;
  EXPECT_EQ(Bytes(folder_ / L"fraz.fra"), std::string("первая строка\r\nвторая строка\r\n"_cp));

  const CliRun exported = RunCli(temp_.path(), {"-f", file_, "export"});
  EXPECT_EQ(exported.exitCode, 0u) << exported.err;
  EXPECT_EQ(exported.out, "первая строка\nвторая строка\n");
}

TEST_F(CliProgram, FailuresEndWithTheirExitCodes) {
  const std::u8string missing = (temp_.path() / L"нет папки" / "fraz.fra").u8string();
  const CliRun noFolder = RunCli(temp_.path(), {"-f", std::string(missing.begin(), missing.end()), "export"});
  EXPECT_EQ(noFolder.exitCode, 1u);
  // rfind from position 0 can match only at the start, so this checks the prefix of the message.
  EXPECT_EQ(noFolder.err.rfind("murlind-cli: ", 0), 0u) << noFolder.err;
  EXPECT_TRUE(noFolder.out.empty());

  const CliRun usage = RunCli(temp_.path(), {"--no-such-option"});
  EXPECT_EQ(usage.exitCode, 2u) << usage.err;
  EXPECT_FALSE(std::filesystem::exists(folder_ / L"fraz.fra"));
}

}  // namespace
}  // namespace murlind::testing
