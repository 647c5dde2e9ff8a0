// Jammers and their receivers over the headless creature room: the jammer's body, its one-way
// smash and the sweep over the active receivers of its channel, its beams, holding and carrying;
// the receivers' guards (pooled ones included), their output, bypass flash and links; and the
// records of both.
#include "PowerWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "engine/camera/CameraSweep.h"
#include "gameplay/objects/mechanisms/Jammer.h"
#include "gameplay/objects/mechanisms/JammerReceiver.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <string>
#include <vector>

using namespace MechanismTesting;
using Zividuz::Engine::HurtType;
using Zividuz::Engine::Interface;
using Objects::Jammer;
using Objects::JammerReceiver;
namespace Saves = Zividuz::Saves;
namespace Physics = Zividuz::Physics;

namespace {

// Runs jammers and receivers together in the headless room and follows a smash from the hurt call,
// through the recorded camera sweep, to the receivers' bypass. No camera plays the sweeps here:
// the room records the points, and a test moves the sweep on by notifying its event itself.
// Receivers can also sweep on their own once the guards they observe are gone. Drawing is checked
// by counting queued quads and lights, so tests compare counts before and after a draw. Both kinds
// of object are also saved, loaded and used again.
struct Guard : Engine::GameObject {
    explicit Guard(Vector2 at = Vector2(), uint32_t capabilities = Interface::HURTABLE | Interface::FOLLOWABLE)
        : GameObject(capabilities), at(at)
    {
    }
    bool get__Hurtable_IsDead() override { return dead; }
    Vector2 _Followable_JammerPosition(float) override { return at; }
    Vector2 at;
    bool dead = false;
};

// Keeps each line printed to the console, so a test can check an error by its text.
struct Lines : Zividuz::Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

// Holds the receivers and jammers of a test and one system for the jammers. The receivers are
// declared first, so they outlive the jammers, whose target lists hold pointers to them.
struct Jammers : PowerRoom {
    std::vector<Engine::Owned<JammerReceiver>> receivers;
    std::vector<Engine::Owned<Jammer>> jammers;
    Objects::JammerSystem system;

