// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_store.h"

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

namespace vellatro {

namespace fs = std::filesystem;

namespace {

fs::path PathOf(const std::string& utf8) {
  return {std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size())};
}

FileResult Failure(std::string reason) { return {false, std::move(reason)}; }

FileResult Failure(std::error_code error) { return Failure(ReasonFor(error)); }

// errno of a failed stream open, or a plain reason when the library left none.
FileResult OpenFailure() {
  if (errno != 0) return Failure(std::error_code(errno, std::generic_category()));
  return Failure("non si riesce ad aprirlo");
}

// What stands at path, when it cannot be a record file.
std::optional<FileResult> NotARecordFile(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error && error != std::errc::no_such_file_or_directory) return Failure(error);
  if (fs::is_directory(status)) return Failure("al suo posto c'è una cartella");
  if (fs::exists(status) && !fs::is_regular_file(status)) return Failure("non è un file normale");
  return std::nullopt;
}

// The file's raw bytes, refused beyond limit.
RecordText ReadRecordBytes(const fs::path& file, std::uintmax_t limit = kMaxRecordFileBytes) {
  if (auto wrong = NotARecordFile(file)) return {{}, *wrong};
  std::error_code error;
  const std::uintmax_t size = fs::file_size(file, error);
  if (error) return {{}, Failure(error)};
  RecordText tooLarge{{}, Failure("è troppo grande per essere un record (più di 64 KiB)"), true};
  if (size > limit) return tooLarge;
  errno = 0;
  std::ifstream stream(file, std::ios::binary);
  if (!stream.is_open()) return {{}, OpenFailure()};
  // Read one byte past the limit: a file that grew since its size was taken is still caught.
  std::string bytes(static_cast<std::size_t>(limit) + 1, '\0');
  stream.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (stream.bad()) return {{}, Failure("errore di lettura sul disco")};
  bytes.resize(static_cast<std::size_t>(stream.gcount()));
  if (bytes.size() > limit) return tooLarge;
  return {std::move(bytes), {}};
}

FileResult ReplaceRecordFile(FileStore& files, const std::string& path, const std::string& bytes) {
  if (auto wrong = NotARecordFile(PathOf(path))) return *wrong;
  return files.ReplaceFile(path, bytes);
}

void RemovePending(const std::string& path) {
  std::error_code ignored;  // a pending file left behind only repeats the same write at the next start
  fs::remove(PathOf(path), ignored);
}

}  // namespace

LoadedRecord LoadRecord(FileStore& files, const std::string& recordDir) {
  LoadedRecord loaded;
  const auto note = [&loaded](const std::string& path, const FileResult& result) {
    if (!result.ok) loaded.problems.push_back({path, result.reason});
    return result.ok;
  };
  if (!note(recordDir, EnsureRecordDir(recordDir))) return loaded;
  const RecordPaths paths = RecordPathsIn(recordDir);
  const RecordWrite finished = FinishRecordWrite(files, paths);
  note(finished.failedPath, finished.result);
  note(paths.score, TouchRecordFile(paths.score));
  note(paths.name, TouchRecordFile(paths.name));
  if (!loaded.problems.empty()) return loaded;
  const RecordText score = Leggifiletxt(files, paths.score);
  const RecordText holder = Leggifiletxt(files, paths.name);
  const bool scoreRead = note(paths.score, score.result);
  const bool holderRead = note(paths.name, holder.result);
  if (scoreRead && holderRead) {
    loaded.scoreText = score.text;
    loaded.holderText = holder.text;
  }
  if (!scoreRead && !score.tooLarge) loaded.unreadFile = paths.score;
  if (!holderRead && !holder.tooLarge) loaded.unreadFile = paths.name;
  return loaded;
}

