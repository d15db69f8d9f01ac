// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing murlind-cli's command line with CLI11 and running the command.
#include "cli/command_line.h"

#include <charconv>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <new>
#include <sstream>
#include <system_error>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/commands.h"
#include "cli/data_folder.h"
#include "cli/localization.h"
#include "cli/stream_io.h"
#include "cli/user_text.h"
#include "core/io_error.h"
#include "core/platform/system_calls.h"

namespace murlind::cli {
namespace {

// Turns the arguments into one command on a phrase file, and the way it ends into an exit status.
// Run builds the CLI11 parser, has its texts translated and grouped, and parses; the option values
// are then passed to RunCommand inside WithErrorsReported. RunCommand handles IoError itself,
// since it knows which phrase file was meant, while other exceptions are turned into messages one
// level up. Bad usage ends in Run before a command starts.
constexpr char kClockVariable[] = "MURLIND_CLI_CLOCK";
// 24 * 60 * 60 * 1000, an exclusive bound: the largest accepted value is 86399999.
constexpr std::uint32_t kMillisPerDay = 86'400'000;

// Why a MURLIND_CLI_CLOCK cannot be read; the message names the value.
class ClockError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Tests fix the clock with MURLIND_CLI_CLOCK: milliseconds of the day, one
// value for each time the clock is read, separated by commas; the last one stays.
Clock ClockFromEnvironment() {
  const char* fixed = std::getenv(kClockVariable);
  // An empty variable counts as unset and gives the real clock.
  if (!fixed || !*fixed) return MillisOfDayUtc;
  std::vector<std::uint32_t> values;
  std::stringstream list(fixed);
  for (std::string item; std::getline(list, item, ',');) {
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    // from_chars skips no spaces and stops at the first character that is no digit, so "12x"
    // leaves end short of the item's end, and " 12" and "-1" fail outright. The empty item in
    // "5,,7" is refused as well.
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || value >= kMillisPerDay)
      throw ClockError(Formatted(_("%s=%s: not a comma-separated list of milliseconds of the day (0 to 86399999)"),
                                 {kClockVariable, fixed}));
    values.push_back(value);
  }
  // getline yields no item after a final comma, so the loop accepts "5," and the comma has to be
  // caught here.
  if (values.empty() || std::string_view(fixed).ends_with(','))
    throw ClockError(Formatted(_("%s=%s: not a comma-separated list of milliseconds of the day (0 to 86399999)"),
                               {kClockVariable, fixed}));
  // The closure keeps its own list and position: "100,200" reads as 100, 200, 200 and so on. The
  // list cannot be empty after the check above.
  return [values, next = std::size_t{0}]() mutable {
    const std::uint32_t value = values[next];
    if (next + 1 < values.size()) ++next;
    return value;
  };
}

const std::vector<std::string> kEncodings{"utf-8", "windows-1251", "utf8", "cp1251"};

// A name kEncodings holds, in any case.
Encoding EncodingNamed(const std::string& name) {
  // The digits have no case, so "CP1251" needs no folding. Anything else becomes UTF-8, which
  // relies on the IsMember check having refused unknown names; a further encoding in kEncodings
  // needs a branch here.
  return name.find("1251") != std::string::npos ? Encoding::kCp1251 : Encoding::kUtf8;
}

// CLI11's message for a bad command line, said in the user's language: its
// few forms are recognised by their fixed words; any other stays as it is.
std::string UsageErrorText(const std::string& said) {
  const auto after = [&](std::string_view start) { return said.substr(start.size()); };
  if (said.starts_with("The following argument was not expected: "))
    return Formatted(_("unexpected argument: %s"), {after("The following argument was not expected: ")});
  if (said.starts_with("The following arguments were not expected: "))
    return Formatted(_("unexpected arguments: %s"), {after("The following arguments were not expected: ")});
  // Matches a one-word name alone: in "FILE is required" the first space is at 4, and 16 - 12 is
  // 4. Longer sentences fall through.
  if (said.ends_with(" is required") && said.find(' ') == said.size() - std::string_view(" is required").size())
    return Formatted(_("%s is required"), {said.substr(0, said.find(' '))});
  const std::size_t colon = said.find(": ");
  // A space before the colon means that the text does not start with an option name.
  if (colon == std::string::npos || said.find(' ') < colon) return said;
  const std::string option = said.substr(0, colon), rest = said.substr(colon + 2);
  // The offset 8 stops one short of the nine matched characters, so the list keeps its opening
  // brace: "koi8 not in {utf-8,cp1251}" gives "koi8" and "{utf-8,cp1251}".
  if (const std::size_t notIn = rest.find(" not in {"); notIn != std::string::npos && rest.ends_with("}"))
    return Formatted(_("%s: %s is not one of %s"), {option, rest.substr(0, notIn), rest.substr(notIn + 8)});
  if (rest.ends_with(" missing")) return Formatted(_("%s: the value is missing"), {option});
  return said;
}

// CLI11's own words in its help and its errors, in the user's language.
void Translate(CLI::App& app) {
  auto formatter = app.get_formatter();
  // N_ marks the words for translation but leaves them in English, because CLI11 looks a label up
  // by its English key.
  for (const char* label : {N_("Usage"), N_("OPTIONS"), N_("SUBCOMMAND"), N_("REQUIRED"), N_("Positionals")})
    formatter->label(label, _(label));
  // Dereferences the help option without a test, so the app needs its help flag set before
  // parsing.
  app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
    return "murlind-cli: " + UsageErrorText(e.what()) + "\n" +
           Formatted(_("Run with %s for more information."), {failed->get_help_ptr()->get_name()}) + "\n";
  });
}

