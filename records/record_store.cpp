// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_store.h"

#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>

namespace vellatro {

namespace {

FileResult Failure(std::string reason) { return {false, std::move(reason)}; }

// A network home may answer "no such file" for a moment while another computer renames over it: a file is
// absent only when a second look agrees.
constexpr int kSecondLookMs = 50;

FileLook LookAt(FileStore& files, const std::string& path) {
  FileLook look = RetryTransient(files, [&] { return files.Look(path); });
  if (!look.result.Failed(FileFault::Absent)) return look;
  files.Pause(kSecondLookMs);
  return RetryTransient(files, [&] { return files.Look(path); });
}

// What stands at path, when it cannot be a record file: a failure to look counts, since only a file known
// to be absent may be made anew.
std::optional<FileResult> NotARecordFile(const FileLook& look) {
  if (look.result.Failed(FileFault::Absent)) return std::nullopt;
  if (!look.result.ok) return look.result;
  if (look.kind == FileKind::Folder) return Failure("al suo posto c'è una cartella");
  if (look.kind != FileKind::Regular) return Failure("non è un file normale");
  return std::nullopt;
}

std::optional<FileResult> NotARecordFile(FileStore& files, const std::string& path) {
  return NotARecordFile(LookAt(files, path));
}

// The file's raw bytes, refused beyond limit. Absent only when there is no such file.
RecordText ReadRecordBytes(FileStore& files, const std::string& path,
                           std::uint64_t limit = kMaxRecordFileBytes) {
  RecordText tooLarge{{}, Failure("è troppo grande per essere un record (più di 64 KiB)"), true};
  for (int attempt = 0;; ++attempt) {
    const FileLook look = LookAt(files, path);
    if (!look.result.ok) return {{}, look.result};
    if (auto wrong = NotARecordFile(look)) return {{}, *wrong};
    if (look.size > limit) return tooLarge;
    FileBytes read = RetryTransient(files, [&] { return files.Read(path, limit); });
    // Gone between the look and the read: replaced by another game, or a network home's moment of doubt.
    if (read.result.Failed(FileFault::Absent) && attempt == 0) continue;
    if (!read.result.ok) return {{}, read.result};
    // A file that grew since it was looked at is still caught.
    if (read.bytes.size() > limit) return tooLarge;
    return {std::move(read.bytes), {}};
  }
}

FileResult ReplaceRecordFile(FileStore& files, const std::string& path, const std::string& bytes) {
  if (auto wrong = NotARecordFile(files, path)) return *wrong;
  return RetryTransient(files, [&] { return files.ReplaceFile(path, bytes); });
}

void RemovePending(FileStore& files, const std::string& path) {
  // A pending file left behind only repeats the same write at the next start.
  static_cast<void>(RetryTransient(files, [&] { return files.Remove(path); }));
}

// The pending file's two lines; nothing when there is no pending file or it does not hold two lines (such
// a one is dropped unused). Fails when it is there but cannot be read.
struct PendingRead {
  FileResult result;
  bool present = false;
  std::optional<PendingRecord> lines;
};

PendingRead ReadPending(FileStore& files, const std::string& path) {
  // Both lines at their largest, with their line endings.
  const RecordText pending = ReadRecordBytes(files, path, 2 * kMaxRecordFileBytes);
  if (pending.result.Failed(FileFault::Absent)) return {};
  if (!pending.result.ok) return {pending.result, true, std::nullopt};
  return {{}, true, ParsePendingRecord(pending.text)};
}

}  // namespace

LoadedRecord LoadRecord(FileStore& files, const std::string& recordDir) {
  LoadedRecord loaded;
  const auto note = [&loaded](const std::string& path, const FileResult& result) {
    if (!result.ok) loaded.problems.push_back({path, result.reason});
    return result.ok;
  };
  if (!note(recordDir, EnsureRecordDir(files, recordDir))) return loaded;
  const RecordPaths paths = RecordPathsIn(recordDir);
  // A pending pair is completed only under the lock: without it, another game's exit may be writing it.
  const std::unique_ptr<FileLock> lock = files.Lock(paths.lock, kRecordLockWaitMs, kRecordLockStaleMs);
  if (lock) {
    const RecordWrite finished = FinishRecordWrite(files, paths);
    note(finished.failedPath, finished.result);
  }
  note(paths.score, TouchRecordFile(files, paths.score));
  note(paths.name, TouchRecordFile(files, paths.name));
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
  if (!lock && loaded.unreadFile.empty()) {
    // Left for a later exit or start-up to complete, but counted now: its game was stored after the pair.
    const PendingRead pending = ReadPending(files, paths.pending);
    if (!note(paths.pending, pending.result)) {
      loaded.unreadFile = paths.pending;
      loaded.scoreText.clear();
      loaded.holderText.clear();
    } else if (pending.lines) {
      loaded.scoreText = files.FromFileText(pending.lines->scoreLine);
      loaded.holderText = files.FromFileText(pending.lines->nameLine);
    }
  }
  return loaded;
}

StoredRecord ReadStoredRecord(FileStore& files, const RecordPaths& paths) {
  StoredRecord stored;
  const auto unread = [&stored](const std::string& path, const FileResult& result) {
    stored.unreadFile = path;
    stored.reason = result.reason;
    return stored;
  };
  for (const std::string* path : {&paths.score, &paths.name}) {
    // Only a file known to be absent holds no record: one that could not be looked at may hold a better game.
    const RecordText read = Leggifiletxt(files, *path);
    if (read.result.Failed(FileFault::Absent)) continue;
    if (!read.result.ok && !read.tooLarge) return unread(*path, read.result);
    if (path == &paths.score && read.result.ok) stored.score = StoredScore(read.text);
  }
  const PendingRead pending = ReadPending(files, paths.pending);
  if (!pending.result.ok) return unread(paths.pending, pending.result);
  if (pending.lines) stored.score = StoredScore(files.FromFileText(pending.lines->scoreLine));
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
#ifdef _WIN32
  return folder + '\\';
#else
  return folder + '/';
#endif
}

FileResult EnsureRecordDir(FileStore& files, const std::string& dir) {
  FileResult made = RetryTransient(files, [&] { return files.MakeFolder(dir); });
  if (!made.ok) return made;
  const FileLook look = LookAt(files, dir);
  if (!look.result.ok) return look.result;
  if (look.kind != FileKind::Folder) return Failure("un file occupa il posto di una cartella");
  return {};
}

FileResult TouchRecordFile(FileStore& files, const std::string& path) {
  const FileLook look = LookAt(files, path);
  if (auto wrong = NotARecordFile(look)) return *wrong;
  // Opening an existing file to append would fail on a read-only record that can still be shown.
  if (look.result.ok) return {};
  FileResult made = RetryTransient(files, [&] { return files.Create(path, {}); });
  // Another game made it in the meantime.
  if (made.Failed(FileFault::Exists)) return {};
  return made;
}

RecordText Leggifiletxt(FileStore& files, const std::string& nomefile) {
  RecordText read = ReadRecordBytes(files, nomefile);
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
  const RecordText oldScore = ReadRecordBytes(files, paths.score);
  const std::string scoreLine = files.ToFileText(scoreText) + "\r\n";
  const std::string nameLine = files.ToFileText(name) + "\r\n";
  // The pending file is the point of no return: once it is whole, the new pair is as good as written.
  // What stops it (a full disk, a read-only folder) stops the score file too, so the message names the
  // file the player knows, unless something else stands in the pending file's place.
  const FileLook pendingLook = LookAt(files, paths.pending);
  if (auto wrong = NotARecordFile(pendingLook)) {
    return {*wrong, pendingLook.result.ok ? paths.pending : paths.score};
  }
  const FileResult pending =
      RetryTransient(files, [&] { return files.ReplaceFile(paths.pending, scoreLine + nameLine); });
  if (!pending.ok) return {pending, paths.score};
  const FileResult score = ReplaceRecordFile(files, paths.score, scoreLine);
  if (!score.ok) {
    RemovePending(files, paths.pending);
    return {score, paths.score};
  }
  const FileResult holder = ReplaceRecordFile(files, paths.name, nameLine);
  if (!holder.ok) {
    const bool restored = oldScore.result.ok && RetryTransient(files, [&] {
                                                  return files.ReplaceFile(paths.score, oldScore.text);
                                                }).ok;
    if (restored) RemovePending(files, paths.pending);
    return {holder, paths.name, !restored};
  }
  RemovePending(files, paths.pending);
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
  const PendingRead pending = ReadPending(files, paths.pending);
  if (!pending.result.ok) return {pending.result, paths.pending};
  if (pending.lines) {
    const FileResult score = ReplaceRecordFile(files, paths.score, pending.lines->scoreLine);
    if (!score.ok) return {score, paths.score};
    const FileResult holder = ReplaceRecordFile(files, paths.name, pending.lines->nameLine);
    if (!holder.ok) return {holder, paths.name};
  }
  if (pending.present) RemovePending(files, paths.pending);
  return {};
}

}  // namespace vellatro
