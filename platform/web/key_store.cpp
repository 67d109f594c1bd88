// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/key_store.h"

#include <memory>
#include <string>
#include <system_error>

namespace vellatro::web {

namespace {

// Turns a standard error condition into a failed FileResult; each failing path below reports
// through it.
FileResult Fault(std::errc error) { return FileFailure(std::make_error_code(error)); }

// The key is what follows the last slash, or the whole path when it has none:
// "localStorage/record.txt" gives "record.txt". The folder part is dropped, so the same name in
// any folder is the same key.
std::string KeyOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Only the record folder itself, with or without a trailing slash, is a folder; every other path
// names a key.
bool IsFolder(const std::string& path) {
  const std::string folder = kRecordFolder;
  return path == folder || path == folder + "/";
}

// Holds the tabs' lock for as long as it lives: destroying it calls ReleaseLock, so keys_ must
// outlive it.
class TabLock final : public FileLock {
 public:
  TabLock(StorageKeys& keys, std::int64_t takenAtMs) : keys_(keys), takenAtMs_(takenAtMs) {}
  TabLock(const TabLock&) = delete;
  TabLock& operator=(const TabLock&) = delete;
  ~TabLock() override { keys_.ReleaseLock(); }
  std::int64_t TakenAtMs() const override { return takenAtMs_; }

 private:
  StorageKeys& keys_;
  std::int64_t takenAtMs_;
};

}  // namespace

// The browser is asked once; the answer is kept in usable_ for the store's whole life.
bool KeyFileStore::Usable() {
  if (!usable_) usable_ = keys_.Usable();
  return *usable_;
}

FileLook KeyFileStore::Look(const std::string& path) {
  // The folder is reported present without asking the storage, even when it is not usable.
  if (IsFolder(path)) return {{}, FileKind::Folder, 0, 0};
  const std::optional<std::string> value = Usable() ? keys_.Get(KeyOf(path)) : std::nullopt;
  if (!value) return {Fault(std::errc::no_such_file_or_directory), FileKind::Absent, 0, 0};
  return {{}, FileKind::Regular, value->size(), 0};
}

FileBytes KeyFileStore::Read(const std::string& path, std::uint64_t limit) {
  const std::optional<std::string> value = Usable() ? keys_.Get(KeyOf(path)) : std::nullopt;
  if (!value) return {Fault(std::errc::no_such_file_or_directory), {}};
  // A value over limit comes back cut to limit + 1 bytes with no error: the one extra byte shows
  // it was too long. Limit 4 and "abcdefg" give "abcde".
  if (value->size() > limit) return {{}, value->substr(0, static_cast<std::size_t>(limit) + 1)};
  return {{}, *value};
}

FileResult KeyFileStore::MakeFolder(const std::string& path) {
  // The storage is always there; one the browser refuses is a folder nobody may write.
  static_cast<void>(path);
  return {};
}

FileResult KeyFileStore::Store(const std::string& key, const std::string& bytes) {
  if (!Usable()) return Fault(std::errc::permission_denied);
  switch (keys_.Set(key, bytes)) {
    case StorageKeys::Stored::Yes:
      return {};
    case StorageKeys::Stored::Refused:
      return Fault(std::errc::permission_denied);
    case StorageKeys::Stored::Full:
      return Fault(std::errc::no_space_on_device);
  }
  return Fault(std::errc::io_error);
}

FileResult KeyFileStore::Create(const std::string& path, const std::string& bytes) {
  if (!Usable()) return Fault(std::errc::permission_denied);
  // An existing key makes Create fail, so it never overwrites.
  if (keys_.Get(KeyOf(path))) return Fault(std::errc::file_exists);
  return Store(KeyOf(path), bytes);
}

FileResult KeyFileStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  return Store(KeyOf(path), bytes);
}

FileResult KeyFileStore::Remove(const std::string& path) {
  if (!Usable() || !keys_.Get(KeyOf(path))) return Fault(std::errc::no_such_file_or_directory);
  keys_.Remove(KeyOf(path));
  return {};
}

FileResult KeyFileStore::Rename(const std::string& from, const std::string& to) {
  const std::optional<std::string> value = Usable() ? keys_.Get(KeyOf(from)) : std::nullopt;
  if (!value) return Fault(std::errc::no_such_file_or_directory);
  // The value is stored under the new key before the old one is removed: if storing fails, it
  // stays under from.
  FileResult stored = Store(KeyOf(to), *value);
  if (stored.ok) keys_.Remove(KeyOf(from));
  return stored;
}

// folder is ignored: every key of the origin is listed.
FileNames KeyFileStore::List(const std::string& folder) {
  static_cast<void>(folder);
  if (!Usable()) return {};
  return {{}, keys_.Keys()};
}

// path is ignored: there is one lock per origin. Nothing is returned when the storage is not
// usable or the lock is not had within waitMs.
std::unique_ptr<FileLock> KeyFileStore::Lock(const std::string& path, int waitMs, int staleMs) {
  static_cast<void>(path);
  if (!Usable()) return nullptr;
  if (!keys_.TakeLock(waitMs, staleMs)) return nullptr;
  // Counted from the moment it was had: the tabs' lock holds no one else out until then.
  return std::make_unique<TabLock>(keys_, keys_.SteadyMs());
}

}  // namespace vellatro::web
