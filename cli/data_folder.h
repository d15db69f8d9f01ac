// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file a command works on: the one in the user's data folder,
// which the menu entry's program shares, or the one named with -f.
#pragma once

#include <stdexcept>
#include <string>

#include "core/io_error.h"
#include "core/phrase_folder.h"

namespace murlind::cli {

// Why the data folder cannot be found, made or trusted; the message names the path.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A phrase file: its folder, opened already and held, the file's name in
// it, the path the user reads in messages, and whether a link is refused
// there (kept apart from the folder, which a command takes away).
struct PhraseFileAt {
  PhraseFolder folder;
  std::string name;
  std::string shown;
  Links links = Links::kFollow;
};

// $XDG_DATA_HOME/<app id>/fraz.fra, or $HOME/.local/share/<app id>/fraz.fra
// when XDG_DATA_HOME is unset or not absolute. The folders on the way are
// made when missing, private to the user. The data folder must be the
// user's own and closed to everyone else's writes, else another user could
// plant a phrase file there; a link in the phrase file's place is refused
// when the file is opened. Throws DataFolderError.
PhraseFileAt DataFolderPhraseFile();

// The file at `path`, as given (a link is followed: the user named it).
PhraseFileAt NamedPhraseFile(const std::string& path);

// "PATH: message." for an error of the phrase file, in the user's language.
// `shown` and `links` are the file's, as PhraseFileAt holds them.
std::string PhraseFileMessage(const std::string& shown, Links links, const IoError& error);
inline std::string PhraseFileMessage(const PhraseFileAt& file, const IoError& error) {
  return PhraseFileMessage(file.shown, file.links, error);
}

}  // namespace murlind::cli