StoredRecord ReadStoredRecord(FileStore& files, const RecordPaths& paths) {
  StoredRecord stored;
  for (const std::string* path : {&paths.score, &paths.name}) {
    std::error_code error;
    // Nothing there, or a folder that cannot be looked into: nothing is kept from being replaced, and a
    // write that cannot be done says so itself.
    if (!fs::exists(fs::symlink_status(PathOf(*path), error)) || error) continue;
    const RecordText read = Leggifiletxt(files, *path);
    if (!read.result.ok && !read.tooLarge) {
      stored.unreadFile = *path;
      stored.reason = read.result.reason;
      return stored;
    }
    if (path == &paths.score && read.result.ok) stored.score = StoredScore(read.text);
  }
  const fs::path pendingPath = PathOf(paths.pending);
  std::error_code error;
  if (!fs::exists(fs::symlink_status(pendingPath, error)) || error) return stored;
  const RecordText pending = ReadRecordBytes(pendingPath, 2 * kMaxRecordFileBytes);
  if (!pending.result.ok) {
    stored.unreadFile = paths.pending;
    stored.reason = pending.result.reason;
    return stored;
  }
  // One that does not hold two lines is dropped unused at start-up.
  if (const std::optional<PendingRecord> lines = ParsePendingRecord(pending.text)) {
    stored.score = StoredScore(files.FromFileText(lines->scoreLine));
  }
  return stored;
}

RecordSave SaveIfBetter(FileStore& files, const RecordPaths& paths, long long score,
                        const std::string& scoreText, const std::string& name) {
  RecordSave save;
  const std::unique_ptr<FileLock> lock = files.Lock(paths.lock, kRecordLockWaitMs, kRecordLockStaleMs);
  save.locked = lock != nullptr;
  // Under the lock no other game is writing the pair: a pending file is one cut short, completed as at
  // start-up. When it cannot be completed it is still counted below.
  if (save.locked) static_cast<void>(FinishRecordWrite(files, paths));
  const StoredRecord stored = ReadStoredRecord(files, paths);
  if (!stored.unreadFile.empty()) {
    save.outcome = RecordSave::Outcome::Unread;
    save.unreadFile = stored.unreadFile;
    save.reason = stored.reason;
    return save;
  }
  if (stored.score && score <= *stored.score) return save;
  save.write = WriteRecord(files, paths, scoreText, name);
  save.outcome = save.write.result.ok ? RecordSave::Outcome::Written : RecordSave::Outcome::Failed;
  return save;
}

std::string ReasonFor(std::error_code error) {
  using std::errc;
  if (error == errc::no_such_file_or_directory) return "il file o la cartella non esiste";
  if (error == errc::permission_denied || error == errc::operation_not_permitted) return "permesso negato";
  if (error == errc::read_only_file_system) return "il disco è in sola lettura";
  if (error == errc::no_space_on_device) return "il disco è pieno";
  if (error == errc::is_a_directory) return "al suo posto c'è una cartella";
  if (error == errc::not_a_directory || error == errc::file_exists) {
    return "un file occupa il posto di una cartella";
  }
  if (error == errc::file_too_large) return "il file è troppo grande";
  if (error == errc::filename_too_long) return "il percorso è troppo lungo";
  if (error == errc::io_error) return "errore di lettura o scrittura sul disco";
  if (error == errc::too_many_files_open || error == errc::too_many_files_open_in_system) {
    return "troppi file aperti";
  }
  return "errore di sistema n. " + std::to_string(error.value());
}

std::optional<long long> StoredScore(std::string_view recordText) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!recordText.empty() && isSpace(recordText.front())) recordText.remove_prefix(1);
  while (!recordText.empty() && isSpace(recordText.back())) recordText.remove_suffix(1);
  if (recordText.empty()) return std::nullopt;
  long long value = 0;
  const char* first = recordText.data();
  const char* last = first + recordText.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::string GetSystemDir(const std::string& folder) {
  if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\')) return folder;
  return folder + static_cast<char>(fs::path::preferred_separator);
}

FileResult EnsureRecordDir(const std::string& dir) {
  const fs::path path = PathOf(dir);
  std::error_code error;
  fs::create_directories(path, error);
  if (error) return Failure(error);
  if (!fs::is_directory(path, error)) return Failure("un file occupa il posto di una cartella");
  return {};
}

FileResult TouchRecordFile(const std::string& path) {
  const fs::path file = PathOf(path);
  if (auto wrong = NotARecordFile(file)) return *wrong;
  // Opening an existing file to append would fail on a read-only record that can still be shown.
  std::error_code error;
  if (fs::exists(file, error)) return {};
  errno = 0;
  std::ofstream stream(file, std::ios::app | std::ios::binary);
  if (!stream.is_open()) return OpenFailure();
  return {};
}

