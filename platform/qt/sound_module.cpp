// SPDX-License-Identifier: GPL-3.0-or-later
// vellatro-sound.so: the Qt Multimedia sound unit, loaded by the program once its first box is up.

#include <QtGlobal>
#include <type_traits>

#include "platform/qt/deferred_sound.h"
#include "platform/qt/suoni_qt.h"

extern "C" Q_DECL_EXPORT vellatro::Sound* vellatro_make_sound(const QString& appFolder,
                                                              const std::vector<std::string>& preloaded) {
  return new vellatro::QtSound(appFolder, preloaded);
}

// The program finds the entry by name: the name and the type must stay those it looks for.
static_assert(std::is_same_v<decltype(&vellatro_make_sound), vellatro::MakeSoundFunction>);
