// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/qt/tst_qt_services.h"

#include <QApplication>
#include <QAudioFormat>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/qt/deferred_sound.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/single_game.h"
#include "platform/qt/suoni_qt.h"

namespace vellatro {
namespace {

// Runs inspect on the modal box as soon as it is open, inside its own event loop.
void WhenModalOpens(std::function<void(QWidget* box)> inspect) {
  QTimer::singleShot(0, [inspect = std::move(inspect)] {
    QWidget* box = QApplication::activeModalWidget();
    QVERIFY(box != nullptr);
    inspect(box);
  });
}

void Touch(const QString& path) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

QByteArray Le16(int value) {
  QByteArray bytes(2, '\0');
  qToLittleEndian<quint16>(static_cast<quint16>(value), bytes.data());
  return bytes;
}

QByteArray Le32(quint32 value) {
  QByteArray bytes(4, '\0');
  qToLittleEndian<quint32>(value, bytes.data());
  return bytes;
}

// A RIFF chunk, padded to an even length as the format asks.
QByteArray Chunk(const char* id, const QByteArray& body) {
  QByteArray chunk = QByteArray(id) + Le32(static_cast<quint32>(body.size())) + body;
  if (body.size() % 2 != 0) chunk += '\0';
  return chunk;
}

QByteArray Fmt(int tag, int channels, quint32 rate, int bits) {
  const auto frame = static_cast<quint32>(channels * bits / 8);
  return Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * frame) + Le16(static_cast<int>(frame)) +
         Le16(bits);
}

// The extensible header: the real format is the first two bytes of the sub-format GUID.
QByteArray ExtensibleFmt(int subTag, int channels, quint32 rate, int bits) {
  return Fmt(0xFFFE, channels, rate, bits) + Le16(22) + Le16(bits) + Le32(0) + Le16(subTag) +
         QByteArray::fromHex("000000001000800000aa00389b71");
}

QByteArray Riff(const QByteArray& chunks) {
  return QByteArray("RIFF") + Le32(static_cast<quint32>(4 + chunks.size())) + QByteArray("WAVE") + chunks;
}

// A sine tone as a 16-bit mono wave file at 22050 Hz.
QByteArray ToneWave(double hertz, double seconds, double amplitude) {
  constexpr int kRate = 22050;
  const int frames = static_cast<int>(seconds * kRate);
  QByteArray samples;
  for (int i = 0; i < frames; ++i) {
    const double value = amplitude * std::sin(2 * std::numbers::pi * hertz * i / kRate);
    samples += Le16(static_cast<int>(std::lround(value * 32767)));
  }
  return Riff(Chunk("fmt ", Fmt(1, 1, kRate, 16)) + Chunk("data", samples));
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// A stretch of sound in a recording: where it starts and how long it lasts in seconds, its peak level.
struct Burst {
  double start;
  double length;
  double peak;
};

// The bursts in 16-bit mono samples: 10 ms blocks louder than a tenth of full scale, parted by 0.1 s of
// quieter ones.
std::vector<Burst> BurstsIn(const QByteArray& samples, int rate) {
  const qsizetype block = rate / 100;
  const qsizetype count = samples.size() / 2;
  std::vector<Burst> bursts;
  qsizetype lastLoud = -100;
  for (qsizetype index = 0; (index + 1) * block <= count; ++index) {
    double peak = 0;
    for (qsizetype i = index * block; i < (index + 1) * block; ++i) {
      peak = std::max(peak, std::abs(qFromLittleEndian<qint16>(samples.constData() + 2 * i) / 32768.0));
    }
    if (peak <= 0.1) continue;
    const double blockStart = static_cast<double>(index) / 100.0;
    if (index - lastLoud > 10) bursts.push_back({blockStart, 0, 0});
    bursts.back().length = blockStart + 0.01 - bursts.back().start;
    bursts.back().peak = std::max(bursts.back().peak, peak);
    lastLoud = index;
  }
  return bursts;
}

QString Describe(const std::vector<Burst>& bursts) {
  QStringList parts;
  for (const Burst& burst : bursts) {
    parts << QStringLiteral("%1 s for %2 s, peak %3").arg(burst.start).arg(burst.length).arg(burst.peak);
  }
  return parts.join(QStringLiteral("; "));
}

// A PulseAudio server of the test's own with a null sink, whose monitor can be recorded.
class PrivateSoundServer {
 public:
  explicit PrivateSoundServer(const QString& folder) {
    QDir(folder).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(folder + QStringLiteral("/runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    address_ = QStringLiteral("unix:") + folder + QStringLiteral("/pulse.socket");
    environment_ = QProcessEnvironment::systemEnvironment();
    environment_.insert(QStringLiteral("HOME"), folder);
    environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder + QStringLiteral("/runtime"));
    environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    environment_.insert(QStringLiteral("PULSE_SERVER"), address_);
    server_.setProcessEnvironment(environment_);
    server_.setProcessChannelMode(QProcess::MergedChannels);
    server_.setStandardOutputFile(folder + QStringLiteral("/pulse.log"));
    server_.start(
        QStringLiteral("pulseaudio"),
        {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
         QStringLiteral("--use-pid-file=no"), QStringLiteral("--system=false"), QStringLiteral("-L"),
         // Without norewinds a stream starting on the running sink loses its start in the monitor.
         QStringLiteral("module-null-sink sink_name=vsink rate=44100 channels=2 norewinds=1"),
         QStringLiteral("-L"),
         QStringLiteral("module-native-protocol-unix socket=%1/pulse.socket auth-anonymous=1").arg(folder)});
  }
  ~PrivateSoundServer() {
    for (QProcess* process : {&recorder_, &server_}) {
      process->terminate();
      if (!process->waitForFinished(5000)) process->kill();
    }
  }
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  const QString& Address() const { return address_; }

  bool Ready() {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 15000) {
      if (server_.state() == QProcess::NotRunning) return false;
      if (Pactl({QStringLiteral("info")})) return true;
      QTest::qWait(100);
    }
    return false;
  }

  // The output of a pactl command, or nothing when it failed.
  std::optional<QByteArray> Pactl(const QStringList& arguments) const {
    QProcess pactl;
    pactl.setProcessEnvironment(environment_);
    pactl.start(QStringLiteral("pactl"), arguments);
    if (!pactl.waitForFinished(5000) || pactl.exitCode() != 0) return std::nullopt;
    return pactl.readAllStandardOutput();
  }

  int Streams(const char* kind) const {
    const auto listed = Pactl({QStringLiteral("list"), QStringLiteral("short"), QString::fromLatin1(kind)});
    return listed ? static_cast<int>(listed->count('\n')) : -1;
  }

  // Records the sink's monitor as 16-bit mono at kRecordRate, in 10 ms fragments so none is held back.
  bool StartRecording() {
    recorder_.setProcessEnvironment(environment_);
    recorder_.start(QStringLiteral("parec"),
                    {QStringLiteral("--device=vsink.monitor"), QStringLiteral("--format=s16le"),
                     QStringLiteral("--rate=%1").arg(kRecordRate), QStringLiteral("--channels=1"),
                     QStringLiteral("--latency-msec=10")});
    if (!recorder_.waitForStarted(5000)) return false;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      if (Streams("source-outputs") == 1) return true;
      QTest::qWait(50);
    }
    return false;
  }

  QByteArray StopRecording() {
    recorder_.terminate();
    recorder_.waitForFinished(5000);
    return recorder_.readAllStandardOutput();
  }

  static constexpr int kRecordRate = 44100;

 private:
  QString address_;
  QProcessEnvironment environment_;
  QProcess server_;
  QProcess recorder_;
};

}  // namespace

