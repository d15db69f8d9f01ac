// SPDX-License-Identifier: GPL-3.0-or-later
// murlind-cli's command line: its options, its commands, its exit status.
#pragma once

namespace murlind::cli {

// Parses the command line, runs the command and returns the exit status:
// 0 done, 1 an error on the way (reported on standard error), 2 bad usage.
int Run(int argc, char** argv);

}  // namespace murlind::cli
