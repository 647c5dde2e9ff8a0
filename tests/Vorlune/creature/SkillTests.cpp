/*
 * Exercises a creature's skills from single skill up to whole body: use and energy bookkeeping,
 * the profiles that route input and events to skills, the class switch driven by node count, and
 * the level, key and text tables. One fixture loads a room and spawns a creature; a second builds
 * on it with skills that log their calls, so a test can compare exact call order and button
 * routing as strings. Levels and charge live in a state object reached through the creature, so a
 * change made there is seen by its skills. Time moves where a test sets the world's clock, which
 * makes elapsed seconds exact.
 */
#include "CreatureWorld.h"

#include "engine/errors/ArgumentException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/output/ConColor.h"
#include "engine/output/Out.h"
#include "gameplay/objects/skills/AtomicBreathSkill.h"
#include "gameplay/objects/skills/CobwebShootingSkill.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "gameplay/objects/skills/EcholocationSkill.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/skills/KeratosisSkill.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "gameplay/objects/skills/MonsterSkillDisplayedTexts.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "gameplay/objects/skills/TailArmorSkill.h"
#include "gameplay/objects/skills/TentacleVortexSkill.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::MonsterSkill;
using Objects::SkillUpgradeType;
using Texts = Objects::MonsterSkillDisplayedTexts;
using U = SkillUpgradeType;

namespace {

// Records the console's lines.
class Console : public Engine::IConsoleDisplay {
public:
    // Registers this object's own address, so a console must stay where it was built until its
    // destructor withdraws it. A local at the top of a test captures output for that test's
    // length.
    Console() { Engine::Out::AttachConsoleDisplay(this); }
    ~Console() override { Engine::Out::DetachConsoleDisplay(this); }
    // Copies the text into an owned string, because a view need not outlive the call that passes
    // it.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

// A skill of any slot that writes each call into a shared log and answers as told.
template <class Base>
class Recording : public Base {
public:
    // Forwards the remaining arguments to whichever base constructor fits them. The log is kept as
    // a pointer, so the vector must outlive the skill, and several skills can share it to record
    // their relative order.
    template <class... A>
    Recording(std::vector<std::string>& log, std::string name, A&&... args)
        : Base(std::forward<A>(args)...), log(&log), name(std::move(name))
    {
    }
    void Update(Engine::Controller* controller, bool trigger, bool aux) override
    {
        // Encodes the call as controller, trigger and aux: "c10" is a controller with the trigger
        // down and aux up, and "-00" is a null controller with neither.
        Note(std::string(".Update ") + (controller ? "c" : "-") + (trigger ? "1" : "0") + (aux ? "1" : "0"));
    }
    void Draw(Engine::Controller*, Zividuz::Graphics::BatchManager&) override { Note(".Draw"); }
    void DrawUI(Engine::Controller*, Zividuz::Graphics::BatchManager&) override { Note(".DrawUI"); }
    // Records without calling the base, so the skill's real reset does not run. The same holds for
    // the other overrides here, which keeps creature state out of the routing tests.
    void Reset() override { Note(".Reset"); }
    void ChangeClass(MonsterClass c) override { Note(".ChangeClass " + std::to_string(static_cast<int>(c))); }
    void OnHurt() override { Note(".OnHurt"); }
    void OnBodyCollision(Physics::Body&, Physics::Body&) override { Note(".OnBodyCollision"); }
    void OnWallCollision(Physics::Body&, const Physics::WallCollision&) override { Note(".OnWallCollision"); }
    bool MustPreventSizeReduction() const override { return Answer(".MustPrevent", prevent); }
    bool IsDamaging() const override { return Answer(".IsDamaging", damaging); }
    bool CanUseSkill() const override { return Answer(".CanUseSkill", canUse); }
    bool CanUseNormalMovement() const override { return Answer(".CanUseNormalMovement", normal); }
    bool IsBodyManipulatedBySkill(const Physics::Body&) const override { return Answer(".IsManipulated", manipulated); }

    // The answers the queries give. They start false, so a test switches on just what it needs and
    // a true result can be traced to one skill.
    bool prevent = false, damaging = false, canUse = false, normal = false, manipulated = false;

private:
    // Can be const because it changes the vector behind the pointer and not the skill itself. The
    // const queries depend on this to log.
    void Note(const std::string& what) const { log->push_back(name + what); }
    bool Answer(const char* what, bool answer) const
    {
        Note(what);
        return answer;
    }
    std::vector<std::string>* log;
    std::string name;
};

// Gives each test a fresh world with a spawned creature. The world is a member, so what it holds
// lasts through the test body, and the creature is kept as a plain pointer that the fixture does
// not delete.
struct SkillRoom : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    void SetUp() override
    {
        // A fatal failure here leaves the creature null, and GoogleTest then skips the test body
        // that would dereference it.
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(3, Vector2(200, 100), false);
    }
    MonsterClassSkills& Skills() { return creature->ClassSkills(); }
    // Dereferences the lookup unchecked, which relies on the class skills having built a grab
    // skill for the spawned creature.
    MonsterSkill& Grab() { return *Skills().GetSkillByType(U::GRAB); }
};

// A profile of recording skills owned by an empty class-skills object.
struct RecordingProfile : SkillRoom {
    // Declared before the skills because members are destroyed in reverse order, so the log
    // outlives the skills that point to it.
    std::vector<std::string> log;
    MonsterClassSkills owner;
    // Built from a reference to the owner, which therefore has to be declared above it.
    MonsterClassSkills::SkillProfile profile{owner, MonsterClass::ENFORCER};
    std::unique_ptr<Recording<Objects::GrabSkill>> grab;
    std::unique_ptr<Recording<MonsterSkill>> offensive, defensive;
    std::unique_ptr<Recording<Objects::ImpersonationSkill>> impersonation;
    std::unique_ptr<Recording<Objects::EcholocationSkill>> echolocation;
    void SetUp() override
    {
        // Has to run first, since the skill constructors below take the spawned creature by
        // reference.
        SkillRoom::SetUp();
        grab = std::make_unique<Recording<Objects::GrabSkill>>(log, "grab", world, *creature);
        offensive = std::make_unique<Recording<MonsterSkill>>(log, "off", world, *creature, U::DASH, true);
        defensive = std::make_unique<Recording<MonsterSkill>>(log, "def", world, *creature, U::SPIKE_ARMOR, true);
        impersonation = std::make_unique<Recording<Objects::ImpersonationSkill>>(log, "imp", world, *creature);
        echolocation = std::make_unique<Recording<Objects::EcholocationSkill>>(log, "echo", world, *creature);
        // Setting a slot also enters the skill in the owner's table by upgrade type, so the owner
        // is filled here as a side effect.
        profile.SetGrab(*grab).SetOffensive(*offensive).SetDefensive(*defensive).SetImpersonation(*impersonation)
            .SetEcholocation(*echolocation);
    }
};

// Takes pointers so that the tokens are not copied into the list, and returns their names so that
// several lookups can be compared in one assertion.
std::vector<std::string> Tokens(std::initializer_list<const Engine::LocToken*> tokens)
{
    std::vector<std::string> names;
    for (const Engine::LocToken* t : tokens)
        names.push_back(t->token);
    return names;
}

} // namespace

