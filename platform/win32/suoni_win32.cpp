// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win32/suoni_win32.h"

#include "platform/win32/system_function.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro {

namespace {

// The game goes on while a sound plays, and a missing file stays silent rather than playing the system's
// default sound.
constexpr UINT kPlayFlags = SND_ASYNC | SND_NODEFAULT;

}  // namespace

void Win32Sound::PlayWave(const std::string& path) {
  const std::string ansiPath = win32::FromWide(win32::ToWide(path), CP_ACP);
  // winmm is loaded at the first sound, not with the program.
  using SndPlaySound = BOOL(WINAPI*)(LPCSTR, UINT);
  static const auto sndPlaySound = win32::SystemFunction<SndPlaySound>(L"winmm.dll", "sndPlaySoundA");
  if (sndPlaySound != nullptr) static_cast<void>(sndPlaySound(ansiPath.c_str(), kPlayFlags));
}

}  // namespace vellatro
