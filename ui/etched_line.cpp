// SPDX-License-Identifier: GPL-3.0-or-later
// Makes etched lines out of Qt's sunken frame lines.
#include "ui/etched_line.h"

#include "ui/accessible_roles.h"

namespace murlind::ui {

QFrame* NewEtchedLine(QWidget* parent, Qt::Orientation orientation, QRect geometry) {
  auto* line = new QFrame(parent);
  MarkDecoration(line);
  line->setFocusPolicy(Qt::NoFocus);
  line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
  line->setFrameShadow(QFrame::Sunken);
  line->setGeometry(geometry);
  // Qt bevels the ends of a sunken line; reaching a pixel past each end, the
  // bevels are clipped away and both pixel lines run the whole length.
  line->setFrameRect(orientation == Qt::Horizontal ? QRect(-1, 0, geometry.width() + 2, 2)
                                                   : QRect(0, -1, geometry.width(), geometry.height() + 2));
  return line;
}

}  // namespace murlind::ui
