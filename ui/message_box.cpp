// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_box.h"

#include <QAbstractButton>
#include <QShowEvent>

#include "ui/screen_placement.h"

namespace murlind::ui {

MessageBox::MessageBox(Icon icon, const QString& caption, const QString& text,
                       StandardButtons buttons)
    : QMessageBox(icon, caption, text, buttons) {
  setTextFormat(Qt::PlainText);
  for (QAbstractButton* button : this->buttons()) button->setIcon(QIcon());
}

void MessageBox::showEvent(QShowEvent* event) {
  QMessageBox::showEvent(event);
  if (!event->spontaneous()) PlaceOnScreen(this, 2);
}

}  // namespace murlind::ui
