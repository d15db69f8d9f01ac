// SPDX-License-Identifier: GPL-3.0-or-later
// `learn`: the lines of text files taught in one locked pass.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "cli/commands.h"
#include "cli/progress_bar.h"
#include "cli/stream_io.h"
#include "cli/user_text.h"
#include "core/batch_learn.h"
#include "core/io_error.h"

namespace murlind::cli {
namespace {

std::string ShownName(const std::string& file) { return file == "-" ? "стандартный ввод" : file; }

ByteBuffer ReadInput(const std::string& file) {
  if (file == "-") return ReadToEnd(STDIN_FILENO);
  int fd;
  do {
    fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  try {
    ByteBuffer text = ReadToEnd(fd);
    ::close(fd);
    return text;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

}  // namespace

int Learn(const std::string& phraseFile, const std::vector<std::string>& files, Encoding encoding) {
  int status = kExitOk;
  std::vector<ByteBuffer> texts;  // the phrases' bytes
  std::vector<std::string_view> phrases;
  ProgressBar bar(STDERR_FILENO);
  for (std::size_t f = 0; f < files.size(); ++f) {
    const std::string& file = files[f];
    ByteBuffer text;
    try {
      text = ReadInput(file);
    } catch (const std::system_error& e) {
      bar.Clear();
      ReportError(ShownName(file) + ": " + std::strerror(e.code().value()));
      status = kExitFailed;
      continue;
    }
    bar.Stage(files.size() > 1 ? "читаю " + std::to_string(f + 1) + "/" + std::to_string(files.size()) : "читаю");
    const std::size_t size = text.size();
    const auto bad = SplitPhrases(text.data(), size, encoding, phrases, [&](std::size_t done) {
      bar.Update(static_cast<double>(done) / static_cast<double>(size), phrases.size());
    });
    if (bad) {
      bar.Clear();
      ReportError(ShownName(file) + ", строка " + std::to_string(bad->line) + ": " + bad->reason +
                  "; из этого файла ничего не выучено");
      status = kExitFailed;
      continue;
    }
    texts.push_back(std::move(text));
  }

  BatchCounts counts;
  if (!phrases.empty()) {
    const std::uint64_t total = phrases.size();
    bar.Stage("учу");
    try {
      counts = LearnLines(phraseFile, phrases, [&](std::uint64_t done) {
        bar.Update(static_cast<double>(done) / static_cast<double>(total), done, total);
      });
      bar.Clear();
    } catch (const IoError& e) {
      bar.Clear();
      ReportError(WithFullStop(e.what()));
      ReportError("ничего не выучено, файл с фразами остался прежним");
      return kExitFailed;
    }
  }
  WriteAll(STDOUT_FILENO, LearnSummary(counts.learned, counts.known) + "\n");
  if (counts.hidden && counts.learned > 0) {
    // As typing them would: written, but lost to every later load.
    ReportError("в файле с фразами далеко от конца стоит Ctrl-Z: новые фразы записаны за ним, и при следующей "
                "загрузке их не будет видно");
    status = kExitFailed;
  }
  return status;
}

}  // namespace murlind::cli
