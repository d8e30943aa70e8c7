#!/usr/bin/env bash
# The game started where there is no display to show a window on: the start-up error goes to standard
# error and the program ends at once with status -1 (255 to the shell), the end hook not run. It runs in
# a Wine of its own, so that no desktop of another Wine, with a display, serves it.
set -uo pipefail
game=$1
prefix=$(mktemp -d)
trap 'WINEPREFIX=$prefix wineserver -k 2>/dev/null; rm -rf "$prefix"' EXIT
errors=$(env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX="$prefix" WINEDEBUG=-all timeout 150 wine "$game" 2>&1 >/dev/null)
status=$?
failed=0
if [ "$status" -ne 255 ]; then
    echo "the exit status was $status, not 255" >&2
    failed=1
fi
for expected in "运行时出错!" "错误信息：载入启动窗口失败" "there is no desktop to show it on"; do
    if [[ "$errors" != *"$expected"* ]]; then
        echo "standard error lacks \"$expected\"" >&2
        failed=1
    fi
done
echo "$errors"
exit $failed
