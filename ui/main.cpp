// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the application, the main window and the event loop.
#include <csignal>
#include <cstdlib>

#include "ui/application.h"
#include "ui/launch_handover.h"
#include "ui/main_window.h"
#if defined(_WIN32)
#include "ui/windows_start.h"
#endif

int main(int argc, char** argv) {
  // Past a file-size limit, learning then fails with an error box instead of
  // the signal ending the program.
#if defined(SIGXFSZ)
  std::signal(SIGXFSZ, SIG_IGN);
#endif
#if defined(_WIN32)
  // The Start-menu shortcut's start: in the user's data folder.
  murlind::ui::EnterDataFolderWhenAsked();
#endif
  murlind::ui::Application application(argc, argv);
  if (murlind::ui::ReportLauncherFailure()) return EXIT_FAILURE;
  // The memory holds the start-up folder open: the phrase file stays the one
  // in it for the whole run, whatever the folder is called later.
  TForm1 Form1(murlind::kPhraseFileName,
               murlind::ui::StartedInDataFolder() ? murlind::Links::kRefuse : murlind::Links::kFollow);
  Form1.show();
  return application.exec();
}
