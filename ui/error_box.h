// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace murlind::ui {

// `message` with a full stop added when it is not empty and its last
// character, as a Windows-1251 byte, sorts after "." ("File not found"
// gains one, "Готово!" does not).
QString WithFullStop(const QString& message);

// The one error box: error icon, the application's title as caption, one OK
// button and the message with its full stop. Modal for the whole program.
void ShowErrorBox(const QString& message) noexcept;

// Shows the exception being handled in the error box; call it only inside a
// catch block. Messages of exceptions are UTF-8.
void ShowCurrentError() noexcept;

}  // namespace murlind::ui