void QtServicesTest::messageBoxHasTheStyleAndTitleAsked_data() {
  QTest::addColumn<int>("style");
  QTest::addColumn<QString>("title");
  QTest::addColumn<int>("icon");
  QTest::addColumn<QString>("shownTitle");
  QTest::newRow("plain, no title: the application title")
      << 0 << "" << static_cast<int>(QMessageBox::NoIcon) << "Vellatro";
  QTest::newRow("style 16: critical icon")
      << 16 << "Hai perso 3 punti" << static_cast<int>(QMessageBox::Critical) << "Hai perso 3 punti";
}

void QtServicesTest::messageBoxHasTheStyleAndTitleAsked() {
  QFETCH(int, style);
  QFETCH(QString, title);
  QFETCH(int, icon);
  QFETCH(QString, shownTitle);
  QtDialogs dialogs("Vellatro");
  QString seenTitle;
  QString seenText;
  int seenIcon = -1;
  WhenModalOpens([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    QVERIFY(box != nullptr);
    seenTitle = box->windowTitle();
    seenText = box->text();
    seenIcon = static_cast<int>(box->icon());
    box->button(QMessageBox::Ok)->click();
  });
  // A name that looks like markup must show as typed.
  dialogs.MessageBox(" <b>Anna</b> vediamo se sei un vero campione  ", static_cast<BoxStyle>(style),
                     title.toStdString());
  QCOMPARE(seenTitle, shownTitle);
  QCOMPARE(seenIcon, icon);
  QCOMPARE(seenText, QStringLiteral(" <b>Anna</b> vediamo se sei un vero campione  "));
}

