// SPDX-License-Identifier: GPL-3.0-or-later
// Several games of one player ending at the same moment, round after round: one process per game, each
// running the exit's step on the record (SaveIfBetter with the system's store) as the game does, never the
// whole game. Every round each game has a score above the record, a different one; the processes wait for
// one another before the step (so they end at the same moment) and after it, and then each checks that the
// record is the round's best score and that both files belong to that game.
//
// Usage: record_race_driver RECORD_FOLDER MEETING_FOLDER GAMES ME ROUNDS
// Exit status 0 when every round kept the best game; 1, with the round and what was found, when one did not.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>

#include "records/record_store.h"
#include "tests/support/system_file_store.h"

namespace {

namespace fs = std::filesystem;
using vellatro::RecordPaths;

std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string NameFor(long long score) { return "giocatore " + std::to_string(score); }

// Marks this game at the meeting point STEP of the round and waits there for all the others; false when
// another game has failed or the others never came.
bool Meet(const fs::path& meeting, const std::string& step, int round, int games, int me) {
  const std::string prefix = step + "-" + std::to_string(round) + "-";
  std::ofstream(meeting / (prefix + std::to_string(me))).put('.');
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  for (int other = 0; other < games;) {
    if (fs::exists(meeting / "fallito")) return false;
    if (fs::exists(meeting / (prefix + std::to_string(other)))) {
      ++other;
      continue;
    }
    if (std::chrono::steady_clock::now() > giveUp) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

int Fail(const fs::path& meeting, int me, int round, const std::string& what) {
  std::ofstream(meeting / "fallito", std::ios::app)
      << "gioco " << me << ", turno " << round << ": " << what << "\n";
  std::cerr << "record race: game " << me << ", round " << round << ": " << what << "\n";
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 6) {
    std::cerr << "usage: record_race_driver RECORD_FOLDER MEETING_FOLDER GAMES ME ROUNDS\n";
    return 2;
  }
  const std::string folder = vellatro::GetSystemDir(argv[1]);
  const fs::path meeting = argv[2];
  const int games = std::stoi(argv[3]);
  const int me = std::stoi(argv[4]);
  const int rounds = std::stoi(argv[5]);
  vellatro::testing::SystemFileStore files;
  const RecordPaths paths = vellatro::RecordPathsIn(folder);
  int locked = 0;
  int written = 0;
  for (int round = 1; round <= rounds; ++round) {
    // Every score of the round beats the last round's best; which game has the best one changes each round.
    const long long best = static_cast<long long>(round) * games + games - 1;
    const long long score = static_cast<long long>(round) * games + (me + round * round) % games;
    if (!Meet(meeting, "pronti", round, games, me)) return Fail(meeting, me, round, "the others never came");
    const vellatro::RecordSave save =
        vellatro::SaveIfBetter(files, paths, score, std::to_string(score), NameFor(score));
    locked += save.locked ? 1 : 0;
    if (save.outcome == vellatro::RecordSave::Outcome::Written) ++written;
    if (save.outcome == vellatro::RecordSave::Outcome::Unread ||
        save.outcome == vellatro::RecordSave::Outcome::Failed) {
      return Fail(meeting, me, round, "the record could not be read or written");
    }
    if (!Meet(meeting, "fatto", round, games, me))
      return Fail(meeting, me, round, "the others never finished");
    const std::string scoreFile = Bytes(paths.score);
    const std::string nameFile = Bytes(paths.name);
    if (scoreFile != std::to_string(best) + "\r\n") {
      return Fail(meeting, me, round, "the record is \"" + scoreFile + "\", not " + std::to_string(best));
    }
    if (nameFile != NameFor(best) + "\r\n") {
      return Fail(meeting, me, round, "the name file is \"" + nameFile + "\", not the best game's");
    }
    if (fs::exists(paths.pending) || fs::exists(paths.lock)) {
      return Fail(meeting, me, round, "a pending or lock file was left behind");
    }
    if (!Meet(meeting, "visto", round, games, me)) return Fail(meeting, me, round, "the others never looked");
  }
  std::cout << "record race: game " << me << " played " << rounds << " rounds, the lock had in " << locked
            << ", stored " << written << " times\n";
  return 0;
}
