#!/usr/bin/env bash
# Runs the layer check over small trees of its own: a tree whose includes all point down the house
# passes, and the same tree with one include that points the wrong way fails, naming that file.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/checkLayers.sh
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Each entry is FILE:LINE, a file of the tree and one line of it.
sound=(
    'core/Codes.h:#include <cstdint>'
    'canvas/Sprite.h:#include "core/Codes.h"'
    'game/Game.h:#include "canvas/Sprite.h"'
    'qt/main.cpp:#include "game/Game.h"'
    'tests/canvas/SpriteTest.cpp:#include "canvas/Sprite.h"'
    'tests/win32/WindowTest.cpp:#include <windows.h>'
    'bench/win32_floor.cpp:#include <windows.h>'
    'bench/startup.cpp:#include <X11/Xlib.h>'
)
# One wrong include each.
wrong=(
    'canvas/Sprite.h:#include "game/Game.h"'
    'tests/canvas/SpriteTest.cpp:#include <QWidget>'
    'tests/win32/WindowTest.cpp:#include "qt/ui/MainWindow.h"'
    'bench/startup.cpp:#include "win32/platform/Platform.h"'
    'bench/win32_floor.cpp:#include <QImage>'
    'qt/main.cpp:#include "qt/ui/MainWindow.h"'
)

makeTree() {
    local tree=$1 entry
    shift
    for entry in "$@"; do
        mkdir -p "$tree/$(dirname "${entry%%:*}")"
        printf '%s\n' "${entry#*:}" >>"$tree/${entry%%:*}"
    done
}

failures=0
makeTree "$scratch/sound" "${sound[@]}"
if ! "$check" "$scratch/sound" >/dev/null 2>"$scratch/sound.log"; then
    echo "FAIL: a sound tree was refused: $(cat "$scratch/sound.log")" >&2
    failures=$((failures + 1))
fi
for i in "${!wrong[@]}"; do
    makeTree "$scratch/wrong$i" "${sound[@]}" "${wrong[$i]}"
    file=${wrong[$i]%%:*}
    if "$check" "$scratch/wrong$i" >/dev/null 2>"$scratch/wrong$i.log"; then
        echo "FAIL: passed with $file: ${wrong[$i]#*:}" >&2
        failures=$((failures + 1))
    elif ! grep -q "^$file " "$scratch/wrong$i.log"; then
        echo "FAIL: refused $file: ${wrong[$i]#*:}, but did not name it: $(cat "$scratch/wrong$i.log")" >&2
        failures=$((failures + 1))
    fi
done
[ "$failures" -eq 0 ] || exit 1
echo "the check passes a sound tree and refuses each of ${#wrong[@]} wrong includes"
