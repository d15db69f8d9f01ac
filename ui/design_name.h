// SPDX-License-Identifier: GPL-3.0-or-later
// Gives a control its design name and what a screen reader says of it.
#pragma once

#include <QString>
#include <QWidget>

namespace murlind::ui {

// Returns `widget`, so that it can name a control as it is made.
template <class Widget>
Widget* Named(Widget* widget, const char* name, const QString& accessibleName,
              const QString& accessibleDescription) {
  widget->setObjectName(QString::fromLatin1(name));
  widget->setAccessibleName(accessibleName);
  widget->setAccessibleDescription(accessibleDescription);
  return widget;
}

}  // namespace murlind::ui