// Every option and command is in the group its heading names.
void PutInGroups(CLI::App& app) {
  for (CLI::Option* option : app.get_options()) option->group(_("Options"));
  // The empty filter returns every defined command; without an argument the call would return
  // those parsed, and nothing is parsed yet.
  for (CLI::App* command : app.get_subcommands({})) {
    command->group(_("Commands"));
    for (CLI::Option* option : command->get_options()) option->group(_("Options"));
  }
}

int RunCommand(CLI::App* learn, CLI::App* exportCommand, const std::string& file, const std::vector<std::string>& files,
               const LearnEncoding& learnEncoding, Encoding exportEncoding) {
  PhraseFileAt phraseFile = file.empty() ? DataFolderPhraseFile() : NamedPhraseFile(file);
  // Copied before the try, because phraseFile is moved into the command and the handler still
  // needs both for its message.
  const std::string shown = phraseFile.shown;
  const Links links = phraseFile.links;
  try {
    if (learn->parsed()) return Learn(std::move(phraseFile), files, learnEncoding);
    if (exportCommand->parsed()) return Export(std::move(phraseFile), exportEncoding);
    // Reached by "talk" and by no command at all. The clock variable is read here, so a bad value
    // does not stop learn or export.
    return Talk(std::move(phraseFile), ClockFromEnvironment());
  } catch (const IoError& e) {
    ReportError(PhraseFileMessage(shown, links, e));
  }
  return kExitFailed;
}

// Runs the command; whatever it could not finish is told on standard error.
int WithErrorsReported(const std::function<int()>& command) {
  // Handlers are tried in order, so std::exception has to stay last: it would also catch the types
  // above it.
  try {
    return command();
  } catch (const DataFolderError& e) {
    ReportError(e.what());
  } catch (const ClockError& e) {
    ReportError(e.what());
  } catch (const std::system_error& e) {
    // Blames the standard streams, so a phrase file failure has to arrive as IoError and be caught
    // in RunCommand to be described correctly.
    ReportError(Formatted(_("standard input or output: %s"), {std::strerror(e.code().value())}));
  } catch (const std::bad_alloc&) {
    ReportError(WithFullStop(_("Out of memory")));
  } catch (const std::exception& e) {
    ReportError(WithFullStop(e.what()));
  }
  return kExitFailed;
}

}  // namespace

// WithErrorsReported calls this from its handlers, where a further exception would escape from
// Run, so a failed write is dropped.
void ReportError(const std::string& message) {
  try {
    WriteAll(STDERR_FILENO, "murlind-cli: " + message + "\n");
  } catch (const std::system_error&) {
    // Standard error is gone: nothing is left to tell.
  }
}

int Run(int argc, char** argv) {
#if defined(SIGXFSZ)
  // Past a file-size limit a write fails with an error instead of the signal.
  std::signal(SIGXFSZ, SIG_IGN);
#endif
  // Has to precede the parser, whose help texts are translated as they are passed in.
  StartLocalization();

  CLI::App app{_("Мурлинд in a terminal: talk, learn from text files, export the vocabulary.\n"
                 "Without a command: talk."),
               "murlind-cli"};
  app.set_help_flag("-h,--help", _("Print this help and exit"));
  app.set_version_flag("--version", "murlind-cli " MURLIND_VERSION, _("Print the version and exit"));
  // Lets -f follow the command, as in "learn a.txt -f x.fra". Subcommands inherit the setting when
  // they are added, so it comes before them.
  app.fallthrough();
  app.require_subcommand(0, 1);
  Translate(app);
  std::string phraseFile;
  // phraseFile stays empty when the option is absent, which RunCommand takes as the data folder's
  // file.
  app.add_option("-f,--file", phraseFile,
                 Formatted(_("The phrase file (default: the menu entry's, %s)"),
                           {"$XDG_DATA_HOME/" MURLIND_APP_ID "/fraz.fra"}))
      ->type_name("PATH");

  CLI::App* talk = app.add_subcommand("talk", _("Talk: each line one exchange (the default command)"));
  CLI::App* learn = app.add_subcommand("learn", _("Learn every non-empty line of the files, as if typed"));
  std::vector<std::string> files;
  learn->add_option("FILE", files, _("Text file to learn; - for standard input"))->required()->type_name("");
  std::string learnEncoding = "utf-8";
  // Kept for its count, which tells an explicit "--encoding utf-8" from the same default.
  CLI::Option* learnEncodingOption =
      learn->add_option("--encoding", learnEncoding, _("Encoding of the files (default utf-8)"))
          ->check(CLI::IsMember(kEncodings, CLI::ignore_case))
          ->type_name("NAME");
  CLI::App* exportCommand = app.add_subcommand("export", _("Write the phrases, oldest first, one per line"));
  std::string exportEncoding = "utf-8";
  exportCommand->add_option("--encoding", exportEncoding, _("Encoding of the lines (default utf-8)"))
      ->check(CLI::IsMember(kEncodings, CLI::ignore_case))
      ->type_name("NAME");
  for (CLI::App* command : {talk, learn, exportCommand})
    command->set_help_flag("-h,--help", _("Print this help and exit"));
  // Has to follow the last add_option and add_subcommand, since it walks what is defined by then.
  PutInGroups(app);

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests also arrive as exceptions, with code 0. CLI11's various error
    // codes all become kExitUsage.
    const int shown = app.exit(e);
    return shown == 0 ? kExitOk : kExitUsage;
  }

  return WithErrorsReported([&] {
    return RunCommand(learn, exportCommand, phraseFile, files,
                      {EncodingNamed(learnEncoding), learnEncodingOption->count() > 0}, EncodingNamed(exportEncoding));
  });
}

}  // namespace murlind::cli
