// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/error_box.h"

#include <QPushButton>

#include <exception>
#include <new>

#include "ui/application.h"
#include "ui/message_box.h"
#include "ui/cp1251.h"

namespace murlind::ui {

// Turns an error, given as text or as the exception being handled, into one modal box:
// ShowCurrentError picks the text, and ShowErrorBox punctuates it for both the visible message and
// the accessible description.
QString WithFullStop(const QString& message) {
  if (message.isEmpty()) return message;
  // A character outside the BMP ends in a low surrogate, so both halves are converted together.
  const std::string bytes = ToCp1251(QStringView(message).right(message.back().isLowSurrogate() ? 2 : 1));
  // Unsigned, or Cyrillic bytes could compare as negative: "d" (0x64) passes "." (0x2E), "!"
  // (0x21) does not.
  if (static_cast<unsigned char>(bytes.back()) > static_cast<unsigned char>('.'))
    return message + u'.';
  return message;
}

void ShowErrorBox(const QString& message) noexcept {
  try {
    MessageBox box(QMessageBox::Critical, ApplicationTitle(), WithFullStop(message),
                    QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    box.button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
    box.setAccessibleName(QStringLiteral("Ошибка"));
    box.setAccessibleDescription(WithFullStop(message));
    box.exec();
  } catch (...) {
    // Nothing is left that could show it.
  }
}

void ShowCurrentError() noexcept {
  try {
    // Rethrowing with no exception being handled would end the program.
    throw;
  } catch (const std::bad_alloc&) {
    ShowErrorBox(QStringLiteral("Out of memory"));
  } catch (const std::exception& error) {
    ShowErrorBox(QString::fromUtf8(error.what()));
  } catch (...) {
    ShowErrorBox(QStringLiteral("Unknown error"));
  }
}

}  // namespace murlind::ui
