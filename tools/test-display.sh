# Shared by ./test and bench/report: a private X server for the real program, and a window manager on
# it. Sourced, not run. startXServer sets testDisplay; stopTestDisplay ends whatever was started.

testDisplay=""
xServerPid=""
windowManagerPid=""

# Runs the given check every 50 ms until it succeeds, for at most the given number of seconds.
waitUntil() {
    local seconds=$1
    shift
    local tries=$((seconds * 20))
    while [ "$tries" -gt 0 ]; do
        "$@" && return 0
        sleep 0.05
        tries=$((tries - 1))
    done
    "$@"
}

# Starts Xvfb on a display number that no other server holds: the server picks the first free one
# itself and writes it down once it accepts connections.
startXServer() {
    local numberFile
    numberFile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 </dev/null &
    xServerPid=$!
    if ! waitUntil 10 test -s "$numberFile"; then
        rm -f "$numberFile"
        echo "The private X server did not start." >&2
        return 1
    fi
    testDisplay=":$(head -n 1 "$numberFile")"
    rm -f "$numberFile"
}

windowManagerReady() {
    [[ "$(DISPLAY=$testDisplay xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null)" == *"window id"* ]]
}

# Starts openbox on the display and waits until it has claimed the screen: windows opened before that
# get no frame.
startWindowManager() {
    DISPLAY=$testDisplay openbox >/dev/null 2>&1 </dev/null &
    windowManagerPid=$!
    waitUntil 10 windowManagerReady || {
        echo "The window manager on the private X server did not start." >&2
        return 1
    }
}

stopTestDisplay() {
    local pid
    for pid in $windowManagerPid $xServerPid; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    windowManagerPid=""
    xServerPid=""
}