void QtServicesTest::messageBoxIsWideEnoughForItsTitle_data() {
  QTest::addColumn<QString>("prompt");
  QTest::addColumn<QString>("title");
  QTest::newRow("the farewell: a short prompt, the date in the title") << "Ciao a presto. Ore 287"
                                                                       << "Data 13/12/26";
  QTest::newRow("a wrong move") << "Hai sbagliato"
                                << "Hai perso 3 punti";
}

// Window managers cut a title longer than the box ("Data... 2/26"): the box holds its whole title in a
// bold font, with room for the title bar's icon and close button, and its prompt is not padded.
void QtServicesTest::messageBoxIsWideEnoughForItsTitle() {
  QFETCH(QString, prompt);
  QFETCH(QString, title);
  QtDialogs dialogs("Vellatro");
  int width = 0;
  int needed = 0;
  QString seenText;
  WhenModalOpens([&](QWidget* widget) {
    auto* box = qobject_cast<QMessageBox*>(widget);
    QVERIFY(box != nullptr);
    QFont bold = box->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    needed = metrics.horizontalAdvance(title) + 3 * metrics.height();
    width = box->width();
    seenText = box->text();
    box->button(QMessageBox::Ok)->click();
  });
  dialogs.MessageBox(prompt.toStdString(), BoxStyle::Plain, title.toStdString());
  QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 pixels for %2").arg(width).arg(needed)));
  QCOMPARE(seenText, prompt);
}

void QtServicesTest::inputBoxReturnsWhatWasTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<bool>("accept");
  QTest::addColumn<QString>("answer");
  QTest::newRow("typed and OK") << QString::fromUtf8("Nicolò") << true << QString::fromUtf8("Nicolò");
  QTest::newRow("nothing typed and OK") << "" << true << "";
  QTest::newRow("typed and cancelled") << "Anna" << false << "";
}

void QtServicesTest::inputBoxReturnsWhatWasTyped() {
  QFETCH(QString, typed);
  QFETCH(bool, accept);
  QFETCH(QString, answer);
  QtDialogs dialogs("Vellatro");
  QString seenTitle;
  QString seenLabel;
  WhenModalOpens([&](QWidget* widget) {
    auto* box = qobject_cast<QInputDialog*>(widget);
    QVERIFY(box != nullptr);
    seenTitle = box->windowTitle();
    seenLabel = box->labelText();
    box->findChild<QLineEdit*>()->insert(typed);
    if (accept) {
      box->accept();
    } else {
      box->reject();
    }
  });
  QCOMPARE(QString::fromStdString(dialogs.InputBox("Come ti chiami?")), answer);
  QCOMPARE(seenTitle, QStringLiteral("Vellatro"));
  QCOMPARE(seenLabel, QStringLiteral("Come ti chiami?"));
}

