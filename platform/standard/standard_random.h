// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The random generator both front ends use: standard C++ only.

#include <cstdint>

#include "core/services.h"

namespace vellatro {

class StandardRandom final : public Random {
 public:
  StandardRandom();
  float Draw() override;
  void Reseed() override;
  void Reseed(double seed) override;

 private:
  std::uint64_t state_ = 0;
};

}  // namespace vellatro
