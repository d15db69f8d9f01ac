// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMessageBox>

namespace murlind::ui {

// The program's message boxes: centred on the screen, not on a window, and
// buttons with words only.
class MessageBox : public QMessageBox {
  Q_OBJECT

 public:
  MessageBox(Icon icon, const QString& caption, const QString& text, StandardButtons buttons);

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace murlind::ui
