# Shared by ./test: Wine for the Windows build's test programs, on the test display and playing through
# the test sound server. Sourced, not run; source tools/test-display.sh first, and start the sound
# server (tools/sound-server.sh) before Wine, whose programs take the server's address with them.
#
# startWine makes a fresh Wine prefix in a temporary folder, starts a wineserver for it that stays up
# for the whole run (so that each test program does not start and end one of its own), and boots the
# prefix quietly. It exports what a child needs to run a Windows program under it: WINEPREFIX,
# WINEDEBUG, WINEDLLOVERRIDES and DISPLAY. stopWine ends every process of the prefix and its
# wineserver, by process id, and removes the folder.
#
# Wine says nothing of its own unless WINEDEBUG is set before startWine (WINEDEBUG=err+all, say).
# Sound goes through Wine's PulseAudio driver, which reaches the sound server at PULSE_SERVER (the
# PulseAudio service of PipeWire); no other driver is tried, so a program that cannot reach the server
# stays silent rather than playing elsewhere.

wineFolder=""
wineServerPid=""

startWine() {
    wineFolder=$(mktemp -d)
    mkdir -p "$wineFolder/prefix" "$wineFolder/logs"
    export WINEPREFIX=$wineFolder/prefix
    export WINEARCH=win64
    export WINEDEBUG=${WINEDEBUG:--all}
    # No Mono or Gecko to offer to install, and no menu entries or file associations written into the
    # user's desktop for what the tests install in the prefix.
    export WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe="
    export DISPLAY=$testDisplay

    wineserver --foreground --persistent >"$wineFolder/logs/wineserver.log" 2>&1 </dev/null &
    wineServerPid=$!
    if ! timeout 300 wineboot --init >"$wineFolder/logs/wineboot.log" 2>&1 </dev/null ||
        ! wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d pulse /f >>"$wineFolder/logs/wineboot.log" 2>&1 </dev/null; then
        echo "The Wine prefix could not be made:" >&2
        cat "$wineFolder/logs/wineboot.log" >&2
        return 1
    fi
}

# The processes whose environment names this prefix: every Windows program of the run, the services
# that booting the prefix started, and whatever a test left behind.
wineProcesses() {
    local entry pid
    for entry in /proc/[0-9]*; do
        pid=${entry#/proc/}
        [ "$pid" != $$ ] && [ "$pid" != "$BASHPID" ] || continue
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$entry/environ" 2>/dev/null && echo "$pid"
    done
    return 0
}

stopWine() {
    local pid
    if [ -n "$wineFolder" ]; then
        # The server ends the processes that it serves, then itself.
        timeout 20 wineserver --kill >/dev/null 2>&1 </dev/null || true
        if [ -n "$wineServerPid" ]; then
            kill "$wineServerPid" 2>/dev/null || true
            wait "$wineServerPid" 2>/dev/null || true
        fi
        for pid in $(wineProcesses); do
            kill -KILL "$pid" 2>/dev/null || true
        done
        rm -rf "$wineFolder"
    fi
    wineFolder=""
    wineServerPid=""
}
