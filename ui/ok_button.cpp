// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing the OK button's focus frame.
#include "ui/ok_button.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace murlind::ui {

void OkButton::paintEvent(QPaintEvent* event) {
  QPushButton::paintEvent(event);
  if (!hasFocus()) return;
  QStyleOptionButton button;
  initStyleOption(&button);
  QStyleOptionFocusRect focus;
  focus.initFrom(this);
  // Styles draw the frame only for focus that came from the keyboard; here it
  // is the one sign of where the focus is, so it is always drawn.
  focus.state |= QStyle::State_KeyboardFocusChange;
  focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
  focus.backgroundColor = palette().color(QPalette::Button);
  QStylePainter painter(this);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
}

}  // namespace murlind::ui
