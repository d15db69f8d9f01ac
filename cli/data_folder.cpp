// SPDX-License-Identifier: GPL-3.0-or-later
// Finding and making the user's data folder, as the launcher does.
#include "cli/data_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace murlind::cli {
namespace {

// mkdir -p with every folder it makes private, as under umask 077.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      throw DataFolderError("не удаётся создать папку " + part + ": " + std::strerror(errno));
    if (slash == std::string::npos) break;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw DataFolderError("не папка: " + path);
}

}  // namespace

std::string DefaultPhraseFile() {
  std::string dataHome;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    dataHome = xdg;
  } else {
    // An empty or relative XDG_DATA_HOME is invalid and falls back too.
    const char* home = std::getenv("HOME");
    if (!home || !*home) throw DataFolderError("не задана переменная HOME, и папка данных неизвестна");
    dataHome = std::string(home) + "/.local/share";
  }
  const std::string folder = dataHome + "/" MURLIND_APP_ID;
  MakeFolders(folder);
  return folder + "/fraz.fra";
}

}  // namespace murlind::cli
