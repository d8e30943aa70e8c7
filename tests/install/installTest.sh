#!/usr/bin/env bash
# Installs the game the two ways a user would, into scratch folders: with cmake --install, and from
# the Debian package that cpack builds. Checks the installed files, the manual page and the package
# (with lintian), and starts the installed binary in the test's X server. Then builds the package
# again from a copy of the sources in another folder, and checks that it is the same to the byte.
# Arguments: the source folder and the build folder.
set -euo pipefail
source=$1
build=$2
scratch=$(mktemp -d)
gamePid=""
trap 'kill $gamePid 2>/dev/null || true; rm -rf "$scratch"' EXIT
source "$(dirname "$0")/packageSteps.sh"
# The X tools print a window's UTF-8 title only in a UTF-8 locale; a bare machine may have none set.
export LC_ALL=C.UTF-8
# The package takes its time from the sources, as it does for a packager who sets none.
unset SOURCE_DATE_EPOCH

echo "-- the metainfo is valid"
appstreamcli validate --no-net "$source/desktop/example.zelvor.blocks.metainfo.xml"

# Whether every file the game installs is in its place under the given root, with the desktop
# entry starting the binary by its full path as it lies once installed.
checkInstalledFiles() {
    local root=$1 prefix=$2
    for file in games/zelvor-blocks share/applications/zelvor-blocks.desktop \
        share/metainfo/example.zelvor.blocks.metainfo.xml share/man/man6/zelvor-blocks.6.gz \
        share/doc/zelvor-blocks/copyright share/doc/zelvor-blocks/changelog.gz \
        share/icons/hicolor/scalable/apps/zelvor-blocks.svg; do
        [ -f "$root$prefix/$file" ] || fail "missing $file"
    done
    for size in 16 32 48 64 128 256; do
        [ -f "$root$prefix/share/icons/hicolor/${size}x${size}/apps/zelvor-blocks.png" ] || fail "missing the ${size} px icon"
    done
    local entry=$root$prefix/share/applications/zelvor-blocks.desktop
    grep -qx "Exec=$prefix/games/zelvor-blocks" "$entry" || fail "desktop Exec: $(grep ^Exec "$entry")"
    grep -qx 'Categories=Game;ArcadeGame;' "$entry" || fail "desktop categories"
    grep -qx 'Icon=zelvor-blocks' "$entry" || fail "desktop icon"
    grep -qx 'StartupNotify=true' "$entry" || fail "desktop startup notification"
}

echo "-- cmake --install puts everything in its place, in folders that all may read, whatever the umask"
(umask 0002 && cmake --install "$build" --prefix "$scratch/prefix" >/dev/null)
checkInstalledFiles "" "$scratch/prefix"
openFolders=$(find "$scratch/prefix" -mindepth 1 -type d ! -perm 0755)
[ -z "$openFolders" ] || fail "folders that are not rwxr-xr-x: $openFolders"

echo "-- the manual page renders without a warning"
warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$scratch/prefix/share/man/man6/zelvor-blocks.6.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "man: $warnings"

echo "-- cpack builds a Debian package with the right dependencies"
(cd "$build" && cpack -G DEB -B "$scratch/package" >/dev/null)
deb=$(ls "$scratch"/package/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "   Depends: $depends"
for needed in libqt6widgets6 libsdl2-mixer fonts-noto-cjk xdg-utils; do
    [[ "$depends" == *"$needed"* ]] || fail "the package does not depend on $needed"
done
dpkg-deb -x "$deb" "$scratch/root"
checkInstalledFiles "$scratch/root" /usr

echo "-- the changelog, the metainfo and the manual page name the package's version"
version=$(dpkg-deb -f "$deb" Version)
changelog=$(zcat "$scratch/root/usr/share/doc/zelvor-blocks/changelog.gz")
[[ "$changelog" == "zelvor-blocks ($version) "* ]] || fail "the changelog's newest entry is not $version"
grep -q "<release version=\"$version\"" "$scratch/root/usr/share/metainfo/example.zelvor.blocks.metainfo.xml" ||
    fail "the metainfo has no release $version"
manualPage=$(zcat "$scratch/root/usr/share/man/man6/zelvor-blocks.6.gz")
[[ "$manualPage" == *"\"Zelvor Blocks $version\""* ]] || fail "the manual page is not that of $version"

echo "-- lintian finds nothing to say about the package, not even a pedantic note"
# Its tags come on the standard output; the standard error may hold a word about running as root.
report=$(lintian --pedantic --fail-on error,warning,info,pedantic "$deb") || fail "lintian: $report"
[ -z "$report" ] || fail "lintian: $report"

echo "-- every file in the package carries the time of the last commit"
commitTime=$(lastCommitTime "$source")
if [ -n "$commitTime" ]; then
    times=$(find "$scratch/root" -mindepth 1 -printf '%T@\n' | sort -u)
    [ "$times" = "$commitTime.0000000000" ] || fail "times in the package: $times (the last commit: $commitTime)"
else
    echo "   (no commit to take the time of: not checked)"
fi

echo "-- the packaged binary starts, shows its window and ends cleanly on SIGTERM"
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY to start the game on"
SDL_AUDIODRIVER=dummy "$scratch/root/usr/games/zelvor-blocks" 2>"$scratch/stderr" &
gamePid=$!
# Whether a window with the game's title belongs to the started process.
windowShown() {
    local tree id
    tree=$(xwininfo -root -tree 2>/dev/null) || return 1
    for id in $(awk '/"Zelvor打方块小游戏-小游戏交流地址zelvor.example"/ { print $1 }' <<<"$tree"); do
        [[ "$(xprop -id "$id" _NET_WM_PID 2>/dev/null)" == *"= $gamePid" ]] && return 0
    done
    return 1
}
for _ in $(seq 200); do
    windowShown && break
    sleep 0.05
done
windowShown || fail "no window appeared"
kill -TERM "$gamePid"
status=0
wait "$gamePid" || status=$?
gamePid=""
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
[ ! -s "$scratch/stderr" ] || fail "a normal run says nothing, but this one said: $(cat "$scratch/stderr")"

echo "-- a second build, from a copy of the sources in another folder, gives the same package byte for byte"
# The umask stays: cpack gives the package's three members the permissions that it leaves them.
buildFromCopy "$source" "$scratch" debian-package "$commitTime"
secondDeb=$(ls "$copy"/build/*.deb)
if ! cmp "$deb" "$secondDeb"; then
    md5sums() { dpkg-deb --ctrl-tarfile "$1" | tar -xO ./md5sums; }
    diff <(dpkg-deb -c "$deb") <(dpkg-deb -c "$secondDeb") || true
    diff <(md5sums "$deb") <(md5sums "$secondDeb") || true
    fail "the two packages differ (above, if in their files; diffoscope shows every difference)"
fi
echo "1 passed, 0 failed"
