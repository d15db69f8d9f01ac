// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows console for murlind-cli: UTF-8 arguments, UTF-8 text, typed lines.
#pragma once

#if defined(_WIN32)

#include <string>
#include <string_view>
#include <vector>

namespace murlind::cli::console {

// The program's arguments as UTF-8, from the wide command line (the narrow
// argv of main() holds only what the ANSI code page can).
std::vector<std::string> Utf8Arguments();

// Console input and output in UTF-8, as the rest of the program speaks it.
void UseUtf8Console();

// Shows `prompt`, then reads one line typed at the console (with the
// console's own editing and history) as UTF-8, without its line end.
// Returns false at the end: Ctrl-Z at the start of a line, or no console.
bool ReadLine(std::string_view prompt, std::string& line);

// The console's width in columns, 80 when `fd` is no console.
int Columns(int fd);

}  // namespace murlind::cli::console

#endif
