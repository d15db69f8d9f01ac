// SPDX-License-Identifier: GPL-3.0-or-later
// The program's message boxes: questions, confirmations and the error box.
#pragma once

#include <QString>

// Every box is modal for the whole program, centred on the screen rather than
// on a window, with plain text and buttons that show words only.
namespace murlind::ui {

// A warning question with "&Yes" (default, focused at first) and "&No" (also
// Escape and the close box), caption "Warning". True only for Yes.
bool AskYesNo(const QString& question);

// A message without an icon, one "OK" button (Enter and Escape close it) and
// the application's title as caption.
void ShowConfirmation(const QString& message);

// `message` with a full stop added when it is not empty and its last
// character, as a Windows-1251 byte, sorts after "." ("File not found"
// gains one, "Готово!" does not).
QString WithFullStop(const QString& message);

// The one error box: error icon, the application's title as caption, one OK
// button and the message with its full stop.
void ShowErrorBox(const QString& message) noexcept;

// Shows the exception being handled in the error box; call it only inside a
// catch block. Messages of exceptions are UTF-8.
void ShowCurrentError() noexcept;

}  // namespace murlind::ui
