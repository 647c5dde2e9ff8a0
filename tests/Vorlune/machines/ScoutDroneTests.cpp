// The scout drone's body: its build and deployment, one step of flight against the thrust and
// spring rules, flip recovery, what hits, holds, collisions and water do to it, its harmless
// explosion and a new deployment after it, the saw, the photo flash and alarm lights and the
// drawing.
#include "ScoutDroneWorld.h"

#include "../graphics/BatchTestDoubles.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"

#include "engine/objects/HurtType.h"
#include "gameplay/ai/Brain.h"
#include "particles/CPUParticleSystem.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace MachineTesting;
using Zividuz::Engine::HoldType;
using Zividuz::Engine::HurtType;
using Zividuz::Physics::CollisionMask;
using Zividuz::Physics::GrabPriority;

// A constraint has a dynamic index of zero or more while it takes part in the simulation; a
// negative index means that it has been taken out.
bool InWorld(const Zividuz::Physics::Constraint& joint) { return joint.DynamicIndex() >= 0; }

// The loop was told to stop (it fades out) or has stopped.
bool Fading(ScoutDrone& drone)
{
    Audio::PlaybackState state = Audio::PlaybackState::STOPPED;
    drone.DroneSound()->GetPtr().GetPlaybackState(&state);
    return state == Audio::PlaybackState::STOPPING || state == Audio::PlaybackState::STOPPED;
}

// Fixture for the body's tests. Steered puts the shared hand controller in the brain in place of
// the drone's own mind, so a test decides what the drone wishes. Drones made by Steered in one
// test obey the same hand, and a change to it reaches them all.
struct ScoutDroneTest : ScoutRig {
    HandController hand;
    // A free drone in the left room whose wishes the test writes.
    ScoutDrone& Steered(Vector2 at = {120, 120})
    {
        ScoutDrone& drone = world.MakeDrone(at);
        drone.get__HasBrain_Brain()->SetController(&hand);
        return drone;
    }
    // One machine gun hit stuns a free drone. The force is zero, so the hit adds no push to the
    // forces that a test measures afterwards.
    void Stun(ScoutDrone& drone) { drone._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 1, {}, {}, nullptr); }
};

TEST_F(ScoutDroneTest, ItIsBuiltAsThreePointsAndDeploysWhereItWasPlaced)
{
    ScoutDrone& idle = world.MakeDrone({100, 100}, false);
    EXPECT_EQ(idle.interfaces, 0xA7u);
    EXPECT_FALSE(idle.get_IsDeployed());
    EXPECT_TRUE(idle.get__Hurtable_IsDead());
    EXPECT_FALSE(idle.CenterBody()->IsActive()) << "an undeployed drone takes no part in the world";
    EXPECT_FALSE(InWorld(*idle.Joint()));
    world.StepDrones(3);
    // The place given to MakeDrone reaches the points only with a deployment. Until then they stay
    // at the origin, and the steps add no gravity or thrust.
    EXPECT_EQ(idle.CenterPoint()->Position(), Vector2(0, 0)) << "it does not fly";

    ScoutDrone& drone = world.MakeDrone({100, 100});
    Zividuz::Physics::Bodies::SinglePointBody& c = *drone.CenterBody();
    EXPECT_EQ(c.radius, 10.0f);
    EXPECT_EQ(drone.LeftBody()->radius, 6.0f);
    EXPECT_EQ(static_cast<uint64_t>(c.collisionFlags), 0x1030008u);
    EXPECT_EQ(static_cast<uint64_t>(c.collideWith), 0x10810C9u) << "deployed without the aggressive mask";
    EXPECT_EQ(drone.LeftBody()->collideWith, CollisionMask::NONE);
    EXPECT_EQ(c.restitution, 0.7f);
    EXPECT_EQ(c.repel, 0.01f);
    EXPECT_EQ(c.raycastRadiusMultiplier, 2.0f);
    EXPECT_EQ(c.grabImportance, GrabPriority::CANT_GRAB_HURT);
    EXPECT_EQ(drone.Joint()->hardness, 0.6f);
    EXPECT_EQ(drone.CenterPoint()->decay, 0.95f);
    EXPECT_TRUE(c.IsActive() && c.IsDynamic() && drone.LeftBody()->IsActive());
    EXPECT_TRUE(InWorld(*drone.Joint()));
    // The wings stand 8 px either side of the centre: 100 - 8 = 92 and 100 + 8 = 108.
    EXPECT_EQ(drone.LeftPoint()->Position(), Vector2(92, 100));
    EXPECT_EQ(drone.RightPoint()->Position(), Vector2(108, 100));
    EXPECT_EQ(drone.WaterImmunityCounter(), 5);
    EXPECT_EQ(drone.get_Affiliation(), 2u);
    ASSERT_NE(drone.DroneSound(), nullptr);
    EXPECT_TRUE(drone.DroneSound()->IsPlaying()) << "the loop starts with the deployment";
}