// ---- The skill base ----

TEST_F(SkillRoom, ANewSkillIsUnusedWithTheLockedIcons)
{
    const MonsterSkill& grab = Grab();
    // A fresh skill counts as successfully used; a refused use is what turns this false.
    EXPECT_TRUE(grab.WasSuccessfullyUsed());
    EXPECT_FALSE(grab.IsBeingUsed());
    EXPECT_FALSE(grab.IsUpgraded());
    // An unused skill reports a huge elapsed time instead of a special value, so comparisons such
    // as "longer than a cooldown" hold at once. The tolerance accepts 9.15e11 to 9.25e11 seconds.
    EXPECT_NEAR(grab.SecondsSinceLastUse(), 9.2e11, 0.05e11);
    EXPECT_NEAR(grab.SecondsSinceRequestingEnergy(), 9.2e11, 0.05e11);
    EXPECT_NEAR(grab.SecondsSinceLastReplenished(), 9.2e11, 0.05e11);
    // Compares addresses, so both icons must be the very sprite in the world's collection and not
    // an equal copy.
    EXPECT_EQ(&grab.LockedSprite(), &world.Sprites("Menu/skill_locked"));
    EXPECT_EQ(&grab.UnlockedSprite(), &world.Sprites("Menu/skill_locked"));
    EXPECT_EQ(grab.GetAmmo(), -1);
    EXPECT_EQ(&grab.Parent(), creature);
}

TEST_F(SkillRoom, AMissingLockedIconFailsWithTheContainersError)
{
    // Empties the collection and puts back the Monsters sheet alone, so the skill's constructor
    // cannot find its menu icon and the lookup error has to travel out unchanged.
    world.sprites = {};
    const auto file = Zividuz::Graphics::SpritesheetFile::Load(
        (TestSupport::SourceDir() / "Content/Textures/Monsters.sprites").string());
    world.sprites.AddSpritesheet("Monsters", Zividuz::Graphics::Spritesheet::Create(nullptr, *file, "Textures/Monsters"));
    EXPECT_THROW(Objects::DashSkill(world, *creature), Engine::KeyNotFoundException);
}

// Walks one skill through refusals, an idle stop, a success, a stop and a refusal during use. The
// steps share state, so their order matters: each expectation builds on what the previous call
// left behind.
TEST_F(SkillRoom, UsesKeepTheirBookkeepingAndSounds)
{
    MonsterSkill& skill = Grab();
    auto* on = world.FindSoundDescription("sounds/monster/hurt");
    auto* off = world.FindSoundDescription("sounds/water/water_swim");
    ASSERT_TRUE(on && off);
    // The two sounds have different paths, so the recorded path shows whether the start or the
    // stop sound was played.
    skill.skillOnSound = on;
    skill.skillOffSound = off;
    creature->currentPosition = Vector2(123, 45);
    skill.isUpgraded = true;
    world.clock.time = 10;

    // A refusal makes no sound, but stamps the creature with the clock's time, 10, and notes that
    // ammo was the reason.
    skill.UseUnsuccessfullyNoAmmo();
    EXPECT_TRUE(world.played.empty());
    EXPECT_FALSE(skill.WasSuccessfullyUsed());
    EXPECT_EQ(creature->lastSkillUsedUnsuccessfully, 10.0);
    EXPECT_TRUE(creature->lastSkillHadNoAmmo);
    // A plain refusal clears the no-ammo flag again, so the flag describes the latest refusal and
    // does not accumulate.
    skill.UseUnsuccessfully();
    EXPECT_FALSE(creature->lastSkillHadNoAmmo);
    EXPECT_TRUE(skill.isUpgraded) << "only a success clears the upgrade mark";

    world.clock.time = 11;
    skill.StopUsing();
    EXPECT_TRUE(world.played.empty()) << "a skill not in use stops silently";
    // Success plays the start sound at the creature's position, clears the upgrade mark and wipes
    // the earlier refusal from the creature. The use is stamped at 11, the current time, hence
    // zero seconds since last use.
    skill.UseSuccessfully();
    ASSERT_EQ(world.played.size(), 1u);
    EXPECT_EQ(world.played[0].path, "sounds/monster/hurt");
    EXPECT_EQ(world.played[0].position, Vector2(123, 45));
    EXPECT_EQ(world.played[0].volume, 1.0f);
    EXPECT_TRUE(skill.IsBeingUsed());
    EXPECT_FALSE(skill.isUpgraded);
    EXPECT_TRUE(skill.WasSuccessfullyUsed());
    EXPECT_EQ(creature->lastSkillUsedUnsuccessfully, Creature::never);
    EXPECT_FALSE(creature->lastSkillHadNoAmmo);
    EXPECT_EQ(skill.SecondsSinceLastUse(), 0.0);

    skill.StopUsing();
    ASSERT_EQ(world.played.size(), 2u);
    EXPECT_EQ(world.played[1].path, "sounds/water/water_swim");
    EXPECT_FALSE(skill.IsBeingUsed());
    // A refusal during use also ends the use, without a call to StopUsing.
    skill.UseSuccessfully();
    skill.UseUnsuccessfully();
    EXPECT_FALSE(skill.IsBeingUsed());
}

TEST_F(SkillRoom, TheBaseSkillIsUsableByALivingCreatureWithoutASizeGuard)
{
    std::vector<std::string> log;
    // Recording replaces CanUseSkill with a canned answer, so this subclass restores the base
    // version. The base version still asks MustPreventSizeReduction, which the prevent flag
    // controls.
    struct Guarded : Recording<MonsterSkill> {
        using Recording::Recording;
        bool CanUseSkill() const override { return MonsterSkill::CanUseSkill(); }
    } skill(log, "s", world, *creature, U::DASH, false);
    EXPECT_TRUE(skill.CanUseSkill());
    skill.prevent = true;
    EXPECT_FALSE(skill.CanUseSkill());
    skill.prevent = false;
    // The size guard is off again here, so death alone must make the skill unusable.
    creature->isDead = true;
    EXPECT_FALSE(skill.CanUseSkill());
}

