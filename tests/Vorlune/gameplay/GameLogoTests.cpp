/*
 * Tests the title logo, which is drawn as four sprites of the "Menu" sheet on one position. The
 * logo looks its sprites up when it is constructed, so the sheet must be in the container before
 * that. Draw then queues one quad per sprite in a batch that has to be open, with brightness taken
 * from a pulse and an alpha. Most tests use a small sheet made in memory and read the queued
 * vertices back; the last one loads the game's own sheet and checks its sizes and pivots.
 */
#include "../graphics/BatchTestDoubles.h"
#include "ContentManager.h"
#include "ContentReaderRegistry.h"
#include "TestSupport.h"
#include "engine/errors/KeyNotFoundException.h"
#include "gameplay/GameLogo.h"
#include "graphics/sprites/ArrangedSpritesFile.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zividuz::Gameplay;
using namespace Zividuz::Graphics;
using Framework::Color;
using Framework::Vector2;

namespace {

// Describes one sprite of a made-up sheet: its name, its rectangle on the page in pixels, and its
// pivot.
struct Frame {
    const char* name;
    SpriteRect rect;
    SpritePoint pivot; // fraction of the frame
};
// Four frames of a 256 × 64 page, each with its own size and pivot.
const std::vector<Frame> titleFrames = {
    {"logo", {0, 0, 120, 30}, {0.5f, 0.5f}},
    {"static_flare", {120, 0, 64, 32}, {0.25f, 0.5f}},
    {"static_flare_tail", {0, 32, 100, 8}, {0.1f, 0.5f}},
    {"static_flare_core", {184, 0, 16, 16}, {0.5f, 0.5f}},
};

// Builds a sheet through the same file structure that Spritesheet::Create takes, but without a
// texture. That is enough for looking sprites up; a test that draws must set a sprite sheet
// afterwards.
std::unique_ptr<Spritesheet> MenuSheet(const std::vector<Frame>& frames)
{
    SpritesheetFile file;
    for (const Frame& f : frames) {
        auto block = std::make_unique<ArrangedSpritesFile>();
        block->name = f.name;
        block->rect = f.rect;
        block->pivot = f.pivot;
        file.sprites.push_back(std::move(block));
    }
    return Spritesheet::Create(nullptr, file);
}

// Everything needed to draw a logo without a graphics device. The order of the members matters:
// the batch is built from the renderer and the layers, so they come before it.
struct GameLogoDraw : testing::Test {
    Testing::RecordingRenderer renderer;
    BatchLayerManager layers;
    FastSpriteBatch batch{renderer, layers};
    Testing::FakeTextureAsset page{256, 64};
    SpritesheetContainer sprites;

    GameLogoDraw()
    {
        Spritesheet& menu = sprites.AddSpritesheet("Menu", MenuSheet(titleFrames));
        // Ties the menu to the batch's own sheet for the fake page, so the quads of a draw land in
        // the queue that DrawOnce reads.
        menu.SetSpriteSheet(&batch.GetSpriteSheet(page, BatchSpriteUse::DISPLAYED));
    }

    // The colours of the four quads queued by one Draw, in drawing order, and their corners.
    std::vector<FastSpriteBatch::Vertex> DrawOnce(const GameLogo& logo, Vector2 position, float pulse, float alpha)
    {
        batch.Begin(Framework::Matrix::Identity());
        logo.Draw(batch, position, pulse, alpha);
        auto queued = sprites.GetSpritesheet("Menu").GetSpriteSheet()->QueuedVertices();
        // Copied out while the batch is still open, so the result doesn't depend on what End does
        // with the queue.
        std::vector<FastSpriteBatch::Vertex> vertices(queued.begin(), queued.end());
        batch.End();
        return vertices;
    }
};

} // namespace

