/*
 * Keeps a chamber's looping emitters tied to sound events that are created when the chamber is
 * activated. Initialize or a load stores the values and looks up the event description;
 * PrepareEvents turns that description into a configured but unstarted event, and PlayAll starts
 * it. OnChamberDeactivate drops the event but keeps the description, so the next activation can
 * build a new one.
 */
#include "scene/AmbientSound.h"

#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "sound/SoundSystem.h"
#include "saves/BindData.h"
#include "saves/SaveTraits.h"

#include "FrameworkTypes.h"

namespace Zividuz::Scene {

const Sounds::SoundPath AmbientSound::occlusionParameter{"occlusion"};

// Only plain values are listed, not the pointers or the playing event, so a loaded emitter stays
// silent until InitializeForLoad has run.
void AmbientSound::Describe(Reflection::TypeBuilder<AmbientSound>& type)
{
    type.Name("Zividuz.Scene.AmbientSound", vorluneModule);
    type.Field("position", &AmbientSound::position);
    type.Field("volume", &AmbientSound::volume);
    type.Field("timeline", &AmbientSound::timeline);
    type.Field("radius", &AmbientSound::radius);
    type.Field("minDistanceRatio", &AmbientSound::minDistanceRatio);
    type.Field("soundPath", &AmbientSound::soundPath);
}

void AmbientSound::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.AmbientSound+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("position", &Data::position);
    bound.Field("volume", &Data::volume);
    bound.Field("timeline", &Data::timeline);
    bound.Field("radius", &Data::radius);
    bound.Field("minDistanceRatio", &Data::minDistanceRatio);
    bound.Field("soundPath", &Data::soundPath);
}

AmbientSound& AmbientSound::Initialize(Engine::GameSystem* gameSystem, std::string path, Framework::Vector3 at,
                                       float eventVolume, float maxDistance, float minRatio, float eventOcclusion,
                                       int32_t timelineMilliseconds)
{
    soundPath = std::move(path);
    position = at;
    volume = eventVolume;
    radius = maxDistance;
    minDistanceRatio = minRatio;
    occlusion = eventOcclusion;
    timeline = timelineMilliseconds;
    // Must follow the assignments above, because the lookup reads soundPath.
    InitializeForLoad(gameSystem);
    return *this;
}

void AmbientSound::InitializeForLoad(Engine::GameSystem* gameSystem)
{
    game = gameSystem;
    InitializeForLoad(game ? game->Engine().GameSounds() : nullptr);
}

void AmbientSound::InitializeForLoad(Sounds::SoundSystem* sounds)
{
    soundSystem = sounds;
    // A missing event is logged here and stays silent when its chamber plays.
    soundDescription = soundSystem ? soundSystem->FindSoundDescription(std::string(folder) + soundPath) : nullptr;
}

void AmbientSound::PrepareEvents()
{
    if (Sounds::Sound* old = playingSound.Value()) {
        old->Stop();
        old->Release();
    }
    // Emptied before the early return, so an emitter without a description does not keep a handle
    // to the released event.
    playingSound = Sounds::SoundHandle();
    if (!soundDescription || !soundSystem)
        return;
    Sounds::Sound* sound = soundSystem->CreateSound(soundDescription, Sounds::SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
    sound->SetPosition3D(position);
    sound->SetParameter(occlusionParameter, occlusion);
    sound->SetVolume(volume);
    // The near distance is derived from the radius: a radius of 400 with a ratio of 0.25 gives 100
    // to 400.
    sound->SetMinMaxDistance(radius * minDistanceRatio, radius);
    sound->SetTimelinePosition(timeline);
    playingSound = Sounds::SoundHandle(sound);
}

void AmbientSound::PlayAll(Sounds::SoundSystem*, std::vector<AmbientSound>& sounds)
{
    for (AmbientSound& sound : sounds)
        sound.PrepareEvents();
    // An emitter whose event was not found has an empty handle and is skipped.
    for (AmbientSound& sound : sounds)
        if (Sounds::Sound* playing = sound.playingSound.Value())
            playing->Start();
}

// Stops with StopNow where PrepareEvents uses Stop. Emptying the handle makes a second call do
// nothing.
void AmbientSound::OnChamberDeactivate()
{
    if (Sounds::Sound* playing = playingSound.Value()) {
        playing->StopNow();
        playing->Release();
    }
    playingSound = Sounds::SoundHandle();
}

} // namespace Zividuz::Scene
