/*
 * Checks a human's two bodies, the upright platformer body and the ragdoll, and what hangs on
 * which one is in use: eyes, shield, ladders, water, vehicles. A human is placed with Standing,
 * which lets it come to rest and clears the trace; a case then changes its state and either steps
 * the world or calls PostPhysicsUpdate by hand, so that no physics step disturbs values it has
 * just written. Where body positions are read after a Step, Settle comes first. Names of executed
 * steps arrive through the static hook Human::traceBody and collect in one vector, which the tests
 * count or compare in order.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "animation/AnimationSystem.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SegmentBody.h"

#include <string>
#include <vector>

using namespace HumanTesting;
using Physics::CollisionMask;

namespace {

// Compares edge by edge and exactly, so a failure names the edge that is off.
void ExpectBox(const Engine::AABB& got, const Engine::AABB& expected)
{
    EXPECT_EQ(got.minX, expected.minX);
    EXPECT_EQ(got.minY, expected.minY);
    EXPECT_EQ(got.maxX, expected.maxX);
    EXPECT_EQ(got.maxY, expected.maxY);
}

// humans_body: floor top at 240; a block over a 32-px tunnel at x 96-176, one over a 16-px gap
// at x 224-304, and a ladder at x 400-416 from the floor up to a ledge at y 128.
struct HumanBody : ::testing::Test {
    HumanWorld world;
    std::vector<std::string> steps;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("humans_body"));
        // The hook is static and captures this fixture, so it has to be cleared in TearDown; left
        // set, it would write into a destroyed vector as soon as a later test stepped a human.
        Human::traceBody = [this](const Human&, const char* step) { steps.push_back(step); };
    }
    void TearDown() override { Human::traceBody = nullptr; }
    // Gives a human at rest on the floor, facing right. It starts at y 230, above the floor top of
    // 240, and 40 steps let it land. The trace is cleared last, so counts in a test start from
    // zero and leave out the landing.
    Human& Standing(float x, ArmorType armour = ArmorType::NONE, bool antenna = false)
    {
        HumanConfig config;
        config.facingDirection = 1;
        config.armor = armour;
        config.hasAntenna = antenna;
        config.color = -1.0f;
        // The body alone: no behaviour walks or turns it.
        Human& human = Quiet(world.Humans().NewHuman(Vector2(x, 230), config));
        world.Step(40);
        world.Settle();
        steps.clear();
        return human;
    }
    // A ragdoll lying flat on the floor (top 240) with its belly at x, as a map lays a corpse.
    void LyingAt(Human& human, float x)
    {
        using Part = Zividuz::Scene::LevelHuman::CorpsePart;
        // The switch to the ragdoll comes before the teleports, so the parts being moved belong to
        // the body in use. All three share y 233 and lie one partSpacing apart.
        human.set_IsPlatformerPhysics(false);
        const float y = 240.0f - 7.0f, spacing = Zividuz::Gameplay::Objects::HumanCorpse::partSpacing;
        human.TeleportCorpsePart(Part::UPPER, Vector2(x - spacing, y));
        human.TeleportCorpsePart(Part::MIDDLE, Vector2(x, y));
        human.TeleportCorpsePart(Part::LOWER, Vector2(x + spacing, y));
    }
    // Counts since the last clear. The elements are std::string, so the comparison goes by text
    // and not by pointer.
    int Count(const char* step) const { return static_cast<int>(std::count(steps.begin(), steps.end(), step)); }
    bool GettingUp(const Human& human) const
    {
        // Compares bare addresses, which tells whether the current state is this very node and not
        // merely one of the same kind.
        return &human.get_Animation()->CurrentState() == static_cast<void*>(human.get_GettingUp());
    }
};

} // namespace

TEST_F(HumanBody, ThePositionsFollowTheWalkingBodyTheRagdollAndTheVehicle)
{
    Human& human = Standing(60, ArmorType::NONE, true);
    const Vector2 c = human.get_PlatformerPosition();
    // The platformer position is the body's centre, 20 px above the feet: about 220 on a floor at
    // 240, which puts the eyes at about 200.5.
    EXPECT_NEAR(c.Y + 20.0f, 240.0f, 0.5f);
    EXPECT_EQ(human.get_EyesPosition(), c + Vector2(0, -19.5f));
    EXPECT_EQ(human.GetTargetBody(), &human.get_Body());
    // Taken beforehand so that the check is on the difference; the body may already carry some
    // force.
    const Vector2 force = human.get_Body().center->Force();
    human.AddForce(Vector2(3, -2));
    EXPECT_EQ(human.get_Body().center->Force() - force, Vector2(3, -2));

    human.set_IsPlatformerPhysics(false);
    // Set by hand, since no step runs after the switch to work it out. The lying eyes add up to
    // -19.5 - 4 + 22 = -1.5, so they end 1.5 px above the old centre.
    human.isLying = true;
    human.tunnelOffset = Vector2(0, -4);
    EXPECT_EQ(human.get_EyesPosition(), c + Vector2(0, -19.5f) + Vector2(0, -4) + Vector2(0, 22));
    EXPECT_EQ(human.GetTargetBody(), &human.CorpseMiddleBody());
    EXPECT_EQ(human.get_AntennaPosition(), human.CorpseMiddlePosition());
    EXPECT_EQ(human.CorpseMiddlePosition(), human.get_Corpse().get_BodyMiddle()->center->Position())
        << "the ragdoll's belly";

    Human& driver = Standing(360);
    int token = 0;
    // No Vehicle object exists here. The pointer serves as an identity to compare, and what the
    // seat answers is set on world.seat; reading through it would treat an int as a Vehicle.
    auto* vehicle = reinterpret_cast<Zividuz::Gameplay::Objects::Vehicle*>(&token);
    world.seat.mainBody = &human.get_Body();
    // The ragdoll's counter may already be above zero, so boarding is checked as a rise from this
    // value.
    const int32_t destroyed = driver.get_Corpse().Destroyed();
    driver._Character_GetInVehicle(vehicle);
    EXPECT_EQ(driver.get_Vehicle(), vehicle);
    EXPECT_EQ(driver.GetTargetBody(), &human.get_Body()) << "the vehicle's main body";
    EXPECT_FALSE(driver.get_Body().IsActive());
    EXPECT_GT(driver.get_Corpse().Destroyed(), destroyed);
    // Leftovers from walking about: the update of a seated human has to clear both the flags and
    // the wish to shoot.
    driver.currentAnimationFlags = 0x40;
    driver.aiWantsToShoot = true;
    driver.PostPhysicsUpdate();
    EXPECT_EQ(driver.currentAnimationFlags, 0u) << "a seated human is not stepped";
    EXPECT_FALSE(driver.aiWantsToShoot);
}

TEST_F(HumanBody, GettingOutOfAVehicleKeepsTheAntenna)
{
    Human& human = Standing(60, ArmorType::PARKA, true);
    int token = 0;
    human._Character_GetInVehicle(reinterpret_cast<Zividuz::Gameplay::Objects::Vehicle*>(&token));
    // The seat faces left while the human was placed facing right. Both direction and oldDirection
    // must take the seat's value, so that climbing out leaves no difference between them.
    world.seat.direction = -1;
    world.seat.exitPosition = Vector2(330, 236);
    human._Character_GetOutOfVehicle();
    EXPECT_TRUE(human.hasAntenna) << "though it ran SoftReset";
    EXPECT_EQ(human.get_Vehicle(), nullptr);
    EXPECT_EQ(human.direction, -1);
    EXPECT_EQ(human.oldDirection, -1);
    EXPECT_EQ(human.get_Position(), Vector2(330, 236));
    EXPECT_EQ(human.WalkingForce().current, 0.0f);
    EXPECT_EQ(human.RunningLean().target, 0.0f);
    EXPECT_TRUE(human.get_Body().IsActive());
    EXPECT_EQ(Count("Confuse"), 0) << "a human that never lay does not get up";
}

TEST_F(HumanBody, AKnockedDownHumanLiesForItsPeriodThenGetsUpWhereItFell)
{
    struct Case {
        ArmorType armour;
        float period;
        int32_t lowCycles, highCycles;
    };
    // Without armour the human lies for 2 s and then spends 5 to 7 getting-up cycles; with SWAT
    // armour it lies for 0.5 s and spends none. The two stand at x 310 and 420, because the first
    // is still in the world when the second falls.
    for (const Case& c : {Case{ArmorType::NONE, 2.0f, 5, 7}, Case{ArmorType::SWAT, 0.5f, 0, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.armour));
        Human& human = Standing(c.armour == ArmorType::NONE ? 310 : 420, c.armour);
        const Vector2 feet = human.get_Position();
        // Raised first, so that its dropping together with the walking body can be seen.
        human.get_Shield().set_Active(true);
        human.set_IsPlatformerPhysics(false);
        EXPECT_FALSE(human.get_Body().IsActive());
        EXPECT_FALSE(human.get_Shield().get_Active());
        EXPECT_TRUE(human.wasCorpseEverSpawned);
        EXPECT_FLOAT_EQ(human.GetUpTimer().Period(), c.period);
        // Stops two steps short of the period at 60 steps a second: 118 for 2 s, 28 for 0.5 s. The
        // four steps further down pass the end, at 122 and 32, so the moment of rising is pinned
        // from both sides.
        const int lying = static_cast<int>(c.period * 60.0f) - 2;
        world.Step(lying);
        world.Settle();
        EXPECT_FALSE(human.get_IsPlatformerPhysics()) << "not before its period";
        const Vector2 lies = human.CorpseMiddlePosition();
        EXPECT_NE(lies.X, feet.X) << "the ragdoll toppled";
        world.Step(4);
        world.Settle();
        ASSERT_TRUE(human.get_IsPlatformerPhysics());
        EXPECT_EQ(Count("Confuse"), 1);
        EXPECT_TRUE(human.get_Body().IsActive());
        EXPECT_GE(human.gettingUpCycles, c.lowCycles);
        EXPECT_LE(human.gettingUpCycles, c.highCycles);
        EXPECT_NEAR(human.get_Position().X, lies.X, 1.0f) << "where its ragdoll lay";
        EXPECT_EQ(human.tunnelOffset, Vector2());
        EXPECT_TRUE(human.canGetUp);
        world.Step(30);
        world.Settle();
        EXPECT_NEAR(human.get_Position().Y, feet.Y, 1.5f) << "on the floor";
        steps.clear();
    }
}

TEST_F(HumanBody, WithoutRoomToStandTheHumanTriesOncePerPeriod)
{
    Human& human = Standing(40);
    // 264 is the middle of the 16-px gap. The period runs out at 2 s and at 4 s within the 300
    // steps, and each failed try restarts the timer, which is why it is unfinished at the end.
    LyingAt(human, 264);
    // Five seconds of a 2-second period: two tries, not one per step.
    world.Step(300);
    EXPECT_EQ(Count("Confuse"), 2);
    EXPECT_FALSE(human.get_IsPlatformerPhysics());
    EXPECT_FALSE(human.get_Body().IsActive());
    EXPECT_FALSE(human.GetUpTimer().IsFinished());
    EXPECT_EQ(human.health, 1000);
}

TEST_F(HumanBody, ALowTunnelLowersTheHumanOrKeepsItLying)
{
    for (const bool sitting : {true, false}) {
        SCOPED_TRACE(sitting ? "sitting-animated skin" : "skin without a sitting animation");
        Human& human = Standing(40);
        // This flag decides the outcome in 32 px of room: with a sitting animation the human
        // leaves the ragdoll although canGetUp is false, without one it stays down.
        human.SpriteSkin().isSittingAnimated = sitting;
        LyingAt(human, 136);
        // Ends the lying period at once, so the single update below is the one that tries to rise.
        human.GetUpTimer().Finish();
        human.PostPhysicsUpdate();
        EXPECT_EQ(human.tunnelOffset, Vector2(0, -4)) << "32 px of room";
        EXPECT_FALSE(human.canGetUp);
        EXPECT_EQ(human.get_IsPlatformerPhysics(), sitting);
        if (sitting) {
            EXPECT_TRUE(GettingUp(human));
        }
        // The next pass lays another human at the same x, 136.
        world.Humans().KillHuman(human);
    }
}

TEST_F(HumanBody, LaddersAreFoundUnderTheFeetAndClimbingDropsThePlatforms)
{
    // 408 is the middle of the ladder, which spans 400 to 416, and so the perfect position to
    // climb at.
    Human& human = Standing(408);
    world.Step();
    world.Settle();
    EXPECT_TRUE(human.canClimb());
    EXPECT_EQ(human.perfectLadderPosition, 408.0f);
    EXPECT_EQ(human.perfectLadderElevation, 240.0f) << "the bottom edge of the lowest ladder tile";
    EXPECT_TRUE(human.isAtBottomOfLadder());
    EXPECT_FALSE(human.isOnTopOfLadder());

    human.IsClimbing(true);
    EXPECT_TRUE(human.isClimbing());
    // Climbing takes the platform bit out of the collision mask, so a ledge does not block the
    // way, and turns gravity off. Ending the climb has to restore the mask, gravity and the
    // grounded detector together.
    EXPECT_EQ(human.get_Body().collideWith & CollisionMask::LEVEL_PLATFORM, CollisionMask::NONE);
    EXPECT_EQ(human.get_Body().center->gravityMultiplier, 0.0f);
    EXPECT_FALSE(human.get_Body().canExtendGroundedDetector);
    human.set_IsClimbing(false);
    EXPECT_NE(human.get_Body().collideWith & CollisionMask::LEVEL_PLATFORM, CollisionMask::NONE);
    EXPECT_EQ(human.get_Body().center->gravityMultiplier, 1.0f);
    EXPECT_TRUE(human.get_Body().canExtendGroundedDetector);

    human.set_IsClimbing(true);
    // Moves the climber away from the ladder and looks again without a step; finding none must
    // also end the climb.
    human.set_PlatformerPosition(Vector2(200, 220));
    human.DetectLadders();
    EXPECT_FALSE(human.canClimb());
    EXPECT_FALSE(human.isClimbing()) << "the ladder ended under the feet";

    human.set_IsPlatformerPhysics(false);
    human.set_IsClimbing(true);
    EXPECT_FALSE(human.isClimbing()) << "a ragdoll does not climb";
}

TEST_F(HumanBody, DeepWaterTopplesAWalkerAndDrownsARagdoll)
{
    Human& human = Standing(40);
    Physics::FluidSubmergence water;
    water.fluidType = Physics::FluidType::WATER;
    // Half a pixel under the limit. The limit is inclusive: 15.5 wades, 16.0 topples.
    water.depth = 15.5f;
    human.get_Body().SetFluidSubmergence(water);
    human.PostPhysicsUpdate();
    EXPECT_TRUE(human.get_IsPlatformerPhysics()) << "wading";
    water.depth = 16.0f;
    human.get_Body().SetFluidSubmergence(water);
    human.PostPhysicsUpdate();
    EXPECT_FALSE(human.get_IsPlatformerPhysics()) << "16 px deep falls at once";

    // The ragdoll's belly in the water is what drowns it.
    water.depth = 0.5f;
    human.get_Corpse().get_BodyMiddle()->SetFluidSubmergence(water);
    // With the lying period over, the water on the belly is what keeps the ragdoll down. Each
    // update adds one to drowning, health stays whole through 119, and the 120th takes it to 0.
    human.GetUpTimer().Finish();
    for (int i = 0; i < 119; ++i)
        human.PostPhysicsUpdate();
    EXPECT_EQ(human.drowning, 119);
    EXPECT_EQ(human.health, 1000);
    EXPECT_FALSE(human.get_IsPlatformerPhysics()) << "a submerged ragdoll never stands";
    human.PostPhysicsUpdate();
    EXPECT_EQ(human.health, 0) << "drowned at 120";
    // Taken out of the water, so that being dead is the remaining reason to stay down.
    human.get_Corpse().get_BodyMiddle()->SetFluidSubmergence(Physics::FluidSubmergence());
    human.PostPhysicsUpdate();
    EXPECT_FALSE(human.get_IsPlatformerPhysics()) << "a dead ragdoll never stands";
}

TEST_F(HumanBody, TheStepWidensTheBoxesDampsAndTakesItsTurns)
{
    Human& human = Standing(60);
    world.Step();
    world.Settle();
    const Engine::AABB box = human.get_Body().aabb;
    // The body's box grows by 12 px on the left and right and keeps its height; the detection box
    // is a separate 22 by 40 px around the centre.
    ExpectBox(human.aabb, Engine::AABB(box.minX - 12, box.minY, box.maxX + 12, box.maxY));
    const Vector2 c = human.get_PlatformerPosition();
    ExpectBox(human.detectAABB, Engine::AABB(c.X - 11, c.Y - 20, c.X + 11, c.Y + 20));
    EXPECT_EQ(steps, (std::vector<std::string>{"Control", "DetectTurning"}));
    EXPECT_TRUE(human.isDamping);
    EXPECT_FALSE(human.isLying);

    human.get_Body().center->SetVelocity(Vector2(5, -10));
    human.DampBody();
    // Damping keeps 0.8 of the velocity on both axes: 5 becomes 4 and -10 becomes -8.
    EXPECT_EQ(human.get_Body().center->Velocity(), Vector2(4, -8));
}

TEST_F(HumanBody, AnArmouredHumanLowOnHealthFlashes)
{
    Human& guard = Standing(340, ArmorType::SWAT);
    EXPECT_EQ(guard.variant.A, 123) << "full health";
    // The flash moves in steps of 16 updates: the first 15 leave alpha at 123, the 16th sets 99,
    // the 32nd sets 107 and brings the counter back to 0.
    guard.health = 400;
    for (int i = 0; i < 15; ++i)
        guard.PostPhysicsUpdate();
    EXPECT_EQ(guard.variant.A, 123);
    guard.PostPhysicsUpdate();
    EXPECT_EQ(guard.variant.A, 99) << "ratio 0 at 16";
    for (int i = 0; i < 16; ++i)
        guard.PostPhysicsUpdate();
    EXPECT_EQ(guard.variant.A, 107) << "ratio 0.1 at 32";
    EXPECT_EQ(guard.healthWarningCounter, 0);
    // A value the flash would overwrite. Forty updates run past a whole 32-update round, so an
    // untouched 1 shows that nothing wrote to it.
    guard.variant.A = 1;
    guard.isZombie = true;
    for (int i = 0; i < 40; ++i)
        guard.PostPhysicsUpdate();
    EXPECT_EQ(guard.variant.A, 1) << "a zombie does not flash";
}

TEST_F(HumanBody, TheShieldRisesOnDefenceAndDropsWhenNotWantedOrLying)
{
    Human& guard = Standing(340, ArmorType::SWAT);
    guard.Controller().DefensiveTimeout().Set();
    guard.PostPhysicsUpdate();
    ASSERT_TRUE(guard.get_Shield().get_Active());
    // The shield stands 20 px in front of the centre, with its normal pointing the way the human
    // faces.
    EXPECT_EQ(guard.get_Shield().Segment().center->Position(), guard.get_PlatformerPosition() + Vector2(20, 0));
    EXPECT_EQ(guard.get_Shield().Normal(), Vector2(1, 0));
    guard.Controller().DefensiveTimeout().Finish();
    guard.PostPhysicsUpdate();
    EXPECT_FALSE(guard.get_Shield().get_Active());
    guard.Controller().DefensiveTimeout().Set();
    guard.PostPhysicsUpdate();
    ASSERT_TRUE(guard.get_Shield().get_Active());
    guard.set_IsPlatformerPhysics(false);
    EXPECT_FALSE(guard.get_Shield().get_Active()) << "down with the walking body";

    Human& worker = Standing(60);
    worker.Controller().DefensiveTimeout().Set();
    worker.PostPhysicsUpdate();
    EXPECT_FALSE(worker.get_Shield().get_Active()) << "only armoured humans raise one";
}