    void SetUp() override
    {
        PowerRoom::SetUp();
        // With their sprites on the fixture's own sheet, the draws of jammers and receivers can be
        // counted in its vertex queue.
        for (const char* name : {"Objects/jammer", "Objects/jammer_antenna", "Objects/jammer_antenna_glow",
                                 "Objects/jammer_light", "Objects/jammer_glow", "Objects/jammer_receiver",
                                 "Objects/jammer_link", "Objects/jammer_receiver_antenna",
                                 "Objects/jammer_receiver_control_light", "Objects/jammer_receiver_control_light_glow"})
            world.Sprites(name).SetSpriteSheet(&sheet);
    }
    void TearDown() override
    {
        // The jammers go before the room they were made in is torn down.
        jammers.clear();
        PowerRoom::TearDown();
    }
    JammerReceiver& MakeReceiver(Vector2 at, int32_t mode = 0, bool enabled = true)
    {
        receivers.push_back(Engine::MakeOwned<JammerReceiver>());
        return receivers.back()->Initialize(mech, at, mode, enabled);
    }
    Jammer& MakeJammer(Vector2 at = Vector2(150, 200), int32_t mode = 0)
    {
        jammers.push_back(Engine::MakeOwned<Jammer>());
        Jammer& jammer = jammers.back()->Initialize(mech, at, mode);
        // Joining the system lets PostLevelLoad wake the jammer and lets a save of the system
        // reach it.
        system.Add(static_cast<Engine::GameObject&>(jammer));
        return jammer;
    }
    // A sprite is one quad of four vertices. The queue is not emptied between draws, so the number
    // means something just as a difference.
    std::size_t Sprites() const { return sheet.QueuedVertices().size() / 4; }
    // Without lighting the count stays 0, which is why tests that expect a light check
    // world.Lighting() first.
    std::size_t Lights() { return world.Lighting() ? world.Lighting()->QueuedLights().size() : 0; }
    // Adds up the particles of one kind over the bursts so far, not the number of bursts. The
    // parameter hides the fixture's jammer system of the same name.
    int32_t Count(Objects::IMechanismWorld::Particles system) const
    {
        int32_t n = 0;
        for (const MechanismBurst& b : mech.bursts)
            n += b.system == system ? b.count : 0;
        return n;
    }
};

// The balls lie 8 px to each side of the given position, 150 - 8 = 142 and 150 + 8 = 158, which
// gives the joint its 16 px. Both bodies stay undynamic until the system's PostLevelLoad, so a
// jammer made without that call does not move.
TEST_F(Jammers, TwoBallsOnASpringyJointLieStillUntilTheSystemWakesThem)
{
    Jammer& jammer = MakeJammer(Vector2(150, 200));
    EXPECT_EQ(jammer.CenterA()->Position(), Vector2(142, 200));
    EXPECT_EQ(jammer.CenterB()->Position(), Vector2(158, 200));
    EXPECT_EQ(jammer.CenterA()->mass, 1.0f);
    EXPECT_FLOAT_EQ(jammer.Joint()->Distance(), 16.0f);
    EXPECT_FLOAT_EQ(jammer.Joint()->hardness, 0.7f);
    EXPECT_EQ(jammer.BodyA()->grabImportance, Physics::GrabPriority::USEFUL);
    EXPECT_EQ(jammer.BodyA()->collisionFlags, Physics::CollisionMask::PUZZLE_ITEMS | Physics::CollisionMask::VERLET_OPAQUE);
    EXPECT_EQ(jammer.BodyB()->userData, &jammer);
    EXPECT_FALSE(jammer.BodyA()->IsDynamic());
    EXPECT_FALSE(jammer.BodyB()->IsDynamic());
    EXPECT_EQ(jammer.System(), &system);
    EXPECT_FALSE(jammer.IsDevourable()) << "the creature cannot swallow it";
    system.PostLevelLoad();
    EXPECT_TRUE(jammer.BodyA()->IsDynamic());
    EXPECT_TRUE(jammer.BodyB()->IsDynamic());
    EXPECT_EQ(Jammer::ModeColor(2), Framework::Color(51, 127, 255, 255));
    EXPECT_EQ(Jammer::ModeColor(1), Framework::Color(255, 165, 0, 255));
    EXPECT_EQ(Jammer::ModeColor(4), Framework::Color::White()) << "a script's channel reads no colour past the table";
}

// The type of the hurt decides, not the amount: 100 of another type is absorbed without effect,
// while 1 of MELEE smashes. The bursts appear where the blow landed, (151, 199), and not at the
// jammer's centre. The state goes one way, so a second blow adds neither bursts nor a sweep.
TEST_F(Jammers, OnlyAMeleeStrikeOrAHarpoonPullSmashesItAndOnlyOnce)
{
    Jammer& jammer = MakeJammer();
    for (const HurtType other : {HurtType::COLLISION, HurtType::MELEE_FORCED, HurtType::INSTAKILL_GRID}) {
        EXPECT_TRUE(jammer._Hurtable_AbsorbsDamage(other, nullptr));
        jammer._Hurtable_Hurt(other, nullptr, 100, Vector2(), Vector2(150, 200), nullptr);
    }
    EXPECT_FALSE(jammer.IsDestroyed());
    EXPECT_TRUE(mech.bursts.empty());
    jammer._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, Vector2(), Vector2(151, 199), nullptr);
    EXPECT_TRUE(jammer.IsDestroyed());
    EXPECT_TRUE(jammer.get__Hurtable_IsDead());
    EXPECT_TRUE(jammer.get__Hurtable_IsStunned());
    ASSERT_EQ(mech.bursts.size(), 2u);
    EXPECT_EQ(mech.bursts[0].count, 40);
    EXPECT_EQ(mech.bursts[0].speed, 2.0f);
    EXPECT_EQ(mech.bursts[0].position, Vector2(151, 199));
    EXPECT_EQ(mech.bursts[1].count, 4);
    EXPECT_EQ(mech.bursts[1].speed, 0.1f);
    EXPECT_EQ(mech.bursts[1].color, Framework::Color(51, 51, 51, 255));
    ASSERT_EQ(mech.plain.size(), 1u);
    EXPECT_EQ(mech.plain[0].path, "sounds/sentry_drone/death");
    EXPECT_EQ(mech.sweeps.size(), 1u);
    jammer._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, Vector2(), Vector2(150, 200), nullptr);
    EXPECT_EQ(mech.bursts.size(), 2u) << "a second smash does nothing";
    EXPECT_EQ(mech.sweeps.size(), 1u);

    Jammer& pulled = MakeJammer(Vector2(300, 200));
    pulled._Hurtable_Hurt(HurtType::HARPOON_PULL, nullptr, 1, Vector2(), Vector2(300, 200), nullptr);
    EXPECT_TRUE(pulled.IsDestroyed());
}

