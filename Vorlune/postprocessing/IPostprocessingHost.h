#pragma once
// What the screen effects need of the engine host: its clocks, flags, device, reloadable
// content, batches, sound, screen and the current game system's camera. The host implements
// it through EnginePostprocessingHost; tests use a small double.
#include "engine/time/IEngineTime.h"

#include <cstdint>

namespace Framework {
class GraphicsDevice;
class RenderTarget2D;
} // namespace Framework

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Engine {
class Camera;
class HotReloadManager;
class ISoundSystem;
class LowResScreen;
} // namespace Zividuz::Engine

namespace Zividuz::Postprocessing {

class IPostprocessingHost : public Engine::IEngineTime {
public:
    virtual Framework::GraphicsDevice& GraphicsDevice() = 0;
    virtual Engine::HotReloadManager& HotReload() = 0;
    virtual bool IsLoaded() const = 0;
    virtual bool IsEditor() const = 0;
    virtual bool IsRecordMode() const = 0;
    // The number of the frame being drawn.
    virtual uint64_t CurrentFrame() const = 0;
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // The running game system's camera; null without a game system or without a camera.
    virtual Engine::Camera* Camera() = 0;
    // The host's own batch manager; null while a stand-in holds the slot.
    virtual Graphics::BatchManager* Batches() = 0;
    virtual Engine::ISoundSystem* SoundSystem() = 0;
    // The low-resolution screen; null while a stand-in holds the slot.
    virtual Engine::LowResScreen* Screen() = 0;
    // Render targets of the display modes, filled by the world's drawing; null without them.
    virtual Framework::RenderTarget2D* LightMap() = 0;
    virtual Framework::RenderTarget2D* FullScreenFogBuffer() = 0;
};

} // namespace Zividuz::Postprocessing