TEST_F(SkillRoom, AnUpgradeResetsTheSkillAndMarksIt)
{
    std::vector<std::string> log;
    // Captures the upgrade mark as it stands during Reset. The captured value starts true, so a
    // Reset that did not run would fail the check just as a mark set too early would.
    struct Marked : Recording<MonsterSkill> {
        using Recording::Recording;
        void Reset() override { Recording::Reset(), seenMark = isUpgraded; }
        bool seenMark = true;
    } skill(log, "s", world, *creature, U::DASH, false);
    // The mark has to be set after the reset: false is seen inside Reset and true once Upgrade
    // returns.
    skill.Upgrade();
    EXPECT_EQ(log, std::vector<std::string>{"s.Reset"});
    EXPECT_FALSE(skill.seenMark);
    EXPECT_TRUE(skill.IsUpgraded());
}

// The query changes state, so the number of calls matters. With the sweep on it answers true,
// true; after the sweep ends the next call is still true, and the two after that are false.
TEST_F(SkillRoom, ACameraSweepHoldsTheControlsForOneMoreCall)
{
    MonsterSkill& skill = Grab();
    EXPECT_FALSE(skill.IsCameraSweep());
    world.controlsSweep = true;
    EXPECT_TRUE(skill.IsCameraSweep());
    EXPECT_TRUE(skill.IsCameraSweep());
    world.controlsSweep = false;
    EXPECT_TRUE(skill.IsCameraSweep());
    EXPECT_FALSE(skill.IsCameraSweep());
    EXPECT_FALSE(skill.IsCameraSweep());
}

// ---- Energy ----

TEST_F(SkillRoom, RefusedChargeRequestsAreRecordedAndUseChargeEmptiesTheRest)
{
    MonsterSkill& skill = Grab();
    MonsterSkillState& levels = *creature->SkillLevels();
    world.clock.time = 5;
    // One short of the 40 asked for, to reach the refusal. TryUsingCharge then takes nothing and
    // leaves 39, but records the amount and the time of the request.
    levels.charge = 39;
    EXPECT_FALSE(skill.TryUsingCharge(40));
    EXPECT_EQ(levels.charge, 39);
    EXPECT_EQ(skill.LastRequestedEnergy(), 40);
    EXPECT_EQ(skill.SecondsSinceRequestingEnergy(), 0.0);
    world.clock.time = 6;
    // UseCharge differs from TryUsingCharge on a shortfall: it also returns false, but drains what
    // was left, so 39 becomes 0.
    EXPECT_FALSE(skill.UseCharge(40));
    EXPECT_EQ(levels.charge, 0);
    EXPECT_EQ(skill.SecondsSinceRequestingEnergy(), 0.0);
    EXPECT_FALSE(skill.IsAnyChargeLeft());
    // A request for nothing is granted even when the charge is empty.
    EXPECT_TRUE(skill.RequestCharge(0));

    levels.charge = 50;
    world.clock.time = 7;
    // Takes 20 from 50 and leaves 30; the next call asks for exactly 30, so a request equal to the
    // charge is granted.
    EXPECT_TRUE(skill.UseCharge(20));
    EXPECT_TRUE(skill.TryUsingCharge(30));
    EXPECT_EQ(levels.charge, 0);
    EXPECT_EQ(skill.LastRequestedEnergy(), 40) << "a granted request is not recorded";
    // The last refusal was at 6 and the clock now stands at 7. A granted request that stamped the
    // time would give 0 here.
    EXPECT_EQ(skill.SecondsSinceRequestingEnergy(), 1.0);
}

TEST(SkillEnergy, TheMaximumFollowsTheEnergyUnitsAndIsNeverAClamp)
{
    MonsterSkillState state;
    // Each energy unit adds 60 to a base of 180, so level 2 gives 180 + 2 * 60 = 300 and level 5
    // gives 480.
    for (const auto& [level, max] : {std::pair{0, 180}, {1, 240}, {2, 300}, {5, 480}}) {
        state.SetSkillLevel(U::ENERGY_UNITS, level);
        EXPECT_EQ(state.MaxCharge(), max) << level;
    }
    state.Recharge();
    EXPECT_EQ(state.charge, 480);
    // The maximum drops to 240 while the charge stays 480, so code that reads the charge must not
    // assume it is at most MaxCharge.
    state.SetSkillLevel(U::ENERGY_UNITS, 1);
    EXPECT_EQ(state.charge, 480) << "a lower maximum leaves the charge";
    // Without an argument UseCharge takes one unit: 1 becomes 0, and the next call fails without
    // going negative.
    state.charge = 1;
    EXPECT_TRUE(state.UseCharge());
    EXPECT_EQ(state.charge, 0);
    EXPECT_FALSE(state.UseCharge());
    EXPECT_EQ(state.charge, 0);

    EXPECT_FALSE(state.IsAnyEnergyUsingSkillUnlocked());
    // Unlocking these four leaves the answer false, so the dash and the vortex do not count as
    // energy users for this query.
    for (U u : {U::DASH, U::COBWEB_SHOOTING, U::TENTACLE_VORTEX, U::GRAB})
        state.SetSkillLevel(u, 1);
    EXPECT_FALSE(state.IsAnyEnergyUsingSkillUnlocked());
    for (U u : {U::LIGHT_BENDING, U::SPIKE_ARMOR, U::KERATOSIS}) {
        // A new state for each skill shows that one of them is enough by itself.
        MonsterSkillState one;
        one.SetSkillLevel(u, 1);
        EXPECT_TRUE(one.IsAnyEnergyUsingSkillUnlocked());
        one.SetSkillLevel(u, -1);
        EXPECT_TRUE(one.IsAnyEnergyUsingSkillUnlocked()) << "any level but 0";
    }
}

// ---- The placeholders ----

TEST_F(SkillRoom, APlaceholderWritesOneLinePerPress)
{
    Console console;
    creature->SkillLevels()->SetSkillLevel(U::ATOMIC_BREATH, 2);
    Objects::AtomicBreathSkill breath(world, *creature);
    Objects::TailArmorSkill tail(world, *creature);
    EXPECT_EQ(breath.UpgradeType(), U::ATOMIC_BREATH);
    EXPECT_EQ(tail.UpgradeType(), U::TAIL_ARMOR);
    EXPECT_FALSE(breath.IsHeldSkill());
    EXPECT_EQ(&breath.UnlockedSprite(), &world.Sprites("Menu/skill_locked"));
    // The text is written when the button goes down, not while it stays down. The presses 1, 1, 1,
    // 0, 1 give a line at the first and the fifth step, so two per skill. The tail's aux button
    // stays true throughout and triggers nothing, and a null controller is accepted.
    for (bool pressed : {true, true, true, false, true}) {
        breath.Update(nullptr, pressed, false);
        tail.Update(nullptr, pressed, true);
    }
    // Breath and tail alternate because they are updated in turn. The level comes from the
    // creature's state: 2 as set above, and 0 for the tail, which can be triggered while still
    // locked.
    const std::vector<std::string> expected{
        "ATOMIC_BREATH level 2 triggered - atomic breath", "TAIL_ARMOR level 0 triggered - tail armor",
        "ATOMIC_BREATH level 2 triggered - atomic breath", "TAIL_ARMOR level 0 triggered - tail armor"};
    EXPECT_EQ(console.lines, expected);
}

