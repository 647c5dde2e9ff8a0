/*
 * Checks how blood droplets and gibs move, stain walls and dirty tiles. The tests add particles
 * with known velocities and randoms, run single steps against a scripted world of solid points and
 * ray hits, and compare velocities with formulas written out in the test. Paint and filth are read
 * back from the records the world keeps. A droplet only paints once it has a sprite, which drawing
 * gives it, so DrawAll() has to come before the step that should leave a stain.
 */
#include "ParticleSetTestSupport.h"

#include "graphics/sprites/SpriteCollection.h"

#include <cmath>

using namespace Zividuz::Gameplay;
using namespace Zividuz::Gameplay::Testing;
using Zividuz::Particles::CPUParticleSystem;
using Zividuz::Scene::MaterialType;

namespace {

// The pull that the expected velocities are built from. Y grows downwards, so a positive value
// falls.
const Vector2 g(0.0f, 0.08f);

struct BloodTest : ParticleSetTest {
    void SetUp() override { Build(); }

    // A droplet with chosen randoms: rv picks the layer, rc the drag, rd the creep.
    void Droplet(Vector2 p, Vector2 v, Color c, float rv, float rc = 0.5f, float rd = 0.5f)
    {
        CPUParticleSystem& blood = set->Blood();
        blood.AddParticle(p, v, Vector2(1, 1), c, 0.0f, nullptr, 1.0f);
        // The new droplet is taken to be in the last used slot. Its randoms are overwritten after
        // the add so that the expected velocity can be worked out exactly.
        const auto k = static_cast<std::size_t>(blood.UsedParticles() - 1);
        blood.VelocityRandoms()[k] = rv;
        blood.ColorRandoms()[k] = rc;
        blood.DirectionRandoms()[k] = rd;
    }
    // A step in which the first blood droplet is on stain duty (or not).
    void StepOnDuty(bool onDuty)
    {
        // Frame 0 puts the first slot on duty and frame 1 takes it off. This holds for slot 0, so
        // tests using it keep their droplet there.
        world.physicsFrame = onDuty ? 0 : 1;
        Step();
    }
};

} // namespace

TEST_F(BloodTest, ADropletInsideAWallCreepsDownAndStainsItsLayerInTheStainColour)
{
    world.solid = [](ParticleLayer, Vector2) { return true; };
    const struct {
        float rv;
        ParticleLayer layer;
        Color stain;
        float k;
    } cases[] = {{0.5f, ParticleLayer::FOREGROUND, Color(165, 165, 0), 1.0f},
                 {0.8f, ParticleLayer::BACKGROUND, Color(30, 0, 0), 0.2f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rv);
        set->Blood().Clear();
        world.stamps.clear();
        Droplet(Vector2(100, 100), Vector2(1, 2), Color(200, 0, 0), c.rv, 0.25f, 0.75f);
        DrawAll(); // gives the droplet its sprite
        StepOnDuty(true);
        const Vector2 v(1, 2);
        // With the foreground case, the pull is 0.08 * 0.625 = 0.05 and the drag 0.05 + 0.075 =
        // 0.125, so (1, 2) becomes (0.875, 1.8). In the background k shrinks the random part of
        // the drag, giving 0.065 and (0.935, 1.92).
        ExpectNear(set->Blood().Velocities()[0], v + g * (0.4f + 0.3f * 0.75f) - v * (0.05f + 0.3f * 0.25f * c.k));
        ASSERT_EQ(world.stamps.size(), 1u);
        const ParticleSetWorld::Stamp& s = world.stamps[0];
        EXPECT_EQ(s.layer, c.layer);
        EXPECT_EQ(s.color, c.stain);
        EXPECT_EQ(s.mode, LayerStampMode::MASK_BY_ALPHA);
        EXPECT_EQ(s.sprite, set->Blood().Animations()[0]);
        // Stamps are placed by their top left corner, so half a frame is taken off to centre the
        // stain on the droplet.
        EXPECT_EQ(s.topLeft, set->Blood().Positions()[0] - Vector2(4, 2)); // test frames are 8 x 4
    }
}

