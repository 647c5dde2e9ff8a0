// The plain door: its kinds and locks, bodies, swing and sounds, what humans ask of it, the
// doorway, the creature's pull, knocks, vortex and breaking, its sound filter and wing curve.
#include "DeviceRoom.h"

#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/props/ObstacleConfig.h"
#include "gameplay/world/GameKinds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

using namespace MechanismTesting;
using Zividuz::Physics::CollisionMask;
using ::testing::ElementsAre;

namespace {

// One physics step in seconds: 180 steps are 3 s and 12 are 0.2 s, which is where the step counts
// in these tests come from.
constexpr float step = 1.0f / 60.0f;

// A character of a side that hears sounds.
struct Listener : Engine::GameObject {
    // The base class is told that this object can hear, and the side is kept as a plain number so
    // that a test can later give it a value outside the enumeration.
    explicit Listener(Zividuz::Gameplay::AffiliationType side)
        : GameObject(Engine::Interface::CAN_HEAR_SOUNDS), side(static_cast<uint32_t>(side))
    {
    }
    uint32_t get_Affiliation() override { return side; }
    void _Hearing_HearSound(Vector2 at, float intensity, Sounds::AISoundType type) override
    {
        heard.push_back({at, intensity, type});
    }
    struct Heard {
        Vector2 at;
        float intensity;
        Sounds::AISoundType type;
    };
    uint32_t side;
    std::vector<Heard> heard;
};

using Side = Zividuz::Gameplay::AffiliationType;

// Fixture that adds a creature's pull to the device room. A test steps the room itself, since
// pulling alone lets no time pass.
struct PlainDoors : DeviceRoom {
    // Pulls the wing through the grab, once per step, by the force along the opening direction.
    void Pull(PlainDoor& door, float force)
    {
        // Multiplying by the door's direction makes a positive force mean opening for either hinge
        // side: a left door has -1, so its pull points to the left. The release answer is ignored.
        bool release = false;
        door._Interactive_OnContinueInteraction(nullptr, door.Detector(0), Vector2(force * door.directionMultiplier, 0),
                                                release);
    }
    // Reads the body's own point and not the door's layout, so it shows where a detector really is
    // after the wing has moved.
    static Vector2 At(const PlainDoor& door, int i) { return door.Detector(i)->center->Position(); }
};

} // namespace

TEST(PlainDoorKinds, StrengthsPickTheirKindAndOthersTheGrating)
{
    // Strengths 1 to 4 and 0 are the known range here; -1 and 5 lie just outside it and must fall
    // back to the grating. The knock has a name of its own, since bars sound like brick and steel
    // like reinforced.
    const struct {
        int32_t strength;
        const char* kind;
        const char* knock;
    } rows[] = {{-1, "grating", "vent"}, {0, "grating", "vent"}, {1, "grating", "vent"}, {2, "wooden", "wood"},
                {3, "bars", "brick"},    {4, "steel", "reinforced"}, {5, "grating", "vent"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.strength);
        const PlainDoor::PlainDoorConfig& c = PlainDoor::ConfigFor(row.strength);
        const std::string k = row.kind;
        EXPECT_EQ(c.spriteOpenedLeft, "Objects/door_" + k + "_left");
        EXPECT_EQ(c.spriteOpenedRight, "Objects/door_" + k + "_right");
        EXPECT_EQ(c.spriteClosed, "Objects/door_" + k + "_closed");
        // The kind comes last in this name but in the middle of the others: bars give
        // "door_frame_bars" here and "door_bars_back_frame" below.
        EXPECT_EQ(c.spriteFrame, "Objects/door_frame_" + k);
        EXPECT_EQ(c.spriteFrameBack, "Objects/door_" + k + "_back_frame");
        EXPECT_EQ(c.spriteFrameHolderUp, "Objects/door_" + k + "_frame_holder_up");
        EXPECT_EQ(c.spriteFrameHolderDown, "Objects/door_" + k + "_frame_holder_down");
        EXPECT_EQ(c.knockSound, "sounds/demolition/obstacles/" + std::string(row.knock) + "_pound_strong");
        EXPECT_EQ(c.creakSound, "sounds/doors/door_creak_" + k);
        EXPECT_EQ(c.closeSound, "sounds/doors/door_close_" + k);
        EXPECT_EQ(c.shutSound, "sounds/doors/door_shut_" + k);
        EXPECT_EQ(c.lockSound, "sounds/doors/door_lock_" + k);
    }
    const PlainDoor::PlainDoorConfig fresh;
    EXPECT_EQ(fresh.spriteOpenedLeft, "Objects/door_grating_left") << "a new record is the grating kind";
    EXPECT_EQ(fresh.lockSound, "sounds/doors/door_lock_grating");
}

