/*
 * Plays music on two independent layers and keeps named parameters in step with whatever track
 * each layer holds. Choosing a track only schedules it; the layer's Update starts it once the
 * change delay has passed, then reports back so that the system can look up the parameters in the
 * new track. The system stores every tracked value itself, so a value set during silence reaches
 * the next track when it starts. Update must therefore be called regularly, or scheduled music
 * stays silent.
 */
#include "sound/music/MusicSystem.h"

#include "engine/math/CollectionsExtensions.h"
#include "sound/Sound.h"
#include "sound/SoundSystem.h"

#include <algorithm>
#include <cctype>

namespace Zividuz {

MusicLayer::MusicLayer(Sounds::SoundSystem& sounds, const Engine::IEngineTime& clock, int index, bool isResumable)
    : index(index), isResumable(isResumable), sounds(&sounds), musicChangeDelay(clock, changeDelaySeconds)
{
}

void MusicLayer::Forget()
{
    // Position and track are cleared together; a position of 0 means that there is nothing to
    // resume.
    timelinePosition = 0;
    timelineMusic = nullptr;
}

void MusicLayer::PlayMusic(Sounds::SoundDescription* soundDescription)
{
    // Asking again for the current track does not restart it; on a resumable layer it only drops
    // the saved position.
    if (soundDescription == music) {
        if (isResumable)
            Forget();
        return;
    }
    Stop();
    music = soundDescription;
    // A saved position is good only for the track it came from. If A stopped at 42000, playing A
    // next resumes there, while playing B discards the position.
    if (isResumable && timelineMusic != soundDescription)
        Forget();
    if (soundDescription) {
        currentMusic = sounds->CreateSound(soundDescription, Sounds::SOUND_OCCLUSION_MODE::DONT_OCCLUDE);
        // A level's release of its sounds leaves the music playing.
        currentMusic->canAutoRelease = false;
        // Nothing sounds yet: Update starts the track after the delay that Stop has set if another
        // one was playing.
        isScheduled = true;
    } else if (OnMusicStop) {
        OnMusicStop(*this);
    }
}

void MusicLayer::Stop()
{
    if (currentMusic) {
        if (isResumable) {
            // Must be read before the sound is released below. A reading of 0 is not stored, so it
            // cannot wipe out an earlier saved position.
            const int position = currentMusic->GetTimelinePosition();
            if (position != 0) {
                timelinePosition = position;
                timelineMusic = music;
            }
        }
        // The pool takes the sound back once its fade has ended.
        currentMusic->StopAndRelease();
        musicChangeDelay.Set();
    }
    isScheduled = false;
    // The released sound goes back to the pool, so the layer must not keep its pointer. Clearing
    // isScheduled with it keeps Update from starting a null sound.
    music = nullptr;
    currentMusic = nullptr;
}

void MusicLayer::StopMusic()
{
    Stop();
    // Stop sets the delay only if there was a sound. Setting it here as well makes even a silent
    // layer wait before its next track, which MusicState uses when it switches to action music.
    musicChangeDelay.Set();
    if (OnMusicStop)
        OnMusicStop(*this);
}

void MusicLayer::Update()
{
    // isScheduled is set only after a sound has been created, so currentMusic is not null past
    // this check.
    if (!isScheduled || !musicChangeDelay.IsFinished())
        return;
    currentMusic->Start(); // pushes the 3-D attributes first
    // The jump comes after Start, and the position is used once: it is forgotten here so that it
    // cannot apply to a later start.
    if (isResumable && timelinePosition != 0) {
        currentMusic->SetTimelinePosition(timelinePosition);
        Forget();
    }
    isScheduled = false;
    // Called last, when the track has been started and moved to its place, because the listener
    // reads parameter indices from it.
    if (OnMusicChange)
        OnMusicChange(*this);
}

bool MusicLayer::IsPlayingList(const std::vector<Sounds::SoundDescription*>& list) const
{
    return std::find(list.begin(), list.end(), music) != list.end();
}

void MusicLayer::SetParameter(const Sounds::SoundPath& name, float value)
{
    if (currentMusic)
        currentMusic->SetParameter(name, value);
}

void MusicLayer::SetParameter(int parameterIndex, float value)
{
    if (currentMusic)
        currentMusic->SetParameter(parameterIndex, value);
}

int MusicLayer::GetParameterIndex(const Sounds::SoundPath& name) const
{
    return currentMusic ? currentMusic->GetParameterIndex(name) : -1;
}

// Layer 0 resumes a track where it was stopped; layer 1 begins its tracks from the start.
MusicSystem::MusicSystem(Sounds::SoundSystem& sounds, const Engine::IEngineTime& clock)
    : sounds(&sounds), musicLayers{MusicLayer(sounds, clock, 0, true), MusicLayer(sounds, clock, 1, false)}
{
    trackedParameters.reserve(16);
    for (MusicLayer& layer : musicLayers) {
        // The callbacks capture this, so the system has to stay at the same address for as long as
        // its layers can call them.
        layer.OnMusicChange = [this](MusicLayer& sender) { MusicChanged(sender); };
        layer.OnMusicStop = [this](MusicLayer& sender) { MusicStopped(sender); };
    }
}

void MusicSystem::Update()
{
    for (MusicLayer& layer : musicLayers)
        layer.Update();
}

// A layer number out of range gives null, which turns the play and stop calls built on it into
// no-ops.
MusicLayer* MusicSystem::Layer(int layer) { return IsLayer(layer) ? &musicLayers[static_cast<size_t>(layer)] : nullptr; }

void MusicSystem::Play(int layer, Sounds::SoundDescription* soundDescription)
{
    if (MusicLayer* l = Layer(layer))
        l->PlayMusic(soundDescription);
}

void MusicSystem::Play(int layer, std::string_view musicPath)
{
    MusicLayer* l = Layer(layer);
    if (!l)
        return;
    const bool blank = std::all_of(musicPath.begin(), musicPath.end(),
                                   [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; });
    if (blank) {
        // A blank path is a request for silence and skips the lookup.
        l->StopMusic();
        return;
    }
    // The std::string is needed to reach the lookup that returns a pointer; a string_view would
    // select the host's overload, which returns another type.
    l->PlayMusic(sounds->FindSoundDescription(std::string(musicPath)));
}

void MusicSystem::PlayRandom(int layer, Engine::EngineRandom& random, const std::vector<Sounds::SoundDescription*>& list)
{
    if (MusicLayer* l = Layer(layer))
        l->PlayMusic(Engine::CollectionsExtensions::GetRandom(list, random));
}

void MusicSystem::Stop(int layer)
{
    if (MusicLayer* l = Layer(layer))
        l->StopMusic();
}

void MusicSystem::Stop()
{
    for (MusicLayer& layer : musicLayers)
        layer.StopMusic();
}

bool MusicSystem::IsPlaying() const
{
    return std::any_of(musicLayers.begin(), musicLayers.end(), [](const MusicLayer& l) { return l.IsPlaying(); });
}

bool MusicSystem::IsPlaying(int layer) const
{
    return IsLayer(layer) && musicLayers[static_cast<size_t>(layer)].IsPlaying();
}

bool MusicSystem::IsPlayingList(int layer, const std::vector<Sounds::SoundDescription*>& list) const
{
    return IsLayer(layer) && musicLayers[static_cast<size_t>(layer)].IsPlayingList(list);
}

void MusicSystem::TrackParameter(const Sounds::SoundPath& parameter, int& paramIndex)
{
    // Tracking a path twice shares one slot. The value goes back to 0 and is sent to the layers at
    // once.
    if (const auto found = indices.find(parameter); found != indices.end()) {
        paramIndex = found->second;
        ParameterIndices& tracked = trackedParameters[static_cast<size_t>(paramIndex)];
        tracked.value = 0.0f;
        UpdateParameter(tracked);
        return;
    }
    ParameterIndices made{parameter};
    for (int i = 0; i < maxLayers; ++i)
        made.indices[static_cast<size_t>(i)] = musicLayers[static_cast<size_t>(i)].GetParameterIndex(parameter);
    // The size before the push is the new slot's number: the first parameter gets 0, the second 1.
    // Callers keep these numbers, so slots must not be removed or reordered.
    paramIndex = static_cast<int>(trackedParameters.size());
    trackedParameters.push_back(std::move(made));
    indices.emplace(parameter, paramIndex);
    UpdateParameter(trackedParameters.back());
}

void MusicSystem::SetParameter(int parameterIndex, float value)
{
    // Also catches -1, the value MusicState's index fields hold before they are tracked.
    if (parameterIndex < 0 || parameterIndex >= static_cast<int>(trackedParameters.size()))
        return;
    ParameterIndices& tracked = trackedParameters[static_cast<size_t>(parameterIndex)];
    tracked.value = value;
    UpdateParameter(tracked);
}

float MusicSystem::ParameterValue(int parameterIndex) const
{
    if (parameterIndex < 0 || parameterIndex >= static_cast<int>(trackedParameters.size()))
        return 0.0f;
    return trackedParameters[static_cast<size_t>(parameterIndex)].value;
}

void MusicSystem::UpdateParameter(ParameterIndices& parameter)
{
    for (size_t i = 0; i < musicLayers.size(); ++i) {
        const Sounds::Sound* current = musicLayers[i].CurrentMusic();
        // An index of -1 means that the layer's track has no such parameter or that the layer was
        // stopped. The value stays stored in the slot either way.
        if (parameter.indices[i] != -1 && current && current->IsValid())
            musicLayers[i].SetParameter(parameter.indices[i], parameter.value);
    }
}

void MusicSystem::MusicChanged(MusicLayer& layer)
{
    const auto i = static_cast<size_t>(layer.Index());
    const Sounds::Sound* current = layer.CurrentMusic();
    for (ParameterIndices& tracked : trackedParameters) {
        // Indices belong to one track, so they are read anew for each one that starts. With
        // hostile_count stored as 3, a starting action track that knows the parameter receives 3
        // right away.
        tracked.indices[i] = layer.GetParameterIndex(tracked.path);
        if (tracked.indices[i] != -1 && current && current->IsValid())
            layer.SetParameter(tracked.indices[i], tracked.value);
    }
}

void MusicSystem::MusicStopped(MusicLayer& layer)
{
    // Drops the indices of the stopped track so that none of them is used on the layer until
    // MusicChanged fills them again.
    for (ParameterIndices& tracked : trackedParameters)
        tracked.indices[static_cast<size_t>(layer.Index())] = -1;
}

} // namespace Zividuz
