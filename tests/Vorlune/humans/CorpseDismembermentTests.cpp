/*
 * Checks what can happen to a human lying as a ragdoll: being held, torn, cut, burst, eaten,
 * reused, possessed and saved, and how its brain answers for it standing or lying. The rig joins a
 * human world to a real particle set, so a wound can be read from the number of blood and gib
 * particles as well as from the corpse's flags. Lying makes a standing human fall and runs one
 * physics step; the tests then call the corpse or the brain directly. The three suites are the
 * same rig under different names.
 */
#include <gtest/gtest.h>

#include "../gameplay/ParticleSetTestSupport.h"
#include "HumanWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "animation/AnimationSystem.h"
#include "engine/input/VibrationCurves.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "sound/AISoundSystem.h"
#include "gameplay/objects/creature/CreatureData.h"

#include <cmath>
#include <string>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Engine::HurtType;
using Zividuz::Gameplay::ParticleSystemSet;
using Zividuz::Gameplay::Objects::HumanCorpse;
using ThreatLevel = Zividuz::Gameplay::Objects::Components::ThreatLevel;

namespace {

// The headless human world with the real particle set; every human lies as a ragdoll.
struct CorpseRig : Zividuz::Particles::Testing::ParticleWorld {
    Zividuz::Gameplay::Testing::ParticleSetWorld particleWorld{&sheet};
    std::unique_ptr<ParticleSystemSet> set = std::make_unique<ParticleSystemSet>(particleWorld);
    // Declared after the particle set and so destroyed before it, because world.particles is a
    // bare pointer to that set.
    HumanWorld world;
    float nextX = 60;

