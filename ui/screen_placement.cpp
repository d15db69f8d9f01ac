// SPDX-License-Identifier: GPL-3.0-or-later
// Placing windows on the screen, frame included.
#include "ui/screen_placement.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QStyle>

#include <algorithm>
#include <functional>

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

// A title bar and borders as the style draws them for a window inside a
// window.
QMargins StyleFrame(const QWidget* window) {
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, window);
  return {border, title + border, border, border};
}

// With no window framed yet, the style's frame is the guess.
QMargins GuessFirstFrame(const QWidget* window) {
  const QMargins seen = GuessFrame();
  return seen.isNull() ? StyleFrame(window) : seen;
}

// Where a frame of a size goes in a free area.
using Placement = std::function<QPoint(QSize outer, QRect free)>;

// Moves the window's frame to where `placement` puts it, with the frame as
// known or, before the window manager has framed it, as guessed; says
// whether the frame was known.
bool Place(QWidget* window, const Placement& placement) {
  const QScreen* screen = window->screen();
  if (!screen) return false;
  QMargins frame = FrameAround(window);
  const bool framed = !frame.isNull();
  if (!framed) frame = GuessFrame();
  const QPoint topLeft = placement(window->size().grownBy(frame), screen->availableGeometry());
  // Before a window exists on screen, moving it places its frame; once it
  // exists but is not framed yet, its inside.
  const bool byInside = !framed && window->testAttribute(Qt::WA_WState_Created);
  window->move(byInside ? topLeft + QPoint(frame.left(), frame.top()) : topLeft);
  return framed;
}

Placement Designed(QPoint designed) {
  return [designed](QSize outer, QRect free) { return InsideArea(designed, outer, free); };
}

// Places the window again when the window manager has framed it, once.
class PlaceWhenFramed : public QObject {
 public:
  PlaceWhenFramed(QWidget* window, std::function<void()> place)
      : QObject(window), window_(window), place_(std::move(place)) {
    window->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (watched == window_ && (type == QEvent::Move || type == QEvent::Resize || type == QEvent::WindowActivate) &&
        !FrameAround(window_).isNull()) {
      window_->removeEventFilter(this);
      place_();
      deleteLater();
    }
    return false;
  }

 private:
  QWidget* window_;
  std::function<void()> place_;
};

}  // namespace

QPoint InsideArea(QPoint wanted, QSize outer, QRect free) {
  const int x = std::max(free.left(), std::min(wanted.x(), free.left() + free.width() - outer.width()));
  const int y = std::max(free.top(), std::min(wanted.y(), free.top() + free.height() - outer.height()));
  return {x, y};
}

void PlaceOnScreen(QWidget* window, int verticalDivisor) {
  Q_ASSERT(verticalDivisor > 0);
  Place(window, [verticalDivisor](QSize outer, QRect free) {
    const QPoint wanted(free.x() + (free.width() - outer.width()) / 2,
                        free.y() + (free.height() - outer.height()) / verticalDivisor);
    return InsideArea(wanted, outer, free);
  });
}

void ShrinkToScreen(QWidget* window) {
  const QScreen* screen = window->screen();
  if (!screen) return;
  QMargins frame = FrameAround(window);
  if (frame.isNull()) {
    // Too small a guess leaves the frame reaching out of the screen; too big
    // one only a few pixels less of the window. At a fractional scale the
    // frames seen are rounded either way: a pixel to spare on each side.
    const QMargins seen = GuessFrame(), style = StyleFrame(window);
    frame = QMargins(std::max(seen.left(), style.left()), std::max(seen.top(), style.top()),
                     std::max(seen.right(), style.right()), std::max(seen.bottom(), style.bottom())) +
            QMargins(1, 1, 1, 1);
  }
  const QSize room = screen->availableGeometry().size().shrunkBy(frame);
  const QSize fitted = window->size().boundedTo(room).expandedTo(window->minimumSize());
  if (fitted != window->size()) window->resize(fitted);
}

void PlaceAsDesigned(QWidget* window, QPoint designed) {
  Q_ASSERT(!window->isVisible());
  const QScreen* screen = window->screen();
  if (!screen) return;
  QMargins frame = FrameAround(window);
  const bool framed = !frame.isNull();
  if (!framed) frame = GuessFirstFrame(window);
  // Before it is shown, moving a window places its frame, as the design does.
  window->move(InsideArea(designed, window->size().grownBy(frame), screen->availableGeometry()));
  if (!framed) new PlaceWhenFramed(window, [window, designed] { Place(window, Designed(designed)); });
}

}  // namespace murlind::ui
