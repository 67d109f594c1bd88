# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler and linker settings of every program built for the browser: the game (scripts/build-web.sh) and
# the page benchmark's floor, so that the floor pays exactly what the toolchain costs the game.
# Sourced, with root (the project's folder) and debug=0 or 1 set; sets web_optimise, web_checks and web_link,
# and exports what emscripten needs to run here.
# Emscripten's optimiser is JavaScript that needs Debian's acorn and terser: a Node.js newer than Debian's
# own looks for them nowhere else.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Debian's cache is frozen (nothing may be built into it); a copy the build may write is made only when the
# system's one cannot be read.
if [ -z "${EM_CACHE:-}" ] && [ ! -r /usr/share/emscripten/cache/sysroot/lib/wasm32-emscripten/libc.a ]; then
  export EM_CACHE="$root/build/web-cache"
fi
# A bare environment has no HOME for emscripten's own files to go to: keep them in the build.
export EM_CONFIG=${EM_CONFIG:-/usr/share/emscripten/.emscripten}
export TMPDIR=${TMPDIR:-/tmp}
if [ "${debug:-0}" -eq 1 ]; then
  web_optimise=(-O0 -g)
  web_checks=(-sASSERTIONS=2)
else
  web_optimise=(-Oz -flto)
  web_checks=()
fi
web_link=(
  # A box waits by suspending the program while the page's queue is empty.
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=16MB -sTOTAL_STACK=1MB
  -sEXIT_RUNTIME=0 -sINCOMING_MODULE_JS_API=[]
)
