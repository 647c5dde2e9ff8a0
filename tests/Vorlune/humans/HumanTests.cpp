/*
 * Checks the human game object against a live test world: its defaults, how it is built, pooled,
 * armed, enabled and reset, and how it is saved and loaded. Most tests run on a fixture that loads
 * a room and makes humans through the world's manager, so a human gets its slot in the pool as it
 * would in play. A step leaves the physics pass holding the bodies, so tests settle the world
 * before they read positions. The save tests extend the fixture with a type cache, pass the
 * manager through a binary or text round trip and compare the restored humans with the living
 * ones.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "engine/objects/Handle.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/creature/GameMonsterWorld.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsError.h"
#include "physics/bodies/PlatformerBody.h"
#include "physics/bodies/SegmentBody.h"
#include "saves/SavedTypes.h"
#include "sound/SoundSource.h"
#include "vocabulary/MaterialType.h"

#include "JsonSerializer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::Weapons::Weapon;
namespace Saves = Zividuz::Saves;

namespace {

// A weapon that notes what its carrier does with it.
struct TestWeapon : Weapon {
    // The log is borrowed, not owned: it has to live until the weapon's destructor has run,
    // because the destructor writes to it too.
    TestWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world, std::vector<std::string>& log, std::string name)
        : Weapon(world, name, 1), log(&log)
    {
    }
    // Cleaning and freeing are logged apart, so a test can tell a weapon that was only cleaned and
    // is still held from one that was destroyed.
    ~TestWeapon() override { log->push_back(name + " freed"); }
    void CleanUp() override { log->push_back(name + " cleaned"); }
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override { log->push_back(name + " sheet"); }
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Zividuz::Engine::GameObject*, Vector2, Vector2, bool) override {}
    std::vector<std::string>* log;
};

struct HumanModel : ::testing::Test {
    // What the test weapons did; it outlives the humans that free them.
    std::vector<std::string> log;
    // Declared after the log on purpose: members are destroyed in reverse order, so the world and
    // the weapons of its humans go while the log can still take their last entries.
    HumanWorld world;
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs in a room that
    // didn't load.
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The human stays with the world's manager and the caller gets just a reference. Each call
    // adds one more human to the pool, at the same spot unless another is given.
    Human& Make(HumanConfig config = {}, Vector2 feet = Vector2(200, 100))
    {
        return world.Humans().NewHuman(feet, config);
    }
};

TEST_F(HumanModel, ANewHumanHasItsCapabilitiesAndDefaults)
{
    // Built directly, without the manager or Initialize, so what follows are the values that
    // construction alone gives.
    Human human;
    // Comparing the whole mask also catches an extra capability, which the loop over named flags
    // below would let through.
    EXPECT_EQ(human.interfaces, 0x50FEu);
    for (uint32_t flag : {Zividuz::Engine::Interface::HURTABLE, Zividuz::Engine::Interface::IMPALEABLE,
                          Zividuz::Engine::Interface::CAN_HEAR_SOUNDS, Zividuz::Engine::Interface::CHARACTER,
                          Zividuz::Engine::Interface::FOLLOWABLE, Zividuz::Engine::Interface::HAS_BODY,
                          Zividuz::Engine::Interface::HAS_BRAIN, Zividuz::Engine::Interface::MATERIAL,
                          Zividuz::Engine::Interface::BOMB_TARGET})
        EXPECT_TRUE(human.Is(flag)) << flag;
    EXPECT_EQ(human.get__Material_GetMaterial(), Scene::MaterialType::WET);
    EXPECT_EQ(static_cast<int32_t>(human.get__Material_GetMaterial()), 3);
    EXPECT_EQ(human.poolIndex, -1);
    EXPECT_EQ(human.gettingUpCycles, 5);
    EXPECT_EQ(human.propAction, PropActionType::NONE);
    EXPECT_EQ(human.defaultAffiliation, AffiliationType::HUMANS);
    EXPECT_TRUE(human.isEnabled);
    EXPECT_TRUE(human.isPlatformerPhysics);
    EXPECT_EQ(human.health, 1000);
    EXPECT_EQ(human.oldHealth, 1000);
    EXPECT_TRUE(human.isWeaponHidden);
    EXPECT_EQ(human.lastInteraction.X, std::numeric_limits<float>::infinity());
    EXPECT_EQ(human.lastInteraction.Y, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Human::eyesOffset, Vector2(0, -19.5f));
    EXPECT_EQ(Human::legsOffset, Vector2(0, 13));
    EXPECT_EQ(Human::feetOffset, Vector2(0, 20));
    EXPECT_EQ(Human::armedOffset, Vector2(0, 4));
    EXPECT_EQ(Human::lyingArmedOffset, Vector2(0, 22));
    EXPECT_EQ(Human::instancePath().Str(), "instance");
    // The inverse of the starting health: 1 / 1000 = 0.001. The two have to change together.
    EXPECT_EQ(Human::invMaxHealth, 0.001f);
    EXPECT_EQ(Human::sqrDeadSeparation, 507.0f);
}

TEST_F(HumanModel, InitializeMakesItsPartsInOrder)
{
    std::vector<std::string> steps;
    // The hook is static and shared by every human, so it is set just around the one Make call
    // whose steps are wanted.
    Human::traceInitialize = [&](const char* step) { steps.emplace_back(step); };
    HumanConfig config;
    config.facingDirection = -1;
    config.isScientist = true;
    Human& human = Make(config, Vector2(200, 100));
    // The lambda refers to the local list of steps. Left in place, it would write to a dead vector
    // when a later test initializes a human.
    Human::traceInitialize = nullptr;
    // The order carries meaning. For one, softReset takes the antenna off and armorAndVariant puts
    // it on when the configuration has one, so swapping these two would leave such a human without
    // it.
    EXPECT_EQ(steps, (std::vector<std::string>{"controller", "itemDrop", "burner", "shield", "core", "brain", "body",
                                               "screams", "antenna", "corpse", "feet", "health", "softReset",
                                               "armorAndVariant", "weapon", "direction"}));
    // The mind: its personality from the game's generator, never dropping its weapon.
    EXPECT_FALSE(human.get_CanDropWeapon());
    EXPECT_TRUE(human.get_IsScientist());
    EXPECT_EQ(human.Controller().controllee, &human);
    // The components.
    EXPECT_EQ(human.get_Burner().hurtPeriod, 60);
    EXPECT_EQ(human.get_Burner().owner, &human);
    EXPECT_EQ(human.get_Burner().LastBurnTime(), Zividuz::Gameplay::Objects::Burner::never);
    const auto& shield = human.get_Shield();
    EXPECT_EQ(shield.owner, &human);
    EXPECT_EQ(shield.Position(), Vector2(200, 100)) << "at the feet";
    EXPECT_EQ(shield.Normal(), Vector2(1, 0));
    EXPECT_EQ(shield.extent, 18.0f);
    EXPECT_EQ(shield.enemyMask, CollisionMask::BIOMASS);
    EXPECT_FALSE(shield.get_Active());
    EXPECT_EQ(shield.ParameterIndex(), -1);
    // The timers, all finished, and the sweeps.
    struct Timer {
        const char* name;
        const Zividuz::Engine::TimeTracker& timer;
        float period;
    };
    // Each timer has to be finished from the start although none has run, so a new human is
    // neither dazed nor invulnerable and has no cooldown to wait out.
    for (const Timer& t : {Timer{"shield turn", human.ShieldTurnCooldown(), 0.25f},
                           Timer{"weapon turn", human.WeaponTurnCooldown(), 0.5f},
                           Timer{"invulnerability", human.DamageInvulnerability(), 0.2f},
                           Timer{"daze", human.Daze(), 0.125f}, Timer{"scream", human.ScreamTimer(), 4.0f},
                           Timer{"get up", human.GetUpTimer(), 2.0f}}) {
        EXPECT_EQ(t.timer.Period(), t.period) << t.name;
        EXPECT_TRUE(t.timer.IsFinished()) << t.name;
    }
    EXPECT_EQ(human.GettingUpProgress(), 0.0f);
    EXPECT_EQ(human.RunningLean().current, 0.0f);
    EXPECT_EQ(human.RunningLean().sweepSpeed, 6.0f);
    EXPECT_EQ(human.WalkingForce().current, 0.0f);
    EXPECT_EQ(human.WalkingForce().sweepSpeed, 55.0f);
    EXPECT_EQ(human.TurningBack().current, 1.0f);
    EXPECT_EQ(human.TurningBack().sweepSpeed, 10.0f);
    EXPECT_EQ(human.spinePartHeight, Vector2(0, -13));
    EXPECT_EQ(human.torsoAimSeparation, Vector2(0, -11.7f));
    // The brain, the voice and the antenna.
    EXPECT_EQ(human.Brain().CameraOffset, 120.0f);
    EXPECT_EQ(human.Brain().controlsVariant, Zividuz::Engine::ControlsVariant::IMPERSONATION);
    // Without a player the brain is driven by the human's own controller, not by one shared
    // through the world.
    EXPECT_EQ(human.Brain().Controller(), &human.Controller());
    EXPECT_NE(human.Screams(), nullptr);
    EXPECT_EQ(human.get_Antenna().Count(), 4);
    EXPECT_EQ(human.get_Antenna().Positions()[0], Vector2()) << "made at the origin";
    // Placed, healthy and facing as asked.
    world.Settle();
    EXPECT_EQ(human.get_Position(), Vector2(200, 100));
    // The walking body sits above the position by legsOffset: 100 - 13 = 87, as Y grows downwards.
    EXPECT_EQ(human.get_PlatformerPosition(), Vector2(200, 87));
    EXPECT_EQ(human.health, 1000);
    EXPECT_EQ(human.direction, -1);
    EXPECT_EQ(human.get_Weapon(), nullptr);
    EXPECT_TRUE(human.isWeaponHidden);
    EXPECT_EQ(human.get_Corpse().get_Owner(), &human);
}

TEST_F(HumanModel, TheWalkingBodyIsAPlatformerBoxOnTheHuman)
{
    Human& human = Make();
    const Physics::Bodies::PlatformerBody& body = human.get_Body();
    EXPECT_EQ(body.collisionTypeA, Physics::BodyType::PLATFORMER_BODY_A);
    EXPECT_EQ(body.Width(), 14.0f);
    // Half of this height is the 20 of feetOffset, which is why adding that offset to the body's
    // centre gives the bottom of the box. A change to one needs the other.
    EXPECT_EQ(body.Height(), 40.0f);
    EXPECT_EQ(body.Margin(), Framework::Vector4(4, 8, 4, 4));
    EXPECT_EQ(body.floorCollisionDecay, 0.5f);
    EXPECT_EQ(body.platformCollision, CollisionMask::LEVEL_PLATFORM);
    EXPECT_TRUE(body.canExtendGroundedDetector);
    // The masks are compared as whole numbers, so a collision flag that is added by mistake fails
    // here as surely as one that is lost.
    EXPECT_EQ(static_cast<uint64_t>(body.collisionFlags), 0x1020004u);
    EXPECT_EQ(static_cast<uint64_t>(body.collideWith), 0x281049u | static_cast<uint64_t>(CollisionMask::LEVEL_PLATFORM));
    EXPECT_EQ(static_cast<uint64_t>(body.ghostCollision), 0x10820Eu);
    EXPECT_EQ(body.dontDetectWallsMask, CollisionMask::STATIC_OBSTACLE);
    EXPECT_EQ(body.grabImportance, Physics::GrabPriority::USEFUL_PLUS);
    EXPECT_FALSE(body.canBeHeld);
    EXPECT_TRUE(body.IsDynamic());
    EXPECT_TRUE(body.IsActive());
    // The way back from a physics body to its human. It has to point at this very object, as the
    // human hands out the same body through its own interface below.
    EXPECT_EQ(body.userData, &human);
    const Physics::PhysicalPoint& centre = *body.Point();
    EXPECT_EQ(centre.mass, 100.0f);
    EXPECT_EQ(centre.decay, 0.995f);
    EXPECT_EQ(centre.gravityMultiplier, 1.0f);
    EXPECT_EQ(human.get__HasBody_OwnBody(), &body);
}

// While the collision pass owns the body, a read of its centre is refused by name.
TEST_F(HumanModel, ReadingTheCentreDuringTheCollisionPassIsRefused)
{
    Human& human = Make();
    // Step returns with the pass still holding the body, and Settle below ends that. This is why
    // other tests call Settle between a step and a read.
    world.Step();
    try {
        (void)human.get_Position();
        // FAIL records the failure and returns from the test, so the checks after the catch don't
        // run if the read was allowed.
        FAIL() << "the read went through";
    } catch (const Physics::PhysicsError& e) {
        EXPECT_STREQ(e.what(), "Can't read this property in this thread.");
    }
    EXPECT_THROW((void)human.get_PlatformerPosition(), Physics::PhysicsError);
    world.Settle();
    // The refusal lasts just as long as the pass: after Settle the same read works again.
    EXPECT_NO_THROW((void)human.get_Position());
}

TEST_F(HumanModel, ScriptsMakeAnAIHumanAndAPlayerDrivenOne)
{
    // These humans belong to the test through Owned, unlike those from Make, so the test disposes
    // of them itself at the end.
    Engine::Owned<Human> ai = Human::CreateAIHuman(world, &world.Humans(), Vector2(100, 100));
    EXPECT_EQ(ai->get_Weapon(), nullptr);
    EXPECT_EQ(ai->armorType, ArmorType::NONE);
    EXPECT_FALSE(ai->get_IsArmored());
    // Zero means that no side has been picked yet. PostPhysicsUpdate picks one for an enabled
    // human.
    EXPECT_EQ(ai->direction, 0);
    EXPECT_EQ(ai->propAction, PropActionType::SITTING_AT_COMPUTER) << "prop action 0, not NONE";
    EXPECT_EQ(ai->Brain().Controller(), &ai->Controller());
    Engine::Owned<Human> played = Human::CreatePlayerHuman(world, &world.Humans(), Vector2(140, 100));
    EXPECT_EQ(played->Brain().Controller(), world.PlayerControls());
    // Being driven by the player from the start is not impersonation, so the brain has no parent
    // here even though its controller is the player's.
    EXPECT_EQ(played->Brain().ParentImpersonation(), nullptr);
    ai->Dispose();
    played->Dispose();
}

TEST_F(HumanModel, TheAffiliationShowsWhoDrivesTheHuman)
{
    struct Case {
        AffiliationType own;
        bool impersonated;
        AffiliationType seen;
    };
    const Case cases[] = {
        {AffiliationType::HUMANS, false, AffiliationType::HUMANS},
        {AffiliationType::CRIMINALS, false, AffiliationType::CRIMINALS},
        {AffiliationType::HUMANS, true, AffiliationType::IMPERSONATED_HUMANS},
        {AffiliationType::CRIMINALS, true, AffiliationType::IMPERSONATED_CRIMINALS},
    };
    Human& human = Make();
    // One human goes through all the rows, so the table also covers the way from AI control to an
    // outside controller with the human's own affiliation changed in between.
    for (const Case& c : cases) {
        human.defaultAffiliation = c.own;
        if (c.impersonated)
            human.Brain().SetController(&world.controller);
        else
            human.Brain().SetAI();
        // No step runs between the switch of controller and this read, so the affiliation is
        // worked out from the brain at once. The human's own one stays in defaultAffiliation:
        // CRIMINALS is seen as IMPERSONATED_CRIMINALS and is CRIMINALS again once the AI takes
        // over.
        EXPECT_EQ(human.get_Affiliation(), static_cast<uint32_t>(c.seen))
            << static_cast<int>(c.own) << (c.impersonated ? " impersonated" : "");
        EXPECT_EQ(human.IsImpersonated(), c.impersonated);
    }
}

TEST_F(HumanModel, ReturningToThePoolMakesEveryHandleStale)
{
    Human& first = Make();
    Human& second = Make({}, Vector2(260, 100));
    ASSERT_EQ(first.poolIndex, 0);
    ASSERT_EQ(second.poolIndex, 1);
    first.set_Weapon(std::make_unique<TestWeapon>(world, log, "pistol"));
    // Both handles are taken while the human is alive, one to it and one to its corpse, because
    // the return to the pool has to make both stale.
    const Engine::Handle<Human> toHuman(&first);
    const Engine::Handle<> toCorpse(&first.get_Corpse());
    const int32_t destroyedBefore = first.get_Corpse().Destroyed();
    // The pool closes the gap with its last human. With two in it, the human in slot 0 leaves, the
    // one from slot 1 moves to 0 and the leaver's index becomes -1. An index held across a kill
    // may therefore mean another human.
    world.Humans().KillHuman(first);
    EXPECT_EQ(second.poolIndex, 0) << "the other human takes the slot";
    EXPECT_EQ(first.poolIndex, -1);
    EXPECT_EQ(first.health, 0);
    EXPECT_FALSE(toHuman.IsValid());
    EXPECT_FALSE(toCorpse.IsValid());
    EXPECT_GT(first.get_Corpse().Destroyed(), destroyedBefore);
    // Cleaned but not freed: the weapon object is still there after the human has left the pool.
    EXPECT_EQ(log, std::vector<std::string>{"pistol cleaned"});
    EXPECT_FALSE(first.get_Body().IsActive()) << "out of the physics world";
    EXPECT_EQ(world.Humans().Count(), 1);
    // One human is in play but two are allocated, as the returned object is kept for reuse. That
    // is why a plain pointer to it can't show that the human is gone, while a handle can.
    EXPECT_EQ(world.Humans().Allocated(), 2);
    // The same object brought back is a new human for every old handle.
    first.OnRevive();
    // Reviving restores full health, yet the handle from the earlier life stays stale. Just a
    // handle made after the revival is valid.
    EXPECT_EQ(first.health, 1000);
    EXPECT_FALSE(toHuman.IsValid());
    EXPECT_TRUE(Engine::Handle<Human>(&first).IsValid());
    // A human out of the pool is not returned twice.
    world.Humans().KillHuman(first);
    EXPECT_EQ(second.poolIndex, 0);
}

TEST_F(HumanModel, TheHumanOwnsItsWeapon)
{
    Human& human = Make();
    human.set_Weapon(std::make_unique<TestWeapon>(world, log, "pistol"));
    EXPECT_FALSE(human.isWeaponHidden) << "a weapon is drawn";
    EXPECT_EQ(human.get_Weapon()->name, "pistol");
    // Put away (kept and hidden), then given the same weapon again: it stays hidden.
    human.isWeaponHidden = true;
    // This call passes the plain pointer that the human already owns. It must neither clean up nor
    // free the weapon, or the human would be left holding a dead one, and it must not draw it
    // either.
    human.set_Weapon(human.get_Weapon());
    EXPECT_TRUE(human.isWeaponHidden);
    EXPECT_TRUE(log.empty());
    // Another one replaces it: the old one is cleaned up and freed.
    human.set_Weapon(std::make_unique<TestWeapon>(world, log, "shotgun"));
    // Cleaning comes before freeing, so CleanUp still runs on a living weapon.
    EXPECT_EQ(log, (std::vector<std::string>{"pistol cleaned", "pistol freed"}));
    EXPECT_FALSE(human.isWeaponHidden);
    log.clear();
    // The empty pointer is written with its type so that the call hands over ownership like the
    // ones above. It removes the weapon.
    human.set_Weapon(std::unique_ptr<Weapon>());
    EXPECT_EQ(log, (std::vector<std::string>{"shotgun cleaned", "shotgun freed"}));
    EXPECT_TRUE(human.isWeaponHidden) << "no weapon is a hidden one";
    EXPECT_EQ(human.get_Weapon(), nullptr);
}

TEST_F(HumanModel, ThePlacedWeaponNameArmsTheHumanInAnyLetterCase)
{
    // The second of each pair is the name the weapon ends up with, and an empty one means that the
    // human stays unarmed. Letter case is ignored but spaces are not trimmed: "Pistol " with its
    // trailing space matches nothing, just like the unknown "rifle", and neither is an error.
    for (const auto& [name, armed] : {std::pair{"PISTOL", "pistol"}, std::pair{"Shotgun", "shotgun"},
                                      std::pair{"rifle", ""}, std::pair{"Pistol ", ""}, std::pair{"", ""}}) {
        SCOPED_TRACE(name);
        HumanConfig config;
        config.weaponType = name;
        Human& human = Make(config);
        if (*armed == 0) {
            EXPECT_EQ(human.get_Weapon(), nullptr);
            EXPECT_TRUE(human.isWeaponHidden);
            continue;
        }
        ASSERT_NE(human.get_Weapon(), nullptr);
        EXPECT_EQ(human.get_Weapon()->name, armed);
        EXPECT_FALSE(human.isWeaponHidden);
    }
}

TEST_F(HumanModel, ADisabledHumanIsNotStepped)
{
    Human& human = Make();
    world.Step(30);
    world.Settle();
    human.SetEnabled(false);
    EXPECT_FALSE(human.get_Body().IsActive());
    // These values are chosen so that each half of PostPhysicsUpdate leaves a trace: a disabled
    // human still has its animation flags and its wish to shoot cleared, but gets no side to face.
    human.currentAnimationFlags = 0x40;
    human.aiWantsToShoot = true;
    human.direction = 0;
    human.wasGrounded = true;
    human.PostPhysicsUpdate();
    EXPECT_EQ(human.currentAnimationFlags, 0u);
    EXPECT_FALSE(human.aiWantsToShoot);
    EXPECT_EQ(human.direction, 0) << "no side is picked";
    // The body now says it is off the ground while wasGrounded says the opposite, so an Update
    // that ran would show in wasGrounded.
    human.get_Body().isGrounded = 0;
    human.Update();
    EXPECT_TRUE(human.wasGrounded) << "Update ran nothing";
    human.SetEnabled(true);
    EXPECT_TRUE(human.get_Body().IsActive());
    human.PostPhysicsUpdate();
    EXPECT_NE(human.direction, 0) << "enabled, a human facing 0 picks a side";
}

TEST_F(HumanModel, ResetsTakeTheAntennaOffAndOnlyTheConfigurationPutsItBack)
{
    HumanConfig config;
    config.hasAntenna = true;
    config.armor = ArmorType::PARKA;
    Human& human = Make(config, Vector2(300, 100));
    EXPECT_TRUE(human.hasAntenna);
    world.Settle();
    // Put on where the human stands, not at the origin where the antenna was made.
    EXPECT_EQ(human.get_Antenna().Positions()[0], human.get_AntennaPosition());
    // SoftReset drops the antenna and does not look at the configuration again. Code that resets a
    // human has to call ConfigureArmorAndVariant afterwards to get it back.
    human.SoftReset();
    EXPECT_FALSE(human.hasAntenna);
    human.ConfigureArmorAndVariant(config);
    EXPECT_TRUE(human.hasAntenna);
    EXPECT_FALSE(human.get_IsArmored()) << "a parka is no armour";
    config.armor = ArmorType::SWAT;
    human.ConfigureArmorAndVariant(config);
    // From here the two disagree: the human counts as armoured while armorType still says PARKA.
    // Being armoured can't be derived from armorType after a second configuration.
    EXPECT_TRUE(human.get_IsArmored());
    EXPECT_EQ(human.armorType, ArmorType::PARKA) << "the armour type is set by Initialize only";
}

// Models: −1 asks the game's generator; others are clamped to the armour's models.
TEST_F(HumanModel, TheSkinPicksAModelOfTheArmour)
{
    struct Case {
        ArmorType armor;
        int32_t model;
        int32_t lowest, highest;
    };
    // Where lowest and highest are equal the model is exact: 3 is kept for an unarmoured human, 99
    // comes down to 15, HAZMAT turns 12 into 9 and SWAT turns 5 into 0. The row with -1 is random,
    // so just its range from 0 to 15 can be checked.
    for (const Case& c : {Case{ArmorType::NONE, 3, 3, 3}, Case{ArmorType::NONE, 99, 15, 15},
                          Case{ArmorType::HAZMAT, 12, 9, 9}, Case{ArmorType::SWAT, 5, 0, 0},
                          Case{ArmorType::PARKA, -1, 0, 15}}) {
        HumanConfig config;
        config.armor = c.armor;
        config.model = c.model;
        Human& human = Make(config);
        EXPECT_GE(human.modelVariant, c.lowest) << static_cast<int>(c.armor) << " " << c.model;
        EXPECT_LE(human.modelVariant, c.highest) << static_cast<int>(c.armor) << " " << c.model;
    }
}

// The creature's ultimate possession asks the level's manager for a disabled human.
TEST(HumanLevel, TheLevelsManagerPlacesEveryHumanOfTheMapAndGivesTheCreatureOne)
{
    // The fixture is not used here, because this world is constructed with other arguments and
    // loads another map.
    HumanWorld world(1234, true);
    ASSERT_TRUE(world.Load("humans_model"));
    HumanManager* humans = world.LevelHumans();
    ASSERT_NE(humans, nullptr);
    EXPECT_EQ(humans->Count(), 5);
    EXPECT_EQ(humans->Capacity(), 16) << "room for 16 at first";
    // Each human has to know its own slot, since that index is what the pool goes by when the
    // human is returned.
    for (int32_t i = 0; i < humans->Count(); ++i)
        EXPECT_EQ((*humans)[i]->poolIndex, i);
    world.Step(60);
    world.Settle();
    // After 60 steps the humans stand on the floor. The body's centre plus feetOffset is the
    // height of the feet, so a centre at 204 gives 204 + 20 = 224, and one unit of slack allows
    // for the contact.
    for (int32_t i = 0; i < humans->Count(); ++i)
        EXPECT_NEAR(((*humans)[i]->get_PlatformerPosition() + Human::feetOffset).Y, 224.0f, 1.0f) << i;

    Engine::GameObject* made = Zividuz::Gameplay::Objects::GameMonsterWorld::DisabledHumanFrom(world.level.get(),
                                                                                              Vector2(120, 200));
    auto* human = dynamic_cast<Human*>(made);
    ASSERT_NE(human, nullptr) << "a real human";
    EXPECT_FALSE(human->isEnabled);
    // A disabled human takes a place in the pool like any other, so the count goes from 5 to 6.
    EXPECT_EQ(humans->Count(), 6);
    world.Settle();
    EXPECT_EQ(human->get_Position(), Vector2(120, 200));
}

// Save records

struct HumanSaves : HumanModel {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        HumanModel::SetUp();
        // Both registrations come before the cache is initialized, because the cache is built from
        // the list of types as it stands at that call.
        Zividuz::Gameplay::Objects::RegisterSavedTypes();
        Zividuz::Gameplay::Objects::RegisterHumanSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    Engine::Owned<HumanManager> Restore(Saves::DataInstances& read, int32_t root)
    {
        // The world is not part of the save. It is provided before the read starts, so that the
        // loaded humans can be tied to this living world.
        read.Provide<IHumanWorld>(&world);
        read.InitializeRead(nullptr);
        Engine::Owned<HumanManager> back(read.Load<HumanManager>(root));
        // The table gives up the manager here, which leaves the returned Owned as its one owner.
        // Without this both would hold it and it could be freed twice.
        read.TakeOwnership(root, "test").Release();
        return back;
    }
};

TEST_F(HumanSaves, TheManagerAndItsHumansComeBackInBothForms)
{
    // The three humans differ in armour, antenna, side, model and prop action, so a property that
    // falls back to its default on loading shows up in at least one of them.
    HumanConfig scientist;
    scientist.isScientist = true;
    scientist.propAction = PropActionType::SITTING_AT_COMPUTER;
    scientist.facingDirection = 1;
    scientist.color = 0.25f;
    HumanConfig parka;
    parka.armor = ArmorType::PARKA;
    parka.hasAntenna = true;
    parka.facingDirection = -1;
    parka.model = 7;
    HumanConfig swat;
    swat.armor = ArmorType::SWAT;
    swat.facingDirection = 1;
    Make(scientist, Vector2(100, 100));
    // These references stay good although a step sorts the pool, since the sort changes the slots
    // and not the objects. The index from creation does not: the guard is made third but ends up
    // in slot 1.
    Human& p = Make(parka, Vector2(200, 100));
    Human& s = Make(swat, Vector2(300, 100));
    world.Step(40);
    world.Settle();
    p.health = 640;
    world.Humans().JustBecomeCriminal(p);
    // The guard holds its shield up through the step.
    s.Controller().DefensiveTimeout().Set();
    s.get_Shield().set_Active(true);
    s.get_Shield().Teleport(s.get_Position() + Vector2(20, -13), Vector2(1, 0));
    // Set just before the step, so that the save catches a timer in the middle of its run and not
    // a finished one.
    s.GetUpTimer().Set();
    world.Step();
    world.Settle();
    // A crime reported after the step's noticing is still a suspect when the game saves.
    world.Humans().TryNoticeCrime(&s);

    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        // Each round saves the same living world into a new table, so the text form is checked
        // against the same state as the binary one.
        Saves::DataInstances table(&cache);
        const int32_t root = table.Save(&world.Humans());
        ASSERT_GT(root, 0);
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        Engine::Owned<HumanManager> back = Restore(read, root);
        ASSERT_NE(back.get(), nullptr);
        ASSERT_EQ(back->Count(), 3);
        ASSERT_EQ(back->Allocated(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const Human& was = *world.Humans()[i];
            const Human& is = *(*back)[i];
            EXPECT_EQ(is.poolIndex, i);
            // The parent has to be the restored manager. A link to the old one would still work in
            // this test, as the old manager is alive, so it is compared directly.
            EXPECT_EQ(is.Parent(), back.get());
            EXPECT_EQ(is.armorType, was.armorType);
            EXPECT_EQ(is.propAction, was.propAction);
            EXPECT_EQ(is.variant, was.variant);
            EXPECT_EQ(is.modelVariant, was.modelVariant);
            EXPECT_EQ(is.hasAntenna, was.hasAntenna);
            EXPECT_EQ(is.health, was.health);
            EXPECT_EQ(is.direction, was.direction);
            EXPECT_EQ(is.defaultAffiliation, was.defaultAffiliation);
            EXPECT_EQ(is.isWeaponHidden, was.isWeaponHidden);
            EXPECT_EQ(is.get_IsArmored(), was.get_IsArmored());
            EXPECT_EQ(is.get_PlatformerPosition(), was.get_PlatformerPosition());
            EXPECT_TRUE(is.get_Body().IsActive());
            EXPECT_EQ(is.get_Shield().get_Active(), was.get_Shield().get_Active());
            EXPECT_EQ(is.get_Shield().Position(), was.get_Shield().Position());
            // The links between a human and its parts are checked against the restored human for
            // the same reason: one that led back to the saved human would otherwise go unnoticed.
            EXPECT_EQ(is.get_Shield().owner, &is);
            EXPECT_EQ(is.get_Burner().owner, &is);
            EXPECT_EQ(is.get_Burner().hurtPeriod, 60);
            EXPECT_EQ(is.GetUpTimer().Period(), was.GetUpTimer().Period());
            // The progress is compared with a small tolerance, as a running timer is restored by
            // computation and may differ in the last digits.
            EXPECT_NEAR(is.GetUpTimer().Progress(), was.GetUpTimer().Progress(), 1e-4f);
            EXPECT_EQ(is.Controller().controllee, &is);
        }
        // Sorted by armour in the step: the scientist, the guard, the parka human.
        const Human& parkaBack = *(*back)[2];
        ASSERT_EQ(parkaBack.armorType, ArmorType::PARKA);
        EXPECT_EQ(parkaBack.get_Antenna().Positions()[0], parkaBack.get_AntennaPosition());
        ASSERT_EQ(back->criminals.size(), 1u);
        // The handle in the restored list has to resolve to the restored human, not to the one
        // that was saved.
        EXPECT_EQ(back->criminals[0].Value(), &parkaBack);
        ASSERT_EQ(back->suspects.size(), 1u);
        EXPECT_EQ(back->suspects[0].Value(), (*back)[1]);
        EXPECT_EQ(back->RegularShooters().SelectedShooter(), nullptr) << "no shooter is kept";
        EXPECT_TRUE(back->RegularShooters().CanChangeShooter());
        // The armoured human's shield is up again, its body in the world.
        const Human& armoured = *(*back)[1];
        ASSERT_EQ(armoured.armorType, ArmorType::SWAT);
        EXPECT_TRUE(armoured.get_Shield().get_Active());
        EXPECT_TRUE(armoured.get_Shield().Segment().IsActive());
        // The restored bodies are active in the same world as the originals, so each round takes
        // its humans away before the next one loads its own.
        back->Dispose();
    }
}

TEST_F(HumanSaves, EachWeaponComesBackMadeAgainByNameHiddenWhenItWasHidden)
{
    const char* names[] = {"pistol", "assault_rifle", "shotgun", "flamethrower", "phaser"};
    for (int i = 0; i < 5; ++i) {
        HumanConfig config;
        config.weaponType = names[i];
        // The humans are placed 70 apart, at X = 60, 130, 200, 270 and 340. No step follows before
        // the save, so the pool keeps this order and names[i] belongs to human i.
        Make(config, Vector2(60.0f + 70.0f * static_cast<float>(i), 100));
    }
    Make();
    // Hiding just two of the five shows that the flag is loaded for each human. Giving a human a
    // weapon draws it, so the loader must not let that overwrite the saved value.
    world.Humans()[1]->isWeaponHidden = true;
    world.Humans()[4]->isWeaponHidden = true;
    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&world.Humans());
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, false, cache);
    Engine::Owned<HumanManager> back = Restore(read, root);
    ASSERT_EQ(back->Count(), 6);
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        const Human& was = *world.Humans()[i];
        const Human& is = *(*back)[i];
        ASSERT_NE(is.get_Weapon(), nullptr);
        // Equal names alone would also pass if the restored human pointed at the old weapon, so
        // the objects have to differ.
        EXPECT_NE(is.get_Weapon(), was.get_Weapon()) << "made again";
        EXPECT_EQ(is.get_Weapon()->name, names[i]);
        EXPECT_EQ(is.isWeaponHidden, i == 1 || i == 4);
    }
    EXPECT_EQ((*back)[5]->get_Weapon(), nullptr);
    EXPECT_TRUE((*back)[5]->isWeaponHidden);
    back->Dispose();
}

TEST_F(HumanSaves, AZombieDoesNotSurviveALoad)
{
    Human& human = Make();
    human.isZombie = true;
    human.health = 2000;
    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&world.Humans());
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    Engine::Owned<HumanManager> back = Restore(read, root);
    // The flag itself is loaded as saved. What ends the zombie is its health, which comes back as
    // 0 and not as the saved 2000.
    EXPECT_TRUE((*back)[0]->isZombie);
    EXPECT_EQ((*back)[0]->health, 0);
    back->Dispose();
}

// An armour outside the table of armours fails the load by record and property.
TEST_F(HumanSaves, AnArmourOutsideTheTableFailsTheLoadNamingTheProperty)
{
    Make();
    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&world.Humans());
    VorluneJson::JsonSerializer json(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS);
    // The formatters and the allow list are installed before the first use, as the same serializer
    // writes the table here and reads the edited text in the loop.
    Saves::CopiedData::AddSaveFormatters(json);
    Saves::SaveAllowList allowed(cache);
    allowed.Install(json);
    std::string text = json.Serialize(table);
    // The key is searched for together with its quotes and colon, which works because the output
    // is minified and has no space before the value.
    const std::string field = "\"armorType\":";
    const size_t at = text.find(field);
    ASSERT_NE(at, std::string::npos) << text;
    // The value runs up to the next comma or closing brace. Replacing just that stretch keeps the
    // text valid JSON, so a failure comes from the value and not from the syntax.
    const size_t end = text.find_first_of(",}", at);
    for (const char* bad : {"6", "-1", "2147483647"}) {
        SCOPED_TRACE(bad);
        // Every round starts from the untouched text, because the two positions were measured in
        // it and a longer value such as 2147483647 would shift them.
        std::string edited = text;
        edited.replace(at + field.size(), end - at - field.size(), bad);
        Saves::DataInstances read = json.Deserialize<Saves::DataInstances>(edited);
        read.UseCache(cache);
        read.Provide<IHumanWorld>(&world);
        // This stands outside the try block, so the expected error has to come from loading the
        // manager. An exception thrown here would fail the test.
        read.InitializeRead(nullptr);
        try {
            (void)read.Load<HumanManager>(root);
            FAIL() << "the load went through";
        } catch (const std::exception& e) {
            // The message has to name the record type and the property, so that whoever meets a
            // broken save can tell which value was refused.
            EXPECT_NE(std::string(e.what()).find("Zividuz.Gameplay.Objects.Human+Data.armorType"), std::string::npos)
                << e.what();
        }
    }
}

} // namespace