TEST_F(ScoutDroneTest, OneStepOfFlightFollowsTheThrustAndSpringRules)
{
    ScoutDrone& drone = Steered({120, 120});
    // Tilted (right wing lower), sinking and wishing to go right and up.
    drone.LeftPoint()->TeleportTo({113, 118});
    drone.RightPoint()->TeleportTo({127, 124});
    drone.CenterPoint()->SetVelocity({0.5f, 0.3f});
    hand.isMoving = true;
    hand.x = 3;
    hand.y = -2;
    // Settling and then clearing the forces leaves only what the single Update below adds. Update
    // is called without a world step, so the forces can still be read from the points.
    world.Settle();
    for (auto* p : {drone.LeftPoint(), drone.CenterPoint(), drone.RightPoint()})
        p->SetForce({});
    drone.Update();

    // The vector from the left wing (113, 118) to the right wing (127, 124). Normalized it is
    // about (0.919, 0.394), and its parts serve as the cosine and, negated, the sine of the tilt.
    Vector2 n = Vector2(14, 6);
    n.Normalize();
    const float c = n.X, s = -n.Y;
    // Tilt error: -0.0809 x -0.3939 - 0.045 = -0.0131. The drone has not been stepped before, so
    // each gain multiplies this same first error, giving a stab of about -0.0121.
    const float stabE = (c - 1) * s - 0.015f * 3;
    const float stab = 0.12f * stabE + 0.8f * stabE;
    // Hover error: the wished climb, 0.2 x -2, less the centre's sinking speed of 0.3, scaled by
    // the cosine: 0.919 x -0.7 = -0.643. The three gains add up to 0.262, so hover is about
    // -0.1686.
    const float hoverE = c * (0.2f * -2 - 0.3f);
    const float hover = 0.06f * hoverE + 0.002f * hoverE + 0.2f * hoverE;
    // The correction is added on the left and subtracted on the right, which turns the drone. Here
    // that gives about -0.0181 and -0.0156. The clamp is not reached; it limits either thrust to
    // 0.05.
    const float thrustL = std::clamp(hover + stab, -0.5f, 0.5f) * 0.1f;
    const float thrustR = std::clamp(hover - stab, -0.5f, 0.5f) * 0.1f;
    EXPECT_NEAR(drone.ThrustL(), thrustL, 1e-6f);
    EXPECT_NEAR(drone.ThrustR(), thrustR, 1e-6f);
    // This axis is at right angles to the wings and has a positive y, which points down the
    // screen. A negative thrust along it therefore lifts the drone.
    const Vector2 up(-n.Y, n.X), side(0.03f, 0);
    const Vector2 p(120, 120);
    // The last term is a spring to the wing's level place beside the centre. The left wing belongs
    // at (112, 120) and is at (113, 118), so it gets (-1, 2) x 0.005 = (-0.005, 0.01). The right
    // wing gets (1, -4) x 0.005 = (0.005, -0.02).
    const Vector2 left = up * thrustL + side + ((p - Vector2(8, 0)) - Vector2(113, 118)) * 0.005f;
    const Vector2 right = up * thrustR + side + ((p + Vector2(8, 0)) - Vector2(127, 124)) * 0.005f;
    EXPECT_NEAR(drone.LeftPoint()->Force().X, left.X, 1e-5f);
    EXPECT_NEAR(drone.LeftPoint()->Force().Y, left.Y, 1e-5f);
    EXPECT_NEAR(drone.RightPoint()->Force().X, right.X, 1e-5f);
    EXPECT_NEAR(drone.RightPoint()->Force().Y, right.Y, 1e-5f);
    EXPECT_EQ(drone.CenterPoint()->Force(), Vector2(0, 0)) << "the centre only hangs between the wings";
    EXPECT_EQ(drone.Aim(), Vector2(0, 0)) << "the controller's aim is copied";
}