TEST_F(BloodTest, StainsCountAsFilthOnlyOnDutyAndTheSeventeenthRestartsTheTileAsBlood)
{
    world.solid = [](ParticleLayer, Vector2) { return true; };
    // With these randoms the creep settles near 0.032 / 0.35, about 0.09 pixels a step. The
    // droplet moves less than two pixels in the whole test, which keeps its stains on one tile.
    Droplet(Vector2(100, 100), Vector2(0, 0), Color(200, 0, 0), 0.5f, 1.0f, 0.0f);
    DrawAll();
    StepOnDuty(false);
    EXPECT_TRUE(world.stamps.empty());
    EXPECT_TRUE(world.tiles.empty());
    for (int n = 1; n <= 17; ++n) {
        StepOnDuty(true);
        ASSERT_EQ(world.tiles.size(), 1u);
        const Zividuz::Scene::LayerTileData& tile = world.tiles.begin()->second;
        SCOPED_TRACE(n);
        // The restart is at 1, not 0, because the seventeenth stain counts towards the new blood
        // surface.
        EXPECT_EQ(tile.filthCounter, n <= 16 ? n : 1);
        EXPECT_EQ(tile.material, n <= 16 ? MaterialType::CONCRETE : MaterialType::BLOOD);
    }
    EXPECT_EQ(world.stamps.size(), 17u);
}

TEST_F(BloodTest, ADropletWithoutASpriteMovesButPaintsNothing)
{
    world.solid = [](ParticleLayer, Vector2) { return true; };
    // No DrawAll() follows, so the droplet has no sprite even though it is on duty inside a wall.
    Droplet(Vector2(100, 100), Vector2(0, 1), Color(200, 0, 0), 0.5f);
    StepOnDuty(true);
    EXPECT_TRUE(world.stamps.empty());
    EXPECT_TRUE(world.tiles.empty());
    // The move uses the velocity from before the step, so the position is exactly one pixel lower
    // while the velocity has already changed.
    EXPECT_EQ(set->Blood().Positions()[0], Vector2(100, 101));
    EXPECT_NE(set->Blood().Velocities()[0], Vector2(0, 1));
}

TEST_F(BloodTest, AirborneDropletsFallAtHalfGravityAndLeaveTrailsEveryEighthFrame)
{
    for (const uint64_t frame : {8u, 3u}) {
        SCOPED_TRACE(frame);
        set->Blood().Clear();
        set->BloodChildren().Clear();
        world.frameCounter = frame;
        Droplet(Vector2(100, 100), Vector2(2, -1), Color(200, 10, 40), 0.5f);
        // The droplet is on duty here too, so the lack of stamps comes from the open air and not
        // from the frame.
        StepOnDuty(true);
        const Vector2 v(2, -1);
        // From (2, -1) the half pull adds 0.04 and the drag takes 0.002 of each part, giving
        // (1.996, -0.958).
        ExpectNear(set->Blood().Velocities()[0], v + 0.5f * g - 0.002f * v);
        const CPUParticleSystem& trails = set->BloodChildren();
        if (frame == 8u) {
            ASSERT_EQ(trails.UsedParticles(), 1);
            const Vector2 p = set->Blood().Positions()[0];
            // Born at the droplet, then moved once by its own pool.
            EXPECT_EQ(set->BloodChildren().StartPositions()[0], p);
            // The trail takes its speed from the velocity before the step: 0.3 * 2 = 0.6.
            EXPECT_FLOAT_EQ(set->BloodChildren().Velocities()[0].X, 0.3f * v.X);
            EXPECT_EQ(set->BloodChildren().InherentColors()[0], Color(165, 165, 33));
        } else {
            EXPECT_EQ(trails.UsedParticles(), 0);
        }
        EXPECT_TRUE(world.stamps.empty());
    }
}

