// SPDX-License-Identifier: GPL-3.0-or-later
// The words a child reads for a file operation's failure, from its code alone: the stores give kinds, and the
// boxes must keep saying what they always said on each system.
#include "core/texts.h"

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "records/file_store.h"
#include "tests/support/case_name.h"

namespace vellatro {
using testing::CaseName;
using testing::PrintTo;
namespace {

struct ReasonCase {
  const char* name;
  std::error_code error;
  std::string words;
};

class ReasonTest : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(ReasonTest, NamesTheKindInItalian) { EXPECT_EQ(texts::ReasonFor(GetParam().error), GetParam().words); }

INSTANTIATE_TEST_SUITE_P(
    Kinds, ReasonTest,
    ::testing::Values(
        ReasonCase{"posix_missing", std::make_error_code(std::errc::no_such_file_or_directory),
                   "il file o la cartella non esiste"},
        // Windows tells a missing file from a missing folder.
        ReasonCase{"windows_file_missing", FileError::FileMissing, "il file non esiste"},
        ReasonCase{"windows_folder_missing", FileError::FolderMissing, "la cartella non esiste"},
        ReasonCase{"record_too_large", FileError::TooLargeForRecord,
                   "\u00e8 troppo grande per essere un record (pi\u00f9 di 64 KiB)"},
        ReasonCase{"any_file_too_large", std::make_error_code(std::errc::file_too_large),
                   "il file \u00e8 troppo grande"},
        ReasonCase{"in_use", FileError::InUse, "il file \u00e8 in uso da un altro programma"},
        ReasonCase{"drive_not_ready", FileError::DriveNotReady, "l'unit\u00e0 non \u00e8 pronta"},
        ReasonCase{"network_gone", std::make_error_code(std::errc::timed_out),
                   "la cartella di rete non risponde"},
        // A code nobody named: its number, in the form each system always gave it.
        ReasonCase{"unknown_errno", std::error_code(4242, std::generic_category()),
                   "errore di sistema n. 4242"},
        ReasonCase{"unknown_system_code", std::error_code(4242, std::system_category()),
                   "errore di sistema 4242"}),
    CaseName{});

}  // namespace
}  // namespace vellatro