TEST_F(ScoutDroneTest, ADroneTurnedPastFortyFiveDegreesIsPulledBackEvenWhileStunned)
{
    struct Case {
        Vector2 left, right;
        bool pulled;
    };
    // Level, tilted by exactly 45 degrees, upside down and tilted by about 23 degrees. The second
    // case shows that the limit itself already counts as turned too far.
    for (const Case& k : {Case{{112, 120}, {128, 120}, false}, Case{{114, 114}, {126, 126}, true},
                          Case{{128, 120}, {112, 120}, true}, Case{{113, 117}, {127, 123}, false}}) {
        ScoutDrone& drone = Steered({120, 120});
        // A stunned drone has neither thrust nor wing springs, so the recovery pull is the only
        // force left to measure. The last case shows it: the wing is off its level place and still
        // gets no force.
        Stun(drone);
        drone.LeftPoint()->TeleportTo(k.left);
        drone.RightPoint()->TeleportTo(k.right);
        world.Settle();
        drone.LeftPoint()->SetForce({});
        drone.Update();
        // The pull aims at a diagonal through the centre that leans to the side of the lower wing.
        // Wings at equal height, as in the upside down case, take the (1, -1) branch.
        const Vector2 d = k.right.Y > k.left.Y ? Vector2(1, 1) : Vector2(1, -1);
        Vector2 pull = (Vector2(120, 120) - d * 8.0f) - k.left;
        // The distance is capped at 8 px, so the force never exceeds 1.6. At 45 degrees the pull
        // is (112, 112) - (114, 114) = (-2, -2) and the force (-0.4, -0.4). Upside down it is
        // (-16, 8), about 17.9 long, cut to (-7.16, 3.58) for a force of about (-1.43, 0.72).
        if (pull.Length() > 8)
            pull = pull * (8.0f / pull.Length());
        const Vector2 expected = k.pulled ? pull * 0.2f : Vector2();
        EXPECT_NEAR(drone.LeftPoint()->Force().X, expected.X, 1e-5f) << k.left.X << "," << k.left.Y;
        EXPECT_NEAR(drone.LeftPoint()->Force().Y, expected.Y, 1e-5f) << k.left.X << "," << k.left.Y;
    }
}

TEST_F(ScoutDroneTest, HitsStunAFreeDroneAndBlowUpAStunnedOne)
{
    ScoutDrone& drone = Steered();
    drone._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, {1, 0}, {}, nullptr);
    drone._Hurtable_Hurt(HurtType::GRAB, nullptr, 1, {1, 0}, {}, nullptr);
    EXPECT_FALSE(drone.IsStunned()) << "a melee hit or a grab on a free drone does nothing";
    drone._Hurtable_Hurt(HurtType::GRAB_HURT, nullptr, 1, {1, 0}, {}, nullptr);
    EXPECT_FALSE(drone.IsStunned());
    EXPECT_EQ(Played("scout_drone_saw_damage"), 1) << "a biting grab only grinds";
    EXPECT_TRUE(drone.get__Impaleable_UsesTheWholeArmor() == false);
    // Starts as true so that the later check proves the call wrote false into it.
    bool remove = true;
    EXPECT_TRUE(drone._Impaleable_IsBodyPartImpalable(nullptr, remove));
    EXPECT_FALSE(remove);

    // Clears whatever the earlier hits left behind, so that the force read next comes from one hit
    // alone.
    world.Settle();
    drone.CenterPoint()->SetForce({});
    drone._Hurtable_Hurt(HurtType::MACHINE_GUN, nullptr, 1, {1, 2}, {}, nullptr);
    EXPECT_EQ(drone.CenterPoint()->Force(), Vector2(3, 6)) << "3 x the force on every body";
    EXPECT_TRUE(drone.IsStunned());
    EXPECT_FALSE(drone._Impaleable_IsBodyPartImpalable(nullptr, remove));
    // The grab importance and the engine sound are checked after a step, not straight after the
    // hit.
    world.StepDrones();
    EXPECT_EQ(drone.CenterBody()->grabImportance, GrabPriority::VERY_DANGEROUS);
    EXPECT_TRUE(Fading(drone)) << "a stunned drone makes no engine sound";
    drone._Hurtable_Hurt(HurtType::SPIKE_ARMOR, nullptr, 1, {}, {}, nullptr);
    drone._Hurtable_Hurt(HurtType::HARPOON_PULL, nullptr, 1, {}, {}, nullptr);
    EXPECT_TRUE(drone.get_IsDeployed()) << "spikes and harpoons only restart the stun";

    // The generation and a handle are taken while the drone is still deployed. The blast raises
    // the generation by one, and that is what makes handles to the old life invalid although the
    // object itself remains and can be deployed again.
    const uint32_t generation = drone.Generation();
    const Zividuz::Engine::Handle<> handle(&drone);
    world.shakes.clear();
    drone._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, {}, {}, nullptr);
    EXPECT_FALSE(drone.get_IsDeployed()) << "a melee hit on a stunned drone blows it up";
    EXPECT_TRUE(drone.get__Hurtable_IsDead());
    EXPECT_EQ(drone.Generation(), generation + 1);
    EXPECT_FALSE(handle.IsValid());
    // No particles were used before in this test, so the counts are those of a single dry blast.
    EXPECT_EQ(set->Sparks().UsedParticles(), 30);
    EXPECT_EQ(set->Smoke().UsedParticles(), 3);
    ASSERT_EQ(Heard("scout_drone_explosion"), 1);
    EXPECT_EQ(world.heard.heard.back().type, Zividuz::Sounds::AISoundType::TERRIFYING);
    ASSERT_EQ(world.shakes.size(), 1u);
    EXPECT_EQ(world.shakes[0], std::make_pair(5.0f, 0.2f));
    EXPECT_FALSE(drone.CenterBody()->IsActive() || drone.LeftBody()->IsActive());
    EXPECT_FALSE(InWorld(*drone.Joint()));
    const Vector2 at = drone.CenterPoint()->Position();
    world.StepDrones(10);
    EXPECT_EQ(drone.CenterPoint()->Position(), at) << "a destroyed drone stays where it died, out of the world";

    drone.Deploy({200, 100}, 0, false);
    EXPECT_TRUE(drone.get_IsDeployed()) << "a new deployment brings it back";
    EXPECT_TRUE(drone.CenterBody()->IsActive() && drone.RightBody()->IsActive());
    EXPECT_TRUE(InWorld(*drone.Joint()));
    // Five steps are enough to show that the joints and the thrust work again; the drone may sag a
    // little, but not fall.
    world.StepDrones(5);
    EXPECT_LT(std::abs(drone.CenterPoint()->Position().Y - 100), 4.0f);
}

