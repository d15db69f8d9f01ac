// SPDX-License-Identifier: GPL-3.0-or-later
// Placing windows on the screen, frame included, and keeping them inside it.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

namespace murlind::ui {

// The top-left corner nearest to `wanted` at which a frame of size `outer`
// lies inside `free`: `wanted` itself when it fits there; against the free
// area's left or top edge along a side on which it is larger than the area.
QPoint InsideArea(QPoint wanted, QSize outer, QRect free);

// Moves a window about to be shown so that its frame is centred
// horizontally on its screen's free area and `1 / verticalDivisor` of the
// free height left over lies above it (2 centres it), inside that area.
// Call it from the window's show event, or just before it is shown, once
// its size is final.
void PlaceOnScreen(QWidget* window, int verticalDivisor);

// Makes a resizable window that, with its frame, is larger than its
// screen's free area as small as the area allows (but no smaller than its
// minimum size). Call it before the window is shown, then place it; until
// a window is framed, its frame is guessed on the large side.
void ShrinkToScreen(QWidget* window);

// Puts a window's frame at its design's screen position `designed` when it
// fits the screen's free area there, otherwise as near to it as fits. Call it
// while the window is hidden, just before it is shown; until the window
// manager has framed a window its frame's size is guessed, and it is placed
// again once the frame is known.
void PlaceAsDesigned(QWidget* window, QPoint designed);

}  // namespace murlind::ui
