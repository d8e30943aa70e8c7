#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest, and hands on its output and exit status. The output
# goes through files rather than straight into CTest's pipes: the first window of a Wine session starts
# the desktop's own process, which inherits the program's standard streams and stays up some seconds
# after the last window is gone, and CTest would wait for it to let go of the pipe before it took the
# test as ended.
set -uo pipefail
wine=${WINE:-wine}
output=$(mktemp)
errors=$(mktemp)
"$wine" "$@" >"$output" 2>"$errors"
status=$?
cat "$output"
cat "$errors" >&2
rm -f "$output" "$errors"
exit "$status"