TEST_F(ScoutDroneTest, AHeldDroneIsItsCentreAloneAndReassemblesAfterACollision)
{
    ScoutDrone& drone = Steered();
    Quarry holder;
    EXPECT_EQ(drone._Holdable_Hold(drone.LeftBody(), &holder, {}, {}, HoldType::GRAB, 1), nullptr);
    EXPECT_EQ(drone.HoldCounter(), 0) << "only the centre can be held";
    // The last argument is -1 here and 1 in the other holds. A hold lasts 60 steps, one second,
    // and counts down by one each step. Meanwhile the wings and the joint are out of the world.
    EXPECT_EQ(drone._Holdable_Hold(drone.CenterBody(), &holder, {130, 120}, {}, HoldType::GRAB, -1),
              drone.CenterBody());
    EXPECT_EQ(drone.HoldCounter(), 60);
    EXPECT_TRUE(drone.IsStunned());
    EXPECT_EQ(drone.get_Affiliation(), 6u) << "a grabbed drone is on its holder's side";
    EXPECT_FALSE(drone.LeftBody()->IsActive() || drone.RightBody()->IsActive());
    EXPECT_FALSE(InWorld(*drone.Joint()));
    world.StepDrones();
    EXPECT_EQ(drone.HoldCounter(), 59);

    Zividuz::Physics::BodyCollision withDrone;
    ScoutDrone& other = world.MakeDrone({300, 100});
    withDrone.a = drone.CenterBody();
    withDrone.b = other.CenterBody();
    // The collision handlers are called directly with hand-made collisions, so no bodies have to
    // be steered into each other.
    drone.Center_OnCollision(withDrone);
    EXPECT_EQ(drone.HoldCounter(), 59) << "another scout drone leaves the hold alone";
    drone.Center_OnWallCollision(*drone.CenterBody(), Zividuz::Physics::WallCollision());
    // A wall sets the counter to 1 and not to 0: the next step counts it down to 0 and puts the
    // wings and the joint back. Reassembly thus happens in the drone's own step and not inside a
    // collision callback.
    EXPECT_EQ(drone.HoldCounter(), 1);
    world.StepDrones();
    EXPECT_EQ(drone.HoldCounter(), 0);
    EXPECT_TRUE(drone.LeftBody()->IsActive() && InWorld(*drone.Joint())) << "it reassembles";
    const Vector2 p = drone.CenterPoint()->Position();
    // The wings return to their places beside the centre wherever it has got to. The 2 px leave
    // room for the movement in the same step.
    EXPECT_LT(Vector2::Distance(drone.LeftPoint()->Position(), p - Vector2(8, 0)), 2.0f);

    ScoutDrone& webbed = Steered({200, 60});
    // A cobweb has no holder here, and the drone stays on its own side 2, unlike the grabbed one
    // above.
    webbed._Holdable_Hold(webbed.CenterBody(), nullptr, {200, 60}, {}, HoldType::COBWEB, 1);
    EXPECT_EQ(webbed.get_Affiliation(), 2u);
    world.speedHurtHits = true;
    // Emptied so that the list shows only what the two collisions below ask for.
    world.speedHurts.clear();
    Zividuz::Physics::BodyCollision knock;
    knock.a = webbed.CenterBody();
    knock.b = other.CenterBody();
    webbed.Center_OnCollision(knock);
    EXPECT_TRUE(world.speedHurts.empty()) << "a cobweb keeps it from blowing up for 0.5 s";
    knock.a = drone.CenterBody();
    // Grabbed again, because the first hold has already run out and this case needs a held drone.
    drone._Holdable_Hold(drone.CenterBody(), &holder, p, {}, HoldType::GRAB, 1);
    knock.velocityDifference = {3, 0};
    drone.Center_OnCollision(knock);
    ASSERT_EQ(world.speedHurts.size(), 1u) << "a grabbed one can";
    // The hurt gets 0.33 of the collision's speed: 3 x 0.33 = 0.99.
    EXPECT_NEAR(world.speedHurts[0].velocityDifference.X, 0.99f, 1e-6f);
    EXPECT_EQ(world.speedHurts[0].factor, 0.2f);
    EXPECT_FALSE(drone.get_IsDeployed());
}