// Three receivers match the channel and have power. The unpowered one and the one on channel 1 are
// passed over, and the order is the one in which the receivers were made.
TEST_F(Jammers, TheSweepStopsAtEachActiveReceiverOfItsChannelAndBypassesThemInTurn)
{
    JammerReceiver& a = MakeReceiver(Vector2(40, 40));
    JammerReceiver& unpowered = MakeReceiver(Vector2(80, 40), 0, false);
    JammerReceiver& b = MakeReceiver(Vector2(300, 40));
    JammerReceiver& otherChannel = MakeReceiver(Vector2(200, 40), 1);
    JammerReceiver& c = MakeReceiver(Vector2(460, 60));
    // The view is moved far away to tell the two lists apart: beam targets depend on what is in
    // view, the receivers of a sweep do not.
    world.view = Engine::AABB(9000, 9000, 9100, 9100);
    Jammer& jammer = MakeJammer();
    jammer.Update();
    EXPECT_TRUE(jammer.BeamTargets().empty()) << "out of view it keeps no beam targets";
    jammer._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, Vector2(), Vector2(150, 200), nullptr);
    EXPECT_EQ(jammer.SweepReceivers(), (std::vector<JammerReceiver*>{&a, &b, &c})) << "the whole level, in its order";
    EXPECT_EQ(jammer.Sweep().flags, 7) << "AI paused, controls off, the creature unhurt";
    ASSERT_EQ(mech.sweeps.size(), 1u);
    const std::vector<Engine::SweepPoint>& points = mech.sweeps[0];
    // A receiver takes three points of one second each: one that moves to it, one that carries the
    // event, and one that still targets it. Three receivers make 3 * 3 = 9, and receiver i owns
    // the points from 3 * i to 3 * i + 2.
    ASSERT_EQ(points.size(), 9u);
    for (std::size_t i = 0; i < 3; ++i) {
        const Vector2 at = jammer.SweepReceivers()[i]->get_Position();
        EXPECT_TRUE(points[3 * i].hasTarget);
        EXPECT_EQ(points[3 * i].target, at);
        EXPECT_EQ(points[3 * i + 1].sweepEvent, jammer.SweepEvent());
        EXPECT_EQ(points[3 * i + 2].target, at);
        for (std::size_t k = 0; k < 3; ++k)
            EXPECT_EQ(points[3 * i + k].time, 1.0f);
    }
    // A notification bypasses the receiver at the current progress and moves the progress on by
    // one, so the order of the list is the order of the bypasses.
    jammer.SweepEvent()->Notify();
    EXPECT_TRUE(a.IsBypassed());
    EXPECT_FALSE(b.IsBypassed());
    jammer.SweepEvent()->Notify();
    EXPECT_TRUE(b.IsBypassed());
    EXPECT_FALSE(c.IsBypassed());
    jammer.SweepEvent()->Notify();
    EXPECT_TRUE(c.IsBypassed());
    // The list is emptied with the last bypass, but the progress stays at 3. A further
    // notification finds nothing to do and must not count on.
    EXPECT_TRUE(jammer.SweepReceivers().empty());
    EXPECT_EQ(jammer.SweepProgress(), 3);
    EXPECT_FALSE(unpowered.IsBypassed());
    EXPECT_FALSE(otherChannel.IsBypassed());
    jammer.SweepEvent()->Notify();
    EXPECT_EQ(jammer.SweepProgress(), 3);
}

TEST_F(Jammers, WithNoActiveReceiverTheSmashStillPlaysTheWayBack)
{
    // This receiver is on the jammer's channel, so it is left out for its missing power alone. The
    // sweep is still handed over, with no points in it.
    MakeReceiver(Vector2(40, 40), 0, false);
    Jammer& jammer = MakeJammer();
    jammer._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, Vector2(), Vector2(150, 200), nullptr);
    ASSERT_EQ(mech.sweeps.size(), 1u) << "the camera adds the return with controls off";
    EXPECT_TRUE(mech.sweeps[0].empty());
}

