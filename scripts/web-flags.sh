# SPDX-License-Identifier: GPL-3.0-or-later
# The compiler and linker settings of every program built for the browser: the game (scripts/build-web.sh) and
# the page benchmark's floor, so that the floor pays exactly what the toolchain costs the game.
# Sourced, with debug=0 or 1 set; sets web_optimise, web_checks and web_link.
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
