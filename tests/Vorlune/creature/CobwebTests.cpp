/*
 * Fires the cobweb net in a loaded room and checks its whole life: launch, flight, what it catches
 * or passes, and how it ends. A net is two harpoons joined by a rope; a hit on a suitable body
 * attaches it and changes how long it lasts. Things placed on the aim line record what the net
 * asks of them, and Kinds tells the skill about corpses and humans. Tick runs the clock and the
 * skill alone, so tests that place a Thing step and settle the world before they fire.
 */
#include "CreatureWorld.h"

#include "engine/input/VibrationCurves.h"
#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/skills/CobwebShootingSkill.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::CobwebShootingSkill;
using Objects::SkillUpgradeType;
using Physics::CollisionMask;
using Engine::Interface;
using Curves = Engine::VibrationCurves;

namespace {

// Keeps the names of the steps the creature reports, so that a test can count one, such as
// ShieldHurt.
struct Recorder : Objects::ICreatureParts {
    std::vector<std::string> steps;
    void Step(const char* m) override { steps.emplace_back(m); }
    int Count(const std::string& s) const { return static_cast<int>(std::count(steps.begin(), steps.end(), s)); }
};

// A gameplay object with one still circular body that records what the net asks of it.
struct Thing : Engine::GameObject {
    Thing(CreatureWorld& w, uint32_t interfaces, CollisionMask flags, Vector2 at, float radius = 6)
        : GameObject(interfaces), point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, radius, 1, false, 1)
    {
        // Points from the body back to this object. A copied or moved Thing would leave the
        // pointer aimed at the old one, so tests keep each where it was made.
        body.userData = this;
        body.collisionFlags = flags;
        body.Activate();
    }
    uint32_t get_Affiliation() override { return affiliation; }
    // Accepts each hold by handing back the body it was given, and notes where, how strongly and
    // in what way it was held.
    Body* _Holdable_Hold(Body* b, GameObject*, Vector2 position, Vector2, Engine::HoldType type, float strength) override
    {
        holds.push_back({position, strength, type});
        return b;
    }
    bool get__Holdable_DisablesCloak() override { return false; }
    bool get__Character_HasCorpse() override { return corpse != nullptr; }
    void _Character_FallDown(Engine::HurtType type, Vector2 force) override { falls.emplace_back(type, force); }
    Body* _Impaleable_GetClosestPart(Vector2) override { return &body; }
    void _Interactive_OnStartInteraction(Objects::MonsterNode*, Body*) override { calls.push_back("start"); }
    // Hands the test's wish to be let go back through release, and records the pull it was given.
    Body* _Interactive_OnContinueInteraction(Objects::MonsterNode*, Body* own, Vector2 force, bool& release) override
    {
        calls.push_back("continue");
        forces.push_back(force);
        release = releaseNow;
        return own;
    }
    void _Interactive_OnStopInteraction(Objects::MonsterNode*, Body*) override { calls.push_back("stop"); }
    bool get__Interactive_CanInteractWithCobweb() override { return cobweb; }