TEST_F(PlainDoors, TheBaseAndTheFourDetectorsSitAlongTheWingWithTheirMasks)
{
    PlainDoor& door = Door(1, Vector2(300, 176));
    auto* base = door.BaseBody();
    ASSERT_NE(base, nullptr);
    // The door's position is the top of the wing, so the base sits half of its 48 units lower, at
    // 176 + 24 = 200.
    EXPECT_EQ(base->center->Position(), Vector2(300, 200));
    EXPECT_EQ(base->radius, 16.0f);
    EXPECT_EQ(base->collisionFlags, CollisionMask::AI_INTERACTIVE);
    EXPECT_EQ(base->collideWith, CollisionMask::NONE);
    EXPECT_EQ(base->userData, &door);
    // The masks are compared as a whole, so one flag too many fails the test just as a missing one
    // does.
    const CollisionMask collideWith = CollisionMask::LEVEL_BLOCK | CollisionMask::LIGHT_BIOMASS | CollisionMask::CHARACTER |
                                      CollisionMask::RAGDOLL | CollisionMask::WATER_BLOCK | CollisionMask::DARK_BIOMASS |
                                      CollisionMask::PIPE_BLOCK | CollisionMask::COCOON;
    const CollisionMask closed = CollisionMask::STATIC_OBSTACLE | CollisionMask::INTERACTIVE | CollisionMask::AI_INTERACTIVE |
                                 CollisionMask::AI_OBSCURER | CollisionMask::MELEE_RECEIVER;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // The centres lie at 182, 194, 206 and 218. With a radius of 10 and a spacing of 12 the
        // circles overlap, so nothing slips between them along the wing.
        EXPECT_EQ(At(door, i), Vector2(300, 176 + 12.0f * i + 6));
        EXPECT_EQ(door.Detector(i)->radius, 10.0f);
        EXPECT_EQ(door.Detector(i)->collideWith, collideWith);
        EXPECT_EQ(door.Detector(i)->collisionFlags, closed);
        EXPECT_EQ(door.Detector(i)->sponge, 1.0f) << "closed";
    }
    // The opened wing (32 x 48) at the hinge, to the left for a left door, grown by 20.
    EXPECT_EQ(door.Box().minX, 280.0f);
    // For this right door the box runs from 300 - 20 to 300 + 32 + 20, and from 176 - 20 to 176 +
    // 48 + 20.
    EXPECT_EQ(door.Box().maxX, 352.0f);
    EXPECT_EQ(door.Box().minY, 156.0f);
    EXPECT_EQ(door.Box().maxY, 244.0f);
    PlainDoor& left = Door(1, Vector2(100, 176), true);
    // Mirrored at the hinge: 100 - 32 - 20 = 48 on the left and 100 + 20 = 120 on the right.
    EXPECT_EQ(left.Box().minX, 48.0f);
    EXPECT_EQ(left.Box().maxX, 120.0f);
    EXPECT_EQ(left.directionMultiplier, -1.0f);
}

TEST_F(PlainDoors, OpeningAndClosingSweepAtTheirSpeedWithoutOvershootAndMoveTheDetectors)
{
    PlainDoor& door = Door(1);
    // A force of 0 gives the slowest swing, 2 per second, so the full way takes half a second or
    // 30 steps.
    door.Open(nullptr, 0.0f);
    EXPECT_EQ(door.wingOffset->sweepSpeed, 2.0f);
    Step();
    EXPECT_FLOAT_EQ(door.Openness(), 2.0f * step);
    EXPECT_TRUE(door.isMovingBodies);
    EXPECT_FALSE(door.get_CanInteract()) << "the detectors are moving";
    // With the first step this makes 31, one more than the sweep needs. The result must be exactly
    // 1, which also guards against rounding past the end.
    Step(30);
    EXPECT_EQ(door.Openness(), 1.0f);
    Step();
    EXPECT_EQ(door.Openness(), 1.0f) << "no overshoot";
    // A fully opened wing shifts its detectors 24 units in the opening direction, while their
    // heights stay the same.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(At(door, i), Vector2(300 + 24, 176 + 12.0f * i + 6)) << i;
    // The flag falls only after a step in which nothing moved, so the creature can take hold again
    // one step after the wing has come to rest.
    Step();
    EXPECT_FALSE(door.isMovingBodies);
    EXPECT_TRUE(door.get_CanInteract());
    door.Close(nullptr, 1.0f, false);
    // The time for a full swing shrinks from 0.5 s at force 0 to 0.3 s at force 1, which is 3.33
    // per second. Twenty steps then cover 1.11 and are enough to close.
    EXPECT_NEAR(door.wingOffset->sweepSpeed, 1.0f / 0.3f, 1e-5f);
    Step(20);
    EXPECT_EQ(door.Openness(), 0.0f);

    PlainDoor& left = Door(1, Vector2(100, 176), true, true);
    Step(32);
    EXPECT_EQ(left.Openness(), 1.0f) << "a door read open swings open in its first steps";
    EXPECT_EQ(At(left, 2), Vector2(100 - 24, 176 + 30));
}

