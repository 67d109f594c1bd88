# SPDX-License-Identifier: GPL-3.0-or-later
# The page, built for the browser by Debian's emscripten: its own toolchain file, with the environment
# emscripten needs here (cmake/web-flags.cmake) set for the configure step's checks as well.
include(${CMAKE_CURRENT_LIST_DIR}/web-flags.cmake)
foreach(_setting IN LISTS VELLATRO_WEB_ENV)
  string(REGEX MATCH "^([^=]*)=(.*)$" _ "${_setting}")
  set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
endforeach()
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
