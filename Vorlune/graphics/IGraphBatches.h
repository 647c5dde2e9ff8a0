#pragma once
// What the performance graph draws through: lines of the pixel batch (begun with the batch
// manager's current transform) and text of the open text batch.
#include "Color.h"
#include "Vector2.h"

#include <string_view>

namespace Framework {
class SpriteFont;
}

namespace Zividuz::Engine {

class IGraphBatches {
public:
    virtual ~IGraphBatches() = default;
    virtual void BeginPixel() = 0;
    virtual void PutLine(Framework::Vector2 a, Framework::Vector2 b, Framework::Color colour) = 0;
    virtual void EndPixel() = 0;
    virtual void DrawText(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                          Framework::Color colour) = 0;
};

} // namespace Zividuz::Engine