TEST_F(PlainDoors, TheDetectorsBlockAndHideOnlyWhileTheWingIsNearlyClosed)
{
    PlainDoor& door = Door(1);
    // Blocking still holds at exactly 0.2 and is gone at 0.5. Hiding lasts much longer: at 0.99
    // the wing still hides, and only at 1 does it stop.
    const struct {
        float openness;
        bool blocks, hides;
    } rows[] = {{0.1f, true, true}, {0.2f, true, true}, {0.5f, false, true}, {0.99f, false, true}, {1.0f, false, false}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.openness);
        // Current and target are set to the same value, so Update has nothing to sweep and the
        // row's openness is what the flags are worked out from.
        door.wingOffset->current = door.wingOffset->target = row.openness;
        door.interactionCooldown->Set();
        // No openness is ever -1, so Update must see a change and work out the flags again.
        door.oldWingOffset = -1;
        door.Update();
        for (int i = 0; i < 4; ++i) {
            const CollisionMask flags = door.Detector(i)->collisionFlags;
            EXPECT_EQ((flags & CollisionMask::STATIC_OBSTACLE) != CollisionMask::NONE, row.blocks);
            EXPECT_EQ((flags & CollisionMask::AI_OBSCURER) != CollisionMask::NONE, row.hides);
            EXPECT_TRUE((flags & CollisionMask::INTERACTIVE) != CollisionMask::NONE);
            // The sponge falls as the door opens: at 0.2 it is 0.8, and at 1 it is 0.
            EXPECT_FLOAT_EQ(door.Detector(i)->sponge, 1.0f - door.Openness());
        }
    }
}

TEST_F(PlainDoors, ASlowCloseClicksAFastOneSlamsALockedOneLocksAndEachSwingCreaksOnce)
{
    PlainDoor& door = Door(2);
    door.Open(nullptr, 0);
    // Forty steps are more than the 30 a swing at speed 2 needs, so sounds made at the end of the
    // swing are included.
    Step(40);
    EXPECT_THAT(ShotPaths(), ElementsAre("sounds/doors/door_creak_wooden")) << "one creak for the swing";
    const AIShot& creak = mech.ai.shots[0];
    EXPECT_EQ(creak.volume, 1.0f);
    EXPECT_EQ(creak.rangeScale, 0.2f);
    EXPECT_EQ(creak.type, Sounds::AISoundType::ENVIRONMENT);
    EXPECT_FALSE(creak.isSilent);
    EXPECT_EQ(mech.ai.sieves[0], &door.Sieve());
    door.Close(nullptr, 0, false);
    Step(40);
    // The closing swing adds a creak of its own and then the quiet end sound, because a speed of 2
    // lies below the limit of 2.5.
    EXPECT_THAT(ShotPaths(), ElementsAre("sounds/doors/door_creak_wooden", "sounds/doors/door_creak_wooden",
                                         "sounds/doors/door_close_wooden"));
    EXPECT_EQ(mech.ai.shots.back().rangeScale, 0.2f);

    mech.ai.shots.clear();
    door.Open(nullptr, 1);
    Step(40);
    door.Close(nullptr, 1, false);
    Step(40);
    // Two creaks and the slam. The sound at the end is chosen by the speed of the wing, so the
    // same door clicks or slams depending on the force.
    ASSERT_EQ(mech.ai.shots.size(), 3u);
    const AIShot& slam = mech.ai.shots.back();
    EXPECT_EQ(slam.path, "sounds/doors/door_shut_wooden") << "3.33 per second is above 2.5";
    EXPECT_EQ(slam.rangeScale, 1.0f);
    EXPECT_EQ(slam.type, Sounds::AISoundType::TERRIFYING);

    mech.ai.shots.clear();
    door.Open(nullptr, 1);
    Step(40);
    // The force is again 1, which slammed before. A closing that locks has its own sound, and that
    // choice comes before the one by speed.
    door.Close(nullptr, 1, true);
    // The lock is on from the call, while the wing still has to travel; its sound is heard once
    // the swing is over.
    EXPECT_TRUE(door.isLocked);
    Step(40);
    ASSERT_FALSE(mech.ai.shots.empty());
    EXPECT_EQ(mech.ai.shots.back().path, "sounds/doors/door_lock_wooden");
    EXPECT_EQ(mech.ai.shots.back().rangeScale, 0.2f);
    EXPECT_EQ(mech.ai.shots.back().type, Sounds::AISoundType::ENVIRONMENT);
}

