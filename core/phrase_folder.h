// SPDX-License-Identifier: GPL-3.0-or-later
// The folder that holds the phrase file, held open for the whole run.
#pragma once

#include <string>
#include <utility>

namespace murlind {

// Whether the phrase file may be a symbolic link. A data folder the program
// chose itself refuses one (O_NOFOLLOW): a link planted there would send the
// phrases into a file the user never named.
enum class Links { kFollow, kRefuse };

// The phrase file is looked up in this folder by its descriptor, so it stays
// the same file when the folder is renamed or moved, and the folder's name is
// never converted to text: it is used as the bytes the system gave.
class PhraseFolder {
 public:
  // Opens the folder at `path` ("." is the current folder). A folder that
  // cannot be opened is no error yet: every phrase-file operation then
  // reports it (3 for a missing folder, 5 for one that may not be entered).
  explicit PhraseFolder(const std::string& path = ".", Links links = Links::kFollow);
  PhraseFolder(PhraseFolder&& other) noexcept;
  PhraseFolder& operator=(PhraseFolder&& other) noexcept;
  PhraseFolder(const PhraseFolder&) = delete;
  PhraseFolder& operator=(const PhraseFolder&) = delete;
  ~PhraseFolder();

  // The folder's descriptor, or -1 when it could not be opened.
  int fd() const noexcept { return fd_; }
  // The errno of a failed opening, else 0.
  int error() const noexcept { return error_; }
  Links links() const noexcept { return links_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  Links links_ = Links::kFollow;
};

// The phrase file's name in its folder.
inline constexpr char kPhraseFileName[] = "fraz.fra";

// "dir/name" as the folder "dir", opened now, and the name "name"; a bare
// name lies in the current folder.
std::pair<PhraseFolder, std::string> OpenFolderOf(const std::string& path, Links links = Links::kFollow);

}  // namespace murlind
