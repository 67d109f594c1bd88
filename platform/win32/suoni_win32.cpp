#include "platform/win32/suoni_win32.h"

#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"

namespace vellatro {

void Win32Sound::PlayWave(const std::string& path) {
  const std::string ansiPath = win32::FromWide(win32::ToWide(path), CP_ACP);
  static_cast<void>(sndPlaySoundA(ansiPath.c_str(), 3));  // SND_ASYNC 1 + SND_NODEFAULT 2
}

}  // namespace vellatro
