// SPDX-License-Identifier: GPL-3.0-or-later
// `learn`: the lines of text files taught in one locked pass.
#include <cerrno>
#include <cstring>
#include <span>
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

ByteBuffer ReadInput(const std::string& file) {
  if (file == "-") return ReadToEnd(STDIN_FILENO);
  int fd;
  do {
    fd = os::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  try {
    ByteBuffer text = ReadToEnd(fd, true);
    os::close(fd);
    return text;
  } catch (...) {
    os::close(fd);
    throw;
  }
}

void ReportBadLine(const std::string& file, const BadLine& bad) {
  ReportError(Formatted(_("%s, line %s: %s; nothing was learned from this file"),
                        {ShownName(file), std::to_string(bad.line), bad.reason}));
}

std::string ReadingStage(std::size_t f, std::size_t files) {
  if (files == 1) return _("reading");
  return Formatted(_("reading %s/%s"), {std::to_string(f + 1), std::to_string(files)});
}

// The phrases lie packed at the start of their text: the pages past them go
// back to the system before the phrase file is read, and the views follow
// the bytes when they move.
void KeepOnlyPhrases(ByteBuffer& text, std::span<std::string_view> views) {
  const char* const old = text.data();
  text.Shrink(views.empty() ? 0 : static_cast<std::size_t>(views.back().data() + views.back().size() - old));
  if (text.data() == old) return;
  for (std::string_view& view : views) view = {text.data() + (view.data() - old), view.size()};
}

// Reads one text file and adds its phrases to `phrases`, their bytes to
// `texts`. Returns false, having said why, when the file cannot be read or
// holds a line that cannot be learned; nothing of it is added then.
bool AddPhrasesOf(const std::string& file, const std::string& stage, const LearnEncoding& encoding, ProgressBar& bar,
                  std::vector<ByteBuffer>& texts, std::vector<std::string_view>& phrases) {
  ByteBuffer text;
  try {
    text = ReadInput(file);
  } catch (const std::system_error& e) {
    bar.Clear();
    ReportError(ShownName(file) + ": " + std::strerror(e.code().value()));
    return false;
  }
  bar.Stage(stage);
  const std::size_t size = text.size();
  // Text with NUL bytes is UTF-16 more often than anything else: learned
  // as UTF-8 it would be garbage, so it takes the user's word for it.
  auto bad = encoding.named ? std::nullopt : FindNulByte(text.data(), size);
  const std::size_t first = phrases.size();
  if (!bad) {
    bad = SplitPhrasesInParallel(text.data(), size, encoding.encoding, phrases, parallel_load::LoadThreads(),
                                 [&](std::size_t done) {
                                   bar.Update(static_cast<double>(done) / static_cast<double>(size), phrases.size());
                                 });
  }
  if (bad) {
    bar.Clear();
    ReportBadLine(file, *bad);
    return false;
  }
  KeepOnlyPhrases(text, std::span(phrases).subspan(first));
  texts.push_back(std::move(text));
  return true;
}

}  // namespace

int Learn(PhraseFileAt phraseFile, const std::vector<std::string>& files, const LearnEncoding& encoding) {
  int status = kExitOk;
  std::vector<ByteBuffer> texts;  // the phrases' bytes
  std::vector<std::string_view> phrases;
  ProgressBar bar(STDERR_FILENO);
  for (std::size_t f = 0; f < files.size(); ++f) {
    if (!AddPhrasesOf(files[f], ReadingStage(f, files.size()), encoding, bar, texts, phrases)) status = kExitFailed;
  }

  BatchCounts counts;
  if (!phrases.empty()) {
    const std::uint64_t total = phrases.size();
    bar.Stage(_("learning"));
    try {
      counts = LearnLines(phraseFile.folder, phraseFile.name, phrases, [&](std::uint64_t done) {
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
