/*
 * Checks how a sprite collection treats its two lengths: the frames in use, which Count reports,
 * and the sprite list behind them, which can be longer or shared. Frames builds the starting
 * collection for several tests. Many checks compare addresses instead of values, because a reused
 * or shared sprite and an equal copy would otherwise look the same. The Sprite tests at the end
 * need no collection and cover channel colours, copying by Setup and the attachment direction.
 */
#include "engine/errors/EngineException.h"
#include "engine/math/EngineRandom.h"
#include "graphics/sprites/SpriteCollection.h"

#include <gtest/gtest.h>

#include <set>

using namespace Zividuz::Graphics;
using Framework::Color;
using Framework::Vector2;
using Zividuz::Engine::FloatRect;
using Zividuz::Scene::MaterialType;

namespace {

// Frame i starts at x = 16 * i, so the x of a returned rect tells which frame it is: 48 means
// frame 3.
SpriteCollection Frames(int n)
{
    SpriteCollection collection;
    for (int i = 0; i < n; ++i)
        collection.AddSprite(FloatRect(float(i) * 16, 0, 16, 16), MaterialType::METAL, SpriteAttachment::Default(),
                             std::nullopt);
    return collection;
}

} // namespace

TEST(SpriteCollection, CountersWrapAtTheApparentLength)
{
    const SpriteCollection collection = Frames(4);
    for (int counter = 0; counter < 10; ++counter)
        EXPECT_EQ(collection[counter].Rect().position.X, float(counter % 4) * 16) << counter;
    // Negative counters count as their unsigned value of the same width.
    EXPECT_EQ(&collection[int32_t{-1}], &collection[uint32_t{0xFFFFFFFF}]);
    EXPECT_EQ(&collection[int32_t{-1}], &collection[3]); // 2^32 − 1 mod 4 = 3
    EXPECT_EQ(&collection[int64_t{-2}], &collection[2]); // 2^64 − 2 mod 4 = 2
    // 2^40 is a multiple of 4, so this counter, too wide for 32 bits, lands on the first frame.
    EXPECT_EQ(&collection[uint64_t{1} << 40], &collection[0]);
    // With no frames there is no length to wrap at, so indexing throws instead of taking a
    // remainder by zero.
    EXPECT_THROW(SpriteCollection()[0], Zividuz::Engine::EngineException);
    // GetUnchecked doesn't wrap. Its bound is the list and not the frames in use, which is why it
    // still reaches sprites after ClearApparentLength.
    EXPECT_THROW(collection.GetUnchecked(4), std::out_of_range);
}

TEST(SpriteCollection, ClearApparentLengthReusesTheSprites)
{
    SpriteCollection collection = Frames(5);
    // Taken before the clear, so the later checks can tell refilled objects from new ones.
    const Sprite* first = &collection.GetUnchecked(0);
    const Sprite* second = &collection.GetUnchecked(1);
    // Puts the count of frames in use back to zero but leaves all five sprites in the list. The
    // next two additions then overwrite the first two.
    collection.ClearApparentLength();
    collection.AddSprite(FloatRect(1, 2, 3, 4), MaterialType::WOOD, SpriteAttachment::Default(), std::nullopt);
    collection.AddSprite(FloatRect(5, 6, 7, 8), MaterialType::WOOD, SpriteAttachment::Default(), std::nullopt);
    EXPECT_EQ(collection.Count(), 2);
    EXPECT_EQ(collection.Sprites().size(), 5u);
    EXPECT_EQ(&collection.GetUnchecked(0), first);
    EXPECT_EQ(&collection.GetUnchecked(1), second);
    EXPECT_EQ(first->Rect().size.X, 3.0f);
    // The last sprite is the one filled most recently, not the fifth one at the end of the list.
    EXPECT_EQ(collection.LastSprite(), second);
    EXPECT_EQ(collection.GetEnumerator().size(), 2u);

    std::set<const Sprite*> picked;
    // The fixed seed makes the picks repeatable, and 200 picks from five sprites leave next to no
    // chance of missing one.
    Zividuz::Engine::EngineRandom random(1);
    for (int i = 0; i < 200; ++i)
        picked.insert(collection.GetRandomSprite(random));
    EXPECT_EQ(picked.size(), 5u); // the whole list, not just the frames in use
}

TEST(SpriteCollection, AddSpritePivotsAndEmptyRectangles)
{
    SpriteCollection collection;
    // The pixel pivot is divided by the size: 8 / 16 and 16 / 32 both give 0.5.
    collection.AddSprite(FloatRect(0, 0, 16, 32), MaterialType::DIRT, SpriteAttachment::Default(), Vector2(8, 16));
    const Sprite* added = collection.LastSprite();
    EXPECT_EQ(added->FractionPivot(), Vector2(0.5f, 0.5f));
    EXPECT_EQ(added->InvWidth(), 1.0f / 16);
    EXPECT_EQ(added->InvHeight(), 1.0f / 32);

    // A rectangle without width or height has no inverse size and no pivot fraction. The addition
    // is dropped without an error, and count and last sprite stay as they were.
    for (FloatRect empty : {FloatRect(0, 0, 0, 8), FloatRect(0, 0, 8, 0)}) {
        collection.AddSprite(empty, MaterialType::DIRT, SpriteAttachment::Default(), Vector2(1, 1));
        EXPECT_EQ(collection.Count(), 1);
        EXPECT_EQ(collection.LastSprite(), added);
    }
    // Without a pixel pivot the last argument is taken as the fraction itself.
    collection.AddSprite(FloatRect(0, 0, 10, 10), MaterialType::DIRT, SpriteAttachment::Default(), std::nullopt,
                         Vector2(0.25f, 1.0f));
    EXPECT_EQ(collection.LastSprite()->FractionPivot(), Vector2(0.25f, 1.0f));
    // When both are given the pixel pivot wins: 5 / 10 = 0.5 and 0 / 10 = 0.
    collection.AddSprite(FloatRect(0, 0, 10, 10), MaterialType::DIRT, SpriteAttachment::Default(), Vector2(5, 0),
                         Vector2(0.25f, 1.0f));
    EXPECT_EQ(collection.LastSprite()->FractionPivot(), Vector2(0.5f, 0.0f));
    // With neither, the pivot is the centre.
    collection.AddSprite(FloatRect(0, 0, 10, 10), MaterialType::DIRT, SpriteAttachment::Default(), std::nullopt);
    EXPECT_EQ(collection.LastSprite()->FractionPivot(), Vector2(0.5f, 0.5f));
}