    struct Hold {
        Vector2 position;
        float strength;
        Engine::HoldType type;
    };
    // Humans unless a test says otherwise; the test of friends gives a Thing the creature's own
    // affiliation.
    uint32_t affiliation = static_cast<uint32_t>(Zividuz::Gameplay::AffiliationType::HUMANS);
    // cobweb says whether a net may work the device at all, and releaseNow makes the next
    // continued pull ask for release.
    bool cobweb = true, releaseNow = false;
    Thing* corpse = nullptr;
    std::vector<Hold> holds;
    std::vector<std::pair<Engine::HurtType, Vector2>> falls;
    std::vector<std::string> calls;
    std::vector<Vector2> forces;
    // Must stay above body, whose constructor takes the address of this point.
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// Answers from lists the test fills. An object in neither list has no corpse and is not human.
struct Kinds : CobwebShootingSkill::INetKinds {
    std::vector<std::pair<Engine::GameObject*, Engine::GameObject*>> corpses;
    std::vector<std::pair<Engine::GameObject*, bool>> humans;
    Engine::GameObject* CorpseObject(Engine::GameObject& character) override
    {
        for (auto& [who, corpse] : corpses)
            if (who == &character)
                return corpse;
        return nullptr;
    }
    bool IsHuman(Engine::GameObject& o, bool& isArmored, Vector2& position) override
    {
        for (auto& [who, armored] : humans)
            if (who == &o) {
                isArmored = armored;
                // A fixed place that no Thing here stands on, so a cry heard there must have taken
                // its position from this answer.
                position = Vector2(1, 2);
                return true;
            }
        return false;
    }
};

struct Cobweb : ::testing::Test {
    CreatureWorld world;
    Creature* c = nullptr;
    CobwebShootingSkill* skill = nullptr;
    Recorder recorder;
    Kinds kinds;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        c = &world.Players().SpawnMonster(3, Vector2(100, 200), false);
        c->squeezing->current = c->squeezing->target = 0;
        c->parts = &recorder;
        world.Step(20);
        world.Settle();
        skill = c->ClassSkills().GetSkillByType<CobwebShootingSkill>(SkillUpgradeType::COBWEB_SHOOTING);
        ASSERT_NE(skill, nullptr);
        // Level 1 makes the skill usable; the first test sets it to 0 to see a press do nothing.
        world.light.skillLevels[static_cast<int>(SkillUpgradeType::COBWEB_SHOOTING)] = 1;
        // No controller: the node aim from the root, straight to the right.
        c->aim->position = Vector2(1, 0);
        // A static pointer shared by all skills of this class. It aims at a member of this
        // fixture, so TearDown has to clear it before the fixture goes.
        CobwebShootingSkill::kinds = &kinds;
        // The spawn reset the profile, which wants the button up before a press.
        EXPECT_TRUE(skill->isTriggered);
        skill->Update(nullptr, false, false);
        // Drops the sounds of the setup, so the first one a test finds comes from the net.
        world.played.clear();
    }
    void TearDown() override { CobwebShootingSkill::kinds = nullptr; }
    CobwebShootingSkill::Net& Net() { return *skill->net; }
    Vector2 Root() const { return c->tmpRoot->center->Position(); }
    // Advances the clock and the skill by 1/60 s a step and does not step the physics world.
    // Thirty steps make the half second after which an empty net vanishes.
    void Tick(bool pressed, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            world.clock.time += 1.0 / 60;
            skill->Update(nullptr, pressed, false);
        }
    }
    // A body on the aim line, ahead of the root.
    Vector2 Ahead(float distance) const { return Root() + Vector2(distance, 0); }
};

} // namespace

TEST_F(Cobweb, APressFiresOneNetAndASecondPressCutsIt)
{
    EXPECT_EQ(&skill->UnlockedSprite(), &world.Sprites("Menu/skill_net_shooting"));
    world.light.skillLevels[static_cast<int>(SkillUpgradeType::COBWEB_SHOOTING)] = 0;
    Tick(true, 3);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_TRUE(Net().IsReadyToUse());
    // A press while the skill is locked is not taken as used, so the press after unlocking fires
    // without a release in between.
    EXPECT_FALSE(skill->isTriggered);

    world.light.skillLevels[static_cast<int>(SkillUpgradeType::COBWEB_SHOOTING)] = 1;
    const Vector2 from = Root();
    Tick(true);
    ASSERT_TRUE(skill->IsBeingUsed());
    EXPECT_FALSE(Net().IsReadyToUse());
    EXPECT_EQ(world.played.at(0).path, "sounds/monster/cobweb");
    EXPECT_EQ(world.vibrations.at(0).first, &Curves::cobweb);
    EXPECT_EQ(Net().netDuration.Period(), 0.5f);
    EXPECT_TRUE(Net().catenary->IsActive());
    // Sorting a copy shows that the twelve indices are a reordering of 0 to 11 with none missing
    // or repeated.
    std::array<int32_t, 12> sorted = Net().netIndices;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(Net().shootingNode.Value(), c->tmpRoot);
    // The harpoons leave side by side at 15 px a step, turned by about 2.862 degrees either way.
    Net().Start(from, Vector2(15, 0));
    // A slope of 1 in 20 gives atan(0.05), about 0.04996 radians. Harpoon a is turned by plus that
    // angle and b by minus it.
    const float turn = std::atan2(1.0f, 20.0f);
    EXPECT_NEAR(Net().a.velocity.Length(), 15.0f, 1e-4f);
    EXPECT_NEAR(std::atan2(Net().a.velocity.Y, Net().a.velocity.X), turn, 1e-5f);
    EXPECT_NEAR(std::atan2(Net().b.velocity.Y, Net().b.velocity.X), -turn, 1e-5f);
    EXPECT_EQ(Net().a.position, from);
    EXPECT_EQ(Net().b.position, from);

    // Held: no second net; the first flies on.
    const Vector2 before = Net().a.position;
    Tick(true, 3);
    EXPECT_NE(Net().a.position, before);
    // Still the one vibration of the first shot, so holding the button fired nothing more.
    EXPECT_EQ(world.vibrations.size(), 1u);

    // A new press cuts it: six rubble particles per harpoon and two per rope body.
    Tick(false);
    // Read before the cut because the rope is inactive afterwards; the number of bodies tells how
    // many bursts of rubble to expect.
    std::vector<Vector2> ropeBodies;
    Net().catenary->BodyPositions(ropeBodies);
    world.rubble.clear();
    Tick(true);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_TRUE(Net().IsReadyToUse());
    EXPECT_FALSE(Net().catenary->IsActive());
    ASSERT_GE(world.rubble.size(), 2u);
    EXPECT_EQ(world.rubble[0].count, 6);
    EXPECT_EQ(world.rubble[0].speed, 2.0f);
    EXPECT_EQ(world.rubble[1].count, 6);
    // The two harpoon bursts come first, followed by one for each rope body.
    EXPECT_EQ(world.rubble.size(), 2u + ropeBodies.size());
    EXPECT_EQ(world.rubble.back().count, 2);
    EXPECT_EQ(world.rubble.back().speed, 1.5f);
}