// ---- Profiles ----

TEST_F(SkillRoom, TheSkillsAreBuiltOnceAndSharedByTheProfiles)
{
    MonsterClassSkills& skills = Skills();
    for (int i = 0; i < 14; ++i) {
        // The table is indexed by the upgrade's numeric value. Entries 3 to 11 hold skills and the
        // rest are null, so a lookup by a valid type may still return null.
        const bool held = i >= 3 && i <= 11;
        ASSERT_EQ(skills.upgradeTypeToSkill[static_cast<size_t>(i)] != nullptr, held) << i;
        if (held) {
            EXPECT_EQ(skills.upgradeTypeToSkill[static_cast<size_t>(i)]->UpgradeType(), static_cast<U>(i));
        }
    }
    struct Row {
        MonsterClassSkills::SkillProfile* profile;
        MonsterClass cls;
        U offensive, defensive;
    };
    for (const Row& row : {Row{&skills.Infiltrator(), MonsterClass::INFILTRATOR, U::COBWEB_SHOOTING, U::LIGHT_BENDING},
                           Row{&skills.Enforcer(), MonsterClass::ENFORCER, U::DASH, U::SPIKE_ARMOR},
                           Row{&skills.Exterminator(), MonsterClass::EXTERMINATOR, U::TENTACLE_VORTEX, U::KERATOSIS}}) {
        EXPECT_EQ(row.profile->monsterClass, row.cls);
        EXPECT_EQ(row.profile->Offensive(), skills.GetSkillByType(row.offensive));
        EXPECT_EQ(row.profile->Defensive(), skills.GetSkillByType(row.defensive));
        // The class-specific slots differ per row, but the last three slots point to the same
        // objects in each profile, so state in the grab survives a change of profile pointer.
        EXPECT_EQ(row.profile->Grab(), skills.GetGrabSkill());
        EXPECT_EQ(row.profile->Impersonation(), skills.GetImpersonationSkill());
        EXPECT_EQ(row.profile->Echolocation(), skills.GetEcholocationSkill());
    }
    // The behemoth has no profile of its own, so a change to one of these two is a change to both.
    EXPECT_EQ(&skills.Behemoth(), &skills.Exterminator());
    EXPECT_NE(skills.GetSkillByType<Objects::DashSkill>(U::DASH), nullptr);
    // The typed lookup checks the skill's real type and returns null on a mismatch, here a grab
    // asked for as a dash.
    EXPECT_EQ(skills.GetSkillByType<Objects::DashSkill>(U::GRAB), nullptr);
    EXPECT_EQ(skills.GetSkillByType(U::ATOMIC_BREATH), nullptr);

    const std::pair<U, bool> held[] = {{U::GRAB, false},         {U::IMPERSONATION, false},  {U::ECHOLOCATION, false},
                                       {U::LIGHT_BENDING, true}, {U::COBWEB_SHOOTING, false}, {U::SPIKE_ARMOR, true},
                                       {U::DASH, true},          {U::KERATOSIS, true},       {U::TENTACLE_VORTEX, true}};
    for (const auto& [u, isHeld] : held)
        EXPECT_EQ(skills.GetSkillByType(u)->IsHeldSkill(), isHeld) << static_cast<int>(u);
}

TEST_F(RecordingProfile, AddSkillKeepsTheFirstSkillOfAType)
{
    EXPECT_EQ(owner.upgradeTypeToSkill[static_cast<size_t>(U::DASH)], offensive.get());
    Recording<MonsterSkill> second(log, "second", world, *creature, U::DASH, false);
    // Replaces the slot but not the table entry. Afterwards the profile and a lookup by type give
    // different skills for DASH, which matters to a test that swaps in its own skill.
    profile.SetOffensive(second);
    EXPECT_EQ(profile.Offensive(), &second);
    EXPECT_EQ(owner.upgradeTypeToSkill[static_cast<size_t>(U::DASH)], offensive.get());
}

TEST_F(RecordingProfile, UpdatePassesEachSkillItsButtons)
{
    ScriptedController c;
    // The grab is the one skill that receives two buttons: interaction as trigger and
    // interactionTrigger as aux, giving "c11". The others get aux 0.
    c.interaction = true;
    c.interactionTrigger = true;
    c.offensiveAction = true;
    c.impersonation = true;
    profile.Update(&c);
    EXPECT_EQ(log, (std::vector<std::string>{"grab.Update c11", "off.Update c10", "def.Update c00",
                                             "imp.Update c10", "echo.Update c00"}));
    log.clear();
    c.ResetValuesToDefault();
    // Shows that the grab's aux does not depend on its trigger: interactionTrigger alone gives
    // "c01". The utility button is what reaches the echolocation.
    c.interactionTrigger = true;
    c.defensiveAction = true;
    c.utilityAction = true;
    profile.Update(&c);
    EXPECT_EQ(log, (std::vector<std::string>{"grab.Update c01", "off.Update c00", "def.Update c10",
                                             "imp.Update c00", "echo.Update c10"}));
    log.clear();
    // A null controller still updates the five skills, with their buttons up, so they can advance
    // or finish without input.
    profile.Update(nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"grab.Update -00", "off.Update -00", "def.Update -00",
                                             "imp.Update -00", "echo.Update -00"}));
}

TEST_F(RecordingProfile, ThePassesRunInSlotOrder)
{
    // The passes reach different slots: Reset goes to all five, ChangeClass to grab, offensive and
    // defensive, and the hurt and collision events to offensive and defensive alone.
    profile.Reset();
    profile.ChangeClass(MonsterClass::DARK_ENFORCER);
    profile.OnHurt();
    Physics::Body& body = creature->allNodes[0]->Body();
    profile.OnBodyCollision(body, body);
    profile.OnWallCollision(body, Physics::WallCollision());
    // The 19 is the numeric value of DARK_ENFORCER, so the dark variant is handed on as given and
    // not reduced to the plain class.
    const std::vector<std::string> expected{
        "grab.Reset",          "off.Reset",          "def.Reset",           "imp.Reset",   "echo.Reset",
        "grab.ChangeClass 19", "off.ChangeClass 19", "def.ChangeClass 19",  "off.OnHurt",  "def.OnHurt",
        "off.OnBodyCollision", "def.OnBodyCollision", "off.OnWallCollision", "def.OnWallCollision"};
    EXPECT_EQ(log, expected);
}

