// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line progress bar on a terminal: what is being done, the
// percentage, the lines so far and their rate, in the terminal's width.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace murlind::cli {

// What one drawing of the bar shows.
struct BarState {
  std::string stage;        // e.g. "reading"
  double part = 0;          // of the stage done, 0 ... 1
  std::uint64_t lines = 0;  // so far
  std::uint64_t total = 0;  // lines in all, or 0 when not known
  double seconds = 0;       // since the stage began
};

// The bar's text, at most `columns` - 1 characters wide (the last column
// would wrap on some terminals): the bar itself shrinks first, then the
// rate, the counts and the percentage are left out, then the stage is cut.
std::string BarText(const BarState& state, int columns);

// Characters (not bytes) in UTF-8 text.
int CharacterCount(const std::string& utf8);

class ProgressBar {
 public:
  // Draws on `fd` only when it is a terminal, and then redraws whenever the
  // terminal is resized (SIGWINCH).
  explicit ProgressBar(int fd);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar();

  // Starts a stage, e.g. "reading", whose rate is counted from now.
  void Stage(std::string name);
  // `part` of the stage done (0 ... 1), `lines` so far; redraws at most ten
  // times a second, and at once after a resize. `total` lines when known, else 0.
  void Update(double part, std::uint64_t lines, std::uint64_t total = 0);
  // Takes the bar off the screen.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  void Draw(const std::string& text);
  int fd_;
  bool shown_;
  int columns_ = 80;
  int drawnWidth_ = 0;     // characters of the bar on screen, 0 when none
  bool fresh_ = true;      // the next update draws at once
  std::string stage_;
  Clock::time_point start_, last_;
};

}  // namespace murlind::cli
