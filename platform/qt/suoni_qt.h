// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The sound unit for Qt: wave files played through Qt Multimedia without waiting for them.

#include <QAudioFormat>
#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/suoni.h"

class QAudioSink;

namespace vellatro {

// Where the wave file named by path really is: path itself when it exists, else a file of the same name in
// ../share/vellatro beside appFolder (the installed layout), else an empty text.
QString ResolveWavePath(const QString& path, const QString& appFolder);

// The samples of a wave file, whole frames only, and their format.
struct Wave {
  QAudioFormat format;
  QByteArray samples;
};

// Reads a RIFF WAVE file held in memory: PCM of 8, 16 or 32 bits or 32-bit float, plain or in the
// extensible header, any chunks around fmt and data. Nothing when the bytes are not such a file or hold
// no whole frame.
std::optional<Wave> ParseWave(const QByteArray& file);

class QtSound final : public Sound {
 public:
  // Reads the waves named in preloaded from appFolder at once, so that the first one is heard without delay.
  explicit QtSound(const QString& appFolder, const std::vector<std::string>& preloaded = {});
  ~QtSound() override;
  QtSound(const QtSound&) = delete;
  QtSound& operator=(const QtSound&) = delete;

  void PlayWave(const std::string& path) override;

 private:
  const Wave* WaveFor(const QString& resolvedPath);
  void Retire();
  void ReleaseWhenPlayedOut(QAudioSink* sink);

  QString appFolder_;
  std::map<QString, Wave> waves_;
  // The sound playing, or played out but still open; each play has an output of its own.
  std::unique_ptr<QAudioSink> playing_;
  // Stopped outputs waiting for their deferred deletion, deleted at once if still there at the end.
  std::vector<QPointer<QAudioSink>> retired_;
  QTimer release_;
};

}  // namespace vellatro
