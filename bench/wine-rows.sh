# Sourced by bench/report, not run: the rows of the Windows build (build-windows) under Wine, on the
# report's display and sound server, measured from outside as the Linux rows are, each against a floor
# measured in the same run. Needs the report's stats, row, cpuOf, startGame and stopGame (the Linux
# build, the floor under the paces), and tools/wine.sh. wineRows starts Wine in a fresh prefix and
# prints one table; the report's clean-up stops Wine.

wineGamePid=""
wineFloorPid=""
stressPid=""
stopWineRowsProcesses() {
    kill $wineGamePid $wineFloorPid $stressPid 2>/dev/null || true
}

# CPU of each process given, in % of a core, over the same seconds: "seconds pid..." prints one figure a
# process, in the order given.
cpuPercents() {
    local seconds=$1
    shift
    local before=() figures=() pid i
    for pid in "$@"; do before+=("$(cpuOf "$pid")"); done
    sleep "$seconds"
    i=0
    for pid in "$@"; do
        figures+=("$(awk -v a="${before[$i]}" -v b="$(cpuOf "$pid")" -v s="$seconds" 'BEGIN { printf "%.2f", 100 * (b - a) / s }')")
        i=$((i + 1))
    done
    echo "${figures[*]}"
}

# A Windows program of the tree under Wine, in the background; its process id in wineFloorPid or
# wineGamePid is the id that Wine gives its windows (_NET_WM_PID). waitForWineWindow sets window to
# its visible top-level window once it is there.
waitForWineWindow() { # pid
    local tries=200
    window=""
    while [ -z "$window" ] && [ "$tries" -gt 0 ]; do
        window=$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -1 || true)
        [ -n "$window" ] || sleep 0.05
        tries=$((tries - 1))
    done
    [ -n "$window" ]
}
startWineGame() {
    wine build-windows/zelvor-blocks.exe >/dev/null 2>&1 </dev/null &
    wineGamePid=$!
    waitForWineWindow "$wineGamePid"
    # The board is painted and the window has settled, as a player would find it.
    sleep 1
}
stopWineProgram() { # pid
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# Median and worst of paces in px/s against the exact pace, the worst being the farthest from it:
# "MEDIAN WORST RATIO".
paceStats() {
    local exact=$1
    shift
    printf '%s\n' "$@" | sort -n | awk -v exact="$exact" '{ v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        w = exact - v[1] > v[NR] - exact ? v[1] : v[NR]
        printf "%.1f %.1f %.4f\n", m, w, m / exact }'
}

# The paces of the game just started, read from the screen by screen_speeds, once a key the game
# ignores has opened its sound device.
screenPaces() {
    xdotool key x
    sleep 0.5
    "$bin/screen_speeds" "$window"
}

# One row of a pace read from the screen: the Wine build's games (the array named by the fifth argument)
# against the expectation, with the Linux build's games under the same load (the array named by the sixth)
# beside them. Arguments: the row's name, the expectation, the exact pace as printed, the exact pace.
paceRow() {
    local what=$1 expected=$2 shownSpeed=$3 speed=$4
    local -n wineValues=$5 linuxValues=$6
    local linux m w ratio
    read -r linux _ _ < <(paceStats "$speed" "${linuxValues[@]}")
    read -r m w ratio < <(paceStats "$speed" "${wineValues[@]}")
    row "$what" "the Linux build, same load: $linux px/s ($(printf '%s\n' "${linuxValues[@]}" | sort -n | paste -sd' '))" \
        "$expected" "$m px/s" "$w px/s" "$ratio of $shownSpeed"
}