TEST_F(PlainDoors, CloseWithALockOnADoorThatCannotBeLockedDoesNothing)
{
    PlainDoor& door = Door(2, Vector2(300, 176), false, true);
    door.canBeLocked = false;
    Step(40);
    // A marker that neither opening nor closing would choose. Finding it untouched shows that
    // Close gave up before it changed anything.
    door.wingOffset->sweepSpeed = 7.0f;
    door.Close(nullptr, 0, true);
    EXPECT_TRUE(door.isOpened);
    EXPECT_FALSE(door.isLocked);
    EXPECT_EQ(door.wingOffset->sweepSpeed, 7.0f);
    EXPECT_TRUE(door.aiInteractionCooldown->IsFinished()) << "no use was recorded";
    door.Close(nullptr, 0, false);
    EXPECT_FALSE(door.isOpened) << "without the lock it closes";
}

TEST_F(PlainDoors, WhatHumansAskFollowsTheLocksTheUserTheCooldownsAndTheDoorway)
{
    Listener guard(Side::HUMANS), other(Side::HUMANS);
    // The last argument asks for a lock. At strength 1 that closes the door to humans alone and
    // the creature can still swing it, unlike strength 2 further down, where the door is really
    // locked.
    PlainDoor& locked = Door(1, Vector2(300, 176), false, false, true);
    EXPECT_TRUE(locked.isLockedForAI);
    EXPECT_FALSE(locked.isLocked) << "a strength-1 lock keeps out the AI only";
    EXPECT_FALSE(locked.CanAIInteract(&guard));

    PlainDoor& door = Door(1, Vector2(100, 176));
    EXPECT_TRUE(door.CanAIInteract(&guard)) << "closed";
    // Opening makes the guard the door's user and starts the cooldown that keeps the others
    // waiting.
    door.Open(&guard, 0);
    EXPECT_TRUE(door.CanAIInteract(&guard)) << "its user, even during the cooldown";
    EXPECT_FALSE(door.CanAIInteract(&other)) << "the 3 s cooldown";
    // One step past the 180 of the cooldown. The user is forgotten in the same time, so nobody has
    // precedence any more.
    Step(181);
    EXPECT_TRUE(door.CanAIInteract(&other)) << "open, nothing in the doorway";
    EXPECT_EQ(door.User(), nullptr) << "forgotten after 3 s";
    // Set by hand in place of a body in the doorway. Until it runs out, humans, the creature and
    // the lock are all refused.
    door.obstacleTimer->Set();
    EXPECT_FALSE(door.CanAIInteract(&other)) << "something stands in the doorway";
    EXPECT_FALSE(door.get_CanInteract());
    EXPECT_FALSE(door.get_CanBeLocked());
    // Seven steps are about 0.117 s, enough for the doorway to count as clear again.
    Step(7);
    EXPECT_TRUE(door.get_CanBeLocked());
    door.isLocked = true;
    EXPECT_FALSE(door.get_CanBeLocked());
}

TEST_F(PlainDoors, TheSideDistanceIsZeroOnlyStrictlyInsideTheOpenWing)
{
    PlainDoor& door = Door(1, Vector2(300, 176));
    // The sign tells the side: +1 to the left of the hinge, -1 to the right. For a closed door
    // there is nothing between them, and the hinge itself counts as left.
    EXPECT_EQ(door.GetSideDistance(290), 1.0f);
    EXPECT_EQ(door.GetSideDistance(300), 1.0f) << "at the hinge";
    EXPECT_EQ(door.GetSideDistance(301), -1.0f);
    door.Open(nullptr, 0);
    Step(32);
    // Opened, the wing spans 300 to 324. Both ends still belong to their sides, so just the points
    // between them, such as 312, give 0.
    EXPECT_EQ(door.GetSideDistance(300), 1.0f);
    EXPECT_EQ(door.GetSideDistance(312), 0.0f);
    EXPECT_EQ(door.GetSideDistance(324), -1.0f);
}

