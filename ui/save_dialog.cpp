// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/save_dialog.h"

#include <QShowEvent>

#include "ui/screen_placement.h"

namespace murlind::ui {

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

void SaveDialog::showEvent(QShowEvent* event) {
  QFileDialog::showEvent(event);
  if (!event->spontaneous()) PlaceOnScreen(this, 3);
}

}  // namespace murlind::ui