# The rows compare the paces with the game's own, which bench/report reads into ballSpeed and paddleSpeed.
wineRows() {
    startWine
    local exe=$PWD/build-windows/zelvor-blocks.exe floors=$PWD/build-windows/bench
    echo "## The Windows build under Wine $(wine --version 2>/dev/null | sed 's/^wine-//') (same display and sound server, a fresh prefix)"
    echo
    echo "| delay or pace | floor, same run | target | median | worst | median / floor |"
    echo "| --- | --- | --- | --- | --- | --- |"

    # Start-up, without a window manager as the Linux row is: from exec of Wine until the help line is on
    # the screen, against a bare Win32 window with the same help line in the same font. Both pay for
    # Wine's own start; the first starts of a fresh prefix pay for its caches as well, and are left out.
    kill "$windowManagerPid" 2>/dev/null || true
    wait "$windowManagerPid" 2>/dev/null || true
    local startup gameFrame gameFrameWorst bareFrame bareFrameWorst
    startup=$("$bin/startup_bench" --runs 20 --warmup 2 --text-at 5,498,312,16 "wine $exe" "wine $floors/bare_win32_window.exe")
    # Counted from the end of the line: the command, Wine and the program, is two words.
    read -r gameFrame gameFrameWorst < <(echo "$startup" | awk 'NR == 2 { print $(NF - 2), $(NF - 1) }')
    read -r bareFrame bareFrameWorst < <(echo "$startup" | awk 'NR == 3 { print $(NF - 2), $(NF - 1) }')
    row "start-up to the first painted frame, help line's glyphs on the face colour" \
        "bare Win32 window with the same help line: $bareFrame ms (worst $bareFrameWorst)" "≤ 1.05 ×" \
        "$gameFrame ms" "$gameFrameWorst ms" "$(awk -v a="$gameFrame" -v b="$bareFrame" 'BEGIN { printf "%.2f ×", a / b }')"
    startWindowManager

    # Space: a fresh game each time, its sound device not yet open, so the first key opens it.
    local shown=() m w ratio ballShown ballStep
    for _ in $(seq 20); do
        startWineGame
        read -r _ ballShown _ ballStep < <("$bin/screen_speeds" --space "$window")
        shown+=("$ballShown")
        stopWineProgram "$wineGamePid"
    done
    read -r m w _ < <(stats - "${shown[@]}")
    row "space to the ball on the screen (with PipeWire running)" "the next repaint" "median ≤ 10, worst ≤ 20 ms" \
        "$m ms" "$w ms" "-"

    # CPU while the ball flies, as on Linux: the program's own threads, and beside them the part of the
    # Wine server's time that the run costs (its messages and timers pass through it), both against a bare
    # Win32 window repainting a ball's step every 10 ms, measured the same way.
    local flights=() serverFlights=() own server
    for _ in 1 2 3 4 5; do
        startWineGame
        xdotool key x
        sleep 1
        xdotool key space
        sleep 0.2
        read -r own server < <(cpuPercents 0.7 "$wineGamePid" "$wineServerPid")
        flights+=("$own")
        serverFlights+=("$server")
        stopWineProgram "$wineGamePid"
    done
    wine "$floors/win32_repaint_floor.exe" >/dev/null 2>&1 </dev/null &
    wineFloorPid=$!
    waitForWineWindow "$wineFloorPid"
    sleep 0.5
    local floors=() serverFloors=() floorCpu floorWorst serverFloor serverFloorWorst
    for _ in 1 2 3 4 5; do
        read -r own server < <(cpuPercents 0.7 "$wineFloorPid" "$wineServerPid")
        floors+=("$own")
        serverFloors+=("$server")
    done
    stopWineProgram "$wineFloorPid"
    wineFloorPid=""
    read -r floorCpu floorWorst _ < <(stats - "${floors[@]}")
    read -r m w ratio < <(stats "$floorCpu" "${flights[@]}")
    row "CPU while the ball flies, the program's threads (% of a core, 5 launches of 0.7 s)" \
        "bare Win32 window repainting a ball's step every 10 ms: $floorCpu % (worst $floorWorst)" "≤ 1.2 ×" \
        "$m %" "$w %" "$ratio ×"
    read -r serverFloor serverFloorWorst _ < <(stats - "${serverFloors[@]}")
    read -r m w ratio < <(stats "$serverFloor" "${serverFlights[@]}")
    row "the Wine server's CPU meanwhile (no such process on Windows)" \
        "beside the same bare window: $serverFloor % (worst $serverFloorWorst)" "—" "$m %" "$w %" "$ratio ×"

    local waiting
    startWineGame
    read -r own server < <(cpuPercents 10 "$wineGamePid" "$wineServerPid")
    stopWineProgram "$wineGamePid"
    row "CPU while waiting for the first space (10 s), the program's threads" "—" "0.00 %" "$own %" "" ""
    row "the Wine server's CPU meanwhile" "—" "0.00 %" "$server %" "" ""

    # The paces from the screen, the paddle with the left arrow held and the ball in its first flight
    # both at once, five games on a quiet machine and five beside two busy workers, one a core: the
    # paces must hold through a busy machine's timer jitter. The Linux build's paces under the same
    # load, its games taking turns with these, are the floor.
    local load paddles balls linuxPaddles linuxBalls stalls paddle ball stall beside
    for load in quiet busy; do
        paddles=()
        balls=()
        linuxPaddles=()
        linuxBalls=()
        stalls=()
        if [ "$load" = busy ]; then
            stress-ng --cpu 2 --quiet >/dev/null 2>&1 </dev/null &
            stressPid=$!
            sleep 1
        fi
        for _ in 1 2 3 4 5; do
            startWineGame
            read -r _ paddle _ _ ball _ _ stall < <(screenPaces)
            paddles+=("$paddle")
            balls+=("$ball")
            stalls+=("$stall")
            stopWineProgram "$wineGamePid"
            startGame
            read -r _ paddle _ _ ball _ _ _ < <(screenPaces)
            linuxPaddles+=("$paddle")
            linuxBalls+=("$ball")
            stopGame
        done
        if [ -n "$stressPid" ]; then
            stopWineProgram "$stressPid"
            stressPid=""
        fi
        beside="on a quiet machine"
        [ "$load" = busy ] && beside="beside stress-ng --cpu 2"
        paceRow "the ball's pace from the screen, first flight, $beside (5 games; the tool held back ≤ $(printf '%s\n' "${stalls[@]}" | sort -n | tail -1) ms)" \
            "≥ 99.5 % of $(printf %.0f "$ballSpeed") px/s ($(awk -v s="$ballSpeed" 'BEGIN { printf "%.1f", s * 0.995 }'))" \
            "$(printf %.0f "$ballSpeed")" "$ballSpeed" balls linuxBalls
        paceRow "the paddle's pace from the screen, left arrow held, $beside (5 games)" \
            "$(printf %.1f "$paddleSpeed") px/s ± 1 % ($(awk -v s="$paddleSpeed" 'BEGIN { printf "%.1f-%.1f", s * 0.99, s * 1.01 }'))" \
            "$(printf %.1f "$paddleSpeed")" "$paddleSpeed" paddles linuxPaddles
    done
    echo
}
