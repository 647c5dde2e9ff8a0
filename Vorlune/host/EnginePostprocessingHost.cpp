/*
 * Answers the screen effects by asking the engine afresh on each call; nothing is cached here.
 * Results therefore follow the engine's state, and a getter that returns a pointer may give null
 * at one time and an object at another.
 */
#include "host/EnginePostprocessingHost.h"

#include "engine/display/DisplayModes.h"
#include "host/EngineSystem.h"

namespace Zividuz::Postprocessing {

double EnginePostprocessingHost::Time() const { return engine.Time(); }
int64_t EnginePostprocessingHost::ScaledDeltaTimeTicks() const { return engine.ScaledDeltaTimeTicks(); }
Framework::GraphicsDevice& EnginePostprocessingHost::GraphicsDevice() { return engine.GraphicsDevice(); }
// The reference needs an existing manager; EngineSystem::Initialize makes one before it starts the
// loading sequence.
Engine::HotReloadManager& EnginePostprocessingHost::HotReload() { return *engine.HotReload(); }
bool EnginePostprocessingHost::IsLoaded() const { return !engine.IsLoading(); }
bool EnginePostprocessingHost::IsEditor() const { return engine.IsEditor(); }
bool EnginePostprocessingHost::IsRecordMode() const { return engine.IsRecordMode(); }
uint64_t EnginePostprocessingHost::CurrentFrame() const { return engine.CurrentFrame(); }
int EnginePostprocessingHost::PixelWidth() const { return engine.PixelWidth(); }
int EnginePostprocessingHost::PixelHeight() const { return engine.PixelHeight(); }

Engine::Camera* EnginePostprocessingHost::Camera()
{
    Engine::GameSystem* system = engine.CurrentSystem();
    // The camera is the current system's, so there is none while no system is set, as after
    // DisposeGameContent.
    return system ? system->Camera() : nullptr;
}

Graphics::BatchManager* EnginePostprocessingHost::Batches() { return engine.Batches(); }
Engine::ISoundSystem* EnginePostprocessingHost::SoundSystem() { return engine.SoundSystem(); }
Engine::LowResScreen* EnginePostprocessingHost::Screen() { return engine.LowRes(); }

Framework::RenderTarget2D* EnginePostprocessingHost::LightMap()
{
    // The buffer belongs to the display modes, so the pointer must not be kept beyond their
    // release.
    return engine.Display() ? engine.Display()->LightMap() : nullptr;
}

Framework::RenderTarget2D* EnginePostprocessingHost::FullScreenFogBuffer()
{
    return engine.Display() ? engine.Display()->FullScreenFogBuffer() : nullptr;
}

} // namespace Zividuz::Postprocessing
