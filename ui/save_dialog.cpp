#include "ui/save_dialog.h"

#include <QScreen>
#include <QShowEvent>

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
  if (event->spontaneous()) return;
  const QScreen* shown = screen();
  if (!shown) return;
  const QRect free = shown->availableGeometry();
  const QSize outer = frameGeometry().size();
  move(free.x() + (free.width() - outer.width()) / 2,
       free.y() + (free.height() - outer.height()) / 3);
}

}  // namespace murlind::ui
