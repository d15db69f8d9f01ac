// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace murlind::ui {

// A bevel that is only an etched line along its top edge: one pixel in the
// button-shadow colour with one pixel in the button-highlight colour below.
// It follows the palette, so a theme change redraws it in the new colours.
class EtchedTopLine : public QWidget {
  Q_OBJECT

 public:
  explicit EtchedTopLine(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace murlind::ui