// A tick may end the game while the player looks at a box: the box and the event loop must both let go.
void QtServicesTest::endProgramFromInsideABoxEndsTheEventLoop() {
  QtDialogs dialogs("Vellatro");
  QtTerminator terminator;
  QWidget window;
  window.show();
  bool boxReturned = false;
  QTimer::singleShot(0, [&] {
    WhenModalOpens([&](QWidget*) { terminator.EndProgram(); });
    dialogs.MessageBox("Hai sbagliato", BoxStyle::Critical, "Hai perso 3 punti");
    boxReturned = true;
  });
  // Should the exit not come, the test fails on the guard instead of hanging.
  QTimer guard;
  guard.setSingleShot(true);
  connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
  guard.start(10000);
  QCOMPARE(QCoreApplication::exec(), 0);
  QVERIFY(boxReturned);
  QVERIFY(terminator.Ended());
  QVERIFY(!window.isVisible());
  QVERIFY(QApplication::activeModalWidget() == nullptr);
}

// Before the event loop runs (the start-up boxes), ending the program still closes the open box.
void QtServicesTest::endProgramBeforeTheEventLoopClosesTheBox() {
  QtDialogs dialogs("Vellatro");
  QtTerminator terminator;
  WhenModalOpens([&](QWidget*) { terminator.EndProgram(); });
  QElapsedTimer clock;
  clock.start();
  QCOMPARE(dialogs.InputBox("Come ti chiami?"), std::string());
  QVERIFY(terminator.Ended());
  QVERIFY(clock.elapsed() < 5000);
  // Outside exec() the request to leave stays pending for the next loop; the program would end here, the
  // test goes on, so a loop takes it.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void QtServicesTest::recordFolderFollowsXdgDataHome_data() {
  QTest::addColumn<bool>("set");
  QTest::addColumn<QString>("value");
  QTest::addColumn<QString>("folder");
  const QString fallback = QDir::homePath() + QStringLiteral("/.local/share/Vellatro");
  QTest::newRow("set") << true << "/tmp/dati"
                       << "/tmp/dati/Vellatro";
  QTest::newRow("set with a trailing slash") << true << "/tmp/dati/"
                                             << "/tmp/dati/Vellatro";
  QTest::newRow("unset") << false << "" << fallback;
  QTest::newRow("empty") << true << "" << fallback;
  QTest::newRow("relative, which the rules say to ignore") << true << "dati" << fallback;
}

