// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A one-line progress bar on a terminal: lines done, percentage, rate.

#include <chrono>
#include <cstdint>

namespace murlind::cli {

class ProgressBar {
 public:
  // Draws on `fd` only when it is a terminal.
  ProgressBar(int fd, std::uint64_t total);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() { Clear(); }

  // Redraws at most ten times a second.
  void Update(std::uint64_t done);
  // Takes the bar off the screen.
  void Clear();

 private:
  using Clock = std::chrono::steady_clock;
  int fd_;
  bool shown_ = false;
  bool drawn_ = false;
  std::uint64_t total_;
  Clock::time_point start_, last_;
};

}  // namespace murlind::cli
