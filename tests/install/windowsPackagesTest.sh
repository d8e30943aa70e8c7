#!/usr/bin/env bash
# The Windows packages that cpack makes: the zip holds the program and its licence and nothing else;
# the program stands alone (it imports system DLLs only), carries its icon, version and manifest and
# the time of the sources in its header, and plays a game under Wine; the installer, run under Wine,
# installs it with a Start-menu entry and an uninstaller, which removes it all again. Then both
# packages are made again from a copy of the sources in another folder, and must be the same to the byte.
# Run by ./test in the Windows tree, with Wine set up (tools/wine.sh). Arguments: the source folder,
# the build folder, wine, and the number of sizes that the program's icon holds.
set -euo pipefail
source=$1
build=$2
wine=$3
iconSizes=$4
source "$(dirname "$0")/packageSteps.sh"
[ -n "${WINEPREFIX:-}" ] || fail "no Wine prefix (run this through ./test)"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
objdump=x86_64-w64-mingw32-objdump
# The packages take their time from the sources, as they do for a packager who sets none.
unset SOURCE_DATE_EPOCH

echo "-- cpack makes the zip and the installer"
(cd "$build" && cpack -B "$scratch/packages" >/dev/null)
zip=$(ls "$scratch"/packages/zelvor-blocks-*-win64.zip)
installer=$(ls "$scratch"/packages/zelvor-blocks-*-win64.exe)
version=$(basename "$zip" -win64.zip)
version=${version#zelvor-blocks-}

echo "-- the zip holds the program and its licence, in a folder of their own, and nothing else"
folder=zelvor-blocks-$version-win64
entries=$(cmake -E tar tf "$zip" | sort | xargs)
[ "$entries" = "$folder/LICENSE.txt $folder/zelvor-blocks.exe" ] || fail "the zip holds: $entries"
(cd "$scratch" && cmake -E tar xf "$zip")
exe=$scratch/$folder/zelvor-blocks.exe
header=$($objdump -p "$exe")

echo "-- the program imports system DLLs only, none of the compiler's"
dlls=$(sed -n 's/^\tDLL Name: //p' <<<"$header")
[ -n "$dlls" ] || fail "no imported DLL found in the program's header"
system32=$WINEPREFIX/drive_c/windows/system32
for dll in $dlls; do
    [[ "${dll,,}" != lib* ]] || fail "the program needs the compiler's $dll"
    [ -n "$(find "$system32" -maxdepth 1 -iname "$dll" -print -quit)" ] || fail "$dll is not a system DLL"
done
echo "   $(echo $dlls)"

echo "-- the program imports only what its window needs; the rest loads when first used"
# Every library imported is loaded before the program starts, and under Wine each one more delays the
# window by milliseconds: COM, the shell and the multimedia timer load with the sound, the link or an
# older system's timer instead.
imported=$(echo $dlls | tr 'a-z ' 'A-Z\n' | sort | xargs)
[ "$imported" = "GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL" ] || fail "the program imports $imported"

echo "-- the program carries its icon in every size, its version and its manifest"
# Each type of resource (in hexadecimal) with the number of resources of that type: an image for each of
# the icon's sizes (3), the icon (e), the version (10) and the manifest (18).
resources=$(sed -n -e 's/^[0-9a-f]*   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' \
    -e 's/^[0-9a-f]*    Name Table: .*IDs: \([0-9]*\)$/\1/p' <<<"$header" | paste -d: - - | xargs)
[ "$resources" = "3:$iconSizes e:1 10:1 18:1" ] || fail "the program's resources (type:count): $resources"
strings -e l "$exe" | grep -qx "$version" || fail "no version $version in the program's version information"
grep -q 'PerMonitorV2' "$exe" && grep -q '<activeCodePage[^>]*>UTF-8<' "$exe" &&
    grep -q 'Microsoft.Windows.Common-Controls' "$exe" || fail "the manifest lacks what the program needs"

echo "-- the time in the program's header is the time of the last commit"
commitTime=$(lastCommitTime "$source")
if [ -n "$commitTime" ]; then
    # The header's offset is at byte 60; its time, after the signature and two words, 8 bytes further.
    peOffset=$(od -An -t u4 -j 60 -N 4 "$exe" | tr -d ' ')
    stamp=$(od -An -t u4 -j $((peOffset + 8)) -N 4 "$exe" | tr -d ' ')
    [ "$stamp" = "$commitTime" ] || fail "the program's time stamp is $stamp, the last commit's time $commitTime"
else
    echo "   (no commit to take the time of: not checked)"
fi

echo "-- the zip's program, in the prefix made for this run, plays a game to its end and closes with 0"
# As a player's first game goes: space launches the ball, which knocks blocks out until it falls past the
# paddle that nobody steers; the game-over box's button gives a new board, and Esc ends the game.
[ -n "${DISPLAY:-}" ] || fail "no DISPLAY to start the game on"
"$wine" "$exe" </dev/null >"$scratch/game.log" 2>&1 &
gamePid=$!
endGame() { [ -z "${gamePid:-}" ] || kill "$gamePid" 2>/dev/null || true; }
trap 'endGame; rm -rf "$scratch"' EXIT
# The game's shown windows but the one given: Wine names the program in the class of each. Titles would
# not do: a desktop without a UTF-8 locale matches none of their Chinese characters.
otherWindows() {
    xdotool search --onlyvisible --classname '^zelvor-blocks\.exe$' 2>/dev/null | grep -vx "${1:-none}" || true
}
# The first of them once there is one; the first game of a Wine session takes its time.
shownWindow() {
    local found
    for _ in $(seq 600); do
        found=$(otherWindows "${1:-}" | head -n 1)
        [ -n "$found" ] && { echo "$found"; return 0; }
        kill -0 "$gamePid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
game=$(shownWindow) || fail "the game showed no window: $(cat "$scratch/game.log")"
xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true
sleep 0.5
xdotool key space
launched=$SECONDS
box=$(shownWindow "$game") || fail "no game-over box after the launch"
echo "   the ball fell $((SECONDS - launched)) s after the launch"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
xdotool key Return
for _ in $(seq 100); do
    [ -n "$(otherWindows "$game")" ] || break
    sleep 0.1
done
xdotool windowactivate --sync "$game" >/dev/null 2>&1 || true
xdotool key Escape
status=0
timeout 30 tail --pid="$gamePid" -f /dev/null || fail "the game did not end on Esc"
wait "$gamePid" || status=$?
gamePid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"

echo "-- the installer installs the program with a Start-menu entry and an uninstaller, under Wine"
cp "$installer" "$scratch/setup.exe"
"$wine" "$scratch/setup.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent install failed"
installed="$WINEPREFIX/drive_c/Program Files/Zelvor Blocks"
for file in zelvor-blocks.exe LICENSE.txt Uninstall.exe; do
    [ -f "$installed/$file" ] || fail "$file is not installed"
done
cmp "$installed/zelvor-blocks.exe" "$exe" || fail "the installed program is not the one in the zip"
shortcut=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/*' -name 'Zelvor Blocks.lnk' -print -quit)
[ -n "$shortcut" ] || fail "no Start-menu entry"
strings "$shortcut" | grep -q 'zelvor-blocks.exe' || fail "the Start-menu entry does not start the game"
"$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvor Blocks' /reg:64 /v UninstallString \
    </dev/null 2>/dev/null | grep -q 'Uninstall.exe' ||
    "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Zelvor Blocks' /reg:32 /v UninstallString \
        </dev/null 2>/dev/null | grep -q 'Uninstall.exe' || fail "Windows does not list the uninstaller"

echo "-- the uninstaller removes the program, its folder and its Start-menu entry"
# The uninstaller starts a copy of itself from the temporary folder and ends at once; the copy does the work.
"$wine" "$installed/Uninstall.exe" /S </dev/null >/dev/null 2>&1 || fail "the silent uninstall failed"
for _ in $(seq 300); do
    [ ! -e "$installed" ] && [ ! -e "$shortcut" ] && break
    sleep 0.1
done
[ ! -e "$installed" ] || fail "left behind: $(ls "$installed")"
[ ! -e "$shortcut" ] || fail "the Start-menu entry is left behind"

echo "-- a second build, from a copy of the sources in another folder, gives the same packages byte for byte"
buildFromCopy "$source" "$scratch" windows-packages "$commitTime"
for package in "$zip" "$installer"; do
    cmp "$package" "$copy/build-windows/$(basename "$package")" ||
        fail "the two builds give different $(basename "$package") (diffoscope shows where)"
done
echo "1 passed, 0 failed"
