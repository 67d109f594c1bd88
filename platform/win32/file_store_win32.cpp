// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/file_store_win32.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro {

namespace {

FileResult Failure(DWORD error) { return FileResult{false, WindowsErrorReason(error)}; }

// Closes the handle on every path out, so a failed write never leaves the temporary file open.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    if (!Valid()) return true;
    const bool ok = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

FileResult WriteAndFlush(const std::wstring& tempPath, const std::string& bytes) {
  Handle file(CreateFileW(tempPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
  if (!file.Valid()) return Failure(GetLastError());
  std::size_t written = 0;
  while (written < bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - written, 1U << 20U));
    DWORD done = 0;
    if (WriteFile(file.Get(), bytes.data() + written, chunk, &done, nullptr) == FALSE) {
      return Failure(GetLastError());
    }
    written += done;
  }
  if (FlushFileBuffers(file.Get()) == FALSE) return Failure(GetLastError());
  if (!file.Close()) return Failure(GetLastError());
  return {};
}

class Win32FileLock final : public FileLock {
 public:
  Win32FileLock(std::wstring path, HANDLE file) : path_(std::move(path)), file_(file) {}
  Win32FileLock(const Win32FileLock&) = delete;
  Win32FileLock& operator=(const Win32FileLock&) = delete;
  ~Win32FileLock() override {
    CloseHandle(file_);
    // Fails harmlessly when another game has opened it meanwhile: it is that game's lock now.
    DeleteFileW(path_.c_str());
  }

 private:
  std::wstring path_;
  HANDLE file_;
};

}  // namespace

std::unique_ptr<FileLock> Win32FileStore::Lock(const std::string& path, int waitMs, int /*staleMs*/) {
  const std::wstring file = win32::ToWide(path);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(waitMs, 0));
  int deniedInARow = 0;
  for (DWORD attempt = 0;; ++attempt) {
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return std::make_unique<Win32FileLock>(file, handle);
    const DWORD error = GetLastError();
    // Held by another game; or, for an instant, being deleted by one that has just let it go (access denied
    // then). Any other failure (a missing or read-only folder) will not change by waiting.
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    deniedInARow = error == ERROR_ACCESS_DENIED ? deniedInARow + 1 : 0;
    if (!held && (deniedInARow == 0 || deniedInARow > 5)) return nullptr;
    if (GetTickCount64() >= deadline) return nullptr;
    // Games that found the lock at the same moment try again at different moments.
    Sleep(4 + (GetCurrentProcessId() + attempt * 7) % 13);
  }
}

FileResult Win32FileStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::wstring target = win32::ToWide(path);
  // Games on several computers may write into one network folder: the process id and the moment keep their
  // temporary files apart.
  const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                            std::to_wstring(GetTickCount64()) + L".tmp";
  FileResult result = WriteAndFlush(temp, bytes);
  if (result.ok && MoveFileExW(temp.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
    result = Failure(GetLastError());
  }
  if (!result.ok) DeleteFileW(temp.c_str());
  return result;
}

std::string Win32FileStore::ToFileText(const std::string& utf8) {
  return win32::FromWide(win32::ToWide(utf8), CP_ACP);
}

std::string Win32FileStore::FromFileText(const std::string& bytes) {
  return win32::FromWide(win32::ToWide(bytes, CP_ACP));
}

std::string WindowsErrorReason(unsigned long error) {
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return "permesso negato";
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return "il disco è pieno";
    case ERROR_FILE_NOT_FOUND:
      return "il file non esiste";
    case ERROR_PATH_NOT_FOUND:
      return "la cartella non esiste";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return "il file è in uso da un altro programma";
    case ERROR_WRITE_PROTECT:
      return "il disco è protetto da scrittura";
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return "il nome del file non è valido";
    case ERROR_FILENAME_EXCED_RANGE:
      return "il percorso è troppo lungo";
    case ERROR_NOT_READY:
      return "l'unità non è pronta";
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return "errore di lettura o scrittura sul disco";
    default:
      return "errore di sistema " + std::to_string(error);
  }
}

}  // namespace vellatro