TEST_F(GameLogoDraw, TheFourSpritesAtOnePositionInOrderWithTheirBrightness)
{
    const GameLogo logo(sprites);
    const Color full = Color::White();
    // The pulse runs from -1 to 1 and raises the logo from 94 % to full and the flares from 60 %
    // to full; the core ignores it. At 0 that is 97 % and 80 %: 255 * 0.97 = 247.35 gives 247, and
    // 255 * 0.8 = 204. Alpha scales all four channels, and fractions are dropped, so 127.5 gives
    // 127.
    const struct {
        float pulse, alpha;
        Color logo, flares, core;
    } cases[] = {
        {-1.0f, 1.0f, Color(239, 239, 239, 239), Color(153, 153, 153, 153), full}, // 94 % and 60 %
        {1.0f, 1.0f, full, full, full},
        {0.0f, 1.0f, Color(247, 247, 247, 247), Color(204, 204, 204, 204), full},
        {1.0f, 0.5f, Color(127, 127, 127, 127), Color(127, 127, 127, 127), Color(127, 127, 127, 127)},
        {-1.0f, 0.0f, Color(0, 0, 0, 0), Color(0, 0, 0, 0), Color(0, 0, 0, 0)},
        {1.0f, 0.0f, Color(0, 0, 0, 0), Color(0, 0, 0, 0), Color(0, 0, 0, 0)},
    };
    const Vector2 at(300, 140);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "pulse " << c.pulse << ", alpha " << c.alpha);
        const auto v = DrawOnce(logo, at, c.pulse, c.alpha);
        // Four sprites with four corners each.
        ASSERT_EQ(v.size(), 16u);
        // The flare and its tail share one brightness, hence the repeated entry; the order is that
        // of titleFrames.
        const Color expected[] = {c.logo, c.flares, c.flares, c.core};
        for (size_t quad = 0; quad < 4; ++quad) {
            SCOPED_TRACE(titleFrames[quad].name);
            for (size_t corner = 0; corner < 4; ++corner)
                EXPECT_EQ(v[quad * 4 + corner].Color, expected[quad]);
            // Each frame's pivot lands on the one position: its top-left is pivot × size before it.
            const Frame& f = titleFrames[quad];
            // For the logo this is 300 - 0.5 * 120 = 240 and 140 - 0.5 * 30 = 125; for the flare
            // 300 - 0.25 * 64 = 284 and 140 - 0.5 * 32 = 124.
            EXPECT_FLOAT_EQ(v[quad * 4].Position.X, at.X - f.pivot.x * f.rect.w);
            EXPECT_FLOAT_EQ(v[quad * 4].Position.Y, at.Y - f.pivot.y * f.rect.h);
            // Frames are told apart by their texture coordinates.
            EXPECT_FLOAT_EQ(v[quad * 4].TextureCoordinate.X, f.rect.x / 256.0f);
            // Texture coordinates are fractions of the 256 by 64 page: the tail starts at y = 32,
            // which is 0.5.
            EXPECT_FLOAT_EQ(v[quad * 4].TextureCoordinate.Y, f.rect.y / 64.0f);
        }
    }
}

TEST_F(GameLogoDraw, DrawingWithTheBatchClosedFailsWithoutQueuing)
{
    const GameLogo logo(sprites);
    // Begin was never called. The empty queue checked next shows that the failure comes before any
    // quad is added.
    EXPECT_THROW(logo.Draw(batch, {0, 0}, 0.0f, 1.0f), Zividuz::Engine::EngineException);
    EXPECT_TRUE(sprites.GetSpritesheet("Menu").GetSpriteSheet()->QueuedVertices().empty());
}

TEST(GameLogo, AMissingSpriteFailsConstructionNamingIt)
{
    // Leaves out one sprite at a time, so all four lookups are shown to be needed and to happen in
    // the constructor, not at the first draw.
    for (size_t missing = 0; missing < titleFrames.size(); ++missing) {
        std::vector<Frame> frames = titleFrames;
        const std::string name = frames[missing].name;
        frames.erase(frames.begin() + static_cast<std::ptrdiff_t>(missing));
        SpritesheetContainer sprites;
        sprites.AddSpritesheet("Menu", MenuSheet(frames));
        SCOPED_TRACE(name);
        try {
            GameLogo logo(sprites);
            ADD_FAILURE() << "made without " << name;
        } catch (const Zividuz::Engine::KeyNotFoundException& e) {
            // The key in the message joins sheet and sprite, as in 'Menu/logo', so it tells which
            // sheet lacks the sprite.
            EXPECT_EQ(std::string(e.what()), "The given key 'Menu/" + name + "' was not present in the dictionary.");
        }
    }
}

TEST(GameLogo, TheGamesMenuSheetHoldsTheTitleLinedUpOnItsCentres)
{
    Framework::ContentReaderRegistry readers;
    // The reader must be registered before Create asks the content manager for the sheet.
    SpritesheetFileReader::Register(readers);
    Framework::ContentManager content((TestSupport::SourceDir() / "Content").string(), nullptr, &readers);
    SpritesheetContainer sprites;
    sprites.AddSpritesheet("Menu", Spritesheet::Create(content, "Textures/Menu"));
    const GameLogo logo(sprites);
    for (const Sprite* sprite : {&logo.logo, &logo.staticFlare, &logo.staticFlareTail, &logo.staticFlareCore}) {
        EXPECT_GT(sprite->Width(), 0.0f);
        EXPECT_GT(sprite->Height(), 0.0f);
        // Since the sprites are all drawn at one position, central pivots are what puts the flare,
        // tail and core on the middle of the logo.
        EXPECT_EQ(sprite->FractionPivot(), Vector2(0.5f, 0.5f));
    }
    // The logo is the widest piece but the tail, which streaks across it.
    EXPECT_GT(logo.logo.Width(), logo.staticFlare.Width());
    EXPECT_GT(logo.staticFlareTail.Width(), logo.logo.Width());
    EXPECT_LT(logo.staticFlareCore.Width(), logo.staticFlare.Width());
}