TEST_F(PlainDoors, ABodyInTheDoorwayHoldsAPulledWingAndBouncesAClosingOneOpen)
{
    PlainDoor& door = Door(1, Vector2(300, 176), false, true);
    Step(32);
    // At x 310 the point is inside the open wing's span, which is what makes its side distance 0.
    Zividuz::Physics::PhysicalPoint point(Vector2(310, 200), 1, 1, 1);
    Zividuz::Physics::Bodies::SinglePointBody body(&world.physics, &point, 4, 1, false, 1);
    // The collision is raised by hand instead of being found by the physics, so the test does not
    // depend on where the bodies really touch.
    door.Detector(1)->EmitCollisionEvent(Zividuz::Physics::BodyCollision(door.Detector(1), &body, Vector2(), Vector2()));
    EXPECT_FALSE(door.obstacleTimer->IsFinished()) << "a body at side distance 0";
    Pull(door, -10.0f);
    // Makes sure the pull alone would have closed the door further. Otherwise an openness of 0.75
    // would prove nothing about the stop.
    ASSERT_LT(door.grabTrack.ScaledForce(), 0.75f);
    EXPECT_EQ(door.Openness(), 0.75f) << "the pulled wing stops at 0.75";
    Step(7);
    Pull(door, -10.0f);
    EXPECT_LT(door.Openness(), 0.75f) << "once the doorway is clear";

    PlainDoor& other = Door(1, Vector2(100, 176), false, true);
    Step(32);
    other.Close(nullptr, 0, false);
    // At 2 per second the wing closes by 0.667 in 20 steps and stands near 0.33, which the two
    // checks below confirm before the doorway is blocked.
    Step(20);
    ASSERT_GT(other.Openness(), 0.2f);
    ASSERT_LT(other.Openness(), 0.5f);
    other.obstacleTimer->Set();
    Step();
    EXPECT_TRUE(other.isOpened) << "bounced open";
    // From about 0.33 the wing needs some 20 steps back at that speed, so 30 are enough.
    Step(30);
    EXPECT_EQ(other.Openness(), 1.0f);
}

TEST_F(PlainDoors, PullingSetsTheOpennessAndTheSpeedAndReleaseSettlesAtTheNearerEnd)
{
    PlainDoor& door = Door(1);
    Pull(door, 10.0f);
    // The pull is turned into a scaled force, and that force is the openness itself, cut to the
    // range 0 to 1.
    const float f = door.grabTrack.ScaledForce();
    ASSERT_GT(f, 0.0f);
    EXPECT_EQ(door.Openness(), std::clamp(f, 0.0f, 1.0f));
    // The target follows the hand, so the wing stays where it was pulled and does not sweep on by
    // itself.
    EXPECT_EQ(door.wingOffset->target, door.Openness());
    // A stronger pull leaves a faster wing: a force of 0.5 gives 1 / 0.4 = 2.5 and a force of 1 or
    // more gives 3.33. The speed never falls below 2.
    EXPECT_NEAR(door.wingOffset->sweepSpeed, std::max(2.0f, 1.0f / (0.5f - 0.19999999f * std::min(f, 1.0f))), 1e-5f);
    door.Open(nullptr, 0);
    EXPECT_FALSE(door.isOpened) << "a human's Open waits 1 s after the creature's last pull";
    // Pulls until the wing is past 0.6, with a limit of 30 rounds so that a stuck door fails the
    // check below and does not hang the test.
    for (int i = 0; i < 30 && door.Openness() < 0.6f; ++i) {
        Pull(door, 10.0f);
        Step();
    }
    ASSERT_GT(door.Openness(), 0.5f);
    door._Interactive_OnStopInteraction(nullptr, door.Detector(0));
    EXPECT_TRUE(door.isOpened) << "released above half open";
    EXPECT_EQ(door.wingOffset->target, 1.0f);
    // Set by hand to just below the middle. The door counts as opened at this point, so the
    // release has to turn it round.
    door.wingOffset->current = 0.4f;
    door._Interactive_OnStopInteraction(nullptr, door.Detector(0));
    EXPECT_FALSE(door.isOpened) << "an open door released below half closes";
    // One step more than the second for which a human has to wait after the creature let go.
    Step(61);
    door.Open(nullptr, 0);
    EXPECT_TRUE(door.isOpened) << "the cooldown has passed";
}

