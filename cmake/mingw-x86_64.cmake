# SPDX-License-Identifier: GPL-3.0-or-later
# Windows x86_64 executables.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
