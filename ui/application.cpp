// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up settings of the application, and its last guard against errors.
#include "ui/application.h"

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>

#include "ui/message_box.h"

namespace murlind::ui {

QString TitleFromProgramFile(const QString& programFile) {
  QString name = programFile.mid(programFile.lastIndexOf(u'/') + 1);
  if (const qsizetype dot = name.indexOf(u'.'); dot >= 0) name.truncate(dot);
  if (name.isEmpty()) return name;
  const qsizetype first = name[0].isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(first) + name.mid(first).toLower();
}

const QString& ApplicationTitle() {
  static const QString title = TitleFromProgramFile(QCoreApplication::applicationFilePath());
  return title;
}

bool InstallQtRussian(QTranslator& translator, const QString& folder) {
  return translator.load(QStringLiteral("qtbase_ru"), folder) && QCoreApplication::installTranslator(&translator);
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  // The program speaks Russian only, whatever the locale; the texts it sets
  // itself are not looked up, so they stay as they are.
  InstallQtRussian(qtRussian_, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // The window designs name Windows fonts; these are their look-alikes here.
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
  setWindowIcon(QIcon(QStringLiteral(":/murlind.svg")));
  // Lets the desktop match the windows with the installed menu entry.
  setDesktopFileName(QStringLiteral(MURLIND_APP_ID));
  ApplicationTitle();
}

bool Application::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentError();
    return false;
  }
}

}  // namespace murlind::ui
