// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up settings of the application, and its last guard against errors.
#include "ui/application.h"

#if !defined(_WIN32)
#include <langinfo.h>
#endif

#include <QFont>
#include <QIcon>
#include <QLibraryInfo>

#include <clocale>
#include <cstring>

#include "ui/message_box.h"

namespace murlind::ui {
namespace {

// A locale the system lacks leaves the C locale, in which Xlib writes the
// window's legacy WM_NAME caption as Latin-1 bytes of its UTF-8; so does a C
// locale asked for. A UTF-8 character type writes it right; the rest of the
// locale stays as it is.
void KeepCaptionsWritable() {
  // Windows captions are UTF-16 text: nothing to keep there.
#if !defined(_WIN32)
  const bool set = std::setlocale(LC_ALL, "") != nullptr;
  if (set && std::strcmp(nl_langinfo(CODESET), "ANSI_X3.4-1968") != 0) return;
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
#endif
}

}  // namespace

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
  // After Qt's own setlocale, which this would otherwise undo.
  KeepCaptionsWritable();
  // The program speaks Russian only, whatever the locale; the texts it sets
  // itself are not looked up, so they stay as they are.
#if defined(Q_OS_WIN)
  // Built into the program, beside the pictures.
  InstallQtRussian(qtRussian_, QStringLiteral(":/translations"));
#else
  InstallQtRussian(qtRussian_, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
  // The window designs name Windows fonts; these are their look-alikes here.
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                             {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
#endif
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
