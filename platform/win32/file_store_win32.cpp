// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/file_store_win32.h"

#include <algorithm>
#include <memory>
#include <random>
#include <string>

#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro {

namespace {

// What the record does next depends on the kind: only a missing file or folder is absent; another program
// holding the file (a virus scanner, a backup agent, the search indexer) and a network home's dropped session
// pass in a moment.
FileResult Failure(DWORD error) {
  // The code always comes from WindowsErrorCode. Only the listed errors set fault; any other
  // leaves it as FileResult's initializer sets it.
  FileResult failure{false, WindowsErrorCode(error)};
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      failure.fault = FileFault::Absent;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      failure.fault = FileFault::Exists;
      break;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_DELETE_PENDING:
    case ERROR_NETNAME_DELETED:
    case ERROR_NETWORK_BUSY:
    case ERROR_UNEXP_NET_ERR:
    case ERROR_SEM_TIMEOUT:
    case ERROR_NETWORK_UNREACHABLE:
    case ERROR_CONNECTION_ABORTED:
    case ERROR_BAD_NETPATH:
      failure.fault = FileFault::Transient;
      break;
    default:
      break;
  }
  return failure;
}

// Closes the handle on every path out, so a failed write never leaves the temporary file open.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() { Close(); }
  HANDLE Get() const { return handle_; }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Returns true when already closed, so the destructor after an explicit Close does nothing. It
  // reports a failing CloseHandle, which WriteAndFlush and Create check and the destructor
  // ignores.
  bool Close() {
    if (!Valid()) return true;
    const bool ok = CloseHandle(handle_) != FALSE;
    handle_ = INVALID_HANDLE_VALUE;
    return ok;
  }

 private:
  HANDLE handle_;
};

// CREATE_ALWAYS truncates any leftover file of the same name, and share mode 0 keeps others out
// while writing. Writes go in chunks of at most 1 MiB (1 << 20 bytes), so each chunk fits a DWORD:
// 2.5 MiB takes writes of 1, 1 and 0.5 MiB, each advancing by the bytes actually done.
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
  // The flush comes before the close so the bytes are on disk before ReplaceFile's move makes this
  // file the target.
  if (FlushFileBuffers(file.Get()) == FALSE) return Failure(GetLastError());
  if (!file.Close()) return Failure(GetLastError());
  return {};
}

class Win32FileLock final : public FileLock {
 public:
  Win32FileLock(std::wstring path, HANDLE file, std::int64_t takenAtMs)
      : path_(std::move(path)), file_(file), takenAtMs_(takenAtMs) {}
  Win32FileLock(const Win32FileLock&) = delete;
  Win32FileLock& operator=(const Win32FileLock&) = delete;
  // Closes first, since the file cannot be deleted while this handle holds it unshared.
  ~Win32FileLock() override {
    CloseHandle(file_);
    // Fails harmlessly when another game has opened it meanwhile: it is that game's lock now.
    DeleteFileW(path_.c_str());
  }
  std::int64_t TakenAtMs() const override { return takenAtMs_; }

 private:
  std::wstring path_;
  HANDLE file_;
  std::int64_t takenAtMs_;
};

}  // namespace

// OPEN_ALWAYS creates the lock file if missing, and share mode 0 makes a second open fail with a
// sharing violation while it is held. issued is read before the open, so TakenAtMs is when the
// winning attempt began. A negative waitMs becomes 0, which still allows one attempt.
std::unique_ptr<FileLock> Win32FileStore::Lock(const std::string& path, int waitMs, int /*staleMs*/) {
  const std::wstring file = win32::ToWide(path);
  const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(std::max(waitMs, 0));
  int deniedInARow = 0;
  for (DWORD attempt = 0;; ++attempt) {
    const auto issued = static_cast<std::int64_t>(GetTickCount64());
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return std::make_unique<Win32FileLock>(file, handle, issued);
    const DWORD error = GetLastError();
    // Held by another game; or, for an instant, being deleted by one that has just let it go (access denied
    // then). Any other failure (a missing or read-only folder) will not change by waiting.
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
    // Access denied is tolerated for five attempts in a row. The sixth consecutive one makes
    // deniedInARow 6 and the call fails, and any other error resets the count.
    deniedInARow = error == ERROR_ACCESS_DENIED ? deniedInARow + 1 : 0;
    if (!held && (deniedInARow == 0 || deniedInARow > 5)) return nullptr;
    if (GetTickCount64() >= deadline) return nullptr;
    // Games that found the lock at the same moment try again at different moments.
    Sleep(4 + (GetCurrentProcessId() + attempt * 7) % 13);
  }
}

