// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_store.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <memory>
#include <optional>

namespace vellatro {

namespace {

FileResult Failure(std::error_code error) { return {false, error}; }

// A network home may answer "no such file" for a moment while another computer renames over it: a file is
// absent only when a second look agrees.
constexpr int kSecondLookMs = 50;

FileLook LookAt(FileStore& files, const std::string& path, std::int64_t deadline = kNoLeaseEnd) {
  FileLook look = RetryTransient(
      files, [&] { return files.Look(path); }, deadline);
  if (!look.result.Failed(FileFault::Absent)) return look;
  files.Pause(kSecondLookMs);
  return RetryTransient(
      files, [&] { return files.Look(path); }, deadline);
}

// What stands at path, when it cannot be a record file: a failure to look counts, since only a file known
// to be absent may be made anew.
std::optional<FileResult> NotARecordFile(const FileLook& look) {
  if (look.result.Failed(FileFault::Absent)) return std::nullopt;
  if (!look.result.ok) return look.result;
  if (look.kind == FileKind::Folder) return Failure(std::make_error_code(std::errc::is_a_directory));
  if (look.kind != FileKind::Regular) return Failure(FileError::NotAFile);
  return std::nullopt;
}

// The file's raw bytes, refused beyond limit. Absent only when the looks say so: a file that a look finds
// and a read then misses was being replaced, and is looked at again; one that keeps doing so is unread.
RecordText ReadRecordBytes(FileStore& files, const std::string& path,
                           std::uint64_t limit = kMaxRecordFileBytes, std::int64_t deadline = kNoLeaseEnd) {
  RecordText tooLarge{{}, Failure(FileError::TooLargeForRecord), true};
  for (int attempt = 0; attempt < 3; ++attempt) {
    const FileLook look = LookAt(files, path, deadline);
    if (!look.result.ok) return {{}, look.result};
    if (auto wrong = NotARecordFile(look)) return {{}, *wrong};
    if (look.size > limit) return tooLarge;
    FileBytes read = RetryTransient(
        files, [&] { return files.Read(path, limit); }, deadline);
    if (read.result.Failed(FileFault::Absent)) continue;
    if (!read.result.ok) return {{}, read.result};
    // A file that grew since it was looked at is still caught.
    if (read.bytes.size() > limit) return tooLarge;
    return {std::move(read.bytes), {}};
  }
  return {{}, FileFailure(std::make_error_code(std::errc::io_error))};
}

bool InTime(FileStore& files, std::int64_t endMs) { return files.SteadyMs() < endMs; }

// Out of time: a server that answers too slowly.
FileResult Late() { return FileFailure(std::make_error_code(std::errc::timed_out)); }

// checked: a look at path under this lock has just found nothing or a record file there.
FileResult ReplaceRecordFile(FileStore& files, const std::string& path, const std::string& bytes,
                             std::int64_t endMs, bool checked = false) {
  if (!checked) {
    if (auto wrong = NotARecordFile(LookAt(files, path, endMs))) return *wrong;
  }
  if (!InTime(files, endMs)) return Late();
  return RetryTransient(
      files, [&] { return files.ReplaceFile(path, bytes); }, endMs);
}

void RemoveIfInTime(FileStore& files, const std::string& path, std::int64_t endMs) {
  // What stays behind (a pending pair already in the files, a folded game) only repeats what is there.
  if (!InTime(files, endMs)) return;
  static_cast<void>(RetryTransient(
      files, [&] { return files.Remove(path); }, endMs));
}

std::optional<long long> ScoreOf(FileStore& files, const PendingRecord& lines) {
  return StoredScore(files.FromFileText(lines.scoreLine));
}

// A file of two record lines (the pending pair, a game in the outbox); nothing when absent, and no lines
// when it does not hold two. Fails when it is there but cannot be read.
struct TwoLines {
  FileResult result;
  bool present = false;
  std::optional<PendingRecord> lines;
};

TwoLines ReadTwoLines(FileStore& files, const std::string& path, std::int64_t deadline = kNoLeaseEnd) {
  // Both lines at their largest, with their line endings.
  const RecordText read = ReadRecordBytes(files, path, 2 * kMaxRecordFileBytes, deadline);
  if (read.result.Failed(FileFault::Absent)) return {};
  if (!read.result.ok) return {read.result, true, std::nullopt};
  return {{}, true, ParsePendingRecord(read.text)};
}

bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

bool IsOutboxName(const std::string& name) {
  const std::string prefix = kOutboxPrefix;
  const std::string suffix = kOutboxSuffix;
  return name.size() > prefix.size() + suffix.size() && StartsWith(name, prefix) &&
         name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// What a crash leaves beside the record: a replace's temporary file, a lock moved aside to be taken over or
// let go.
bool IsLitterName(const std::string& name) {
  for (const char* file : {kScoreFile, kNameFile, kPendingFile, kLockFile}) {
    const std::string own = file;
    if (StartsWith(name, own + ".") || StartsWith(name, "." + own + ".")) return true;
  }
  return false;
}

struct OutboxGame {
  std::string path;
  std::optional<PendingRecord> lines;  // nothing: not a game (cut short, or not ours)
  std::optional<long long> score;
};

// Everything the record is made of, as the files hold it now.
struct RecordScan {
  std::string unreadFile;  // a file that may hold a better game and could not be read
  FileResult unreadResult;
  RecordText score;
  RecordText holder;
  TwoLines pending;
  std::vector<OutboxGame> outbox;  // the games read; one that could not be read is left out, and stays
  std::vector<std::string> litter;
  // The best game of all: the pair (or the pending pair that stands for it), or a better one waiting.
  std::optional<long long> best;
  std::optional<PendingRecord> bestLines;  // when the best is not the pair on disk
};

// locked: under the record's lock, where no other game removes a pending file.
// listed: the folder as this holder has just listed it, when it has.
RecordScan ScanRecord(FileStore& files, const RecordPaths& paths, std::int64_t deadline = kNoLeaseEnd,
                      bool locked = false, const FileNames* listedBefore = nullptr) {
  RecordScan scan;
  const auto unread = [&scan](const std::string& path, const FileResult& result) {
    scan.unreadFile = path;
    scan.unreadResult = result;
    return scan;
  };
  const FileNames listed = listedBefore != nullptr
                               ? *listedBefore
                               : RetryTransient(
                                     files, [&] { return files.List(paths.folder); }, deadline);
  const auto listedHas = [&listed](const char* name) {
    for (const std::string& found : listed.names) {
      if (found == name) return true;
    }
    return false;
  };
  // A file the folder's listing shows is not absent, whatever the looks say a moment later: a network home
  // may answer "no such file" twice while another computer renames over it.
  const auto listedYetAbsent = [&listed, &listedHas](const FileResult& result, const char* name) {
    return result.Failed(FileFault::Absent) && listed.result.ok && listedHas(name);
  };
  const FileResult vanished = FileFailure(std::make_error_code(std::errc::io_error));
  // Only a file known to be absent holds no record: one that could not be looked at may hold a better game.
  scan.score = ReadRecordBytes(files, paths.score, kMaxRecordFileBytes, deadline);
  if (listedYetAbsent(scan.score.result, kScoreFile)) return unread(paths.score, vanished);
  if (!scan.score.result.ok && !scan.score.tooLarge && !scan.score.result.Failed(FileFault::Absent)) {
    return unread(paths.score, scan.score.result);
  }
  scan.holder = ReadRecordBytes(files, paths.name, kMaxRecordFileBytes, deadline);
  if (listedYetAbsent(scan.holder.result, kNameFile)) return unread(paths.name, vanished);
  if (!scan.holder.result.ok && !scan.holder.tooLarge && !scan.holder.result.Failed(FileFault::Absent)) {
    return unread(paths.name, scan.holder.result);
  }
  if (scan.score.result.ok) scan.best = StoredScore(files.FromFileText(scan.score.text));
  // A folder that could be listed says whether a pending pair is there without a look at it.
  if (!listed.result.ok || listedHas(kPendingFile)) {
    scan.pending = ReadTwoLines(files, paths.pending, deadline);
    // Without the lock a pending file listed a moment ago may have been completed and removed since.
    if (locked && !scan.pending.present && listed.result.ok) return unread(paths.pending, vanished);
    if (!scan.pending.result.ok) return unread(paths.pending, scan.pending.result);
    if (scan.pending.lines) {
      scan.best = ScoreOf(files, *scan.pending.lines);
      scan.bestLines = scan.pending.lines;
    }
  }
  for (const std::string& name : listed.names) {
    if (IsLitterName(name)) scan.litter.push_back(paths.folder + name);
    if (!IsOutboxName(name)) continue;
    OutboxGame game{paths.folder + name, std::nullopt, std::nullopt};
    const TwoLines read = ReadTwoLines(files, game.path, deadline);
    // Folded by another meanwhile, or unreadable for now: either way it is not lost.
    if (!read.result.ok || !read.present) continue;
    game.lines = read.lines;
    if (game.lines) game.score = ScoreOf(files, *game.lines);
    if (game.score && (!scan.best || *game.score > *scan.best)) {
      scan.best = game.score;
      scan.bestLines = game.lines;
    }
    scan.outbox.push_back(std::move(game));
  }
  return scan;
}

PendingRecord LinesOf(FileStore& files, const std::string& scoreText, const std::string& name) {
  return {files.ToFileText(scoreText) + "\r\n", files.ToFileText(name) + "\r\n"};
}

// This game into the outbox, under a name of its own: no other game ever writes that file, so no lock is
// needed, and the next holder folds it into the pair.
FileResult QueueGame(FileStore& files, const RecordPaths& paths, const PendingRecord& lines,
                     std::int64_t deadline) {
  FileResult made;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const std::string own = files.NextToken();
    const std::string path =
        paths.folder + kOutboxPrefix + std::to_string(std::hash<std::string>{}(own)) + kOutboxSuffix;
    made = RetryTransient(
        files, [&] { return files.Create(path, lines.scoreLine + lines.nameLine); }, deadline);
    if (!made.Failed(FileFault::Exists)) return made;
  }
  return made;
}

// What a holder already knows of the files, under its lock: that the record files are there as record files
// or absent, and that no pending file is there.
struct Known {
  bool checked = false;
  bool noPending = false;
};

// Writes the pair by way of the pending file, each change before endMs. The pending file is the point of
// no return: once it is whole the new pair is as good as written, so nothing after it is undone. Whatever
// then stops the pair (a lease that ends, a record file that refuses it, a crash) leaves the pending file
// for the next holder to complete.
RecordWrite WritePair(FileStore& files, const RecordPaths& paths, const PendingRecord& lines,
                      std::int64_t endMs, Known known = {}) {
  // What stops the pending file (a full disk, a read-only folder) stops the score file too, so the message
  // names the file the player knows, unless something else stands in the pending file's place.
  if (!known.noPending) {
    const FileLook pendingLook = LookAt(files, paths.pending, endMs);
    if (auto wrong = NotARecordFile(pendingLook)) {
      return {*wrong, pendingLook.result.ok ? paths.pending : paths.score};
    }
  }
  if (!InTime(files, endMs)) return {Late(), paths.score, false, true};
  const FileResult pending = RetryTransient(
      files, [&] { return files.ReplaceFile(paths.pending, lines.scoreLine + lines.nameLine); }, endMs);
  if (!pending.ok) return {pending, paths.score};
  const auto stands = [&files, endMs](const FileResult& failure, const std::string& path) {
    return RecordWrite{failure, path, true, !InTime(files, endMs)};
  };
  if (!InTime(files, endMs)) return stands(Late(), paths.score);
  const FileResult score = ReplaceRecordFile(files, paths.score, lines.scoreLine, endMs, known.checked);
  if (!score.ok) return stands(score, paths.score);
  if (!InTime(files, endMs)) return stands(Late(), paths.name);
  const FileResult holder = ReplaceRecordFile(files, paths.name, lines.nameLine, endMs, known.checked);
  if (!holder.ok) return stands(holder, paths.name);
  RemoveIfInTime(files, paths.pending, endMs);
  return {};
}

// The store as an exit may use it: no call starts once its time is up, so that a server answering slowly
// cannot keep a child at the farewell. Letting go of the lock goes through the store behind it, always.
class Budgeted final : public FileStore {
 public:
  Budgeted(FileStore& files, std::int64_t endMs) : files_(files), endMs_(endMs) {}
  FileLook Look(const std::string& path) override {
    if (Over()) return {Late(), FileKind::Absent, 0, 0};
    return files_.Look(path);
  }
  FileBytes Read(const std::string& path, std::uint64_t limit) override {
    if (Over()) return {Late(), {}};
    return files_.Read(path, limit);
  }
  FileResult MakeFolder(const std::string& path) override {
    return Over() ? Late() : files_.MakeFolder(path);
  }
  FileResult Create(const std::string& path, const std::string& bytes) override {
    return Over() ? Late() : files_.Create(path, bytes);
  }
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override {
    return Over() ? Late() : files_.ReplaceFile(path, bytes);
  }
  FileResult Remove(const std::string& path) override { return Over() ? Late() : files_.Remove(path); }
  FileResult Rename(const std::string& from, const std::string& to) override {
    return Over() ? Late() : files_.Rename(from, to);
  }
  FileNames List(const std::string& folder) override {
    if (Over()) return {Late(), {}};
    return files_.List(folder);
  }
  std::unique_ptr<FileLock> Lock(const std::string& path, int waitMs, int staleMs) override {
    return files_.Lock(path, waitMs, staleMs);
  }
  void Pause(int ms) override { files_.Pause(ms); }
  std::int64_t SteadyMs() override { return files_.SteadyMs(); }
  std::string Holder() override { return files_.Holder(); }
  std::string ToFileText(const std::string& utf8) override { return files_.ToFileText(utf8); }
  std::string FromFileText(const std::string& bytes) override { return files_.FromFileText(bytes); }

