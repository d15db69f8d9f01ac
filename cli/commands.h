// SPDX-License-Identifier: GPL-3.0-or-later
// The three things murlind-cli does with a phrase file. Each returns the
// program's exit status and lets IoError through for the caller to report.
#pragma once

#include <string>
#include <vector>

#include "cli/text_lines.h"
#include "core/reply_engine.h"

namespace murlind::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A conversation on standard input and output: with readline on a terminal,
// otherwise one answer line for each line read.
int Talk(const std::string& phraseFile, const Clock& clock);

// Learns every non-empty line of each file ("-": standard input).
int Learn(const std::string& phraseFile, const std::vector<std::string>& files, Encoding encoding);

// Writes the phrases, oldest first, one per line, to standard output.
int Export(const std::string& phraseFile, Encoding encoding);

// Writes "murlind-cli: " and the message to standard error.
void ReportError(const std::string& message);

}  // namespace murlind::cli
