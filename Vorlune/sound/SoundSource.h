/*
 * Lets a gameplay object play, move and stop one sound without owning it. The pool in SoundSystem
 * owns the Sound, and realSound stops resolving once the pool takes it back, so a reused sound is
 * not touched by mistake. Play or prepare a sound first, then call an Update overload regularly so
 * that a stopped one is released.
 */
#pragma once
#include "sound/AISoundPropagation.h"
#include "sound/Sound.h"
#include "Vector2.h"

namespace Zividuz::Sounds {

class SoundSystem;
class SoundDescription;

// The emitter a gameplay object owns: one current sound at most, replaced with a fade-out
// when a new one plays, and dropped once it has stopped. Playing a missing description gives up
// the current sound and keeps none.
class SoundSource {
public:
    SoundSource(SoundSystem& parentSystem, IAISoundPropagation* aiParentSystem);

    void PlaySound(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity);
    // Reuses the place and velocity of the last play or positioned Update.
    void PlaySound(SoundDescription* description) { PlaySound(description, lastPosition, lastVelocity); }
    void PlaySoundDelayed(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity);
    void StartSound();
    void StartSound(float playbackTime);
    void PlaySoundAI(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity,
                     float aiAttenuation, AISoundType soundType);
    void PlaySoundAI(SoundDescription* description, float aiAttenuation, AISoundType soundType)
    {
        PlaySoundAI(description, lastPosition, lastVelocity, aiAttenuation, soundType);
    }
    // Tells whether the handle still resolves, not the playback state: a stopped sound counts
    // until it is dropped.
    bool IsPlaying() const { return realSound.IsValid(); }
    bool IsPlaying(const SoundDescription* description) const;
    void Stop();
    void StopNow();
    void ReleaseNow();
    void Update(Framework::Vector2 position, Framework::Vector2 velocity);
    // Also zeroes the stored velocity that the short PlaySound would reuse.
    void Update(Framework::Vector2 position) { Update(position, {}); }
    void Update();
    int GetParameterIndex(const SoundPath& name) const;
    void SetParameter(const SoundPath& name, float value);
    void SetParameter(int index, float value);
    float GetParameter(const SoundPath& name) const;
    float GetParameter(int index) const;
    Audio::EventInstance GetPtr() const;
    const SoundHandle& RealSound() const { return realSound; }

private:
    void GiveUpCurrent();
    Sound* Prepare(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity);

    Framework::Vector2 lastPosition;
    Framework::Vector2 lastVelocity;
    SoundSystem* parentSystem;
    // May be null; PlaySoundAI then just plays the sound.
    IAISoundPropagation* aiParentSystem;
    SoundHandle realSound;
};

} // namespace Zividuz::Sounds
