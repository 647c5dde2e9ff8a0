/*
 * Declares the game's music player as a fixed set of layers, each holding the description asked
 * for, the sound now playing and a tracker for the pause between changes. Calls on the system pick
 * a layer by number or by MusicLayerType. Music parameters live in the system as one list with an
 * index slot for each layer, so a value can outlast the track it was set on. Both constructors
 * take the clock, as Update itself gets no elapsed time.
 */
#pragma once
#include "engine/services/IMusicSystem.h"
#include "engine/time/TimeTracker.h"
#include "sound/SoundPath.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
}
namespace Zividuz::Sounds {
class Sound;
class SoundDescription;
class SoundSystem;
} // namespace Zividuz::Sounds

namespace Zividuz {

enum class MusicLayerType : int32_t { BACKGROUND = 0, ACTION = 1 };

// Declared early because the callback type below names MusicLayer before its definition.
class MusicLayer;
using MusicLayer_MusicEvent = std::function<void(MusicLayer& sender)>;

// One music event at a time: a new one is prepared at once and started a second after the
// previous one began to fade. A resumable layer remembers where its music stopped, so the same
// track requested again continues from there.
class MusicLayer {
public:
    static constexpr float changeDelaySeconds = 1.0f;

    MusicLayer(Sounds::SoundSystem& sounds, const Engine::IEngineTime& clock, int index, bool isResumable);
    // Deleting the copies also leaves the class without moves, so a layer keeps its address for
    // life and can't be put in a container that relocates its elements.
    MusicLayer(const MusicLayer&) = delete;
    MusicLayer& operator=(const MusicLayer&) = delete;

    void PlayMusic(Sounds::SoundDescription* soundDescription);
    void Stop();
    void StopMusic();
    void Update();

    // Looks only at the held sound: a layer whose music is set while currentMusic is still null
    // answers false.
    bool IsPlaying() const { return currentMusic != nullptr; }
    bool IsPlayingList(const std::vector<Sounds::SoundDescription*>& list) const;
    void SetParameter(const Sounds::SoundPath& name, float value);
    void SetParameter(int parameterIndex, float value);
    int GetParameterIndex(const Sounds::SoundPath& name) const;

    int Index() const { return index; }
    bool IsResumable() const { return isResumable; }
    bool IsScheduled() const { return isScheduled; }
    Sounds::SoundDescription* Music() const { return music; }
    Sounds::Sound* CurrentMusic() const { return currentMusic; }
    int TimelinePosition() const { return timelinePosition; }
    Sounds::SoundDescription* TimelineMusic() const { return timelineMusic; }

    MusicLayer_MusicEvent OnMusicChange;
    MusicLayer_MusicEvent OnMusicStop;

private:
    void Forget();

    int index;
    bool isResumable;
    // Belongs to timelineMusic; a position kept from one track means nothing for another.
    int timelinePosition = 0;
    Sounds::SoundDescription* timelineMusic = nullptr;
    Sounds::SoundSystem* sounds;
    Engine::TimeTracker musicChangeDelay;
    bool isScheduled = false;
    Sounds::SoundDescription* music = nullptr;
    Sounds::Sound* currentMusic = nullptr;
};

// The game's music on two layers, with the music parameters kept centrally and applied to
// whatever each layer plays. Lives as long as the engine; main thread only.
class MusicSystem final : public Engine::IMusicSystem {
public:
    static constexpr int maxLayers = 2;

    MusicSystem(Sounds::SoundSystem& sounds, const Engine::IEngineTime& clock);
    MusicSystem(const MusicSystem&) = delete;
    MusicSystem& operator=(const MusicSystem&) = delete;

    void Update() override;
    void Play(int layer, Sounds::SoundDescription* soundDescription);
    void Play(int layer, std::string_view musicPath);
    void PlayRandom(int layer, Engine::EngineRandom& random, const std::vector<Sounds::SoundDescription*>& list);
    void Stop(int layer);
    void Stop();
    bool IsPlaying() const;
    bool IsPlaying(int layer) const;
    bool IsPlayingList(int layer, const std::vector<Sounds::SoundDescription*>& list) const;
    void TrackParameter(const Sounds::SoundPath& parameter, int& paramIndex);
    void SetParameter(int parameterIndex, float value);

    // The cast relies on the enum values being the layer numbers: ACTION becomes 1, the second
    // layer.
    void Play(MusicLayerType layer, Sounds::SoundDescription* d) { Play(static_cast<int>(layer), d); }
    void Play(MusicLayerType layer, std::string_view path) { Play(static_cast<int>(layer), path); }
    void Stop(MusicLayerType layer) { Stop(static_cast<int>(layer)); }
    bool IsPlaying(MusicLayerType layer) const { return IsPlaying(static_cast<int>(layer)); }

    // Null outside 0 and 1.
    MusicLayer* Layer(int layer);
    int TrackedParameterCount() const { return static_cast<int>(trackedParameters.size()); }
    float ParameterValue(int parameterIndex) const;

private:
    struct ParameterIndices {
        Sounds::SoundPath path;
        // The two -1 values cover exactly maxLayers; were it raised to 3, the third slot would
        // start at 0, since an array's missing initialisers become zero.
        std::array<int, maxLayers> indices{-1, -1};
        float value = 0.0f;
    };

    void UpdateParameter(ParameterIndices& parameter);
    void MusicChanged(MusicLayer& layer);
    void MusicStopped(MusicLayer& layer);
    static bool IsLayer(int layer) { return layer >= 0 && layer < maxLayers; }

    Sounds::SoundSystem* sounds;
    std::unordered_map<Sounds::SoundPath, int> indices;
    std::vector<ParameterIndices> trackedParameters;
    // Declared last, so destroyed first: the parameter list still exists while the layers go.
    // MusicLayer has no default constructor, so the system's constructor must initialise each
    // element.
    std::array<MusicLayer, maxLayers> musicLayers;
};

} // namespace Zividuz
