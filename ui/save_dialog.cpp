// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog's settings and its place on the screen.
#include "ui/save_dialog.h"

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "ui/launch_handover.h"
#include "ui/screen_placement.h"

namespace murlind::ui {
namespace {

// Qt's dialog measures a new name this way and, when it is too long, stays
// open without a word.
bool NameTooLongForItsFolder(const QFileInfo& chosen) {
#if defined(Q_OS_WIN)
  // Every Windows file system takes names of up to 255 UTF-16 units.
  const long longest = 255;
#else
  const long longest = ::pathconf(QFile::encodeName(chosen.path()).constData(), _PC_NAME_MAX);
#endif
  return longest >= 0 && chosen.fileName().size() > longest;
}

// Qt's dialog reads and writes its history and last folder in the user's
// QtProject.conf; the program keeps no settings, so Qt's are sent to a
// folder that cannot exist (a path under a device file), where nothing is
// found and nothing can be made. Done before the dialog is made, as it
// reads them then; returns `parent`.
QWidget* KeepQtSettingsAway(QWidget* parent) {
  // On Windows Qt keeps them in the registry, which no path sends elsewhere.
#if !defined(_WIN32)
  static const bool away = [] {
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
      QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null/murlind"));
    return true;
  }();
  (void)away;
#endif
  return parent;
}

}  // namespace

SaveDialog::SaveDialog(QWidget* parent) : QFileDialog(KeepQtSettingsAway(parent)) {
  setObjectName(QStringLiteral("SaveDialog1"));
  setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::DontConfirmOverwrite);
  setAcceptMode(QFileDialog::AcceptSave);
  setFileMode(QFileDialog::AnyFile);
  setNameFilter(QStringLiteral("Текстовые файлы (*.txt)"));
  setDefaultSuffix(QStringLiteral("txt"));
  setAccessibleName(QStringLiteral("Сохранить диалог"));
  setAccessibleDescription(QStringLiteral("Выбор текстового файла, в который сохраняется окно диалога"));
}

void SaveDialog::Offer(const QString& lastPath) {
  if (!lastPath.isEmpty())
    selectFile(lastPath);
  else if (const QString folder = FirstSaveFolder(); !folder.isEmpty())
    setDirectory(folder);
}

void SaveDialog::setVisible(bool visible) {
  if (visible && !isVisible()) {
    // Qt's dialog opens taller than a small screen at 150 %, its buttons
    // below the screen's edge. Placed before it is shown, its frame goes
    // where it is put.
    ShrinkToScreen(this);
    PlaceOnScreen(this, 3);
  }
  QFileDialog::setVisible(visible);
}

void SaveDialog::accept() {
  const QStringList chosen = selectedFiles();
  if (chosen.size() == 1) {
    const QFileInfo file(chosen.first());
    if (!file.exists() && NameTooLongForItsFolder(file)) {
      QDialog::accept();
      return;
    }
  }
  QFileDialog::accept();
}

}  // namespace murlind::ui
