#pragma once
#include "AudioTypes.h"
#include "BankManifest.h"
#include "Wav.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The records the studio system and its mixer share. Definitions (events, samples) are made
// on the main thread and never change once published; what moves while sound plays is split
// between Instance (the main thread's view, under the system's lock) and Voice (the mixer's).
namespace Audio {

inline constexpr int maxBlock = 1024;
inline constexpr int maxParameters = 16;
inline constexpr float openCutoff = 20000.0f;

struct Sample {
    std::string name;
    std::filesystem::path file;
    SampleData data;
    // Set by the loader after data; the mixer reads data only once it sees this.
    std::atomic<bool> ready = false;
};

struct TrackDef {
    Sample* sample = nullptr;
    double startMs = 0;
    float gain = 1;
    bool loop = false;
};

struct AutomationDef {
    int parameter = 0;
    int track = -1; // -1: the event's low-pass
    std::vector<Manifest::Point> points;
    float Evaluate(float x) const
    {
        if (x <= points.front().value)
            return points.front().level;
        for (std::size_t i = 1; i < points.size(); ++i)
            if (x <= points[i].value) {
                const auto& a = points[i - 1];
                const auto& b = points[i];
                const float span = b.value - a.value;
                return span > 0 ? a.level + (b.level - a.level) * (x - a.value) / span : b.level;
            }
        return points.back().level;
    }
};

struct OverrideDef {
    int bus = 0;
    float volume = 1;
    float lowpass = 0;
};

struct EventDef {
    std::string path;
    bool snapshot = false;
    int bus = 0;
    bool is3D = false;
    float minDistance = 1, maxDistance = 20;
    float fadeIn = 0, fadeOut = 0;
    bool loop = false;
    std::vector<Manifest::Parameter> parameters;
    std::vector<TrackDef> tracks;
    std::vector<AutomationDef> automation;
    std::vector<OverrideDef> overrides;
    bool hasLowpass = false;

    // Timeline length in output frames; samples not loaded yet count as empty.
    int64_t LengthFrames(int rate) const
    {
        int64_t length = 0;
        for (const auto& t : tracks) {
            int64_t end = static_cast<int64_t>(t.startMs * rate / 1000.0);
            if (t.sample && t.sample->ready.load(std::memory_order_acquire))
                end += t.sample->data.frames * rate / t.sample->data.sampleRate;
            length = std::max(length, end);
        }
        return length;
    }
    bool HasLoopingTrack() const
    {
        return std::any_of(tracks.begin(), tracks.end(), [](const TrackDef& t) { return t.loop; });
    }
    int FindParameter(std::string_view name) const
    {
        for (std::size_t i = 0; i < parameters.size(); ++i)
            if (parameters[i].name == name)
                return static_cast<int>(i);
        return -1;
    }
};

// A bus as the main thread knows it; volumes live apart, under the lock.
struct BusInfo {
    std::string path;
    int parent = -1;
    std::vector<int> vcas;
};

struct BankState {
    std::string file;
    std::vector<std::unique_ptr<Sample>> samples;
    bool decompress = false;
    // The loader's lock guards these three.
    LoadingState state = LoadingState::UNLOADED;
    Result failure = Result::OK;
    std::string error;
};

// The fields the mixer moves, which a main-thread call may also set: each set marks its
// field, and the next exchange hands the marked ones to the voice.
enum InstanceEdit : uint32_t {
    EditState = 1,
    EditPosition = 2,
    EditFade = 4,
    EditFilter = 8,
    EditAll = 15,
};

struct VoiceControl {
    const EventDef* def = nullptr;
    bool used = false;
    bool paused = false;
    float volume = 1;
    Attributes3D attributes;
    float minDistance = 1, maxDistance = 20;
    float parameters[maxParameters] = {};
};

// An instance as the main thread sees it; the mixer's progress arrives at each exchange.
struct Instance : VoiceControl {
    uint32_t generation = 1;
    bool released = false;
    PlaybackState state = PlaybackState::STOPPED;
    int64_t position = 0; // output frames on the timeline
    float fade = 1;       // fade-out gain, or a snapshot's intensity
    uint32_t edits = 0;
};

// The mixer's own copy of an instance.
struct Voice : VoiceControl {
    PlaybackState state = PlaybackState::STOPPED;
    int64_t position = 0;
    float fade = 1;
    float lowpassState[2] = {0, 0};
};

struct MixBus {
    int parent = -1;
    std::vector<int> vcas;
    std::vector<float> buffer;
    float volume = 1;
    float lowpassState[2] = {0, 0};
    float effectiveVolume = 1;
    float cutoff = openCutoff;
};

// The bus tree the mixer walks, built whole on the main thread when a bank adds buses.
struct MixGraph {
    std::vector<MixBus> buses;
    std::vector<float> vcaVolumes;
};

} // namespace Audio