// Beams go to the two powered receivers on channel 0; the third is on channel 2 and gets none. The
// target list is rebuilt by Update and read by Draw, so a change in power or view shows after the
// next Update.
TEST_F(Jammers, InViewItBeamsAtEachActiveReceiverAndGlowsOnEveryFourthStep)
{
    JammerReceiver& a = MakeReceiver(Vector2(40, 40));
    MakeReceiver(Vector2(300, 40));
    MakeReceiver(Vector2(460, 60), 2);
    Jammer& jammer = MakeJammer(Vector2(150, 200));
    jammer.Update();
    ASSERT_EQ(jammer.BeamTargets().size(), 2u);
    // The frame number picks the case. Frame 8 divides by four and draws seven sprites at light
    // intensity 0.8; frame 9 does not, and draws five at 0.7.
    for (const auto& [frame, sprites, intensity] : {std::tuple{8, 2 + 2 + 1 + 2, 0.8f}, std::tuple{9, 2 + 1 + 2, 0.7f}}) {
        world.host.frame = static_cast<uint64_t>(frame);
        const std::size_t before = Sprites(), lights = Lights();
        jammer.Draw(1.0f);
        EXPECT_EQ(Sprites() - before, static_cast<std::size_t>(sprites)) << frame;
        if (world.Lighting()) {
            EXPECT_EQ(Lights() - lights, 1u);
            EXPECT_FLOAT_EQ(jammer.Light()->intensity, intensity);
        }
    }
    // The first antenna points from the jammer at its receiver: its quad lies toward a.
    world.host.frame = 9;
    const std::size_t before = sheet.QueuedVertices().size();
    jammer.Draw(1.0f);
    const auto& v = sheet.QueuedVertices();
    const auto at = [&](std::size_t i) { return Vector2(v[i].Position.X, v[i].Position.Y); };
    // The new quad starts at the old vertex count, as the antennas are queued first. The loop
    // finds its corner nearest to a, and that corner must be closer to a than the middle of the
    // jammer is.
    Vector2 tip = at(before);
    for (std::size_t i = before; i < before + 4; ++i)
        if (Vector2::Distance(at(i), a.get_Position()) < Vector2::Distance(tip, a.get_Position()))
            tip = at(i);
    EXPECT_LT(Vector2::Distance(tip, a.get_Position()), Vector2::Distance(jammer.MidPosition(), a.get_Position()));

    a.Filter()->SetInput(0);
    jammer.Update();
    EXPECT_EQ(jammer.BeamTargets().size(), 1u) << "an unpowered receiver gets no beam";
    world.view = Engine::AABB(9000, 9000, 9100, 9100);
    jammer.Update();
    EXPECT_TRUE(jammer.BeamTargets().empty());
    const std::size_t hidden = Sprites();
    jammer.Draw(1.0f);
    EXPECT_EQ(Sprites(), hidden) << "out of view it draws nothing";
}

// Being smashed ends the beams, the glow and the light, but not the physical object: the bodies
// stay and a hold still returns the ball that was grabbed.
TEST_F(Jammers, ASmashedJammerShowsOnlyItsBodyAndCanStillBeHeld)
{
    MakeReceiver(Vector2(40, 40));
    Jammer& jammer = MakeJammer(Vector2(150, 200));
    system.PostLevelLoad();
    jammer._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, Vector2(), Vector2(150, 200), nullptr);
    jammer.Update();
    const std::size_t before = Sprites(), lights = Lights();
    // Frame 8 is one on which a whole jammer draws its extra glow, so a single sprite here shows
    // that the smash suppresses that too.
    world.host.frame = 8;
    jammer.Draw(1.0f);
    EXPECT_EQ(Sprites() - before, 1u);
    EXPECT_EQ(Lights(), lights);
    EXPECT_EQ(jammer._Holdable_Hold(jammer.BodyB(), nullptr, Vector2(100, 160), Vector2(1, 0), Engine::HoldType{}, 0.1f),
              jammer.BodyB());
}

