#!/usr/bin/env bash
# The Debian package as a person gets it. First the files an install puts in place (from a DESTDIR install
# of the same build) and the package's contents and dependencies; then `apt-get install ./file.deb` on this
# machine, the installed game started from its menu entry's command under Xvfb and played by the Linux
# end-to-end test, which hears its laser and explosion. The game's file opens, traced meanwhile, show that
# the sounds came from /usr/share/vellatro and that every library it loaded, Qt's plugins included, comes
# with a package the .deb depends on. The package is removed at the end.
# Usage: deb_test.sh SOURCE_DIR BUILD_DIR OUTPUT_DIR [CMAKE]   (BUILD_DIR: deb_build.sh's build folder)
set -euo pipefail
say() { echo "packaging: $*"; }
fail() {
  echo "packaging: FAIL: $*" >&2
  exit 1
}

if [ "$(id -u)" -ne 0 ]; then
  say "SKIP: installing a package on this machine needs root (CI runs as root)"
  exit 77
fi
src=$(realpath "$1")
build=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
cmake=${4:-cmake}
app=org.vellatro.Vellatro
for tool in apt-get apt-cache dpkg-deb dpkg-query desktop-file-validate appstreamcli xmllint strace identify \
  rsvg-convert; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh packaging desktop-tests"
done

