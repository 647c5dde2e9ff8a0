// The glass wall: its lie and bodies, cracks and health by hurt type, the shatter at the next
// update, and the creature's touch that lets the AI see through.
#include "DeviceRoom.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace MechanismTesting;
using Zividuz::Engine::HurtType;
using Zividuz::Physics::CollisionMask;
using Particles = Objects::IMechanismWorld::Particles;

namespace {

// Fixture that strikes walls directly through their hurt interface, so no weapon or projectile is
// needed.
struct GlassWalls : DeviceRoom {
    // Only type, amount and point vary. The null and zero arguments show that cracks and damage
    // need nothing else, and the side of the hit is taken from the point.
    void Hurt(GlassWall& wall, HurtType type, float amount, Vector2 at)
    {
        wall._Hurtable_Hurt(type, nullptr, amount, Vector2(), at, nullptr);
    }
    // Reads the flag from the first body, where physics would find it, rather than the wall's own
    // isObscured. One body stands for all of them.
    static bool Obscures(const GlassWall& wall)
    {
        return (wall.Bodies()[0].collisionFlags & CollisionMask::AI_OBSCURER) != CollisionMask::NONE;
    }
};

} // namespace

TEST_F(GlassWalls, AWideRectangleIsHorizontalWithItsBodiesAndDetectors)
{
    GlassWall& wall = Wall(Vector2(100, 100), Vector2(420, 132));
    EXPECT_EQ(wall.direction, Vector2(1, 0));
    EXPECT_EQ(wall.glassSize, Vector2(320, 32));
    EXPECT_EQ(wall.middle, Vector2(260, 116));
    // The start of the long axis, halfway across the short one: the left end here, as the
    // direction points right.
    EXPECT_EQ(wall.reinforcementPosition, Vector2(100, 116));
    EXPECT_EQ(wall.longSideLength, 320.0f);
    // The numbers fit a spacing of 12. Along the wall 320 / 12 rounds up to 27, across it 32 / 12
    // rounds down to 2. The grid is then centred: 324 is 4 too long, giving -2, and 24 is 8 too
    // short, giving 4.
    EXPECT_EQ(wall.Bodies().BodiesX(), 27) << "the long axis rounds up";
    EXPECT_EQ(wall.Bodies().BodiesY(), 2);
    EXPECT_EQ(wall.Bodies().GlobalOffset(), Vector2(-2, 4));
    ASSERT_EQ(wall.DetectorCount(), 54);
    // Detectors and bodies share their index and centre. The first and last of the 54 are checked.
    for (int i : {0, 53}) {
        EXPECT_EQ(wall.Detector(i).radius, 24.0f);
        EXPECT_EQ(wall.Detector(i).collideWith, CollisionMask::BIOMASS);
        EXPECT_EQ(wall.Detector(i).collisionFlags, CollisionMask::NONE);
        EXPECT_EQ(wall.Detector(i).center->Position(), wall.Bodies()[i].center->Position());
    }
    GlassWall& square = Wall(Vector2(0, 0), Vector2(32, 32));
    EXPECT_EQ(square.direction, Vector2(0, -1)) << "a square is vertical";
    // A vertical wall points up, so its start is the middle of the bottom edge.
    EXPECT_EQ(square.reinforcementPosition, Vector2(16, 32));
}

TEST_F(GlassWalls, FiveGunHitsBreakAPlainWallAtTheNextUpdateAndAReinforcedOneNever)
{
    GlassWall& wall = Wall(Vector2(100, 100), Vector2(420, 132));
    GlassWall& strong = Wall(Vector2(100, 200), Vector2(420, 232), true);
    // Five hits of 4 use up exactly the 20 health a wall starts with.
    for (int i = 0; i < 5; ++i) {
        Hurt(wall, HurtType::MACHINE_GUN, 4, Vector2(150 + 10.0f * i, 90));
        Hurt(strong, HurtType::MACHINE_GUN, 4, Vector2(150, 190));
    }
    EXPECT_EQ(wall.health, 0);
    ASSERT_EQ(wall.cracks.size(), 5u);
    for (uint8_t type : wall.crackTypes)
        EXPECT_LE(type, 2) << "bullet cracks";
    EXPECT_FALSE(wall.isDestroyed) << "not during the hurt";
    // The wall is at zero health but still standing until the next step, so a hit in that gap must
    // be ignored.
    Hurt(wall, HurtType::MACHINE_GUN, 4, Vector2(150, 90));
    EXPECT_EQ(wall.cracks.size(), 5u) << "a sixth hit adds nothing";
    EXPECT_EQ(strong.health, 20);
    EXPECT_TRUE(strong.cracks.empty());
    Step();
    EXPECT_TRUE(wall.isDestroyed);
    EXPECT_TRUE(wall.get__Hurtable_IsDead());
    EXPECT_TRUE(wall.Bodies().IsDestroyed());
    ASSERT_EQ(mech.plain.size(), 1u);
    EXPECT_EQ(mech.plain[0].path, "sounds/demolition/breaking_window");
    EXPECT_EQ(mech.plain[0].position, wall.middle);
    EXPECT_TRUE(mech.ai.shots.empty()) << "the AI hears nothing";
    // A wall of this size has 27 by 2 bodies, so 54 bursts and 6 * 54 = 324 shards.
    const int32_t bodies = wall.Bodies().Count();
    EXPECT_EQ(static_cast<int32_t>(mech.particles.size()), 6 * bodies);
    for (const MechanismWorld::Particle& p : mech.particles)
        EXPECT_EQ(p.system, Particles::GLASS_SHARDS);
    ASSERT_EQ(static_cast<int32_t>(mech.bursts.size()), bodies);
    EXPECT_EQ(mech.bursts[0].count, 4);
    EXPECT_EQ(mech.bursts[0].color, Framework::Color(51, 51, 51));
    Step();
    EXPECT_EQ(mech.plain.size(), 1u) << "once";
    EXPECT_FALSE(strong.isDestroyed);
}

