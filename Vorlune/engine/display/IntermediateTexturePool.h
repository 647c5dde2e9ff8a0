#pragma once
// 256 x 256 textures for one frame of the level's layer drawing, all taken back at the end of
// the frame.
#include "engine/objects/DisposableResource.h"
#include "Texture2D.h"

#include <memory>
#include <vector>

namespace Zividuz::Engine {

class IntermediateTexturePool final : public DisposableResource {
public:
    static constexpr int textureSize = 256;

    explicit IntermediateTexturePool(Framework::GraphicsDevice& device);
    // Valid until the next EndFrame.
    Framework::Texture2D& Get();
    void EndFrame();

protected:
    void DisposeManaged() override;

private:
    Framework::GraphicsDevice& device;
    // Both used last in, first out.
    std::vector<std::unique_ptr<Framework::Texture2D>> free;
    std::vector<std::unique_ptr<Framework::Texture2D>> used;
};

} // namespace Zividuz::Engine