work=$(mktemp -d /tmp/vellatro-deb.XXXXXX)
rm -rf "${out:?}"/*
installed=""

cleanup() {
  local status=$?
  if [ -n "$installed" ]; then
    if ! DEBIAN_FRONTEND=noninteractive apt-get purge -y -q vellatro >"$work/apt-purge.log" 2>&1; then
      echo "packaging: FAIL: apt-get purge vellatro: $(tail -n 5 "$work/apt-purge.log")" >&2
      status=1
    elif dpkg-query -W -f='${Status}' vellatro 2>/dev/null | grep -q 'ok installed' || [ -e /usr/bin/vellatro ]; then
      echo "packaging: FAIL: vellatro is still installed after apt-get purge" >&2
      status=1
    else
      say "package removed"
    fi
  fi
  cp "$work"/*.log "$work"/*.trace "$work"/libraries.txt "$out"/ 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The validators' verdict: their exit status, and no remark beyond hints and pedantic notes.
validate_desktop_entry() {
  desktop-file-validate "$1" >"$work/desktop-file-validate.log" 2>&1 ||
    fail "desktop-file-validate $1: $(cat "$work/desktop-file-validate.log")"
  if grep -E ': (error|warning):' "$work/desktop-file-validate.log"; then fail "desktop-file-validate $1 warns"; fi
  say "desktop-file-validate $1: passed $(sed 's/^/(/; s/$/)/' "$work/desktop-file-validate.log")"
}
validate_metainfo() {
  appstreamcli validate --no-net "$1" >"$work/appstreamcli.log" 2>&1 ||
    fail "appstreamcli validate $1: $(cat "$work/appstreamcli.log")"
  # It passes with a missing content rating or an insecure screenshot address, which it only notes.
  if grep -E '^[EWI]: ' "$work/appstreamcli.log"; then fail "appstreamcli validate $1 has remarks"; fi
  say "appstreamcli validate --no-net $1: $(grep -v '^$' "$work/appstreamcli.log" | tail -n 1)"
}

# --- The package file ----------------------------------------------------------------------------------
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/vellatro_${version}_$arch.deb"
[ -f "$deb" ] || fail "no $deb: $(ls "$build"/*.deb 2>&1)"
say "package $deb"

# --- What an install puts in place -----------------------------------------------------------------------
root="$work/root"
DESTDIR="$root" "$cmake" --install "$build" --prefix /usr >"$work/install.log"
icon_sizes=(16 22 24 32 48 64 128 256)
expected=(/usr/bin/vellatro /usr/share/vellatro/laser.wav /usr/share/vellatro/esplosi.wav
  "/usr/share/applications/$app.desktop" "/usr/share/metainfo/$app.metainfo.xml"
  "/usr/share/icons/hicolor/scalable/apps/$app.svg")
for size in "${icon_sizes[@]}"; do expected+=("/usr/share/icons/hicolor/${size}x$size/apps/$app.png"); done
printf '%s\n' "${expected[@]}" | sort >"$work/expected.txt"
(cd "$root" && find . ! -type d | sed 's|^\.||' | sort) >"$work/installed.txt"
diff -u "$work/expected.txt" "$work/installed.txt" || fail "cmake --install put other files than expected"
say "cmake --install puts the ${#expected[@]} expected files"

for size in "${icon_sizes[@]}"; do
  icon="$root/usr/share/icons/hicolor/${size}x$size/apps/$app.png"
  got=$(identify -format '%m %wx%h' "$icon")
  [ "$got" = "PNG ${size}x$size" ] || fail "the ${size}x$size icon is $got"
done
rsvg-convert -w 256 -h 256 "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" -o "$work/scalable.png" ||
  fail "the scalable icon does not render"
[ "$(identify -format '%wx%h' "$work/scalable.png")" = 256x256 ] || fail "the scalable icon rendered wrong"
cmp "$src/assets/laser.wav" "$root/usr/share/vellatro/laser.wav" || fail "the installed laser.wav differs"
cmp "$src/assets/esplosi.wav" "$root/usr/share/vellatro/esplosi.wav" || fail "the installed esplosi.wav differs"

entry="$root/usr/share/applications/$app.desktop"
validate_desktop_entry "$entry"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = vellatro ] || fail "the menu entry runs '$(key Exec)'"
[ "$(key Icon)" = "$app" ] || fail "the menu entry's icon is '$(key Icon)'"
[ "$(key Type)" = Application ] || fail "the menu entry is of type '$(key Type)'"
for category in Education Game; do
  [[ ";$(key Categories)" == *";$category;"* ]] || fail "the menu entry is not in $category: $(key Categories)"
done

metainfo="$root/usr/share/metainfo/$app.metainfo.xml"
validate_metainfo "$metainfo"
appstreamcli validate-tree --no-net "$root/usr" >"$work/appstreamcli-tree.log" 2>&1 ||
  fail "appstreamcli validate-tree: $(cat "$work/appstreamcli-tree.log")"
if grep -E '^[EWI]: ' "$work/appstreamcli-tree.log"; then fail "appstreamcli validate-tree has remarks"; fi
xpath() { xmllint --xpath "$1" "$metainfo"; }
[ "$(xpath 'string(/component/id)')" = "$app" ] || fail "the metadata's id is $(xpath 'string(/component/id)')"
[ "$(xpath 'string(/component/launchable[@type="desktop-id"])')" = "$app.desktop" ] ||
  fail "the metadata does not launch $app.desktop"
[[ "$(xpath 'string(/component/content_rating/@type)')" == oars-* ]] || fail "no OARS content rating"
[ "$(xpath 'count(/component/description/p)')" -ge 1 ] || fail "no description"
homepage=$(xpath 'string(/component/url[@type="homepage"])')
screenshot=$(xpath 'string(/component/screenshots/screenshot[@type="default"]/image)')
[[ "$homepage" == https://* ]] || fail "the homepage '$homepage' is not a web address"
[ "$screenshot" = "$homepage/screenshots/finestra.png" ] || fail "the screenshot is at '$screenshot'"
[ -s "$src/packaging/screenshots/finestra.png" ] || fail "packaging/screenshots/finestra.png is missing"
say "metadata: id $app, screenshot $screenshot, rating $(xpath 'string(/component/content_rating/@type)')"

# --- The package's contents and dependencies ---------------------------------------------------------------
dpkg-deb -I "$deb" >"$work/dpkg-info.log"
dpkg-deb -c "$deb" >"$work/dpkg-contents.log"
awk '$1 !~ /^d/ { print $6 }' "$work/dpkg-contents.log" | sed 's|^\.||' | sort >"$work/packaged.txt"
diff -u "$work/installed.txt" "$work/packaged.txt" || fail "the package holds other files than cmake --install"
[ "$(dpkg-deb -f "$deb" Package)" = vellatro ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
depends=$(dpkg-deb -f "$deb" Depends)
say "Depends: $depends"
# The libraries it links, and the plugins Qt loads by name: the X11 platform and SVG.
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6svg6 qt6-qpa-plugins libc6; do
  [[ ", $depends," =~ ,\ ${needed}[\ ,] ]] || fail "the package does not depend on $needed"
done

# --- Installing it on this machine --------------------------------------------------------------------------
if dpkg-query -W -f='${Status}' vellatro 2>/dev/null | grep -q 'ok installed'; then
  say "vellatro $(dpkg-query -W -f='${Version}' vellatro) was installed before: it is replaced, then removed"
fi
installed=yes
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "$deb" >"$work/apt-install.log" 2>&1 ||
  fail "apt-get install $deb: $(tail -n 20 "$work/apt-install.log")"
dpkg-query -W -f='${Status} ${Version}' vellatro | grep -q "install ok installed $version" ||
  fail "after apt-get install, vellatro is '$(dpkg-query -W -f='${Status} ${Version}' vellatro 2>&1)'"
say "apt-get install: $(grep -E '^(Setting up|Unpacking) vellatro' "$work/apt-install.log" | tail -n 1)"
validate_desktop_entry "/usr/share/applications/$app.desktop"
validate_metainfo "/usr/share/metainfo/$app.metainfo.xml"

# --- Started from its menu entry ------------------------------------------------------------------------------
command_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$app.desktop" | sed 's/ *%[a-zA-Z]//g')
program=$(command -v "${command_line%% *}") || fail "the menu entry's command '$command_line' is not on PATH"
[ "$program" = /usr/bin/vellatro ] || fail "the menu entry's command is $program, not the installed game"
# With no sound beside the installed executable, the game can only have played the shared ones.
for sound in laser.wav esplosi.wav; do
  [ ! -e "/usr/bin/$sound" ] || fail "/usr/bin/$sound exists: the sounds' installed place would go untested"
done
cat >"$work/vellatro-from-menu" <<EOF
#!/bin/sh
exec strace -f -qq --seccomp-bpf -e trace=open,openat,openat2 -e status=successful -o "$work/opened.trace" \\
  -E LD_DEBUG=files -E LD_DEBUG_OUTPUT="$work/loaded" $command_line "\$@"
EOF
chmod +x "$work/vellatro-from-menu"
say "playing the installed game ($command_line from the menu entry) with the end-to-end test"
bash "$src/tests/e2e/linux_e2e.sh" "$work/vellatro-from-menu" "$out/e2e" >"$work/e2e.log" 2>&1 ||
  fail "the end-to-end test failed on the installed game: $(tail -n 30 "$work/e2e.log")"
grep -E 'e2e: (top number|the same number|bursts|  laser|  explosion|PASS)' "$work/e2e.log" | sed 's/^/  /'
grep -q '^e2e: PASS' "$work/e2e.log" || fail "the end-to-end test did not pass"
grep -Eq '^e2e:   laser ' "$work/e2e.log" || fail "no laser in the recording"

# --- Where the sounds came from ---------------------------------------------------------------------------------
{ grep -o '"[^"]*\.wav"' "$work/opened.trace" || true; } | tr -d '"' | sort -u >"$work/sounds-opened.txt"
printf '%s\n' /usr/share/vellatro/esplosi.wav /usr/share/vellatro/laser.wav >"$work/sounds-expected.txt"
diff -u "$work/sounds-expected.txt" "$work/sounds-opened.txt" ||
  fail "the installed game opened other sounds than those in /usr/share/vellatro"
say "sounds opened: $(tr '\n' ' ' <"$work/sounds-opened.txt")"

# --- Every library it loaded comes with the package's dependencies --------------------------------------------
# Qt opens every plugin of a folder to read its metadata; the dynamic loader names those it really loaded.
{ cat "$work"/loaded.* 2>/dev/null || true; } | sed -n 's/.*calling init: //p' | sort -u >"$work/libraries.txt"
[ -s "$work/libraries.txt" ] || fail "the dynamic loader named no library"
grep -q '/qt6/plugins/platforms/libqxcb\.so$' "$work/libraries.txt" || fail "the X11 platform plugin was not loaded"
apt-cache depends --recurse --installed --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances vellatro | grep -v '^ ' | sort -u >"$work/closure.txt"
# dpkg knows a library by the path its package ships, which on a merged /usr may lack or have the /usr.
while read -r library; do
  real=$(realpath "$library")
  printf '%s\n' "$library" "${library#/usr}" "/usr$library" "$real" "${real#/usr}"
done <"$work/libraries.txt" | sort -u >"$work/candidates.txt"
xargs -d '\n' dpkg-query -S <"$work/candidates.txt" 2>/dev/null |
  sed -n 's/^\([^ :,]*\)\(:[a-z0-9]*\)\?: \(\/.*\)$/\3 \1/p' >"$work/owners.txt" || true
owner() {
  local path=$1 real candidate
  real=$(realpath "$path")
  for candidate in "$path" "${path#/usr}" "/usr$path" "$real" "${real#/usr}"; do
    awk -v path="$candidate" '$1 == path { print $2; found = 1; exit } END { exit !found }' "$work/owners.txt" &&
      return 0
  done
  return 1
}
# Loaded when present, done without otherwise: Qt's X11 plugin draws themed pointers with Xcursor.
optional=(libxcursor1)
packages=()
while read -r library; do
  package=$(owner "$library") || fail "$library, loaded by the game, belongs to no package"
  grep -qxF "$package" "$work/closure.txt" || [[ " ${optional[*]} " == *" $package "* ]] ||
    fail "$library comes from $package, which vellatro does not depend on"
  packages+=("$package")
done <"$work/libraries.txt"
say "$(wc -l <"$work/libraries.txt") libraries loaded, from $(printf '%s\n' "${packages[@]}" | sort -u | wc -l)" \
  "packages, all among vellatro's dependencies"
say "PASS"