    void SetUp() override
    {
        // Handed over before the load, so anything made while loading already finds the real
        // particles.
        world.particles = set.get();
        ASSERT_TRUE(world.Load("creature_room"));
    }
    Human& Standing(ArmorType armor = ArmorType::NONE)
    {
        HumanConfig config;
        config.armor = armor;
        Human& human = world.Humans().NewHuman(Vector2(nextX, 100), config);
        // Humans made in one test start at X 60, 120, 180 and so on, so that they do not begin on
        // top of each other.
        nextX += 60;
        world.Settle();
        return human;
    }
    // A fallen human, alive, with its joints' normals computed by one physics step.
    HumanCorpse& Lying(ArmorType armor = ArmorType::NONE, bool dead = false)
    {
        Human& human = Standing(armor);
        human._Character_FallDown(HurtType::MELEE, Vector2());
        // Sets the health alone, with no killing blow, so the corpse is dead but still whole.
        if (dead)
            human.health = 0;
        // Pull aims along a joint's normal, which has no useful value until a physics step has
        // run. The synchronization comes after the step, before the test reads the bodies.
        world.physics.Update();
        world.physics.SynchronizeWithMainThread();
        return human.get_Corpse();
    }
    // Holds a body towards a point that lies the given number of pixels from it along the normal
    // of the joint between shoulders and middle. The result is the body held from now on, which
    // need not be the one asked for: tearing the head off moves the hold to the head.
    static Physics::Body* Pull(HumanCorpse& corpse, Physics::Body* body, float along, float strength = 0.02f)
    {
        const Vector2 target = body->center->Position() + corpse.get_UpperMiddle()->Normal() * along;
        return corpse._Holdable_Hold(body, nullptr, target, Vector2(0, 1), Engine::HoldType::GRAB, strength);
    }
    // The count covers the whole set, which all corpses of a test share, so tests that look for a
    // wound's particles take the difference around it.
    int32_t Blood() const { return set->Blood().UsedParticles(); }
    int32_t Gibs() const { return set->Gibs().UsedParticles(); }
};

using CorpseDismemberment = CorpseRig;
using CorpseAnimation = CorpseRig;
using HumanBrain = CorpseRig;

// A missing body counts as out of the world, so the callers need no null check of their own.
bool InWorld(Physics::Body* body) { return body && body->IsActive(); }

// Compares without a tolerance, since the brain is expected to hand on the very same box and not
// one worked out afresh.
bool SameBox(const Engine::AABB& a, const Engine::AABB& b)
{
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

// Does nothing when driven. Its use is to be a controller other than the human's own mind, which
// makes the human count as possessed.
struct PlayerControls : Zividuz::Engine::Controller {
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override {}
};

} // namespace

// Holding and tearing

TEST_F(CorpseDismemberment, PullingTheShouldersPastTheNeckTearsTheHeadOffUnarmouredOnly)
{
    struct Case {
        const char* name;
        ArmorType armor;
        float along;
        bool tears;
    };
    const Case cases[] = {
        {"exactly 140 holds", ArmorType::NONE, 140.0f, false},
        {"140.1 tears", ArmorType::NONE, 140.1f, true},
        {"armour never tears", ArmorType::SWAT, 400.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HumanCorpse& corpse = Lying(c.armor);
        Human& owner = *corpse.get_Owner();
        // Emptied for each case, because the check further down takes the first entry as the
        // rumble of this very tear.
        world.vibrationDistributions.clear();
        const int32_t blood = Blood();
        Physics::Body* held = Pull(corpse, corpse.get_BodyUpper(), c.along);
        EXPECT_EQ(corpse.isHeadSevered, c.tears);
        // Stops the test on a mismatch, since the checks after a tear follow the head's pointer.
        ASSERT_EQ(corpse.get_SeveredHead() != nullptr, c.tears);
        if (!c.tears) {
            EXPECT_EQ(held, corpse.get_BodyUpper());
            EXPECT_GT(owner.health, 0);
            // A hold that tears nothing leaves the shoulders in the grip and the human alive, and
            // the remaining checks are about a torn-off head.
            continue;
        }
        EXPECT_EQ(held, corpse.get_SeveredHead()) << "the tentacle holds the head from now on";
        EXPECT_EQ(owner.health, 0);
        EXPECT_TRUE(corpse.didScreamInAgony);
        EXPECT_EQ(Blood() - blood, 30);
        ASSERT_FALSE(world.vibrationDistributions.empty());
        EXPECT_EQ(world.vibrationDistributions.front(), std::make_pair(0.0f, 0.0f)) << "the decapitation rumble";
        EXPECT_EQ(corpse.get_SeveredHead()->userData, &corpse.HeadPart());
        Zividuz::Gameplay::Objects::VerletObject* spine = corpse.get_HeadWithSpine();
        ASSERT_NE(spine, nullptr);
        EXPECT_EQ(spine->CollideWith(), static_cast<CollisionMask>(0x81851));
        EXPECT_EQ(spine->CollisionFlags(), CollisionMask::VERLET_OPAQUE | CollisionMask::LIGHT_OPAQUE);
        EXPECT_FALSE(spine->limitDisplayedLength);
        EXPECT_FLOAT_EQ(corpse.get_SeveredHeadJoint()->hardness, 1.0f);
        EXPECT_FLOAT_EQ(corpse.get_SeveredHead()->center->mass, 1.5f);
        // The pull of 500 px is far beyond the limit of 140, yet with the head already off there
        // is nothing more to tear.
        EXPECT_EQ(Pull(corpse, corpse.get_SeveredHead(), 500.0f), corpse.get_SeveredHead())
            << "holding the head only holds it";
        // The spine's points start on one spot, so its length means something only after the
        // joints have had some steps to push them apart.
        world.Step(30);
        world.Settle();
        const float hanging = Vector2::Distance(spine->A()->Position(), spine->B()->Position());
        EXPECT_GT(hanging, 8.0f) << "the chain's joints spread the points laid on one spot";
        EXPECT_LT(hanging, 40.0f);
    }
    EXPECT_TRUE(world.firstHeadRippedOff);
    EXPECT_EQ(world.firstHeadRippedOffUnlocks, 1);
    // Tears a second head in the same world, where the flag set by the first is still up, so the
    // request must not go out again.
    HumanCorpse& second = Lying();
    Pull(second, second.get_BodyUpper(), 200.0f);
    EXPECT_TRUE(second.isHeadSevered);
    EXPECT_EQ(world.firstHeadRippedOffUnlocks, 1) << "requested once a run";
}

TEST_F(CorpseDismemberment, ADefaultHoldIsSoftRightAfterAnImpact)
{
    HumanCorpse& corpse = Lying();
    // Stops the legs first, so the speed read afterwards comes from this one hold: 100 px times
    // the strength, which is 1 at 0.01 and 2.5 at 0.025.
    const auto pullX = [&] {
        Physics::Body* lower = corpse.get_BodyLower();
        lower->center->SetVelocity(Vector2());
        // The negative strength asks the corpse to choose its own, which is the value this test is
        // about.
        corpse._Holdable_Hold(lower, nullptr, lower->center->Position() + Vector2(100, 0), Vector2(1, 0),
                              Engine::HoldType::GRAB, -1.0f);
        return lower->center->Velocity().X;
    };
    corpse.CollisionTracker().Set();
    EXPECT_NEAR(pullX(), 100 * 0.01f, 1e-4f);
    // Moves the clock past the time in which the impact still counts, so the second hold gets the
    // full default strength.
    world.clock.time += 0.08;
    EXPECT_NEAR(pullX(), 100 * 0.025f, 1e-4f);
    // A hold fills the counter to its maximum, and the grip lasts until the counter has run down
    // unless another hold follows.
    EXPECT_EQ(corpse.HoldCounter(), HumanCorpse::maxHold);
    EXPECT_EQ(world.vibrationDistributions.back(), std::make_pair(0.2f, 0.4f)) << "a living human wiggles";
}

// Cutting, bursting and destroying

TEST_F(CorpseDismemberment, CuttingSplitsTheBodyIntoTwoFlyingHalvesButNeverAPossessedOne)
{
    HumanCorpse& possessed = Lying();
    PlayerControls player;
    possessed.get_Owner()->Brain().SetController(&player);
    possessed.CutInHalf();
    EXPECT_FALSE(possessed.isCutInHalfWithBothParts);
    // Gives the human back to its own mind: the controller is a local of this test, while the
    // human lives on in the fixture's world.
    possessed.get_Owner()->Brain().SetAI();

    HumanCorpse& corpse = Lying();
    const int32_t blood = Blood(), gibs = Gibs();
    corpse.CutInHalf();
    EXPECT_TRUE(corpse.isCutInHalfWithBothParts);
    EXPECT_EQ(corpse.get_Owner()->health, 0);
    EXPECT_EQ(Blood() - blood, 100);
    EXPECT_EQ(Gibs() - gibs, 10);
    // The joint to the legs survives the cut. Its end b moves from the torso's middle to an extra
    // middle body that the legs take along, and Revive has to move it back.
    EXPECT_EQ(corpse.get_MiddleLower()->b, corpse.get_SeveredLegsMid()->center);
    EXPECT_TRUE(InWorld(corpse.get_SeveredLegsMid()));
    // userData tells which half a body belongs to. After the cut the legs and their own middle
    // answer to the lower part, while the torso's middle stays with the upper one.
    EXPECT_EQ(corpse.get_BodyLower()->userData, &corpse.LowerBodyPart());
    EXPECT_EQ(corpse.get_SeveredLegsMid()->userData, &corpse.LowerBodyPart());
    EXPECT_EQ(corpse.get_BodyMiddle()->userData, &corpse.UpperBodyPart());
    const Vector2 nu = corpse.get_UpperMiddle()->Normal();
    // The torso's middle is thrown at speed 5 along the upper joint's normal.
    EXPECT_NEAR(Vector2::Distance(corpse.get_BodyMiddle()->center->Velocity(), nu * 5.0f), 0.0f, 1e-4f);
    EXPECT_FALSE(corpse.get_CanBeImpersonated());
}

TEST_F(CorpseDismemberment, BurstingAHeadKillsItsHumanAndAnEatenHeadBurstsNoMore)
{
    HumanCorpse& corpse = Lying();
    ASSERT_GT(corpse.get_Owner()->health, 0);
    const int32_t blood = Blood();
    corpse.SevereAndDestroyHead(Vector2(0, -2));
    EXPECT_EQ(corpse.get_Owner()->health, 0) << "a human whose head bursts dies";
    // A head that bursts in place is marked as eaten but not as severed, so the two flags must not
    // be taken for one another.
    EXPECT_TRUE(corpse.isHeadEaten);
    EXPECT_FALSE(corpse.isHeadSevered);
    EXPECT_FALSE(InWorld(corpse.get_SeveredHead()));
    EXPECT_EQ(Blood() - blood, 150);

    // Adds both counters, so a second burst would show whichever kind of particle it used. Both
    // ways of destroying the head are then tried again.
    const int32_t after = Blood() + Gibs();
    corpse.SevereAndDestroyHead(Vector2(0, -2));
    corpse.DestroyHead();
    EXPECT_EQ(Blood() + Gibs(), after) << "nothing left to burst";
}

TEST_F(CorpseDismemberment, DevouringAPartDestroysItsHalfAndSaysWhatIsLeft)
{
    enum Which { MID, LOWER, UPPER, LEGS_MID, HEAD, FOREIGN };
    struct Case {
        const char* name;
        bool cut, legsOnly, headOff;
        Which part;
        // The first value is what DevourPart returns, the next two are its out parameters, and the
        // last two are the halves the corpse has left afterwards.
        bool belongs, restAttached, feeds, hasUpper, hasLower;
    };
    // What goes with the middle depends on what is there: in a whole corpse it takes the torso and
    // leaves the legs, but in legs alone it takes the legs. After a cut the other half still
    // exists but no longer counts as attached, so hasLower is true while restAttached is false.
    const Case cases[] = {
        {"the middle of a whole corpse: the torso goes, the legs stay", false, false, false, MID, true, true, true,
         false, true},
        {"the middle of legs alone: they go, nothing stays", false, true, false, MID, true, false, true, false,
         false},
        {"the legs of a whole corpse", false, false, false, LOWER, true, true, true, true, false},
        {"the shoulders of a cut corpse: the legs lie apart", true, false, false, UPPER, true, false, true, false,
         true},
        {"the cut legs' own middle", true, false, false, LEGS_MID, true, false, true, true, false},
        {"the torn-off head feeds nothing", false, false, true, HEAD, true, false, false, true, true},
        {"a foreign body", false, false, false, FOREIGN, false, false, false, true, true},
    };
    HumanCorpse& other = Lying(ArmorType::NONE, true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HumanCorpse& corpse = Lying(ArmorType::NONE, true);
        if (c.cut)
            corpse.CutInHalf();
        if (c.legsOnly)
            corpse.DestroyUpper();
        if (c.headOff)
            Pull(corpse, corpse.get_BodyUpper(), 200.0f);
        // Chosen after the corpse has been prepared, because the torn-off head does not exist
        // before the pull and the legs' own middle joins the world with the cut.
        Physics::Body* part = c.part == MID        ? corpse.get_BodyMiddle()
                              : c.part == LOWER    ? corpse.get_BodyLower()
                              : c.part == UPPER    ? corpse.get_BodyUpper()
                              : c.part == LEGS_MID ? static_cast<Physics::Body*>(corpse.get_SeveredLegsMid())
                              : c.part == HEAD     ? corpse.get_SeveredHead()
                                                   : other.get_BodyMiddle();
        ASSERT_NE(part, nullptr);
        // Starts as true, so the cases that expect false show that the call wrote it. The foreign
        // body is one of them: the value is cleared even when the part is refused.
        bool rest = true, feeds = false;
        EXPECT_EQ(corpse.DevourPart(part, rest, feeds), c.belongs);
        EXPECT_EQ(rest, c.restAttached);
        EXPECT_EQ(feeds, c.feeds);
        EXPECT_EQ(corpse.hasUpper, c.hasUpper);
        EXPECT_EQ(corpse.hasLower, c.hasLower);
        if (c.part == HEAD) {
            EXPECT_TRUE(corpse.isHeadEaten);
        }
    }
    EXPECT_TRUE(other.hasUpper && other.hasLower) << "the foreign corpse kept its parts";
}

TEST_F(CorpseDismemberment, EatenAwayACorpseEndsItsHuman)
{
    HumanCorpse& corpse = Lying(ArmorType::NONE, true);
    const int32_t before = world.Humans().Count();
    bool rest = false, feeds = false;
    // Eating the middle takes the upper half and leaves the legs, so the rest is still there. The
    // legs follow, and then nothing is left.
    corpse.DevourPart(corpse.get_BodyMiddle(), rest, feeds);
    EXPECT_TRUE(rest);
    corpse.DevourPart(corpse.get_BodyLower(), rest, feeds);
    EXPECT_FALSE(rest);
    EXPECT_TRUE(InWorld(corpse.get_BodyMiddle()) == false);
    // With both halves gone, one update must be enough to take the human out of the manager. The
    // corpse is not used again after it.
    corpse.Update();
    EXPECT_EQ(world.Humans().Count(), before - 1);
}

TEST_F(CorpseDismemberment, AReusedCorpseFallsWholeWithNoHeadLeftBehind)
{
    HumanCorpse& corpse = Lying(ArmorType::NONE, true);
    Pull(corpse, corpse.get_BodyUpper(), 200.0f);
    // Leaves the corpse both headless and cut, so that the reuse below has each kind of damage to
    // undo.
    corpse.CutInHalf();
    Physics::Body* head = corpse.get_SeveredHead();
    ASSERT_TRUE(InWorld(head));
    corpse.Destroy();
    EXPECT_EQ(corpse.get_SeveredHead(), nullptr) << "the head, its spine and joint leave with the body";

    // Lying left the health at 0, and the corpse is about to serve a living human again.
    corpse.get_Owner()->health = 1000;
    corpse.Revive(Vector2(300, 100));
    EXPECT_FALSE(corpse.isHeadSevered || corpse.isHeadEaten || corpse.isCutInHalfWithBothParts ||
                 corpse.didScreamInAgony);
    EXPECT_TRUE(corpse.get_CanBeImpersonated());
    // Undoes the cut: end b of the joint goes back to the torso's middle, and the legs answer to
    // the upper part again, which stands for the whole body while it is uncut.
    EXPECT_EQ(corpse.get_MiddleLower()->b, corpse.get_BodyMiddle()->center);
    EXPECT_EQ(corpse.get_BodyLower()->userData, &corpse.UpperBodyPart());
    EXPECT_FALSE(InWorld(corpse.get_SeveredLegsMid()));
}

TEST_F(CorpseDismemberment, KillsAndPossession)
{
    HumanCorpse& corpse = Lying();
    corpse.StealthKill(0, false);
    EXPECT_EQ(corpse.get_Owner()->health, 0);
    // Either side will do, but the direction has to be one of the two and not 0.
    EXPECT_TRUE(corpse.get_Direction() == 1 || corpse.get_Direction() == -1);
    EXPECT_TRUE(corpse.didScreamInAgony) << "no cry follows a silent kill";

    bool zombie = false;
    EXPECT_EQ(corpse.PrepareImpersonation(zombie), corpse.get_Owner());
    EXPECT_TRUE(zombie);
    EXPECT_TRUE(corpse.get_Owner()->isZombie);

    HumanCorpse& cut = Lying(ArmorType::NONE, true);
    cut.CutInHalf();
    // The flag is still true from the first corpse, so finding it false afterwards shows that a
    // refusal clears it.
    EXPECT_EQ(cut.PrepareImpersonation(zombie), nullptr);
    EXPECT_FALSE(zombie);
    EXPECT_FALSE(cut.get_Owner()->isZombie);
}

// Animation and drawing

TEST_F(CorpseAnimation, AHeldLivingHumanWigglesAndLiesStillOnlyAtACycleStart)
{
    HumanCorpse& corpse = Lying();
    // Advances the clock by one fixed step and updates the corpse alone. The physics does not run,
    // so what changes here comes from the hold counter and the animation.
    const auto step = [&] {
        world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        corpse.Update();
    };
    step();
    ASSERT_NE(corpse.get_Animation(), nullptr) << "made from the skin's ragdoll animations";
    EXPECT_FALSE(corpse.IsWiggling());
    // A pull of 0 px counts as a hold but asks for no movement, which keeps the wiggle apart from
    // any dragging.
    Pull(corpse, corpse.get_BodyLower(), 0.0f);
    step();
    EXPECT_TRUE(corpse.IsWiggling()) << "from the first animation step of the hold";
    int32_t steps = 0;
    // The limit of 600 keeps the loop from running forever if the wiggle never stops, and the
    // check after it reports that case.
    while (corpse.IsWiggling() && steps < 600) {
        step();
        ++steps;
    }
    // One step of the hold was spent before the loop, hence maxHold - 1. There is no exact upper
    // count, because the wiggle goes on after the hold lapses until its cycle starts again.
    EXPECT_GE(steps, HumanCorpse::maxHold - 1) << "the hold lapses after 20 steps";
    EXPECT_LT(steps, 600);
    EXPECT_TRUE(corpse.get_Animation()->CurrentState().cycles >= 0);

    HumanCorpse& dead = Lying(ArmorType::NONE, true);
    // Gets one update before the hold, as the living human did, so the two differ in health and
    // not in preparation.
    dead.Update();
    Pull(dead, dead.get_BodyLower(), 0.0f);
    world.clock.time += Engine::IEngineTime::fixedStepSeconds;
    dead.Update();
    EXPECT_FALSE(dead.IsWiggling()) << "the dead do not wiggle";
}

TEST_F(CorpseAnimation, IntestinesTrailTheirAnchor)
{
    HumanCorpse::Intestines gut;
    gut.Initialize(Vector2(10, 10), Vector2(0, 1), 13.0f);
    EXPECT_EQ(gut.position, Vector2(10, 23));
    EXPECT_EQ(gut.oldPosition, gut.position);
    // The anchor moves 10 px to the right, which puts the rest place at (20, 23). The gut is still
    // at (10, 23), and that gap is the (10, 0) in the sum below.
    gut.Update(Vector2(20, 10), Vector2(0, 1), 13.0f);
    // velocity = (10, 0) * 0.02 + (0, 0.08) * 0.2, moved, then damped.
    EXPECT_NEAR(gut.position.X, 10.2f, 1e-5f);
    EXPECT_NEAR(gut.position.Y, 23.016f, 1e-5f);
    EXPECT_NEAR(gut.velocity.X, 0.2f * 0.93f, 1e-5f);
    EXPECT_EQ(gut.oldPosition, Vector2(10, 23));
}

// The brain

TEST_F(HumanBrain, TheAnswers)
{
    Human& calm = Standing();
    Human& swat = Standing(ArmorType::SWAT);
    auto& brain = calm.Brain();
    EXPECT_TRUE(brain.IsImpersonableByTadpole());
    EXPECT_FLOAT_EQ(brain.RangeMultiplier(), 2.0f);
    EXPECT_EQ(brain.NodesWorth(), 2);
    EXPECT_TRUE(brain.CanTransformInto());
    EXPECT_FALSE(swat.Brain().CanTransformInto()) << "armour";
    EXPECT_EQ(swat.Brain().HostilityLevel(), 2);
    EXPECT_EQ(brain.HostilityLevel(), 0);
    EXPECT_EQ(brain.ThreatLevel(), ThreatLevel::NONE) << "a calm human";
    EXPECT_FALSE(brain.ShowCursor()) << "no weapon drawn";
    // Showing the weapon raises the hostility from 0 to 1 and brings up the cursor, while the
    // threat level stays at NONE until the human is alarmed as well.
    calm.isWeaponHidden = false;
    EXPECT_EQ(brain.HostilityLevel(), 1);
    EXPECT_TRUE(brain.ShowCursor());
    EXPECT_EQ(brain.ThreatLevel(), ThreatLevel::NONE) << "armed but not alarmed";
    calm.isWeaponHidden = true;
    EXPECT_TRUE(brain.CanBreakImpersonation());
    EXPECT_FALSE(brain.OverrideDistanceConstraint());
    EXPECT_FALSE(brain.Monsterless());
    const Vector2 followed = calm._Followable_Position(0.5f);
    // Both positions are taken at the same fraction, 0.5. Y grows downwards, so the bowels lie 13
    // px below the followed point.
    EXPECT_EQ(brain.BowelPosition(0.5f), followed + Vector2(0, 13));
    EXPECT_TRUE(SameBox(brain.get__Followable_AABB(), calm.aabb)) << "walking: the human's box";

    calm._Character_FallDown(HurtType::MELEE, Vector2());
    calm.get_Corpse().Update();
    EXPECT_TRUE(SameBox(brain.get__Followable_AABB(), calm.get_Corpse().get_UpperAABB()))
        << "lying: the corpse's torso";
    // The human could be transformed into while it was whole, so the cut alone accounts for the
    // new answer.
    calm.get_Corpse().CutInHalf();
    EXPECT_FALSE(brain.CanTransformInto()) << "cut in half";
}

TEST_F(HumanBrain, ItsPanicAndHearingReachTheMindOnlyWhileTheMindDrivesIt)
{
    using Mind = Zividuz::Gameplay::AI::HumanController;
    Human& guard = Standing();
    // Draws the weapon so that panic has something to put away: the hidden weapon is one of the
    // signs that it got through.
    guard.isWeaponHidden = false;
    Zividuz::Sounds::AISoundPropagation roar;
    roar.position = guard.get_Position() + Vector2(40, 0);
    roar.soundType = Zividuz::Sounds::AISoundType::TERRIFYING;
    // With another controller in charge, both the panic and the sound have to stop at the brain
    // and leave the mind's mode and its delayed fear as they were.
    guard.Brain().SetController(world.PlayerControls());
    guard.Brain().Panic(roar.position);
    guard.Brain().HearSound(roar);
    EXPECT_NE(guard.Controller().mode, Mind::BehaviorMode::PANIC) << "a possessed human's senses are idle";
    EXPECT_FALSE(guard.Controller().delayedFearPosition);
    EXPECT_FALSE(guard.isWeaponHidden);
    guard.Brain().SetAI();
    guard.Brain().Panic(roar.position);
    EXPECT_TRUE(guard.isWeaponHidden) << "panic drops the weapon's aim";
    EXPECT_EQ(guard.Controller().mode, Mind::BehaviorMode::PANIC);

    // Takes a second human because the guard is in panic by now. It stays under its own mind, and
    // the roar sets the flag that remained clear in the possessed guard.
    Human& worker = Standing();
    worker.Brain().HearSound(roar);
    EXPECT_TRUE(worker.Controller().delayedFearPosition) << "the roar frightens it";
}

TEST_F(HumanBrain, PossessionMakesASuspectGetsUpAndAnUntransformableZombieDiesAtTheEnd)
{
    HumanCorpse& corpse = Lying(ArmorType::NONE, true);
    Human& human = *corpse.get_Owner();
    bool zombie = false;
    // Preparing comes before starting: this call turns the dead human into a zombie, which decides
    // below that it is not listed as a suspect.
    ASSERT_EQ(corpse.PrepareImpersonation(zombie), &human);
    PlayerControls player;
    human.Brain().StartImpersonation(&player, nullptr);
    EXPECT_TRUE(human.Brain().IsBeingImpersonated());
    EXPECT_EQ(human.gettingUpCycles, 0);
    EXPECT_TRUE(human.GetUpTimer().IsFinished()) << "a lying human gets up as soon as it can";
    EXPECT_TRUE(world.Humans().suspects.empty()) << "a zombie is a criminal already";
    Human& living = *Lying(ArmorType::NONE, false).get_Owner();
    living.Brain().StartImpersonation(&player, nullptr);
    ASSERT_EQ(world.Humans().suspects.size(), 1u);
    // Ends and starts the possession once more to show that the list keeps one entry for a human
    // and not one for each possession.
    living.Brain().EndImpersonation();
    living.Brain().StartImpersonation(&player, nullptr);
    EXPECT_EQ(world.Humans().suspects.size(), 1u) << "not added again";
    living.Brain().EndImpersonation();

    // Without its legs the body can no longer be transformed into, which is the condition for
    // dying when the possession ends.
    corpse.DestroyLower();
    ASSERT_FALSE(human.Brain().CanTransformInto());
    // Puts some health back, so the 0 found afterwards must come from the end of the possession
    // and not from the earlier death.
    human.health = 500;
    human.Brain().EndImpersonation();
    EXPECT_EQ(human.health, 0) << "a zombie that cannot be transformed into dies at once";
    EXPECT_TRUE(human.hasDiedSuccessfully);
    EXPECT_FALSE(human.Brain().IsBeingImpersonated());
}

// The record

TEST_F(CorpseDismemberment, ATornOffHeadComesBackWhereItLayWithItsSpine)
{
    Zividuz::Saves::DataModelCache cache;
    // Both registrations have to come before the cache is initialized, because the cache is built
    // from the list of types they fill.
    Zividuz::Gameplay::Objects::RegisterSavedTypes();
    Zividuz::Gameplay::Objects::RegisterHumanSavedTypes();
    cache.Initialize(Zividuz::Saves::SavedTypes::Types());
    world.loadingFromSave = true;
    HumanCorpse& corpse = Lying(ArmorType::NONE, true);
    Pull(corpse, corpse.get_BodyUpper(), 200.0f);
    // Gives the torn-off head time to move, so that the match below needs the saved position and
    // not one worked out from the neck.
    world.Step(15);
    world.Settle();
    ASSERT_TRUE(corpse.isHeadSevered);

    Zividuz::Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&world.Humans());
    Zividuz::Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The restored humans need a world to live in. It is supplied here before anything is loaded,
    // and they share it with the originals.
    read.Provide<IHumanWorld>(&world);
    read.InitializeRead(nullptr);
    Engine::Owned<HumanManager> back(read.Load<HumanManager>(root));
    // The manager already belongs to back, so the owner returned here gives it up at once; two
    // owners would delete it twice.
    read.TakeOwnership(root, "test").Release();
    ASSERT_EQ(back->Count(), 1);
    HumanCorpse& restored = (*back)[0]->get_Corpse();
    EXPECT_TRUE(restored.isHeadSevered);
    ASSERT_NE(restored.get_SeveredHead(), nullptr);
    // Compared without a tolerance: the position has to come through the record unchanged.
    EXPECT_EQ(restored.get_SeveredHead()->center->Position(), corpse.get_SeveredHead()->center->Position());
    ASSERT_NE(restored.get_HeadWithSpine(), nullptr);
    // Stops on a mismatch, because the loop reads both spines with the same index.
    ASSERT_EQ(restored.get_HeadWithSpine()->Count(), corpse.get_HeadWithSpine()->Count());
    for (int32_t i = 0; i < corpse.get_HeadWithSpine()->Count(); ++i)
        EXPECT_EQ(restored.get_HeadWithSpine()->Item(i)->Position(), corpse.get_HeadWithSpine()->Item(i)->Position())
            << i;
    // Takes the restored humans down while the world they share with the originals still exists.
    back->Dispose();
}
