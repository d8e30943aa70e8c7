#!/usr/bin/env bash
# Reads the includes of every room and fails when one points up the house or across to the other
# desktop's shell, or when a toolkit's header appears outside the rooms built on it. A room is the folder
# a file lies in, but for each shell's main.cpp, which stands at the top of its shell, and the bench's
# Windows programs (named for Win32), which stand beside its Linux ones. The floors, from the ground up:
# core; canvas; game and window, side by side on canvas and core; then the two shells, each of the same
# shape: its platform, its ui, the host, and at the very top the main that hands the shell to the game.
# The tests and the bench stand beside the floor they test: the headless tests on the shared floors
# alone, the tests of each shell and the end-to-end tests on that shell, never on the other.
# Argument: the tree to check; this checkout when none is given.
set -euo pipefail
cd "${1:-$(dirname "$0")/../..}"

headless="tests/support game window canvas core"
declare -A allowed=(
    [core]="core"
    [canvas]="canvas core"
    [game]="game canvas core"
    [window]="window canvas core"
    [qt/platform]="qt/platform window canvas core"
    [qt/ui]="qt/ui qt/platform window canvas core"
    [qt]="qt qt/ui qt/platform game window canvas core"
    [qt/main]="qt qt/platform game"
    [win32/platform]="win32/platform window canvas core"
    [win32/ui]="win32/ui win32/platform window canvas core"
    [win32]="win32 win32/ui win32/platform game window canvas core"
    [win32/main]="win32 win32/platform game"
    [tests/support]="$headless"
    [tests/core]="tests/core $headless"
    [tests/canvas]="tests/canvas $headless"
    [tests/game]="tests/game $headless"
    [tests/window]="tests/window $headless"
    [tests/fuzz]="tests/fuzz $headless"
    [tests/platform]="tests/platform qt/platform $headless"
    [tests/widgets]="tests/widgets qt qt/ui qt/platform $headless"
    [tests/e2e]="tests/e2e qt qt/ui qt/platform $headless"
    [tests/win32]="tests/win32 win32 win32/ui win32/platform $headless"
    [tests/wine]="tests/wine $headless"
    [bench/linux]="bench tests/e2e qt qt/ui qt/platform $headless"
    [bench/windows]="bench win32 win32/ui win32/platform $headless"
)
# The rooms that may include each desktop's system headers.
linuxRooms=" qt/platform qt/ui tests/platform tests/widgets tests/e2e bench/linux "
windowsRooms=" win32 win32/platform win32/ui tests/win32 tests/wine bench/windows "
# The rooms that build the same for every target.
sharedRooms=" core canvas game "
linuxHeaders='Q[A-Za-z]*|SDL[^>]*|gif_lib\.h|xcb/[^>]*|X11/[^>]*'
windowsHeaders='windows\.h|winuser\.h|mmsystem\.h|shellapi\.h|audioclient\.h|mmdeviceapi\.h|commctrl\.h'

roomOf() {
    case $1 in
        qt/main.cpp | win32/main.cpp) echo "${1%.cpp}" ;;
        bench/*[Ww]in32*) echo bench/windows ;;
        bench/*) echo bench/linux ;;
        *) dirname "$1" ;;
    esac
}

problems=0
checked=0
folders=()
for folder in core canvas game window qt win32 tests bench; do
    [ -d "$folder" ] && folders+=("$folder")
done
while IFS= read -r file; do
    room=$(roomOf "$file")
    if [ -z "${allowed[$room]+set}" ]; then
        echo "$file lies in $room/, which has no place in the house: give it one in tests/layers/checkLayers.sh" >&2
        problems=$((problems + 1))
        continue
    fi
    checked=$((checked + 1))
    while IFS= read -r included; do
        target=$(dirname "$included")
        if [ "$target" = "." ] || [[ " ${allowed[$room]} " != *" $target "* ]]; then
            echo "$file includes \"$included\": $room may include only ${allowed[$room]}" >&2
            problems=$((problems + 1))
        fi
    done < <(sed -n 's/^\s*#\s*include\s*"\([^"]*\)".*/\1/p' "$file")
    if [[ "$linuxRooms" != *" $room "* ]] && grep -qE "^\s*#\s*include\s*<($linuxHeaders)>" "$file"; then
        echo "$file includes a header of the Linux desktop: only$linuxRooms may" >&2
        problems=$((problems + 1))
    fi
    if [[ "$windowsRooms" != *" $room "* ]] && grep -qiE "^\s*#\s*include\s*<($windowsHeaders)>" "$file"; then
        echo "$file includes a Windows header: only$windowsRooms may" >&2
        problems=$((problems + 1))
    fi
    if [[ "$sharedRooms" == *" $room "* ]] && grep -qE '^\s*#\s*if(def|ndef)?\b.*(_WIN32|__linux__|__MINGW)' "$file"; then
        echo "$file chooses by the target: the shared floors build the same everywhere" >&2
        problems=$((problems + 1))
    fi
done < <(find "${folders[@]}" \( -name '*.h' -o -name '*.cpp' \) -not -path 'tests/layers/*' | sort)

if [ "$checked" -eq 0 ]; then
    echo "no source files found" >&2
    exit 1
fi
if [ "$problems" -gt 0 ]; then
    echo "$problems includes point the wrong way" >&2
    exit 1
fi
echo "$checked files: every include points down the house"
