// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/suoni_qt.h"

#include <QAudioDevice>
#include <QAudioSink>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMediaDevices>
#include <QtEndian>
#include <algorithm>
#include <utility>

namespace vellatro {
namespace {

constexpr quint16 kFormatPcm = 1;
constexpr quint16 kFormatFloat = 3;
constexpr quint16 kFormatExtensible = 0xFFFE;

quint16 Read16(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 Read32(const QByteArray& bytes, qsizetype at) {
  return qFromLittleEndian<quint32>(bytes.constData() + at);
}

QAudioFormat::SampleFormat SampleFormatOf(quint16 tag, quint16 bits) {
  if (tag == kFormatPcm && bits == 8) return QAudioFormat::UInt8;
  if (tag == kFormatPcm && bits == 16) return QAudioFormat::Int16;
  if (tag == kFormatPcm && bits == 32) return QAudioFormat::Int32;
  if (tag == kFormatFloat && bits == 32) return QAudioFormat::Float;
  return QAudioFormat::Unknown;
}

}  // namespace

QString ResolveWavePath(const QString& path, const QString& appFolder) {
  const QFileInfo given(path);
  if (given.isFile()) return given.absoluteFilePath();
  const QFileInfo installed(
      QDir(appFolder).filePath(QStringLiteral("../share/vellatro/") + given.fileName()));
  if (!given.fileName().isEmpty() && installed.isFile()) return QDir::cleanPath(installed.absoluteFilePath());
  return {};
}

std::optional<Wave> ParseWave(const QByteArray& file) {
  if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE") return std::nullopt;
  QAudioFormat::SampleFormat sampleFormat = QAudioFormat::Unknown;
  int channels = 0;
  int rate = 0;
  bool haveFormat = false;
  qsizetype dataAt = -1;
  qsizetype dataSize = 0;
  qsizetype at = 12;
  while (at + 8 <= file.size() && (!haveFormat || dataAt < 0)) {
    const QByteArray id = file.mid(at, 4);
    const qsizetype size = Read32(file, at + 4);
    const qsizetype body = at + 8;
    if (id == "fmt " && size >= 16 && body + 16 <= file.size()) {
      quint16 tag = Read16(file, body);
      // The extensible header names the real format in the first two bytes of its sub-format.
      if (tag == kFormatExtensible && size >= 40 && body + 40 <= file.size()) tag = Read16(file, body + 24);
      channels = Read16(file, body + 2);
      rate = static_cast<int>(std::min<quint32>(Read32(file, body + 4), 0x7FFFFFFF));
      sampleFormat = SampleFormatOf(tag, Read16(file, body + 14));
      haveFormat = true;
    } else if (id == "data") {
      // A writer that never came back to fill in the size leaves it too large: keep what is there.
      dataAt = body;
      dataSize = std::min(size, file.size() - body);
    }
    at = body + size + (size & 1);  // chunks are padded to an even length
  }
  if (!haveFormat || dataAt < 0 || sampleFormat == QAudioFormat::Unknown || channels < 1 || rate < 1) {
    return std::nullopt;
  }
  Wave wave;
  wave.format.setSampleRate(rate);
  wave.format.setChannelCount(channels);
  wave.format.setSampleFormat(sampleFormat);
  const qsizetype frame = wave.format.bytesPerFrame();
  const qsizetype whole = dataSize / frame * frame;
  if (whole == 0) return std::nullopt;
  wave.samples = file.mid(dataAt, whole);
  return wave;
}

QtSound::QtSound(const QString& appFolder, const std::vector<std::string>& preloaded)
    : appFolder_(appFolder) {
  for (const std::string& file : preloaded) {
    const QString resolved =
        ResolveWavePath(QDir(appFolder).filePath(QString::fromStdString(file)), appFolder);
    if (!resolved.isEmpty()) WaveFor(resolved);
  }
  release_.setSingleShot(true);
  QObject::connect(&release_, &QTimer::timeout, [this] { Retire(); });
}

QtSound::~QtSound() {
  release_.stop();
  if (playing_) playing_->stop();
  playing_.reset();
  for (const QPointer<QAudioSink>& sink : retired_) delete sink.data();
}

const Wave* QtSound::WaveFor(const QString& resolvedPath) {
  const auto known = waves_.find(resolvedPath);
  if (known != waves_.end()) return &known->second;
  QFile file(resolvedPath);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  std::optional<Wave> wave = ParseWave(file.readAll());
  if (!wave) return nullptr;
  return &waves_.emplace(resolvedPath, std::move(*wave)).first->second;
}

void QtSound::PlayWave(const std::string& path) {
  const QString resolved = ResolveWavePath(QString::fromStdString(path), appFolder_);
  if (resolved.isEmpty()) return;
  const Wave* wave = WaveFor(resolved);
  if (wave == nullptr) return;
  // One sound at a time, as with sndPlaySound: a new one cuts the one still playing.
  Retire();
  const QAudioDevice device = QMediaDevices::defaultAudioOutput();
  if (device.isNull()) return;
  // A fresh output for every play: Qt 6.4 shrinks the buffer of a PulseAudio output each time it is
  // started again, until it is too small to be fed and stays silent.
  playing_ = std::make_unique<QAudioSink>(device, wave->format);
  auto* source = new QBuffer(playing_.get());
  source->setData(wave->samples);
  source->open(QIODevice::ReadOnly);
  ReleaseWhenPlayedOut(playing_.get());
  playing_->start(source);
}

void QtSound::ReleaseWhenPlayedOut(QAudioSink* sink) {
  // Idle without error: every sample has been handed over, but up to a buffer of them is still to be heard.
  // Stopping there would drop them (Qt 6.4 disconnects the stream without draining it), so the output
  // stays open until they have surely played, and is then given back so the device may sleep.
  QObject::connect(sink, &QAudioSink::stateChanged, sink, [this, sink](QAudio::State state) {
    if (state != QAudio::IdleState || sink != playing_.get() || sink->error() != QAudio::NoError) return;
    const qint64 bufferedMs = sink->format().durationForBytes(static_cast<qint32>(sink->bufferSize())) / 1000;
    release_.start(static_cast<int>(2 * bufferedMs + 250));
  });
}

void QtSound::Retire() {
  release_.stop();
  if (!playing_) return;
  playing_->stop();
  // Deleting a Qt 6.4 PulseAudio output runs the event loop, which must not happen inside a game move.
  QAudioSink* sink = playing_.release();
  sink->deleteLater();
  std::erase_if(retired_, [](const QPointer<QAudioSink>& gone) { return gone.isNull(); });
  retired_.emplace_back(sink);
}

}  // namespace vellatro