TEST_F(PlainDoors, ALockedDoorDoesNotSwingAndAWeakOneTearsOffAPullTooHard)
{
    PlainDoor& locked = Door(2, Vector2(100, 176), false, false, true);
    ASSERT_TRUE(locked.isLocked);
    // Hard pulls in the opening direction, repeated with steps between them, so neither the
    // strength nor the number of pulls may move a locked wing.
    for (int i = 0; i < 20; ++i) {
        Pull(locked, 100.0f);
        Step();
    }
    EXPECT_EQ(locked.Openness(), 0.0f);
    EXPECT_FALSE(locked.isDemolished) << "strength 2 never tears off";

    PlainDoor& weak = Door(1, Vector2(300, 176));
    // The door is closed and this pull presses it further shut, so no openness can take up the
    // force. The two pulls lie on either side of the tearing limit of 2.
    Pull(weak, -60.0f);
    EXPECT_FALSE(weak.isDemolished) << "a yank of 1.92 holds";
    Step();
    Pull(weak, -70.0f);
    EXPECT_TRUE(weak.isDemolished) << "a yank beyond 2 that does not fit tears a grating door off";
    // The same pull that tore off the grating, which leaves the strength as the one difference.
    PlainDoor& wooden = Door(2, Vector2(200, 176));
    Pull(wooden, -70.0f);
    EXPECT_FALSE(wooden.isDemolished) << "wood holds";
}

TEST_F(PlainDoors, ADashBreaksTheDoorsItsLevelReachesAndKnocksOnTheOthers)
{
    Creature(0);
    Dashing(true);
    // Dash level 0 breaks strengths 0 and 1, and each level above it adds one strength. The rows
    // test both sides of each step: level 1 breaks 2 but not 3, level 2 breaks 3 but not 4.
    const struct {
        int32_t strength, dash;
        bool breaks;
    } rows[] = {{0, 0, true}, {1, 0, true}, {2, 0, false}, {2, 1, true}, {3, 1, false},
                {3, 2, true}, {4, 2, false}, {4, 3, true}};
    float x = 40;
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.strength << " at dash " << row.dash);
        // The level is written straight into the creature's table, so one creature serves for all
        // the rows.
        creature->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::DASH)] = row.dash;
        // Each door stands 60 units further right than the one before, so that they do not share a
        // place.
        PlainDoor& door = Door(row.strength, Vector2(x += 60, 100));
        mech.ai.shots.clear();
        // The limit of 3 is strict. This strike neither breaks the door nor knocks, because just
        // one shot is expected after the second strike.
        Strike(*door.Detector(2), Vector2(3.0f, 0));
        EXPECT_FALSE(door.isDemolished) << "not faster than 3";
        Strike(*door.Detector(2), Vector2(4.0f, 0));
        EXPECT_EQ(door.isDemolished, row.breaks);
        if (!row.breaks) {
            ASSERT_EQ(mech.ai.shots.size(), 1u);
            EXPECT_EQ(mech.ai.shots[0].path, door.Config().knockSound);
            EXPECT_EQ(mech.ai.shots[0].volume, 0.6f);
            EXPECT_EQ(mech.ai.shots[0].rangeScale, 0.4f);
            EXPECT_EQ(mech.ai.shots[0].type, Sounds::AISoundType::TERRIFYING);
            // The knock comes from the body that was struck and not from the middle of the door.
            EXPECT_EQ(mech.ai.shots[0].position, At(door, 2));
            // No step lies between the strikes, so this faster one falls within the 0.2 s and must
            // stay silent.
            Strike(*door.Detector(2), Vector2(9.0f, 0));
            EXPECT_EQ(mech.ai.shots.size(), 1u) << "at most one knock per 0.2 s";
        }
    }
    Dashing(false);
    // Strength 0 breaks at any dash level, and a speed of 20 is far above the limit. What is
    // missing is the dash itself.
    PlainDoor& calm = Door(0, Vector2(x + 60, 100));
    Strike(*calm.Detector(0), Vector2(20, 0));
    EXPECT_FALSE(calm.isDemolished) << "no damaging skill";
}

TEST_F(PlainDoors, TheVortexBreaksByItsOwnLevel)
{
    // Dash level 3 and vortex level 1. The dash would be enough for bars and the vortex is not, so
    // the two doors show which level is used.
    Creature(3, 1);
    PlainDoor& wooden = Door(2, Vector2(100, 100));
    PlainDoor& bars = Door(3, Vector2(200, 100));
    wooden.UnattachByTentacleVortex(*creature, Vector2(50, 0), *wooden.Detector(1));
    EXPECT_TRUE(wooden.isDemolished) << "vortex level 1 breaks wood";
    bars.UnattachByTentacleVortex(*creature, Vector2(50, 0), *bars.Detector(1));
    EXPECT_FALSE(bars.isDemolished) << "the dash's level 3 does not count";
    // Just the bars knock. The wooden door that broke sends no sound to the AI.
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    EXPECT_EQ(mech.ai.shots[0].path, "sounds/demolition/obstacles/brick_pound_strong");
}

