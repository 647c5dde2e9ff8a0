/*
 * Plays looping menu sounds as sound sources and gives the caller a slot index as the handle for
 * moving, updating and releasing each one. A released slot stays in the list as null, so the other
 * handles remain valid. With no sound system, or with an unknown handle, the calls quietly do
 * nothing.
 */
#include "host/HostMenuAudio.h"

#include "engine/services/IEngine.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "sound/music/MusicSystem.h"

#include <string>

namespace Zividuz::Engine {

HostMenuAudio::HostMenuAudio(IEngine& engine) : engine(engine) {}

HostMenuAudio::~HostMenuAudio()
{
    // Without a sound system no loop is stopped or released by hand; the vector just destroys the
    // sources.
    if (!engine.GameSounds())
        return;
    for (std::size_t i = 0; i < sources.size(); ++i)
        ReleaseLoop(static_cast<Loop>(i));
}

Sounds::SoundSource* HostMenuAudio::Source(Loop loop) const
{
    // The sign is tested before the cast, which would turn a negative handle into a huge index.
    return loop >= 0 && static_cast<std::size_t>(loop) < sources.size() ? sources[static_cast<std::size_t>(loop)].get()
                                                                        : nullptr;
}

HostMenuAudio::Loop HostMenuAudio::PlayLoop(std::string_view event)
{
    Sounds::SoundSystem* sounds = engine.GameSounds();
    if (!sounds)
        return noLoop;
    // The copy supplies the terminating null that a string_view need not have.
    Sounds::SoundDescription* description = sounds->TryFindingSoundDescription(std::string(event).c_str());
    if (!description)
        return noLoop;
    auto source = std::make_unique<Sounds::SoundSource>(*sounds, nullptr);
    source->PlaySound(description, sounds->ListenerPosition(), {});
    sources.push_back(std::move(source));
    return static_cast<Loop>(sources.size() - 1);
}

void HostMenuAudio::MoveLoop(Loop loop, Framework::Vector2 position)
{
    if (Sounds::SoundSource* source = Source(loop))
        source->Update(position, {});
}

void HostMenuAudio::UpdateLoop(Loop loop)
{
    if (Sounds::SoundSource* source = Source(loop))
        source->Update();
}

void HostMenuAudio::ReleaseLoop(Loop loop)
{
    Sounds::SoundSource* source = Source(loop);
    if (!source)
        return;
    if (source->IsPlaying())
        source->StopNow();
    source->ReleaseNow();
    // Emptied, not erased: releasing loop 0 of three must leave handles 1 and 2 on their own
    // sources.
    sources[static_cast<std::size_t>(loop)].reset();
}

void HostMenuAudio::PlayMusic(int layer, std::string_view event)
{
    if (MusicSystem* music = engine.Music())
        music->Play(layer, event);
}

Framework::Vector2 HostMenuAudio::ListenerPosition() const
{
    Sounds::SoundSystem* sounds = engine.GameSounds();
    return sounds ? sounds->ListenerPosition() : Framework::Vector2();
}

} // namespace Zividuz::Engine
