// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_bevel.h"

#include <QPainter>

namespace murlind::ui {

EtchedTopLine::EtchedTopLine(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
}

// Rows from y = 2 down stay unpainted, so the parent shows through; a widget one pixel high shows
// only the dark row.
void EtchedTopLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, width(), 1), palette().color(QPalette::Dark));
  painter.fillRect(QRect(0, 1, width(), 1), palette().color(QPalette::Light));
}

}  // namespace murlind::ui
