// C4 charges over the headless creature room, whose block at columns 26 to 30, rows 12 to 14
// is the wall they blow: the polygon and its direction, the blinking, the blast, the tiles whose
// centres lie inside (a partly covered last column and a polygon past the layer's edge), the
// rebuilt walls a body passes, a charge that goes off only once, and its record.
#include "PowerWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "gameplay/objects/mechanisms/C4.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace MechanismTesting;
using Objects::C4;
namespace Saves = Zividuz::Saves;
namespace Physics = Zividuz::Physics;

namespace {

// From x 416 to 460: column 28 (448..464) is covered only in part, but its centre 456 is inside.
const std::vector<Vector2> hole = {{416, 192}, {460, 192}, {460, 236}, {416, 236}};

// Places charges in the creature room, sets them off through their state node and checks the
// tiles, the physics walls, the effects and the saved record. A charge reacts to its node in one
// of two calls: Update, which blasts with particles, sound and shake, or OnChamberActivate, which
// removes the wall without them. The tests therefore set the state first and then make one of
// these calls. Effects land in the recording world mech, sprites in the shared sheet and tile
// changes in the level's foreground, so many checks compare a count taken before with one taken
// after.
struct Charges : PowerRoom {
    // Destroyed before the base fixture's world and mech, which the charges use. Tests may keep
    // references while the vector grows, because it holds owners and not the charges themselves.
    std::vector<Engine::Owned<C4>> charges;

