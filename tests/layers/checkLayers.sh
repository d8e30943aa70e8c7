#!/usr/bin/env bash
# Reads the includes of every room and fails when one points up the house, or when a toolkit header
# appears outside platform/ and ui/. The floors, from the ground up: core, canvas, platform, ui, then
# QtHost and main.cpp; game stands on canvas and core.
set -euo pipefail
cd "$(dirname "$0")/../.."

declare -A allowed=(
    [core]="core"
    [canvas]="canvas core"
    [platform]="platform canvas core"
    [ui]="ui platform canvas core"
    [game]="game canvas core"
)
toolkitRooms="platform ui"

problems=0
checked=0
for room in "${!allowed[@]}"; do
    for file in $(find "$room" -name '*.h' -o -name '*.cpp' | sort); do
        checked=$((checked + 1))
        while IFS= read -r included; do
            target=${included%%/*}
            if [ "$target" = "$included" ] || [[ " ${allowed[$room]} " != *" $target "* ]]; then
                echo "$file includes \"$included\": $room/ may include only ${allowed[$room]}" >&2
                problems=$((problems + 1))
            fi
        done < <(sed -n 's/^\s*#\s*include\s*"\([^"]*\)".*/\1/p' "$file")
        if [[ " $toolkitRooms " != *" $room "* ]] &&
            grep -qE '^\s*#\s*include\s*<(Q[A-Za-z]*|SDL[^>]*|gif_lib\.h|xcb/[^>]*|X11/[^>]*)>' "$file"; then
            echo "$file includes a toolkit header: only platform/ and ui/ may" >&2
            problems=$((problems + 1))
        fi
    done
done
for file in QtHost.h QtHost.cpp; do
    checked=$((checked + 1))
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