// A smoothness of -1 stands for the jammer's own values, 0.02 for the grabbed ball and 0.01 for
// the other. The grabbed ball heads for the hand: (-42, -50) * 0.02 gives (-0.84, -1). The other
// heads for a point 16 px from the hand along the angle, (100, 166): (-58, -34) * 0.01 gives
// (-0.58, -0.34).
TEST_F(Jammers, HoldingWithSmoothnessMinusOneSteersTheGrabbedBallTwiceAsHardAsTheOther)
{
    Jammer& jammer = MakeJammer(Vector2(150, 200));
    system.PostLevelLoad();
    const Vector2 hand(100, 150), angle(0, 1);
    EXPECT_EQ(jammer._Holdable_Hold(jammer.BodyA(), nullptr, hand, angle, Engine::HoldType{}, -1), jammer.BodyA());
    // From rest, a hold further than 10 px sets the velocity to the distance times the smoothness.
    const Vector2 toHand = hand - Vector2(142, 200), toOther = hand + angle * 16.0f - Vector2(158, 200);
    EXPECT_NEAR(jammer.CenterA()->Velocity().X, toHand.X * 0.02f, 1e-4f);
    EXPECT_NEAR(jammer.CenterA()->Velocity().Y, toHand.Y * 0.02f, 1e-4f);
    EXPECT_NEAR(jammer.CenterB()->Velocity().X, toOther.X * 0.01f, 1e-4f);
    EXPECT_NEAR(jammer.CenterB()->Velocity().Y, toOther.Y * 0.01f, 1e-4f);
}

// Storing takes the jammer out of its system and switches both bodies off, so nothing steps or
// collides with it while it is carried. The drop lays the balls out level again, 8 px to each side
// of the drop point, whatever pose they had before.
TEST_F(Jammers, ACarrierStoresItOutOfTheWorldAndDropsItBackLevelAndMoving)
{
    Jammer& jammer = MakeJammer(Vector2(150, 200));
    // The bodies are made dynamic first, so that the checks after the store see a real change.
    system.PostLevelLoad();
    jammer._Droppable_BeforeStore();
    EXPECT_TRUE(system.entities.empty());
    EXPECT_FALSE(jammer.BodyA()->IsActive());
    EXPECT_FALSE(jammer.BodyB()->IsDynamic());
    jammer._Droppable_BeforeDrop(Vector2(300, 100));
    EXPECT_EQ(jammer.CenterA()->Position(), Vector2(292, 100));
    EXPECT_EQ(jammer.CenterB()->Position(), Vector2(308, 100));
    EXPECT_TRUE(jammer.BodyA()->IsDynamic());
    EXPECT_TRUE(jammer.BodyB()->IsActive());
}

TEST_F(Jammers, AHitAtSpeedGoesToTheWorldsCollisionDamageWithTheJammerAsAggressor)
{
    Jammer& jammer = MakeJammer(Vector2(150, 200));
    Physics::PhysicalPoint point(Vector2(166, 200), Vector2(), 1.0f, 1.0f, 0.0f);
    Physics::Bodies::SinglePointBody other(&world.physics, &point, 4.0f, 1.0f, true, 1.0f);
    // The collision is built by hand and sent through ball B's own event, with no physics step.
    // This shows that the jammer listens to its bodies and passes the velocity difference on
    // unchanged, naming itself as the aggressor and the other body as the target.
    jammer.BodyB()->EmitCollisionEvent(Physics::BodyCollision(jammer.BodyB(), &other, Vector2(-9, 0), Vector2(8, 0)));
    ASSERT_EQ(mech.obstacles.hurts.size(), 1u);
    EXPECT_EQ(mech.obstacles.hurts[0].aggressor, &jammer);
    EXPECT_EQ(mech.obstacles.hurts[0].target, &other);
    EXPECT_EQ(mech.obstacles.hurts[0].velocityDifference, Vector2(-9, 0));
    EXPECT_EQ(mech.obstacles.hurts[0].modifier, 1.0f);
    EXPECT_TRUE(mech.obstacles.hurts[0].canHurt);
}

