// SPDX-License-Identifier: GPL-3.0-or-later
// What the installed launcher hands over to the program it starts.
#pragma once

// It is handed over in the environment: only the launcher sets these, so a
// program started by hand behaves as it always has.

#include <QString>

namespace murlind::ui {

// Why the launcher could not prepare the data folder, for the error box.
inline constexpr char kLauncherFailureVariable[] = "MURLIND_LAUNCHER_FAILURE";
// The folder the first save dialog opens in: the user's documents.
inline constexpr char kFirstSaveFolderVariable[] = "MURLIND_FIRST_SAVE_FOLDER";
// Set when the program starts in the data folder the launcher checked.
inline constexpr char kDataFolderVariable[] = "MURLIND_DATA_FOLDER";

// When the launcher handed over a failure: shows it in the error box and
// returns true, and the program ends instead of opening its window.
bool ReportLauncherFailure();

// The folder the first save dialog opens in; empty when the program was not
// started by the launcher.
QString FirstSaveFolder();

// True when the launcher started the program in the user's data folder.
bool StartedInDataFolder();

}  // namespace murlind::ui