 private:
  bool Over() { return files_.SteadyMs() >= endMs_; }

  FileStore& files_;
  std::int64_t endMs_;
};

// What a holder's fold did with the game that ends now, if any.
struct Fold {
  RecordSave::Outcome outcome = RecordSave::Outcome::Kept;
  std::string unreadFile;
  FileResult unreadResult;
  RecordWrite write;
  // This game beat the record as read under the lock, and the pair could not take it (the lease ended, or a
  // record file refused it): it goes to the outbox.
  bool toOutbox = false;
};

// The holder's work, each change within its lease: completes a pending pair, stores the best of the games
// waiting in the outbox and the one ending now when it beats the pair, removes what it folded, then clears
// what crashes left behind.
Fold FoldWithinLease(FileStore& files, const RecordPaths& paths, const std::optional<PendingRecord>& ending,
                     std::int64_t leaseEnd) {
  Fold fold;
  // A pair whose write was cut short is completed first, as far as the record files let it.
  FileNames listed = RetryTransient(
      files, [&] { return files.List(paths.folder); }, leaseEnd);
  const bool finishing = !listed.result.ok || std::find(listed.names.begin(), listed.names.end(),
                                                        std::string(kPendingFile)) != listed.names.end();
  const RecordWrite finished = finishing ? FinishRecordWrite(files, paths, leaseEnd) : RecordWrite{};
  if (finishing && finished.result.ok && listed.result.ok) {
    listed.names.erase(std::remove(listed.names.begin(), listed.names.end(), std::string(kPendingFile)),
                       listed.names.end());
  }
  RecordScan scan = ScanRecord(files, paths, leaseEnd, true, &listed);
  const std::optional<long long> mine = ending ? ScoreOf(files, *ending) : std::nullopt;
  const bool beats = mine && (!scan.best || *mine > *scan.best);
  if (!scan.unreadFile.empty()) {
    fold.outcome = RecordSave::Outcome::Unread;
    fold.unreadFile = scan.unreadFile;
    fold.unreadResult = scan.unreadResult;
    return fold;
  }
  if (!finished.result.ok) {
    // The pair waits in the pending file, whole: nothing is written over it.
    if (beats) {
      fold.outcome = RecordSave::Outcome::Failed;
      fold.write = finished;
      fold.toOutbox = true;
    }
    return fold;
  }
  std::optional<long long> pair =
      scan.score.result.ok ? StoredScore(files.FromFileText(scan.score.text)) : std::nullopt;
  // The best game waiting, or this one when it beats them all.
  std::optional<PendingRecord> target;
  std::optional<long long> targetScore = pair;
  for (const OutboxGame& game : scan.outbox) {
    if (game.score && (!targetScore || *game.score > *targetScore)) {
      target = game.lines;
      targetScore = game.score;
    }
  }
  if (beats) {
    target = ending;
    targetScore = mine;
  }
  if (target) {
    const RecordWrite written = WritePair(files, paths, *target, leaseEnd, {true, !scan.pending.present});
    // Once the pending file is whole the game is stored, whatever stops the pair: the next holder completes
    // it.
    const bool stored = written.result.ok || written.completedAtNextStart;
    if (!stored) {
      if (beats) {
        fold.outcome = RecordSave::Outcome::Failed;
        fold.write = written;
        fold.toOutbox = true;
      }
      return fold;
    }
    pair = targetScore;
    if (beats) fold.outcome = RecordSave::Outcome::Written;
    if (!written.result.ok) return fold;
  }
  // Folded: every game waiting is now as good as the pair or worse. One that holds no game goes too.
  for (const OutboxGame& game : scan.outbox) {
    if (!game.score || (pair && *game.score <= *pair)) RemoveIfInTime(files, game.path, leaseEnd);
  }
  if (!scan.litter.empty() && InTime(files, leaseEnd)) {
    // Only what is older than the stale time by the file server's own stamps: what a live game has just
    // moved aside carries the stamp of a fresh lock.
    const FileLook held = files.Look(paths.lock);
    for (const std::string& path : scan.litter) {
      const FileLook litter = files.Look(path);
      if (held.result.ok && litter.result.ok &&
          litter.stamp < held.stamp - std::int64_t{kRecordLockStaleMs} * 1000000) {
        RemoveIfInTime(files, path, leaseEnd);
      }
    }
  }
  return fold;
}

Fold FoldUnderLock(FileStore& files, const RecordPaths& paths, FileLock& lock,
                   const std::optional<PendingRecord>& ending, std::int64_t leaseEnd) {
  Fold fold = FoldWithinLease(files, paths, ending, leaseEnd);
  // Letting go moves the lock: past the lease that move could land after another game took it over.
  if (!InTime(files, leaseEnd)) lock.LeaveBehind();
  return fold;
}

}  // namespace

LoadedRecord LoadRecord(FileStore& files, const std::string& recordDir) {
  LoadedRecord loaded;
  const auto note = [&loaded](const std::string& path, const FileResult& result) {
    if (!result.ok) loaded.problems.push_back({path, result.error});
    return result.ok;
  };
  if (!note(recordDir, EnsureRecordDir(files, recordDir))) return loaded;
  const RecordPaths paths = RecordPathsIn(recordDir);
  {
    // A pending pair is completed, and the outbox folded, only under the lock.
    const std::unique_ptr<FileLock> lock = files.Lock(paths.lock, kRecordStartLockWaitMs, kRecordLockStaleMs);
    if (lock) {
      const Fold fold = FoldUnderLock(files, paths, *lock, std::nullopt, lock->TakenAtMs() + kRecordLeaseMs);
      if (!fold.write.result.ok) note(fold.write.failedPath, fold.write.result);
    }
  }
  note(paths.score, TouchRecordFile(files, paths.score));
  note(paths.name, TouchRecordFile(files, paths.name));
  if (!loaded.problems.empty()) return loaded;
  const RecordScan scan = ScanRecord(files, paths);
  if (!scan.unreadFile.empty()) {
    note(scan.unreadFile, scan.unreadResult);
    loaded.unreadFile = scan.unreadFile;
    return loaded;
  }
  const bool scoreRead = note(paths.score, scan.score.result);
  const bool holderRead = note(paths.name, scan.holder.result);
  if (scoreRead && holderRead) {
    loaded.scoreText = files.FromFileText(scan.score.text);
    loaded.holderText = files.FromFileText(scan.holder.text);
  }
  // A pair waiting to be completed, or a better game waiting in the outbox: it was stored after the pair.
  if (scan.bestLines) {
    loaded.scoreText = files.FromFileText(scan.bestLines->scoreLine);
    loaded.holderText = files.FromFileText(scan.bestLines->nameLine);
  }
  return loaded;
}

StoredRecord ReadStoredRecord(FileStore& files, const RecordPaths& paths) {
  const RecordScan scan = ScanRecord(files, paths);
  StoredRecord stored;
  stored.unreadFile = scan.unreadFile;
  stored.error = scan.unreadResult.error;
  if (stored.unreadFile.empty()) stored.score = scan.best;
  return stored;
}

RecordSave SaveIfBetter(FileStore& store, const RecordPaths& paths, long long score,
                        const std::string& scoreText, const std::string& name) {
  RecordSave save;
  const std::int64_t deadline = store.SteadyMs() + kRecordExitBudgetMs;
  Budgeted files(store, deadline);
  const PendingRecord mine = LinesOf(files, scoreText, name);
  const auto unread = [&save](const std::string& path, const FileResult& result) {
    save.outcome = RecordSave::Outcome::Unread;
    save.unreadFile = path;
    save.error = result.error;
    return save;
  };
  bool beatsAsRead = false;
  RecordWrite underLock;
  {
    const std::unique_ptr<FileLock> lock = files.Lock(paths.lock, kRecordLockWaitMs, kRecordLockStaleMs);
    save.locked = lock != nullptr;
    if (lock) {
      const Fold fold =
          FoldUnderLock(files, paths, *lock, mine, std::min(lock->TakenAtMs() + kRecordLeaseMs, deadline));
      if (fold.outcome == RecordSave::Outcome::Unread) return unread(fold.unreadFile, fold.unreadResult);
      if (!fold.toOutbox) {
        save.outcome = fold.outcome;
        save.write = fold.write;
        return save;
      }
      // This game beat the files as they were read under the lock a moment ago.
      beatsAsRead = true;
      underLock = fold.write;
    }
  }
  if (!beatsAsRead) {
    // No lock in time: what the files hold now, read again, never remembered.
    const RecordScan scan = ScanRecord(files, paths, deadline);
    if (!scan.unreadFile.empty()) return unread(scan.unreadFile, scan.unreadResult);
    if (scan.best && score <= *scan.best) {
      save.outcome = RecordSave::Outcome::Kept;
      return save;
    }
  }
  const FileResult queued = QueueGame(files, paths, mine, deadline);
  if (queued.ok) {
    save.outcome = RecordSave::Outcome::Written;
    save.queued = true;
    return save;
  }
  // Never the pair without the lock: a full disk may refuse this one file while another game holds the lock
  // and writes a better one. Where no file can be made at all, the pair could not be written either.
  if (!underLock.result.ok && !underLock.late) {
    // What stopped the pair says more than the outbox's own failure.
    save.write = underLock;
  } else {
    save.write = {queued, paths.score};
  }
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
  if (look.kind != FileKind::Folder) return Failure(std::make_error_code(std::errc::not_a_directory));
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
  return ReplaceRecordFile(files, path, files.ToFileText(text) + "\r\n", kNoLeaseEnd);
}

RecordPaths RecordPathsIn(const std::string& recordDir) {
  return {recordDir, recordDir + kScoreFile, recordDir + kNameFile, recordDir + kPendingFile,
          recordDir + kLockFile};
}

RecordWrite WriteRecord(FileStore& files, const RecordPaths& paths, const std::string& scoreText,
                        const std::string& name, std::int64_t leaseEndMs) {
  return WritePair(files, paths, LinesOf(files, scoreText, name), leaseEndMs);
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

RecordWrite FinishRecordWrite(FileStore& files, const RecordPaths& paths, std::int64_t leaseEndMs) {
  const TwoLines pending = ReadTwoLines(files, paths.pending);
  if (!pending.result.ok) return {pending.result, paths.pending};
  const auto late = [&paths] { return RecordWrite{Late(), paths.score, true, true}; };
  if (pending.lines) {
    const FileResult score = ReplaceRecordFile(files, paths.score, pending.lines->scoreLine, leaseEndMs);
    if (!InTime(files, leaseEndMs) && !score.ok) return late();
    if (!score.ok) return {score, paths.score};
    const FileResult holder = ReplaceRecordFile(files, paths.name, pending.lines->nameLine, leaseEndMs);
    if (!InTime(files, leaseEndMs) && !holder.ok) return late();
    if (!holder.ok) return {holder, paths.name};
  }
  if (pending.present) RemoveIfInTime(files, paths.pending, leaseEndMs);
  return {};
}

}  // namespace vellatro
