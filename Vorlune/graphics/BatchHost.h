#pragma once
#include "graphics/sprites/EffectAsset.h"
#include "graphics/ISpriteBatch.h"
#include <memory>
#include <string>

namespace Framework {
class Effect;
class GraphicsDevice;
} // namespace Framework

namespace Zividuz::Graphics {

// What the batch manager needs of the engine host: its device, its content and its
// hot-reload manager.
class BatchHost {
public:
    virtual ~BatchHost() = default;
    virtual Framework::GraphicsDevice& GraphicsDevice() = 0;
    // Through the content manager; the content owns the effect.
    virtual Framework::Effect& LoadEffect(const std::string& assetPath) = 0;
    // Through the hot-reload manager.
    virtual std::unique_ptr<EffectAsset> LoadWatchedEffect(const std::string& assetPath) = 0;
    virtual std::unique_ptr<ISpriteBatch> CreateSpriteBatch() = 0;
};

} // namespace Zividuz::Graphics
