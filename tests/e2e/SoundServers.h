#pragma once

#include "tests/e2e/ProcessRunner.h"

#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// The sound server a player's desktop has, as the end-to-end tests reach it: PipeWire with its PulseAudio
// service and a null sink. ./test starts the suite's (tools/sound-server.sh) and names its services' process
// ids in SOUND_SERVER_PIDS and its sink in SOUND_SERVER_SINK.
namespace e2e {

// The suite's server's process ids; none when there is no server.
std::vector<pid_t> soundServerPids();
// The suite's server's sink; none when there is no server.
std::optional<std::string> soundServerSink();

// Starts parec recording what the sink plays from its monitor into the file at path, as raw 16-bit
// little-endian frames of the given rate and channels, on the server the environment names (the suite's
// when it is empty). Gives parec's process id.
pid_t recordSinkMonitor(ProcessRunner& processes, const std::string& sink, const std::string& path, int rate,
                        int channels, const ProcessRunner::Environment& server = {});

// The streams the server plays, as its PulseAudio service lists them, once there is one within patience:
// their properties, one a line.
std::optional<std::string> playingStreams(ProcessRunner& processes, std::chrono::milliseconds patience,
                                          const ProcessRunner::Environment& server = {});

} // namespace e2e