TEST_F(RecordingProfile, EveryCombinationAsksAllItsSkills)
{
    Physics::Body& body = creature->allNodes[0]->Body();
    // Makes the first skill asked in each query answer true. A short-circuiting "or" would then
    // skip the later skills and their lines would be absent from the log, so the queries must call
    // every skill before combining the answers.
    grab->prevent = offensive->damaging = offensive->canUse = offensive->normal = grab->manipulated = true;
    EXPECT_TRUE(profile.MustPreventSizeReduction());
    EXPECT_TRUE(profile.IsSkillDamaging());
    EXPECT_TRUE(profile.CanUseSkill());
    EXPECT_TRUE(profile.CanUseNormalMovement());
    EXPECT_TRUE(profile.IsBodyManipulatedBySkill(body));
    const std::vector<std::string> expected{
        "grab.MustPrevent", "off.MustPrevent",          "def.MustPrevent",          "off.IsDamaging",
        "def.IsDamaging",   "off.CanUseSkill",          "def.CanUseSkill",          "off.CanUseNormalMovement",
        "def.CanUseNormalMovement", "grab.IsManipulated", "off.IsManipulated", "def.IsManipulated"};
    EXPECT_EQ(log, expected);
}

TEST_F(RecordingProfile, NormalMovementNeedsOnlyOneSkill)
{
    // Runs through the four combinations. One willing skill is enough for normal movement, so a
    // skill that blocks movement does so only if the other one blocks it too.
    for (const auto& [o, d] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        offensive->normal = o;
        defensive->normal = d;
        EXPECT_EQ(profile.CanUseNormalMovement(), o || d);
        offensive->damaging = o;
        defensive->damaging = d;
        EXPECT_EQ(profile.IsSkillDamaging(), o || d);
    }
}

TEST_F(SkillRoom, WithoutAProfileOrAGrabTheForwardersAnswerNothing)
{
    // Default-built, so it has neither a current profile nor skills. The events below must do
    // nothing and the queries must answer false instead of dereferencing a null pointer.
    MonsterClassSkills skills;
    Physics::Body& body = creature->allNodes[0]->Body();
    ScriptedController c;
    c.offensiveAction = true;
    skills.Update(&c);
    skills.OnHurt();
    skills.OnBodyCollision(body, body);
    skills.OnWallCollision(body, Physics::WallCollision());
    EXPECT_FALSE(skills.CanUseNormalMovement());
    EXPECT_FALSE(skills.CanUseSkill());
    EXPECT_FALSE(skills.IsSkillDamaging());
    EXPECT_FALSE(skills.MustPreventSizeReduction());
    EXPECT_FALSE(skills.IsBodyManipulatedBySkill(body));
    EXPECT_FALSE(skills.IsHeld(creature));
    skills.RemoveBowelAttachments();
    skills.UpdateBowelAttachments();
    MonsterNode* root = creature->allNodes[0];
    // With no grab to ask, the node passed in is handed back, so callers get a usable node.
    EXPECT_EQ(skills.GetEatingNode(root), root);

    // The grab's eating node while its handle resolves.
    MonsterClassSkills& own = Skills();
    MonsterNode* other = creature->allNodes[1];
    own.GetGrabSkill()->eatingNode = Engine::Handle<MonsterNode>(other);
    EXPECT_EQ(own.GetEatingNode(root), other);
    // Raising the node's generation makes the stored handle stale although the node still exists.
    // The lookup then falls back to the given root instead of returning the outdated node.
    other->IncrementGeneration();
    EXPECT_EQ(own.GetEatingNode(root), root);
}

TEST_F(SkillRoom, AClassChangeResetsTheOldProfileAndTellsTheNewOne)
{
    std::vector<std::string> log;
    MonsterClassSkills& skills = Skills();
    // The creature spawned with three nodes starts with the infiltrator's profile.
    EXPECT_EQ(skills.CurrentSkillProfile(), &skills.Infiltrator());
    EXPECT_EQ(skills.CurrentClassName().token, "class_infiltrator");

    // Recording skills in the enforcer's and infiltrator's slots.
    Recording<MonsterSkill> cobweb(log, "inf.off", world, *creature, U::COBWEB_SHOOTING, false);
    Recording<MonsterSkill> dash(log, "enf.off", world, *creature, U::DASH, true);
    // Puts the recorders into the live profiles' slots, so the switch below runs through them.
    // They are locals of this test and the profiles keep hold of them until it ends.
    skills.Infiltrator().SetOffensive(cobweb);
    skills.Enforcer().SetOffensive(dash);

    // Appearance and flavor are both set to dark before the switch, so the class chosen by size
    // comes out as its dark variant.
    creature->UpdateClassAppearance(MonsterClass::DARK);
    skills.UpdateFlavor(MonsterClass::DARK);
    log.clear(); // a new class look resets the profile
    // Brings the creature from three nodes to five, the infiltrator's largest size. Each node is
    // attached to the current last one, so the body grows as a chain.
    for (int i = 0; i < 2; ++i) {
        MonsterNode& n = world.Players().PendingNodes().Get(Vector2(200, 100), PlayerManager::NodeResource::NONE);
        creature->AddExistingNode(n, creature->allNodes.back());
    }
    skills.SwitchSkillProfileToClass(MonsterSizeChangeMode::GROWTH);
    EXPECT_TRUE(log.empty()) << "five nodes: still an infiltrator";
    EXPECT_EQ(skills.CurrentClassName().token, "class_infiltrator");

    // The sixth node passes the infiltrator's limit of five, which is what makes the next switch
    // choose the enforcer.
    MonsterNode& sixth = world.Players().PendingNodes().Get(Vector2(200, 100), PlayerManager::NodeResource::NONE);
    creature->AddExistingNode(sixth, creature->allNodes.back());
    // Filled in by reference. It starts false, so the expectation shows that the call itself set
    // it.
    bool needs = false;
    skills.SwitchSkillProfileToClass(MonsterSizeChangeMode::GROWTH, needs);
    EXPECT_TRUE(needs);
    EXPECT_EQ(skills.CurrentClass(), MonsterClass::DARK_ENFORCER);
    // The old profile is reset before the new one hears of the class. The old skill gets no
    // ChangeClass and the new one gets no Reset.
    EXPECT_EQ(log, (std::vector<std::string>{"inf.off.Reset", "enf.off.ChangeClass 19"}));
    EXPECT_EQ(skills.CurrentClassName().token, "class_unknown") << "a dark class has no name of its own";
}

