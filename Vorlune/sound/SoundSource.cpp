/*
 * Drives one current sound through the handle realSound. Playing goes through Prepare, which gives
 * up the previous sound, has SoundSystem::CreateSound supply the next and stores a handle to it.
 * Later calls resolve the handle first and do nothing once the pool has taken the sound back.
 * Update has to run regularly, since it releases a stopped sound and so lets SoundSystem::Update
 * pool it.
 */
#include "sound/SoundSource.h"

#include "sound/SoundSystem.h"

namespace Zividuz::Sounds {

SoundSource::SoundSource(SoundSystem& parent, IAISoundPropagation* ai) : parentSystem(&parent), aiParentSystem(ai) {}

// The old sound fades out on its own: it stays in the system's active list until it stops, but
// this object can no longer reach it.
void SoundSource::GiveUpCurrent()
{
    if (Sound* current = realSound.Value())
        current->StopAndRelease();
    realSound = SoundHandle::NULL_HANDLE;
}

Sound* SoundSource::Prepare(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity)
{
    GiveUpCurrent();
    // Stored even when the description is null, so a later PlaySound without a position uses this
    // place.
    lastPosition = position;
    lastVelocity = velocity;
    if (!description)
        return nullptr;
    Sound* sound = parentSystem->CreateSound(description, SOUND_OCCLUSION_MODE::OCCLUDE);
    sound->SetPosition(position);
    sound->SetVelocity(velocity);
    realSound = SoundHandle(sound);
    return sound;
}

void SoundSource::PlaySound(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity)
{
    if (Sound* sound = Prepare(description, position, velocity))
        sound->Start();
}

// Leaves the sound created and placed but silent until StartSound.
void SoundSource::PlaySoundDelayed(SoundDescription* description, Framework::Vector2 position,
                                   Framework::Vector2 velocity)
{
    Prepare(description, position, velocity);
}

void SoundSource::StartSound()
{
    if (Sound* sound = realSound.Value())
        sound->Start();
}

void SoundSource::StartSound(float playbackTime)
{
    if (Sound* sound = realSound.Value()) {
        // Seconds become whole milliseconds: 1.25 gives 1250.
        sound->SetTimelinePosition(static_cast<int>(playbackTime * 1000.0f));
        sound->Start();
    }
}

void SoundSource::PlaySoundAI(SoundDescription* description, Framework::Vector2 position, Framework::Vector2 velocity,
                              float aiAttenuation, AISoundType soundType)
{
    GiveUpCurrent();
    lastPosition = position;
    lastVelocity = velocity;
    if (!description)
        return;
    // Only tells the listeners; the sound this object controls comes from PlaySound below.
    if (aiParentSystem)
        aiParentSystem->PlayOneShot(position, {}, 1.0f, aiAttenuation, description, soundType, true, nullptr);
    PlaySound(description, position, velocity);
}

bool SoundSource::IsPlaying(const SoundDescription* description) const
{
    // Compares description pointers. A sound told to stop still counts until Update drops it.
    const Sound* sound = realSound.Value();
    return sound && sound->description == description;
}

// Keeps the handle, so Update can go on moving the sound while it fades and release it afterwards.
void SoundSource::Stop()
{
    if (Sound* sound = realSound.Value())
        sound->Stop();
}

void SoundSource::StopNow()
{
    if (Sound* sound = realSound.Value())
        sound->StopNow();
}

// Lets go without stopping: the sound plays to its end, no longer moved by this object.
void SoundSource::ReleaseNow()
{
    if (Sound* sound = realSound.Value())
        sound->Release();
    realSound = SoundHandle::NULL_HANDLE;
}

void SoundSource::Update(Framework::Vector2 position, Framework::Vector2 velocity)
{
    lastPosition = position;
    lastVelocity = velocity;
    Sound* sound = realSound.Value();
    if (!sound)
        return;
    if (sound->IsPlaying()) {
        sound->SetPosition(position);
        sound->SetVelocity(velocity);
        return;
    }
    sound->Release();
    realSound = SoundHandle::NULL_HANDLE;
}

// Drops a stopped sound but leaves a playing one where it is.
void SoundSource::Update()
{
    Sound* sound = realSound.Value();
    if (!sound || sound->IsPlaying())
        return;
    sound->Release();
    realSound = SoundHandle::NULL_HANDLE;
}

int SoundSource::GetParameterIndex(const SoundPath& name) const
{
    const Sound* sound = realSound.Value();
    return sound ? sound->GetParameterIndex(name) : -1;
}

void SoundSource::SetParameter(const SoundPath& name, float value)
{
    if (Sound* sound = realSound.Value())
        sound->SetParameter(name, value);
}

void SoundSource::SetParameter(int index, float value)
{
    // Accepts the -1 that GetParameterIndex gives for a missing parameter.
    if (index < 0)
        return;
    if (Sound* sound = realSound.Value())
        sound->SetParameter(index, value);
}

float SoundSource::GetParameter(const SoundPath& name) const
{
    const Sound* sound = realSound.Value();
    return sound ? sound->GetParameter(name) : 0.0f;
}

float SoundSource::GetParameter(int index) const
{
    const Sound* sound = realSound.Value();
    return sound && index >= 0 ? sound->GetParameter(index) : 0.0f;
}

Audio::EventInstance SoundSource::GetPtr() const
{
    const Sound* sound = realSound.Value();
    return sound ? sound->instance : Audio::EventInstance{};
}

} // namespace Zividuz::Sounds
