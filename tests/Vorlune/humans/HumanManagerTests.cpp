/*
 * Tests the pool that makes, reuses, sorts and returns humans, together with its choice of
 * shooters, its criminal records, its corpse query and its colour variants. Typically a test takes
 * humans from the manager, sets their state directly and then runs the manager's Update, where
 * sorting, shooter selection, the witnessing of crimes and the cleaning of records take place.
 * Physics moves through world.Step and Settle, while the quota tests move the world's clock by
 * hand. The fixtures build on one another: HumanPool loads the room, and the shooter and crime
 * fixtures add armed or standing humans to it.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "alloc/AllocationCounter.h"

#include "animation/AnimationSystem.h"
#include "engine/errors/EngineException.h"
#include "engine/objects/Handle.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/skills/MonsterTauntSystem.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"

#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

using namespace HumanTesting;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::Objects::EcholocationResponse;
using Zividuz::Gameplay::Weapons::Weapon;

namespace {

// A weapon of a chosen tier and burst length.
struct TierWeapon : Weapon {
    // The selector's quota is the sum of the two durations, so the defaults give 0.5 + 0.5 = 1 s.
    // Drawing and shooting do nothing, since only the tier and these durations are under test.
    TierWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world, int32_t tier, float cock = 0.5f, float shoot = 0.5f)
        : Weapon(world, "tier" + std::to_string(tier), tier)
    {
        CockDuration = cock;
        ShootingDuration = shoot;
    }
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override {}
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Zividuz::Engine::GameObject*, Vector2, Vector2, bool) override {}
};

struct HumanPool : ::testing::Test {
    HumanWorld world;
    // The ASSERT makes a failed load fatal, and gtest then skips the test body, so no test runs in
    // a world without its room.
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    HumanManager& Humans() { return world.Humans(); }
    Human& Get(HumanConfig config = {}, Vector2 feet = Vector2(200, 100))
    {
        // The manager keeps the human, and a returned one stays allocated for reuse. That is why
        // tests can go on using a reference after KillHuman and compare its address with the next
        // human handed out.
        return *static_cast<Human*>(Humans().GetNewHuman(feet, config));
    }
    HumanConfig Facing(int32_t direction)
    {
        HumanConfig config;
        config.facingDirection = direction;
        return config;
    }
    // Moves the clock alone: no physics step and no manager update runs, so the tests follow it
    // with an Update before they look at a quota.
    void Advance(double seconds) { world.clock.time += seconds; }
};

} // namespace

// The pool

TEST_F(HumanPool, TheWeaponDecidesTheArmourForNewAndReusedHumans)
{
    struct Case {
        const char* weapon;
        ArmorType armour;
        const char* held;
    };
    // Each configuration asks for HAZMAT, so only the first three rows show a weapon changing the
    // armour. With the pistol, the phaser and an unknown name the result is the armour asked for.
    // SHOTGUN in capitals yields the weapon named shotgun, so the case of the name is ignored
    // there.
    const Case cases[] = {{"flamethrower", ArmorType::FLAMETHROWER, "flamethrower"},
                          {"assault_rifle", ArmorType::SWAT, "assault_rifle"},
                          {"SHOTGUN", ArmorType::SWAT_SHOTGUN, "shotgun"},
                          {"pistol", ArmorType::HAZMAT, "pistol"},
                          {"phaser", ArmorType::HAZMAT, "phaser"},
                          {"crossbow", ArmorType::HAZMAT, ""}};
    // The first round finds an empty pool and allocates six humans. Returning them at the end
    // makes the second round draw on the free ones, and the same table then shows that a reused
    // human is configured just like a new one.
    for (const bool reuse : {false, true}) {
        std::vector<Human*> made;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.weapon) + (reuse ? " reused" : " new"));
            HumanConfig config = Facing(1);
            config.armor = ArmorType::HAZMAT;
            config.weaponType = c.weapon;
            Human& human = Get(config);
            made.push_back(&human);
            EXPECT_EQ(human.armorType, c.armour);
            EXPECT_EQ(human.get_Corpse().armorType, c.armour) << "the corpse follows the new configuration";
            if (*c.held == 0) {
                EXPECT_EQ(human.get_Weapon(), nullptr) << "an unknown name gives no weapon";
                continue;
            }
            ASSERT_NE(human.get_Weapon(), nullptr);
            EXPECT_EQ(human.get_Weapon()->name, c.held);
        }
        EXPECT_EQ(Humans().Allocated(), 6) << "the second round reuses the first round's humans";
        for (Human* human : made)
            Humans().KillHuman(*human);
        EXPECT_EQ(Humans().Count(), 0);
    }
}

TEST_F(HumanPool, AReturnedHumanIsHandedOutAsConfiguredAndWalksAgain)
{
    // The first life differs from the second in weapon, armour, facing, role and place, so a value
    // left over from the guard shows up in the checks below.
    HumanConfig guard = Facing(1);
    guard.weaponType = "pistol";
    guard.armor = ArmorType::PARKA;
    Human& first = Get(guard);
    world.Step(60);
    world.Settle();
    first.health = 0;
    Humans().KillHuman(first);
    EXPECT_FALSE(first.get_Body().IsActive());

    HumanConfig scientist = Facing(-1);
    scientist.isScientist = true;
    Human& again = Get(scientist, Vector2(100, 120));
    EXPECT_EQ(&again, &first) << "the free human is reused";
    EXPECT_EQ(Humans().Allocated(), 1);
    EXPECT_EQ(again.poolIndex, 0);
    EXPECT_EQ(again.health, 1000);
    EXPECT_EQ(again.armorType, ArmorType::NONE);
    EXPECT_EQ(again.get_Weapon(), nullptr) << "no weapon clears the old one";
    EXPECT_TRUE(again.isWeaponHidden);
    EXPECT_TRUE(again.get_IsScientist());
    EXPECT_FALSE(again.get_CanDropWeapon());
    EXPECT_EQ(again.direction, -1);
    EXPECT_EQ(again.propAction, PropActionType::NONE);
    EXPECT_TRUE(Humans().NeedsSorting());
    EXPECT_EQ(again.get_Position(), Vector2(100, 120));
    EXPECT_TRUE(again.get_Body().IsActive());
    EXPECT_TRUE(again.get_Body().IsDynamic());
    EXPECT_FALSE(again.get_Body().center->isDestroyed);
    // Its first steps: it falls to the floor where it was put.
    world.Step(60);
    world.Settle();
    // A standing human's position lies about 7 px above its feet, so a position near 233 means it
    // rests on the floor at 240.
    EXPECT_NEAR(again.get_Position().Y + 7.0f, 240.0f, 1.0f);
    EXPECT_NEAR(again.get_Position().X, 100.0f, 1.0f);
}

TEST_F(HumanPool, AReusedHumanStartsANewLife)
{
    std::vector<std::string> steps;
    Human::traceBody = [&](const Human&, const char* step) { steps.push_back(step); };
    int token = 0;
    // Only a non-null address is wanted here. There is no Vehicle behind it, so nothing on this
    // path may read through the pointer.
    auto* seat = reinterpret_cast<Zividuz::Gameplay::Objects::Vehicle*>(&token);
    struct Case {
        const char* name;
        std::function<void(Human&)> past;
    };
    // Each entry leaves the human in a state that reuse could carry over, and the full set of
    // checks runs after every entry. A new piece of per-life state needs an entry that sets it and
    // a check that it is gone.
    const Case cases[] = {
        {"died", [](Human& h) {
             // Leaving platformer physics first makes the human a lying body, the state from which
             // a living one would have to get up. Reuse has to skip that and start in platformer
             // physics.
             h.set_IsPlatformerPhysics(false);
             h.DieQuietly();
         }},
        {"zombie", [](Human& h) { h.isZombie = true; }},
        {"criminal", [this](Human& h) { Humans().JustBecomeCriminal(h); }},
        {"seated", [&](Human& h) { h._Character_GetInVehicle(seat); }},
        {"burning", [](Human& h) { h.get_Burner().Burn(nullptr); }},
        {"disabled and drowning", [](Human& h) {
             h.SetEnabled(false);
             h.drowning = 90;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human& human = Get(Facing(1));
        world.Step(30);
        world.Settle();
        c.past(human);
        Humans().KillHuman(human);
        // Whatever the past life and KillHuman reported is dropped here, so the list holds only
        // the steps caused by handing the human out again. There must be none.
        steps.clear();
        Human& again = Get(Facing(1), Vector2(120, 200));
        ASSERT_EQ(&again, &human);
        EXPECT_EQ(again.get_Position(), Vector2(120, 200));
        EXPECT_TRUE(steps.empty()) << "no confusion: " << (steps.empty() ? "" : steps.front());
        EXPECT_NE(&again.get_Animation()->CurrentState(), static_cast<void*>(again.get_GettingUp()))
            << "no getting-up animation";
        EXPECT_FALSE(again.hasDiedSuccessfully);
        EXPECT_FALSE(again.isZombie);
        EXPECT_FALSE(again.wasCorpseEverSpawned);
        EXPECT_EQ(again.defaultAffiliation, AffiliationType::HUMANS);
        EXPECT_EQ(again.get_Vehicle(), nullptr);
        EXPECT_EQ(again.lastAggressor, nullptr);
        EXPECT_TRUE(again.isEnabled);
        EXPECT_EQ(again.drowning, 0);
        EXPECT_FALSE(again.get_Burner().IsActive());
        EXPECT_TRUE(again.get_IsPlatformerPhysics());
        // It is stepped and drawn like any other human.
        world.Step();
        world.Settle();
        Humans().Update();
        EXPECT_EQ(Humans().RegularHumansCount(), 1);
        // Returning the human leaves it as the one free object in the pool, so the next case gets
        // it again, with the pasts of all earlier cases behind it.
        Humans().KillHuman(again);
    }
    // The hook refers to the local vector of steps, so it is cleared once the cases are done and
    // later tests do not call into a vector that no longer exists.
    Human::traceBody = nullptr;
}

TEST_F(HumanPool, KillHumanIgnoresAHumanOutOfThePoolAndRefusesAMismatch)
{
    Human& a = Get();
    Human& b = Get();
    // A human built outside the manager sits in none of its slots, so KillHuman passes over it
    // quietly. A pooled human with a wrong index is another matter: the bookkeeping no longer
    // holds, and that throws.
    Human outside;
    Humans().KillHuman(outside);
    EXPECT_EQ(Humans().Count(), 2);
    // Two kinds of mismatch are tried: 1 is a slot in use but holds b, and 7 lies beyond the two
    // humans in use. Both have to be noticed before anything is removed.
    a.poolIndex = 1;
    try {
        Humans().KillHuman(a);
        ADD_FAILURE() << "no exception";
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Something desynchronized in the HumanManager.");
    }
    a.poolIndex = 7;
    EXPECT_THROW(Humans().KillHuman(a), Zividuz::Engine::EngineException);
    EXPECT_EQ(Humans().Count(), 2) << "nothing was returned";
    // With its true index back, a can be returned. That leaves b as the only human, so it moves
    // from slot 1 to slot 0 and its poolIndex has to follow.
    a.poolIndex = 0;
    Humans().KillHuman(a);
    EXPECT_EQ(b.poolIndex, 0);
}

TEST_F(HumanPool, UpdateSortsByArmourAndSplitsThePropUsers)
{
    // The armours come unsorted and NONE occurs twice, so equal keys are covered too. The human at
    // index 2 uses a prop, which splits the seven into six regular humans and one prop user.
    const ArmorType order[] = {ArmorType::PARKA, ArmorType::SWAT, ArmorType::NONE, ArmorType::HAZMAT,
                               ArmorType::SWAT_SHOTGUN, ArmorType::FLAMETHROWER, ArmorType::NONE};
    std::vector<Human*> made;
    for (size_t i = 0; i < std::size(order); ++i) {
        HumanConfig config = Facing(1);
        config.armor = order[i];
        if (i == 2)
            config.propAction = PropActionType::SITTING_ON_TOILET;
        made.push_back(&Get(config, Vector2(40.0f + 50.0f * static_cast<float>(i), 100)));
    }
    Humans().Update();
    EXPECT_FALSE(Humans().NeedsSorting());
    for (int32_t i = 0; i < Humans().Count(); ++i) {
        // Sorting moves humans between slots, and KillHuman throws when an index does not match
        // its slot, so each poolIndex has to be rewritten along with the order.
        EXPECT_EQ(Humans()[i]->poolIndex, i);
        if (i > 0) {
            EXPECT_LE(static_cast<int32_t>(Humans()[i - 1]->armorType), static_cast<int32_t>(Humans()[i]->armorType));
        }
    }
    EXPECT_EQ(Humans().PropsUsersCount(), 1);
    EXPECT_EQ(Humans().PropUsers().front(), made[2]);
    EXPECT_EQ(Humans().RegularHumansCount(), 6);
    // The lists are rebuilt, not grown, by every update.
    Humans().Update();
    EXPECT_EQ(Humans().RegularHumansCount(), 6);
    // Sorting may have moved this human, so returning it relies on the rewritten index. Five
    // regular humans and one prop user remain, six in all.
    Humans().KillHuman(*made[3]);
    Humans().Update();
    EXPECT_EQ(Humans().RegularHumansCount() + Humans().PropsUsersCount(), 6);
}

// Shooter selection

struct ShooterSelection : HumanPool {
    Human& Guard(int32_t tier, float x)
    {
        Human& human = Get(Facing(1), Vector2(x, 100));
        // Tier 0 stands for a guard without a weapon.
        if (tier > 0)
            human.set_Weapon(std::make_unique<TierWeapon>(world, tier));
        return human;
    }
    // One step of the manager in which exactly these humans want to shoot.
    void Want(std::initializer_list<Human*> humans)
    {
        // All humans in use are cleared first, so a wish from an earlier call cannot linger beside
        // the new ones. Humans already returned to the pool are not reached by this loop.
        for (int32_t i = 0; i < Humans().Count(); ++i)
            Humans()[i]->aiWantsToShoot = false;
        for (Human* human : humans)
            human->aiWantsToShoot = true;
        Humans().Update();
    }
};

TEST_F(ShooterSelection, OfTwoGuardsOnlyTheSelectedOneFiresUntilItsQuotaEnds)
{
    Human& a = Guard(1, 100);
    Human& b = Guard(2, 200);
    EXPECT_FALSE(Humans().CanHumanShoot(a)) << "the quota starts finished";
    Want({&a, &b});
    // Which of the two is chosen is left open: the test takes whoever was selected and checks the
    // other one against it.
    Human* selected = Humans().RegularShooters().SelectedShooter();
    ASSERT_NE(selected, nullptr);
    Human* other = selected == &a ? &b : &a;
    // Nine rounds of 0.1 s bring the clock to 0.9 s, still inside the 1 s quota, so the choice
    // must not change although both keep asking. The quota retaken at 0.1 s ends at 1.1 s, and the
    // 0.25 s added after the loop lead to 1.15 s, just past it.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(Humans().CanHumanShoot(*selected)) << i;
        EXPECT_FALSE(Humans().CanHumanShoot(*other)) << i;
        EXPECT_FALSE(Humans().RegularShooters().CanChangeShooter());
        Advance(0.1);
        Want({&a, &b});
        EXPECT_EQ(Humans().RegularShooters().SelectedShooter(), selected);
    }
    // Cock 0.5 s and shooting 0.5 s: the quota taken again in the second step ends 1 s later.
    Advance(0.25);
    Want({&a, &b});
    EXPECT_FALSE(Humans().CanHumanShoot(a));
    EXPECT_FALSE(Humans().CanHumanShoot(b));
    EXPECT_TRUE(Humans().RegularShooters().CanChangeShooter());
    // The next step chooses again.
    Want({&a, &b});
    EXPECT_NE(Humans().RegularShooters().SelectedShooter(), nullptr);
    EXPECT_TRUE(Humans().CanHumanShoot(a) != Humans().CanHumanShoot(b));
}

TEST_F(ShooterSelection, AShooterThatStopsWantingEndsItsQuotaAtOnce)
{
    Human& a = Guard(1, 100);
    Want({&a});
    ASSERT_TRUE(Humans().CanHumanShoot(a));
    // Only 0.1 s of the 1 s quota has passed, so it is the missing wish and not the time that ends
    // the shooter's turn.
    Advance(0.1);
    Want({});
    EXPECT_EQ(Humans().RegularShooters().SelectedShooter(), nullptr);
    EXPECT_TRUE(Humans().RegularShooters().CanChangeShooter());
    EXPECT_FALSE(Humans().CanHumanShoot(a));
    // A shooter that returned to the pool is dropped the same way. The selector takes a new
    // candidate in the step after its quota was cut short.
    Want({&a});
    Want({&a});
    ASSERT_TRUE(Humans().CanHumanShoot(a));
    Humans().KillHuman(a);
    Advance(0.1);
    Want({});
    EXPECT_EQ(Humans().RegularShooters().SelectedShooter(), nullptr);
}

TEST_F(ShooterSelection, EachWeaponClassHasItsSelectorAndTheHeaviestNone)
{
    // Tier 2 goes to the regular selector and tier 4 to the heavy one, and since each selector has
    // its own turn, both may fire at once. Tier 5 and the unarmed human reach neither.
    Human& light = Guard(2, 100);
    Human& heavy = Guard(4, 150);
    Human& tooHeavy = Guard(5, 200);
    Human& unarmed = Guard(0, 250);
    Want({&light, &heavy, &tooHeavy, &unarmed});
    EXPECT_EQ(Humans().RegularShooters().SelectedShooter(), &light);
    EXPECT_EQ(Humans().HeavyShooters().SelectedShooter(), &heavy);
    EXPECT_TRUE(Humans().CanHumanShoot(light));
    EXPECT_TRUE(Humans().CanHumanShoot(heavy)) << "one shooter per selector at a time";
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(Humans().CanHumanShoot(tooHeavy));
        EXPECT_FALSE(Humans().CanHumanShoot(unarmed)) << "no weapon is tier 1000";
        // Two seconds outlast the 1 s quotas, and the two rivals are returned as well. The
        // remaining humans are still refused, so it is their tier and not a lost turn that keeps
        // them from shooting.
        Advance(2.0);
        // From the second round on both humans are already out of the pool, and repeating the
        // calls must not throw.
        Humans().KillHuman(light);
        Humans().KillHuman(heavy);
        Want({&tooHeavy, &unarmed});
        EXPECT_EQ(Humans().RegularShooters().SelectedShooter(), nullptr);
        EXPECT_EQ(Humans().HeavyShooters().SelectedShooter(), nullptr);
    }
}

TEST_F(ShooterSelection, TheQuotaLastsTheWeaponsBurstAndOneSecondWithout)
{
    Human& slow = Guard(0, 100);
    // Cocking for 1.5 s and shooting for 2 s make a quota of 3.5 s, which the 4 s added below run
    // past.
    slow.set_Weapon(std::make_unique<TierWeapon>(world, 1, 1.5f, 2.0f));
    Human& bare = Guard(0, 200);
    auto& selector = Humans().RegularShooters();
    selector.TryAddShooter(slow);
    selector.Update();
    EXPECT_FLOAT_EQ(selector.shootingTimeQuota.Period(), 3.5f);
    Advance(4.0);
    // This Update ends the old turn; only then is the next candidate added, and a further Update
    // selects it. The unarmed human is handed to the selector directly, because the manager does
    // not put one forward, as the test before this shows.
    selector.Update();
    selector.TryAddShooter(bare);
    selector.Update();
    EXPECT_EQ(selector.SelectedShooter(), &bare);
    EXPECT_FLOAT_EQ(selector.shootingTimeQuota.Period(), 1.0f);
}

// Crimes

struct HumanCrimes : HumanPool {
    void SetUp() override
    {
        // The base loads the room first. The bounds stand for what the camera shows, and without
        // them nobody witnesses a crime.
        HumanPool::SetUp();
        world.visibleBounds = Engine::AABB(0, 0, 512, 256);
    }
    // Standing humans, settled on the floor (feet at 240) or on the ledge (feet at 128).
    Human& Standing(float x, int32_t facing, float feetY = 240)
    {
        // Watching only: no behaviour turns it.
        Human& human = Quiet(Get(Facing(facing), Vector2(x, feetY - 10)));
        return human;
    }
    // Lets humans that were placed 10 px above their surface land. A test places all of them,
    // calls this once and only then reports a crime, because an observer has to be standing.
    void Settle()
    {
        world.Step(45);
        world.Settle();
    }
};

TEST_F(HumanCrimes, CriminalRecordsAreKeptOncePerHuman)
{
    Human& human = Get();
    Human& other = Get();
    EXPECT_TRUE(Humans().JustBecomeCriminal(human));
    EXPECT_FALSE(Humans().JustBecomeCriminal(human)) << "a criminal already";
    EXPECT_EQ(human.defaultAffiliation, AffiliationType::CRIMINALS);
    EXPECT_EQ(Humans().criminals.size(), 1u);
    Humans().CleanCriminalRecords(other);
    EXPECT_EQ(Humans().criminals.size(), 1u) << "only a criminal's record is cleaned";
    Humans().CleanCriminalRecords(human);
    EXPECT_EQ(human.defaultAffiliation, AffiliationType::HUMANS);
    EXPECT_TRUE(Humans().criminals.empty());

    Humans().TryNoticeCrime(&human.get_Corpse());
    Humans().TryNoticeCrime(nullptr);
    EXPECT_TRUE(Humans().suspects.empty()) << "only a human becomes a suspect";
    // By now other is on record, so reporting it adds no suspect, while human was cleaned above
    // and can be suspected again.
    Humans().JustBecomeCriminal(other);
    Humans().TryNoticeCrime(&other);
    EXPECT_TRUE(Humans().suspects.empty()) << "not a criminal already";
    Humans().TryNoticeCrime(&human);
    EXPECT_EQ(Humans().suspects.size(), 1u);
    EXPECT_EQ(human.defaultAffiliation, AffiliationType::HUMANS) << "a suspect is no criminal yet";
}

TEST_F(HumanCrimes, AStandingHumanOnScreenThatSeesTheCrimeMakesACriminal)
{
    // The suspect is 100 px to the right of an observer that faces right, so it is in plain view.
    // A single Update covers the whole path: the suspect is seen, enters the criminals and leaves
    // the suspects.
    Human& suspect = Standing(200, 1);
    Human& observer = Standing(100, 1);
    Settle();
    Humans().TryNoticeCrime(&suspect);
    Humans().Update();
    EXPECT_EQ(suspect.defaultAffiliation, AffiliationType::CRIMINALS);
    ASSERT_EQ(Humans().criminals.size(), 1u);
    EXPECT_EQ(Humans().criminals[0].Value(), &suspect);
    EXPECT_TRUE(Humans().suspects.empty());
    EXPECT_EQ(observer.defaultAffiliation, AffiliationType::HUMANS);
}

TEST_F(HumanCrimes, ACrimeNobodyOnScreenSeesIsDropped)
{
    struct Case {
        const char* name;
        float observerX, observerFeet;
        int32_t facing;
        bool seen;
    };
    // The suspect stands at x 200 except in the ledge row. An observer at 100 facing left is 100
    // px away and misses it; one at 150 is 50 px away, inside the 64 px where facing does not
    // matter. The ledge row puts the suspect at 340, right below the observer and 112 px lower.
    // The last observer faces the suspect, but x 460 lies beyond the 400 px shown. The suspect is
    // itself a standing human on screen, so the false rows also show that it does not witness its
    // own crime.
    const Case cases[] = {
        {"facing away, far", 100, 240, -1, false},
        {"facing away, within 64 px", 150, 240, -1, true},
        {"facing it", 100, 240, 1, true},
        {"behind the ledge", 340, 128, 1, false},
        {"off screen", 460, 240, -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each case keeps the criminals and observers of earlier rows out of the later
        // ones.
        HumanWorld fresh;
        ASSERT_TRUE(fresh.Load("creature_room"));
        fresh.visibleBounds = Engine::AABB(0, 0, 400, 256);
        HumanManager& humans = fresh.Humans();
        HumanConfig toSuspect = Facing(1), toObserver = Facing(c.facing);
        auto& suspect = *static_cast<Human*>(humans.GetNewHuman(Vector2(c.observerFeet == 128 ? 340 : 200, 230), toSuspect));
        Quiet(suspect);
        Quiet(*static_cast<Human*>(humans.GetNewHuman(Vector2(c.observerX, c.observerFeet - 10), toObserver)));
        fresh.Step(45);
        fresh.Settle();
        humans.TryNoticeCrime(&suspect);
        humans.Update();
        EXPECT_EQ(suspect.defaultAffiliation == AffiliationType::CRIMINALS, c.seen);
        EXPECT_TRUE(humans.suspects.empty()) << "the report does not outlast the step";
    }
}

TEST_F(HumanCrimes, NoCameraOrALyingObserverSeesNothing)
{
    Human& suspect = Standing(200, 1);
    Human& observer = Standing(100, 1);
    Settle();
    world.visibleBounds.reset();
    Humans().TryNoticeCrime(&suspect);
    Humans().Update();
    EXPECT_EQ(suspect.defaultAffiliation, AffiliationType::HUMANS);
    EXPECT_TRUE(Humans().suspects.empty());
    // The camera is back, so the observer's lying down is the one thing changed from the case in
    // which it does see the suspect.
    world.visibleBounds = Engine::AABB(0, 0, 512, 256);
    observer.set_IsPlatformerPhysics(false);
    Humans().TryNoticeCrime(&suspect);
    Humans().Update();
    EXPECT_EQ(suspect.defaultAffiliation, AffiliationType::HUMANS);
}

TEST_F(HumanCrimes, TheRecordsLoseStaleDeadAndForgivenCriminals)
{
    Human& gone = Get();
    Human& dead = Get();
    Human& forgiven = Get();
    Human& kept = Get();
    for (Human* human : {&gone, &dead, &forgiven, &kept})
        Humans().JustBecomeCriminal(*human);
    // Three ways to fall off the records: the human went back to the pool, has no health left, or
    // had its affiliation changed directly. None of them goes through CleanCriminalRecords, so
    // Update has to find and drop the entries itself.
    Humans().KillHuman(gone);
    dead.health = 0;
    forgiven.defaultAffiliation = AffiliationType::HUMANS;
    Humans().Update();
    ASSERT_EQ(Humans().criminals.size(), 1u);
    EXPECT_EQ(Humans().criminals[0].Value(), &kept);

    std::vector<Physics::Body*> bodies;
    Human& other = Get();
    Humans().JustBecomeCriminal(other);
    // Both kept and other are on record, but the human that is looking is left out of its own
    // sight, so one body is added.
    Humans().AddCriminalsToSight(&kept, bodies);
    ASSERT_EQ(bodies.size(), 1u);
    EXPECT_EQ(bodies[0], &other.get_Body());
}

TEST_F(HumanPool, CorpsesForTheEcholocationStopAtTheShorterArray)
{
    HumanConfig swat;
    swat.armor = ArmorType::SWAT;
    Human& a = Get({}, Vector2(100, 230));
    Human& b = Get({}, Vector2(200, 230));
    Human& armoured = Get(swat, Vector2(150, 230));
    Human& standing = Get({}, Vector2(250, 230));
    world.Step(30);
    world.Settle();
    // A corpse counts here when it has no health, is out of platformer physics and wears no
    // armour. Both a and b qualify; armoured fails on its armour, and standing fails because it is
    // still in platformer physics, although its health is 0 too.
    for (Human* human : {&a, &b, &armoured}) {
        human->set_IsPlatformerPhysics(false);
        human->health = 0;
    }
    standing.health = 0;
    const Engine::AABB everywhere(0, 0, 512, 256);
    // Three slots for two corpses, so the last response has to keep the NONE it was filled with.
    std::vector<Vector2> positions(3);
    std::vector<EcholocationResponse> responses(3, EcholocationResponse::NONE);
    int32_t count = 0;
    Humans().GetCorpsesInAABB(everywhere, positions, responses, count);
    ASSERT_EQ(count, 2) << "armoured and standing humans give none";
    EXPECT_EQ(responses[0], EcholocationResponse::CORPSE);
    EXPECT_EQ(responses[2], EcholocationResponse::NONE);
    EXPECT_EQ(positions[0], a.CorpseMiddlePosition());

    // There is room for one position but still for three responses, so filling by the longer array
    // would write past the end. The call has to stop after one corpse although two lie in the box.
    std::vector<Vector2> one(1);
    count = 0;
    Humans().GetCorpsesInAABB(everywhere, one, responses, count);
    EXPECT_EQ(count, 1) << "the positions array is the shorter one";
    count = 0;
    Humans().GetCorpsesInAABB(Engine::AABB(300, 0, 400, 100), positions, responses, count);
    EXPECT_EQ(count, 0) << "outside the box";
}

// Variants

TEST_F(HumanPool, VariantsPickTheColumnsOfTheirKind)
{
    // Alpha points at the middle of one of 32 columns and is cut to a whole number: column 15
    // gives 15.5 * 255 / 32 = 123.5, hence 123. A column is almost 8 alpha steps wide, so cutting
    // the fraction at its middle cannot slip into the neighbour.
    auto alpha = [](int32_t column) { return static_cast<int32_t>((column + 0.5) * 255.0 / 32.0); };
    ASSERT_EQ(Humans().HumanVariants(), 32);
    struct Fixed {
        float color;
        int32_t alpha;
    };
    // A colour of 0 or more is used as given: limited to 1, multiplied by 255 and cut, so 0.5
    // gives 127 and infinity 255. It also takes precedence over the SWAT armour's health column,
    // which would give 123 at full health.
    for (const Fixed& f : {Fixed{0.0f, 0}, Fixed{0.5f, 127}, Fixed{1.0f, 255}, Fixed{2.0f, 255},
                           Fixed{std::numeric_limits<float>::infinity(), 255}}) {
        SCOPED_TRACE(f.color);
        HumanConfig config;
        config.color = f.color;
        config.armor = ArmorType::SWAT;
        const Framework::Color c = Humans().RandomizeVariant(config, 1.0f);
        EXPECT_EQ(c.A, f.alpha);
        EXPECT_EQ(c.R + c.G + c.B, 0);
    }
    struct Random {
        ArmorType armour;
        bool scientist;
        float color;
        int32_t low, high;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A negative colour or NaN asks for a column of the human's kind: 0 to 3 for scientists, 4 to
    // 11 for plain and parka humans, and always 20 for HAZMAT.
    for (const Random& r : {Random{ArmorType::NONE, true, -1.0f, 0, 3}, Random{ArmorType::NONE, false, -1.0f, 4, 11},
                            Random{ArmorType::PARKA, false, nan, 4, 11}, Random{ArmorType::HAZMAT, false, -1.0f, 20, 20}}) {
        SCOPED_TRACE(static_cast<int>(r.armour) * 10 + r.scientist);
        HumanConfig config;
        config.armor = r.armour;
        config.isScientist = r.scientist;
        config.color = r.color;
        std::set<int32_t> seen;
        // The sets are compared whole, so a draw outside the range fails, and so does a column
        // that never comes up. With at most eight columns, 200 even draws leave hardly any chance
        // of missing one.
        for (int i = 0; i < 200; ++i)
            seen.insert(Humans().RandomizeVariant(config, 1.0f).A);
        std::set<int32_t> expected;
        for (int32_t column = r.low; column <= r.high; ++column)
            expected.insert(alpha(column));
        EXPECT_EQ(seen, expected);
    }
    struct Health {
        ArmorType armour;
        float fraction;
        int32_t alpha;
    };
    // For these armours the column follows the health. SWAT uses column 15 at full health, 14 at
    // half and 12 at none, which gives the alphas 123, 115 and 99. Choosing the variant at
    // creation and changing it later have to agree, so both calls are held to the same number.
    for (const Health& h : {Health{ArmorType::SWAT, 1.0f, 123}, Health{ArmorType::SWAT, 0.5f, 115},
                            Health{ArmorType::SWAT, 0.0f, 99}, Health{ArmorType::FLAMETHROWER, 1.0f, alpha(19)},
                            Health{ArmorType::SWAT_SHOTGUN, 1.0f, alpha(24)}}) {
        SCOPED_TRACE(h.fraction);
        HumanConfig config;
        config.armor = h.armour;
        config.color = -1.0f;
        EXPECT_EQ(Humans().RandomizeVariant(config, h.fraction).A, h.alpha);
        Framework::Color kept(10, 20, 30, 40);
        Humans().ChangeHealthVariant(kept, h.fraction, h.armour);
        EXPECT_EQ(kept, Framework::Color(10, 20, 30, h.alpha)) << "red, green and blue stay";
    }
    // These armours have no health columns, so the alpha of 44 survives even at a fifth of full
    // health.
    for (const ArmorType other : {ArmorType::NONE, ArmorType::HAZMAT, ArmorType::PARKA}) {
        Framework::Color kept(1, 2, 3, 44);
        Humans().ChangeHealthVariant(kept, 0.2f, other);
        EXPECT_EQ(kept, Framework::Color(1, 2, 3, 44));
    }
    EXPECT_THROW(Humans().SetVariantColumns(0), Zividuz::Engine::EngineException);
    EXPECT_EQ(Humans().HumanVariants(), 32) << "a bad width changes nothing";
}

TEST_F(HumanPool, TheTwoPassesOverAManyHumansAllocateNothing)
{
    // Four rows of 64 humans, 7 px apart from x 24 to 465, with alternating facing, so neighbours
    // overlap heavily and the passes work on a crowd.
    for (int i = 0; i < 256; ++i)
        Get(Facing(i % 2 ? 1 : -1), Vector2(24.0f + 7.0f * static_cast<float>(i % 64), 120.0f + 20.0f * static_cast<float>(i / 64)));
    world.Step(90);
    world.Settle();
    ASSERT_EQ(Humans().Count(), 256);
    // Counting begins only after the humans are made and settled, since making them allocates.
    // From here on the lists that Update rebuilds have to reuse the capacity they already have.
    TestSupport::AllocationCounter counter;
    for (int step = 0; step < 30; ++step) {
        Humans().PostPhysicsUpdate();
        Humans().Update();
        world.clock.time += Zividuz::Engine::IEngineTime::fixedStepSeconds;
    }
    EXPECT_EQ(counter.Allocations(), 0);
    // Shows that the passes really handled the whole crowd, so the zero above does not come from
    // idle updates.
    EXPECT_EQ(Humans().RegularHumansCount(), 256);
}
