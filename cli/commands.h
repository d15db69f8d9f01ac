// SPDX-License-Identifier: GPL-3.0-or-later
// The three things murlind-cli does with a phrase file. Each returns the
// program's exit status and lets IoError through for the caller to report
// with PhraseFileMessage.
#pragma once

#include <string>
#include <vector>

#include "cli/data_folder.h"
#include "cli/text_lines.h"
#include "core/reply_engine.h"

namespace murlind::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;

// A conversation on standard input and output: with readline on a terminal,
// otherwise one answer line for each line read.
int Talk(PhraseFileAt phraseFile, const Clock& clock);

// The encoding of the files to learn, and whether the user named it.
struct LearnEncoding {
  Encoding encoding = Encoding::kUtf8;
  bool named = false;
};

// Learns every non-empty line of each file ("-": standard input).
int Learn(PhraseFileAt phraseFile, const std::vector<std::string>& files, const LearnEncoding& encoding);

// Writes the phrases, oldest first, one per line, to standard output.
int Export(PhraseFileAt phraseFile, Encoding encoding);

// Writes "murlind-cli: " and the message to standard error.
void ReportError(const std::string& message);

}  // namespace murlind::cli
