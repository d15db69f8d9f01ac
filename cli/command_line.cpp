// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing murlind-cli's command line with CLI11 and running the command.
#include "cli/command_line.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <cstdlib>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/data_folder.h"
#include "cli/stream_io.h"
#include "cli/user_text.h"
#include "core/io_error.h"

namespace murlind::cli {
namespace {

// Tests fix the clock with MURLIND_CLI_CLOCK: milliseconds of the day, one
// value for each time the clock is read, separated by commas; the last one stays.
Clock ClockFromEnvironment() {
  const char* fixed = std::getenv("MURLIND_CLI_CLOCK");
  if (!fixed || !*fixed) return MillisOfDayUtc;
  std::vector<std::uint32_t> values;
  std::stringstream list(fixed);
  for (std::string item; std::getline(list, item, ',');) values.push_back(static_cast<std::uint32_t>(std::stoul(item)));
  return [values, next = std::size_t{0}]() mutable {
    const std::uint32_t value = values[next];
    if (next + 1 < values.size()) ++next;
    return value;
  };
}

const std::vector<std::string> kEncodings{"utf-8", "windows-1251", "utf8", "cp1251"};

// A name kEncodings holds, in any case.
Encoding EncodingNamed(const std::string& name) {
  return name.find("1251") != std::string::npos ? Encoding::kCp1251 : Encoding::kUtf8;
}

}  // namespace

void ReportError(const std::string& message) {
  try {
    WriteAll(STDERR_FILENO, "murlind-cli: " + message + "\n");
  } catch (const std::system_error&) {
    // Standard error is gone: nothing is left to tell.
  }
}

int Run(int argc, char** argv) {
  // Past a file-size limit a write fails with an error instead of the signal.
  std::signal(SIGXFSZ, SIG_IGN);

  CLI::App app{"Мурлинд in a terminal: talk, learn from text files, export the vocabulary.\n"
               "Without a command: talk.",
               "murlind-cli"};
  app.set_version_flag("--version", "murlind-cli " MURLIND_VERSION);
  app.fallthrough();
  app.require_subcommand(0, 1);
  std::string phraseFile;
  app.add_option("-f,--file", phraseFile,
                 "The phrase file (default: the menu entry's, "
                 "$XDG_DATA_HOME/" MURLIND_APP_ID "/fraz.fra)")
      ->type_name("PATH");

  app.add_subcommand("talk", "Talk: each line one exchange (the default command)");
  CLI::App* learn = app.add_subcommand("learn", "Learn every non-empty line of the files, as if typed");
  std::vector<std::string> files;
  learn->add_option("FILE", files, "Text file to learn; - for standard input")->required()->type_name("");
  std::string learnEncoding = "utf-8";
  learn->add_option("--encoding", learnEncoding, "Encoding of the files (default utf-8)")
      ->check(CLI::IsMember(kEncodings, CLI::ignore_case))
      ->type_name("NAME");
  CLI::App* exportCommand = app.add_subcommand("export", "Write the phrases, oldest first, one per line");
  std::string exportEncoding = "utf-8";
  exportCommand->add_option("--encoding", exportEncoding, "Encoding of the lines (default utf-8)")
      ->check(CLI::IsMember(kEncodings, CLI::ignore_case))
      ->type_name("NAME");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int shown = app.exit(e);
    return shown == 0 ? kExitOk : kExitUsage;
  }

  try {
    if (phraseFile.empty()) phraseFile = DefaultPhraseFile();
    if (learn->parsed()) return Learn(phraseFile, files, EncodingNamed(learnEncoding));
    if (exportCommand->parsed()) return Export(phraseFile, EncodingNamed(exportEncoding));
    return Talk(phraseFile, ClockFromEnvironment());
  } catch (const IoError& e) {
    ReportError(WithFullStop(e.what()));
  } catch (const DataFolderError& e) {
    ReportError(e.what());
  } catch (const std::system_error& e) {
    ReportError(std::string("стандартный ввод или вывод: ") + std::strerror(e.code().value()));
  } catch (const std::bad_alloc&) {
    ReportError(WithFullStop("Out of memory"));
  } catch (const std::exception& e) {
    ReportError(WithFullStop(e.what()));
  }
  return kExitFailed;
}

}  // namespace murlind::cli
