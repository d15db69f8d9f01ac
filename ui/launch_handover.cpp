// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what the launcher handed over.
#include "ui/launch_handover.h"

#include <QFile>

#include "ui/message_box.h"

namespace murlind::ui {

namespace {

#if defined(Q_OS_WIN)
// Windows keeps the environment as UTF-16 text.
QString Variable(const char* name) { return qEnvironmentVariable(name); }
#else
// Paths are bytes, decoded as file names are.
QString Variable(const char* name) { return QFile::decodeName(qgetenv(name)); }
#endif

}  // namespace

bool ReportLauncherFailure() {
  if (!qEnvironmentVariableIsSet(kLauncherFailureVariable)) return false;
  ShowErrorBox(Variable(kLauncherFailureVariable));
  return true;
}

QString FirstSaveFolder() { return Variable(kFirstSaveFolderVariable); }

bool StartedInDataFolder() { return qEnvironmentVariableIsSet(kDataFolderVariable); }

}  // namespace murlind::ui
