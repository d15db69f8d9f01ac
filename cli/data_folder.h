// SPDX-License-Identifier: GPL-3.0-or-later
// The phrase file the menu entry's program uses: "fraz.fra" in the user's
// data folder, so that the terminal and the window share one vocabulary.
#pragma once

#include <stdexcept>
#include <string>

namespace murlind::cli {

// Why the data folder cannot be found or made; the message names the path.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// $XDG_DATA_HOME/<app id>/fraz.fra, or ~/.local/share/<app id>/fraz.fra when
// XDG_DATA_HOME is unset or not absolute. The folders on the way are made
// when missing, private to the user. Throws DataFolderError.
std::string DefaultPhraseFile();

}  // namespace murlind::cli
