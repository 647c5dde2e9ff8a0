/*
 * Wraps one pooled event instance: pixel positions and physics velocities are scaled to the
 * engine's units, kept in attributes, and pushed to the instance by Start and by each Update. A
 * life begins with OnRevive, after which SoundSystem::CreateSound makes the instance and calls
 * UpdateOcclusionParameter. Release marks the sound as given up, Update reports when such a sound
 * has ended, and OnReturnToPool then clears it for reuse.
 */
#include "sound/Sound.h"

#include "engine/output/Out.h"
#include "sound/SoundDescription.h"
#include "sound/SoundSystem.h"

namespace Zividuz::Sounds {

const SoundHandle SoundHandle::NULL_HANDLE{};

Sound::Sound(SoundSystem& parent) : parentSoundSystem(&parent) {}

// Only stores the place, leaving z as it was; the instance hears of it at the next Start, Update
// or PushAttributes.
void Sound::SetPosition(Framework::Vector2 position)
{
    attributes.position.x = position.X * SoundSystem::pixelsToMeters;
    attributes.position.y = position.Y * SoundSystem::pixelsToMeters;
}

void Sound::SetPosition3D(Framework::Vector3 position)
{
    attributes.position = {position.X * SoundSystem::pixelsToMeters, position.Y * SoundSystem::pixelsToMeters,
                           position.Z * SoundSystem::pixelsToMeters};
}

void Sound::SetVelocity(Framework::Vector2 velocity)
{
    attributes.velocity.x = velocity.X * SoundSystem::physicsVelocityToSoundSystemVelocity;
    attributes.velocity.y = velocity.Y * SoundSystem::physicsVelocityToSoundSystemVelocity;
}

void Sound::SetParameter(int index, float value)
{
    if (!isInstanceDead)
        instance.SetParameterValueByIndex(index, value);
}

void Sound::SetParameter(const SoundPath& name, float value)
{
    if (!isInstanceDead)
        instance.SetParameterValue(name.Str(), value);
}

// Gives -1 for a dead instance or an unknown parameter, a value SoundSource::SetParameter ignores.
int Sound::GetParameterIndex(const SoundPath& name) const
{
    if (isInstanceDead)
        return -1;
    Audio::ParameterInstance parameter;
    Audio::ParameterDescription found;
    if (instance.GetParameter(name.Str(), &parameter) != Audio::Result::OK ||
        parameter.GetDescription(&found) != Audio::Result::OK)
        return -1;
    return found.index;
}

float Sound::GetParameter(const SoundPath& name) const
{
    float value = 0.0f;
    if (isInstanceDead || instance.GetParameterValue(name.Str(), &value) != Audio::Result::OK)
        return 0.0f;
    return value;
}

float Sound::GetParameter(int index) const
{
    float value = 0.0f;
    if (isInstanceDead || instance.GetParameterValueByIndex(index, &value) != Audio::Result::OK)
        return 0.0f;
    return value;
}

float Sound::Volume() const
{
    float volume = 0.0f;
    instance.GetVolume(&volume);
    return volume;
}

void Sound::SetVolume(float volume) { instance.SetVolume(volume); }
void Sound::SetTimelinePosition(int milliseconds) { instance.SetTimelinePosition(milliseconds); }

int Sound::GetTimelinePosition() const
{
    int milliseconds = 0;
    instance.GetTimelinePosition(&milliseconds);
    return milliseconds;
}

void Sound::Start()
{
    // Pushed before starting, so the sound begins at its own place and not wherever the instance
    // last was.
    instance.Set3DAttributes(attributes);
    instance.Start();
}

void Sound::Stop() { instance.Stop(Audio::StopMode::ALLOWFADEOUT); }
void Sound::StopNow() { instance.Stop(Audio::StopMode::IMMEDIATE); }
void Sound::SetPaused(bool paused) { instance.SetPaused(paused); }

void Sound::SetMinMaxDistance(float minDistance, float maxDistance)
{
    instance.SetProperty(Audio::EventProperty::MINIMUM_DISTANCE, minDistance * SoundSystem::pixelsToMeters);
    instance.SetProperty(Audio::EventProperty::MAXIMUM_DISTANCE, maxDistance * SoundSystem::pixelsToMeters);
}

void Sound::StopAndRelease()
{
    instance.Stop(Audio::StopMode::ALLOWFADEOUT);
    Release();
}

// Does not stop playback: the instance plays on to its end, and Update can report that end only
// once isReleased is set.
void Sound::Release()
{
    if (!isInstanceDead)
        instance.Release();
    isReleased = true;
}

bool Sound::IsPlaying() const
{
    if (isInstanceDead)
        return false;
    Audio::PlaybackState state;
    // A failed query counts as playing, so SoundSource::Update keeps the sound rather than
    // dropping it.
    if (instance.GetPlaybackState(&state) != Audio::Result::OK)
        return true;
    return state != Audio::PlaybackState::STOPPED;
}

// A sound that stopped without being released stays active, because its owner may still start it
// again.
bool Sound::Update()
{
    instance.Set3DAttributes(attributes);
    if (isOccluded)
        occlusionParameter.SetValue(parentSoundSystem->TestMuffleInMeters({attributes.position.x, attributes.position.y}));
    if (isReleased) {
        Audio::PlaybackState state;
        const Audio::Result result = instance.GetPlaybackState(&state);
        // A released instance is freed by the layer once it stops; that reads as ended too.
        if (result != Audio::Result::OK || state == Audio::PlaybackState::STOPPED)
            return true;
    }
    return false;
}

void Sound::OnReturnToPool()
{
    // Cuts off old handles: one made at generation 3 no longer resolves once this makes it 4.
    ++generation;
    instance.Release(); // a freed instance refuses, which is fine
    instance.Clear();
    isReleased = true;
    isInstanceDead = true;
    occlusionParameter.Clear();
    canAutoRelease = true;
    isOccluded = true;
    description = nullptr;
}

// Leaves the generation alone, so handles made during this life match until the next return to the
// pool.
void Sound::OnRevive()
{
    attributes = SoundSystem::defaultAttributes;
    isReleased = false;
    isInstanceDead = false;
}

void Sound::UpdateOcclusionParameter()
{
    if (!isOccluded)
        return;
    // The parameter is looked up by name once here, and Update then sets it directly at each step.
    if (instance.GetParameter(SoundSystem::occlusionParameter.Str(), &occlusionParameter) == Audio::Result::OK)
        return;
    std::string path;
    Audio::EventDescription event;
    if (instance.GetDescription(&event) == Audio::Result::OK && event.GetPath(&path) == Audio::Result::OK)
        Engine::Out::Error(path + " doesn't have the 'occlusion' parameter");
    else
        Engine::Out::Error("Unknown error.");
    // An event without the parameter has occlusion switched off for this life, so the error is
    // logged once per creation and Update skips the muffle test.
    occlusionParameter.Clear();
    isOccluded = false;
}

} // namespace Zividuz::Sounds