TEST_F(SkillRoom, DetectClassChangeSizesTheBodyToTheNewClass)
{
    MonsterClassSkills& skills = Skills();
    // Adds to the current tail, so it can be called again after the body has been resized.
    auto addFour = [&] {
        for (int i = 0; i < 4; ++i) {
            MonsterNode& n = world.Players().PendingNodes().Get(Vector2(200, 100), PlayerManager::NodeResource::NONE);
            creature->AddExistingNode(n, creature->allNodes.back());
        }
    };
    skills.DetectClassChange(MonsterSizeChangeMode::GROWTH, Objects::MonsterNodeResource::HIVE);
    EXPECT_EQ(creature->NodeCount(), 3) << "three nodes need no change";
    addFour();
    // Three plus four makes seven nodes, too many for an infiltrator, but after damage the body
    // shrinks to three instead of becoming an enforcer. The four shed nodes go to the hive as
    // worms.
    skills.DetectClassChange(MonsterSizeChangeMode::DAMAGE, Objects::MonsterNodeResource::HIVE);
    EXPECT_EQ(creature->NodeCount(), 3) << "seven nodes that lost some drop to the infiltrator's default";
    EXPECT_EQ(world.worms, 4) << "each shed node stores a worm";
    addFour();
    // Again 3 + 4 = 7 nodes, but this time through growth, so the creature becomes an enforcer and
    // is filled up to 10. With NONE as the source the three extra nodes cost no worms, and the
    // count stays 4.
    skills.DetectClassChange(MonsterSizeChangeMode::GROWTH, Objects::MonsterNodeResource::NONE);
    EXPECT_EQ(skills.CurrentClass(), MonsterClass::ENFORCER);
    EXPECT_EQ(creature->NodeCount(), 10);
    EXPECT_EQ(world.worms, 4) << "growth without the reserve takes no worms";
}

// ---- Skill levels ----

TEST(SkillLevels, LevelsRaiseTheLargestClassButNeverLowerIt)
{
    MonsterSkillState s;
    EXPECT_EQ(s.GetMaxUnlockedAmountOfNodes(), 1);
    s.SetSkillLevel(U::DASH, 2);
    EXPECT_EQ(s.maxClass, MonsterClass::ENFORCER);
    EXPECT_EQ(s.GetMaxUnlockedAmountOfNodes(), 12);
    // Cleared by hand as a probe: were the next call to do any work, it would raise the class
    // again.
    s.maxClass = MonsterClass::NONE;
    // Level 2 already covers the requested 1, so the call returns without touching level or class.
    s.EnsureSkillLevel(U::DASH, 1);
    EXPECT_EQ(s.GetSkillLevel(U::DASH), 2);
    EXPECT_EQ(s.maxClass, MonsterClass::NONE) << "an ensured level already reached changes nothing";
    s.EnsureSkillLevel(U::DASH, 3);
    EXPECT_EQ(s.GetSkillLevel(U::DASH), 3);
    EXPECT_EQ(s.maxClass, MonsterClass::ENFORCER);
    // Setting a level to 0 takes the skill away but keeps the class it unlocked, so the permitted
    // size does not shrink.
    s.SetSkillLevel(U::DASH, 0);
    EXPECT_EQ(s.GetSkillLevel(U::DASH), 0);
    EXPECT_EQ(s.maxClass, MonsterClass::ENFORCER);
    s.SetSkillLevel(U::LIGHT_BENDING, 1);
    EXPECT_EQ(s.maxClass, MonsterClass::ENFORCER) << "a smaller class leaves the largest";
    s.SetSkillLevel(U::KERATOSIS, 1);
    EXPECT_EQ(s.GetMaxUnlockedAmountOfNodes(), 20);
    // The behemoth ranks above the exterminator but allows the same 20 nodes, so the node limit
    // alone cannot tell them apart.
    s.SetSkillLevel(U::ATOMIC_BREATH, 1);
    EXPECT_EQ(s.maxClass, MonsterClass::BEHEMOTH);
    EXPECT_EQ(s.GetMaxUnlockedAmountOfNodes(), 20);
    MonsterSkillState infiltrator;
    infiltrator.EnsureSkillLevel(U::COBWEB_SHOOTING, 1);
    EXPECT_EQ(infiltrator.GetMaxUnlockedAmountOfNodes(), 5);
    // Level 0 is already met by a fresh state, so the vortex does not raise the class to
    // exterminator.
    infiltrator.EnsureSkillLevel(U::TENTACLE_VORTEX, 0);
    EXPECT_EQ(infiltrator.maxClass, MonsterClass::INFILTRATOR);

    // Goes 0, 1, 2 and back to 1; of the two further downgrades the first reaches 0 and the second
    // stays there, since levels do not go negative this way.
    s.UpgradeSkill(U::GRAB);
    s.UpgradeSkill(U::GRAB);
    s.DowngradeSkill(U::GRAB);
    EXPECT_EQ(s.GetSkillLevel(U::GRAB), 1);
    s.DowngradeSkill(U::GRAB);
    s.DowngradeSkill(U::GRAB);
    EXPECT_EQ(s.GetSkillLevel(U::GRAB), 0);
    s.charge = 77;
    const auto copy = s.Clone();
    // Changed after the clone was taken, so the copy still reading 0 shows that the levels are not
    // shared.
    s.SetSkillLevel(U::GRAB, 5);
    EXPECT_EQ(copy->GetSkillLevel(U::GRAB), 0);
    EXPECT_EQ(copy->GetSkillLevel(U::KERATOSIS), 1);
    EXPECT_EQ(copy->charge, 77);
    EXPECT_EQ(copy->maxClass, MonsterClass::BEHEMOTH);
}

