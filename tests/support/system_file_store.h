// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The record file store of the system the tests run on.

#ifdef _WIN32
#include "platform/win32/file_store_win32.h"
namespace vellatro::testing {
using SystemFileStore = Win32FileStore;
}
#else
#include "platform/posix/file_store_posix.h"
namespace vellatro::testing {
using SystemFileStore = PosixFileStore;
}
#endif
