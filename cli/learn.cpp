// SPDX-License-Identifier: GPL-3.0-or-later
// `learn`: the lines of text files taught in one locked pass.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/commands.h"
#include "cli/localization.h"
#include "cli/parallel_split.h"
#include "cli/progress_bar.h"
#include "cli/stream_io.h"
#include "cli/user_text.h"
#include "core/batch_learn.h"
#include "core/io_error.h"
#include "core/parallel_load.h"
#include "core/platform/system_calls.h"

namespace murlind::cli {
namespace {

std::string ShownName(const std::string& file) { return file == "-" ? _("standard input") : file; }

// The text file to read, open; standard input for "-".
int OpenInput(const std::string& file) {
  if (file == "-") return STDIN_FILENO;
  int fd;
  do {
    fd = os::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  return fd;
}

void ReportBadLine(const std::string& file, const BadLine& bad) {
  ReportError(Formatted(_("%s, line %s: %s; nothing was learned from this file"),
                        {ShownName(file), std::to_string(bad.line), bad.reason}));
}

std::string ReadingStage(std::size_t f, std::size_t files) {
  if (files == 1) return _("reading");
  return Formatted(_("reading %s/%s"), {std::to_string(f + 1), std::to_string(files)});
}

// Reads one text file and adds its phrases to `batch`. Returns false, having
// said why, when the file cannot be read or holds a line that cannot be
// learned; nothing of it is added then.
bool AddPhrasesOf(const std::string& file, const std::string& stage, const LearnEncoding& encoding, ProgressBar& bar,
                  LineBatch& batch) {
  // Text with NUL bytes is UTF-16 more often than anything else: learned
  // as UTF-8 it would be garbage, so it takes the user's word for it.
  const TextReading reading{encoding.encoding, encoding.named, parallel_load::LoadThreads()};
  std::optional<BadLine> bad;
  try {
    const int fd = OpenInput(file);
    bar.Stage(stage);
    os::Stat st{};
    const double size = os::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<double>(st.st_size) : 0;
    const std::uint64_t before = batch.lines;
    try {
      bad = ReadPhrases(fd, fd != STDIN_FILENO, reading, batch, [&](std::uint64_t done, std::uint64_t phrases) {
        bar.Update(size > 0 ? std::min(1.0, static_cast<double>(done) / size) : 0, before + phrases);
      });
    } catch (...) {
      if (fd != STDIN_FILENO) os::close(fd);
      throw;
    }
    if (fd != STDIN_FILENO) os::close(fd);
  } catch (const std::system_error& e) {
    bar.Clear();
    ReportError(ShownName(file) + ": " + std::strerror(e.code().value()));
    return false;
  }
  if (bad) {
    bar.Clear();
    ReportBadLine(file, *bad);
    return false;
  }
  return true;
}

}  // namespace

int Learn(PhraseFileAt phraseFile, const std::vector<std::string>& files, const LearnEncoding& encoding) {
  int status = kExitOk;
  LineBatch batch;
  ProgressBar bar(STDERR_FILENO);
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!AddPhrasesOf(files[f], ReadingStage(f, files.size()), encoding, bar, batch)) status = kExitFailed;
  }

  BatchCounts counts;
  if (batch.lines > 0) {
    const std::uint64_t total = batch.lines;
    bar.Stage(_("learning"));
    try {
      counts = LearnBatch(phraseFile.folder, phraseFile.name, batch, [&](std::uint64_t done) {
        bar.Update(static_cast<double>(done) / static_cast<double>(total), done, total);
      });
      bar.Clear();
    } catch (const IoError& e) {
      bar.Clear();
      ReportError(PhraseFileMessage(phraseFile, e));
      ReportError(_("nothing was learned; the phrase file is as it was"));
      return kExitFailed;
    }
  }
  WriteAll(STDOUT_FILENO, LearnSummary(counts.learned, counts.known) + "\n");
  if (counts.hidden && counts.learned > 0) {
    // As typing them would: written, but lost to every later load.
    ReportError(Formatted(_("%s: a Ctrl-Z lies far before the end of the phrase file: the new phrases are written "
                            "behind it, and the next load will not see them"),
                          {phraseFile.shown}));
    status = kExitFailed;
  }
  return status;
}

}  // namespace murlind::cli