TEST_F(BloodTest, GibsBounceLikeRubbleAndKeepPointEightOfTheirTangentialSpeed)
{
    for (CPUParticleSystem* pool : {&set->Gibs(), &set->Rubble()}) {
        pool->AddParticle(Vector2(100, 100), Vector2(2, 3), 0.0f, nullptr, 1.0f);
        Vector2 atCast;
        world.raycaster.script = [&](const Zividuz::Engine::Segment&, CollisionMask mask,
                                     std::vector<RaycastResult>& out) {
            EXPECT_EQ(mask, CollisionMask::LEVEL_ALL);
            // Read at the moment of the ray, so the expected bounce starts from whatever the step
            // had already done to the velocity.
            atCast = pool->Velocities()[0];
            out.push_back(Hit(Vector2(102, 104), Vector2(0, -1), 9.0f));
            // The nearer hit is listed second and must still win, so the order of the results
            // cannot decide the bounce.
            out.push_back(Hit(Vector2(101, 101), Vector2(0, -1), 2.0f));
        };
        Step();
        // The script refers to locals of this loop pass, so it must not outlive them.
        world.raycaster.script = nullptr;
        EXPECT_EQ(pool->Positions()[0], Vector2(101, 101));
        const Vector2 v = 0.8f * atCast;
        // If the velocity at the ray were (2, 3), the bounce would be (1.6, -0.72): both parts
        // lose a fifth, and the part along the normal is also turned round and cut to 0.3.
        ExpectNear(pool->Velocities()[0], Vector2(v.X, -0.3f * v.Y));
    }
}

TEST_F(BloodTest, AGibDyingOnASurfaceIsPaintedWhiteAndDirtiesTheTileOneInTheAirLeavesNothing)
{
    for (const bool onFloor : {true, false}) {
        SCOPED_TRACE(onFloor);
        world.stamps.clear();
        world.filth.clear();
        set->Gibs().AddParticle(Vector2(100, 100), Vector2(0, 0), Color(200, 0, 0), 0.0f, nullptr, 1.0f);
        DrawAll();
        // Fetched while the gib is alive, since its slot is given up by the time the stamp is
        // checked.
        const Zividuz::Graphics::Sprite* sprite = set->Gibs().Animations()[0];
        ASSERT_NE(sprite, nullptr);
        world.raycaster.script = [onFloor](const Zividuz::Engine::Segment& ray, CollisionMask,
                                           std::vector<RaycastResult>& out) {
            // Only the probe four pixels straight down is answered, so any other ray finds
            // nothing.
            if (onFloor && ray.end - ray.start == Vector2(0, 4))
                out.push_back(Hit(ray.end, Vector2(0, -1), 16.0f));
        };
        set->Gibs().KillParticle(0);
        Step();
        world.raycaster.script = nullptr;
        EXPECT_EQ(set->Gibs().UsedParticles(), 0);
        // The last ray is the probe made for the dying gib. Its start is where the gib died, which
        // the stamp and the filth are measured from.
        const auto& last = world.raycaster.casts.back();
        EXPECT_EQ(last.mask, CollisionMask::LEVEL_ALL);
        EXPECT_EQ(last.mode, Zividuz::Physics::RaycastMode::NORMAL);
        EXPECT_EQ(last.ray.end - last.ray.start, Vector2(0, 4));
        if (onFloor) {
            ASSERT_EQ(world.stamps.size(), 1u);
            EXPECT_EQ(world.stamps[0].layer, ParticleLayer::FOREGROUND);
            EXPECT_EQ(world.stamps[0].sprite, sprite);
            EXPECT_EQ(world.stamps[0].color, Color::White());
            EXPECT_EQ(world.stamps[0].mode, LayerStampMode::NORMAL);
            EXPECT_EQ(world.stamps[0].topLeft, last.ray.start - Vector2(4, 2));
            ASSERT_EQ(world.filth.size(), 1u);
            EXPECT_EQ(world.filth[0].position, last.ray.start);
            EXPECT_EQ(world.filth[0].material, MaterialType::BLOOD);
            EXPECT_EQ(world.filth[0].amount, 16);
        } else {
            EXPECT_TRUE(world.stamps.empty());
            EXPECT_TRUE(world.filth.empty());
        }
    }
}