TEST_F(ScoutDroneTest, MoreThanASecondUnderWaterBlowsItUpWithADischargeAndBubbles)
{
    ScoutDrone& drone = Steered();
    // The second drone is for the order within one step: its hold has to run out in the very step
    // in which it drowns.
    ScoutDrone& released = Steered({300, 60});
    // Negative means that the second drone is not held yet, which keeps the cut below from
    // happening early.
    double heldAt = -1;
    bool cut = false;
    // Puts the active centres under water again for the coming step. A blast takes the centre out
    // of the world, so an exploded drone is skipped.
    const auto step = [&] {
        for (ScoutDrone* d : {&drone, &released})
            if (d->CenterBody()->IsActive())
                d->CenterBody()->SetFluidSubmergence({4.0f, Zividuz::Physics::FluidType::WATER});
        // Let go of the held drone so that its hold runs out in the step that drowns it.
        if (heldAt >= 0 && !cut && world.clock.time - heldAt > 1.0) {
            // The wall knock cuts the hold to its last step, and the flag makes sure that this
            // happens only once.
            released.Center_OnWallCollision(*released.CenterBody(), Zividuz::Physics::WallCollision());
            cut = true;
        }
    };
    world.StepDrones(5, step);
    EXPECT_FALSE(drone.IsDrowning()) << "the first 5 steps ignore water";
    world.StepDrones(1, step);
    EXPECT_TRUE(drone.IsDrowning());
    EXPECT_TRUE(drone.IsStunned());
    released._Holdable_Hold(released.CenterBody(), nullptr, {300, 60}, {}, HoldType::GRAB, 1);
    heldAt = world.clock.time;
    // 58 steps are about 0.97 s, just short of the limit. The loop that follows gives up to 30
    // more and ends once the second drone has blown up.
    world.StepDrones(58, step);
    EXPECT_TRUE(drone.get_IsDeployed()) << "not yet a second";
    for (int i = 0; i < 30 && released.get_IsDeployed(); ++i)
        world.StepDrones(1, step);
    ASSERT_TRUE(cut);
    EXPECT_FALSE(drone.get_IsDeployed());
    EXPECT_FALSE(released.get_IsDeployed());
    // Both drowned drones share the particle set, so this is 60 bubbles for each. A blast under
    // water makes no sparks, where the dry one makes 30.
    EXPECT_EQ(set->Bubbles().UsedParticles(), 120);
    EXPECT_EQ(set->Sparks().UsedParticles(), 0);
    // A counter still at 1 shows that the hold's countdown did not run after the blast. Had the
    // step gone on, it would have reached 0 and put the wings and the joint of a destroyed drone
    // back into the world.
    EXPECT_EQ(released.HoldCounter(), 1) << "the drowned drone's step ended at the blast";
    EXPECT_FALSE(released.LeftBody()->IsActive()) << "and its wings stay out of the world";
    EXPECT_FALSE(InWorld(*released.Joint()));
}

