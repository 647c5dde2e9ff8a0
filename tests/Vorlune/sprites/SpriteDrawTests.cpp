/*
 * Draws one sprite in many ways through a real batch and checks the vertices waiting in the
 * sheet's queue. The fixture joins the batch to a recording renderer and a fake 64 × 32 page,
 * binds the sprite to that page's sheet and begins the batch, so a test can draw at once. Tests
 * with several cases flush between them, since the queue otherwise keeps the earlier quads. Later
 * tests cover chains of links and how a sheet is handed down to sprites, collections and
 * spritesheets.
 */
#include "../graphics/BatchTestDoubles.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include <gtest/gtest.h>
#include <functional>
#include <numbers>

namespace Zividuz::Graphics {
namespace {

using Framework::Color;
using Framework::Vector2;
using Engine::FloatRect;

// A 16 × 8 frame at (8, 4) of a 64 × 32 page, pivot (0.25, 0.5): texture coordinates
// (0.125, 0.125)..(0.375, 0.375).
struct SpriteDraw : ::testing::Test {
    // The order of these members matters, as they are built from top to bottom: the batch needs
    // the renderer and layers, and the sheet reference needs the batch and the page.
    Testing::RecordingRenderer renderer;
    BatchLayerManager layers;
    FastSpriteBatch batch{renderer, layers};
    Testing::FakeTextureAsset page{64, 32};
    FastSpriteBatch::SpriteSheet& sheet = batch.GetSpriteSheet(page, BatchSpriteUse::DISPLAYED);
    Sprite sprite;

    SpriteDraw()
    {
        sprite.Setup({0.25f, 0.5f}, SpriteAttachment::Default(), {8, 4, 16, 8}, Scene::MaterialType::CONCRETE);
        // Drawing throws while a sprite has no sheet, so this must come before any draw call.
        sprite.SetSpriteSheet(&sheet);
        batch.Begin(Framework::Matrix::Identity());
    }

    // Returns a copy, so the vertices can be checked whatever happens to the queue later. Each
    // quad takes four: 0 is the frame's top left, 1 its top right and 2 its bottom right.
    std::vector<FastSpriteBatch::Vertex> Queued() const
    {
        auto v = sheet.QueuedVertices();
        return {v.begin(), v.end()};
    }
};

// The tolerance is needed because a float angle of pi / 2 doesn't give an exact quarter turn.
void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-4f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-4f);
}

