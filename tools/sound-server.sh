# Shared by ./test and the benchmarks: a sound server of their own, as a player's desktop has one.
# PipeWire with its session manager WirePlumber and its PulseAudio service pipewire-pulse, playing
# into a null sink whose monitor can be recorded. Sourced, not run.
#
# startSoundServer starts the services in a folder of their own, with a message bus of their own for
# WirePlumber, and exports what a child needs to reach them: XDG_RUNTIME_DIR, PULSE_SERVER and
# PIPEWIRE_REMOTE. It also exports SOUND_SERVER_PIDS, the process ids of the three services (a test
# stops and resumes them with kill -STOP and -CONT), and SOUND_SERVER_SINK, the null sink's name;
# its monitor is "$SOUND_SERVER_SINK.monitor". stopSoundServer ends each service by its process id.

soundServerFolder=""
soundServerBusPid=""
soundServerPipeWirePid=""
soundServerSessionManagerPid=""
soundServerPulsePid=""
soundServerSink=test-null-sink

# waitUntil, shared with the test display.
declare -F waitUntil >/dev/null || source "$(dirname "${BASH_SOURCE[0]}")/test-display.sh"

soundServerHasDefaultSink() {
    [ "$(pactl get-default-sink 2>/dev/null)" = "$soundServerSink" ]
}

# A null sink that PipeWire makes itself as it starts: the same configuration works for PipeWire
# 0.3 and 1.x, and WirePlumber makes it the default sink, since it is the only one.
writeSoundServerConfiguration() {
    local folder=$soundServerFolder/config/pipewire/pipewire.conf.d
    mkdir -p "$folder"
    cat >"$folder/null-sink.conf" <<EOF
context.objects = [
    { factory = adapter
      args = {
          factory.name     = support.null-audio-sink
          node.name        = "$soundServerSink"
          node.description = "Null sink for tests"
          media.class      = Audio/Sink
          audio.position   = [ FL FR ]
          monitor.channel-volumes = true
      }
    }
]
EOF
}

# The services find their configuration, state and sockets in the server's folder, never in the user's own.
soundServerEnvironment() {
    local runtime=$soundServerFolder/runtime
    echo XDG_RUNTIME_DIR="$runtime" XDG_CONFIG_HOME="$soundServerFolder/config" \
        XDG_STATE_HOME="$soundServerFolder/state" XDG_DATA_HOME="$soundServerFolder/data" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$runtime/bus" DISPLAY= WAYLAND_DISPLAY= PULSE_SERVER= PIPEWIRE_REMOTE=
}

startSoundServer() {
    soundServerFolder=$(mktemp -d)
    local runtime=$soundServerFolder/runtime logs=$soundServerFolder/logs
    mkdir -p "$runtime" "$logs"
    chmod 700 "$runtime"
    writeSoundServerConfiguration
    local -a environment
    read -r -a environment < <(soundServerEnvironment)

    # WirePlumber will not run without a session bus; this one serves the sound services alone.
    env "${environment[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" \
        >"$logs/dbus.log" 2>&1 </dev/null &
    soundServerBusPid=$!
    if ! waitUntil 10 test -S "$runtime/bus"; then
        echo "The private sound server's bus did not start (logs in $logs)." >&2
        return 1
    fi
    startSoundServices || return 1

    export XDG_RUNTIME_DIR=$runtime
    export PULSE_SERVER=unix:$runtime/pulse/native
    export PIPEWIRE_REMOTE=$runtime/pipewire-0
    export SOUND_SERVER_SINK=$soundServerSink
    if ! waitUntil 10 soundServerHasDefaultSink; then
        echo "The private sound server has no default sink (logs in $logs)." >&2
        return 1
    fi
}

# PipeWire, its session manager and its PulseAudio service, on the server's folder and bus.
startSoundServices() {
    local runtime=$soundServerFolder/runtime logs=$soundServerFolder/logs
    local -a environment
    read -r -a environment < <(soundServerEnvironment)
    env "${environment[@]}" pipewire >>"$logs/pipewire.log" 2>&1 </dev/null &
    soundServerPipeWirePid=$!
    # WirePlumber gives up at once when PipeWire is not listening yet.
    if ! waitUntil 10 test -S "$runtime/pipewire-0"; then
        echo "The private sound server did not start (logs in $logs)." >&2
        return 1
    fi
    env "${environment[@]}" wireplumber >>"$logs/wireplumber.log" 2>&1 </dev/null &
    soundServerSessionManagerPid=$!
    env "${environment[@]}" pipewire-pulse >>"$logs/pipewire-pulse.log" 2>&1 </dev/null &
    soundServerPulsePid=$!
    export SOUND_SERVER_PIDS="$soundServerPipeWirePid $soundServerSessionManagerPid $soundServerPulsePid"
}

# The services stopped and started again on the same folder and bus, as an update, or a crash and the
# desktop's restart of them, does. Returns once the server has its default sink again.
restartSoundServer() {
    local pid
    for pid in $soundServerPulsePid $soundServerSessionManagerPid $soundServerPipeWirePid; do
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    # A socket left behind by a service that did not clean up must not pass for the new one.
    rm -f "$soundServerFolder/runtime/pipewire-0" "$soundServerFolder/runtime/pipewire-0.lock"
    startSoundServices || return 1
    waitUntil 10 soundServerHasDefaultSink
}

stopSoundServer() {
    local pid
    for pid in $soundServerPulsePid $soundServerSessionManagerPid $soundServerPipeWirePid $soundServerBusPid; do
        # A test may have left a service stopped; a stopped process does not see SIGTERM until it runs again.
        kill -CONT "$pid" 2>/dev/null || true
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    soundServerBusPid=""
    soundServerPipeWirePid=""
    soundServerSessionManagerPid=""
    soundServerPulsePid=""
    if [ -n "$soundServerFolder" ]; then
        rm -rf "$soundServerFolder"
    fi
    soundServerFolder=""
}