TEST_F(GlassWalls, EachHurtTypeCracksAsItShould)
{
    GlassWall& wall = Wall(Vector2(100, 100), Vector2(420, 132));
    Hurt(wall, HurtType::FLAME, 10, Vector2(150, 90));
    Hurt(wall, HurtType::GRAB, 10, Vector2(150, 90));
    EXPECT_EQ(wall.health, 20);
    EXPECT_TRUE(wall.cracks.empty());
    // Damage is cut to a whole number, so 0.5 costs nothing, yet the crack still appears. The axis
    // lies at y 116, and a hit from y 140 puts the crack at 116 + 8 = 124.
    Hurt(wall, HurtType::MELEE, 0.5f, Vector2(200, 140));
    EXPECT_EQ(wall.health, 20) << "below 1 truncates to nothing";
    ASSERT_EQ(wall.crackTypes.size(), 1u);
    EXPECT_EQ(wall.crackTypes[0], 3);
    EXPECT_EQ(wall.cracks[0].first, Vector2(200, 124)) << "on the axis, 8 towards the hitter below";
    EXPECT_EQ(wall.cracks[0].second, Vector2(0, -1)) << "pointing away from the hitter";
    // A hit exactly on the axis has no side to point away from, so the crack follows the wall's
    // direction.
    Hurt(wall, HurtType::COLLISION, 0, Vector2(300, 116));
    EXPECT_EQ(wall.cracks[1].first, Vector2(300, 116)) << "a hit on the axis stays on it";
    EXPECT_EQ(wall.cracks[1].second, Vector2(1, 0));
    Hurt(wall, HurtType::EXPLOSION, 100, Vector2(300, 90));
    EXPECT_EQ(wall.health, 0) << "never negative";
    // A fresh wall is needed, as the first one is at zero and takes no more hits.
    GlassWall& other = Wall(Vector2(100, 300), Vector2(420, 332));
    // Neither NaN nor 1e30 fits an integer, and converting them in C++ is undefined, so both are
    // settled before the amount is cut: NaN counts as nothing, the huge value as full damage.
    Hurt(other, HurtType::HARPOON_PULL, std::numeric_limits<float>::quiet_NaN(), Vector2(150, 290));
    EXPECT_EQ(other.health, 20) << "no number, no damage";
    Hurt(other, HurtType::HARPOON_PULL, 1e30f, Vector2(150, 290));
    EXPECT_EQ(other.health, 0);
}

TEST_F(GlassWalls, TheCreatureSeesThroughWhileItTouchesAndAQuarterSecondAfter)
{
    GlassWall& wall = Wall(Vector2(100, 100), Vector2(420, 132));
    Creature();
    EXPECT_TRUE(Obscures(wall));
    auto& detector = wall.Detector(3);
    // The touch is sent by hand, so there is exactly one and no lasting contact keeps renewing the
    // timer.
    detector.EmitCollisionEvent(
        Zividuz::Physics::BodyCollision(&detector, &creature->allNodes[0]->Body(), Vector2(), Vector2()));
    EXPECT_FALSE(wall.isObscured);
    EXPECT_FALSE(Obscures(wall)) << "at once";
    // A quarter second is 15 steps. The checks at 14 and 16 leave out the step where rounding
    // decides.
    Step(14);
    EXPECT_FALSE(Obscures(wall));
    Step(2);
    EXPECT_TRUE(Obscures(wall)) << "0.25 s after the last touch";
}