TEST_F(SpriteDraw, EachFormPlacesTheFrameByItsPivotSizeAndRotation)
{
    // The point where the pivot lands. At natural size the pivot is 0.25 * 16 = 4 and 0.5 * 8 = 4
    // pixels into the frame, so the quad runs from (96, 46) to (112, 54).
    const Vector2 p(100, 50);
    const Color c(10, 20, 30, 40);
    // It takes an offset (x, y) to (-y, x): (-4, -4) becomes (4, -4), which puts the first corner
    // at (104, 46).
    const Vector2 down(0, 1); // a quarter turn
    // p0 and p2 are opposite corners, which fix the place, size and turn of the quad. A part
    // applies the pivot fractions to its own size and not to the frame's: 8 * 0.25 = 2 and 4 * 0.5
    // = 2, so it starts at (98, 48).
    const struct {
        const char* name;
        std::function<void()> draw;
        Vector2 p0, p2;
        float uL, vT, uR, vB;
    } cases[] = {
        {"natural size", [&] { sprite.Draw(p, c); }, {96, 46}, {112, 54}, 0.125f, 0.125f, 0.375f, 0.375f},
        {"size", [&] { sprite.Draw(p, c, Vector2(32, 4)); }, {92, 48}, {124, 52}, 0.125f, 0.125f, 0.375f, 0.375f},
        {"scale", [&] { sprite.Draw(p, c, 2.0f); }, {92, 42}, {124, 58}, 0.125f, 0.125f, 0.375f, 0.375f},
        {"scale x, y", [&] { sprite.Draw(p, c, 2.0f, 0.5f); }, {92, 48}, {124, 52}, 0.125f, 0.125f, 0.375f, 0.375f},
        // Offsets (-4, -4) and (12, 4) from the pivot, turned a quarter.
        {"direction", [&] { sprite.DrawRotated(p, down, c); }, {104, 46}, {96, 62}, 0.125f, 0.125f, 0.375f, 0.375f},
        {"direction, scale", [&] { sprite.DrawRotated(p, down, c, 2.0f); }, {108, 42}, {92, 74}, 0.125f, 0.125f,
         0.375f, 0.375f},
        {"direction, size", [&] { sprite.DrawRotated(p, down, c, Vector2(32, 16)); }, {108, 42}, {92, 74}, 0.125f,
         0.125f, 0.375f, 0.375f},
        {"angle", [&] { sprite.DrawRotated(p, std::numbers::pi_v<float> / 2, c); }, {104, 46}, {96, 62}, 0.125f,
         0.125f, 0.375f, 0.375f},
        {"angle, scale x, y", [&] { sprite.DrawRotated(p, std::numbers::pi_v<float> / 2, c, 2.0f, 2.0f); },
         {108, 42}, {92, 74}, 0.125f, 0.125f, 0.375f, 0.375f},
        // Source (12, 6, 8, 4): the part at (4, 2) of the frame.
        {"part", [&] { sprite.DrawPart(p, c, 1.0f, 1.0f, {4, 2, 8, 4}); }, {98, 48}, {106, 52}, 0.1875f, 0.1875f,
         0.3125f, 0.3125f},
        {"part, direction", [&] { sprite.DrawPart(p, down, c, 1.0f, 1.0f, {4, 2, 8, 4}); }, {102, 48}, {98, 56},
         0.1875f, 0.1875f, 0.3125f, 0.3125f},
        {"corners", [&] { sprite.DrawQuad({1, 2}, {3, 2}, {3, 4}, {1, 4}, c); }, {1, 2}, {3, 4}, 0.125f, 0.125f,
         0.375f, 0.375f},
        // The clip cuts 2 pixels off the left: 2 texels off the source.
        {"clipped", [&] { sprite.DrawClipped(p, c, {98, 0, 100, 100}, false); }, {98, 46}, {112, 54},
         10.0f / 64, 0.125f, 0.375f, 0.375f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Empties the queue, so that the four vertices found below belong to this case alone.
        batch.Flush();
        k.draw();
        const auto v = Queued();
        // Must be an assertion, since the lines below index into the vertices.
        ASSERT_EQ(v.size(), 4u);
        ExpectNear({v[0].Position.X, v[0].Position.Y}, k.p0);
        ExpectNear({v[2].Position.X, v[2].Position.Y}, k.p2);
        ExpectNear(v[0].TextureCoordinate, {k.uL, k.vT});
        ExpectNear(v[2].TextureCoordinate, {k.uR, k.vB});
        EXPECT_EQ(v[0].Color, c);
    }
}

TEST_F(SpriteDraw, DoubleUVPacksTheChannelIntoTheColour)
{
    sprite.DrawDoubleUV({100, 50}, {1, 0}, {0.5f, 1.0f});
    const auto v = Queued();
    ASSERT_EQ(v.size(), 4u);
    // Red and green hold the pair passed in: 0.5 * 255 = 127.5 is cut to 127, and 1.0 gives 255.
    // Blue and alpha hold the corner, 0 and 0 here and 255 and 255 at the opposite one.
    EXPECT_EQ(v[0].Color, Color(127, 255, 0, 0));
    EXPECT_EQ(v[2].Color, Color(127, 255, 255, 255));
    ExpectNear({v[0].Position.X, v[0].Position.Y}, {96, 46});
}

// Links are pivoted at their left edge, middle height: a link at Q spans Q.x .. Q.x + width,
// Q.y − 4 .. Q.y + 4.
TEST_F(SpriteDraw, AChainDrawsPartialAndWholeLinksAndSaysWhereItEnded)
{
    // Fractions and lengths count in links of 16 pixels. From 0.25 over 2.5 links, the first link
    // skips 4 texels and draws 12, the second draws 16, and the remaining 0.75 draws 12. The
    // result is where the next chain would go on within a link: 0.25 + 2.5 = 2.75, so 0.75. Ending
    // exactly on a link boundary gives 0, with no empty link added. An infinite length draws
    // nothing.
    const struct {
        float startFraction, length;
        Vector2 direction;
        std::vector<std::pair<float, float>> links; // (first texel column, width) of each link
        std::vector<Vector2> starts;
        float result;
    } cases[] = {
        {0.25f, 2.5f, {1, 0}, {{12, 12}, {8, 16}, {8, 12}}, {{100, 46}, {112, 46}, {128, 46}}, 0.75f},
        {0.25f, 0.5f, {1, 0}, {{12, 8}}, {{100, 46}}, 0.75f},
        {0.0f, 2.0f, {1, 0}, {{8, 16}, {8, 16}}, {{100, 46}, {116, 46}}, 0.0f},
        // Along y: each link turned a quarter, p0 = Q + (4, 0).
        {0.0f, 1.5f, {0, 1}, {{8, 16}, {8, 8}}, {{104, 50}, {104, 66}}, 0.5f},
        {0.0f, std::numeric_limits<float>::infinity(), {1, 0}, {}, {}, 0.0f},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.startFraction << " + " << k.length);
        batch.Flush();
        EXPECT_FLOAT_EQ(sprite.DrawChain({100, 50}, k.direction, Color::White(), k.startFraction, k.length), k.result);
        const auto v = Queued();
        ASSERT_EQ(v.size(), 4 * k.links.size());
        for (size_t i = 0; i < k.links.size(); ++i) {
            // Vertices 4i and 4i + 1 are the left and right edges of link i, so a cut link shows
            // as a narrower span.
            EXPECT_NEAR(v[4 * i].TextureCoordinate.X, k.links[i].first / 64, 1e-6f) << i;
            EXPECT_NEAR(v[4 * i + 1].TextureCoordinate.X, (k.links[i].first + k.links[i].second) / 64, 1e-6f) << i;
            ExpectNear({v[4 * i].Position.X, v[4 * i].Position.Y}, k.starts[i]);
        }
    }
}

