# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler and linker settings of every program built for the browser, and what emscripten needs in its
# environment on this machine: the page's build reads them (the web preset), and so does the page benchmark's
# floor (bench/web/build-floor.sh), so that the floor pays exactly what the toolchain costs the game.
# Included, it sets VELLATRO_WEB_ENV (NAME=VALUE), VELLATRO_WEB_OPTIMISE, VELLATRO_WEB_CHECKS and
# VELLATRO_WEB_LINK; run as a script, it prints them one a line for the shell:
#   cmake [-DVELLATRO_WEB_DEBUG=ON] -P cmake/web-flags.cmake   ->   "env NAME=VALUE", "optimise FLAG", ...
# VELLATRO_WEB_DEBUG: Emscripten's assertions and no optimisation.

get_filename_component(_vellatro_top "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# Emscripten's optimiser is JavaScript that needs Debian's acorn and terser: a Node.js newer than Debian's own
# looks for them nowhere else.
set(_node_path /usr/share/nodejs)
if("$ENV{NODE_PATH}" MATCHES "^/usr/share/nodejs(:|$)")
  set(_node_path "$ENV{NODE_PATH}")
elseif(NOT "$ENV{NODE_PATH}" STREQUAL "")
  string(APPEND _node_path ":$ENV{NODE_PATH}")
endif()
set(VELLATRO_WEB_ENV "NODE_PATH=${_node_path}")
# Debian's cache is frozen (nothing may be built into it); a copy the build may write is made only when the
# system's one cannot be read.
if(DEFINED ENV{EM_CACHE})
  list(APPEND VELLATRO_WEB_ENV "EM_CACHE=$ENV{EM_CACHE}")
elseif(NOT EXISTS /usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/libc.a)
  list(APPEND VELLATRO_WEB_ENV "EM_CACHE=${_vellatro_top}/build/web-cache")
endif()
# A bare environment has no HOME for emscripten's own files to go to.
if(DEFINED ENV{EM_CONFIG})
  list(APPEND VELLATRO_WEB_ENV "EM_CONFIG=$ENV{EM_CONFIG}")
else()
  list(APPEND VELLATRO_WEB_ENV "EM_CONFIG=/usr/share/emscripten/.emscripten")
endif()
if(NOT DEFINED ENV{TMPDIR})
  list(APPEND VELLATRO_WEB_ENV "TMPDIR=/tmp")
endif()

if(VELLATRO_WEB_DEBUG)
  set(VELLATRO_WEB_OPTIMISE -O0 -g)
  set(VELLATRO_WEB_CHECKS -sASSERTIONS=2)
else()
  set(VELLATRO_WEB_OPTIMISE -Oz -flto)
  set(VELLATRO_WEB_CHECKS)
endif()
set(VELLATRO_WEB_LINK
  # A box waits by suspending the program while the page's queue is empty.
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  # The runtime pared to what the game calls: memory that starts small and grows, the small allocator, no
  # eval and no setjmp (docs/performance.md has what they gave).
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=2MB -sTOTAL_STACK=1MB
  -sEXIT_RUNTIME=0 -sINCOMING_MODULE_JS_API=[]
  -sMALLOC=emmalloc -sDYNAMIC_EXECUTION=0 -sSUPPORT_LONGJMP=0
  # The record lives on the origin's storage keys: no file system at all.
  -sFILESYSTEM=0)

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  set(_lines "")
  foreach(_kind env optimise checks link)
    string(TOUPPER "${_kind}" _upper)
    foreach(_item IN LISTS VELLATRO_WEB_${_upper})
      string(APPEND _lines "${_kind} ${_item}\n")
    endforeach()
  endforeach()
  execute_process(COMMAND ${CMAKE_COMMAND} -E echo_append "${_lines}")
endif()