TEST_F(ScoutDroneTest, OnlyAStunnedDroneThrownHardAgainstAWallBlowsUp)
{
    struct Case {
        bool stunned, webbed;
        float speed;
        bool explodes;
    };
    // A free drone survives a fast knock, a stunned one survives speed 10 but not 15, and a cobweb
    // protects it even at 15. No world step runs in this loop, so the drones made at the same spot
    // do not push each other.
    for (const Case& k : {Case{false, false, 15, false}, Case{true, false, 10, false}, Case{true, false, 15, true},
                          Case{true, true, 15, false}}) {
        ScoutDrone& drone = Steered();
        if (k.webbed)
            drone._Holdable_Hold(drone.CenterBody(), nullptr, {120, 120}, {}, HoldType::COBWEB, 1);
        else if (k.stunned)
            Stun(drone);
        Zividuz::Physics::WallCollision wall;
        wall.velocity = {k.speed, 0};
        wall.point = {131, 120};
        drone.Center_OnWallCollision(*drone.CenterBody(), wall);
        EXPECT_EQ(!drone.get_IsDeployed(), k.explodes) << k.stunned << k.webbed << " at " << k.speed;
        // Only the webbed drone had a hold to cut, which leaves 1 for the next step; the others
        // were never held and stay at 0.
        EXPECT_EQ(drone.HoldCounter(), k.webbed ? 1 : 0) << "a wall cuts a hold short";
    }
    // One knock for each of the four cases, the one that ends in a blast included.
    EXPECT_EQ(Heard("scout_drone_bounce"), 4) << "every knock is heard";
}

TEST_F(ScoutDroneTest, AnAttackingDroneSawsWhatItTouchesAndRecoilsOncePerStep)
{
    ScoutDrone& drone = Steered();
    hand.offensiveAction = true;
    world.StepDrones();
    EXPECT_TRUE(drone.IsBombFuseActive());
    // The bits that an attack adds. The mask after a deployment, 0x10810C9, has none of them, so
    // the same test would give 0 before the first attack.
    EXPECT_EQ(static_cast<uint64_t>(drone.CenterBody()->collideWith) & 0x148006u, 0x148006u);
    Zividuz::Physics::PhysicalPoint point({130, 120}, 1, 1, 0);
    Zividuz::Physics::Bodies::SinglePointBody body(&world.physics, &point, 6, 1, false, 1);
    // The drone finds out whom it has touched through the body's user data, so the quarry takes
    // the hurt for this body.
    body.userData = &quarry;
    world.Settle();
    drone.CenterPoint()->SetForce({});
    const Zividuz::Physics::BodyCollision bc{drone.CenterBody(), &body, {}, {10, 0}};
    // The same contact twice within one step. Both calls hurt the quarry, but the recoil is taken
    // once; twice would give (-5, 0). The recoil is half the saw's force, in the opposite
    // direction.
    drone.Center_OnCollision(bc);
    drone.Center_OnCollision(bc);
    ASSERT_EQ(quarry.hurts.size(), 2u);
    EXPECT_EQ(quarry.hurts[0].type, HurtType::SAW_BLADES);
    EXPECT_EQ(quarry.hurts[0].amount, 1.0f);
    EXPECT_EQ(quarry.hurts[0].force, Vector2(5, 0));
    EXPECT_EQ(drone.CenterPoint()->Force(), Vector2(-2.5f, 0)) << "one recoil a step";
    EXPECT_EQ(Played("scout_drone_saw_damage"), 2);

    hand.offensiveAction = false;
    world.StepDrones();
    EXPECT_FALSE(drone.IsBombFuseActive());
    EXPECT_EQ(static_cast<uint64_t>(drone.CenterBody()->collideWith) & 0x148006u, 0x148006u)
        << "the mask stays until the next deployment";
    drone.Center_OnCollision(bc);
    EXPECT_EQ(quarry.hurts.size(), 2u) << "a calm drone saws nothing but obstacles";
    // The wish to attack is switched on again so that the stun alone can be what stops the saw.
    hand.offensiveAction = true;
    Stun(drone);
    drone.Center_OnCollision(bc);
    EXPECT_EQ(quarry.hurts.size(), 2u) << "nor does a stunned one";
    // A deployment sets the collision mask back to its calm value even though the hand still
    // wishes to attack.
    drone.Deploy({120, 120}, 0, false);
    EXPECT_EQ(static_cast<uint64_t>(drone.CenterBody()->collideWith), 0x10810C9u);
    // The body and its point are locals of this test, so the body is taken out before they go out
    // of scope.
    body.RemoveReferences();
}

