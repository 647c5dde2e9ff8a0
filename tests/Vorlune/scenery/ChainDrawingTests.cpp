// The chains' drawing read back from the quads queued in their sheet: culling, the strip's
// multichannel form, and the leaves (threshold, frame, colour, placement, flutter).
#include "../creature/ChainWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "engine/math/EngineMath.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace CreatureTesting;
using Objects::VerletMode;
using Objects::VerletObject;
using Objects::VerletObjectSettings;
namespace Graphics = Zividuz::Graphics;

// Texture coordinates are multiplied by the page width to get back to texels.
constexpr float pageWidth = 128, pageHeight = 64;

struct Quad {
    // Corners in queue order: top left, top right, bottom right, bottom left.
    Vector2 p[4];
    float u; // left texel of the source
    Framework::Color color;
};

// Both sprites share one sheet, so everything the chains draw lands in a single vertex queue. The
// batch stays open from SetUp to TearDown, and the queue therefore grows over a whole test: quads
// of earlier draws are still there after later ones.
struct ChainDrawing : ::testing::Test {
    CreatureWorld world;
    ChainWorld chains{world};
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{static_cast<int>(pageWidth), static_cast<int>(pageHeight)};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    std::vector<std::unique_ptr<VerletObject>> made;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // The strip at texels 0..16, the leaf's three frames at 16..40.
        world.sprites.AddSpritesheet("ChainTest", CreatureWorld::TestSheet({{"strip", 16, 4},
                                                                            {"leaf", 8, 4, 3, {0.0f, 0.5f}}}));
        // Without the shared sheet the quads would not arrive in the queue that Quads reads.
        for (const char* name : {"ChainTest/strip", "ChainTest/leaf"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        layers.BeginLayer(Graphics::BatchLayer::BACKGROUND_1);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override
    {
        fastSprites.End();
        world.physics.SynchronizeWithMainThread();
        // The chains are disposed of after the batch has ended and physics has been synchronized,
        // while the world they live in still exists.
        for (auto& chain : made)
            chain->Dispose();
    }

    Graphics::Sprite* Strip() { return &world.Sprites("ChainTest/strip")[0]; }
    // Builds a straight, non-catenary chain with a fixed seed, so its random parts repeat. The
    // chains are held by pointer, so a returned reference stays valid when the vector grows.
    VerletObject& Make(Vector2 begin, Vector2 end, VerletMode mode)
    {
        VerletObjectSettings s = VerletObjectSettings::defaultSettings;
        s.isCatenary = false;
        s.mode = mode;
        s.seed = 42;
        s.sprite = "ChainTest/strip";
        if (mode == VerletMode::PLANT)
            s.leafSprite = "ChainTest/leaf";
        made.push_back(std::make_unique<VerletObject>());
        return made.back()->Initialize(chains, begin, end, s);
    }
    // A plant of ten points straight up from (100, 200) with leaves only where the test puts them.
    VerletObject& Plant()
    {
        VerletObject& plant = Make({100, 200}, {100, 120}, VerletMode::PLANT);
        // Replaces the leaves and angles that the seed produced; a zero size means no leaf, and
        // one common angle makes the placement computable by hand.
        std::fill(plant.leaves.begin(), plant.leaves.end(), 0.0f);
        std::fill(plant.leafAngles.begin(), plant.leafAngles.end(), Vector2(1, 0));
        return plant;
    }
    // Rebuilds quads from groups of four vertices and returns either the leaves or the strip. The
    // two are told apart by the left texel alone: the leaf frames start at 16, the strip lies
    // below it.
    std::vector<Quad> Quads(bool leaves) const
    {
        std::vector<Quad> quads;
        const auto v = sheet.QueuedVertices();
        // Written as i + 3 < size, since size - 3 would wrap round on an empty queue.
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            Quad q;
            for (size_t k = 0; k < 4; ++k)
                q.p[k] = Vector2(v[i + k].Position.X, v[i + k].Position.Y);
            // Rounding removes the float error of the division by the page width: 0.25 * 128 is
            // texel 32.
            q.u = std::round(v[i].TextureCoordinate.X * pageWidth);
            q.color = v[i].Color;
            if ((q.u >= 16) == leaves)
                quads.push_back(q);
        }
        return quads;
    }
    static void ExpectNear(Vector2 a, Vector2 b, const char* what)
    {
        EXPECT_NEAR(a.X, b.X, 1e-3f) << what;
        EXPECT_NEAR(a.Y, b.Y, 1e-3f) << what;
    }
};

TEST_F(ChainDrawing, AChainOutOfViewDrawsNothingLeavesIncluded)
{
    VerletObject& plant = Plant();
    plant.leaves[3] = 2;
    chains.visible = false;
    plant.Draw(1.0f, Strip());
    plant.DrawMultichannel(1.0f, Strip());
    EXPECT_TRUE(sheet.QueuedVertices().empty());
    // The same plant now draws, which shows that the empty queue came from the visibility and not
    // from the setup. One leaf appears because only one size is above zero.
    chains.visible = true;
    plant.Draw(1.0f, Strip());
    EXPECT_FALSE(Quads(false).empty());
    EXPECT_EQ(Quads(true).size(), 1u);
}

TEST_F(ChainDrawing, MultichannelDrawsEverySegmentInTheChannelColourWithNoLimit)
{
    VerletObject& rope = Make({0, 0}, {80, 0}, VerletMode::ROPE);
    ASSERT_EQ(rope.Count(), 10);
    // The limit asks for 20 px of an 80 px rope. The farthest corner must still reach the last
    // point, so this path has to ignore the limit.
    rope.limitDisplayedLength = true;
    rope.targetLength = 20;
    rope.DrawMultichannel(1.0f, Strip());
    const auto quads = Quads(false);
    ASSERT_FALSE(quads.empty());
    float farthest = 0;
    for (const Quad& q : quads) {
        EXPECT_EQ(q.color, Strip()->GetMultichannelColor());
        for (const Vector2 p : q.p)
            farthest = std::max(farthest, p.X);
    }
    EXPECT_NEAR(farthest, rope.interpolated.back().X, 1e-3f) << "to the last point, past the rest length";

    VerletObject& plant = Plant();
    plant.leaves[3] = 2;
    // The rope's quads are still queued, so the plant's strip is detected by growth and not by a
    // count from zero.
    const size_t before = sheet.QueuedVertices().size();
    plant.DrawMultichannel(1.0f, Strip());
    EXPECT_GT(sheet.QueuedVertices().size(), before);
    EXPECT_TRUE(Quads(true).empty()) << "no leaves";
}

TEST_F(ChainDrawing, LeavesSitOnTheStemInTheirFrameAndTintAndSmallOnesAreLeftOut)
{
    VerletObject& plant = Plant();
    const int32_t n = plant.Count();
    ASSERT_EQ(n, 10);
    plant.leaves[3] = 2;
    plant.leaves[5] = 0.1f; // too small
    plant.leaves[6] = -0.1f;
    plant.leaves[static_cast<size_t>(n - 1)] = 1;
    // Leaf 3 takes its colour from entry (3 - 1) mod 9 = 2, the same index that picks its frame.
    plant.colors[2] = Framework::Color(200, 100, 50, 128);
    plant.colorVariation = 0.5f;
    plant.Draw(1.0f, Strip());
    const auto leaves = Quads(true);
    ASSERT_EQ(leaves.size(), 2u);

    // Leaf 3: stem up (u = (0, -1)), so the leaf points along +x scaled by 2, pivot at its left middle.
    const Vector2 at = plant.interpolated[3];
    // The 8 by 4 texel frame at scale 2 covers 16 by 8 px. With the pivot at the left middle it
    // runs from 0 to 16 in x and from -4 to 4 in y.
    const Quad& leaf = leaves[0];
    ExpectNear(leaf.p[0], at + Vector2(0, -4), "top left");
    ExpectNear(leaf.p[1], at + Vector2(16, -4), "top right");
    ExpectNear(leaf.p[2], at + Vector2(16, 4), "bottom right");
    ExpectNear(leaf.p[3], at + Vector2(0, 4), "bottom left");
    EXPECT_EQ(leaf.u, 16 + 2 * 8) << "frame (3 - 1) mod 9, wrapped to three frames";
    // The variation of 0.5 halves the colour to about (100, 50, 25), and the alpha is then set to
    // opaque, so the 128 of the source never shows.
    Framework::Color tint = Framework::Color(200, 100, 50, 128) * 0.5f;
    tint.A = 255;
    EXPECT_EQ(leaf.color, tint);
    EXPECT_EQ(leaves[1].u, 16 + 0 * 8) << "the tip takes frame n - 1 = 9, wrapped to 0";
}

TEST_F(ChainDrawing, InWindTheFarCornersFlutterAtTwoRatesAndWithoutItTheyKeepStill)
{
    Zividuz::Engine::EngineMath::InitLookupTables(); // the program does this at start
    VerletObject& plant = Plant();
    plant.leaves[3] = 2;
    // The clock is held at one second, so the sines below can be computed exactly.
    world.clock.time = 1.0;
    plant.Draw(1.0f, Strip());
    plant.Draw(1.0f, Strip());
    auto still = Quads(true);
    ASSERT_EQ(still.size(), 2u);
    // The two draws differ in nothing but the call, so any movement would have to come from state
    // kept between draws.
    for (size_t k = 0; k < 4; ++k)
        ExpectNear(still[0].p[k], still[1].p[k], "no wind, no movement between frames");

    chains.windStrength = 0.2f;
    plant.Draw(1.0f, Strip());
    const auto windy = Quads(true);
    ASSERT_EQ(windy.size(), 3u);
    // Wind 0.2 gives g = 20 * windMultiplier. It enters both the phase and the amplitude, so
    // stronger wind shifts the flutter as well as widening it.
    const float g = 0.2f * 100.0f * plant.settings.windMultiplier;
    // The 3 is the leaf's index; leaves along the stem are 1.5 rad apart and don't move in step.
    const double phase = 1.5 * 3 + g;
    const float s1 = Zividuz::Engine::EngineMath::QuickSin(14.0 * 1.0 + phase) * 8.0f * g;
    const float s2 = Zividuz::Engine::EngineMath::QuickSin(18.0 * 1.0 + 3.14159265358979323846 + phase) * 8.0f * g;
    ExpectNear(windy[2].p[0], still[0].p[0], "the pivot side stays");
    ExpectNear(windy[2].p[3], still[0].p[3], "the pivot side stays");
    // The stem's direction is (0, -1), hence the minus sign: a positive sine moves the corner up
    // the screen.
    ExpectNear(windy[2].p[1], still[0].p[1] + Vector2(0, -s1), "along the stem at 14 rad/s");
    ExpectNear(windy[2].p[2], still[0].p[2] + Vector2(0, -s2), "along the stem at 18 rad/s");
    // Guards the two checks above, which could not tell the rates apart if both sines happened to
    // agree.
    EXPECT_NE(s1, s2);
}

} // namespace
