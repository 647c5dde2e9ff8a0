/*
 * Gives the audio code its shared vocabulary: result codes, playback and loading states, option
 * flags and the 3D placement that voices and the listener carry. The types hold plain values and
 * no logic.
 */
#pragma once
#include <cstdint>

namespace Audio {

// Every operation answers with one of these; OK alone means success.
enum class Result : int32_t {
    OK,
    ERR_FILE_NOTFOUND,
    ERR_FILE_BAD,
    ERR_FORMAT,
    ERR_EVENT_NOTFOUND,
    ERR_INVALID_HANDLE,
    ERR_INVALID_PARAM,
    ERR_NOTREADY,
    ERR_MEMORY,
    ERR_OUTPUT_INIT,
    ERR_INITIALIZED,
    ERR_UNINITIALIZED,
};

const char* ResultName(Result result);

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

struct Attributes3D {
    Vector3 position;
    Vector3 velocity;
    Vector3 forward{0, 0, -1};
    Vector3 up{0, -1, 0};
};

// The mixer sounds voices in PLAYING and STOPPING; a voice in another state is skipped.
enum class PlaybackState : int32_t { PLAYING, SUSTAINING, STOPPED, STARTING, STOPPING };
enum class StopMode : int32_t { ALLOWFADEOUT, IMMEDIATE };
// The loader moves a bank from UNLOADED to LOADING, then to LOADED or ERROR.
enum class LoadingState : int32_t { UNLOADING, UNLOADED, LOADING, LOADED, ERROR };
enum class EventProperty : int32_t { MINIMUM_DISTANCE, MAXIMUM_DISTANCE };
enum class SpeakerMode : int32_t { DEFAULT, MONO, STEREO };
enum class InitFlags : uint32_t { NORMAL = 0 };
enum class StudioInitFlags : uint32_t { NORMAL = 0 };
enum class LoadBankFlags : uint32_t { NORMAL = 0, DECOMPRESS_SAMPLES = 1 };

const char* PlaybackStateName(PlaybackState state);

// The output rate when the software format asks for 0.
inline constexpr int defaultSampleRate = 48000;

} // namespace Audio
