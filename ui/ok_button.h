// SPDX-License-Identifier: GPL-3.0-or-later
// The OK button `BitBtn1` of the main window.
#pragma once

#include <QPushButton>

namespace murlind::ui {

// The window's default button. The style draws the default button and the
// focused one alike, so the keyboard focus gets a frame of its own.
class OkButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace murlind::ui
