// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>
#include <QWidget>

namespace murlind::ui {

// Renders an SVG at `size` logical pixels for a screen of `devicePixelRatio`:
// the pixmap holds size × ratio device pixels, so it stays sharp when scaled.
// A missing or broken file gives a null pixmap.
QPixmap RenderSvgPixmap(const QString& path, QSize size, qreal devicePixelRatio);

// A picture frame that draws an SVG at its natural size in its top-left
// corner, rendered anew whenever the frame's device pixel ratio changes (the
// window moved to a screen with another scale).
class SvgPicture : public QWidget {
  Q_OBJECT

 public:
  SvgPicture(QString path, QSize naturalSize, QWidget* parent = nullptr);

  // The pixmap the frame draws at its current device pixel ratio.
  QPixmap picture() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString path_;
  QSize naturalSize_;
  mutable QPixmap cache_;
};

}  // namespace murlind::ui