void QtServicesTest::recordFolderFollowsXdgDataHome() {
  QFETCH(bool, set);
  QFETCH(QString, value);
  QFETCH(QString, folder);
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
  if (set) {
    qputenv("XDG_DATA_HOME", value.toUtf8());
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
  const QString got = QString::fromStdString(QtFolders().RecordFolder());
  if (wasSet) {
    qputenv("XDG_DATA_HOME", saved);
  } else {
    qunsetenv("XDG_DATA_HOME");
  }
  QCOMPARE(got, folder);
}

void QtServicesTest::appFolderIsWhereTheProgramIs() {
  QCOMPARE(QString::fromStdString(QtFolders().AppFolder()), QCoreApplication::applicationDirPath());
  QVERIFY(QFileInfo::exists(QString::fromStdString(QtFolders().AppFolder()) +
                            QStringLiteral("/tst_qt_services")));
}

// The name picks the lock and socket of one game per screen: two names for one screen would let two games
// play there, and one name for two screens would bring forward a game the player cannot see.
void QtServicesTest::screenNameIsOnePerScreen_data() {
  QTest::addColumn<QString>("wayland");
  QTest::addColumn<QString>("x11");
  QTest::addColumn<QString>("name");
  QTest::newRow("X display") << ""
                             << ":0"
                             << "x-_3a0";
  QTest::newRow("screen 0 of that display is the same screen") << ""
                                                               << ":0.0"
                                                               << "x-_3a0";
  QTest::newRow("another screen number, the same display") << ""
                                                           << ":0.1"
                                                           << "x-_3a0";
  QTest::newRow("a host's display") << ""
                                    << "lab-3:12.0"
                                    << "x-lab-3_3a12";
  QTest::newRow("a dot in the host name stays") << ""
                                                << "pc.scuola:1"
                                                << "x-pc.scuola_3a1";
  QTest::newRow("no number after the dot stays whole") << ""
                                                       << ":1."
                                                       << "x-_3a1.";
  QTest::newRow("letters after the dot stay whole") << ""
                                                    << ":1.a"
                                                    << "x-_3a1.a";
  QTest::newRow("two dots stay whole") << ""
                                       << ":1.0.0"
                                       << "x-_3a1.0.0";
  QTest::newRow("no colon stays whole") << ""
                                        << "schermo.0"
                                        << "x-schermo.0";
  QTest::newRow("Wayland first") << "wayland-0"
                                 << ":0"
                                 << "wayland-wayland-0";
  QTest::newRow("no display at all") << ""
                                     << ""
                                     << "senza-schermo";
}

void QtServicesTest::screenNameIsOnePerScreen() {
  QFETCH(QString, wayland);
  QFETCH(QString, x11);
  QFETCH(QString, name);
  QCOMPARE(ScreenName(wayland, x11), name);
}

// Built, the waves lie beside the program; installed, in ../share/vellatro beside bin/.
void QtServicesTest::waveIsFoundBesideTheProgramOrWhereItIsInstalled_data() {
  QTest::addColumn<QStringList>("present");  // files made under the prefix
  QTest::addColumn<QString>("found");        // under the prefix, "" for none
  QTest::newRow("beside the program") << QStringList{"bin/laser.wav"} << "bin/laser.wav";
  QTest::newRow("installed layout") << QStringList{"share/vellatro/laser.wav"} << "share/vellatro/laser.wav";
  QTest::newRow("both: the one asked for wins")
      << QStringList{"bin/laser.wav", "share/vellatro/laser.wav"} << "bin/laser.wav";
  QTest::newRow("missing: nothing to play") << QStringList{} << "";
  QTest::newRow("another file of the same folder is no substitute")
      << QStringList{"bin/esplosi.wav", "share/vellatro/esplosi.wav"} << "";
}

void QtServicesTest::waveIsFoundBesideTheProgramOrWhereItIsInstalled() {
  QFETCH(QStringList, present);
  QFETCH(QString, found);
  QTemporaryDir prefix;
  QVERIFY(prefix.isValid());
  QDir(prefix.path()).mkpath(QStringLiteral("bin"));
  for (const QString& file : present) Touch(prefix.filePath(file));
  const QString bin = prefix.filePath(QStringLiteral("bin"));
  const QString resolved = ResolveWavePath(bin + QStringLiteral("/laser.wav"), bin);
  QCOMPARE(resolved, found.isEmpty() ? QString() : QDir(prefix.path()).filePath(found));
}

void QtServicesTest::waveIsReadFromItsBytes_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<int>("rate");
  QTest::addColumn<int>("channels");
  QTest::addColumn<int>("sampleFormat");
  QTest::addColumn<QByteArray>("samples");
  const QByteArray eight = QByteArray::fromHex("0100ff7f0080feff");
  QTest::newRow("16-bit mono") << Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16)) + Chunk("data", eight)) << 22050
                               << 1 << int{QAudioFormat::Int16} << eight;
  QTest::newRow("8-bit stereo") << Riff(Chunk("fmt ", Fmt(1, 2, 11025, 8)) + Chunk("data", eight)) << 11025
                                << 2 << int{QAudioFormat::UInt8} << eight;
  QTest::newRow("32-bit integer") << Riff(Chunk("fmt ", Fmt(1, 2, 48000, 32)) + Chunk("data", eight)) << 48000
                                  << 2 << int{QAudioFormat::Int32} << eight;
  QTest::newRow("32-bit float") << Riff(Chunk("fmt ", Fmt(3, 1, 44100, 32)) + Chunk("data", eight)) << 44100
                                << 1 << int{QAudioFormat::Float} << eight;
  QTest::newRow("extensible header naming PCM")
      << Riff(Chunk("fmt ", ExtensibleFmt(1, 2, 44100, 16)) + Chunk("data", eight)) << 44100 << 2
      << int{QAudioFormat::Int16} << eight;
  QTest::newRow("extensible header naming float")
      << Riff(Chunk("fmt ", ExtensibleFmt(3, 1, 8000, 32)) + Chunk("data", eight)) << 8000 << 1
      << int{QAudioFormat::Float} << eight;
  QTest::newRow("fmt with an empty extension")
      << Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16) + Le16(0)) + Chunk("data", eight)) << 22050 << 1
      << int{QAudioFormat::Int16} << eight;
  QTest::newRow("other chunks around, an odd one padded")
      << Riff(Chunk("LIST", "abc") + Chunk("fmt ", Fmt(1, 1, 22050, 16)) + Chunk("fact", Le32(4)) +
              Chunk("data", eight) + Chunk("id3 ", "xyz"))
      << 22050 << 1 << int{QAudioFormat::Int16} << eight;
  QTest::newRow("data before fmt") << Riff(Chunk("data", eight) + Chunk("fmt ", Fmt(1, 1, 22050, 16)))
                                   << 22050 << 1 << int{QAudioFormat::Int16} << eight;
  QTest::newRow("data longer than the file says: the bytes that are there")
      << Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16)) + QByteArray("data") + Le32(0xFFFFFFF0U) + eight) << 22050
      << 1 << int{QAudioFormat::Int16} << eight;
  QTest::newRow("a partial last frame left out")
      << Riff(Chunk("fmt ", Fmt(1, 2, 22050, 16)) + Chunk("data", eight.left(7))) << 22050 << 2
      << int{QAudioFormat::Int16} << eight.left(4);
}