TEST_F(Cobweb, WithoutAnAimingNodeTheUseFails)
{
    // Taken away for one step and put back before the checks, so that the creature is whole again
    // when the fixture is torn down.
    MonsterNode* root = c->tmpRoot;
    c->tmpRoot = nullptr;
    Tick(true);
    c->tmpRoot = root;
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_FALSE(skill->WasSuccessfullyUsed());
    EXPECT_TRUE(Net().IsReadyToUse());
}

TEST_F(Cobweb, ANetThatCatchesNothingVanishesAfterHalfASecond)
{
    Tick(true);
    // With the firing step this makes 29 of the 30 steps in half a second, so the net must still
    // be there. Three more carry it past the end.
    Tick(false, 28);
    EXPECT_TRUE(skill->IsBeingUsed());
    // The harpoons met the room's right wall head-on and stuck there.
    EXPECT_TRUE(Net().a.isAttached);
    EXPECT_EQ(Net().a.velocity, Vector2());
    EXPECT_LE(Net().a.position.X, 496.5f);
    // A harpoon stuck in a wall is not a catch: the net as a whole stays unattached and keeps its
    // short life.
    EXPECT_FALSE(Net().isAttached);
    Tick(false, 3);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_TRUE(Net().IsReadyToUse());
}

TEST_F(Cobweb, AHoldableBodyIsCaughtAndHeldForSixSeconds)
{
    // At 15 px a step the harpoons cover 70 px in about five steps, well within the eight allowed
    // below.
    Thing crate(world, Interface::HOLDABLE, CollisionMask::MELEE_RECEIVER, Ahead(70));
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 8);
    ASSERT_TRUE(Net().isAttached);
    EXPECT_EQ(Net().attachedBody, &crate.body);
    EXPECT_EQ(Net().attachedGameObject.Value(), &crate);
    // A catch replaces the half second with six seconds, or 360 steps. After 300 more steps the
    // body is still held, and 80 further steps pass the limit.
    EXPECT_EQ(Net().netDuration.Period(), 6.0f);
    EXPECT_EQ(world.vibrations.back().first, &Curves::cobwebCapture);
    ASSERT_FALSE(crate.holds.empty());
    EXPECT_EQ(crate.holds.back().type, Engine::HoldType::COBWEB);
    EXPECT_EQ(crate.holds.back().strength, -1.0f);
    // The body is held at the midpoint between the two harpoons.
    EXPECT_NEAR(Vector2::Distance(crate.holds.back().position, (Net().a.position + Net().b.position) * 0.5f), 0, 1e-3f);
    Tick(false, 300);
    EXPECT_TRUE(skill->IsBeingUsed());
    Tick(false, 80);
    EXPECT_FALSE(skill->IsBeingUsed());
}

