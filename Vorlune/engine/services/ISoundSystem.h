#pragma once
#include "Vector2.h"

#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {

// One sound event, found once and kept; empty when the banks have no such event.
struct SoundDescription {
    const void* handle = nullptr;
    explicit operator bool() const { return handle != nullptr; }
    friend bool operator==(const SoundDescription&, const SoundDescription&) = default;
};

class ISoundSystem {
public:
    virtual ~ISoundSystem() = default;
    virtual void Update() = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void LeaveUnderwater() = 0;
    // The event with that path ("sounds/sequence_entrance/fading"); empty when there is none.
    virtual SoundDescription FindSoundDescription(std::string_view name) = 0;
    // Plays the sound once at the world position (pixels) with the volume; an empty sound
    // plays nothing.
    virtual void PlayOneShot(Framework::Vector2 position, float volume, SoundDescription sound) = 0;

    // Loading (steps 3 to 5): a bank by its content path ("Audio/MasterBank"), its samples
    // decoded at load or not; the share of the banks' samples loaded so far (0 to 1). A sound
    // system without banks (a test's double) loads nothing and has nothing left to load.
    virtual void LoadBank(const std::string& bankName, bool decompress) { (void)bankName, (void)decompress; }
    virtual float GetSampleLoadingProgress() { return 1.0f; }
    virtual void InitializeUnderwaterEffect() {}
    virtual void InitializeSoundBuses(const std::vector<std::string>& paths) { (void)paths; }
    virtual void InitializeGameSoundBuses(const std::vector<std::string>& paths) { (void)paths; }
    virtual void InitializeMusicBuses(const std::vector<std::string>& paths) { (void)paths; }
};

} // namespace Zividuz::Engine
