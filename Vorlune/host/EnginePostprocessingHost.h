/*
 * Adapts the engine to the interface the screen effects use, holding nothing but a reference to
 * it. Code that includes this header does not pull in the engine's own header through it.
 */
#pragma once
// The engine host as the screen effects see it.
#include "postprocessing/IPostprocessingHost.h"

namespace Zividuz::Engine {
class EngineSystem;
}

namespace Zividuz::Postprocessing {

class EnginePostprocessingHost final : public IPostprocessingHost {
public:
    explicit EnginePostprocessingHost(Engine::EngineSystem& engine) : engine(engine) {}

    double Time() const override;
    int64_t ScaledDeltaTimeTicks() const override;
    Framework::GraphicsDevice& GraphicsDevice() override;
    // A reference, so unlike the pointer getters below it cannot report that the object is absent.
    Engine::HotReloadManager& HotReload() override;
    bool IsLoaded() const override;
    bool IsEditor() const override;
    bool IsRecordMode() const override;
    uint64_t CurrentFrame() const override;
    int PixelWidth() const override;
    int PixelHeight() const override;
    Engine::Camera* Camera() override;
    Graphics::BatchManager* Batches() override;
    Engine::ISoundSystem* SoundSystem() override;
    Engine::LowResScreen* Screen() override;
    Framework::RenderTarget2D* LightMap() override;
    Framework::RenderTarget2D* FullScreenFogBuffer() override;

private:
    // Not owned, so the engine must outlive this object.
    Engine::EngineSystem& engine;
};

} // namespace Zividuz::Postprocessing
