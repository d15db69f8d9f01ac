// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of the program's own widgets: the roles Qt
// cannot guess from a plain widget, and the decorations kept out of its tree.
#pragma once

#include <QAction>
#include <QString>
#include <QWidget>

namespace murlind::ui {

// Keeps `widget` (a line or a gap drawn for the eye only) out of the tree a
// screen reader walks: its parent does not list it. Returns `widget`.
QWidget* MarkDecoration(QWidget* widget);
bool IsDecoration(const QObject* object);

// Gives a menu item whose caption the design fixes in English a Russian
// name for a screen reader. Call it before the menu is first shown.
void SetSpokenName(QAction* item, const QString& name);

// Tells Qt's accessibility that the main window is a frame, the about
// window a dialog, the toolbar a tool bar, a picture an image and the answer
// announcer a notification. Call it before such a widget is made; safe to
// call more than once.
void InstallAccessibleRoles();

}  // namespace murlind::ui
