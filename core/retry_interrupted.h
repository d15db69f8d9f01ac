// SPDX-License-Identifier: GPL-3.0-or-later
// Repeating a system call that a signal interrupted.
#pragma once

#include <cerrno>

namespace murlind {

// Calls `call` until it returns anything but -1 with errno EINTR.
template <class Call>
auto RetryInterrupted(Call call) {
  decltype(call()) result;
  do {
    result = call();
  } while (result == -1 && errno == EINTR);
  return result;
}

}  // namespace murlind
