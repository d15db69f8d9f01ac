// SPDX-License-Identifier: GPL-3.0-or-later
// The save dialog's settings and its place on the screen.
#include "ui/save_dialog.h"

#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QShowEvent>

#include "ui/launch_handover.h"
#include "ui/screen_placement.h"

namespace murlind::ui {
namespace {

// Qt's dialog measures a new name this way and, when it is too long, stays
// open without a word.
bool NameTooLongForItsFolder(const QFileInfo& chosen) {
  const long longest = ::pathconf(QFile::encodeName(chosen.path()).constData(), _PC_NAME_MAX);
  return longest >= 0 && chosen.fileName().size() > longest;
}

}  // namespace

SaveDialog::SaveDialog(QWidget* parent) : QFileDialog(parent) {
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

void SaveDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  if (!event->spontaneous()) PlaceOnScreen(this, 3);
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
