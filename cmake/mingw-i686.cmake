# SPDX-License-Identifier: GPL-3.0-or-later
# Windows i686 executables.
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
