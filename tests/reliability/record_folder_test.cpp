// SPDX-License-Identifier: GPL-3.0-or-later
// Runs as an ordinary user: root would read and write through every permission below.

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "tests/reliability/whole_game.h"
#include "tests/support/case_name.h"

namespace vellatro::testing {
namespace {

using Spoil = std::function<void(const fs::path& folder)>;

// A row of the spoilt-folder table: how the record folder is spoilt before start-up and,
// optionally, during the game, and which fragment the start-up and exit boxes must each contain.
struct FolderCase {
  const char* name;
  // Called unconditionally at start-up, so every row must supply it, even a row that spoils
  // nothing until later.
  Spoil beforeStart;
  const char* startProblem;  // in the start-up box; nullptr: no box and the stored record shows
  Spoil beforeExit;          // nullptr: nothing happens during the game
  const char* exitProblem;   // in the exit box; nullptr: the better game is stored
  // The better game is stored in the pending pair, which a record file refused to take in: it stands for the
  // pair, whole, until a later holder can complete it.
  bool pendingStands = false;
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const FolderCase& row, std::ostream* out) { *out << row.name; }

class RecordFolderTest : public WholeGameFixture, public ::testing::WithParamInterface<FolderCase> {};

// The player always sees why, in Italian; the game always goes on and ends; and the exit either stores
// the better game whole or leaves every file exactly as it found it.
TEST_P(RecordFolderTest, TheGameGoesOnAndTheRecordIsNeverLost) {
  const FolderCase& row = GetParam();
  row.beforeStart(Folder());
  // Snapshot of every file under the home before the game reads anything; when start-up succeeds,
  // the shown record must equal these stored bytes.
  const auto stored = Tree(home.Path());
  dialogs.typedName = "Ada";
  game.StartGame();
  if (row.startProblem != nullptr) {
    const std::string box = BoxStartingWith("Non riesco a leggere il record:");
    EXPECT_NE(box.find(row.startProblem), std::string::npos) << box;
    EXPECT_NE(box.find("Si gioca lo stesso, partendo senza record."), std::string::npos) << box;
    // A record that cannot be read leaves the game with no score to beat, so any finished game
    // counts as better.
    EXPECT_EQ(game.State().recordScoreText, "");
  } else {
    EXPECT_EQ(BoxStartingWith("Non riesco"), "");
    EXPECT_EQ(game.State().recordScoreText, stored.at("share/Vellatro/aparidrop.txt").second);
    EXPECT_EQ(game.State().recordHolderText, stored.at("share/Vellatro/paridrop.txt").second);
  }
  ExpectUnderWay(game);

  // Five beats the stored score of 4 that Store writes, so every row reaches the exit with a
  // better game to save.
  PlayTo(5);
  if (row.beforeExit) row.beforeExit(Folder());
  // Taken after beforeExit has spoilt the folder but before the exit, so the final comparison
  // judges only what the exit itself did to the disk.
  auto expected = Tree(home.Path());
  game.ExitGame();
  // Whatever failed, the program still ends, exactly once, and ending is the last thing logged.
  EXPECT_EQ(log.back(), "end");
  EXPECT_EQ(terminator.ends, 1);
  if (row.exitProblem != nullptr) {
    const std::string box = BoxStartingWith("Non riesco a salvare il tuo record nel file ");
    EXPECT_NE(box.find(row.exitProblem), std::string::npos) << box;
    EXPECT_NE(box.find("Il record di prima resta com'era."), std::string::npos) << box;
    EXPECT_EQ(BoxStartingWith("Ok ho registrato"), "");
  } else if (row.pendingStands) {
    // The player is told the record was saved even though a record file kept its read-only bytes,
    // because the pending file carries the pair.
    EXPECT_NE(BoxStartingWith("Ok ho registrato il tuo record"), "");
    const auto after = Tree(home.Path());
    ASSERT_EQ(after.count("share/Vellatro/record-in-scrittura.txt"), 1U);
    // Score line, then name line, each ending in CRLF.
    EXPECT_EQ(after.at("share/Vellatro/record-in-scrittura.txt").second, "5\r\nAda\r\n");
    // The refused name file keeps both its permissions and its bytes.
    EXPECT_EQ(after.at("share/Vellatro/paridrop.txt"), expected.at("share/Vellatro/paridrop.txt"));
    return;
  } else {
    EXPECT_NE(BoxStartingWith("Ok ho registrato il tuo record"), "");
    // On a clean exit only the two record files may differ, holding 5 and Ada with CRLF; a pending
    // file left behind would add an entry and break the equality below.
    expected["share/Vellatro/aparidrop.txt"].second = "5\r\n";
    expected["share/Vellatro/paridrop.txt"].second = "Ada\r\n";
  }
  EXPECT_EQ(Tree(home.Path()), expected) << "no file other than the record changed, none was left behind";
}

// Lays down a record of 4 held by Luca, creating the folder and any missing parents first.
void Store(const fs::path& folder) {
  fs::create_directories(folder);
  GameFixture::WriteBytes((folder / "aparidrop.txt").string(), "4\r\n");
  GameFixture::WriteBytes((folder / "paridrop.txt").string(), "Luca\r\n");
}

// An empty file name spoils the folder itself instead of a file inside it.
Spoil StoreThenChmod(const char* file, fs::perms perms) {
  return [file, perms](const fs::path& folder) {
    Store(folder);
    // For example, StoreThenChmod("", kReadOnly) leaves the folder r-x for everyone: both files
    // still read, but nothing in the folder can be created, renamed or removed.
    fs::permissions(*file == '\0' ? folder : folder / file, perms);
  };
}

// Octal 0555: everyone may list and enter, nobody may write.
constexpr auto kReadOnly = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                           fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;

INSTANTIATE_TEST_SUITE_P(
    Spoilt, RecordFolderTest,
    ::testing::Values(
        FolderCase{"folder_cannot_be_created",
                   [](const fs::path& folder) {
                     // Only the parent is made, and it is then shut to writing, so the game cannot
                     // create the record folder inside it.
                     fs::create_directories(folder.parent_path());
                     fs::permissions(folder.parent_path(), kReadOnly);
                   },
                   "Vellatro/: permesso negato", nullptr,
                   "Vellatro/aparidrop.txt: il file o la cartella non esiste"},
        FolderCase{
            "folder_parent_is_a_file",
            [](const fs::path& folder) { GameFixture::WriteBytes(folder.parent_path().string(), "x"); },
            "Vellatro/: un file occupa il posto di una cartella", nullptr,
            "Vellatro/aparidrop.txt: un file occupa il posto di una cartella"},
        FolderCase{"folder_read_only", StoreThenChmod("", kReadOnly), nullptr, nullptr,
                   "aparidrop.txt: permesso negato"},
        FolderCase{"folder_read_only_and_empty",
                   [](const fs::path& folder) {
                     // No record files at all, and none may be created.
                     fs::create_directories(folder);
                     fs::permissions(folder, kReadOnly);
                   },
                   "aparidrop.txt: permesso negato", nullptr, "aparidrop.txt: permesso negato"},
        FolderCase{"folder_closed_to_look_into",
                   StoreThenChmod("", fs::perms::owner_read | fs::perms::owner_write),
                   "aparidrop.txt: permesso negato", nullptr, "aparidrop.txt: permesso negato"},
        FolderCase{"folder_replaced_by_a_file_during_the_game", Store, nullptr,
                   [](const fs::path& folder) {
                     // Mid-game the whole folder vanishes and a one-byte plain file takes its
                     // name.
                     fs::remove_all(folder);
                     GameFixture::WriteBytes(folder.string(), "x");
                   },
                   "aparidrop.txt: un file occupa il posto di una cartella"},
        FolderCase{"score_file_unreadable", StoreThenChmod("aparidrop.txt", fs::perms::owner_write),
                   "aparidrop.txt: permesso negato", nullptr,
                   "aparidrop.txt: all'avvio non si poteva leggere, e non lo sostituisco senza averlo letto"},
        FolderCase{"name_file_unreadable", StoreThenChmod("paridrop.txt", fs::perms::none),
                   "paridrop.txt: permesso negato", nullptr,
                   "paridrop.txt: all'avvio non si poteva leggere, e non lo sostituisco senza averlo letto"},
        FolderCase{"score_file_read_only", StoreThenChmod("aparidrop.txt", fs::perms::owner_read), nullptr,
                   nullptr, nullptr, true},
        FolderCase{"name_file_read_only", StoreThenChmod("paridrop.txt", fs::perms::owner_read), nullptr,
                   nullptr, nullptr, true},
        FolderCase{"score_file_sparse_4_gib",
                   [](const fs::path& folder) {
                     Store(folder);
                     // Four GiB, that is 4 << 30, grown without writing data; Tree reports a file
                     // over 1 MiB by its size instead of reading it.
                     fs::resize_file(folder / "aparidrop.txt", std::uintmax_t{4} << 30U);
                   },
                   "aparidrop.txt: è troppo grande per essere un record", nullptr, nullptr},
        FolderCase{
            "pending_file_is_a_folder",
            [](const fs::path& folder) {
              Store(folder);
              // A directory stands where the game writes its pending pair, so at start-up that
              // path cannot be read as a file.
              fs::create_directory(folder / "record-in-scrittura.txt");
            },
            "record-in-scrittura.txt: al suo posto c'è una cartella", nullptr,
            "record-in-scrittura.txt: all'avvio non si poteva leggere, e non lo sostituisco senza averlo "
            "letto"}),
    CaseName());

}  // namespace
}  // namespace vellatro::testing
