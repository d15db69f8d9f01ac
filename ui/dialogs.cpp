// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs.h"

#include <QPushButton>

#include "ui/application.h"
#include "ui/message_box.h"

namespace murlind::ui {

// The box lives on the stack and exec() blocks until it closes, so the button pointers stay valid
// for the comparison at the end.
bool AskYesNo(const QString& question) {
  MessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), question,
                  QMessageBox::Yes | QMessageBox::No);
  box.setObjectName(QStringLiteral("Question"));
  auto* yes = qobject_cast<QPushButton*>(box.button(QMessageBox::Yes));
  auto* no = qobject_cast<QPushButton*>(box.button(QMessageBox::No));
  // Set by hand, since Qt's own captions would follow the installed translation.
  yes->setText(QStringLiteral("&Yes"));
  no->setText(QStringLiteral("&No"));
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.setAccessibleName(QStringLiteral("Вопрос"));
  box.setAccessibleDescription(question);
  box.exec();
  // Escape counts as a click on `no`, so it gives false.
  return box.clickedButton() == yes;
}

void ShowConfirmation(const QString& message) {
  MessageBox box(QMessageBox::NoIcon, ApplicationTitle(), message, QMessageBox::Ok);
  box.setObjectName(QStringLiteral("Confirmation"));
  auto* ok = qobject_cast<QPushButton*>(box.button(QMessageBox::Ok));
  ok->setText(QStringLiteral("OK"));
  box.setDefaultButton(ok);
  // The single button serves both Enter and Escape, so either key closes the box.
  box.setEscapeButton(ok);
  box.setAccessibleName(QStringLiteral("Сообщение"));
  box.setAccessibleDescription(message);
  box.exec();
}

}  // namespace murlind::ui