// The save is taken in the middle of a sweep, with one of two receivers bypassed. The progress and
// the list must come back together, as the progress is an index into the list.
TEST_F(Jammers, ASmashedJammerComesBackWithItsSweepProgressAndItsReceivers)
{
    Saves::DataModelCache cache;
    // The three registrations come before the cache is initialized, since it takes the types known
    // at that moment. The jammer's record reaches beyond mechanisms, to the filters and engine
    // objects it refers to.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    Zividuz::Engine::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    JammerReceiver& a = MakeReceiver(Vector2(40, 40));
    JammerReceiver& b = MakeReceiver(Vector2(300, 40));
    Jammer& jammer = MakeJammer(Vector2(150, 200), 0);
    jammer._Hurtable_Hurt(HurtType::MELEE, nullptr, 1, Vector2(), Vector2(150, 200), nullptr);
    jammer.SweepEvent()->Notify();
    ASSERT_TRUE(a.IsBypassed());
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The loaded objects need a mechanism world to live in, so it is provided before reading
    // begins.
    read.Provide<Objects::IMechanismWorld>(&mech);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::JammerSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    Jammer& restored = *back->entities[0];
    EXPECT_TRUE(restored.IsDestroyed());
    EXPECT_EQ(restored.SweepProgress(), 1);
    EXPECT_EQ(restored.Mode(), 0);
    EXPECT_EQ(restored.InitPosition(), Vector2(150, 200));
    EXPECT_EQ(restored.System(), back);
    ASSERT_EQ(restored.SweepReceivers().size(), 2u);
    // The restored receivers are new objects, so they are matched with the old ones by position
    // and not by address.
    EXPECT_EQ(restored.SweepReceivers()[1]->get_Position(), b.get_Position());
    EXPECT_EQ(restored.CenterA()->Position(), jammer.CenterA()->Position());
    EXPECT_FLOAT_EQ(restored.Joint()->Distance(), 16.0f);
    EXPECT_TRUE(restored.BodyA()->IsDynamic()) << "a jammer in its system lies in the level";
    // With the progress at 1, the next notification bypasses index 1, the receiver the saved sweep
    // had not reached.
    restored.SweepEvent()->Notify();
    EXPECT_TRUE(restored.SweepReceivers()[1]->IsBypassed()) << "the restored sweep goes on where it was";
    back->entities.clear();
}

// ---------------------------------------------------------------- receivers

TEST_F(Jammers, AnObjectThatIsNotHurtableAndFollowableIsRefusedAndNothingChanges)
{
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60));
    // The prop is hurtable but not followable, so it fails on one of the two required
    // capabilities. A null object is refused in the same way, and each refusal prints one line.
    Guard prop(Vector2(), Interface::HURTABLE);
    Lines console;
    Zividuz::Engine::Out::AttachConsoleDisplay(&console);
    receiver.Observe(&prop);
    receiver.Observe(nullptr);
    // The console is a local object, so it is detached before it goes out of scope.
    Zividuz::Engine::Out::DetachConsoleDisplay(&console);
    ASSERT_EQ(console.lines.size(), 2u);
    EXPECT_NE(console.lines[0].find("ERROR: JammerReceiver: object doesn't implement required interfaces"),
              std::string::npos);
    EXPECT_FALSE(receiver.IsObserving());
    EXPECT_EQ(receiver.ObservedCount(), 0u);
}

// The receiver sweeps when its list of living guards runs empty, and the bypass waits for the
// sweep's event. The output follows at the next Update.
TEST_F(Jammers, WhenTheLastObservedGuardDiesAPoweredReceiverSweepsAndIsBypassedTwoSecondsIn)
{
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60));
    Guard g0(Vector2(100, 200)), g1(Vector2(120, 200)), g2(Vector2(140, 200));
    for (Guard* g : {&g0, &g1, &g2})
        receiver.Observe(g);
    // The first and last guards die together. Removing the first puts the last in its place, so a
    // loop that moved on at once would skip a dead guard and leave two entries instead of one.
    g0.dead = true;
    g2.dead = true;
    receiver.Update();
    EXPECT_EQ(receiver.ObservedCount(), 1u) << "the moved entry is examined too";
    EXPECT_TRUE(receiver.IsObserving());
    EXPECT_TRUE(mech.sweeps.empty());
    g1.dead = true;
    receiver.Update();
    EXPECT_FALSE(receiver.IsObserving());
    ASSERT_EQ(mech.sweeps.size(), 1u);
    const std::vector<Engine::SweepPoint>& points = mech.sweeps[0];
    ASSERT_EQ(points.size(), 2u) << "the camera adds the 1 s return: 3 s in all";
    EXPECT_EQ(points[0].target, receiver.get_Position());
    // The event sits on the second point, so the times before it add up to the two seconds.
    EXPECT_EQ(points[0].time + points[1].time, 2.0f);
    EXPECT_EQ(points[1].sweepEvent, &receiver.SweepEvent());
    EXPECT_FALSE(receiver.IsBypassed());
    receiver.SweepEvent().Notify();
    EXPECT_TRUE(receiver.IsBypassed());
    receiver.Update();
    EXPECT_EQ(receiver.Output(), 1.0f);
}

