// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows record file store on the real file system: whole replacement, failures named in Italian
// with nothing left behind, and the ANSI code page on disk.

#include "platform/win32/file_store_win32.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "core/texts.h"
#include "platform/win32/text_win32.h"
#include "platform/win32/win32_api.h"
#include "tests/support/case_name.h"

namespace vellatro::win32 {
namespace {

using vellatro::testing::PrintTo;

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) { return FromWide(path.wstring()); }

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::wstring> Entries(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().wstring());
  return names;
}

// A fresh folder whose name is not ASCII: record paths come from the user's profile, which may not be.
class FileStoreTest : public ::testing::Test {
 protected:
  FileStoreTest() {
    folder_ =
        fs::temp_directory_path() / (L"vellatro prova \u00e8 " + std::to_wstring(GetCurrentProcessId()) +
                                     L"-" + std::to_wstring(++count_));
    fs::create_directories(folder_);
  }
  ~FileStoreTest() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  fs::path folder_;
  Win32FileStore store_;
  static inline int count_ = 0;
};

struct ReplaceCase {
  std::string name;
  bool oldFileExists;
  std::string oldBytes;
  std::string newBytes;
};

class ReplaceTest : public FileStoreTest, public ::testing::WithParamInterface<ReplaceCase> {};

TEST_P(ReplaceTest, LeavesExactlyTheNewBytesAndNoTemporaryFile) {
  const fs::path target = folder_ / L"aparidrop.txt";
  if (GetParam().oldFileExists) WriteBytes(target, GetParam().oldBytes);

  const FileResult result = store_.ReplaceFile(Utf8(target), GetParam().newBytes);

  ASSERT_TRUE(result.ok) << result.error.message();
  EXPECT_EQ(Bytes(target), GetParam().newBytes);
  EXPECT_EQ(Entries(folder_), std::vector<std::wstring>{L"aparidrop.txt"});
}

INSTANTIATE_TEST_SUITE_P(Files, ReplaceTest,
                         ::testing::Values(ReplaceCase{"absent_file_is_created", false, "", "12\r\n"},
                                           // A shorter record must not keep the tail of the longer one.
                                           ReplaceCase{"longer_file_is_replaced_whole", true, "123456789\r\n",
                                                       "-3\r\n"},
                                           ReplaceCase{"ansi_bytes_pass_unchanged", true, "", "Zo\xe8\r\n"},
                                           ReplaceCase{"empty_content", true, "9\r\n", ""}),
                         vellatro::testing::CaseName{});

enum class Obstacle { MissingFolder, TargetIsFolder, TargetOpenElsewhere };

struct FailureCase {
  std::string name;
  Obstacle obstacle;
  std::string reason;
  FileFault fault;  // what the record does next: absent, or tried again for a while
};

class ReplaceFailureTest : public FileStoreTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReplaceFailureTest, SaysWhyInItalianAndKeepsTheOldState) {
  fs::path target = folder_ / L"paridrop.txt";
  HANDLE holder = INVALID_HANDLE_VALUE;
  switch (GetParam().obstacle) {
    case Obstacle::MissingFolder:
      target = folder_ / L"manca" / L"paridrop.txt";
      break;
    case Obstacle::TargetIsFolder:
      fs::create_directory(target);
      break;
    case Obstacle::TargetOpenElsewhere:
      WriteBytes(target, "Ada\r\n");
      // Another program holding the record open without sharing it.
      holder = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(holder, INVALID_HANDLE_VALUE);
      break;
  }

  const FileResult result = store_.ReplaceFile(Utf8(target), "Ugo\r\n");
  if (holder != INVALID_HANDLE_VALUE) CloseHandle(holder);

  EXPECT_FALSE(result.ok);
  EXPECT_EQ(texts::ReasonFor(result.error), GetParam().reason);
  EXPECT_EQ(result.fault, GetParam().fault);
  if (GetParam().obstacle == Obstacle::TargetOpenElsewhere) {
    EXPECT_EQ(Bytes(target), "Ada\r\n");
  }
  for (const std::wstring& entry : Entries(folder_)) {
    EXPECT_EQ(entry.find(L".tmp"), std::wstring::npos) << "temporary file left: " << FromWide(entry);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Files, ReplaceFailureTest,
    ::testing::Values(
        FailureCase{"folder_missing", Obstacle::MissingFolder, "la cartella non esiste", FileFault::Absent},
        FailureCase{"target_is_a_folder", Obstacle::TargetIsFolder, "permesso negato", FileFault::Transient},
        // Windows refuses to rename over a file open elsewhere as a matter of permission: a virus scanner
        // or an indexer lets it go in a moment.
        FailureCase{"target_open_in_another_program", Obstacle::TargetOpenElsewhere, "permesso negato",
                    FileFault::Transient}),
    vellatro::testing::CaseName{});

// Reading shares everything, so a scanner's open handle never stops it; a program holding the file without
// sharing read stops it only for a while.
TEST_F(FileStoreTest, ReadsBesideAScannerAndWaitsOutAnExclusiveHolder) {
  const fs::path target = folder_ / L"aparidrop.txt";
  WriteBytes(target, "50\r\n");
  HANDLE scanner = CreateFileW(target.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
  const FileBytes beside = store_.Read(Utf8(target), 64);
  CloseHandle(scanner);
  EXPECT_TRUE(beside.result.ok) << beside.result.error.message();
  EXPECT_EQ(beside.bytes, "50\r\n");

  HANDLE exclusive = CreateFileW(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(exclusive, INVALID_HANDLE_VALUE);
  const FileBytes held = store_.Read(Utf8(target), 64);
  CloseHandle(exclusive);
  EXPECT_FALSE(held.result.ok);
  EXPECT_EQ(held.result.fault, FileFault::Transient);
  EXPECT_EQ(store_.Look(Utf8(folder_ / L"manca.txt")).result.fault, FileFault::Absent);
  EXPECT_EQ(store_.Create(Utf8(target), "x").fault, FileFault::Exists);
}

// The record files are in the Western European ANSI code page of an Italian Windows (1252).
struct TextCase {
  std::string name;
  std::string utf8;
  std::string ansi;
};

class TextTest : public ::testing::TestWithParam<TextCase> {
 protected:
  void SetUp() override { ASSERT_EQ(GetACP(), 1252U) << "these bytes are those of code page 1252"; }
  Win32FileStore store_;
};

TEST_P(TextTest, GoesToTheCodePageAndBack) {
  EXPECT_EQ(store_.ToFileText(GetParam().utf8), GetParam().ansi);
  EXPECT_EQ(store_.FromFileText(GetParam().ansi), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(CodePage1252, TextTest,
                         ::testing::Values(TextCase{"empty", "", ""}, TextCase{"ascii_name", "Ada", "Ada"},
                                           TextCase{"accented_name", "Zoè Niccolò", "Zo\xe8 Niccol\xf2"},
                                           TextCase{"euro_sign", "€5",
                                                    "\x80"
                                                    "5"},
                                           TextCase{"line_ending_kept", "-3\r\n", "-3\r\n"}),
                         vellatro::testing::CaseName{});

TEST(TextTest, CharacterOutsideTheCodePageBecomesAQuestionMark) {
  ASSERT_EQ(GetACP(), 1252U);
  Win32FileStore store;
  EXPECT_EQ(store.ToFileText("Li \xe6\x9d\x8e"), "Li ?");  // Li 李
}

}  // namespace
}  // namespace vellatro::win32
