// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>

namespace murlind::ui {

// The title made from a program file's name: its folder removed, cut at its
// first full stop, every character after the first lowered
// ("/opt/PROGRAM.EXE" gives "Program").
QString TitleFromProgramFile(const QString& programFile);

// This program's title: the caption of its error box and confirmations.
// Made once, from the running program's file.
const QString& ApplicationTitle();

// The application object: the program's fonts and icon, and the last line of
// defence against an error escaping an event handler into Qt's event loop.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace murlind::ui