TEST_F(SkillRoom, AnUpgradeValueOutsideTheTableIsRefusedNamingMemberAndValue)
{
    MonsterSkillState& s = *creature->SkillLevels();
    // Snapshots taken before the refused calls. Comparing them at the end shows that the range
    // check comes before the first write.
    const auto before = s.skillLevels;
    const MonsterClass maxBefore = s.maxClass;
    // Turns the outcome into text. When nothing is thrown it returns a phrase without the member's
    // name, so the searches below fail with a readable message; an exception of another type is
    // not caught and fails the test.
    auto message = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const Engine::ArgumentOutOfRangeException& e) {
            return e.what();
        }
        return "(no error)";
    };
    // Covers the enum's own NONE and COUNT as well as values far outside on both sides, so a check
    // against one bound would not pass.
    for (U bad : {U::NONE, U::COUNT, static_cast<U>(-1000), static_cast<U>(1 << 30)}) {
        const std::string value = std::to_string(static_cast<int>(bad));
        SCOPED_TRACE(value);
        // std::function gives lambdas of different types one element type. They capture by
        // reference and run within the same loop pass, while the value they refer to is alive.
        const std::pair<const char*, std::function<void()>> members[] = {
            {"GetSkillLevel", [&] { s.GetSkillLevel(bad); }},
            {"EnsureSkillLevel", [&] { s.EnsureSkillLevel(bad, 3); }},
            {"SetSkillLevel", [&] { s.SetSkillLevel(bad, 3); }},
            {"UpgradeSkill", [&] { s.UpgradeSkill(bad); }},
            {"DowngradeSkill", [&] { s.DowngradeSkill(bad); }},
            {"GetSkillByType", [&] { Skills().GetSkillByType(bad); }},
            {"GetSkillTypeName", [&] { MonsterClassSkills::GetSkillTypeName(static_cast<int32_t>(bad)); }},
        };
        for (const auto& [member, action] : members) {
            const std::string text = message(action);
            EXPECT_NE(text.find(member), std::string::npos) << text;
            EXPECT_NE(text.find(value), std::string::npos) << text;
        }
        // NONE is left out because GetSkillConfig has an entry for it, unlike the level functions,
        // which refuse it.
        if (bad != U::NONE) {
            EXPECT_NE(message([&] { Texts::GetSkillConfig(bad); }).find("GetSkillConfig"), std::string::npos);
        }
    }
    EXPECT_EQ(s.skillLevels, before);
    EXPECT_EQ(s.maxClass, maxBefore);
}

// ---- Level keys ----

TEST(SkillLevelKeys, EachUpgradeHasFourKeysByItsPreferredName)
{
    const auto& both = MonsterClassSkills::BothWorldsSkillConfigNames();
    const auto& light = MonsterClassSkills::LightWorldSkillConfigNames();
    // Fourteen upgrades in two flavours: indices 0 to 13 are the plain keys and 14 to 27 the dark
    // ones. The dark key of upgrade 6 is therefore at 14 + 6 = 20. The light-world list uses the
    // same layout with its own prefix.
    ASSERT_EQ(both.size(), 28u);
    EXPECT_EQ(both[0], "skill_MORPHING_IN_WATER");
    EXPECT_EQ(both[8], "skill_SPIKE_ARMOR");
    EXPECT_EQ(both[13], "skill_TAIL_ARMOR");
    EXPECT_EQ(both[14 + 6], "dark_skill_LIGHT_BENDING");
    EXPECT_EQ(light[9], "_LW_skill_DASH");
    EXPECT_EQ(light[14 + 12], "_LW_dark_skill_ATOMIC_BREATH");
    EXPECT_EQ(MonsterClassSkills::GetSkillTypeName(11), "TENTACLE_VORTEX");
    // Positions in the key lists and enum values must agree, since the table lookups use one as
    // the other.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(static_cast<int>(MonsterClassSkills::SkillIndexToValue()[static_cast<size_t>(i)]), i);
}

TEST(SkillLevelKeys, ALevelsKeysSetBothFlavoursAndTheLightWorldKeyWins)
{
    CreatureWorld world;
    // Set before loading, so the checks can tell levels the load writes from levels it leaves
    // alone.
    world.light.SetSkillLevel(U::GRAB, 1);
    world.light.SetSkillLevel(U::KERATOSIS, 4);
    ASSERT_TRUE(world.Load("creature_skills"));
    EXPECT_EQ(world.light.GetSkillLevel(U::DASH), 1);
    EXPECT_EQ(world.light.GetSkillLevel(U::SPIKE_ARMOR), 1);
    EXPECT_EQ(world.light.GetSkillLevel(U::GRAB), 1) << "a level without a key stays";
    EXPECT_EQ(world.light.GetSkillLevel(U::KERATOSIS), 4) << "the dark key is the dark state's";
    // Tests a lower bound because the KERATOSIS level set before loading may already have raised
    // the class beyond the enforcer.
    EXPECT_GE(static_cast<int>(world.light.maxClass), static_cast<int>(MonsterClass::ENFORCER));
    EXPECT_EQ(world.dark.GetSkillLevel(U::KERATOSIS), 3);
    EXPECT_EQ(world.dark.maxClass, MonsterClass::EXTERMINATOR);
    // The plain dash key reached the light state alone; the dark state needs its own key.
    EXPECT_EQ(world.dark.GetSkillLevel(U::DASH), 0);
}

TEST(SkillLevelKeys, DebugPrintListsTheUnlockedLevelsInItsColour)
{
    Console console;
    MonsterSkillState s;
    s.SetSkillLevel(U::GRAB, 3);
    s.SetSkillLevel(U::SPIKE_ARMOR, 1);
    s.DebugPrint(10);
    // The argument 10 ends up in the upper four bits of the colour code: 10 * 16 = 160, which is
    // 0xA0.
    const std::string c = Engine::ConColor::FromCode(0xA0);
    // Upgrades at level 0 are left out, the rest follow enum order, and the separating blank line
    // carries no colour prefix. The class is ENFORCER because of the spike armor.
    const std::vector<std::string> expected{c + "GRAB = 3", c + "SPIKE_ARMOR = 1", "", c + "Max. class: ENFORCER"};
    EXPECT_EQ(console.lines, expected);
}

// ---- Texts ----

TEST(SkillTexts, ClassNames)
{
    const std::pair<MonsterClass, const char*> cases[] = {
        {MonsterClass::INFILTRATOR, "class_infiltrator"}, {MonsterClass::ENFORCER, "class_enforcer"},
        {MonsterClass::EXTERMINATOR, "class_exterminator"}, {MonsterClass::ANY, "class_any"},
        {MonsterClass::NONE, "class_unknown"},             {MonsterClass::DEAD, "class_unknown"},
        {MonsterClass::BEHEMOTH, "class_unknown"},         {MonsterClass::DARK_DEAD, "class_unknown"},
        {MonsterClass::DARK_ENFORCER, "class_unknown"},    {MonsterClass::DARK_BEHEMOTH, "class_unknown"},
        {MonsterClass::NO_FLAVOR, "class_unknown"},        {static_cast<MonsterClass>(0x23), "class_enforcer"}};
    // The last case is a raw value: 0x23 gets the enforcer's name although DARK_ENFORCER, 0x13,
    // does not. Flavoured values thus cannot be assumed to share one outcome.
    for (const auto& [cls, name] : cases)
        EXPECT_EQ(Texts::GetClassName(cls).token, name) << static_cast<int>(cls);
    const Engine::LocToken one = Engine::LocToken::CreateLiteral("one");
    const Engine::LocToken* table[] = {&one};
    // The overload returns the table's own entry by reference. With one entry, index 0 is valid,
    // while 1 and -1 fall outside on either side and give the unknown token instead of reading
    // past the table.
    EXPECT_EQ(&Texts::GetClassName(0, table), &one);
    EXPECT_EQ(Texts::GetClassName(1, table).token, "class_unknown");
    EXPECT_EQ(Texts::GetClassName(-1, table).token, "class_unknown");
}

