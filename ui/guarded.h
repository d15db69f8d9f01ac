// SPDX-License-Identifier: GPL-3.0-or-later
// The wrapper every event handler runs behind.
#pragma once

#include <utility>

#include "ui/message_box.h"

// Qt does not promise that an exception crosses its signal-slot machinery, so
// every handler runs behind this wrapper: an error stops the handler, is shown
// in the error box, and the program carries on.
namespace murlind::ui {

template <class Handler>
void RunGuarded(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowCurrentError();
  }
}

// A slot for connect() that runs `(object->*handler)()` behind the wrapper;
// the signal's arguments are not passed on.
template <class Object>
auto Guarded(Object* object, void (Object::*handler)()) {
  return [object, handler] { RunGuarded([&] { (object->*handler)(); }); };
}

}  // namespace murlind::ui
