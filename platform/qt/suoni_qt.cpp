#include "platform/qt/suoni_qt.h"

#include <QDir>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

#include "core/texts.h"

namespace vellatro {

QString ResolveWavePath(const QString& path, const QString& appFolder) {
  const QFileInfo given(path);
  if (given.isFile()) return given.absoluteFilePath();
  const QFileInfo installed(
      QDir(appFolder).filePath(QStringLiteral("../share/vellatro/") + given.fileName()));
  if (!given.fileName().isEmpty() && installed.isFile()) return QDir::cleanPath(installed.absoluteFilePath());
  return {};
}

QtSound::QtSound(const QString& appFolder) : appFolder_(appFolder) {
  for (const char* file : {texts::kLaserFile, texts::kExplosionFile}) {
    const QString resolved = ResolveWavePath(QDir(appFolder).filePath(QString::fromUtf8(file)), appFolder);
    if (!resolved.isEmpty()) EffectFor(resolved);
  }
}

QtSound::~QtSound() = default;

QSoundEffect* QtSound::EffectFor(const QString& resolvedPath) {
  auto& effect = effects_[resolvedPath];
  if (!effect) {
    effect = std::make_unique<QSoundEffect>();
    effect->setSource(QUrl::fromLocalFile(resolvedPath));
  }
  return effect.get();
}

void QtSound::PlayWave(const std::string& path) {
  const QString resolved = ResolveWavePath(QString::fromStdString(path), appFolder_);
  if (resolved.isEmpty()) return;
  // One sound at a time, as with sndPlaySound: a new one cuts the one still playing.
  for (auto& playing : effects_) playing.second->stop();
  // A sound still loading starts as soon as it is ready.
  EffectFor(resolved)->play();
}

}  // namespace vellatro
