#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a person gets it. First the files an install puts in place (DESTDIR installs of the
# same build under /usr and /usr/local), the metadata with and without a homepage, maintainer and screenshot
# configured, the package's contents and dependencies, and lintian's verdict; then `apt-get install
# ./file.deb` on this machine, the installed game started from its menu entry's command under Xvfb and
# played by the Linux end-to-end test, which hears its laser and explosion. The game's file opens, traced
# meanwhile, show that the sounds came from /usr/share/vellatro and that every library it loaded, Qt's
# plugins included, comes with a package the .deb depends on. The package is removed at the end.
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
for tool in apt-get apt-cache dpkg-deb dpkg-query dpkg-parsechangelog lintian desktop-file-validate appstreamcli \
  xmllint strace identify rsvg-convert; do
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
    elif dpkg-query -W -f='${Status}' vellatro 2>/dev/null | grep -q 'ok installed' || [ -e /usr/games/vellatro ]; then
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

# --- What an install puts in place, under either prefix -----------------------------------------------------
icon_sizes=(16 22 24 32 48 64 128 256)
expected_under() {  # prefix
  local size
  printf '%s\n' "$1/games/vellatro" "$1/lib/games/vellatro/vellatro-sound.so" \
    "$1/share/vellatro/laser.wav" "$1/share/vellatro/esplosi.wav" \
    "$1/share/applications/$app.desktop" "$1/share/metainfo/$app.metainfo.xml" \
    "$1/share/icons/hicolor/scalable/apps/$app.svg" "$1/share/man/man6/vellatro.6.gz" \
    "$1/share/man/it/man6/vellatro.6.gz" "$1/share/doc/vellatro/copyright" "$1/share/doc/vellatro/changelog.gz"
  for size in "${icon_sizes[@]}"; do echo "$1/share/icons/hicolor/${size}x$size/apps/$app.png"; done
}
# Debian's games folders, both on its default PATH; the menu entry names the program where it went.
for prefix in /usr /usr/local; do
  tree="$work/root${prefix//\//-}"
  DESTDIR="$tree" "$cmake" --install "$build" --prefix "$prefix" >"$work/install${prefix//\//-}.log"
  expected_under "$prefix" | sort >"$work/expected.txt"
  (cd "$tree" && find . ! -type d | sed 's|^\.||' | sort) >"$work/installed${prefix//\//-}.txt"
  diff -u "$work/expected.txt" "$work/installed${prefix//\//-}.txt" ||
    fail "cmake --install --prefix $prefix put other files than expected"
  runs=$(sed -n 's/^Exec=//p' "$tree$prefix/share/applications/$app.desktop")
  [ "$runs" = "$prefix/games/vellatro" ] || fail "installed under $prefix, the menu entry runs '$runs'"
  say "cmake --install --prefix $prefix puts the $(wc -l <"$work/expected.txt") expected files; the menu runs $runs"
done
root="$work/root-usr"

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
# deb_build.sh names no homepage, screenshot or maintainer: the data then points nowhere, names the
# licences, and releases this version on the changelog's date.
[ "$(xpath 'count(/component/url)')" = 0 ] || fail "the metadata names a web address: $(xpath 'string(/component/url)')"
[ "$(xpath 'count(/component/screenshots)')" = 0 ] || fail "the metadata names a screenshot"
[ "$(xpath 'string(/component/project_license)')" = GPL-3.0-or-later ] ||
  fail "the project's licence is '$(xpath 'string(/component/project_license)')'"
[ "$(xpath 'string(/component/metadata_license)')" = CC0-1.0 ] ||
  fail "the metadata's licence is '$(xpath 'string(/component/metadata_license)')'"
[ "$(xpath 'string(/component/developer_name)')" = "the Vellatro developers" ] ||
  fail "the developer is '$(xpath 'string(/component/developer_name)')'"
release="$(xpath 'string(/component/releases/release[1]/@version)') $(xpath 'string(/component/releases/release[1]/@date)')"

# The changelog's top entry is this version, on the metadata's release date; the copyright statement points
# to the licence Debian ships, which is the text of our LICENSE.
zcat "$root/usr/share/doc/vellatro/changelog.gz" >"$work/changelog"
changed="$(dpkg-parsechangelog -l "$work/changelog" -S Version) $(date -u -d "$(dpkg-parsechangelog -l "$work/changelog" -S Date)" +%F)"
[ "$release" = "$changed" ] || fail "the metadata releases '$release', the changelog '$changed'"
[ "${release% *}" = "$version" ] || fail "the release is ${release% *}, the project $version"
copyright="$root/usr/share/doc/vellatro/copyright"
grep -qx 'Copyright: 2026 the Vellatro developers' "$copyright" || fail "the copyright holder is not named"
grep -qx 'License: GPL-3+' "$copyright" || fail "the copyright file does not name GPL-3+"
grep -qF '"/usr/share/common-licenses/GPL-3"' "$copyright" || fail "the copyright file does not point to GPL-3"
cmp -s /usr/share/common-licenses/GPL-3 "$src/LICENSE" || fail "LICENSE is not the text of the GPL version 3"
say "metadata: id $app, licence $(xpath 'string(/component/project_license)'), release $release as in the changelog"

