// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The system's record store with a fake lock: taking and releasing it land in the shared log, it can be made
// impossible to have (as when another game holds it past the wait), and what another game does while this
// one waits for it can be played out just before it is had.

#include <functional>
#include <memory>
#include <string>

#include "tests/support/fakes.h"
#include "tests/support/forwarding_store.h"

namespace vellatro::testing {

class LoggedLockStore final : public ForwardingStore {
 public:
  explicit LoggedLockStore(Log& log) : log_(log) {}

  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override {
    log_.push_back("lock:" + path.substr(path.find_last_of("/\\") + 1));
    lastWaitMs = waitMs;
    lastStaleMs = staleMs;
    if (beforeHad) beforeHad();
    if (!available) {
      log_.push_back("lock:not had");
      return nullptr;
    }
    return std::make_unique<Held>(log_, SteadyMs());
  }

  bool available = true;
  std::function<void()> beforeHad;
  int lastWaitMs = 0;
  int lastStaleMs = 0;

 private:
  class Held final : public FileLock {
   public:
    Held(Log& log, std::int64_t takenAtMs) : log_(log), takenAtMs_(takenAtMs) {}
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() override { log_.push_back("unlock"); }
    std::int64_t TakenAtMs() const override { return takenAtMs_; }

   private:
    Log& log_;
    std::int64_t takenAtMs_;
  };

  Log& log_;
};

}  // namespace vellatro::testing
