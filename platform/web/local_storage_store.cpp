// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/local_storage_store.h"

#include <emscripten.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/web/event_loop.h"
#include "records/file_store.h"
#include "records/record_store.h"

namespace vellatro::web {

namespace {

EM_JS(int, StorageUsable, (), { return Vellatro.storage.usable() ? 1 : 0; });
// 0 for no key, 1 with *value set (to be freed).
EM_JS(int, StorageGet, (const char* key, char** value), {
  const text = Vellatro.storage.get(UTF8ToString(key));
  if (text == null) return 0;
  HEAP32[value >> 2] = allocateUTF8(text);
  return 1;
});
// 0 stored, 1 refused, 2 full.
EM_JS(int, StorageSet, (const char* key, const char* value),
      { return Vellatro.storage.set(UTF8ToString(key), UTF8ToString(value)); });
EM_JS(void, StorageRemove, (const char* key), { Vellatro.storage.remove(UTF8ToString(key)); });
// The answer comes as an event, had or not.
EM_JS(void, RequestLockJs, (int waitMs, int staleMs), { Vellatro.requestLock(waitMs, staleMs); });
EM_JS(void, ReleaseLockJs, (), { Vellatro.releaseLock(); });

constexpr const char* kMirrored[] = {kScoreFile, kNameFile, kPendingFile};

std::string PathOf(const char* name) { return std::string(kRecordFolder) + "/" + name; }

std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream stream(path, std::ios::binary);
  if (!stream.is_open()) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

FileResult Errno(int error) { return FileFailure(std::error_code(error, std::generic_category())); }

// The folder lives in memory, so no crash can cut a write short; a file the player may not write is refused,
// as on the desktop.
FileResult WriteInFolder(const std::string& path, const std::string& bytes) {
  if (::access(path.c_str(), W_OK) != 0 && errno != ENOENT) return Errno(errno);
  const std::string temporary = path + ".nuovo";
  errno = 0;
  {
    std::ofstream stream(temporary, std::ios::binary | std::ios::trunc);
    if (!stream.is_open()) return Errno(errno != 0 ? errno : EACCES);
    stream << bytes;
    if (!stream.flush()) return Errno(EIO);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    std::remove(temporary.c_str());
    return Errno(error);
  }
  return {};
}

bool IsMirrored(const std::string& name) {
  for (const char* mirrored : kMirrored) {
    if (name == mirrored) return true;
  }
  return false;
}

}  // namespace

void LocalStorageStore::Open() {
  usable_ = StorageUsable() != 0;
  if (usable_) {
    Pull();
    return;
  }
  // Nothing can be kept: a folder nobody may write, as on a desktop whose record folder is read-only.
  ::mkdir(kRecordFolder, 0555);
}

void LocalStorageStore::Pull() {
  if (!usable_) return;
  for (const char* name : kMirrored) {
    char* value = nullptr;
    std::optional<std::string> held;
    if (StorageGet(name, &value) != 0) {
      held = value;
      std::free(value);
    }
    const std::string path = PathOf(name);
    if (held) {
      ::mkdir(kRecordFolder, 0777);
      std::ofstream(path, std::ios::binary | std::ios::trunc) << *held;
    } else {
      std::error_code ignored;
      std::filesystem::remove(path, ignored);
    }
    mirrored_[name] = held;
  }
}

void LocalStorageStore::Push() {
  if (!usable_) return;
  for (const char* name : kMirrored) {
    const std::optional<std::string> now = ReadFile(PathOf(name));
    std::optional<std::string>& mirrored = mirrored_[name];
    if (now == mirrored) continue;
    if (now) {
      if (StorageSet(name, now->c_str()) != 0) continue;
    } else {
      StorageRemove(name);
    }
    mirrored = now;
  }
}

FileResult LocalStorageStore::ReplaceFile(const std::string& path, const std::string& bytes) {
  const std::size_t slash = path.find_last_of('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!usable_) return {false, ReasonFor(std::make_error_code(std::errc::permission_denied))};
  if (IsMirrored(name)) {
    // The key first: a write the browser refuses leaves the folder as the keys are.
    const int stored = StorageSet(name.c_str(), bytes.c_str());
    if (stored == 1) return {false, ReasonFor(std::make_error_code(std::errc::permission_denied))};
    if (stored == 2) return {false, ReasonFor(std::make_error_code(std::errc::no_space_on_device))};
  }
  const FileResult written = WriteInFolder(path, bytes);
  if (written.ok && IsMirrored(name)) mirrored_[name] = bytes;
  return written;
}

class LocalStorageStore::TabLock final : public FileLock {
 public:
  explicit TabLock(LocalStorageStore& store) : store_(store) {}
  TabLock(const TabLock&) = delete;
  TabLock& operator=(const TabLock&) = delete;
  ~TabLock() override {
    store_.Push();
    ReleaseLockJs();
  }

 private:
  LocalStorageStore& store_;
};

std::unique_ptr<FileLock> LocalStorageStore::Lock(const std::string& /*path*/, int waitMs, int staleMs) {
  if (!usable_ || TheLoop().Ended()) return nullptr;
  answered_ = false;
  had_ = false;
  RequestLockJs(waitMs, staleMs);
  TheLoop().RunUntil([this] { return answered_ || TheLoop().Ended(); });
  if (!had_ || TheLoop().Ended()) {
    if (had_) ReleaseLockJs();
    return nullptr;
  }
  // Another tab may have stored a game while this one waited.
  Pull();
  return std::make_unique<TabLock>(*this);
}

void LocalStorageStore::Answered(bool had) {
  answered_ = true;
  had_ = had;
}

}  // namespace vellatro::web
