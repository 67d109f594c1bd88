// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The page's storage for the record: the origin's localStorage keys, read and written where the record
// store asks, with nothing kept in between; and the record's lock across tabs, the browser's Web Lock or,
// where the page has none (plain http), a lock row in IndexedDB, waited for by the event loop.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/web/key_store.h"

namespace vellatro::web {

class LocalStorageKeys final : public StorageKeys {
 public:
  bool Usable() override;
  std::optional<std::string> Get(const std::string& key) override;
  Stored Set(const std::string& key, const std::string& value) override;
  void Remove(const std::string& key) override;
  std::vector<std::string> Keys() override;
  bool TakeLock(int waitMs, int staleMs) override;
  void ReleaseLock() override;
  std::int64_t SteadyMs() override;
  void Pause(int ms) override;
  std::string Tab() override;

  // The page's answer to a lock asked for: had, or not had in time.
  void Answered(bool had);

 private:
  bool answered_ = false;
  bool had_ = false;
};

}  // namespace vellatro::web
