// SPDX-License-Identifier: GPL-3.0-or-later
// The application object and the program's title.
#pragma once

#include <QApplication>
#include <QString>
#include <QTranslator>

namespace murlind::ui {

// The title made from a program file's name: its folder removed, cut at its
// first full stop, every character after the first lowered
// ("/opt/PROGRAM.EXE" gives "Program").
QString TitleFromProgramFile(const QString& programFile);

// This program's title: the caption of its error box and confirmations.
// Made once, from the running program's file.
const QString& ApplicationTitle();

// Installs Qt's Russian texts for its own menus and dialogs from `folder`;
// false, leaving Qt's English texts, when the translation is not there.
bool InstallQtRussian(QTranslator& translator, const QString& folder);

// The application object: the program's fonts and icon, and the last line of
// defence against an error escaping an event handler into Qt's event loop.
class Application : public QApplication {
  Q_OBJECT

 public:
  Application(int& argc, char** argv);

  bool notify(QObject* receiver, QEvent* event) override;

 private:
  QTranslator qtRussian_;
};

}  // namespace murlind::ui
