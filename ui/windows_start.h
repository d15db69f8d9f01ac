// SPDX-License-Identifier: GPL-3.0-or-later
// Starting in the user's data folder on Windows, as the Linux launcher starts the program.
#pragma once

namespace murlind::ui {

// The argument the Start-menu shortcut passes.
inline constexpr wchar_t kDataFolderArgument[] = L"--data-folder";

// When the program was started with --data-folder: makes %APPDATA%\Murlind
// (and an empty fraz.fra in it when there is none, never touching one that
// is there), enters it, and names the user's documents as the first save
// folder; a failure is handed over for the error box. Hands both over in
// the environment, as the Linux launcher does. Call before the application
// is made.
void EnterDataFolderWhenAsked();

}  // namespace murlind::ui
