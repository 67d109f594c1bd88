// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>
#include <set>
#include <system_error>

#include "records/record_store.h"
#include "tests/reliability/whole_game.h"
#include "tests/support/case_name.h"
#include "tests/support/forwarding_store.h"

namespace vellatro::testing {
namespace {

constexpr std::size_t kPage = 4096;

// A 64 KiB file system of its own, seen by this process only and gone with it. Mounted() is false where
// the machine does not let a test mount one.
class SmallDisk {
 public:
  explicit SmallDisk(const fs::path& at) : at_(at) {
    // A private copy of the mounts, so that nothing outlives the test or shows outside it.
    static const bool privateMounts =
        ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    fs::create_directories(at_);
    mounted_ = privateMounts && ::mount("vellatro", at_.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0;
  }
  ~SmallDisk() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }

  // Fills the disk with a file of its own, then gives back pages of it.
  void LeaveFree(std::size_t pages) const {
    const std::string filler = (at_ / "filler").string();
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::string page(kPage, 'f');
    off_t size = 0;
    for (ssize_t n = 0; (n = ::write(fd, page.data(), page.size())) > 0;) size += n;
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::ftruncate(fd, size - static_cast<off_t>(pages * kPage)), 0);
    ::close(fd);
  }

 private:
  fs::path at_;
  bool mounted_ = false;
};

struct SmallDiskCase {
  const char* name;
  std::size_t freePages;  // when the game ends
  std::string playerName;
  const char* problem;  // the box's reason; nothing when the game was stored
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const SmallDiskCase& row, std::ostream* out) { *out << row.name; }

class SmallDiskTest : public WholeGameFixture, public ::testing::WithParamInterface<SmallDiskCase> {};

// A real disk that fills up: the write stops half-way through a file, and no scrap of the failed write is
// left beside the record. Before the pending pair is whole the player is told and the record of before stays;
// once it is whole the game is stored, and the pending pair stands for it until the next start.
TEST_P(SmallDiskTest, TheOldRecordStaysOrTheNewOneIsWhole) {
  const SmallDisk disk(home.Path() / "disk");
  if (!disk.Mounted()) GTEST_SKIP() << "this machine does not let a test mount a file system";
  folders.recordFolder = (home.Path() / "disk" / "Vellatro").string();
  StoreRecord("4\r\n", "Luca\r\n");
  Start(GetParam().playerName);
  PlayTo(5);
  ASSERT_NO_FATAL_FAILURE(disk.LeaveFree(GetParam().freePages));
  const auto before = Tree(Folder());
  game.ExitGame();
  EXPECT_EQ(log.back(), "end");
  if (GetParam().problem != nullptr) {
    const std::string box = BoxStartingWith("Non riesco a salvare il tuo record nel file ");
    EXPECT_NE(box.find(GetParam().problem), std::string::npos) << box;
    EXPECT_NE(box.find("Il record di prima resta com'era."), std::string::npos) << box;
    EXPECT_EQ(Tree(Folder()), before);
    return;
  }
  EXPECT_EQ(BoxStartingWith("Non riesco"), "");
  EXPECT_NE(BoxStartingWith("Ok ho registrato"), "");
  EXPECT_EQ(Bytes(RecordFile("record-in-scrittura.txt")), "5\r\n" + GetParam().playerName + "\r\n");
}

// Pages: the pending file of a 10 000-character name takes three, the score one, the name three again;
// with four free the pending and the score files fit and the name file fills the disk half-way.
INSTANTIATE_TEST_SUITE_P(
    Tmpfs, SmallDiskTest,
    ::testing::Values(SmallDiskCase{"full_before_the_write", 0, "Ada", "aparidrop.txt: il disco è pieno"},
                      SmallDiskCase{"fills_up_during_the_name_file", 4, std::string(10000, 'a'), nullptr}),
    CaseName());

// The system's file store, on a disk that is full for the files written at the given turns (1 for the first
// file written, and so on): what a machine that cannot mount a small disk can still show.
class DiskFullAt final : public ForwardingStore {
 public:
  explicit DiskFullAt(std::set<int> turns) : turns_(std::move(turns)) {}
  FileResult ReplaceFile(const std::string& path, const std::string& bytes) override {
    if (turns_.count(++turn_) != 0) return FileFailure(std::make_error_code(std::errc::no_space_on_device));
    return ForwardingStore::ReplaceFile(path, bytes);
  }

 private:
  std::set<int> turns_;
  int turn_ = 0;
};

struct FullCase {
  const char* name;
  std::set<int> fullAt;  // 1 the pending file, 2 the score, 3 the name
};

// A failing case is named by its row, not dumped as bytes.
void PrintTo(const FullCase& row, std::ostream* out) { *out << row.name; }

class DiskFullTest : public WholeGameFixture, public ::testing::WithParamInterface<FullCase> {};

// Whichever record file the disk refuses, the better game is stored whole: in the pending pair once that is
// written (nothing after it is undone), else beside the record in a file of its own. The next start shows it
// and leaves one whole game on disk.
TEST_P(DiskFullTest, TheBetterGameIsStoredAndTheNextStartShowsItWhole) {
  StoreRecord("4\r\n", "Luca\r\n");
  DiskFullAt full(GetParam().fullAt);
  RecordingView fullView;
  Game run(Services{dialogs, sound, random, timer, calendar, folders, terminator, full}, fullView);
  dialogs.typedName = "Ada";
  run.StartGame();
  PlayTo(run, 5);
  run.ExitGame();
  EXPECT_EQ(BoxStartingWith("Non riesco"), "");
  EXPECT_NE(BoxStartingWith("Ok ho registrato"), "");
  EXPECT_EQ(log.back(), "end");

  StartNextRun("Bea");
  RecordingView& next = NextView();
  EXPECT_EQ(BoxStartingWith("Non riesco"), "");
  EXPECT_EQ(next.Text(TextId::RecordScore), "5\r\n");
  EXPECT_EQ(next.Text(TextId::RecordHolder), "Ada\r\n");
  EXPECT_EQ(Bytes(RecordFile("aparidrop.txt")), "5\r\n");
  EXPECT_EQ(Bytes(RecordFile("paridrop.txt")), "Ada\r\n");
  EXPECT_FALSE(fs::exists(RecordFile("record-in-scrittura.txt")));
}

INSTANTIATE_TEST_SUITE_P(Injected, DiskFullTest,
                         ::testing::Values(FullCase{"at_the_pending_file", {1}},
                                           FullCase{"at_the_score_file", {2}},
                                           FullCase{"at_the_name_file", {3}},
                                           FullCase{"at_the_name_file_and_after", {3, 4}}),
                         CaseName());

}  // namespace
}  // namespace vellatro::testing
