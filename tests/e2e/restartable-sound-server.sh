#!/usr/bin/env bash
# A sound server for one test alone, started as tools/sound-server.sh starts the suite's, that the test
# can restart while a program plays on it. Prints what a client needs to reach it, one NAME=VALUE a line,
# then "ready". On SIGUSR1 it restarts PipeWire, its session manager and its PulseAudio service and prints
# "restarted" once the server answers again; on SIGTERM it ends them all, by their process ids.
set -uo pipefail
source "$(dirname "$0")/../../tools/sound-server.sh"
trap 'stopSoundServer; exit 0' TERM INT
restartAsked=0
trap 'restartAsked=1' USR1

startSoundServer || exit 1
echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
echo "PULSE_SERVER=$PULSE_SERVER"
echo "PIPEWIRE_REMOTE=$PIPEWIRE_REMOTE"
echo "SOUND_SERVER_SINK=$SOUND_SERVER_SINK"
echo ready
while :; do
    # A signal ends the wait at once; a plain sleep would hold the trap back until it ends.
    sleep 0.05 &
    wait $! 2>/dev/null
    if [ "$restartAsked" = 1 ]; then
        restartAsked=0
        if restartSoundServer; then echo restarted; else echo "restart failed"; fi
    fi
done
