// SPDX-License-Identifier: GPL-3.0-or-later
// A one-line progress bar on a terminal: what is being done, the
// percentage, the lines so far and their rate.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace murlind::cli {

class ProgressBar {
 public:
  // Draws on `fd` only when it is a terminal.
  explicit ProgressBar(int fd);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { Clear(); }

  // Starts a stage, e.g. "читаю", whose rate is counted from now.
  void Stage(std::string name);
  // `part` of the stage done (0 ... 1), `lines` so far; redraws at most ten
  // times a second. `total` lines when known, else 0.
  void Update(double part, std::uint64_t lines, std::uint64_t total = 0);
  // Takes the bar off the screen.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  int fd_;
  bool shown_;
  bool onScreen_ = false;  // a bar is drawn and not cleared
  bool fresh_ = true;      // the next update draws at once
  std::string stage_;
  Clock::time_point start_, last_;
};

}  // namespace murlind::cli