// The temporary file is named like "record.txt.1234.56789.tmp" for process 1234 at tick 56789. It
// is deleted only on failure; on success the move has consumed it.
FileResult Win32FileStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::wstring target = win32::ToWide(path);
  // Games on several computers may write into one network folder: the process id and the moment keep their
  // temporary files apart.
  const std::wstring temp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L"." +
                            std::to_wstring(GetTickCount64()) + L".tmp";
  FileResult result = WriteAndFlush(temp, bytes);
  // MOVEFILE_WRITE_THROUGH makes the call return only once the move has been flushed.
  if (result.ok && MoveFileExW(temp.c_str(), target.c_str(),
                               MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == FALSE) {
    const DWORD error = GetLastError();
    result = Failure(error);
    // A program that has the record open without sharing delete denies the replace until it closes it.
    if (error == ERROR_ACCESS_DENIED) result.fault = FileFault::Transient;
  }
  if (!result.ok) DeleteFileW(temp.c_str());
  return result;
}

// On any failure the kind is Absent, and the result carries the cause.
FileLook Win32FileStore::Look(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(win32::ToWide(path).c_str(), GetFileExInfoStandard, &data) == FALSE) {
    return {Failure(GetLastError()), FileKind::Absent, 0, 0};
  }
  FileLook look;
  look.kind = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Folder
              : (data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0  ? FileKind::Other
                                                                      : FileKind::Regular;
  // The two 32-bit halves join: high 1 and low 5 give 4294967301.
  look.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32U) | data.nFileSizeLow;
  const std::uint64_t ticks = (static_cast<std::uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32U) |
                              data.ftLastWriteTime.dwLowDateTime;
  // FILETIME counts 100-nanosecond intervals, so the stamp is in nanoseconds.
  look.stamp = static_cast<std::int64_t>(ticks) * 100;
  return look;
}

// The buffer holds limit + 1 bytes, so a file longer than the limit shows as one byte too many.
// With limit 10, a 50-byte file returns 11 bytes and the caller can tell it overflowed.
FileBytes Win32FileStore::Read(const std::string& path, std::uint64_t limit) {
  // Sharing delete too, so that another game's replace of this file is never refused because of us.
  Handle file(CreateFileW(win32::ToWide(path).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return {Failure(GetLastError()), {}};
  FileBytes read;
  read.bytes.resize(static_cast<std::size_t>(limit) + 1);
  std::size_t got = 0;
  while (got < read.bytes.size()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(read.bytes.size() - got, 1U << 20U));
    DWORD done = 0;
    if (ReadFile(file.Get(), read.bytes.data() + got, chunk, &done, nullptr) == FALSE) {
      return {Failure(GetLastError()), {}};
    }
    // A successful read of zero bytes is the end of the file.
    if (done == 0) break;
    got += done;
  }
  read.bytes.resize(got);
  return read;
}

// Trailing separators are stripped, so "C:\\Games\\" becomes "C:\\Games"; an empty path succeeds
// without doing anything.
FileResult Win32FileStore::MakeFolder(const std::string& path) {
  std::wstring folder = win32::ToWide(path);
  while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
  if (folder.empty() || CreateDirectoryW(folder.c_str(), nullptr) != FALSE) return {};
  DWORD error = GetLastError();
  if (error == ERROR_PATH_NOT_FOUND) {
    // Its parent first, then the folder itself.
    const std::size_t slash = folder.find_last_of(L"\\/");
    // For "a\\b\\c" with "a" missing, the recursion creates "a", then "a\\b", then "c" as it
    // unwinds. A path with no separator, or whose only separator leads, cannot go higher.
    if (slash == std::wstring::npos || slash == 0) return Failure(error);
    const FileResult parent = MakeFolder(win32::FromWide(folder.substr(0, slash)));
    if (!parent.ok) return parent;
    if (CreateDirectoryW(folder.c_str(), nullptr) != FALSE) return {};
    error = GetLastError();
  }
  // A drive's root, or a folder another game has just made.
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) {
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  }
  return Failure(error);
}