TEST_F(ScoutDroneTest, APhotoLightsItsConeAlongTheAimOnlyWhenTheLastFlashHasFinished)
{
    ScoutDrone& drone = Steered();
    hand.utilityAction = true;
    // The aim (3, 4) has length 5, so its direction is (0.6, 0.8) and the cone belongs at (4.8,
    // 6.4) from the centre.
    hand.aimX = 3;
    hand.aimY = 4;
    // The wish for a photo stays on through all six steps, 0.1 s, and still only one is taken,
    // because the first flash has not finished.
    world.StepDrones(6);
    EXPECT_EQ(Played("scout_photoshot"), 1);
    EXPECT_TRUE(drone.IsFlashing());
    ASSERT_TRUE(drone.FlashCone() && drone.FlashGlow());
    // One more Update moves the lights to the centre's present position, which the last step may
    // have shifted after they were placed.
    drone.Update();
    const Vector2 p = drone.CenterPoint()->Position();
    EXPECT_LE(Vector2::Distance(drone.FlashCone()->Position(), p + Vector2(0.6f, 0.8f) * 8.0f), 1.5f)
        << "the cone sits 8 px out along the aim";
    EXPECT_LE(Vector2::Distance(drone.FlashGlow()->Position(), p), 1.5f);
    EXPECT_FALSE(drone.IsAlarmBlinking());
    hand.offensiveAction = true;
    drone.Update();
    EXPECT_TRUE(drone.IsAlarmBlinking()) << "the armed fuse blinks the red light";
    EXPECT_LE(Vector2::Distance(drone.AlarmLight()->Position(), p), 1.5f);
    hand.offensiveAction = false;
    // That makes 16 steps in all, about 0.27 s: past the end of one 0.2 s flash but short of two,
    // so exactly one more photo fits in.
    world.StepDrones(10);
    EXPECT_EQ(Played("scout_photoshot"), 2) << "0.2 s later the next one";
}

// Drones drawn into a recording sprite batch.
struct ScoutDroneDrawing : ScoutDroneTest {
    // The order of these members matters: C++ initializes them as declared, the sprite batch keeps
    // to the renderer and layers above it, and the sheet is obtained from the batch for the page.
    Zividuz::Graphics::Testing::RecordingRenderer renderer;
    Zividuz::Graphics::BatchLayerManager layers;
    Zividuz::Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Zividuz::Graphics::Testing::FakeTextureAsset page{512, 512};
    Zividuz::Graphics::FastSpriteBatch::SpriteSheet& sheet =
        fastSprites.GetSpriteSheet(page, Zividuz::Graphics::BatchSpriteUse::DISPLAYED);

