#!/usr/bin/env bash
# Reads the includes of every room and fails when one points up the house or across to the other
# desktop's shell, or when a toolkit's header appears outside the shell that is built on it. A room is
# the folder a file lies in. The floors, from the ground up: core; canvas; game and window, side by side
# on canvas and core; then the two shells, each of the same shape: its platform, its ui, and at its top
# the host and main that hand the shell to the game.
set -euo pipefail
cd "$(dirname "$0")/../.."

declare -A allowed=(
    [core]="core"
    [canvas]="canvas core"
    [game]="game canvas core"
    [window]="window canvas core"
    [qt/platform]="qt/platform window canvas core"
    [qt/ui]="qt/ui qt/platform window canvas core"
    [qt]="qt qt/ui qt/platform game window canvas core"
    [win32/platform]="win32/platform window canvas core"
    [win32/ui]="win32/ui win32/platform window canvas core"
    [win32]="win32 win32/ui win32/platform game window canvas core"
)
# Which shell's rooms may include which system headers.
qtHeaders='Q[A-Za-z]*|SDL[^>]*|gif_lib\.h|xcb/[^>]*|X11/[^>]*'

problems=0
checked=0
for room in "${!allowed[@]}"; do
    [ -d "$room" ] || continue
    for file in $(find "$room" -maxdepth 1 \( -name '*.h' -o -name '*.cpp' \) | sort); do
        checked=$((checked + 1))
        while IFS= read -r included; do
            target=$(dirname "$included")
            if [ "$target" = "." ] || [[ " ${allowed[$room]} " != *" $target "* ]]; then
                echo "$file includes \"$included\": $room/ may include only ${allowed[$room]}" >&2
                problems=$((problems + 1))
            fi
        done < <(sed -n 's/^\s*#\s*include\s*"\([^"]*\)".*/\1/p' "$file")
        if [[ "$room" != qt/* ]] && grep -qE "^\s*#\s*include\s*<($qtHeaders)>" "$file"; then
            echo "$file includes a header of the Linux toolkit: only qt/platform and qt/ui may" >&2
            problems=$((problems + 1))
        fi
        if [[ "$room" != win32* ]] && grep -qiE "^\s*#\s*include\s*<(windows\.h|winuser\.h|mmsystem\.h|shellapi\.h|audioclient\.h|mmdeviceapi\.h|commctrl\.h)>" "$file"; then
            echo "$file includes a Windows header: only the win32 shell may" >&2
            problems=$((problems + 1))
        fi
        if [[ "$room" == core || "$room" == canvas || "$room" == game ]] && grep -qE '^\s*#\s*if(def|ndef)?\b.*(_WIN32|__linux__|__MINGW)' "$file"; then
            echo "$file chooses by the target: the shared floors build the same everywhere" >&2
            problems=$((problems + 1))
        fi
    done
done
for file in qt/QtHost.h qt/QtHost.cpp qt/main.cpp $(find win32 -maxdepth 1 -name '*.h' -o -maxdepth 1 -name '*.cpp' 2>/dev/null); do
    if grep -qE '^\s*#\s*include\s*"tests/' "$file"; then
        echo "$file includes a test's header" >&2
        problems=$((problems + 1))
    fi
done

if [ "$checked" -eq 0 ]; then
    echo "no source files found" >&2
    exit 1
fi
if [ "$problems" -gt 0 ]; then
    echo "$problems includes point the wrong way" >&2
    exit 1
fi
echo "$checked files: every include points down the house"
