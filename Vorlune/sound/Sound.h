#pragma once
#include "sound/SoundPath.h"
#include "Studio.h"
#include "Vector2.h"
#include "Vector3.h"

#include <cstdint>

namespace Zividuz::Sounds {

class SoundSystem;
class SoundDescription;

// One pooled event instance with its 3-D attributes and its occlusion parameter. Returned to
// the pool once its owner gave it up and it stopped; its generation then moves on.
class Sound {
public:
    explicit Sound(SoundSystem& parentSoundSystem);
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    void SetPosition(Framework::Vector2 position);
    void SetPosition3D(Framework::Vector3 position);
    void SetVelocity(Framework::Vector2 velocity);
    void SetParameter(int index, float value);
    void SetParameter(const SoundPath& name, float value);
    int GetParameterIndex(const SoundPath& name) const;
    float GetParameter(const SoundPath& name) const;
    float GetParameter(int index) const;
    bool IsValid() const { return !isInstanceDead; }
    bool IsReleased() const { return isReleased; }
    float Volume() const;
    void SetVolume(float volume);
    void SetTimelinePosition(int milliseconds);
    int GetTimelinePosition() const;
    void Start();
    void Stop();
    void StopNow();
    void SetPaused(bool paused);
    void SetMinMaxDistance(float minDistance, float maxDistance);
    void StopAndRelease();
    void Release();
    bool IsPlaying() const;
    void DebugLog(const char*) {}

    // Used by the sound system.
    bool Update(); // true once a released sound has ended
    void OnReturnToPool();
    void OnRevive();
    void UpdateOcclusionParameter();
    void PushAttributes() { instance.Set3DAttributes(attributes); }

    Audio::EventInstance instance;
    SoundSystem* parentSoundSystem;
    bool canAutoRelease = true;
    bool isOccluded = true;
    bool isInstanceDead = true;
    uint32_t generation = 0;
    Audio::Attributes3D attributes;
    Audio::ParameterInstance occlusionParameter;
    bool isReleased = false;
    SoundDescription* description = nullptr;
};

// A sound kept across steps: resolves only while the sound has the generation it had when the
// handle was made.
struct SoundHandle {
    uint32_t generation = 0;
    Sound* sound = nullptr;
    static const SoundHandle NULL_HANDLE;

    SoundHandle() = default;
    explicit SoundHandle(Sound* s) : generation(s ? s->generation : 0), sound(s) {}
    Sound* Value() const { return IsValid() ? sound : nullptr; }
    bool IsValid() const { return sound && sound->generation == generation; }
};

} // namespace Zividuz::Sounds
