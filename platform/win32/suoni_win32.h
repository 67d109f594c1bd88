// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound unit on Windows: wave files played by winmm.

#include <string>

#include "core/suoni.h"

namespace vellatro {

class Win32Sound final : public Sound {
 public:
  // Converts path to the ANSI code page and calls sndPlaySoundA(path, SND_ASYNC | SND_NODEFAULT); the
  // result is ignored, so a missing file plays nothing and says nothing.
  void PlayWave(const std::string& path) override;
};

}  // namespace vellatro
