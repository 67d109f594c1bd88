#pragma once
// The sound unit for Qt: wave files played through Qt Multimedia without waiting for them.

#include <QString>
#include <map>
#include <memory>
#include <string>

#include "platform/suoni.h"

class QSoundEffect;

namespace vellatro {

// Where the wave file named by path really is: path itself when it exists, else a file of the same name in
// ../share/vellatro beside appFolder (the installed layout), else an empty text.
QString ResolveWavePath(const QString& path, const QString& appFolder);

class QtSound final : public Sound {
 public:
  // Loads the game's two waves from appFolder at once, so that the first right move is heard without delay.
  explicit QtSound(const QString& appFolder);
  ~QtSound() override;
  QtSound(const QtSound&) = delete;
  QtSound& operator=(const QtSound&) = delete;

  void PlayWave(const std::string& path) override;

 private:
  QSoundEffect* EffectFor(const QString& resolvedPath);

  QString appFolder_;
  std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
};

}  // namespace vellatro
