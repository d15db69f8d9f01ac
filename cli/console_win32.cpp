// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console: wide arguments and typed lines turned into UTF-8.
#include "cli/console_win32.h"

#include <windows.h>
#include <shellapi.h>

#include "core/platform/system_calls.h"
#include "core/platform/wide_text.h"

namespace murlind::cli::console {

std::vector<std::string> Utf8Arguments() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  std::vector<std::string> args;
  for (int i = 0; argv && i < argc; ++i) args.push_back(os::Utf8FromWide(argv[i]));
  if (argv) ::LocalFree(argv);
  return args;
}

void UseUtf8Console() {
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  // The progress bar moves the cursor with the escape sequences terminals know.
  for (const DWORD which : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE h = ::GetStdHandle(which);
    DWORD mode = 0;
    if (::GetConsoleMode(h, &mode)) ::SetConsoleMode(h, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

bool ReadLine(std::string_view prompt, std::string& line) {
  os::write(STDOUT_FILENO, prompt.data(), prompt.size());
  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  std::wstring typed;
  wchar_t buffer[512];
  for (;;) {
    DWORD got = 0;
    if (!::ReadConsoleW(in, buffer, static_cast<DWORD>(std::size(buffer)), &got, nullptr) || got == 0) {
      if (typed.empty()) return false;
      break;
    }
    typed.append(buffer, got);
    if (typed.back() == L'\n') break;
  }
  while (!typed.empty() && (typed.back() == L'\n' || typed.back() == L'\r')) typed.pop_back();
  // Ctrl-Z, then Enter, at the start of a line is the console's end of input.
  if (!typed.empty() && typed.front() == L'\x1A') return false;
  line = os::Utf8FromWide(typed);
  return true;
}

int Columns(int fd) {
  const DWORD which = fd == STDERR_FILENO ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE;
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(::GetStdHandle(which), &info)) {
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (columns > 0) return columns;
  }
  return 80;
}

}  // namespace murlind::cli::console