RecordText Leggifiletxt(FileStore& files, const std::string& nomefile) {
  RecordText read = ReadRecordBytes(PathOf(nomefile));
  if (read.result.ok) read.text = files.FromFileText(read.text);
  return read;
}

FileResult WriteRecordLine(FileStore& files, const std::string& path, const std::string& text) {
  return ReplaceRecordFile(files, path, files.ToFileText(text) + "\r\n");
}

RecordPaths RecordPathsIn(const std::string& recordDir) {
  return {recordDir + kScoreFile, recordDir + kNameFile, recordDir + kPendingFile, recordDir + kLockFile};
}

RecordWrite WriteRecord(FileStore& files, const RecordPaths& paths, const std::string& scoreText,
                        const std::string& name) {
  // The old score's bytes, to put back should the name fail.
  const RecordText oldScore = ReadRecordBytes(PathOf(paths.score));
  const std::string scoreLine = files.ToFileText(scoreText) + "\r\n";
  const std::string nameLine = files.ToFileText(name) + "\r\n";
  // The pending file is the point of no return: once it is whole, the new pair is as good as written.
  // What stops it (a full disk, a read-only folder) stops the score file too, so the message names the
  // file the player knows, unless something else stands in the pending file's place.
  const fs::path pendingPath = PathOf(paths.pending);
  if (auto wrong = NotARecordFile(pendingPath)) {
    std::error_code error;
    return {*wrong, fs::exists(fs::symlink_status(pendingPath, error)) ? paths.pending : paths.score};
  }
  const FileResult pending = files.ReplaceFile(paths.pending, scoreLine + nameLine);
  if (!pending.ok) return {pending, paths.score};
  const FileResult score = ReplaceRecordFile(files, paths.score, scoreLine);
  if (!score.ok) {
    RemovePending(paths.pending);
    return {score, paths.score};
  }
  const FileResult holder = ReplaceRecordFile(files, paths.name, nameLine);
  if (!holder.ok) {
    const bool restored = oldScore.result.ok && files.ReplaceFile(paths.score, oldScore.text).ok;
    if (restored) RemovePending(paths.pending);
    return {holder, paths.name, !restored};
  }
  RemovePending(paths.pending);
  return {};
}

std::optional<PendingRecord> ParsePendingRecord(std::string_view bytes) {
  const std::size_t first = bytes.find("\r\n");
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = bytes.find("\r\n", first + 2);
  if (second == std::string_view::npos || second + 2 != bytes.size()) return std::nullopt;
  const std::string_view scoreLine = bytes.substr(0, first + 2);
  const std::string_view nameLine = bytes.substr(first + 2);
  // A line ending split across the two lines would give a third line once written.
  const auto oneLine = [](std::string_view line) {
    return line.substr(0, line.size() - 2).find_first_of("\r\n") == std::string_view::npos;
  };
  if (!oneLine(scoreLine) || !oneLine(nameLine)) return std::nullopt;
  return PendingRecord{std::string(scoreLine), std::string(nameLine)};
}

RecordWrite FinishRecordWrite(FileStore& files, const RecordPaths& paths) {
  const fs::path pendingPath = PathOf(paths.pending);
  std::error_code error;
  // A folder that cannot be looked into is reported by the record files themselves.
  if (!fs::exists(fs::symlink_status(pendingPath, error)) || error) return {};
  // Both lines at their largest, with their line endings.
  const RecordText pending = ReadRecordBytes(pendingPath, 2 * kMaxRecordFileBytes);
  if (!pending.result.ok) return {pending.result, paths.pending};
  if (const std::optional<PendingRecord> lines = ParsePendingRecord(pending.text)) {
    const FileResult score = ReplaceRecordFile(files, paths.score, lines->scoreLine);
    if (!score.ok) return {score, paths.score};
    const FileResult holder = ReplaceRecordFile(files, paths.name, lines->nameLine);
    if (!holder.ok) return {holder, paths.name};
  }
  RemovePending(paths.pending);
  return {};
}

}  // namespace vellatro