TEST_F(Cobweb, TheWebPassesFriendsCorpsePartsAndBodiesWithNothingToHold)
{
    // The three stand in line at 40, 60 and 80 px, each with its own reason not to be caught: a
    // friend, a corpse part and an object without interfaces.
    Thing friendly(world, Interface::HOLDABLE, CollisionMask::MELEE_RECEIVER, Ahead(40));
    friendly.affiliation = c->get_Affiliation();
    Thing part(world, Interface::CORPSE_PART | Interface::HOLDABLE, CollisionMask::MELEE_RECEIVER, Ahead(60));
    Thing wall(world, 0, CollisionMask::MELEE_RECEIVER, Ahead(80));
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 12);
    EXPECT_FALSE(Net().isAttached);
    EXPECT_TRUE(friendly.holds.empty());
    // The corpse part was dragged along toward the harpoons' velocity.
    EXPECT_GT(part.point.Velocity().X, 0.5f);
    EXPECT_EQ(friendly.point.Velocity(), Vector2());
}

TEST_F(Cobweb, ACharacterFallsAndIsHeldByItsCorpseAndAHumanCries)
{
    // Far outside the room and without collision flags, so the net cannot hit it and has to reach
    // it through the guard.
    Thing corpse(world, Interface::HOLDABLE, CollisionMask::NONE, Vector2(-500, -500));
    Thing guard(world, Interface::CHARACTER, CollisionMask::MELEE_RECEIVER, Ahead(70));
    guard.corpse = &corpse;
    kinds.corpses.emplace_back(&guard, &corpse);
    kinds.humans.emplace_back(&guard, true);
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 8);
    ASSERT_TRUE(Net().isAttached);
    // Every sub-step of the catching step that crossed it caught it again.
    ASSERT_FALSE(guard.falls.empty());
    for (const auto& [type, force] : guard.falls) {
        EXPECT_EQ(type, Engine::HurtType::MELEE);
        EXPECT_EQ(force, Vector2());
    }
    // The net hits the guard but holds the corpse, because the character itself is not holdable.
    EXPECT_EQ(Net().attachedHoldable.Value(), &corpse);
    EXPECT_FALSE(corpse.holds.empty());
    const auto cry = std::find_if(world.played.begin(), world.played.end(),
                                  [](const PlayedSound& s) { return s.path.find("humans") != std::string::npos; });
    // Stops the test before an end iterator is used below.
    ASSERT_NE(cry, world.played.end());
    EXPECT_EQ(cry->path, "sounds/humans/cobweb_armor_catch");
    EXPECT_EQ(cry->position, Vector2(1, 2));
}

TEST_F(Cobweb, AnUnarmoredHumanCriesPlainly)
{
    // Holdable in its own right, so no corpse is needed; the missing armour alone changes the
    // sound.
    Thing human(world, Interface::HOLDABLE, CollisionMask::MELEE_RECEIVER, Ahead(70));
    kinds.humans.emplace_back(&human, false);
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 8);
    ASSERT_TRUE(Net().isAttached);
    EXPECT_EQ(world.played.back().path, "sounds/humans/cobweb_catch");
}

TEST_F(Cobweb, AShieldShocksTheCreatureForHalfASecond)
{
    Thing shield(world, 0, CollisionMask::SHIELD, Ahead(70));
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 8);
    ASSERT_TRUE(Net().isAttached);
    EXPECT_GE(recorder.Count("ShieldHurt"), 1);
    // Remembered so that the later check shows no further shocks while the net hangs on the
    // shield, however many the catching step gave.
    const int shocks = recorder.Count("ShieldHurt");
    EXPECT_TRUE(Net().a.isAttached);
    EXPECT_TRUE(Net().b.isAttached);
    EXPECT_EQ(Net().netDuration.Period(), 0.5f);
    // Held, it does not shock again; half a second later the net is gone.
    Tick(false, 5);
    EXPECT_EQ(recorder.Count("ShieldHurt"), shocks);
    Tick(false, 30);
    EXPECT_FALSE(skill->IsBeingUsed());
}

