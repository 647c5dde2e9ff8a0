/*
 * Implements the public handles for banks, buses, VCAs, event descriptions and event instances on
 * top of System::Impl. Methods check the handle, then read or change the system's records, and
 * report misuse as a Result. Instance calls and volume changes run under the system's lock and
 * edit the system's own records, not the mixer's voices; the edits flags note which parts of an
 * instance's playback were changed. A typical path is CreateInstance, then attributes and
 * parameters, Start, Stop and Release.
 */
#include "Studio.h"

#include "SystemImpl.h"

#include <algorithm>
#include <cmath>

namespace Audio {

// ---- Bank

Result Bank::LoadSampleData()
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    System::Impl& m = *system->impl;
    // Only queues the work; the files are read on the loader's thread. Queue's answer is dropped,
    // so asking again for a bank that is loading, loaded or failed also returns OK.
    m.loader.Queue(*m.banks[static_cast<std::size_t>(index)]);
    return Result::OK;
}

Result Bank::GetSampleLoadingState(LoadingState* state) const
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    const System::Impl& m = *system->impl;
    Result failure = Result::OK;
    // State and failure come from one call, hence from under one lock, so they belong together.
    const LoadingState now = m.loader.State(*m.banks[static_cast<std::size_t>(index)], &failure);
    if (state)
        *state = now;
    // After a failed load, state says ERROR and the return value says why, for example
    // ERR_FILE_NOTFOUND. UNLOADED and LOADING return OK, so a caller has to look at state to learn
    // whether the samples are there.
    return now == LoadingState::ERROR ? failure : Result::OK;
}

std::string Bank::GetLoadingError() const
{
    if (!IsValid())
        return {};
    const System::Impl& m = *system->impl;
    return m.loader.Error(*m.banks[static_cast<std::size_t>(index)]);
}

Result Bank::GetPath(std::string* path) const
{
    // A null out pointer answers ERR_INVALID_HANDLE here and in the getters of buses, VCAs and
    // event descriptions; the getters of event instances answer ERR_INVALID_PARAM.
    if (!IsValid() || !path)
        return Result::ERR_INVALID_HANDLE;
    *path = system->impl->banks[static_cast<std::size_t>(index)]->file;
    return Result::OK;
}

// ---- Buses and VCAs

Result Bus::SetVolume(float volume)
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    // The comparison is negated to catch NaN, for which volume >= 0 is false; isfinite then
    // refuses infinity. Zero and values above 1 pass.
    if (!(volume >= 0) || !std::isfinite(volume))
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(system->impl->lock);
    system->impl->busVolumes[static_cast<std::size_t>(index)] = volume;
    return Result::OK;
}

// Gives the bus's own volume, without the VCA and snapshot factors that the mixer multiplies in.
Result Bus::GetVolume(float* volume) const
{
    if (!IsValid() || !volume)
        return Result::ERR_INVALID_HANDLE;
    *volume = system->impl->busVolumes[static_cast<std::size_t>(index)];
    return Result::OK;
}

Result Bus::GetPath(std::string* path) const
{
    if (!IsValid() || !path)
        return Result::ERR_INVALID_HANDLE;
    *path = system->impl->buses[static_cast<std::size_t>(index)].path;
    return Result::OK;
}

Result VCA::SetVolume(float volume)
{
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    if (!(volume >= 0) || !std::isfinite(volume))
        return Result::ERR_INVALID_PARAM;
    std::lock_guard guard(system->impl->lock);
    system->impl->vcaVolumes[static_cast<std::size_t>(index)] = volume;
    return Result::OK;
}

Result VCA::GetVolume(float* volume) const
{
    if (!IsValid() || !volume)
        return Result::ERR_INVALID_HANDLE;
    *volume = system->impl->vcaVolumes[static_cast<std::size_t>(index)];
    return Result::OK;
}

// ---- Event descriptions

namespace {
// Doesn't check the index, so callers must test IsValid first.
const EventDef* Def(System::Impl& m, int event) { return m.events[static_cast<std::size_t>(event)].get(); }
} // namespace

