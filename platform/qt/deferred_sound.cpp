// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/deferred_sound.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibrary>
#include <utility>

#include "platform/qt/qt_services.h"

namespace vellatro {
namespace {

constexpr char kModuleFile[] = "vellatro-sound.so";

}  // namespace

// The program's own folder is searched first, then the configured folder taken relative to it.
QStringList SoundModuleFolders(const QString& appFolder) {
  // The install puts the program one folder under the prefix (games/) and the module in the library folder.
  return {appFolder, QDir::cleanPath(QDir(appFolder).filePath(QStringLiteral(VELLATRO_SOUND_MODULE_DIR)))};
}

DeferredSound::DeferredSound(QString appFolder, std::vector<std::string> preloaded, QStringList moduleFolders)
    : appFolder_(std::move(appFolder)),
      preloaded_(std::move(preloaded)),
      moduleFolders_(std::move(moduleFolders)) {}

DeferredSound::~DeferredSound() { QObject::disconnect(onFocus_); }

void DeferredSound::LoadOnceFocused() {
  // The connection is kept so that a direct Load or the destructor can cancel the pending load.
  onFocus_ = OnceAWindowHasTheFocus(qGuiApp, [this] { Load(); });
}

bool DeferredSound::Load() {
  if (tried_) return sound_ != nullptr;
  // Set before trying, so a failed load is neither retried nor warned about twice; later calls
  // only report whether a sound unit exists.
  tried_ = true;
  QObject::disconnect(onFocus_);
  QStringList errors;
  for (const QString& folder : moduleFolders_) {
    const QString file = QDir(folder).filePath(QString::fromLatin1(kModuleFile));
    // A missing file is skipped without comment; a file that lacks the symbol has its error added
    // to the warning.
    if (!QFileInfo::exists(file)) continue;
    // Never unloaded: the sound unit it made lives until the program ends.
    QLibrary module(file);
    auto make = reinterpret_cast<MakeSoundFunction>(module.resolve(kMakeSoundSymbol));
    if (make == nullptr) {
      errors << module.errorString();
      continue;
    }
    // The first folder whose module resolves wins, and later folders are not tried.
    sound_.reset(make(appFolder_, preloaded_));
    return true;
  }
  qWarning("Vellatro: suoni non disponibili (%s non trovato o non caricabile in %s)%s%s", kModuleFile,
           qUtf8Printable(moduleFolders_.join(QStringLiteral(", "))), errors.isEmpty() ? "" : ": ",
           qUtf8Printable(errors.join(QStringLiteral("; "))));
  return false;
}

void DeferredSound::PlayWave(const std::string& path) {
  // Without a module, the wave is silently not played.
  if (Load()) sound_->PlayWave(path);
}

}  // namespace vellatro
