#pragma once
#include "graphics/sprites/Sprite.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
}

namespace Zividuz::Graphics {

// The frames of one animation (or one picture) with the animation's duration. Sprites are
// shared: a frame shown several times in a row is one sprite several times, and mirrors share
// the whole list. The apparent length can be smaller than the list, so a collection can be
// rebuilt every frame reusing its sprites.
class SpriteCollection {
public:
    using SpriteList = std::vector<std::shared_ptr<Sprite>>;

    float duration = 1.0f;

    SpriteCollection();

    // Frame counter mod the apparent length; counters grow for ever and wrap. A negative
    // counter counts as its unsigned value. The collection must not be empty.
    Sprite& operator[](int32_t counter) const { return Wrapped(static_cast<uint32_t>(counter)); }
    Sprite& operator[](uint32_t counter) const { return Wrapped(counter); }
    Sprite& operator[](int64_t counter) const { return Wrapped(static_cast<uint64_t>(counter)); }
    Sprite& operator[](uint64_t counter) const { return Wrapped(counter); }
    // An entry of the whole list, without wrapping.
    Sprite& GetUnchecked(std::size_t index) const { return *sprites->at(index); }
    // Any entry of the whole list; null when it is empty.
    Sprite* GetRandomSprite(Engine::EngineRandom& random) const;

    // The sprite the last AddSprite from a rectangle set up.
    Sprite* LastSprite() const { return last.get(); }
    int32_t Count() const { return length; }
    bool IsReadOnly() const { return isReadOnly; }
    const SpriteList& Sprites() const { return *sprites; }
    // The frames in use: the first Count() entries.
    std::span<const std::shared_ptr<Sprite>> GetEnumerator() const
    {
        return {sprites->data(), static_cast<std::size_t>(length)};
    }

    // The list's sprites stay and are set up again by the next additions.
    void ClearApparentLength() { length = 0; }
    // Shares the other's list, takes its duration and length, and becomes read-only.
    SpriteCollection& Mirror(const SpriteCollection& other);
    SpriteCollection& AddSpriteCollection(const SpriteCollection& other);
    SpriteCollection& AddSprite(std::shared_ptr<Sprite> sprite);
    // Nothing for an empty rectangle. The pivot in pixels wins over the fraction pivot; with
    // neither the pivot is the centre.
    SpriteCollection& AddSprite(const Engine::FloatRect& rect, Scene::MaterialType material,
                                const SpriteAttachment& attachment, std::optional<Framework::Vector2> pivotPixels,
                                std::optional<Framework::Vector2> fractionPivot = std::nullopt);
    Sprite& AddOrModifySprite(Framework::Vector2 fractionPivot, const SpriteAttachment& attachment,
                              const Engine::FloatRect& rect, Scene::MaterialType material);
    // Shows the last set-up sprite once more, on a mirror too.
    void CloneLastFrame();
    // Every sprite of the list draws through the sheet.
    void SetSpriteSheet(FastSpriteBatch::SpriteSheet* sheet);

private:
    Sprite& Wrapped(uint64_t counter) const;

    std::shared_ptr<SpriteList> sprites;
    int32_t length = 0;
    std::shared_ptr<Sprite> last;
    bool isReadOnly = false;
};

} // namespace Zividuz::Graphics