// Takes the first unused slot, searching from the front. The list is not grown: when every slot is
// in use the answer is ERR_MEMORY.
Result EventDescription::CreateInstance(EventInstance* instance) const
{
    if (!instance)
        return Result::ERR_INVALID_PARAM;
    *instance = EventInstance{};
    // The caller's handle has already been reset, so a failure from here on leaves it empty
    // instead of naming an earlier instance.
    if (!IsValid())
        return Result::ERR_INVALID_HANDLE;
    System::Impl& m = *system->impl;
    std::lock_guard guard(m.lock);
    for (std::size_t slot = 0; slot < m.instances.size(); ++slot) {
        Instance& i = m.instances[slot];
        if (i.used)
            continue;
        // The generation must survive the reset of the slot, since handles are resolved by slot
        // and generation together.
        const uint32_t generation = i.generation;
        i = Instance{};
        i.generation = generation;
        i.used = true;
        i.def = Def(m, event);
        i.minDistance = i.def->minDistance;
        i.maxDistance = i.def->maxDistance;
        // A snapshot starts at 0 and is faded in by the mixer; a sound starts at full level.
        i.fade = i.def->snapshot ? 0.0f : 1.0f;
        i.edits = EditAll;
        for (std::size_t p = 0; p < i.def->parameters.size(); ++p)
            i.parameters[p] = i.def->parameters[p].defaultValue;
        ++m.liveInstances;
        instance->system = system;
        instance->slot = static_cast<uint32_t>(slot);
        instance->generation = generation;
        return Result::OK;
    }
    return Result::ERR_MEMORY;
}

// At 1000 frames per second one frame lasts one millisecond, so LengthFrames(1000) is already the
// answer.
Result EventDescription::GetLength(int* milliseconds) const
{
    if (!IsValid() || !milliseconds)
        return Result::ERR_INVALID_HANDLE;
    *milliseconds = static_cast<int>(Def(*system->impl, event)->LengthFrames(1000));
    return Result::OK;
}

Result EventDescription::GetPath(std::string* path) const
{
    if (!IsValid() || !path)
        return Result::ERR_INVALID_HANDLE;
    *path = Def(*system->impl, event)->path;
    return Result::OK;
}

Result EventDescription::GetMinimumDistance(float* metres) const
{
    if (!IsValid() || !metres)
        return Result::ERR_INVALID_HANDLE;
    *metres = Def(*system->impl, event)->minDistance;
    return Result::OK;
}

Result EventDescription::GetMaximumDistance(float* metres) const
{
    if (!IsValid() || !metres)
        return Result::ERR_INVALID_HANDLE;
    *metres = Def(*system->impl, event)->maxDistance;
    return Result::OK;
}

Result EventDescription::GetParameterCount(int* count) const
{
    if (!IsValid() || !count)
        return Result::ERR_INVALID_HANDLE;
    *count = static_cast<int>(Def(*system->impl, event)->parameters.size());
    return Result::OK;
}

Result EventDescription::GetParameterDescriptionByIndex(int index, ParameterDescription* parameter) const
{
    if (!IsValid() || !parameter)
        return Result::ERR_INVALID_HANDLE;
    const EventDef* def = Def(*system->impl, event);
    if (index < 0 || static_cast<std::size_t>(index) >= def->parameters.size())
        return Result::ERR_INVALID_PARAM;
    const auto& p = def->parameters[static_cast<std::size_t>(index)];
    *parameter = ParameterDescription{p.name, index, p.minimum, p.maximum, p.defaultValue};
    return Result::OK;
}

Result EventDescription::GetParameterDescriptionByName(std::string_view name, ParameterDescription* parameter) const
{
    if (!IsValid() || !parameter)
        return Result::ERR_INVALID_HANDLE;
    const int index = Def(*system->impl, event)->FindParameter(name);
    // An unknown name answers ERR_EVENT_NOTFOUND, although it is the parameter that is missing; a
    // bad index answers ERR_INVALID_PARAM.
    return index < 0 ? Result::ERR_EVENT_NOTFOUND : GetParameterDescriptionByIndex(index, parameter);
}

Result EventDescription::IsSnapshot(bool* snapshot) const
{
    if (!IsValid() || !snapshot)
        return Result::ERR_INVALID_HANDLE;
    *snapshot = Def(*system->impl, event)->snapshot;
    return Result::OK;
}

// ---- Event instances: each call resolves the handle under the lock and fails when stale.

#define AUDIO_INSTANCE(inst)                                               \
    if (!system)                                                           \
        return Result::ERR_INVALID_HANDLE;                                 \
    std::lock_guard guard(system->impl->lock);                             \
    Instance* inst = system->impl->Resolve(slot, generation);              \
    if (!inst)                                                             \
        return Result::ERR_INVALID_HANDLE

