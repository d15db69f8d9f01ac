// SPDX-License-Identifier: GPL-3.0-or-later
// Preparing and entering %APPDATA%\Murlind when the shortcut asks for it.
#include "ui/windows_start.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "core/phrase_folder.h"
#include "ui/launch_handover.h"

namespace murlind::ui {
namespace {

bool AskedForDataFolder() {
  int argc = 0;
  wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
  if (!argv) return false;
  bool asked = false;
  for (int i = 1; i < argc; ++i) asked = asked || std::wcscmp(argv[i], kDataFolderArgument) == 0;
  ::LocalFree(argv);
  return asked;
}

// The system's own words for `error`, in English as the Linux launcher's are.
std::wstring Reason(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, error, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                   reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring reason = n ? std::wstring(text, n) : L"error " + std::to_wstring(error);
  if (text) ::LocalFree(text);
  while (!reason.empty() && (reason.back() == L'\n' || reason.back() == L'\r' || reason.back() == L'.' || reason.back() == L' '))
    reason.pop_back();
  return reason;
}

// Through the C runtime, whose copy of the environment Qt reads; an empty
// value removes the variable.
void HandOver(const char* variable, const std::wstring& value) {
  const std::wstring name(variable, variable + std::strlen(variable));
  ::_wputenv_s(name.c_str(), value.c_str());
}

std::wstring KnownFolder(REFKNOWNFOLDERID id) {
  wchar_t* path = nullptr;
  std::wstring folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_CREATE, nullptr, &path))) folder = path;
  ::CoTaskMemFree(path);
  return folder;
}

// Returns the failure for the error box, or empty when the program now
// stands in its data folder.
std::wstring Prepare() {
  const std::wstring appData = KnownFolder(FOLDERID_RoamingAppData);
  if (appData.empty()) return L"Cannot find the data folder: the Application Data folder is unknown";
  const std::wstring folder = appData + L"\\Murlind";
  if (!::CreateDirectoryW(folder.c_str(), nullptr)) {
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (error != ERROR_ALREADY_EXISTS) return L"Cannot create folder " + folder + L": " + Reason(error);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
      return L"Cannot create folder " + folder + L": Not a directory";
  }
  if (!::SetCurrentDirectoryW(folder.c_str())) return L"Cannot open folder " + folder + L": " + Reason(::GetLastError());
  // CREATE_NEW never touches a file that is there; failing is left to the program to report.
  const std::wstring phraseFile(kPhraseFileName, kPhraseFileName + std::strlen(kPhraseFileName));
  const HANDLE h = ::CreateFileW(phraseFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
  return {};
}

}  // namespace

void EnterDataFolderWhenAsked() {
  if (!AskedForDataFolder()) return;
  HandOver(kLauncherFailureVariable, L"");
  HandOver(kFirstSaveFolderVariable, L"");
  if (const std::wstring failure = Prepare(); !failure.empty()) {
    HandOver(kLauncherFailureVariable, failure);
    return;
  }
  const std::wstring documents = KnownFolder(FOLDERID_Documents);
  if (!documents.empty()) HandOver(kFirstSaveFolderVariable, documents);
}

}  // namespace murlind::ui
