// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told about the edit box.
#pragma once

namespace murlind::ui {

// Makes Qt's accessibility describe every edit box as an editable one-line
// text, as it does Qt's own line edit. Safe to call more than once.
void InstallEditBoxAccessibility();

}  // namespace murlind::ui
