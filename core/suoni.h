// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound unit (suoni, "sounds": docs/layout.md maps the game's names): every sound the game makes goes
// through PlayWave.

#include <string>

namespace vellatro {

class Sound {
 public:
  virtual ~Sound() = default;
  // Starts the wave file at path and returns at once; a missing or unreadable file plays nothing.
  virtual void PlayWave(const std::string& path) = 0;
};

}  // namespace vellatro