// Three cases end the same way: a guard dead before it was observed, one that dies, and one that
// lives again under a new generation. The receiver compares the generation it noted with the
// present one, because the pool reuses the same object and its address proves nothing.
TEST_F(Jammers, AGuardAlreadyDeadOrRecycledByThePoolCountsAsDeadAndAnUnpoweredReceiverWaits)
{
    JammerReceiver& dead = MakeReceiver(Vector2(100, 60));
    Guard corpse(Vector2(100, 200));
    corpse.dead = true;
    dead.Observe(&corpse);
    dead.Update();
    EXPECT_EQ(mech.sweeps.size(), 1u) << "it sweeps at the next update";

    JammerReceiver& waiting = MakeReceiver(Vector2(300, 60), 0, false);
    Guard pooled(Vector2(300, 200));
    waiting.Observe(&pooled);
    pooled.dead = true;
    // Without power the receiver leaves its guards alone, so it goes on observing and the sweep is
    // put off, not lost.
    waiting.Update();
    EXPECT_EQ(mech.sweeps.size(), 1u) << "unpowered, nothing happens";
    EXPECT_TRUE(waiting.IsObserving());
    // The pool hands the dead guard out again: alive, but no longer the guard observed.
    pooled.IncrementGeneration();
    pooled.dead = false;
    waiting.Filter()->SetInput(1);
    waiting.Update();
    EXPECT_FALSE(waiting.IsObserving());
    EXPECT_EQ(mech.sweeps.size(), 2u);
}

// The bypass is remembered while the power is off, so the output returns with the power and needs
// no second bypass. Turning the power off and on replays no effects: the sparks still number 40.
TEST_F(Jammers, TheOutputIsOneOnlyWhilePoweredAndBypassedAndASecondBypassReplaysTheBurst)
{
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60));
    receiver.Update();
    EXPECT_EQ(receiver.Output(), 0.0f);
    receiver.BypassJammer();
    receiver.Update();
    EXPECT_EQ(receiver.Output(), 1.0f);
    receiver.Filter()->SetInput(0);
    receiver.Update();
    EXPECT_EQ(receiver.Output(), 0.0f);
    receiver.Filter()->SetInput(1);
    receiver.Update();
    EXPECT_EQ(receiver.Output(), 1.0f);
    EXPECT_EQ(Count(Objects::IMechanismWorld::Particles::SPARKS), 40);
    // Time has to pass between the two bypasses, or their animations would start at the same
    // moment and the later check could not tell them apart.
    world.Step(3);
    const double firstStart = receiver.BypassAnimation().StartTime();
    receiver.BypassJammer();
    receiver.Update();
    EXPECT_EQ(Count(Objects::IMechanismWorld::Particles::SPARKS), 80);
    EXPECT_EQ(Count(Objects::IMechanismWorld::Particles::SMOKE), 8);
    ASSERT_EQ(mech.plain.size(), 2u);
    EXPECT_EQ(mech.plain[1].path, "sounds/demolition/lamp_hit");
    EXPECT_GT(receiver.BypassAnimation().StartTime(), firstStart);
    EXPECT_EQ(receiver.Output(), 1.0f);
}

// The flash takes 0.2 seconds, or 12 steps. After 6 steps it is halfway, so with ten frames it
// would show frame 5. After 13 steps it is over, and the device keeps its last frame.
TEST_F(Jammers, TheBypassFlashPlaysTheFramesInAFifthOfASecondAndPutsTheLightOutForGood)
{
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60));
    const std::size_t before = Sprites();
    receiver.Draw();
    EXPECT_EQ(Sprites() - before, 3u) << "device, control light and glow";
    receiver.BypassJammer();
    EXPECT_EQ(receiver.DeviceFrame(), 0);
    world.Step(6); // 0.1 s
    const int32_t frames = world.Sprites("Objects/jammer_receiver").Count();
    EXPECT_EQ(receiver.DeviceFrame(), std::min(frames - 1, frames / 2));
    const std::size_t lights = Lights(), flashing = Sprites();
    receiver.Draw();
    EXPECT_EQ(Sprites() - flashing, 3u) << "the light blends to white while it flashes";
    if (world.Lighting()) {
        EXPECT_EQ(Lights() - lights, 1u);
    }
    world.Step(7);
    EXPECT_EQ(receiver.DeviceFrame(), frames - 1);
    const std::size_t after = Sprites();
    receiver.Draw();
    EXPECT_EQ(Sprites() - after, 1u) << "the last frame stays, with no lights";
}

