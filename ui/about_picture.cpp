// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/about_picture.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <utility>

namespace murlind::ui {

QPixmap RenderSvgPixmap(const QString& path, QSize size, qreal devicePixelRatio) {
  QSvgRenderer renderer(path);
  if (!renderer.isValid() || size.isEmpty() || devicePixelRatio <= 0) return {};
  // Rounded up so a fraction never cuts the picture: 33 logical pixels at ratio 1.25 give 41.25,
  // hence 42.
  const QSize device(static_cast<int>(std::ceil(size.width() * devicePixelRatio)),
                     static_cast<int>(std::ceil(size.height() * devicePixelRatio)));
  QPixmap pixmap(device);
  // A new pixmap's contents are undefined until filled.
  pixmap.fill(Qt::transparent);
  {
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(device)));
  }
  // Set after drawing, because the painter would otherwise scale the device-sized rectangle by the
  // ratio again.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

SvgPicture::SvgPicture(QString path, QSize naturalSize, QWidget* parent)
    : QWidget(parent), path_(std::move(path)), naturalSize_(naturalSize) {
  setFocusPolicy(Qt::NoFocus);
}

QPixmap SvgPicture::picture() const {
  const qreal ratio = devicePixelRatioF();
  // A failed render leaves the cache null, so the file is tried again at the next call.
  if (cache_.isNull() || cache_.devicePixelRatio() != ratio) {
    cache_ = RenderSvgPixmap(path_, naturalSize_, ratio);
  }
  return cache_;
}

void SvgPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawPixmap(QPoint(0, 0), picture());
}

}  // namespace murlind::ui
