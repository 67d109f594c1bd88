// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/standard/standard_random.h"

#include <chrono>
#include <cstring>

namespace vellatro {

namespace {

// splitmix64: a full-period step with well-mixed output, enough for a game's draws.
std::uint64_t Next(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31U);
}

}  // namespace

StandardRandom::StandardRandom() { Reseed(); }

float StandardRandom::Draw() {
  // 24 random bits: every value a float can hold exactly in [0, 1), never 1.
  return static_cast<float>(Next(state_) >> 40U) * (1.0F / 16777216.0F);
}

void StandardRandom::Reseed() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const auto wall = std::chrono::system_clock::now().time_since_epoch().count();
  state_ = static_cast<std::uint64_t>(now) ^ (static_cast<std::uint64_t>(wall) << 1U);
  Next(state_);
}

void StandardRandom::Reseed(double seed) {
  std::uint64_t bits = 0;
  static_assert(sizeof bits == sizeof seed);
  std::memcpy(&bits, &seed, sizeof bits);
  // Mixed in, not replacing the state: a constant seed must not make every later draw the same.
  state_ ^= bits;
  Next(state_);
}

}  // namespace vellatro
