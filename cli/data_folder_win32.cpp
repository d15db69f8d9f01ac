// SPDX-License-Identifier: GPL-3.0-or-later
// The user's data folder on Windows: %APPDATA%\Murlind, the one the Start-menu entry's program uses.
#include <windows.h>
#include <shlobj.h>

#include <cstring>

#include "cli/data_folder.h"
#include "cli/localization.h"
#include "core/platform/wide_text.h"

namespace murlind::cli {
namespace {

std::string Reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
  if (text) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.' || reason.back() == L' '))
    reason.pop_back();
  return os::Utf8FromWide(reason);
}

std::wstring ApplicationData() {
  wchar_t* path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_CREATE, nullptr, &path);
  std::wstring folder = SUCCEEDED(result) && path ? path : L"";
  ::CoTaskMemFree(path);
  if (folder.empty())
    throw DataFolderError(Formatted(_("cannot open folder %s: %s"), {"%APPDATA%", Reason(static_cast<DWORD>(result))}));
  return folder;
}

}  // namespace

// The user's profile, and so %APPDATA%, is closed to other users by its
// access rules; the folder is made when missing, never its parents.
PhraseFileAt DataFolderPhraseFile() {
  const std::wstring wide = ApplicationData() + L"\\Murlind";
  const std::string path = os::Utf8FromWide(wide);
  if (!::CreateDirectoryW(wide.c_str(), nullptr)) {
    const DWORD error = ::GetLastError();
    if (error != ERROR_ALREADY_EXISTS) throw DataFolderError(Formatted(_("cannot create folder %s: %s"), {path, Reason(error)}));
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      throw DataFolderError(Formatted(_("not a folder: %s"), {path}));
  }
  PhraseFileAt file{PhraseFolder(path, Links::kRefuse), kPhraseFileName, path + "\\" + kPhraseFileName, Links::kRefuse};
  if (file.folder.fd() < 0)
    throw DataFolderError(Formatted(_("cannot open folder %s: %s"), {path, std::strerror(file.folder.error())}));
  return file;
}

}  // namespace murlind::cli
