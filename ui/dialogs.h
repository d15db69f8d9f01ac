// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace murlind::ui {

// A modal warning question with "&Yes" (default, focused at first) and "&No"
// (also Escape and the close box), caption "Warning". True only for Yes.
bool AskYesNo(const QString& question);

// A modal message without an icon, one "OK" button (Enter and Escape close
// it) and the application's title as caption.
void ShowConfirmation(const QString& message);

}  // namespace murlind::ui