TEST(SpriteCollection, MirrorsShareTheListAndRefuseAdditionsButCloneTheLastFrame)
{
    SpriteCollection original = Frames(2);
    original.duration = 0.25f;
    SpriteCollection mirror;
    mirror.Mirror(original);
    EXPECT_TRUE(mirror.IsReadOnly());
    EXPECT_EQ(mirror.Count(), 2);
    EXPECT_EQ(mirror.duration, 0.25f);
    EXPECT_EQ(&mirror.Sprites(), &original.Sprites());

    // All three ways of adding are ignored on a read-only collection. None throws, and the shared
    // list must not grow either.
    mirror.AddSprite(FloatRect(0, 0, 4, 4), MaterialType::DIRT, SpriteAttachment::Default(), std::nullopt);
    mirror.AddSprite(std::make_shared<Sprite>());
    mirror.AddSpriteCollection(original);
    EXPECT_EQ(mirror.Count(), 2);
    EXPECT_EQ(original.Sprites().size(), 2u);

    // The mirror has no last sprite of its own; the original's repeats on both through the shared list.
    mirror.CloneLastFrame();
    EXPECT_EQ(mirror.Count(), 2);
    original.CloneLastFrame();
    EXPECT_EQ(original.Count(), 3);
    // The repeated frame is the same Sprite object, so a change to one shows in the other.
    EXPECT_EQ(&original[2], &original[1]);
    EXPECT_EQ(mirror.Sprites().size(), 3u);

    SpriteCollection combined = Frames(1);
    // Adding a collection to itself must stop at the length it had on entry: 1 + 3 = 4 frames,
    // then 4 + 4 = 8.
    combined.AddSpriteCollection(original).AddSpriteCollection(combined);
    EXPECT_EQ(combined.Count(), 8);
    EXPECT_EQ(&combined[1], &original[0]);
}

TEST(Sprite, MultichannelColorsKeepAlphaAndTakeTheChannel)
{
    struct Case {
        MaterialType material;
        Color expected;
    };
    // The channel materials keep the input's alpha of 128; the other two ignore the input and give
    // opaque white.
    const Case cases[] = {
        {MaterialType::MULTICHANNEL_B, Color(0, 0, 255, 128)},
        {MaterialType::MULTICHANNEL_G, Color(0, 255, 0, 128)},
        {MaterialType::MULTICHANNEL_R, Color(255, 0, 0, 128)},
        {MaterialType::WET, Color(255, 255, 255, 255)},
        {MaterialType::CONCRETE, Color(255, 255, 255, 255)},
    };
    for (const Case& c : cases) {
        Sprite sprite;
        sprite.Setup({0.5f, 0.5f}, SpriteAttachment::Default(), FloatRect(0, 0, 4, 4), c.material);
        Color color(10, 20, 30, 128);
        sprite.GetMultichannelColor(color);
        EXPECT_EQ(color, c.expected) << int(c.material);
    }
    Sprite green;
    green.Setup({}, SpriteAttachment::Default(), FloatRect(0, 0, 1, 1), MaterialType::MULTICHANNEL_G);
    EXPECT_EQ(green.GetMultichannelColor(), Color(0, 255, 0, 0));
}

TEST(Sprite, SetupCopiesAndAttachmentsNormalise)
{
    Sprite a;
    // The direction (0, 2) has length 2 and is stored as (0, 1), while the pixel offset stays
    // unscaled.
    a.Setup({0.25f, 0.75f}, SpriteAttachment(3, 4, 0, 2), FloatRect(8, 16, 4, 2), MaterialType::GLASS);
    EXPECT_EQ(a.Attachment().pixelOffset, Vector2(3, 4));
    EXPECT_EQ(a.Attachment().direction, Vector2(0, 1));
    // The normalized rect keeps the size in pixels and only moves the corner to the origin.
    EXPECT_EQ(a.GetNormalizedRect().position, Vector2(0, 0));
    EXPECT_EQ(a.GetNormalizedRect().size, Vector2(4, 2));
    Sprite b;
    b.Setup(a);
    EXPECT_EQ(b.Rect().position, Vector2(8, 16));
    EXPECT_EQ(b.InvHeight(), 0.5f);
    EXPECT_EQ(b.Material(), MaterialType::GLASS);
    EXPECT_EQ(b.FractionPivot(), Vector2(0.25f, 0.75f));

    // A zero direction can't be brought to length one, so it falls back to the default (1, 0).
    EXPECT_EQ(SpriteAttachment(0, 0, 0, 0).direction, Vector2(1, 0));
    EXPECT_EQ(SpriteAttachment::Default().direction, Vector2(1, 0));
}
