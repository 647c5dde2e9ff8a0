/*
 * Turns audio result codes and playback states into text. The strings are literals, so callers may
 * keep the pointers and must not free them.
 */
#include "AudioTypes.h"

namespace Audio {

const char* ResultName(Result result)
{
    // Without a default label, compilers can warn when a new Result has no case here.
    switch (result) {
    case Result::OK: return "OK";
    case Result::ERR_FILE_NOTFOUND: return "ERR_FILE_NOTFOUND";
    case Result::ERR_FILE_BAD: return "ERR_FILE_BAD";
    case Result::ERR_FORMAT: return "ERR_FORMAT";
    case Result::ERR_EVENT_NOTFOUND: return "ERR_EVENT_NOTFOUND";
    case Result::ERR_INVALID_HANDLE: return "ERR_INVALID_HANDLE";
    case Result::ERR_INVALID_PARAM: return "ERR_INVALID_PARAM";
    case Result::ERR_NOTREADY: return "ERR_NOTREADY";
    case Result::ERR_MEMORY: return "ERR_MEMORY";
    case Result::ERR_OUTPUT_INIT: return "ERR_OUTPUT_INIT";
    case Result::ERR_INITIALIZED: return "ERR_INITIALIZED";
    case Result::ERR_UNINITIALIZED: return "ERR_UNINITIALIZED";
    }
    // Reached by a number cast to Result that matches no case, so the caller never gets null.
    return "ERR_UNKNOWN";
}

const char* PlaybackStateName(PlaybackState state)
{
    switch (state) {
    case PlaybackState::PLAYING: return "PLAYING";
    case PlaybackState::SUSTAINING: return "SUSTAINING";
    case PlaybackState::STOPPED: return "STOPPED";
    case PlaybackState::STARTING: return "STARTING";
    case PlaybackState::STOPPING: return "STOPPING";
    }
    return "UNKNOWN";
}

} // namespace Audio
