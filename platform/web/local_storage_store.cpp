// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/web/local_storage_store.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/web/event_loop.h"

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
// The origin's keys, one a line (to be freed).
EM_JS(char*, StorageKeysJs, (), { return allocateUTF8(Vellatro.storage.keys().join("\n")); });
// The answer comes as an event, had or not.
EM_JS(void, RequestLockJs, (int waitMs, int staleMs), { Vellatro.requestLock(waitMs, staleMs); });
EM_JS(void, ReleaseLockJs, (), { Vellatro.releaseLock(); });
EM_JS(double, SteadyNowJs, (), { return performance.now(); });
EM_JS(double, TabRandomJs, (), { return Math.floor(Math.random() * 4294967296); });

std::string Taken(char* text) {
  std::string copy = text;
  std::free(text);
  return copy;
}

}  // namespace

bool LocalStorageKeys::Usable() { return StorageUsable() != 0; }

std::optional<std::string> LocalStorageKeys::Get(const std::string& key) {
  char* value = nullptr;
  if (StorageGet(key.c_str(), &value) == 0) return std::nullopt;
  return Taken(value);
}

StorageKeys::Stored LocalStorageKeys::Set(const std::string& key, const std::string& value) {
  switch (StorageSet(key.c_str(), value.c_str())) {
    case 0:
      return Stored::Yes;
    case 2:
      return Stored::Full;
    default:
      return Stored::Refused;
  }
}

void LocalStorageKeys::Remove(const std::string& key) { StorageRemove(key.c_str()); }

std::vector<std::string> LocalStorageKeys::Keys() {
  const std::string all = Taken(StorageKeysJs());
  std::vector<std::string> keys;
  std::size_t start = 0;
  while (start < all.size()) {
    std::size_t end = all.find('\n', start);
    if (end == std::string::npos) end = all.size();
    keys.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return keys;
}

bool LocalStorageKeys::TakeLock(int waitMs, int staleMs) {
  if (TheLoop().Ended()) return false;
  answered_ = false;
  had_ = false;
  RequestLockJs(waitMs, staleMs);
  TheLoop().RunUntil([this] { return answered_ || TheLoop().Ended(); });
  if (!had_ || TheLoop().Ended()) {
    if (had_) ReleaseLockJs();
    return false;
  }
  return true;
}

void LocalStorageKeys::ReleaseLock() { ReleaseLockJs(); }

std::int64_t LocalStorageKeys::SteadyMs() { return static_cast<std::int64_t>(SteadyNowJs()); }

void LocalStorageKeys::Pause(int ms) {
  // Keys are set whole and never held by another program: there is no moment of doubt to wait out, and an
  // idle event loop would not wake for the time alone.
  static_cast<void>(ms);
}

std::string LocalStorageKeys::Tab() {
  static const std::string tab = "tab " + std::to_string(static_cast<unsigned long long>(TabRandomJs())) +
                                 std::to_string(static_cast<unsigned long long>(TabRandomJs()));
  return tab;
}

void LocalStorageKeys::Answered(bool had) {
  answered_ = true;
  had_ = had;
}

}  // namespace vellatro::web
