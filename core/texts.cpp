// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/texts.h"

#include "records/file_store.h"

namespace vellatro::texts {

namespace {

// A value outside the listed cases gives nullptr, so ReasonFor goes on to the general checks.
const char* ForFileError(FileError error) {
  switch (error) {
    case FileError::NotAFile:
      return kReasonNotAFile;
    case FileError::TooLargeForRecord:
      return kReasonTooLargeForRecord;
    case FileError::FileMissing:
      return kReasonFileMissing;
    case FileError::FolderMissing:
      return kReasonFolderMissing;
    case FileError::InUse:
      return kReasonInUse;
    case FileError::WriteProtected:
      return kReasonWriteProtected;
    case FileError::BadName:
      return kReasonBadName;
    case FileError::DriveNotReady:
      return kReasonNotReady;
  }
  return nullptr;
}

// Every lost-connection condition maps to the same network text.
bool IsNetworkGone(std::error_code error) {
  using std::errc;
  return IsStaleHandle(error) || error == errc::timed_out || error == errc::network_down ||
         error == errc::network_unreachable || error == errc::host_unreachable ||
         error == errc::connection_reset || error == errc::connection_aborted;
}

}  // namespace

std::string ReasonFor(std::error_code error) {
  using std::errc;
  // A FileError's own words come first, chosen by category, before the general conditions below
  // are compared.
  if (error.category() == FileErrorCategory()) {
    if (const char* words = ForFileError(static_cast<FileError>(error.value()))) return words;
  }
  // These comparisons go by error condition, so a system code that its category maps to one of
  // these conditions matches as well.
  if (error == errc::no_such_file_or_directory) return kReasonMissing;
  if (error == errc::permission_denied || error == errc::operation_not_permitted) return kReasonDenied;
  if (error == errc::read_only_file_system) return kReasonReadOnly;
  if (error == errc::no_space_on_device) return kReasonFull;
  if (error == errc::is_a_directory) return kReasonFolderInPlace;
  if (error == errc::not_a_directory || error == errc::file_exists) return kReasonFileInPlace;
  if (error == errc::file_too_large) return kReasonTooLarge;
  if (error == errc::filename_too_long) return kReasonPathTooLong;
  if (error == errc::io_error) return kReasonDisk;
  if (error == errc::too_many_files_open || error == errc::too_many_files_open_in_system) {
    return kReasonTooManyOpen;
  }
  if (IsNetworkGone(error)) return kReasonNetwork;
  // Fallback: a generic-category code is shown with "n.", any other code with its number alone.
  // For example, an unmatched code 1234 in another category reads "errore di sistema 1234".
  const bool errno_code = error.category() == std::generic_category();
  return (errno_code ? kReasonSystemErrno : kReasonSystemCode) + std::to_string(error.value());
}

}  // namespace vellatro::texts
