// SPDX-License-Identifier: GPL-3.0-or-later
// Finding, making and checking the user's data folder, as the launcher does.
#include "cli/data_folder.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/localization.h"
#include "cli/user_text.h"

namespace murlind::cli {

// Windows has its own data folder: data_folder_win32.cpp.
#if !defined(_WIN32)
namespace {

// mkdir -p with every folder it makes private, as under umask 077.
void MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && part.back() != '/' && ::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
      throw DataFolderError(Formatted(_("cannot create folder %s: %s"), {part, std::strerror(errno)}));
    if (slash == std::string::npos) break;
  }
}

std::string DataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // An empty or relative XDG_DATA_HOME is invalid and falls back to HOME.
  if (xdg && xdg[0] == '/') return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) throw DataFolderError(_("HOME is not set, so the data folder is unknown"));
  // A relative HOME would put the data folder under whatever folder this runs in.
  if (home[0] != '/')
    throw DataFolderError(Formatted(_("HOME is not an absolute path (%s), so the data folder is unknown"), {home}));
  return std::string(home) + "/.local/share";
}

// The folder as opened, not its name, is checked: a name swapped meanwhile
// cannot lead elsewhere.
void CheckTrusted(const PhraseFolder& folder, const std::string& path) {
  if (folder.fd() < 0)
    throw DataFolderError(Formatted(_("cannot open folder %s: %s"), {path, std::strerror(folder.error())}));
  struct stat st {};
  if (::fstat(folder.fd(), &st) != 0)
    throw DataFolderError(Formatted(_("cannot open folder %s: %s"), {path, std::strerror(errno)}));
  if (!S_ISDIR(st.st_mode)) throw DataFolderError(Formatted(_("not a folder: %s"), {path}));
  if (st.st_uid != ::geteuid())
    throw DataFolderError(Formatted(
        _("the data folder %s belongs to another user; murlind-cli keeps phrases only in a folder of your own"),
        {path}));
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw DataFolderError(Formatted(
        _("other users can write to the data folder %s; make it yours alone with: chmod go-w %s"), {path, path}));
}

}  // namespace

PhraseFileAt DataFolderPhraseFile() {
  const std::string path = DataHome() + "/" MURLIND_APP_ID;
  MakeFolders(path);
  PhraseFileAt file{PhraseFolder(path, Links::kRefuse), kPhraseFileName, path + "/" + kPhraseFileName,
                    Links::kRefuse};
  CheckTrusted(file.folder, path);
  return file;
}
#endif

PhraseFileAt NamedPhraseFile(const std::string& path) {
  auto [folder, name] = OpenFolderOf(path);
  return {std::move(folder), std::move(name), path, Links::kFollow};
}

std::string PhraseFileMessage(const std::string& shown, Links links, const IoError& error) {
  // O_NOFOLLOW's answer to a link.
  if (links == Links::kRefuse && error.code() == ELOOP)
    return Formatted(_("%s: a symbolic link stands in the phrase file's place; murlind-cli does not follow "
                       "links in its data folder"),
                     {shown});
  return shown + ": " + WithFullStop(IoErrorText(error.code()));
}

}  // namespace murlind::cli
