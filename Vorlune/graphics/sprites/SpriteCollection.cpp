/*
 * Builds and shares the frame list of an animation. Rectangles pass through AddSprite into
 * AddOrModifySprite, which takes the next slot after the apparent length and either sets up the
 * sprite kept there or creates one. Lookups by counter wrap at that length, while random picks and
 * the sheet assignment use the whole list.
 */
#include "graphics/sprites/SpriteCollection.h"

#include "engine/math/CollectionsExtensions.h"
#include "engine/errors/EngineException.h"

namespace Zividuz::Graphics {

SpriteCollection::SpriteCollection() : sprites(std::make_shared<SpriteList>()) {}

Sprite& SpriteCollection::Wrapped(uint64_t counter) const
{
    if (length <= 0)
        throw Engine::EngineException("Can't pick a frame of an empty sprite collection.");
    // The remainder is taken unsigned: with 3 frames, counter 7 gives entry 1, and an int32
    // counter of -1 arrives as 4294967295 and gives entry 0.
    return *(*sprites)[static_cast<std::size_t>(counter % static_cast<uint64_t>(length))];
}

Sprite* SpriteCollection::GetRandomSprite(Engine::EngineRandom& random) const
{
    return Engine::CollectionsExtensions::GetRandom(*sprites, random).get();
}

SpriteCollection& SpriteCollection::Mirror(const SpriteCollection& other)
{
    // The list itself is shared, but the length is a copy, so frames the source adds later don't
    // raise this Count().
    sprites = other.sprites;
    duration = other.duration;
    length = other.length;
    isReadOnly = true;
    return *this;
}

SpriteCollection& SpriteCollection::AddSpriteCollection(const SpriteCollection& other)
{
    if (isReadOnly)
        return *this;
    const SpriteList copy = *other.sprites; // the other may be this collection
    sprites->insert(sprites->end(), copy.begin(), copy.end());
    length += other.length;
    return *this;
}

SpriteCollection& SpriteCollection::AddSprite(std::shared_ptr<Sprite> sprite)
{
    if (isReadOnly)
        return *this;
    sprites->push_back(std::move(sprite));
    ++length;
    return *this;
}

SpriteCollection& SpriteCollection::AddSprite(const Engine::FloatRect& rect, Scene::MaterialType material,
                                              const SpriteAttachment& attachment,
                                              std::optional<Framework::Vector2> pivotPixels,
                                              std::optional<Framework::Vector2> fractionPivot)
{
    // An empty rectangle also leaves `last` alone, and keeps zero out of the divisions below.
    if (isReadOnly || rect.size.X == 0.0f || rect.size.Y == 0.0f)
        return *this;
    Framework::Vector2 pivot(0.5f, 0.5f);
    // Pixels become a fraction of the frame: (8, 4) in a 32 by 16 frame gives (0.25, 0.25).
    if (pivotPixels)
        pivot = {pivotPixels->X / rect.size.X, pivotPixels->Y / rect.size.Y};
    else if (fractionPivot)
        pivot = *fractionPivot;
    AddOrModifySprite(pivot, attachment, rect, material);
    // AddOrModifySprite has already raised the length, so the sprite just set up is at length - 1.
    last = (*sprites)[static_cast<std::size_t>(length - 1)];
    return *this;
}

Sprite& SpriteCollection::AddOrModifySprite(Framework::Vector2 fractionPivot, const SpriteAttachment& attachment,
                                            const Engine::FloatRect& rect, Scene::MaterialType material)
{
    // With 5 sprites in the list and a length of 2, entry 2 is set up again; a new sprite is made
    // only once the length has reached the end of the list.
    if (static_cast<std::size_t>(length) >= sprites->size())
        sprites->push_back(std::make_shared<Sprite>());
    Sprite& sprite = *(*sprites)[static_cast<std::size_t>(length)];
    sprite.Setup(fractionPivot, attachment, rect, material);
    ++length;
    return sprite;
}

void SpriteCollection::CloneLastFrame()
{
    // A list whose first frames were empty has nothing to repeat.
    if (!last)
        return;
    sprites->push_back(last);
    ++length;
}

void SpriteCollection::SetSpriteSheet(FastSpriteBatch::SpriteSheet* sheet)
{
    // Covers entries past Count() too, so sprites kept for reuse get the sheet as well.
    for (const auto& sprite : *sprites)
        sprite->SetSpriteSheet(sheet);
}

} // namespace Zividuz::Graphics
