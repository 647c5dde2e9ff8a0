// Blasts in the demo chamber's generated looks: soot stamps queued where the layers are solid,
// and removed tiles cut out of the looks across a texture border.
#include "SceneHostGL.h"

#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/Chamber.h"

using namespace SceneGL;
using Framework::Color;
using Framework::Point;
using Framework::Rectangle;
using Framework::Vector2;

namespace {

class BlastsGL : public SceneHostGL {
protected:
    void SetUp() override
    {
        LoadDemo();
        ASSERT_TRUE(chamber->foregroundGraphics->IsAllocated());
    }
    Scene::Layer& Fg() { return *world->level.Foreground(); }
    std::vector<Color> Look(int index)
    {
        std::vector<Color> texels(256 * 256);
        Fg().CurrentGraphics()->Textures()[static_cast<std::size_t>(index)]->GetData(std::span<Color>(texels));
        return texels;
    }
};

} // namespace

TEST_F(BlastsGL, ABlastQueuesSootOnlyWhereTheLayersAreSolid)
{
    // A point inside the chamber's solid floor.
    Scene::Layer& fg = Fg();
    Vector2 wall(-1, -1);
    for (int y = 8; y < chamber->tileAdjustedSize.Y && wall.X < 0; y += 8)
        for (int x = 40; x < chamber->tileAdjustedSize.X - 40; x += 8)
            if (fg.IsInsideCollision(Vector2(static_cast<float>(x), static_cast<float>(y))) &&
                fg.IsInsideCollision(Vector2(static_cast<float>(x), static_cast<float>(y + 24)))) {
                wall = Vector2(static_cast<float>(x), static_cast<float>(y));
                break;
            }
    ASSERT_GE(wall.X, 0);
    Zividuz::Graphics::SpriteCollection soot;
    soot.AddSprite(Zividuz::Engine::FloatRect{0, 0, 8, 8}, Scene::MaterialType::CONCRETE, {}, std::nullopt);
    Zividuz::Engine::EngineRandom random(3);
    world->level.PaintExplosion(random, wall, *soot.LastSprite(), 10, 10, 4, Scene::LevelPaintMode::FOREGROUND);
    const auto& stamps = fg.PendingSprites();
    ASSERT_FALSE(stamps.empty());
    EXPECT_TRUE(world->level.Background()->PendingSprites().empty());
    for (const auto& s : stamps) {
        EXPECT_TRUE(s.multiply);
        EXPECT_EQ(s.color.R, s.color.G);
        EXPECT_EQ(s.color.A, 255);
        EXPECT_LE(s.dstRectangle.Width, 8);
    }
}

TEST_F(BlastsGL, RemovedTilesAreCutOutOfBothTexturesOfTheirRun)
{
    ASSERT_GE(chamber->tileAdjustedSize.X, 512);
    Scene::Level& level = world->level;
    const int32_t w = Fg().TotalArea().Width;
    const Point o = chamber->tileAdjustedOffset;
    // The chamber's top wall row, tiles 14 to 17: pixels 224 to 287 across the border at 256.
    const int32_t x = (o.X >> 4) + 14, y = o.Y >> 4;
    const std::vector<Color> before0 = Look(0), before1 = Look(1);
    const int32_t at = 4 + 4 * 256;
    ASSERT_NE(before0[static_cast<std::size_t>(at + 240)].A, 0) << "the wall has a look";
    level.RemoveForegroundTiles(0, 0, {{x, y, 4, x + y * w}});
    const std::vector<Color> after0 = Look(0), after1 = Look(1);
    // Inside the strip the look's alpha becomes the clear texture's where that is lower (the
    // game's is transparent: a hole); the pixels beside the strip keep theirs.
    EXPECT_LE(after0[static_cast<std::size_t>(at + 240)].A, before0[static_cast<std::size_t>(at + 240)].A);
    EXPECT_EQ(after0[static_cast<std::size_t>(at + 240)].A, 0);
    EXPECT_EQ(after1[static_cast<std::size_t>(at + 20)].A, 0);
    EXPECT_EQ(after0[static_cast<std::size_t>(at + 200)], before0[static_cast<std::size_t>(at + 200)]);
    EXPECT_EQ(after1[static_cast<std::size_t>(at + 40)], before1[static_cast<std::size_t>(at + 40)]);
}
