// A burning thing's drawing over the headless creature world: its three flame quads, turned
// along its motion, and its flickering light handed to the lighting.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../CreatureWorld.h"

#include "Texture2D.h"
#include "gameplay/objects/components/Burner.h"
#include "graphics/BatchLayer.h"
#include "graphics/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace CreatureTesting;
using Objects::Burner;
namespace Graphics = Zividuz::Graphics;

namespace {

struct BurnerDrawing : ::testing::Test {
    Graphics::GLTesting::DeviceGame game;
    Graphics::GLTesting::TestBatchHost host{*game.graphics.GraphicsDevice()};
    Graphics::BatchManager batches{host};
    Framework::Texture2D page{*game.graphics.GraphicsDevice(), 64, 64};
    CreatureWorld world;
    struct Thing : Zividuz::Engine::GameObject {
    } owner;
    Burner burner;
    Graphics::FastSpriteBatch::SpriteSheet* sheet = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        sheet = &batches.FastSprites()->GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
        world.sprites.GetSpritesheet("Particles").SetSpriteSheet(sheet);
        burner.Initialize(world, &owner, 60);
        batches.lerp = 1;
    }
    // The centres of the quads drawn for a fire at `at` moving with `velocity`.
    std::vector<Vector2> Draw(Vector2 at, Vector2 velocity)
    {
        batches.BeginFastSpritePixel();
        batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::MIDGROUND_2));
        burner.Draw(batches, at, velocity);
        batches.EndLayer();
        std::vector<Vector2> centres;
        const auto queued = sheet->QueuedVertices();
        for (size_t i = 0; i + 3 < queued.size(); i += 4) {
            Vector2 sum;
            for (size_t k = 0; k < 4; ++k)
                sum += Vector2(queued[i + k].Position.X, queued[i + k].Position.Y);
            centres.push_back(sum * 0.25f);
        }
        batches.EndFastSpritePixel();
        return centres;
    }
};

} // namespace

TEST_F(BurnerDrawing, ThreeFlamesStandAcrossTheMotionAndTheLightFlickersFromTheFirstBurn)
{
    world.clock.time = 3;
    burner.Burn(&owner);
    ASSERT_NE(burner.FlameLight(), nullptr);

    // At rest the flames rise from the fire (motion (0, 2)): the side is along x, the first two
    // flames 8 px either side of it, the third 4 px to one side.
    world.clock.time = 3.1;
    const std::vector<Vector2> still = Draw(Vector2(100, 50), Vector2());
    ASSERT_EQ(still.size(), 3u);
    EXPECT_NEAR(still[0].X - still[1].X, -16.0f, 0.01f);
    EXPECT_NEAR(still[0].Y, still[1].Y, 0.01f);
    EXPECT_NEAR(burner.FlameLight()->intensity, 0.8f + 0.2f * static_cast<float>(std::sin(15.0 * 0.1)), 1e-5f);
    ASSERT_EQ(world.lighting->QueuedLights().size(), 1u);
    EXPECT_EQ(world.lighting->QueuedLights()[0], burner.FlameLight());

    // Moving right at 10 (motion (10, 2)) the pair turns across it and grows by 1 + 0.1 × 10.
    const std::vector<Vector2> moving = Draw(Vector2(100, 50), Vector2(10, 0));
    ASSERT_EQ(moving.size(), 3u);
    const Vector2 across = moving[0] - moving[1];
    const Vector2 dir = Vector2::Normalize(Vector2(10, 2));
    EXPECT_NEAR(across.Length(), 16.0f, 0.01f);
    EXPECT_NEAR(Vector2::Dot(across, dir), 0.0f, 0.01f) << "the pair stands across the motion";
}
