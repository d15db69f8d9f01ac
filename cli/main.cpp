// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli: Мурлинд in a terminal.
#include "cli/command_line.h"

int main(int argc, char** argv) { return murlind::cli::Run(argc, argv); }