// CREATE_NEW fails when the file already exists, so Create never overwrites; an empty string skips
// WriteFile.
FileResult Win32FileStore::Create(const std::string& path, const std::string& bytes) {
  Handle file(CreateFileW(win32::ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) return Failure(GetLastError());
  DWORD done = 0;
  const bool written = bytes.empty() || (WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()),
                                                   &done, nullptr) != FALSE &&
                                         done == bytes.size());
  // Saved before Close, whose CloseHandle would change GetLastError.
  const DWORD error = GetLastError();
  if (!file.Close() || !written) {
    const FileResult failure = Failure(written ? GetLastError() : error);
    // A partly written or unclosable new file is removed so no truncated file is left behind.
    DeleteFileW(win32::ToWide(path).c_str());
    return failure;
  }
  return {};
}

FileResult Win32FileStore::Remove(const std::string& path) {
  if (DeleteFileW(win32::ToWide(path).c_str()) == FALSE) return Failure(GetLastError());
  return {};
}

FileResult Win32FileStore::Rename(const std::string& from, const std::string& to) {
  // Without MOVEFILE_REPLACE_EXISTING an existing target makes this fail, which Failure marks as
  // Exists.
  if (MoveFileExW(win32::ToWide(from).c_str(), win32::ToWide(to).c_str(), MOVEFILE_WRITE_THROUGH) == FALSE) {
    return Failure(GetLastError());
  }
  return {};
}

FileNames Win32FileStore::List(const std::string& folder) {
  std::wstring pattern = win32::ToWide(folder);
  // A separator is added only when missing, so "C:\\" and "C:\\Records" both search for every
  // entry inside.
  if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // An empty folder has no file to find, not even "." on a drive's root.
    if (error == ERROR_FILE_NOT_FOUND) return {};
    return {Failure(error), {}};
  }
  FileNames listed;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") listed.names.push_back(win32::FromWide(name));
  } while (FindNextFileW(search, &found) != FALSE);
  // Any error other than the normal end still returns the names gathered so far, together with the
  // failure.
  const DWORD error = GetLastError();
  FindClose(search);
  if (error != ERROR_NO_MORE_FILES) listed.result = Failure(error);
  return listed;
}

std::int64_t Win32FileStore::SteadyMs() { return static_cast<std::int64_t>(GetTickCount64()); }

// A negative pause becomes zero.
void Win32FileStore::Pause(int ms) { Sleep(static_cast<DWORD>(std::max(ms, 0))); }

std::string Win32FileStore::Holder() {
  // Built once per process: the computer's name, or "?" when it cannot be read, then the process
  // id and two random numbers joined without a space.
  static const std::string holder = [] {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    const std::string computer = GetComputerNameW(name, &length) != FALSE ? win32::FromWide(name) : "?";
    std::random_device random;
    return computer + " " + std::to_string(GetCurrentProcessId()) + " " + std::to_string(random()) +
           std::to_string(random());
  }();
  return holder;
}

// UTF-8 is widened, then narrowed to the ANSI code page for disk; FromFileText reverses the two
// steps.
std::string Win32FileStore::ToFileText(const std::string& utf8) {
  return win32::FromWide(win32::ToWide(utf8), CP_ACP);
}

std::string Win32FileStore::FromFileText(const std::string& bytes) {
  return win32::FromWide(win32::ToWide(bytes, CP_ACP));
}

std::error_code WindowsErrorCode(unsigned long error) {
  using std::errc;
  switch (error) {
    case ERROR_ACCESS_DENIED:
      return std::make_error_code(errc::permission_denied);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return std::make_error_code(errc::no_space_on_device);
    case ERROR_FILE_NOT_FOUND:
      return FileError::FileMissing;
    case ERROR_PATH_NOT_FOUND:
      return FileError::FolderMissing;
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
      return std::make_error_code(errc::file_exists);
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      return FileError::InUse;
    case ERROR_WRITE_PROTECT:
      return FileError::WriteProtected;
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
      return FileError::BadName;
    case ERROR_FILENAME_EXCED_RANGE:
      return std::make_error_code(errc::filename_too_long);
    case ERROR_NOT_READY:
      return FileError::DriveNotReady;
    case ERROR_CRC:
    case ERROR_READ_FAULT:
    case ERROR_WRITE_FAULT:
    case ERROR_GEN_FAILURE:
      return std::make_error_code(errc::io_error);
    default:
      // Any error not listed keeps its Windows value in the system category.
      return {static_cast<int>(error), std::system_category()};
  }
}

}  // namespace vellatro
