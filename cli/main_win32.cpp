// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli.exe: Мурлинд in a Windows console, with UTF-8 arguments and text.
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/console_win32.h"

int main() {
  std::vector<std::string> args = murlind::cli::console::Utf8Arguments();
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  murlind::cli::console::UseUtf8Console();
  return murlind::cli::Run(static_cast<int>(args.size()), argv.data());
}