void QtServicesTest::waveIsReadFromItsBytes() {
  QFETCH(QByteArray, file);
  QFETCH(int, rate);
  QFETCH(int, channels);
  QFETCH(int, sampleFormat);
  QFETCH(QByteArray, samples);
  const std::optional<Wave> wave = ParseWave(file);
  QVERIFY(wave.has_value());
  QCOMPARE(wave->format.sampleRate(), rate);
  QCOMPARE(wave->format.channelCount(), channels);
  QCOMPARE(static_cast<int>(wave->format.sampleFormat()), sampleFormat);
  QCOMPARE(wave->samples, samples);
}

void QtServicesTest::notAWaveIsRefused_data() {
  QTest::addColumn<QByteArray>("file");
  const QByteArray data = Chunk("data", QByteArray::fromHex("0100ff7f"));
  const QByteArray fmt = Chunk("fmt ", Fmt(1, 1, 22050, 16));
  QTest::newRow("empty") << QByteArray();
  QTest::newRow("text") << QByteArray("not a sound, only words in a file named .wav");
  QTest::newRow("shorter than a header") << QByteArray("RIFF\x04\0\0\0WAV", 11);
  QTest::newRow("big-endian RIFX") << QByteArray("RIFX") + Riff(fmt + data).mid(4);
  QTest::newRow("RIFF but not WAVE") << QByteArray("RIFF") + Le32(4) + QByteArray("AVI ") + fmt + data;
  QTest::newRow("no fmt") << Riff(data);
  QTest::newRow("no data") << Riff(fmt);
  QTest::newRow("fmt too short") << Riff(Chunk("fmt ", Fmt(1, 1, 22050, 16).left(14)) + data);
  QTest::newRow("compressed (IMA ADPCM)") << Riff(Chunk("fmt ", Fmt(0x11, 1, 22050, 4)) + data);
  QTest::newRow("24-bit PCM") << Riff(Chunk("fmt ", Fmt(1, 1, 22050, 24)) + data);
  QTest::newRow("64-bit float") << Riff(Chunk("fmt ", Fmt(3, 1, 22050, 64)) + data);
  QTest::newRow("extensible naming a compressed format")
      << Riff(Chunk("fmt ", ExtensibleFmt(2, 1, 22050, 16)) + data);
  QTest::newRow("no channels") << Riff(Chunk("fmt ", Fmt(1, 0, 22050, 16)) + data);
  QTest::newRow("no rate") << Riff(Chunk("fmt ", Fmt(1, 1, 0, 16)) + data);
  QTest::newRow("no whole frame") << Riff(fmt + Chunk("data", QByteArray(1, '\x7f')));
}

