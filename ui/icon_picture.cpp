// SPDX-License-Identifier: GPL-3.0-or-later
// Paints the picture frame's icon.
#include "ui/icon_picture.h"

#include <QPainter>

#include <utility>

#include "ui/accessible_roles.h"

namespace murlind::ui {

// Draws an icon from the widget's top-left corner, at the size given to the constructor rather
// than the widget's own.
IconPicture::IconPicture(QIcon icon, QSize naturalSize, QWidget* parent)
    : QWidget(parent), icon_(std::move(icon)), naturalSize_(naturalSize) {
  InstallAccessibleRoles();
  setFocusPolicy(Qt::NoFocus);
}

void IconPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A widget smaller than naturalSize_ clips the icon instead of shrinking it.
  icon_.paint(&painter, QRect(QPoint(0, 0), naturalSize_), Qt::AlignLeft | Qt::AlignTop);
}

}  // namespace murlind::ui