TEST_F(PlainDoors, ADemolishedDoorLeavesALooseWingAndOnlyItsFrame)
{
    PlainDoor& door = Door(3, Vector2(300, 176), true);
    // Two kinds of harm with 100 do nothing, and an explosion with 1 is enough: the kind decides,
    // not the amount.
    door._Hurtable_Hurt(Zividuz::Engine::HurtType::MACHINE_GUN, nullptr, 100, Vector2(), Vector2(), nullptr);
    door._Hurtable_Hurt(Zividuz::Engine::HurtType::FLAME, nullptr, 100, Vector2(), Vector2(), nullptr);
    EXPECT_FALSE(door.isDemolished) << "only an explosion";
    EXPECT_TRUE(door.AreBodiesInSimulation());
    door._Hurtable_Hurt(Zividuz::Engine::HurtType::EXPLOSION, nullptr, 1, Vector2(5, -3), Vector2(), door.Detector(1));
    EXPECT_TRUE(door.isDemolished);
    EXPECT_TRUE(door.get__Hurtable_IsDead());
    EXPECT_TRUE(door.get__Hurtable_IsStunned());
    EXPECT_FALSE(door.AreBodiesInSimulation());
    // The wing goes to the chamber as an object of its own, and the recording list owns it. The
    // door keeps a pointer to it.
    ASSERT_EQ(mech.added.size(), 1u);
    auto* wing = dynamic_cast<Objects::Obstacle*>(mech.added[0].second.get());
    ASSERT_NE(wing, nullptr);
    EXPECT_EQ(wing, door.DemolishedWing());
    // A left wing is 32 wide and ends at the hinge, so its middle lies at 300 - 16 = 284. The
    // height is the door's own top.
    EXPECT_EQ(wing->startPosition, Vector2(284, 176));
    EXPECT_EQ(wing->width, 32);
    EXPECT_EQ(wing->height, 48);
    EXPECT_TRUE(wing->IsTornOff()) << "torn off at the struck body";
    // All three states of the wing share one picture, so damage does not change how it looks.
    EXPECT_EQ(wing->config->spriteNormal, "Objects/door_bars_left");
    EXPECT_EQ(wing->config->spriteDamaged, "Objects/door_bars_left");
    EXPECT_EQ(wing->config->spriteDemolished, "Objects/door_bars_left");
    EXPECT_EQ(wing->config->marginSizeX, 0);
    EXPECT_EQ(wing->config->minDeformation, 0.5f);
    EXPECT_EQ(wing->config->maxDeformation, 1.5f);
    // A second blow must not create another wing, however strong it is.
    door.Destroy(door.Detector(0), Vector2(100, 0));
    EXPECT_EQ(mech.added.size(), 1u) << "once";
    // Updates go on for a broken door, and none of them may put its bodies back into the physics.
    Step(5);
    EXPECT_FALSE(door.AreBodiesInSimulation());
}

TEST_F(PlainDoors, ListenersInTheWingHearItWhileItSwings)
{
    PlainDoor& door = Door(1);
    Listener guard(Side::HUMANS);
    // Half open is set by hand, which makes the wing count as swinging without a step.
    door.wingOffset->current = 0.5f;
    const auto touch = [&] {
        // The door's own base body plays the listener's body: the event names it as the other
        // side, and its user data decides who is told.
        door.Detector(0)->EmitCollisionEvent(Zividuz::Physics::BodyCollision(door.Detector(0), door.BaseBody(), Vector2(),
                                                                            Vector2()));
    };
    door.BaseBody()->userData = &guard;
    touch();
    ASSERT_EQ(guard.heard.size(), 1u);
    EXPECT_EQ(guard.heard[0].type, Sounds::AISoundType::ENVIRONMENT);
    EXPECT_EQ(guard.heard[0].intensity, 1.0f);
    touch();
    EXPECT_EQ(guard.heard.size(), 1u) << "at most once per 0.2 s";
    // Thirteen steps are 0.217 s, just past the pause of 0.2 s between two sounds to a listener.
    Step(13);
    // Set after the steps, so that it has not run down again. With it the same touch counts as the
    // creature's doing and frightens the guard.
    door.interactionCooldown->Set();
    // The steps let the wing move on toward its target, so the half open position has to be set
    // again.
    door.wingOffset->current = 0.5f;
    touch();
    ASSERT_EQ(guard.heard.size(), 2u);
    EXPECT_EQ(guard.heard[1].type, Sounds::AISoundType::TERRIFYING) << "the creature handles the wing";
    Step(13);
    door.wingOffset->current = 0.95f;
    touch();
    EXPECT_EQ(guard.heard.size(), 2u) << "nearly open";
    // The guard lives only as long as this test function, while the door belongs to the fixture.
    // Without this the body would keep a pointer to an object that is gone.
    door.BaseBody()->userData = &door;
}

