// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the progress bar with a carriage return over the same line, and
// again after the terminal's width changes.
#include "cli/progress_bar.h"

#if defined(_WIN32)
#include "cli/console_win32.h"
#else
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <csignal>

#include "cli/localization.h"
#include "cli/user_text.h"
#include "core/platform/system_calls.h"

namespace murlind::cli {
namespace {

volatile std::sig_atomic_t resized = 0;

#if defined(_WIN32)

// A Windows console sends no signal when it is resized: the bar keeps the
// width the console had when it started.
int TerminalColumns(int fd) { return console::Columns(fd); }
void WatchResizes() {}
void StopWatchingResizes() {}

#else

struct sigaction previousHandler {};
int barsWatching = 0;  // bars alive on a terminal: one handler for them all

extern "C" void OnResize(int) { resized = 1; }

// The terminal's width, 80 when it does not say.
int TerminalColumns(int fd) {
  winsize size{};
  if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void WatchResizes() {
  if (barsWatching++ > 0) return;
  struct sigaction action {};
  action.sa_handler = OnResize;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // reads and writes carry on as if nothing came
  ::sigaction(SIGWINCH, &action, &previousHandler);
}

void StopWatchingResizes() {
  if (--barsWatching > 0) return;
  ::sigaction(SIGWINCH, &previousHandler, nullptr);
}

#endif

std::string Cut(const std::string& utf8, int characters) {
  std::size_t end = 0;
  for (int n = 0; end < utf8.size(); ++end) {
    if ((static_cast<unsigned char>(utf8[end]) & 0xC0) != 0x80 && n++ == characters) break;
  }
  return utf8.substr(0, end);
}

}  // namespace

int CharacterCount(const std::string& utf8) {
  return static_cast<int>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string BarText(const BarState& state, int columns) {
  const int room = std::max(columns - 1, 1);
  const double part = std::clamp(state.part, 0.0, 1.0);
  const std::string percent = std::to_string(static_cast<int>(part * 100)) + " %";
  std::string counts = state.total > 0
                           ? Formatted(_("%s of %s lines"), {GroupDigits(state.lines), GroupDigits(state.total)})
                           : Formatted(_("%s lines"), {GroupDigits(state.lines)});
  const std::string rate =
      state.seconds > 0.01
          ? Formatted(_("%s lines/s"),
                      {GroupDigits(static_cast<std::uint64_t>(static_cast<double>(state.lines) / state.seconds))})
          : std::string();
  // From the most to the least that is shown: the bar's cells fill what is left.
  const std::string tails[] = {"  " + counts + (rate.empty() ? "" : ", " + rate), "  " + counts, ""};
  constexpr int kMostCells = 24, kFewestCells = 8;
  for (const std::string& tail : tails) {
    const int fixed = CharacterCount(state.stage) + 4 + CharacterCount(percent) + CharacterCount(tail);  // " [" "] "
    const int cells = std::min(kMostCells, room - fixed);
    if (cells < kFewestCells && !tail.empty()) continue;
    if (cells < kFewestCells) break;
    const int filled = static_cast<int>(part * cells);
    return state.stage + " [" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(cells - filled), '.') + "] " + percent + tail;
  }
  // A very narrow terminal: the stage and the percentage, cut to fit.
  return Cut(state.stage + " " + percent, room);
}

ProgressBar::ProgressBar(int fd) : fd_(fd), shown_(os::isatty(fd) == 1), start_(Clock::now()), last_(start_) {
  if (!shown_) return;
  WatchResizes();
  resized = 0;
  columns_ = TerminalColumns(fd_);
}

ProgressBar::~ProgressBar() {
  Clear();
  if (shown_) StopWatchingResizes();
}

void ProgressBar::Stage(std::string name) {
  stage_ = std::move(name);
  start_ = Clock::now();
  fresh_ = true;
}

void ProgressBar::Update(double part, std::uint64_t lines, std::uint64_t total) {
  if (!shown_) return;
  const auto now = Clock::now();
  const bool wasResized = resized != 0;
  if (!fresh_ && !wasResized && now - last_ < std::chrono::milliseconds(100)) return;
  if (wasResized) {
    resized = 0;
    columns_ = TerminalColumns(fd_);
  }
  last_ = now;
  fresh_ = false;
  const double seconds = std::chrono::duration<double>(now - start_).count();
  Draw(BarText({stage_, part, lines, total, seconds}, columns_));
}

// A terminal that got narrower has wrapped the old bar onto more rows
// (terminals reflow long lines): those rows are cleared, from the first.
void ProgressBar::Draw(const std::string& text) {
  std::string out = "\r";
  const int rows = drawnWidth_ > 0 ? (drawnWidth_ + columns_ - 1) / columns_ : 1;
  if (rows > 1) out += "\x1B[" + std::to_string(rows - 1) + "A";
  out += "\x1B[J" + text;
  drawnWidth_ = CharacterCount(text);
  // A bar that cannot be drawn is not worth an error.
  [[maybe_unused]] const ssize_t ignored = os::write(fd_, out.data(), out.size());
}

void ProgressBar::Clear() {
  if (drawnWidth_ == 0) return;
  if (resized != 0) {
    resized = 0;
    columns_ = TerminalColumns(fd_);
  }
  Draw("");
  drawnWidth_ = 0;
  fresh_ = true;
}

}  // namespace murlind::cli