TEST(SkillTexts, UpgradeDescriptionsAndConfigurations)
{
    const auto& dash = Texts::GetSkillConfig(U::DASH);
    EXPECT_EQ(dash.monsterClass, MonsterClass::ENFORCER);
    EXPECT_EQ(dash.ClassName().token, "class_enforcer");
    EXPECT_EQ(dash.Name().token, "skill_dash");
    // Upgrade texts are counted from level 1. The dash has texts for 1 to 3, so 0 and 4 just miss
    // on either side and give the unknown text.
    EXPECT_EQ(Tokens({&dash.GetUpgradeText(0), &dash.GetUpgradeText(1), &dash.GetUpgradeText(3), &dash.GetUpgradeText(4)}),
              (std::vector<std::string>{"skill_upgrade_unknown", "skill_dash_desc1", "skill_dash_desc3",
                                        "skill_upgrade_unknown"}));
    // The grab's first level has a deliberately empty text, which is distinct from the unknown
    // one, and its third level shows the second description, so levels and description numbers
    // need not match.
    EXPECT_EQ(&Texts::GetSkillConfig(U::GRAB).GetUpgradeText(1), &Engine::LocToken::EMPTY);
    EXPECT_EQ(Texts::GetSkillConfig(U::GRAB).GetUpgradeText(3).token, "skill_grab_desc2");
    const auto& fire = Texts::GetSkillConfig(U::FIRE_RESISTANCE);
    EXPECT_EQ(Tokens({&fire.GetUpgradeText(1), &fire.GetUpgradeText(2)}),
              (std::vector<std::string>{"skill_fire_resistance_desc2", "skill_fire_resistance_desc2"}));
    EXPECT_EQ(Texts::GetSkillConfig(U::ENERGY_UNITS).TextCount(), 5);
    EXPECT_EQ(Texts::GetSkillConfig(U::ENERGY_UNITS).monsterClass, MonsterClass::ANY);
    EXPECT_EQ(Texts::GetSkillConfig(U::ENERGY_UNITS).ClassName().token, "class_any");
    // The atomic breath has a class but no name or texts, so its lookups give the unknown token.
    // NONE below differs: its name and class name are the shared EMPTY token.
    const auto& breath = Texts::GetSkillConfig(U::ATOMIC_BREATH);
    EXPECT_EQ(breath.monsterClass, MonsterClass::BEHEMOTH);
    EXPECT_EQ(breath.Name().token, "skill_upgrade_unknown");
    EXPECT_EQ(breath.TextCount(), 0);
    EXPECT_EQ(breath.GetUpgradeText(1).token, "skill_upgrade_unknown");
    const auto& none = Texts::GetSkillConfig(U::NONE);
    EXPECT_EQ(none.monsterClass, MonsterClass::NONE);
    EXPECT_EQ(&none.Name(), &Engine::LocToken::EMPTY);
    EXPECT_EQ(&none.ClassName(), &Engine::LocToken::EMPTY);
    EXPECT_EQ(none.TextCount(), 0);
    // The first six upgrades, 0 to 5, belong to any class, and 6 to 11 are tied to a particular
    // one.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(Texts::GetSkillConfig(static_cast<U>(i)).monsterClass == MonsterClass::ANY, i < 6) << i;
}

TEST(SkillLevelKeys, TheDemoGivesTheGrabThreeSlots)
{
    CreatureWorld world(1234, true);
    ASSERT_TRUE(world.Load("demo"));
    EXPECT_EQ(world.light.GetSkillLevel(U::GRAB), 3);
}

TEST_F(SkillRoom, TheStandardAimFollowsTheRootOrTheGrabAim)
{
    using Engine::ControllerAimMode;
    // Old and current positions differ for both aims, so interpolation shows. The root aim moves
    // from 0 to 0.5 and the grab aim from 100 to 300 on x, and the distinct results reveal which
    // was used.
    creature->aim->oldPosition = Vector2(0, 0);
    creature->aim->position = Vector2(0.5f, 0);
    creature->grabAim->oldWorldPosition = Vector2(100, 50);
    creature->grabAim->worldPosition = Vector2(300, 50);
    const Vector2 root = creature->tmpRoot->center->Position();
    ScriptedController c;
    // A fraction of -1 means no interpolation. The aim of 0.5 becomes an offset of 300, a scale of
    // 600 per unit, added to the root's position.
    EXPECT_EQ(MonsterSkill::GetStandardAim(*creature, nullptr, -1), root + Vector2(300, 0));
    // At half a step the aim is 0.25, giving 0.25 * 600 = 150, and the root's centre is
    // interpolated by the same fraction so that both belong to one moment.
    EXPECT_EQ(MonsterSkill::GetStandardAim(*creature, nullptr, 0.5f),
              creature->tmpRoot->center->Interpolate(0.5f) + Vector2(150, 0));
    c.aimMode = ControllerAimMode::ATTACHED_AIM;
    EXPECT_EQ(MonsterSkill::GetStandardAim(*creature, &c, -1), root + Vector2(300, 0));
    EXPECT_EQ(MonsterSkill::GetAimingNode(*creature, &c).Value(), creature->tmpRoot);
    // Holding the interaction button selects the grab aim and overrides the attached mode. It is a
    // world position, so the root is not added; halfway between 100 and 300 gives 200.
    c.interaction = true;
    EXPECT_EQ(MonsterSkill::GetStandardAim(*creature, &c, -1), Vector2(300, 50)) << "even when attached";
    EXPECT_EQ(MonsterSkill::GetStandardAim(*creature, &c, 0.5f), Vector2(200, 50));
    c.interaction = false;
    // Without an attached aim the grab aim applies even with the button released, and the aiming
    // node is then the one the creature would grab with at that point.
    c.aimMode = ControllerAimMode::NONE;
    EXPECT_EQ(MonsterSkill::GetStandardAim(*creature, &c, -1), Vector2(300, 50));
    EXPECT_EQ(MonsterSkill::GetAimingNode(*creature, &c).Value(),
              creature->GetGrabbingNode(Vector2(300, 50), true));
    // Without a root there is no node to aim from, and the caller gets an invalid handle that it
    // has to check before use.
    creature->tmpRoot = nullptr;
    EXPECT_FALSE(MonsterSkill::GetAimingNode(*creature, nullptr).IsValid());
}
