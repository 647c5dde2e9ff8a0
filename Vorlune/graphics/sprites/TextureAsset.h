#pragma once
#include "Point.h"
#include <functional>

namespace Framework {
class Texture2D;
}

namespace Zividuz::Graphics {

// A texture that the reloadable content can replace while the game runs.
class TextureAsset {
public:
    virtual ~TextureAsset() = default;
    virtual Framework::Texture2D* Asset() = 0;
    // Width and height of the current texture.
    virtual Framework::Point Size() = 0;
    // The callback runs after each replacement, with the asset holding the new texture.
    virtual void SubscribeHotReload(std::function<void(TextureAsset&)> callback) = 0;
};

} // namespace Zividuz::Graphics
