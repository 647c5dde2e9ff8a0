#pragma once
#include <functional>

namespace Framework {
class Effect;
}

namespace Zividuz::Graphics {

// An effect that the reloadable content can replace while the game runs.
class EffectAsset {
public:
    virtual ~EffectAsset() = default;
    virtual Framework::Effect* Asset() = 0;
    // The callback runs after each replacement, with the asset holding the new effect.
    virtual void SubscribeHotReload(std::function<void(EffectAsset&)> callback) = 0;
};

} // namespace Zividuz::Graphics
