#!/usr/bin/env bash
# Runs a Windows program under Wine for CTest, and hands on its output and exit status. The output
# goes through files rather than straight into CTest's pipes: the first window of a Wine session starts
# the desktop's own process, which inherits the program's standard streams and stays up some seconds
# after the last window is gone, and CTest would wait for it to let go of the pipe before it took the
# test as ended.
#
# Wine 8 may itself crash (SIGSEGV, status 139) in its sound driver at the very end of a process that
# played sound. A program's own fault never ends that way under Wine, which turns it into a Windows
# exception and a status of its own. Such a run says so and is run once more.
set -uo pipefail
wine=${WINE:-wine}
output=$(mktemp)
errors=$(mktemp)
for attempt in 1 2; do
    "$wine" "$@" >"$output" 2>"$errors"
    status=$?
    [ "$status" -eq 139 ] && [ "$attempt" -eq 1 ] || break
    echo "Wine itself crashed (SIGSEGV) ending the program; it runs once more. What the first run said:" >&2
    cat "$output" "$errors" >&2
done
cat "$output"
cat "$errors" >&2
rm -f "$output" "$errors"
exit "$status"