    void SetUp() override
    {
        PowerRoom::SetUp();
        // Both sprites go to the one sheet whose queued vertices Sprites() counts; a sprite left
        // on another sheet would be missed by the drawing checks.
        for (const char* name : {"Objects/c4_charge", "Objects/explosion_splat"})
            world.Sprites(name).SetSpriteSheet(&sheet);
    }
    // With the default absolute points the position given here does not last: the charge moves to
    // the first point, so a default charge sits at (416, 192) and not at (410, 214).
    C4& MakeCharge(bool triggered = false, Vector2 at = Vector2(410, 214), std::vector<Vector2> points = hole,
                   bool relative = false)
    {
        charges.push_back(Engine::MakeOwned<C4>());
        return charges.back()->Initialize(mech, triggered, at, points, relative);
    }
    Zividuz::Scene::Layer& Foreground() { return *world.level->Foreground(); }
    // Tests the tile's centre, the same point that decides whether a blast takes the tile. Column
    // 28, row 14 is asked at (456, 232).
    bool Solid(int column, int row)
    {
        return Foreground().IsInsideCollision(Vector2(column * 16.0f + 8.0f, row * 16.0f + 8.0f));
    }
    // Each sprite queues four vertices, one for each corner.
    std::size_t Sprites() const { return sheet.QueuedVertices().size() / 4; }
    // Gives 0 when the world has no lighting, so callers check Lighting() before they expect a
    // number.
    std::size_t Lights() { return world.Lighting() ? world.Lighting()->QueuedLights().size() : 0; }
    // How far right a ball rolling along a row from x 380 gets in 40 steps.
    float Reach(float y)
    {
        // The body is built with the point's address, so the point is declared first and outlives
        // the ball.
        Physics::PhysicalPoint point(Vector2(380, y), Vector2(4, 0), 1.0f, 1.0f, 0.0f);
        Physics::Bodies::SinglePointBody ball(&world.physics, &point, 4.0f, 1.0f, false, 1.0f);
        ball.collisionFlags = Physics::CollisionMask::CHARACTER;
        // Only level blocks can stop the ball, so the result depends on the walls and not on
        // creatures in the room.
        ball.collideWith = Physics::CollisionMask::LEVEL_BLOCK;
        ball.Activate();
        ball.SetIsDynamic(true);
        float reach = 0;
        for (int i = 0; i < 40; ++i) {
            world.Step(1);
            world.Settle();
            // The furthest point counts and not the last one, since a wall may throw the ball
            // back.
            reach = std::max(reach, point.Position().X);
        }
        // The extra step and settling run while ball and point still exist, so that the removal is
        // worked through before these locals end.
        ball.RemoveReferences();
        world.Step(1);
        world.Settle();
        return reach;
    }
};

TEST_F(Charges, RelativePointsKeepThePositionAbsoluteOnesMoveItToTheFirstAndTheChargeFacesTheirMean)
{
    const C4& relative = MakeCharge(false, Vector2(100, 100), {{10, -10}, {10, 10}}, true);
    EXPECT_EQ(relative.get_Position(), Vector2(100, 100));
    // Each point is an offset added to the position: (100, 100) + (10, -10) gives (110, 90). The
    // offsets' mean (10, 0) then gives the direction (1, 0).
    EXPECT_EQ(relative.Polygon(), (std::vector<Vector2>{{110, 90}, {110, 110}}));
    EXPECT_EQ(relative.Direction(), Vector2(1, 0));
    const C4& absolute = MakeCharge(false, Vector2(0, 0), {{50, 50}, {60, 80}, {40, 80}}, false);
    EXPECT_EQ(absolute.get_Position(), Vector2(50, 50));
    EXPECT_EQ(absolute.Polygon().front(), Vector2(50, 50));
    // The offsets from the first point are (0, 0), (10, 30) and (-10, 30); their sum (0, 60) over
    // three points gives the mean.
    EXPECT_NEAR(absolute.Direction().Y, 1.0f, 1e-6f) << "the mean (0, 20) from the first point";
    // The two offsets cancel out, and a vector of length zero cannot be normalized, so a fixed
    // direction has to take its place.
    const C4& balanced = MakeCharge(false, Vector2(100, 100), {{10, 0}, {-10, 0}}, true);
    EXPECT_EQ(balanced.Direction(), Vector2(1, 0)) << "a zero mean faces right";
}

TEST_F(Charges, AnArmedChargeIsDrawnEveryStepAndLightsItsAlarmForSixteenOfEverySixtyFourSteps)
{
    C4& charge = MakeCharge();
    const std::size_t sprites = Sprites(), lights = Lights();
    // The loop covers one full blinking cycle, so the count of 16 holds at whatever phase the
    // charge starts.
    for (int step = 0; step < 64; ++step) {
        charge.Update();
        charge.Draw();
    }
    EXPECT_EQ(Sprites() - sprites, 64u);
    if (world.Lighting()) {
        EXPECT_EQ(Lights() - lights, 16u);
    }
}

TEST_F(Charges, GoingOffBurstsBlastsShakesAndIsHeardByTheAI)
{
    C4& charge = MakeCharge();
    charge.State()->SetState(1);
    charge.Update();
    EXPECT_TRUE(charge.HasExploded());
    ASSERT_EQ(mech.obstacles.exploded.size(), 1u);
    EXPECT_EQ(mech.obstacles.exploded[0].system, Objects::ObstacleParticles::RUBBLE);
    EXPECT_EQ(mech.obstacles.exploded[0].count, 30);
    EXPECT_FLOAT_EQ(mech.obstacles.exploded[0].speed, 3.7f);
    // The order of the bursts is part of the check: the slow dark one comes first, the larger and
    // faster one second.
    ASSERT_EQ(mech.bursts.size(), 2u);
    EXPECT_EQ(mech.bursts[0].count, 60);
    EXPECT_EQ(mech.bursts[0].speed, 2.0f);
    EXPECT_EQ(mech.bursts[0].color, Framework::Color(51, 51, 51, 255));
    EXPECT_EQ(mech.bursts[1].count, 200);
    EXPECT_FLOAT_EQ(mech.bursts[1].speed, 10.2f);
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    EXPECT_EQ(mech.ai.shots[0].path, "sounds/demolition/explosion");
    EXPECT_EQ(mech.ai.shots[0].volume, 1.0f);
    EXPECT_EQ(mech.ai.shots[0].rangeScale, 1.0f);
    EXPECT_EQ(mech.ai.shots[0].type, Sounds::AISoundType::TERRIFYING);
    EXPECT_EQ(mech.shakes, (std::vector<std::pair<float, float>>{{100.0f, 2.0f}}));
    const std::size_t sprites = Sprites();
    charge.Draw();
    EXPECT_EQ(Sprites(), sprites) << "nothing is drawn once it has gone off";
}

TEST_F(Charges, EveryTileWhoseCentreIsInsideGoesTheLastColumnTooAndTheRebuiltWallsLetABodyThrough)
{
    ASSERT_TRUE(Solid(26, 12) && Solid(28, 14) && Solid(29, 13));
    // Measured before the blast to show that the ball is really stopped at the block's left face,
    // x 416; without this the later reaches would prove nothing.
    const float blocked = Reach(216);
    EXPECT_LT(blocked, 416.0f);
    C4& charge = MakeCharge();
    charge.State()->SetState(1);
    charge.Update();
    ASSERT_EQ(charge.TilesToRemove().size(), 3u);
    for (int row = 12; row <= 14; ++row) {
        const auto& run = charge.TilesToRemove()[static_cast<std::size_t>(row - 12)];
        // There is one run for each row, from the top down. Its index is the first tile's place in
        // the layer counted row by row, so row 12 starts at 12 * width + 26.
        EXPECT_EQ((std::vector<int>{run.x, run.y, run.width, run.index}),
                  (std::vector<int>{26, row, 3, row * Foreground().TotalArea().Width + 26}));
        for (int column = 26; column <= 28; ++column)
            EXPECT_FALSE(Solid(column, row)) << column << ", " << row;
        EXPECT_TRUE(Solid(29, row)) << "column 29's centre 472 is outside";
    }
    EXPECT_TRUE(Solid(26, 15));
    // The buckets beside the hole are rebuilt too: bucket (12, 6) holds the hole's left face.
    const auto& buckets = charge.BucketsToRebuild();
    EXPECT_NE(std::find(buckets.begin(), buckets.end(), Foreground().GetBucketByIndex(6 * Foreground().BucketsW() + 12)),
              buckets.end());
    // The heights are the centres of rows 12, 13 and 14. The limit of 440 lies well past the old
    // face at 416 and short of column 29, which still stands from x 464.
    for (const float y : {200.0f, 216.0f, 232.0f})
        EXPECT_GT(Reach(y), 440.0f) << "no stale wall at the hole's face, row at y " << y;
}

TEST_F(Charges, APolygonPastTheLayersEdgeTakesOnlyTheTilesInsideTheLayer)
{
    // Column 29 has its centre at 472 and row 11 at 184, both just inside the corner (470, 180).
    // The far corner (700, 400) would reach column 43 and row 24, so the runs must be cut at the
    // layer's edge.
    C4& charge = MakeCharge(false, Vector2(470, 180), {{470, 180}, {700, 180}, {700, 400}, {470, 400}});
    charge.State()->SetState(1);
    charge.Update();
    const int width = Foreground().TotalArea().Width, height = Foreground().TotalArea().Height;
    ASSERT_FALSE(charge.TilesToRemove().empty());
    int tiles = 0;
    for (const auto& run : charge.TilesToRemove()) {
        EXPECT_GE(run.x, 29);
        EXPECT_LE(run.x + run.width, width);
        EXPECT_LT(run.y, height);
        tiles += run.width;
    }
    // Three columns in five rows make 15 tiles, the whole part of the polygon that lies on the
    // layer.
    EXPECT_EQ(tiles, 3 * 5) << "columns 29 to 31, rows 11 to 15";
    EXPECT_FALSE(Solid(31, 15));
    EXPECT_TRUE(Solid(28, 13));
}

TEST_F(Charges, AChargeGoesOffOnceEvenWhenItsSignalDropsAndRisesAgain)
{
    C4& charge = MakeCharge();
    charge.State()->SetState(1);
    charge.Update();
    const std::size_t bursts = mech.bursts.size(), shots = mech.ai.shots.size();
    charge.State()->SetState(0);
    charge.Update();
    const std::size_t sprites = Sprites();
    charge.Draw();
    EXPECT_EQ(Sprites(), sprites) << "no re-armed charge is drawn";
    charge.State()->SetState(1);
    charge.Update();
    // Activation is the second way to go off, so it is tried as well while the signal is on.
    charge.OnChamberActivate();
    EXPECT_EQ(mech.bursts.size(), bursts);
    EXPECT_EQ(mech.ai.shots.size(), shots);
    EXPECT_EQ(mech.shakes.size(), 1u);
}

TEST_F(Charges, AChargeMadeTriggeredStaysInertForGood)
{
    C4& charge = MakeCharge(true);
    // The signal rises, drops and rises again, and both Update and activation see each value, so
    // neither a level nor a fresh edge wakes the charge.
    for (const float value : {1.0f, 0.0f, 1.0f}) {
        charge.State()->SetState(value);
        charge.Update();
        charge.OnChamberActivate();
    }
    const std::size_t sprites = Sprites();
    charge.Draw();
    EXPECT_EQ(Sprites(), sprites);
    EXPECT_TRUE(mech.bursts.empty());
    EXPECT_TRUE(Solid(27, 13)) << "its wall stays whole";
}

TEST_F(Charges, TriggeredWhileItsChamberSleepsItRemovesTheWallSilentlyOnActivation)
{
    C4& charge = MakeCharge();
    charge.State()->SetState(1);
    // No Update runs before this, so activation alone finds the signal on and has to remove the
    // wall.
    charge.OnChamberActivate();
    EXPECT_TRUE(charge.HasExploded());
    EXPECT_FALSE(Solid(27, 13));
    EXPECT_TRUE(mech.bursts.empty());
    EXPECT_TRUE(mech.ai.shots.empty());
    EXPECT_TRUE(mech.shakes.empty());
}

TEST_F(Charges, TheCamerasChamberRefreshesItsShadowCastersInTheBoxAndWithoutOneTheTilesStillGo)
{
    C4& first = MakeCharge();
    first.State()->SetState(1);
    first.Update();
    EXPECT_FALSE(Solid(26, 12)) << "no chamber yet: the tiles go all the same";
    Zividuz::Scene::Chamber* chamber = world.level->GetChamber(Vector2(16, 16));
    ASSERT_NE(chamber, nullptr);
    // Cleared first, so that a true value afterwards can only come from the second blast.
    chamber->forceUpdateAllShadowcasters = false;
    mech.cameraChamber = chamber;
    C4& second = MakeCharge(false, Vector2(280, 136), {{288, 128}, {320, 128}, {320, 144}, {288, 144}});
    second.State()->SetState(1);
    second.Update();
    EXPECT_TRUE(chamber->forceUpdateAllShadowcasters);
    // The box is that of the polygon, 288 to 320 by 128 to 144. Tile (18, 8) has its centre at
    // (296, 136), inside it.
    EXPECT_EQ(chamber->forceUpdateAABB.minX, 288.0f);
    EXPECT_EQ(chamber->forceUpdateAABB.maxY, 144.0f);
    EXPECT_FALSE(Solid(18, 8));
}

TEST_F(Charges, ArmingAndMountingPlayTheirSoundsAtTheCharge)
{
    C4& charge = MakeCharge();
    charge.Arm();
    charge.MountWire();
    ASSERT_EQ(mech.plain.size(), 2u);
    EXPECT_EQ(mech.plain[0].path, "sounds/environment/c4_arming");
    EXPECT_EQ(mech.plain[1].path, "sounds/environment/c4_mount");
    // The position is the polygon's first point, where the absolute points moved the charge.
    EXPECT_EQ(mech.plain[1].position, charge.get_Position());
}

TEST_F(Charges, AChargeSavedAfterGoingOffComesBackInertAndAnArmedOneStillBlows)
{
    Saves::DataModelCache cache;
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    // The cache is built from the registered types, so both registrations have to come first.
    cache.Initialize(Saves::SavedTypes::Types());
    C4& spent = MakeCharge(false, Vector2(280, 136), {{288, 128}, {320, 128}, {320, 144}, {288, 144}});
    spent.State()->SetState(1);
    spent.Update();
    // The two charges have separate walls, so the spent one leaves the default hole whole for the
    // restored armed one to blow.
    C4& armed = MakeCharge();
    armed.isLethal = false;
    Objects::C4System system;
    system.Add(static_cast<Engine::GameObject&>(spent));
    system.Add(static_cast<Engine::GameObject&>(armed));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The world is handed over before anything is loaded, because restored charges need it for
    // their tiles and effects.
    read.Provide<Objects::IMechanismWorld>(&mech);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::C4System>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 2u);
    C4& inert = *back->entities[0];
    C4& live = *back->entities[1];
    EXPECT_TRUE(inert.HasExploded());
    EXPECT_EQ(inert.Polygon(), spent.Polygon());
    EXPECT_EQ(inert.Direction(), spent.Direction());
    EXPECT_TRUE(inert.State()->IsOn());
    const std::size_t sprites = Sprites();
    inert.Draw();
    EXPECT_EQ(Sprites(), sprites);
    EXPECT_FALSE(live.isLethal);
    EXPECT_FALSE(live.HasExploded());
    // Originals and restored charges share mech, so the count is taken afresh here. The spent
    // charge's signal is still on, and only its exploded state keeps Update from a second blast.
    const std::size_t bursts = mech.bursts.size();
    inert.Update();
    EXPECT_EQ(mech.bursts.size(), bursts);
    live.State()->SetState(1);
    live.Update();
    // The original armed charge was never triggered, so this hole can only come from the restored
    // one.
    EXPECT_FALSE(Solid(27, 13));
}

} // namespace