void QtServicesTest::notAWaveIsRefused() {
  QFETCH(QByteArray, file);
  QVERIFY(!ParseWave(file).has_value());
}

// The game's own waves can be played, and the laser is over before the explosion would be.
void QtServicesTest::gameWavesAreReadable() {
  std::vector<double> seconds;
  for (const char* name : {"laser.wav", "esplosi.wav"}) {
    const QString path = QFINDTESTDATA(QStringLiteral("../../assets/") + QString::fromLatin1(name));
    QVERIFY2(!path.isEmpty(), name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::optional<Wave> wave = ParseWave(bytes);
    QVERIFY2(wave.has_value(), name);
    QVERIFY(wave->format.isValid());
    QVERIFY(bytes.contains(wave->samples));
    seconds.push_back(
        static_cast<double>(wave->format.durationForBytes(static_cast<qint32>(wave->samples.size()))) / 1e6);
  }
  QVERIFY2(seconds[0] < seconds[1], qPrintable(QStringLiteral("%1 s, %2 s").arg(seconds[0]).arg(seconds[1])));
}

void QtServicesTest::tickTimerFiresEvery999MillisecondsOnlyWhileEnabled() {
  QtTickTimer timer;
  QSignalSpy fired(&timer, &QtTickTimer::Fired);
  QCOMPARE(timer.Value(), 0.0);
  QVERIFY(!fired.wait(1300));  // never enabled

  QElapsedTimer clock;
  timer.Enable();
  clock.start();
  QVERIFY(fired.wait(3000));
  // A busy machine may deliver it late, never early.
  QVERIFY2(clock.elapsed() >= 990 && clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
  QVERIFY(timer.Value() >= 990.0);

  timer.Disable();
  fired.clear();
  QVERIFY(!fired.wait(1300));
}

// The clock goes on while the child reads a box (docs/quirks.md): the ticks come inside the box's own event
// loop, and the box stays until it is answered.
void QtServicesTest::tickTimerFiresWhileABoxIsOpen() {
  QtDialogs dialogs("Vellatro");
  QtTickTimer timer;
  int firedWhileOpen = 0;
  connect(&timer, &QtTickTimer::Fired, &timer, [&firedWhileOpen] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box != nullptr && ++firedWhileOpen == 2) box->button(QMessageBox::Ok)->click();
  });
  // Should the ticks not come, the box goes all the same and the count below fails.
  QTimer guard;
  guard.setSingleShot(true);
  connect(&guard, &QTimer::timeout, [] {
    if (QWidget* box = QApplication::activeModalWidget()) box->hide();
  });
  guard.start(10000);
  timer.Enable();
  dialogs.MessageBox("Hai sbagliato", BoxStyle::Critical, "Hai perso 3 punti");
  timer.Disable();
  QCOMPARE(firedWhileOpen, 2);
  QVERIFY(guard.isActive());
}

