// SPDX-License-Identifier: GPL-3.0-or-later
// Placing windows on the screen, frame included.
#include "ui/screen_placement.h"

#include <QApplication>
#include <QScreen>

namespace murlind::ui {
namespace {

QMargins FrameAround(const QWidget* window) {
  const QRect outer = window->frameGeometry();
  const QRect inner = window->geometry();
  return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
          outer.bottom() - inner.bottom()};
}

// Until the window manager has framed a new window its frame is unknown;
// the frame of a window already on screen is the best guess.
QMargins GuessFrame() {
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (!other->isVisible()) continue;
    const QMargins frame = FrameAround(other);
    if (!frame.isNull()) return frame;
  }
  return {};
}

}  // namespace

void PlaceOnScreen(QWidget* window, int verticalDivisor) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  QMargins frame = FrameAround(window);
  const bool framed = !frame.isNull();
  if (!framed) frame = GuessFrame();
  const QRect free = screen->availableGeometry();
  const QSize outer = window->size().grownBy(frame);
  const QPoint topLeft(free.x() + (free.width() - outer.width()) / 2,
                       free.y() + (free.height() - outer.height()) / verticalDivisor);
  // An unframed window is placed by its inside.
  window->move(framed ? topLeft : topLeft + QPoint(frame.left(), frame.top()));
}

}  // namespace murlind::ui
