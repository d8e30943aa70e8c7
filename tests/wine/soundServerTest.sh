#!/usr/bin/env bash
# A Windows program under Wine plays a tone, and the tone arrives at the test sound server: its sink's
# monitor, recorded here, holds it. Run by ./test, which starts the sound server and the Wine prefix.
# Arguments: the program that runs Windows programs (wine) and the tone player.
set -euo pipefail
wine=$1
player=$2
[ -n "${SOUND_SERVER_SINK:-}" ] || { echo "FAIL: no test sound server to record (run this through ./test)" >&2; exit 1; }
scratch=$(mktemp -d)
recorderPid=""
trap 'kill $recorderPid 2>/dev/null || true; rm -rf "$scratch"' EXIT

recording=$scratch/recording
# A file named to parec is written as the samples come, with little held back.
parec --device="$SOUND_SERVER_SINK.monitor" --raw --format=s16le --channels=1 --rate=22050 --latency-msec=20 "$recording" &
recorderPid=$!
recordedBytes() { stat -c %s "$recording" 2>/dev/null || echo 0; }
# Wait until the recording runs: samples of silence come in.
for _ in $(seq 100); do
    [ "$(recordedBytes)" -gt 0 ] && break
    sleep 0.05
done
[ "$(recordedBytes)" -gt 0 ] || { echo "FAIL: the recorder did not start" >&2; exit 1; }

"$wine" "$player"
# The tone has been played once the player returns; it is in the file once a further half second of
# what the sink played has come in after it.
end=$(($(recordedBytes) + 22050))
for _ in $(seq 100); do
    [ "$(recordedBytes)" -ge "$end" ] && break
    sleep 0.05
done
kill "$recorderPid"
wait "$recorderPid" 2>/dev/null || true
recorderPid=""

# The tone is at half the full scale (16384); silence, or a recording that never started, stays near 0.
peak=$(od -An -v -t d2 "$recording" | awk '{ for (i = 1; i <= NF; i++) { v = $i < 0 ? -$i : $i; if (v > m) m = v } } END { print m + 0 }')
samples=$(($(recordedBytes) / 2))
echo "recorded $samples samples, peak $peak"
[ "$peak" -gt 8000 ] || { echo "FAIL: the tone that Wine played did not reach the sound server" >&2; exit 1; }
