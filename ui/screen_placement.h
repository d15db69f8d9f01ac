// SPDX-License-Identifier: GPL-3.0-or-later
// Placing a window on its screen, centred across and at a share of the height.
#pragma once

#include <QWidget>

namespace murlind::ui {

// Moves a window about to be shown so that its frame is centred
// horizontally on its screen's free area and `1 / verticalDivisor` of the
// free height left over lies above it (2 centres it). Call it from the
// window's show event, once its size is final.
void PlaceOnScreen(QWidget* window, int verticalDivisor);

}  // namespace murlind::ui