// A package that lost its sound module, or a module that cannot load, leaves a game without sound, never
// without a game: the folders are looked through once, and nothing is played.
void QtServicesTest::withoutItsModuleTheGamePlaysSilent() {
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  Write(folder.filePath(QStringLiteral("vellatro-sound.so")), QByteArray("not a library"));
  QTemporaryDir empty;
  QVERIFY(empty.isValid());
  DeferredSound sound(folder.path(), {"laser.wav"}, {empty.path(), folder.path()});
  QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Vellatro: suoni non disponibili ")));
  QVERIFY(!sound.Load());
  sound.PlayWave(folder.filePath(QStringLiteral("laser.wav")).toStdString());
  QVERIFY(!sound.Load());
}

// Through a real sound server, recorded, with the module the program loads: every play of a sound is heard
// whole, the tenth as the first; a missing or unreadable file plays nothing; a new sound cuts the one playing
// instead of mixing with it; and once a sound has played out its stream is given back.
void QtServicesTest::soundsAreHeardWholeEveryTimeOneAtATime() {
  for (const char* tool : {"pulseaudio", "pactl", "parec"}) {
    if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
      QSKIP(qPrintable(QStringLiteral("%1 is missing: run scripts/install-deps.sh desktop-tests").arg(tool)));
    }
  }
  QTemporaryDir folder;
  QVERIFY(folder.isValid());
  PrivateSoundServer server(folder.path());
  QVERIFY2(server.Ready(), "the private PulseAudio server did not start");
  const QString shortWave = folder.filePath(QStringLiteral("laser.wav"));
  const QString longWave = folder.filePath(QStringLiteral("esplosi.wav"));
  const QString unreadable = folder.filePath(QStringLiteral("rotto.wav"));
  Write(shortWave, ToneWave(880, 0.3, 0.5));
  Write(longWave, ToneWave(440, 0.9, 0.5));
  Write(unreadable, QByteArray("RIFF") + Le32(4000) + QByteArray("WAVE") + QByteArray(4000, '\x55'));
  if (QTest::currentTestFailed()) return;
  QVERIFY(server.StartRecording());
  // Qt's PulseAudio engine connects once per process, on the first sound: nothing in this program has
  // played one yet.
  const QByteArray savedServer = qgetenv("PULSE_SERVER");
  const bool serverWasSet = qEnvironmentVariableIsSet("PULSE_SERVER");
  const auto restore = qScopeGuard([&] {
    if (serverWasSet) {
      qputenv("PULSE_SERVER", savedServer);
    } else {
      qunsetenv("PULSE_SERVER");
    }
  });
  qputenv("PULSE_SERVER", server.Address().toUtf8());

  DeferredSound sound(folder.path(), {}, {QStringLiteral(VELLATRO_SOUND_MODULE_BUILT)});
  QVERIFY(sound.Load());
  for (int i = 0; i < 10; ++i) {
    sound.PlayWave(shortWave.toStdString());
    QTest::qWait(600);
  }
  sound.PlayWave(folder.filePath(QStringLiteral("assente.wav")).toStdString());
  QTest::qWait(600);
  sound.PlayWave(unreadable.toStdString());
  QTest::qWait(600);
  sound.PlayWave(longWave.toStdString());
  QTest::qWait(300);
  sound.PlayWave(shortWave.toStdString());
  QTRY_COMPARE_WITH_TIMEOUT(server.Streams("sink-inputs"), 0, 5000);
  const QByteArray recording = server.StopRecording();

  const std::vector<Burst> bursts = BurstsIn(recording, PrivateSoundServer::kRecordRate);
  const QString heard = Describe(bursts);
  QVERIFY2(bursts.size() == 11, qPrintable(heard));
  for (std::size_t i = 0; i < 10; ++i) {
    QVERIFY2(bursts[i].length >= 0.28 && bursts[i].length <= 0.33, qPrintable(heard));
  }
  // 0.3 s of the long tone, then the short one whole, and never both at once: two tones together would peak
  // near full scale.
  QVERIFY2(bursts[10].length >= 0.55 && bursts[10].length <= 0.7, qPrintable(heard));
  QVERIFY2(bursts[10].peak < 0.6, qPrintable(heard));
}

}  // namespace vellatro

QTEST_MAIN(vellatro::QtServicesTest)