# --- Homepage, screenshot and maintainer, when the builder names them ------------------------------------------
named=(-DVELLATRO_HOMEPAGE=https://example.org/vellatro
  -DVELLATRO_SCREENSHOT_URL=https://example.org/vellatro/finestra.png
  "-DVELLATRO_MAINTAINER=the Vellatro developers <packages@example.org>")
"$cmake" -S "$src" -B "$work/named" -G Ninja -DVELLATRO_TESTS=OFF "${named[@]}" >"$work/configure-named.log" 2>&1 ||
  fail "configuring with a homepage, screenshot and maintainer: $(tail -n 5 "$work/configure-named.log")"
named_metainfo="$work/named/packaging/$app.metainfo.xml"
validate_metainfo "$named_metainfo"
nxpath() { xmllint --xpath "$1" "$named_metainfo"; }
[ "$(nxpath 'string(/component/url[@type="homepage"])')" = https://example.org/vellatro ] ||
  fail "the configured homepage is not in the metadata"
[ "$(nxpath 'string(/component/screenshots/screenshot[@type="default"]/image)')" = \
  https://example.org/vellatro/finestra.png ] || fail "the configured screenshot is not in the metadata"
grep -qx 'Source: https://example.org/vellatro' "$work/named/packaging/doc/copyright" ||
  fail "the copyright file does not name the configured homepage as the source"
[ "$(dpkg-parsechangelog -l "$work/named/packaging/doc/changelog" -S Maintainer)" = \
  "the Vellatro developers <packages@example.org>" ] || fail "the changelog is not signed by the configured maintainer"
grep -qF 'set(CPACK_DEBIAN_PACKAGE_MAINTAINER "the Vellatro developers <packages@example.org>")' \
  "$work/named/CPackConfig.cmake" || fail "the package would not name the configured maintainer"
grep -qF 'set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.org/vellatro")' "$work/named/CPackConfig.cmake" ||
  fail "the package would not name the configured homepage"
# What cannot be a maintainer or a web address is refused before anything is built.
while IFS='|' read -r option why; do
  if "$cmake" -S "$src" -B "$work/refused" -G Ninja -DVELLATRO_TESTS=OFF "$option" >"$work/configure-refused.log" 2>&1; then
    fail "configure accepted $option ($why)"
  fi
  name=${option%%=*}
  grep -q "${name#-D}" "$work/configure-refused.log" || fail "configure refused $option without naming it"
  rm -rf "$work/refused"
done <<'EOF'
-DVELLATRO_MAINTAINER=packages@example.org|an address without a name
-DVELLATRO_HOMEPAGE=http://example.org/vellatro|not https
-DVELLATRO_SCREENSHOT_URL=finestra.png|not a web address
EOF
say "configured names land in the metadata, copyright, changelog and package; malformed ones are refused"

# --- The package's contents and dependencies ---------------------------------------------------------------
dpkg-deb -I "$deb" >"$work/dpkg-info.log"
dpkg-deb -c "$deb" >"$work/dpkg-contents.log"
awk '$1 !~ /^d/ { print $6 }' "$work/dpkg-contents.log" | sed 's|^\.||' | sort >"$work/packaged.txt"
diff -u "$work/installed-usr.txt" "$work/packaged.txt" || fail "the package holds other files than cmake --install"
[ "$(dpkg-deb -f "$deb" Package)" = vellatro ] || fail "the package is named $(dpkg-deb -f "$deb" Package)"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "the package is in section $(dpkg-deb -f "$deb" Section)"
# Nobody named a maintainer or a homepage: the package says it is a local build and links nowhere.
[ "$(dpkg-deb -f "$deb" Maintainer)" = "the Vellatro developers <local-build@example.org>" ] ||
  fail "the package's maintainer is '$(dpkg-deb -f "$deb" Maintainer)'"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || fail "the package names a homepage: $(dpkg-deb -f "$deb" Homepage)"
depends=$(dpkg-deb -f "$deb" Depends)
say "Depends: $depends"
# The libraries it links, and the plugins Qt loads by name: the X11 platform and SVG.
for needed in libqt6core6 libqt6gui6 libqt6widgets6 libqt6multimedia6 libqt6svg6 qt6-qpa-plugins libc6; do
  [[ ", $depends," =~ ,\ ${needed}[\ ,] ]] || fail "the package does not depend on $needed"
done

# --- Debian's standards ----------------------------------------------------------------------------------------
# Overrides are ignored, so that none can hide a tag; notes (I:, P:) are listed but do not fail.
lintian --no-override --display-info --pedantic --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  fail "lintian $deb: $(cat "$work/lintian.log")"
if grep -E '^[EW]: ' "$work/lintian.log"; then fail "lintian has errors or warnings"; fi
say "lintian: no error or warning$(grep -E '^[IPX]: ' "$work/lintian.log" | sed 's/^/; /' | tr -d '\n')"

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
[ "$program" = /usr/games/vellatro ] || fail "the menu entry's command is $program, not the installed game"
# With no sound beside the installed executable, the game can only have played the shared ones.
for sound in laser.wav esplosi.wav; do
  [ ! -e "/usr/games/$sound" ] || fail "/usr/games/$sound exists: the sounds' installed place would go untested"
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
