// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/case_name.h"
#include "tests/support/system_file_store.h"
#include "tests/support/temp_dir.h"

namespace vellatro::testing {
namespace {

namespace fs = std::filesystem;

// One row of the directory table: a label for the case, the folder given to GetSystemDir, and the
// exact string it must return.
struct DirCase {
  const char* name;
  const char* folder;
  const char* dir;
};

class GetSystemDirTest : public ::testing::TestWithParam<DirCase> {};

TEST_P(GetSystemDirTest, EndsWithExactlyOneSeparator) {
  // GetSystemDir adds one separator when the folder lacks one and none when it already ends with
  // one: "/" stays "/" and "/tmp/v/" stays "/tmp/v/".
  EXPECT_EQ(GetSystemDir(GetParam().folder), GetParam().dir);
}

#ifdef _WIN32
// The Windows rows use backslashes, and the drive root already ends with a separator, so it comes
// back unchanged.
INSTANTIATE_TEST_SUITE_P(Folders, GetSystemDirTest,
                         ::testing::Values(DirCase{"plain", "C:\\Users\\ada\\Vellatro",
                                                   "C:\\Users\\ada\\Vellatro\\"},
                                           DirCase{"root_kept", "C:\\", "C:\\"}),
                         CaseName());
#else
// The longer_than_128 row checks that a path longer than 128 characters comes back whole with the
// separator added, not cut short.
INSTANTIATE_TEST_SUITE_P(
    Folders, GetSystemDirTest,
    ::testing::Values(DirCase{"plain", "/home/ada/.local/share/Vellatro", "/home/ada/.local/share/Vellatro/"},
                      DirCase{"root_kept", "/", "/"}, DirCase{"already_ending", "/tmp/v/", "/tmp/v/"},
                      DirCase{"longer_than_128",
                              "/home/ada/"
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                              "/home/ada/"
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                              "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa/"}),
    CaseName());
#endif

// Each test gets a fresh temporary directory and the real file-system store that the record
// functions are called through.
class RecordStoreTest : public ::testing::Test {
 protected:
  TempDir dir;
  SystemFileStore files;
};

TEST_F(RecordStoreTest, TouchCreatesAnEmptyFileAndLeavesAnExistingOneAlone) {
  const std::string path = dir.File("aparidrop.txt");
  ASSERT_TRUE(TouchRecordFile(files, path).ok);
  EXPECT_TRUE(fs::exists(path));
  EXPECT_EQ(BytesIn(path), "");
  // A plain stream puts four bytes in the file, so the second Touch meets a file that is already
  // there and not empty, and it must not truncate it.
  std::ofstream(path, std::ios::binary) << "12\r\n";
  ASSERT_TRUE(TouchRecordFile(files, path).ok);
  EXPECT_EQ(BytesIn(path), "12\r\n");
}

TEST_F(RecordStoreTest, WritesTheLineWithCarriageReturnAndLineFeedAndReadsItBackWhole) {
  const std::string score = dir.File("aparidrop.txt");
  const std::string name = dir.File("paridrop.txt");
  ASSERT_TRUE(WriteRecordLine(files, score, "-3").ok);
  ASSERT_TRUE(WriteRecordLine(files, name, "Anna").ok);
  EXPECT_EQ(BytesIn(score), "-3\r\n");
  // Sizes count the two-byte line ending: "-3" plus CR LF is 4 bytes, and "Anna" plus CR LF is 6.
  EXPECT_EQ(fs::file_size(score), 4U);
  EXPECT_EQ(fs::file_size(name), 6U);
  // Leggifiletxt gives back the bytes with their line ending, not a trimmed line.
  EXPECT_EQ(Leggifiletxt(files, score).text, "-3\r\n");
  // A second write replaces the whole file instead of appending, so only the ending of the empty
  // line is left.
  ASSERT_TRUE(WriteRecordLine(files, name, "").ok);
  EXPECT_EQ(BytesIn(name), "\r\n") << "a cancelled name leaves only the line ending";
}

TEST_F(RecordStoreTest, AnEmptyFileReadsAsAnEmptyText) {
  const std::string path = dir.File("paridrop.txt");
  ASSERT_TRUE(TouchRecordFile(files, path).ok);
  const RecordText read = Leggifiletxt(files, path);
  EXPECT_TRUE(read.result.ok);
  EXPECT_EQ(read.text, "");
}

TEST_F(RecordStoreTest, AFileOver64KiBIsRefusedAndOneAtTheLimitRead) {
  const std::string path = dir.File("aparidrop.txt");
  // A file of exactly kMaxRecordFileBytes is read in full; one more byte makes the read fail with
  // TooLargeForRecord and an empty text, so a file that is too large is never partly read.
  std::ofstream(path, std::ios::binary) << std::string(kMaxRecordFileBytes, '7');
  EXPECT_EQ(Leggifiletxt(files, path).text.size(), kMaxRecordFileBytes);
  std::ofstream(path, std::ios::binary | std::ios::app) << "7";
  const RecordText read = Leggifiletxt(files, path);
  EXPECT_FALSE(read.result.ok);
  EXPECT_EQ(read.result.error, FileError::TooLargeForRecord);
  EXPECT_EQ(read.text, "");
}

TEST_F(RecordStoreTest, ReplacingLeavesNoTemporaryFileBehind) {
  const std::string path = dir.File("aparidrop.txt");
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(WriteRecordLine(files, path, std::to_string(i)).ok);
  int entries = 0;
  // WriteRecordLine replaces the file through a temporary one; after three writes the directory
  // must hold only the record file, with the last value "2".
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++entries;
  EXPECT_EQ(entries, 1);
  EXPECT_EQ(BytesIn(path), "2\r\n");
}

// Only a missing file is absent, and only a file already there stops a create: the record's choices rest on
// it.
TEST_F(RecordStoreTest, TheSystemStoreNamesAMissingFileAndATakenPlace) {
  const std::string path = dir.File("aparidrop.txt");
  EXPECT_TRUE(files.Look(path).result.Failed(FileFault::Absent));
  EXPECT_TRUE(files.Read(path, 64).result.Failed(FileFault::Absent));
  // A path whose parent folder is missing also reports Absent, not another fault.
  EXPECT_TRUE(files.Look(dir.File("manca") + "/aparidrop.txt").result.Failed(FileFault::Absent));
  ASSERT_TRUE(files.Create(path, "50\r\n").ok);
  // Create does not overwrite: the second call fails with Exists, and the file keeps what the
  // first call wrote.
  EXPECT_TRUE(files.Create(path, "70\r\n").Failed(FileFault::Exists));
  EXPECT_EQ(BytesIn(path), "50\r\n");
  const FileLook look = files.Look(path);
  ASSERT_TRUE(look.result.ok);
  EXPECT_EQ(look.kind, FileKind::Regular);
  // The reported size is the four bytes of "50" plus CR LF.
  EXPECT_EQ(look.size, 4U);
  EXPECT_EQ(files.Look(dir.Path().string()).kind, FileKind::Folder);
}

TEST_F(RecordStoreTest, AFolderCreatedWithItsParents) {
  const std::string nested = (dir.Path() / "a" / "b" / "Vellatro").string();
  // GetSystemDir adds the trailing separator, and EnsureRecordDir must then create all three
  // missing levels.
  ASSERT_TRUE(EnsureRecordDir(files, GetSystemDir(nested)).ok);
  EXPECT_TRUE(fs::is_directory(nested));
}

}  // namespace
}  // namespace vellatro::testing
