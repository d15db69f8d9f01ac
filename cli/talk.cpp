// SPDX-License-Identifier: GPL-3.0-or-later
// The conversation: each line one exchange, as in the window.
#if !defined(_WIN32)
#include <langinfo.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include "cli/console_win32.h"
#else
#include <readline/history.h>
#include <readline/readline.h>
#endif

#include "cli/commands.h"
#include "cli/localization.h"
#include "cli/stream_io.h"
#include "cli/user_text.h"
#include "cli/utf8_cp1251.h"
#include "core/io_error.h"
#include "core/platform/system_calls.h"

namespace murlind::cli {
namespace {

class Conversation {
 public:
  Conversation(PhraseFileAt& phraseFile, const Clock& clock)
      : memory_({std::move(phraseFile.folder), phraseFile.name}), clock_(clock) {
    try {
      memory_.LoadPhrases();
    } catch (const IoError& e) {
      // A vocabulary not begun yet: the first phrase makes the file.
      if (e.code() != io_code::kFileNotFound) throw;
    }
  }

  // The answer to one line of UTF-8 text, as UTF-8, on one line.
  std::string Answer(std::string_view utf8) {
    // Respond makes the line one line of the phrase file, as the edit box does.
    std::string input;
    AppendCp1251Lenient(input, utf8);
    std::string reply = Respond(memory_, input, [](std::string_view) {}, nullptr, clock_);
    // An answer is shown on one line, whatever a loaded phrase holds.
    for (char& c : reply)
      if (c == '\n' || c == '\r') c = ' ';
    std::string text;
    AppendUtf8(text, reply);
    return text;
  }

 private:
  PhraseMemory memory_;
  Clock clock_;
};

#if defined(_WIN32)

// The console edits the line itself, and keeps its history (F7 lists it).
int TalkOnTerminal(Conversation& conversation, const PhraseFileAt& phraseFile) {
  int status = kExitOk;
  const std::string prompt = _("You: ");
  std::string line;
  while (console::ReadLine(prompt, line)) {
    try {
      // The program's name is the same in every language.
      WriteAll(STDOUT_FILENO, "Мурлинд: " + conversation.Answer(line) + "\n");
    } catch (const IoError& e) {
      // As in the window: the error is shown and the conversation goes on.
      ReportError(PhraseFileMessage(phraseFile, e));
      status = kExitFailed;
    }
  }
  WriteAll(STDOUT_FILENO, "\n");
  return status;
}

#else

// readline edits by characters only in a UTF-8 locale; the terminal's text is
// UTF-8 whatever the environment says.
void UseUtf8Locale() {
  if (std::setlocale(LC_CTYPE, "") && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

int TalkOnTerminal(Conversation& conversation, const PhraseFileAt& phraseFile) {
  UseUtf8Locale();
  rl_readline_name = "murlind-cli";
  using_history();
  int status = kExitOk;
  const std::string prompt = _("You: ");
  while (char* raw = readline(prompt.c_str())) {
    const std::string line(raw);
    std::free(raw);
    if (!line.empty()) add_history(line.c_str());
    try {
      // The program's name is the same in every language.
      const std::string answer = "Мурлинд: " + conversation.Answer(line) + "\n";
      WriteAll(STDOUT_FILENO, answer);
    } catch (const IoError& e) {
      // As in the window: the error is shown and the conversation goes on.
      ReportError(PhraseFileMessage(phraseFile, e));
      status = kExitFailed;
    }
  }
  WriteAll(STDOUT_FILENO, "\n");
  clear_history();
  return status;
}

#endif

int TalkOnPipe(Conversation& conversation) {
  LineReader reader(STDIN_FILENO);
  std::string line;
  while (reader.Next(line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // One write per answer, so that a script can wait for each.
    WriteAll(STDOUT_FILENO, conversation.Answer(line) + "\n");
  }
  return kExitOk;
}

}  // namespace

int Talk(PhraseFileAt phraseFile, const Clock& clock) {
  Conversation conversation(phraseFile, clock);
  return os::isatty(STDIN_FILENO) == 1 ? TalkOnTerminal(conversation, phraseFile) : TalkOnPipe(conversation);
}

}  // namespace murlind::cli