TEST_F(Cobweb, ADeviceIsPulledAndReleasedWhenItAsks)
{
    Thing jar(world, Interface::INTERACTIVE, CollisionMask::INTERACTIVE, Ahead(70));
    // Placed 40 px off the aim line and unwilling to work with cobwebs; it must get no call at
    // all.
    Thing stubborn(world, Interface::INTERACTIVE, CollisionMask::INTERACTIVE, Ahead(70) + Vector2(0, -40));
    stubborn.cobweb = false;
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 8);
    ASSERT_TRUE(Net().isAttached);
    ASSERT_FALSE(jar.calls.empty());
    EXPECT_EQ(jar.calls[0], "start");
    EXPECT_EQ(world.vibrations.back().first, &Curves::cobwebCapture);
    Tick(false);
    ASSERT_FALSE(jar.forces.empty());
    // A pull of up to 40 along the line from the creature to the net, fading over 0.2 s.
    EXPECT_LE(jar.forces.back().Length(), 40.0f + 1e-3f);
    EXPECT_GT(Vector2::Dot(jar.forces.back(), Vector2(1, 0)), 0.0f);
    // A quarter of a second, longer than the fade, so the pull has dropped to nothing while the
    // net still holds.
    Tick(false, 15);
    EXPECT_NEAR(jar.forces.back().Length(), 0.0f, 1e-3f);
    jar.releaseNow = true;
    Tick(false);
    EXPECT_EQ(jar.calls.back(), "stop");
    // The release stops the interaction in the step before; one step later the skill is no longer
    // in use.
    Tick(false);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_TRUE(stubborn.calls.empty());
}

TEST_F(Cobweb, ALostObjectEndsTheNetWithoutTouchingIt)
{
    // Held by pointer so that the test can destroy it while the net still has it.
    auto crate = std::make_unique<Thing>(world, Interface::HOLDABLE, CollisionMask::MELEE_RECEIVER, Ahead(70));
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 8);
    ASSERT_TRUE(Net().isAttached);
    crate.reset();
    Tick(false);
    Tick(false);
    EXPECT_FALSE(skill->IsBeingUsed());
}

// Reset ends the net while the button is down. Five more steps of holding must not fire again; a
// release and a new press do.
TEST_F(Cobweb, ResetDestroysTheNetAndWantsAFreshPress)
{
    Tick(true, 3);
    skill->Reset();
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_TRUE(Net().IsReadyToUse());
    Tick(true, 5);
    EXPECT_FALSE(skill->IsBeingUsed());
    Tick(false);
    Tick(true);
    EXPECT_TRUE(skill->IsBeingUsed());
}

TEST_F(Cobweb, AHarpoonSticksInAnObstacleButABladeBouncesBothBack)
{
    Thing post(world, 0, CollisionMask::STATIC_OBSTACLE, Ahead(60), 10);
    world.Step();
    world.Settle();
    Tick(true);
    Tick(false, 5);
    // Head-on into the post: stuck to it, offset from its centre.
    ASSERT_TRUE(Net().a.isAttached || Net().b.isAttached);
    // Either harpoon may have met the post, so the checks use whichever one stuck.
    CobwebShootingSkill::NetHarpoon& stuck = Net().a.isAttached ? Net().a : Net().b;
    EXPECT_EQ(stuck.attachedBody, &post.body);
    EXPECT_EQ(stuck.attachedGameObject.Value(), &post);
    EXPECT_EQ(stuck.velocity, Vector2());
    EXPECT_NEAR(Vector2::Distance(stuck.position, post.point.Position() + stuck.attachmentOffset), 0, 1e-3f);
    skill->Reset();

    Thing blade(world, 0, CollisionMask::STATIC_OBSTACLE | CollisionMask::DAMAGING_BLADE, Ahead(160), 10);
    // Takes the post out of the path, or it would stop the harpoons before the blade at 160 px.
    post.body.Deactivate();
    world.Step();
    world.Settle();
    Tick(false);
    Tick(true);
    bool bounced = false;
    // Stops at the first step in which either harpoon flies backwards, so the speeds below are
    // those just after the bounce.
    for (int i = 0; i < 20 && !bounced; ++i) {
        Tick(false);
        bounced = Net().a.velocity.X < 0 || Net().b.velocity.X < 0;
    }
    ASSERT_TRUE(bounced);
    // The one that touched it flies back along the blade's normal, the other is slowed by 4;
    // neither sticks.
    EXPECT_LT(std::max(Net().a.velocity.X, Net().b.velocity.X), 13.0f);
    EXPECT_FALSE(Net().a.isAttached);
    EXPECT_FALSE(Net().b.isAttached);
}

