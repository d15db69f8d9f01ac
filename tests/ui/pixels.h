// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the pixels of a grabbed widget in its own coordinates, at any scale.
#pragma once

#include <QColor>
#include <QImage>

namespace murlind::testing {

// The colour drawn at the middle of logical pixel (x, y).
inline QColor PixelAt(const QImage& image, int x, int y) {
  const qreal ratio = image.devicePixelRatio();
  return image.pixelColor(static_cast<int>((x + 0.5) * ratio), static_cast<int>((y + 0.5) * ratio));
}

}  // namespace murlind::testing
