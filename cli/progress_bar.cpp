// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the progress bar with a carriage return over the same line.
#include "cli/progress_bar.h"

#include <unistd.h>

#include <string>

#include "cli/user_text.h"

namespace murlind::cli {

ProgressBar::ProgressBar(int fd, std::uint64_t total)
    : fd_(fd), shown_(::isatty(fd) == 1), total_(total), start_(Clock::now()), last_(start_) {}

void ProgressBar::Update(std::uint64_t done) {
  if (!shown_) return;
  const auto now = Clock::now();
  if (drawn_ && now - last_ < std::chrono::milliseconds(100)) return;
  last_ = now;
  drawn_ = true;
  constexpr int kWidth = 30;
  const double part = total_ == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total_);
  const int filled = static_cast<int>(part * kWidth);
  const double seconds = std::chrono::duration<double>(now - start_).count();
  std::string line = "\r[";
  line.append(static_cast<std::size_t>(filled), '#').append(static_cast<std::size_t>(kWidth - filled), '.');
  line += "] " + std::to_string(static_cast<int>(part * 100)) + " %  " + GroupDigits(done) + " из " +
          GroupDigits(total_) + " строк";
  if (seconds > 0) line += ", " + GroupDigits(static_cast<std::uint64_t>(static_cast<double>(done) / seconds)) + " строк/с";
  line += "\x1B[K";
  // A bar that cannot be drawn is not worth an error.
  [[maybe_unused]] const ssize_t ignored = ::write(fd_, line.data(), line.size());
}

void ProgressBar::Clear() {
  if (!drawn_) return;
  drawn_ = false;
  [[maybe_unused]] const ssize_t ignored = ::write(fd_, "\r\x1B[K", 4);
}

}  // namespace murlind::cli