    void SetUp() override
    {
        ScoutDroneTest::SetUp();
        // The body and propeller sprites share one sheet, so their quads queue up together in
        // drawing order and can be told apart by index.
        for (const char* name : {"Objects/scout_drone_0", "Objects/scout_drone_1", "Objects/scout_drone_2",
                                 "Objects/scout_drone_propeller_0", "Objects/scout_drone_propeller_1",
                                 "Objects/scout_drone_propeller_2"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        layers.BeginLayer(Zividuz::Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
        world.view.reset();
    }
    void TearDown() override { fastSprites.End(); }
    // A quad is queued as four vertices.
    size_t Quads() const { return sheet.QueuedVertices().size() / 4; }
    // The mean of a quad's four corners, which rotating or mirroring the sprite about its middle
    // does not change.
    Vector2 Centre(size_t q) const
    {
        const auto& v = sheet.QueuedVertices();
        Vector2 sum;
        for (size_t k = 0; k < 4; ++k)
            sum += Vector2(v[4 * q + k].Position.X, v[4 * q + k].Position.Y);
        return sum * 0.25f;
    }
};

TEST_F(ScoutDroneDrawing, TheBodyAndPropellersSitAtTheBlendedCentreAndAStunnedDroneShowsNoPropellers)
{
    ScoutDrone& idle = world.MakeDrone({60, 60}, false);
    idle.DrawFrame(1.0f);
    EXPECT_EQ(Quads(), 0u) << "an undeployed drone draws nothing";

    ScoutDrone& drone = Steered({120, 120});
    world.StepDrones();
    Zividuz::Physics::PhysicalPoint& c = *drone.CenterPoint();
    // Set after the step so that the pose is known: 4.8 x 0.5 = 2.4 gives a bank of 2, and the
    // propeller offsets become (-2, -6) and (2, -6), as the pose test below lists them.
    c.displayVelocity = {0.5f, -0.5f}; // rising, banked by 2 of 4 frames, facing right
    drone.DrawFrame(0.5f);
    ASSERT_EQ(Quads(), 3u) << "body and two propellers";
    const Vector2 p = c.Interpolate(0.5f);
    Vector2 r = drone.RightPoint()->displayPosition - drone.LeftPoint()->displayPosition;
    r.Normalize();
    // Turns an offset by the angle of the displayed wings, using the unit vector r as cosine and
    // sine. For level wings r is (1, 0) and the offset stays as it is.
    const auto rotate = [&](Vector2 v) { return Vector2(v.X * r.X - v.Y * r.Y, v.X * r.Y + v.Y * r.X); };
    EXPECT_NEAR((Centre(0) - p).Length(), 0.0f, 1e-3f);
    // Before the turn the first propeller sits at (-10, -6) and the second at (11, -6) from the
    // blended centre: the pose's offset plus a fixed distance along the wings, which is 8 px on
    // one side and 9 on the other.
    EXPECT_NEAR((Centre(1) - (p + rotate(Vector2(-2, -6) + Vector2(-8, 0)))).Length(), 0.0f, 1e-3f);
    EXPECT_NEAR((Centre(2) - (p + rotate(Vector2(2, -6) + Vector2(9, 0)))).Length(), 0.0f, 1e-3f);

    Stun(drone);
    // Ending and beginning the batch empties the queue, so the next count holds the second drawing
    // alone.
    fastSprites.End();
    fastSprites.Begin(Framework::Matrix::Identity());
    drone.DrawFrame(1.0f);
    EXPECT_EQ(Quads(), 1u) << "a stunned drone shows its body only";
}

// Checks the pose as a pure function of display velocity, frame count and last facing, with no
// drone or world. Vertical speed picks pose 0 when rising, 1 near level and 2 when sinking, and
// with it the propeller heights; the bank k spreads the propellers sideways, mirrored by the
// facing.
TEST(ScoutDronePose, BankPoseAndPropellerOffsetsFollowTheDisplayVelocity)
{
    struct Case {
        Vector2 v;
        float facing;
        int pose, frame;
        float outFacing;
        Vector2 b, f;
    };
    // n = 4: k = min(|trunc(4.8 vx)|, 3), frame 3 - k.
    for (const Case& k : {Case{{0.1f, 0}, 1, 1, 3, 1, {0, -7}, {0, -5}},
                          Case{{0.5f, -0.5f}, 1, 0, 1, 1, {-2, -6}, {2, -6}},
                          Case{{-0.5f, 0.5f}, 1, 2, 1, -1, {2, -8}, {-2, -4}},
                          Case{{3, 0}, 1, 1, 0, 1, {-3, -7}, {3, -5}},
                          Case{{0, 0}, -1, 1, 3, -1, {0, -7}, {0, -5}},
                          Case{{0.3f, 0.1f}, -1, 1, 2, 1, {-1, -7}, {1, -5}}}) {
        const ScoutDrone::Pose pose = ScoutDrone::PoseFor(k.v, 4, k.facing);
        EXPECT_EQ(pose.pose, k.pose) << k.v.X << "," << k.v.Y;
        EXPECT_EQ(pose.frame, k.frame) << k.v.X << "," << k.v.Y;
        EXPECT_EQ(pose.facing, k.outFacing) << "a standing drone keeps its last facing";
        EXPECT_EQ(pose.offsetB, k.b) << k.v.X << "," << k.v.Y;
        EXPECT_EQ(pose.offsetF, k.f) << k.v.X << "," << k.v.Y;
    }
    // Converting NaN to an integer is undefined in C++, so the bank must be limited before it
    // becomes a frame index. NaN ends up at the strongest bank, which is a valid frame.
    EXPECT_EQ(ScoutDrone::PoseFor({std::nanf(""), 0}, 4, 1).frame, 0);
}

} // namespace