// The macro above returns a Result, so this bool method spells out the same steps. The answer
// describes the moment of the call, as the lock is released on return.
bool EventInstance::IsValid() const
{
    if (!system)
        return false;
    std::lock_guard guard(system->impl->lock);
    return system->impl->Resolve(slot, generation) != nullptr;
}

Result EventInstance::GetDescription(EventDescription* description) const
{
    if (!description)
        return Result::ERR_INVALID_PARAM;
    // The guard declared by the macro lives until the method returns, so the work after it stays
    // under the lock. The same holds wherever the macro is used.
    AUDIO_INSTANCE(i);
    const auto& events = system->impl->events;
    // The instance holds only a pointer to its definition, so the index a description needs is
    // found by comparing addresses.
    for (std::size_t e = 0; e < events.size(); ++e)
        if (events[e].get() == i->def) {
            description->system = system;
            description->event = static_cast<int>(e);
        }
    return Result::OK;
}

Result EventInstance::Set3DAttributes(const Attributes3D& attributes)
{
    AUDIO_INSTANCE(i);
    i->attributes = attributes;
    return Result::OK;
}

Result EventInstance::Get3DAttributes(Attributes3D* attributes) const
{
    if (!attributes)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *attributes = i->attributes;
    return Result::OK;
}

Result EventInstance::SetVolume(float volume)
{
    if (!(volume >= 0) || !std::isfinite(volume))
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    i->volume = volume;
    return Result::OK;
}

Result EventInstance::GetVolume(float* volume) const
{
    if (!volume)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *volume = i->volume;
    return Result::OK;
}

// A stopped instance keeps its position, so SetTimelinePosition before Start chooses where
// playback begins. An instance that is still fading out counts as playing and goes back to 0.
Result EventInstance::Start()
{
    AUDIO_INSTANCE(i);
    if (i->state != PlaybackState::STOPPED && i->state != PlaybackState::STARTING)
        i->position = 0; // a start while playing restarts the timeline
    i->state = PlaybackState::PLAYING;
    i->edits |= EditState | EditPosition | EditFilter;
    // A snapshot's fade is left alone, so one started again while fading out rises from its
    // present level instead of jumping.
    if (!i->def->snapshot) {
        i->fade = 1.0f;
        i->edits |= EditFade;
    }
    return Result::OK;
}

Result EventInstance::Stop(StopMode mode)
{
    AUDIO_INSTANCE(i);
    if (i->state == PlaybackState::STOPPED)
        return Result::OK;
    // A snapshot whose fade is still 0 has nothing to fade out, so it stops at once even with a
    // fadeOut.
    const bool fades = i->def->snapshot ? i->def->fadeOut > 0 && i->fade > 0 : i->def->fadeOut > 0;
    if (mode == StopMode::IMMEDIATE || !fades) {
        i->state = PlaybackState::STOPPED;
        i->position = 0;
        i->edits |= EditState | EditPosition;
    } else {
        // The position is kept, because the sound plays on while the mixer lowers the fade.
        i->state = PlaybackState::STOPPING;
        i->edits |= EditState;
    }
    // Completes a Release that came while the instance was still playing.
    if (i->state == PlaybackState::STOPPED && i->released)
        system->impl->Free(*i);
    return Result::OK;
}

// Releasing doesn't cut the sound: a playing instance is only marked, and its slot is given back
// here only when it is already stopped.
Result EventInstance::Release()
{
    AUDIO_INSTANCE(i);
    i->released = true;
    if (i->state == PlaybackState::STOPPED)
        system->impl->Free(*i);
    return Result::OK;
}

Result EventInstance::SetPaused(bool paused)
{
    AUDIO_INSTANCE(i);
    // The state is left alone, so GetPlaybackState still answers PLAYING for a paused instance
    // that was started.
    i->paused = paused;
    return Result::OK;
}

Result EventInstance::GetPaused(bool* paused) const
{
    if (!paused)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *paused = i->paused;
    return Result::OK;
}

Result EventInstance::GetPlaybackState(PlaybackState* state) const
{
    if (!state)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *state = i->state;
    return Result::OK;
}