TEST_F(SpriteDraw, SheetsReachEverySpriteAndASpriteWithoutOneRefusesToDraw)
{
    Sprite copy;
    // Setup copies the frame's geometry but leaves the sheet unset.
    copy.Setup(sprite);
    EXPECT_EQ(copy.spriteSheet, nullptr);
    EXPECT_THROW(copy.Draw({0, 0}, Color::White()), Engine::EngineException);
    // The refusal comes before anything is queued.
    EXPECT_EQ(sheet.BuffCount(), 0);

    SpriteCollection collection;
    collection.AddSprite({0, 0, 4, 4}, Scene::MaterialType::CONCRETE, SpriteAttachment::Default(), std::nullopt);
    collection.AddSprite({4, 0, 4, 4}, Scene::MaterialType::CONCRETE, SpriteAttachment::Default(), std::nullopt);
    collection.ClearApparentLength(); // sprites beyond the apparent length get the sheet too
    auto owned = std::make_unique<SpriteCollection>();
    // Taken before the pointer is moved into the spritesheet. The move changes the owner and not
    // the address, so the reference stays good.
    SpriteCollection& inSheet = *owned;
    inSheet.AddSprite({0, 0, 2, 2}, Scene::MaterialType::CONCRETE, SpriteAttachment::Default(), std::nullopt);
    Spritesheet spritesheet;
    spritesheet.Add("idle", std::move(owned));

    collection.SetSpriteSheet(&sheet);
    spritesheet.SetSpriteSheet(&sheet);
    EXPECT_EQ(collection.GetUnchecked(0).spriteSheet, &sheet);
    EXPECT_EQ(collection.GetUnchecked(1).spriteSheet, &sheet);
    EXPECT_EQ(inSheet.GetUnchecked(0).spriteSheet, &sheet);
    EXPECT_EQ(spritesheet.GetSpriteSheet(), &sheet);
}

} // namespace
} // namespace Zividuz::Graphics
