// SPDX-License-Identifier: GPL-3.0-or-later
// An etched line, as the window designs draw a bevel and a toolbar divider.
#pragma once

#include <QFrame>
#include <QRect>

namespace murlind::ui {

// A sunken line Qt draws at `geometry` inside `parent`: one pixel in the
// palette's shadow colour beside one in its light colour, along the top edge
// when horizontal, down the middle when vertical. Both run the whole length.
// A screen reader is not told of it.
QFrame* NewEtchedLine(QWidget* parent, Qt::Orientation orientation, QRect geometry);

}  // namespace murlind::ui