Result EventInstance::SetTimelinePosition(int milliseconds)
{
    if (milliseconds < 0)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    // The cast widens before multiplying: 60000 ms at 48000 passes through 2880000000, which
    // doesn't fit in 32 bits, before the division gives 2880000 frames.
    i->position = static_cast<int64_t>(milliseconds) * system->impl->mixer.Rate() / 1000;
    i->edits |= EditPosition;
    return Result::OK;
}

// Both conversions round down, so a value may not read back exactly: at 44100, setting 1 ms stores
// 44 frames, which read as 0 ms.
Result EventInstance::GetTimelinePosition(int* milliseconds) const
{
    if (!milliseconds)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *milliseconds = static_cast<int>(i->position * 1000 / system->impl->mixer.Rate());
    return Result::OK;
}

Result EventInstance::SetProperty(EventProperty property, float value)
{
    // The two distances aren't compared with each other. With a minimum above the maximum, the
    // mixer's formula gives full gain inside the maximum and silence from there on.
    if (!std::isfinite(value) || value < 0)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    (property == EventProperty::MINIMUM_DISTANCE ? i->minDistance : i->maxDistance) = value;
    return Result::OK;
}

Result EventInstance::GetProperty(EventProperty property, float* value) const
{
    if (!value)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    *value = property == EventProperty::MINIMUM_DISTANCE ? i->minDistance : i->maxDistance;
    return Result::OK;
}

namespace {
// The caller must hold the lock. Values outside the range are clamped, not refused: with a range
// of 0 to 1, setting 3 stores 1 and returns OK. NaN is refused beforehand, as clamp would let it
// through.
Result SetParameter(Instance& i, int index, float value)
{
    if (index < 0 || static_cast<std::size_t>(index) >= i.def->parameters.size() || !std::isfinite(value))
        return Result::ERR_INVALID_PARAM;
    const auto& p = i.def->parameters[static_cast<std::size_t>(index)];
    i.parameters[index] = std::clamp(value, p.minimum, p.maximum);
    return Result::OK;
}
} // namespace

Result EventInstance::SetParameterValue(std::string_view name, float value)
{
    AUDIO_INSTANCE(i);
    const int index = i->def->FindParameter(name);
    return index < 0 ? Result::ERR_EVENT_NOTFOUND : SetParameter(*i, index, value);
}

Result EventInstance::SetParameterValueByIndex(int index, float value)
{
    AUDIO_INSTANCE(i);
    return SetParameter(*i, index, value);
}

Result EventInstance::GetParameterValue(std::string_view name, float* value) const
{
    if (!value)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    const int index = i->def->FindParameter(name);
    if (index < 0)
        return Result::ERR_EVENT_NOTFOUND;
    *value = i->parameters[index];
    return Result::OK;
}

Result EventInstance::GetParameterValueByIndex(int index, float* value) const
{
    if (!value)
        return Result::ERR_INVALID_PARAM;
    AUDIO_INSTANCE(i);
    if (index < 0 || static_cast<std::size_t>(index) >= i->def->parameters.size())
        return Result::ERR_INVALID_PARAM;
    *value = i->parameters[index];
    return Result::OK;
}

Result EventInstance::GetParameter(std::string_view name, ParameterInstance* parameter) const
{
    if (!parameter)
        return Result::ERR_INVALID_PARAM;
    // Cleared before the handle is resolved, so a stale instance or an unknown name leaves an
    // empty parameter.
    parameter->Clear();
    AUDIO_INSTANCE(i);
    const int index = i->def->FindParameter(name);
    if (index < 0)
        return Result::ERR_EVENT_NOTFOUND;
    // The parameter refers to the instance by its handle, so it goes stale together with it. The
    // index is a place in the definition's list and saves later calls the search by name.
    parameter->instance = *this;
    parameter->index = index;
    return Result::OK;
}

#undef AUDIO_INSTANCE

// Works in two steps, and the lock is held only during the first. A stale instance fails there; a
// null parameter is refused by the second with ERR_INVALID_HANDLE.
Result ParameterInstance::GetDescription(ParameterDescription* parameter) const
{
    EventDescription description;
    if (const Result r = instance.GetDescription(&description); r != Result::OK)
        return r;
    return description.GetParameterDescriptionByIndex(index, parameter);
}

// Clamping and the range check on the index are those of SetParameterValueByIndex.
Result ParameterInstance::SetValue(float value) { return instance.SetParameterValueByIndex(index, value); }
Result ParameterInstance::GetValue(float* value) const { return instance.GetParameterValueByIndex(index, value); }

} // namespace Audio
