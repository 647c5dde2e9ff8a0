/*
 * Abstract sound interface: a regular update, separate sound and music volumes, and leaving
 * underwater.
 */
#pragma once

namespace Zividuz::Engine {

class ISoundSystem {
public:
    virtual ~ISoundSystem() = default;
    virtual void Update() = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual void SetMusicVolume(float volume) = 0;
    virtual void LeaveUnderwater() = 0;
};

} // namespace Zividuz::Engine
