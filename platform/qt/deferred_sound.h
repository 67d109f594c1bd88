// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound unit the program holds. Qt Multimedia, with the audio and network libraries it brings, lives in a
// module of its own (vellatro-sound.so) that is loaded once the first box has the focus: the dynamic loader's
// work for those libraries was the largest cost before the name box that the bare toolkit does not pay.

#include <QMetaObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "core/suoni.h"

namespace vellatro {

// The module's one entry point, by this name: it makes the real sound unit.
using MakeSoundFunction = Sound* (*)(const QString& appFolder, const std::vector<std::string>& preloaded);
inline constexpr char kMakeSoundSymbol[] = "vellatro_make_sound";

// Where the module is looked for: beside the program (a build folder), then where an install puts it.
QStringList SoundModuleFolders(const QString& appFolder);

class DeferredSound final : public Sound {
 public:
  DeferredSound(QString appFolder, std::vector<std::string> preloaded, QStringList moduleFolders);
  ~DeferredSound() override;
  DeferredSound(const DeferredSound&) = delete;
  DeferredSound& operator=(const DeferredSound&) = delete;

  // Loads the module once a window of the program takes the focus (the first box), after that event.
  void LoadOnceFocused();
  // Loads the module and reads the preloaded waves, once. False when no module could be loaded: the game
  // then plays on without sound, and says why where a terminal or a log sees it.
  bool Load();
  // Loads the module first when that has not happened yet.
  void PlayWave(const std::string& path) override;

 private:
  QString appFolder_;
  std::vector<std::string> preloaded_;
  QStringList moduleFolders_;
  bool tried_ = false;
  std::unique_ptr<Sound> sound_;
  QMetaObject::Connection onFocus_;
};

}  // namespace vellatro