TEST_F(PlainDoors, TheSieveHidesTheUserAndPassesItsEnemies)
{
    PlainDoor& door = Door(1);
    Listener guard(Side::HUMANS), colleague(Side::HUMANS), monster(Side::MONSTERS), odd(Side::HUMANS);
    // The side is changed after construction to a number that no member of the enumeration used
    // here has.
    odd.side = 99;
    PlainDoor::SoundSieve& sieve = door.Sieve();
    // A null listener is answered with no and is not looked into.
    EXPECT_FALSE(sieve.CanObjectHearSound(nullptr));
    EXPECT_TRUE(sieve.CanObjectHearSound(&guard)) << "nobody uses the door";
    door.Open(&guard, 0);
    EXPECT_FALSE(sieve.CanObjectHearSound(&guard)) << "the user itself";
    // The expected answer is taken from the game's own table, with the user's side first, so this
    // test follows the table when relations change.
    EXPECT_EQ(sieve.CanObjectHearSound(&colleague), Zividuz::Gameplay::Affiliations::IsAggressive(Side::HUMANS, Side::HUMANS));
    EXPECT_EQ(sieve.CanObjectHearSound(&monster), Zividuz::Gameplay::Affiliations::IsAggressive(Side::HUMANS, Side::MONSTERS));
    EXPECT_FALSE(sieve.CanObjectHearSound(&odd)) << "a side outside the table";
    // Once the user is forgotten there is no side to compare with, and the sieve lets everyone
    // hear again, as before the door was used.
    Step(181);
    EXPECT_TRUE(sieve.CanObjectHearSound(&colleague)) << "the user is forgotten after 3 s";
}

TEST_F(PlainDoors, TheWingCurveFollowsTheOpennessNotTheTime)
{
    PlainDoor& door = Door(1);
    // The first vector is the value for an open wing and the second for a closed one.
    const PlainDoor::ReactiveDoorState curve(&door, Vector2(16, 25), Vector2(0, 24), 7.0f);
    // Between the ends the value is mixed evenly: at 0.5 x is half of 16 and y is halfway from 24
    // to 25. Below 0 and above 1 it stays at the nearer end.
    const struct {
        float openness;
        Vector2 value;
    } rows[] = {{-0.5f, Vector2(0, 24)}, {0.0f, Vector2(0, 24)}, {0.5f, Vector2(8, 24.5f)}, {1.0f, Vector2(16, 25)},
                {1.5f, Vector2(16, 25)}};
    for (const auto& row : rows) {
        // No step is run between the rows, so the change in the value can come from the openness
        // alone.
        door.wingOffset->current = row.openness;
        EXPECT_EQ(curve.GetValue(), row.value) << row.openness;
    }
}

TEST_F(PlainDoors, TheGamesVictimKindsHandTheVortexToAnExactPlainDoor)
{
    Creature(0, 0);
    Zividuz::Gameplay::GameVictimKinds kinds;
    PlainDoor& grating = Door(1, Vector2(100, 100));
    PlainDoor& wooden = Door(2, Vector2(200, 100));
    EXPECT_TRUE(kinds.UnattachByTentacleVortex(grating, *creature, Vector2(-50, 0), *grating.Detector(0)));
    EXPECT_TRUE(grating.isDemolished) << "vortex level 0 breaks a grating door";
    // The answer is true although the door holds. It tells that the object was handled as a door,
    // not that it broke.
    EXPECT_TRUE(kinds.UnattachByTentacleVortex(wooden, *creature, Vector2(-50, 0), *wooden.Detector(0)));
    EXPECT_FALSE(wooden.isDemolished);
    ASSERT_EQ(mech.ai.shots.size(), 1u);
    EXPECT_EQ(mech.ai.shots[0].path, "sounds/demolition/obstacles/wood_pound_strong");
    Listener stranger(Side::HUMANS);
    // The body belongs to a door, but the object does not, and the object is what decides: the
    // call leaves it alone and says so.
    EXPECT_FALSE(kinds.UnattachByTentacleVortex(stranger, *creature, Vector2(-50, 0), *wooden.Detector(0)));
}
