/*
 * Hands out textures from a free list, making a new one only when that list is empty.
 */
#include "engine/display/IntermediateTexturePool.h"

namespace Zividuz::Engine {

IntermediateTexturePool::IntermediateTexturePool(Framework::GraphicsDevice& device) : device(device) {}

Framework::Texture2D& IntermediateTexturePool::Get()
{
    std::unique_ptr<Framework::Texture2D> texture;
    if (free.empty()) {
        texture = std::make_unique<Framework::Texture2D>(device, textureSize, textureSize, false,
                                                         Framework::SurfaceFormat::Color);
    } else {
        texture = std::move(free.back());
        free.pop_back();
    }
    // Only the owning pointer moves when the vector grows, so references already handed out stay
    // good.
    used.push_back(std::move(texture));
    return *used.back();
}

void IntermediateTexturePool::EndFrame()
{
    // Emptying from the back reverses the order: after A, B, C the next frame gets A first again.
    while (!used.empty()) {
        free.push_back(std::move(used.back()));
        used.pop_back();
    }
}

void IntermediateTexturePool::DisposeManaged()
{
    used.clear();
    free.clear();
}

} // namespace Zividuz::Engine
