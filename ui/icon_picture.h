// SPDX-License-Identifier: GPL-3.0-or-later
// A picture frame that shows an icon at its natural size in its top-left corner.
#pragma once

#include <QIcon>
#include <QSize>
#include <QWidget>

namespace murlind::ui {

// Qt paints the icon for the frame's device pixel ratio, so an SVG stays
// sharp at any scale and on every screen the window moves to.
class IconPicture : public QWidget {
  Q_OBJECT

 public:
  IconPicture(QIcon icon, QSize naturalSize, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QIcon icon_;
  QSize naturalSize_;
};

}  // namespace murlind::ui
