// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the progress bar with a carriage return over the same line.
#include "cli/progress_bar.h"

#include <unistd.h>

#include <algorithm>

#include "cli/user_text.h"

namespace murlind::cli {

ProgressBar::ProgressBar(int fd) : fd_(fd), shown_(::isatty(fd) == 1), start_(Clock::now()), last_(start_) {}

void ProgressBar::Stage(std::string name) {
  stage_ = std::move(name);
  start_ = Clock::now();
  fresh_ = true;
}

void ProgressBar::Update(double part, std::uint64_t lines, std::uint64_t total) {
  if (!shown_) return;
  const auto now = Clock::now();
  if (!fresh_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  fresh_ = false;
  onScreen_ = true;
  constexpr int kWidth = 24;
  part = std::clamp(part, 0.0, 1.0);
  const int filled = static_cast<int>(part * kWidth);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "\r" + stage_ + " [";
  line.append(static_cast<std::size_t>(filled), '#').append(static_cast<std::size_t>(kWidth - filled), '.');
  line += "] " + std::to_string(static_cast<int>(part * 100)) + " %  " + GroupDigits(lines);
  if (total > 0) line += " из " + GroupDigits(total);
  line += " строк";
  if (seconds > 0.01)
    line += ", " + GroupDigits(static_cast<std::uint64_t>(static_cast<double>(lines) / seconds)) + " строк/с";
  line += "\x1B[K";
  // A bar that cannot be drawn is not worth an error.
  [[maybe_unused]] const ssize_t ignored = ::write(fd_, line.data(), line.size());
}

void ProgressBar::Clear() {
  if (!onScreen_) return;
  onScreen_ = false;
  fresh_ = true;
  [[maybe_unused]] const ssize_t ignored = ::write(fd_, "\r\x1B[K", 4);
}

}  // namespace murlind::cli
