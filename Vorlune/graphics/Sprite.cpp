/*
 * Fills in a sprite's frame data and maps its surface material to a channel colour through one
 * shared table lookup.
 */
#include "graphics/Sprite.h"

namespace Zividuz::Graphics {

namespace {

uint32_t ChannelEntry(Scene::MaterialType material)
{
    const auto code = static_cast<int32_t>(material);
    const int32_t first = static_cast<int32_t>(Scene::MaterialType::MULTICHANNEL_B);
    // The second channel code gives index 1; codes below the first or above the third give index
    // 3.
    return Sprite::multichannelColors[code >= first && code <= first + 2 ? code - first : 3];
}

} // namespace

void Sprite::Setup(Framework::Vector2 fractionPivot, const SpriteAttachment& spriteAttachment,
                   const Engine::FloatRect& rect, Scene::MaterialType material)
{
    pivot = fractionPivot;
    attachment = spriteAttachment;
    floatRect = rect;
    materialType = material;
    // Stored once to spare later divisions; a zero width or height gives infinity here.
    invSize = {1.0f / rect.size.X, 1.0f / rect.size.Y};
}

void Sprite::Setup(const Sprite& other)
{
    pivot = other.pivot;
    attachment = other.attachment;
    floatRect = other.floatRect;
    invSize = other.invSize;
    materialType = other.materialType;
}

Framework::Color Sprite::GetMultichannelColor() const
{
    return Framework::Color::FromPacked(ChannelEntry(materialType));
}

void Sprite::GetMultichannelColor(Framework::Color& color) const
{
    // The channel entries have alpha 0, so the OR keeps the colour's alpha; the white entry's 255
    // overrides it.
    color = Framework::Color::FromPacked((color.PackedValue() & 0xFF000000u) | ChannelEntry(materialType));
}

} // namespace Zividuz::Graphics