// A receiver made disabled starts with an input of 0, so it draws the device alone, without
// control light or glow.
TEST_F(Jammers, AReceiverMadeDisabledShowsNoLightAndIsIgnoredByJammersUntilItsInputRises)
{
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60), 0, false);
    receiver.Update();
    EXPECT_EQ(receiver.Output(), 0.0f);
    const std::size_t before = Sprites();
    receiver.Draw();
    EXPECT_EQ(Sprites() - before, 1u);
    Jammer& jammer = MakeJammer();
    jammer.Update();
    EXPECT_TRUE(jammer.BeamTargets().empty());
    // The receiver is not updated between the new input and the jammer's Update, so the jammer
    // reads the power from the input itself and not from a state set by the receiver's step.
    receiver.Filter()->SetInput(1);
    jammer.Update();
    EXPECT_EQ(jammer.BeamTargets().size(), 1u);
}

// The links are drawn by DrawAdditive and the device by Draw, and just the latter stops when the
// receiver is out of view. A guard may be on screen while its receiver is not, and its link must
// still show.
TEST_F(Jammers, LinksToTheGuardsAreDrawnWhilePoweredAndObservingEvenWithTheDeviceOffScreen)
{
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60));
    Guard g0(Vector2(100, 200)), g1(Vector2(250, 200));
    std::size_t before = Sprites();
    receiver.DrawAdditive(1.0f, 0.0);
    EXPECT_EQ(Sprites(), before) << "nothing observed, no links";
    receiver.Observe(&g0);
    receiver.Observe(&g1);
    world.view = Engine::AABB(9000, 9000, 9100, 9100);
    before = Sprites();
    receiver.Draw();
    EXPECT_EQ(Sprites(), before);
    receiver.DrawAdditive(1.0f, 0.0);
    const std::size_t links = Sprites() - before;
    // One link and one antenna for each of the two guards would already be 4, so more than that
    // means real chains.
    EXPECT_GT(links, 4u) << "a chain of links and an antenna per guard";
    // Half a second later the chain has crawled a whole link: the same number of links.
    before = Sprites();
    receiver.DrawAdditive(1.0f, 0.5);
    EXPECT_EQ(Sprites() - before, links);
    receiver.Filter()->SetInput(0);
    before = Sprites();
    receiver.DrawAdditive(1.0f, 0.0);
    EXPECT_EQ(Sprites(), before) << "unpowered, no links";
}

// The receiver's observing state and its list are saved apart: a guard whose generation has
// changed is dropped from the list, yet the restored receiver still observes, with a count of 0.
TEST_F(Jammers, ARestoredReceiverIsInTheLevelsListsAgainAndKeepsNoRecycledGuard)
{
    Saves::DataModelCache cache;
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    Zividuz::Engine::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    JammerReceiver& receiver = MakeReceiver(Vector2(200, 60), 2);
    Guard recycled(Vector2(120, 200));
    receiver.Observe(&recycled);
    recycled.IncrementGeneration();
    Objects::JammerReceiverSystem receivers;
    receivers.Add(static_cast<Engine::GameObject&>(receiver));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&receivers), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    read.Provide<Objects::IMechanismWorld>(&mech);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::JammerReceiverSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    JammerReceiver& restored = *back->entities[0];
    EXPECT_EQ(restored.Mode(), 2);
    EXPECT_EQ(restored.get_Position(), Vector2(200, 60));
    EXPECT_TRUE(restored.IsObserving());
    EXPECT_EQ(restored.ObservedCount(), 0u) << "the recycled guard was not saved";
    EXPECT_EQ(restored.FilterInput(), 1.0f);
    std::vector<Zividuz::Scene::LevelJammerReceiver*> found;
    world.level->GetJammerReceivers(2, found);
    // The first receiver is still in the level on the same channel, so the restored one is looked
    // for by address; a count could not tell which of them was found.
    EXPECT_NE(std::find(found.begin(), found.end(), &restored), found.end());
    Jammer& jammer = MakeJammer(Vector2(150, 200), 2);
    jammer.Update();
    EXPECT_NE(std::find(jammer.BeamTargets().begin(), jammer.BeamTargets().end(), &restored),
              jammer.BeamTargets().end());
    back->entities.clear();
}

} // namespace
