// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Where a shown window belongs: at its design's place when its frame fits
// the screen's free area there (at 100 %), else as near as fits (at 200 %
// the offscreen screen is smaller than the windows).

#include <QPoint>
#include <QScreen>
#include <QWidget>

#include "ui/screen_placement.h"

namespace murlind::testing {

inline QPoint DesignedPlace(const QWidget& window, QPoint designed) {
  return ui::InsideArea(designed, window.frameGeometry().size(), window.screen()->availableGeometry());
}

// True when the design's place itself is kept, so a caller can tell the
// two cases apart.
inline bool FitsAtDesignedPlace(const QWidget& window, QPoint designed) {
  return window.screen()->availableGeometry().contains(QRect(designed, window.frameGeometry().size()));
}

}  // namespace murlind::testing
