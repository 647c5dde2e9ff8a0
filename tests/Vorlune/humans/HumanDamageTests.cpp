/*
 * Drives humans and their corpses through a headless world and checks what hits, falls, death,
 * ragdoll steps and saving leave behind. The shared fixture builds the particle set, the world and
 * a log of seam calls; the tests make humans from it, act on them, then step the world or call the
 * corpse's Update directly. A human stands by platformer physics until it falls, and from then on
 * the corpse's bodies carry it, while damage to the corpse still lands on the human's health. Time
 * windows are counted in steps of 1/60 s, so 6 steps are 0.1 s. The save tests extend the fixture
 * with the type registry and compare restored humans with the ones still in the world.
 */
#include <gtest/gtest.h>

#include "../gameplay/ParticleSetTestSupport.h"
#include "HumanWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "engine/objects/Interface.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/world/GameKinds.h"
#include "gameplay/objects/humans/GameNetKinds.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include "JsonSerializer.h"
#include "vocabulary/MaterialType.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

using namespace HumanTesting;
using Physics::CollisionMask;
using Zividuz::Engine::HurtType;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::ParticleSystemSet;
using Zividuz::Gameplay::Objects::Corpse;
using Zividuz::Gameplay::Objects::HumanCorpse;

namespace {

// The headless human world with the real particle set; the seams' calls are recorded as
// "seam" or "seam@poolIndex".
struct DamageRig : Zividuz::Particles::Testing::ParticleWorld {
    // Member order matters here: the particle world is given the inherited sheet, the set is built
    // on that world, and the human world later gets a raw pointer to the set. Destruction runs in
    // reverse, so the set outlives the human world that points to it.
    Zividuz::Gameplay::Testing::ParticleSetWorld particleWorld{&sheet};
    std::unique_ptr<ParticleSystemSet> set = std::make_unique<ParticleSystemSet>(particleWorld);
    HumanWorld world;
    std::vector<std::string> seams;

    void SetUp() override
    {
        world.particles = set.get();
        ASSERT_TRUE(world.Load("creature_room"));
        // The seam hooks are static, shared by all humans and corpses. A human's seam carries its
        // pool index, a corpse's does not, so "CutInHalf" is logged bare and a human's seam as
        // "name@0" for index 0.
        Human::traceSeam = [this](const char* seam, Human& h) {
            seams.push_back(std::string(seam) + "@" + std::to_string(h.poolIndex));
        };
        HumanCorpse::traceSeam = [this](const char* seam) { seams.emplace_back(seam); };
    }
    void TearDown() override
    {
        // Both hooks capture this fixture. Left set, they would call into a destroyed object as
        // soon as a later test touched a human.
        Human::traceSeam = nullptr;
        HumanCorpse::traceSeam = nullptr;
    }
    // Returns a human owned by the world's pool, settled and standing, with its feet at the given
    // point. Tests that make several pass different x values to keep them apart.
    Human& Make(ArmorType armor = ArmorType::NONE, Vector2 feet = Vector2(200, 100))
    {
        HumanConfig config;
        config.armor = armor;
        Human& human = world.Humans().NewHuman(feet, config);
        world.Settle();
        return human;
    }
    // Matches the whole string, so a seam of a human is found only with its "@index" suffix.
    bool Saw(const std::string& seam) const { return std::find(seams.begin(), seams.end(), seam) != seams.end(); }
    int32_t Count(const std::string& seam) const
    {
        return static_cast<int32_t>(std::count(seams.begin(), seams.end(), seam));
    }
    // Hurts without a source object, so no aggressor can come from it. The hit lands at the
    // human's own position and pushes to the right unless told otherwise.
    static void Hit(Human& h, HurtType type, float damage, Vector2 push = Vector2(2, 0))
    {
        h._Hurtable_Hurt(type, nullptr, damage, push, h.get_Position(), nullptr);
    }
};

using HumanDamage = DamageRig;
using CorpseBase = DamageRig;
using HumanCorpseBody = DamageRig;

} // namespace

// Damage

TEST_F(HumanDamage, EachKindCostsWhatItsArmourSays)
{
    // The last three columns are particles added by the one hit, not totals.
    struct Case {
        const char* name;
        ArmorType armor;
        HurtType type;
        float damage;
        int32_t startHealth;
        int32_t health;
        bool falls, burns;
        int32_t sparks, rubble, blood;
    };
    // A damage of 1.0 is worth 100 health: a blow of 1.5 costs 150 and leaves 850. Armour halves
    // that to 75, leaving 925, and makes a bullet of 1.0 cost 50, so a start of 40 ends at -10.
    // Health is not held at 0 on this path.
    const Case cases[] = {
        {"a blow", ArmorType::NONE, HurtType::MELEE, 1.5f, 1000, 850, true, false, 0, 0, 0},
        {"damage 0 still costs 1", ArmorType::NONE, HurtType::DEFAULT, 0.0f, 1000, 999, true, false, 0, 0, 0},
        {"every bullet kills", ArmorType::NONE, HurtType::MACHINE_GUN, 0.01f, 1000, 0, true, false, 0, 0, 13},
        {"fire sets alight and costs nothing yet", ArmorType::NONE, HurtType::FLAME, 3.0f, 1000, 1000, false, true, 0,
         0, 0},
        {"armour against fire: exactly 100", ArmorType::SWAT, HurtType::FLAME, 3.0f, 1000, 900, false, false, 0, 0, 0},
        {"armour halves a blow", ArmorType::SWAT, HurtType::MELEE, 1.5f, 1000, 925, true, false, 10, 2, 0},
        {"armour against damage 0: 1", ArmorType::SWAT, HurtType::DEFAULT, 0.0f, 1000, 999, true, false, 10, 2, 0},
        {"armour keeps standing under a bullet", ArmorType::SWAT, HurtType::MACHINE_GUN, 1.0f, 1000, 950, false,
         false, 10, 2, 0},
        {"a bullet that empties the armour fells it", ArmorType::SWAT, HurtType::MACHINE_GUN, 1.0f, 40, -10, true,
         false, 10, 2, 0},
    };
    float x = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Human& human = Make(c.armor, Vector2(x, 100));
        x += 50;
        ASSERT_EQ(human.isArmored, c.armor != ArmorType::NONE);
        // Both values are set so that the human starts the case at this health with no change
        // pending between old and new.
        human.health = human.oldHealth = c.startHealth;
        // The particle set is shared by all the cases and earlier particles may still be in use,
        // so the counts are taken just before the hit and subtracted afterwards.
        const int32_t sparks = set->Sparks().UsedParticles(), rubble = set->Rubble().UsedParticles(),
                      blood = set->Blood().UsedParticles();
        Hit(human, c.type, c.damage);
        EXPECT_EQ(human.health, c.health);
        // isPlatformerPhysics is true while the human stands and false once its corpse has taken
        // over, so its negation means "fell".
        EXPECT_EQ(!human.isPlatformerPhysics, c.falls);
        EXPECT_EQ(human.get_Burner().IsHeatingUpOrBurning(), c.burns);
        EXPECT_EQ(set->Sparks().UsedParticles() - sparks, c.sparks);
        EXPECT_EQ(set->Rubble().UsedParticles() - rubble, c.rubble);
        EXPECT_EQ(set->Blood().UsedParticles() - blood, c.blood);
    }
}

// Walks one human through the reasons to ignore a hit, at 100 health for each hit that counts:
// 1000, 900, 800, 700.
TEST_F(HumanDamage, HitsThatDoNotCount)
{
    // Disabled, dead, or inside the 0.2 s after a counted hit: nothing.
    Human& human = Make();
    // The ignored hit must not open the invulnerable window either, or the first hit after
    // enabling would be lost and the health below would stay at 1000.
    human.SetEnabled(false);
    Hit(human, HurtType::MELEE, 1.0f);
    EXPECT_EQ(human.health, 1000);
    human.SetEnabled(true);

    Hit(human, HurtType::MELEE, 1.0f);
    Hit(human, HurtType::MELEE, 1.0f);
    EXPECT_EQ(human.health, 900) << "of two hits in one step only the first counts";
    world.Step(6);
    Hit(human, HurtType::MELEE, 1.0f);
    EXPECT_EQ(human.health, 900) << "0.1 s later";
    // 6 + 7 = 13 steps make about 0.217 s, just past the window. The ignored hit at 0.1 s must not
    // have restarted it, or this one would fail too.
    world.Step(7);
    Hit(human, HurtType::MELEE, 1.0f);
    EXPECT_EQ(human.health, 800) << "0.2 s later";
    human._Hurtable_ForceVulnerability();
    Hit(human, HurtType::MELEE, 1.0f);
    EXPECT_EQ(human.health, 700) << "made vulnerable at once";

    // The last hit opened a new window, so it is ended by hand. That leaves the health of 0 as the
    // only reason to ignore the next hit.
    human.health = 0;
    human._Hurtable_ForceVulnerability();
    Hit(human, HurtType::MELEE, 1.0f);
    EXPECT_EQ(human.health, 0);
}

// The two humans take the same collision and differ only in who controls them: player controls
// make it cost nothing, while the AI one loses 100 and falls.
TEST_F(HumanDamage, CollisionsPassOverAPossessedHumanAndFellAnAIOne)
{
    Human& possessed = Make();
    possessed.Brain().SetController(world.PlayerControls());
    Hit(possessed, HurtType::COLLISION, 1.0f);
    EXPECT_EQ(possessed.health, 1000);
    EXPECT_TRUE(possessed.isPlatformerPhysics);

    Human& ai = Make(ArmorType::NONE, Vector2(300, 100));
    Hit(ai, HurtType::COLLISION, 1.0f);
    EXPECT_EQ(ai.health, 900);
    EXPECT_FALSE(ai.isPlatformerPhysics);
}

// A transformation is handled ahead of the checks that stop other hits: it takes the human out of
// the manager's count whatever its state.
TEST_F(HumanDamage, ATransformationReturnsTheHumanEvenWhenDeadOrInvulnerable)
{
    // Variant 0 is healthy, variant 1 has no health left, and variant 2 has just been hit and is
    // inside its invulnerable window.
    Human* humans[] = {&Make(ArmorType::NONE, Vector2(100, 100)), &Make(ArmorType::NONE, Vector2(200, 100)),
                       &Make(ArmorType::NONE, Vector2(300, 100))};
    for (int32_t variant = 0; variant < 3; ++variant) {
        SCOPED_TRACE(variant);
        Human& human = *humans[variant];
        if (variant == 1)
            human.health = 0;
        if (variant == 2)
            Hit(human, HurtType::MELEE, 0.1f);
        // Counted anew in each pass, as the pass before has already removed one human.
        const int32_t before = world.Humans().Count();
        Hit(human, HurtType::TRANSFORMATION, 1.0f);
        EXPECT_EQ(world.Humans().Count(), before - 1);
        // The pool keeps the object after its return, so the reference can still be read; index -1
        // marks a human that is not in use.
        EXPECT_EQ(human.poolIndex, -1);
    }
}

TEST_F(HumanDamage, ACountedHitDazesConfusesAndNamesItsAggressor)
{
    Human& victim = Make();
    Human& attacker = Make(ArmorType::NONE, Vector2(300, 100));
    // Gives the hit something to interrupt: a counted hit breaks off the prop action.
    victim.propAction = PropActionType::SITTING_AT_COMPUTER;
    attacker.Brain().SetController(world.PlayerControls());
    victim._Hurtable_Hurt(HurtType::MELEE, &attacker, 1.0f, Vector2(-3, 0), victim.get_Position(), nullptr);
    EXPECT_EQ(victim.propAction, PropActionType::NONE);
    EXPECT_EQ(victim.lastAggressor, &attacker);
    // The daze direction is the sign of the push along x: -3 gives -1 here, and +3 gives 1 for the
    // criminal below.
    EXPECT_EQ(victim.dazeDirection, -1);
    EXPECT_FALSE(victim.Daze().IsFinished());
    EXPECT_FALSE(victim.DamageInvulnerability().IsFinished());
    EXPECT_GT(victim.Controller().confuseEndTime, world.Clock().Time()) << "its mind is confused";
    EXPECT_EQ(attacker.defaultAffiliation, AffiliationType::CRIMINALS) << "a possessed human's assault";
    EXPECT_EQ(world.Humans().criminals.size(), 1u);

    // A criminal victim makes nobody a criminal; a plain object is no aggressor; armour in fire
    // keeps its head.
    seams.clear();
    Human& criminal = Make(ArmorType::NONE, Vector2(400, 100));
    criminal.defaultAffiliation = AffiliationType::CRIMINALS;
    criminal._Hurtable_Hurt(HurtType::MELEE, &attacker, 1.0f, Vector2(3, 0), criminal.get_Position(), nullptr);
    EXPECT_EQ(world.Humans().criminals.size(), 1u) << "no second record";
    EXPECT_EQ(criminal.dazeDirection, 1);
    Human& swat = Make(ArmorType::SWAT, Vector2(500, 100));
    // Hit passes no source, so lastAggressor has to stay null. Fire still costs this human health,
    // but it does not confuse its mind.
    Hit(swat, HurtType::FLAME, 1.0f);
    EXPECT_EQ(swat.Controller().confuseEndTime, 0.0);
    EXPECT_EQ(swat.lastAggressor, nullptr);
}

// The push keeps its x and loses its y. A blow doubles it, so (3, -5) becomes (6, 0), while a
// bullet leaves it at (3, 0). The light arm gets the same force as the heavier bodies.
TEST_F(HumanDamage, FallingDownPushesTheCorpseSidewaysOnly)
{
    float x = 200;
    // The pairs are built with explicit types so that the list has one element type and can be
    // unpacked in the loop.
    for (auto [type, expected] : {std::pair{HurtType::MELEE, Vector2(6, 0)}, std::pair{HurtType::MACHINE_GUN, Vector2(3, 0)}}) {
        Human& human = Make(ArmorType::NONE, Vector2(x, 100));
        x += 100;
        human._Character_FallDown(type, Vector2(3, -5));
        EXPECT_FALSE(human.isPlatformerPhysics);
        HumanCorpse& corpse = human.get_Corpse();
        EXPECT_EQ(corpse.get_BodyLower()->center->Force(), expected);
        EXPECT_EQ(corpse.get_BodyMiddle()->center->Force(), expected);
        EXPECT_EQ(corpse.get_Arm()->center->Force(), expected);
    }
}

// Follows one death from start to end, then changes one condition at a time: an alarmed human,
// then a quiet death.
TEST_F(HumanDamage, DyingFollowsItsSteps)
{
    Human& human = Make();
    // Taken before Die, because the human is followed by its corpse once it has fallen. The kill
    // must be reported at the place where it stood.
    const Vector2 at = human._Followable_Position(0.0f);
    // The shield and the fire are switched on only so that the checks below can show that dying
    // switches them off.
    human.get_Shield().set_Active(true);
    human.get_Burner().Burn(nullptr);
    const int32_t blood = set->Blood().UsedParticles();
    human.Die(false);
    EXPECT_TRUE(human.hasDiedSuccessfully);
    ASSERT_EQ(world.humanKills.size(), 1u);
    EXPECT_EQ(world.humanKills[0], at);
    EXPECT_EQ(world.kills, 1) << "the music hears of it";
    EXPECT_TRUE(Saw("StealthKill")) << "a calm human dies without its scream";
    EXPECT_FALSE(Saw("PlayScream"));
    EXPECT_EQ(set->Blood().UsedParticles() - blood, 20);
    EXPECT_FALSE(human.isPlatformerPhysics);
    EXPECT_TRUE(human.get_Corpse().get_BodyMiddle()->IsDynamic()) << "a ragdoll";
    EXPECT_FALSE(human.get_Shield().get_Active());
    EXPECT_FALSE(human.get_Burner().IsHeatingUpOrBurning());

    // Without this the "StealthKill" of the first death would still be in the log and the last
    // check on the alarmed human would fail.
    seams.clear();
    Human& alarmed = Make(ArmorType::NONE, Vector2(300, 100));
    alarmed.isAlarmed = true;
    alarmed.Die(false);
    EXPECT_TRUE(Saw("PlayScream"));
    EXPECT_FALSE(Saw("StealthKill"));

    Human& quiet = Make(ArmorType::NONE, Vector2(400, 100));
    quiet.DieQuietly();
    EXPECT_EQ(quiet.health, 0);
    EXPECT_TRUE(quiet.hasDiedSuccessfully);
    // Two entries are right for three deaths: the calm human and the alarmed one each added
    // theirs.
    EXPECT_EQ(world.humanKills.size(), 2u) << "a quiet death is not noticed";
}

// Sets health directly and lets the world's step notice it, unlike the tests that call Die
// themselves. hasDiedSuccessfully is what keeps later steps from killing the same human again.
TEST_F(HumanDamage, TheStatusStepKillsOnceAndAReusedHumanDiesAgain)
{
    Human& human = Make();
    human.health = 0;
    world.Step();
    world.Settle();
    EXPECT_TRUE(human.hasDiedSuccessfully);
    EXPECT_FALSE(human.isPlatformerPhysics);
    // Health is still 0 during these steps, so a missing guard would show as more kills.
    world.Step(5);
    world.Settle();
    EXPECT_EQ(world.humanKills.size(), 1u) << "Die runs once";
    // An armoured human's colour follows its health: a SWAT at 400 of 1000 takes column 12 + 2.
    Human& swat = Make(ArmorType::SWAT, Vector2(300, 100));
    swat.health = 400;
    world.Step();
    world.Settle();
    // ChangeHealthVariant alters the colour handed to it, so it works on copies. Applying 0.4 to a
    // colour that already stands for 400 of 1000 must change nothing, while applying 1.0 must give
    // another alpha.
    Framework::Color expected = swat.variant;
    world.Humans().ChangeHealthVariant(expected, 0.4f, ArmorType::SWAT);
    EXPECT_EQ(swat.variant.A, expected.A);
    Framework::Color full = swat.variant;
    world.Humans().ChangeHealthVariant(full, 1.0f, ArmorType::SWAT);
    EXPECT_NE(swat.variant.A, full.A) << "not the full-health column";

    // Reviving puts the human on its feet at once. The death flag is read after a further step and
    // has to be down, or the second death would be skipped.
    human.OnRevive();
    EXPECT_TRUE(human.isPlatformerPhysics);
    world.Step();
    world.Settle();
    EXPECT_FALSE(human.hasDiedSuccessfully) << "alive again";
    human.health = 0;
    world.Step();
    world.Settle();
    EXPECT_TRUE(human.hasDiedSuccessfully);
    EXPECT_FALSE(human.isPlatformerPhysics) << "it falls again";
    EXPECT_EQ(world.humanKills.size(), 2u);
}

// The flame itself costs nothing at first; the loss comes later from burning.
TEST_F(HumanDamage, ABurningHumanLoses200ATickAndPanics)
{
    Human& human = Make();
    Hit(human, HurtType::FLAME, 1.0f);
    world.Step(200);
    EXPECT_LT(human.health, 1000);
    // A remainder of 0 proves whole ticks of 200 without fixing how many fell into the 200 steps.
    // An untouched human would pass this too, hence the check for a loss before it.
    EXPECT_EQ((1000 - human.health) % 200, 0) << human.health;
    EXPECT_EQ(human.Controller().mode, Zividuz::Gameplay::AI::HumanController::BehaviorMode::PANIC);
}

// Asks the same questions of a standing human, then of one cut in two, because the answers switch
// from the human to its corpse when it falls.
TEST_F(HumanDamage, TheCapabilityMembersFollowTheBody)
{
    Human& human = Make();
    EXPECT_FALSE(human.get__Hurtable_IsStunned()) << "walking, no daze";
    EXPECT_TRUE(human._Hurtable_AbsorbsDamage(HurtType::MELEE, nullptr));
    const Vector2 c = human.get_PlatformerPosition();
    HumanCorpse& corpse = human.get_Corpse();
    // Y grows downwards, so -10 is above the centre and gives the upper body. Below the centre, 6
    // is still the middle and 10 is the lower body, even though the corpse is not in the world
    // while the human stands.
    EXPECT_EQ(human._Impaleable_GetClosestPart(c + Vector2(0, -10)), corpse.get_BodyUpper());
    EXPECT_EQ(human._Impaleable_GetClosestPart(c + Vector2(0, 10)), corpse.get_BodyLower());
    EXPECT_EQ(human._Impaleable_GetClosestPart(c + Vector2(0, 6)), corpse.get_BodyMiddle());
    EXPECT_EQ(human._Impaleable_GetImpalementNormal(nullptr), Vector2(1, 0));
    // A standing human is a single bomb target and returns itself. Once cut, the corpse part
    // nearest to the point is returned instead.
    EXPECT_EQ(human._BombTarget_GetNewPart(nullptr, c), &human);
    EXPECT_EQ(human.get__BombTarget_TargetObject(), &human);
    EXPECT_FALSE(human.get__BombTarget_BlastShield().isOn);

    // The possessed case comes first, since the fear position stays set once the AI has heard the
    // sound.
    human.Brain().SetController(world.PlayerControls());
    human._Hearing_HearSound(c, 1.0f, Zividuz::Sounds::AISoundType::TERRIFYING);
    EXPECT_FALSE(human.Controller().delayedFearPosition) << "a possessed human hears nothing";
    human.Brain().SetAI();
    human._Hearing_HearSound(c, 1.0f, Zividuz::Sounds::AISoundType::TERRIFYING);
    EXPECT_TRUE(human.Controller().delayedFearPosition);

    human._BombTarget_ReceiveFullBlast();
    EXPECT_FALSE(human.isPlatformerPhysics);
    EXPECT_TRUE(Saw("CutInHalf"));
    EXPECT_EQ(human.health, 0) << "a full blast cuts the human in two";
    // The blast left health at 0, which counts as dead and not as stunned. One point of health
    // gives the state in between: lying and alive.
    human.health = 1;
    EXPECT_TRUE(human.get__Hurtable_IsStunned()) << "lying and alive";
    EXPECT_EQ(human._BombTarget_GetNewPart(nullptr, corpse.get_BodyUpper()->center->Position()),
              &corpse.UpperBodyPart());
    EXPECT_EQ(human.get__Followable_ChamberPosition(), corpse.get_BodyMiddle()->center->Position());
    human.health = 0;
    EXPECT_FALSE(human.get__Hurtable_IsStunned());
    EXPECT_TRUE(human.get__Hurtable_IsDead());

    // The first human's cut is still in the log and would make the check for the armoured one
    // fail.
    seams.clear();
    Human& swat = Make(ArmorType::SWAT, Vector2(300, 100));
    swat._BombTarget_ReceiveFullBlast();
    EXPECT_FALSE(swat.isPlatformerPhysics);
    EXPECT_FALSE(Saw("CutInHalf")) << "armour is not cut";
}

// Three things must hold together for a fall: the human climbs, the other body is biomass, and the
// speed is above 2. Each call before the last breaks one of them.
TEST_F(HumanDamage, FastBiomassKnocksAClimberOffItsLadder)
{
    Human& human = Make();
    // The point is declared before the body that is given its address, so it is destroyed after
    // it.
    Physics::PhysicalPoint point(Vector2(200, 80), Vector2(), 1.0f, 1.0f, 0.0f);
    Zividuz::Physics::Bodies::SinglePointBody biomass(&world.PhysicsWorld(), &point, 4.0f, 1.0f, false, 1.0f);
    biomass.collisionFlags = CollisionMask::LIGHT_BIOMASS;
    const auto hit = [&](Vector2 velocity) {
        human.OnBiomassCollision(Physics::BodyCollision(&human.get_Body(), &biomass, velocity, Vector2()));
    };
    hit(Vector2(3, 0));
    EXPECT_TRUE(human.isPlatformerPhysics) << "walking, not climbing";
    human.IsClimbing(true);
    hit(Vector2(2, 0));
    EXPECT_TRUE(human.isPlatformerPhysics) << "not faster than 2";
    biomass.collisionFlags = CollisionMask::CHARACTER;
    hit(Vector2(3, 0));
    EXPECT_TRUE(human.isPlatformerPhysics) << "not biomass";
    biomass.collisionFlags = CollisionMask::DARK_BIOMASS;
    // A vertical velocity of length 3 is fast enough to knock the human down, but it has no x, so
    // the force on the corpse is zero.
    hit(Vector2(0, -3));
    EXPECT_FALSE(human.isPlatformerPhysics);
    EXPECT_EQ(human.get_Corpse().get_BodyLower()->center->Force(), Vector2(0, 0)) << "the push is sideways only";
}

// The human has to be dead first: turning it into a zombie lifts its health from 0 to 2000, twice
// the usual 1000, and clears the death flag so that it can die again.
TEST_F(HumanDamage, AZombieIsACriminalAtDoubleHealth)
{
    Human& human = Make();
    human.DieQuietly();
    human.BecomeZombie();
    EXPECT_EQ(human.health, 2000);
    EXPECT_TRUE(human.isZombie);
    EXPECT_FALSE(human.hasDiedSuccessfully);
    EXPECT_EQ(human.defaultAffiliation, AffiliationType::CRIMINALS);
    EXPECT_FALSE(human.get_Corpse().get__Hurtable_IsDead());
}

// The corpse base and its parts

TEST_F(CorpseBase, TheFlagsAndThePartsForwarding)
{
    Human& human = Make();
    HumanCorpse& corpse = human.get_Corpse();
    EXPECT_EQ(corpse.interfaces, 0xC027u);
    EXPECT_TRUE(corpse.hasLower && corpse.hasUpper);
    EXPECT_TRUE(corpse.get__Hurtable_IsStunned());
    Corpse::Part& part = corpse.UpperBodyPart();
    // The part has the bits of the corpse and 0x1000 besides.
    EXPECT_EQ(part.interfaces, 0xD027u);
    EXPECT_EQ(static_cast<int32_t>(part.get__Material_GetMaterial()), 7);
    // The cast moves the pointer to the interface's place inside the corpse, which is the address
    // that the part hands out.
    EXPECT_EQ(part.ParentCorpse(), static_cast<Zividuz::Gameplay::ISplittableCorpse*>(&corpse));

    // The head's part has no body and still answers.
    Corpse::Part& head = corpse.HeadPart();
    // With no body to ask, the head returns a default box and leaves the other questions to the
    // corpse or to the human.
    EXPECT_EQ(head.mainBody, nullptr);
    EXPECT_EQ(head.get__Followable_AABB().minX, Engine::AABB().minX);
    EXPECT_EQ(head.get__Hurtable_IsDead(), corpse.get__Hurtable_IsDead());
    EXPECT_EQ(head._Impaleable_GetClosestPart(Vector2(0, 0)), corpse._Impaleable_GetClosestPart(Vector2(0, 0)));
    EXPECT_EQ(head.get__BombTarget_TargetObject(), &human);
    EXPECT_TRUE(head._Hurtable_AbsorbsDamage(HurtType::COLLISION, nullptr));
    EXPECT_FALSE(head._Hurtable_AbsorbsDamage(HurtType::MELEE, nullptr));

    // Damage to a part is damage to the corpse, which passes twice the damage to its human.
    human._Character_FallDown(HurtType::MELEE, Vector2());
    // Opens the human to damage, so that only the corpse's own window can decide between the next
    // two hits. The first is doubled from 1.0 to 2.0 and costs 200.
    human._Hurtable_ForceVulnerability();
    corpse.LowerBodyPart()._Hurtable_Hurt(HurtType::MELEE, nullptr, 1.0f, Vector2(), Vector2(), nullptr);
    EXPECT_EQ(human.health, 800);
    corpse.LowerBodyPart()._Hurtable_Hurt(HurtType::MELEE, nullptr, 1.0f, Vector2(), Vector2(), nullptr);
    EXPECT_EQ(human.health, 800) << "the corpse's own 0.2 s";
}

TEST_F(CorpseBase, TheClosestPartTiesGoUpwardsAndImpalingNeedsAHalf)
{
    Human& human = Make();
    human._Character_FallDown(HurtType::MELEE, Vector2());
    HumanCorpse& corpse = human.get_Corpse();
    // Puts the bodies at exact places, 13 apart: lower at y 87, middle at 74, upper at 61. The
    // midpoints 80.5 and 67.5 are then true ties, and each goes to the higher body.
    corpse.SetFeetPosition(Vector2(100, 100));
    const Vector2 l = corpse.get_BodyLower()->center->Position(), m = corpse.get_BodyMiddle()->center->Position(),
                  u = corpse.get_BodyUpper()->center->Position();
    EXPECT_EQ(corpse._Impaleable_GetClosestPart((l + m) * 0.5f), corpse.get_BodyMiddle());
    EXPECT_EQ(corpse._Impaleable_GetClosestPart((m + u) * 0.5f), corpse.get_BodyUpper());
    EXPECT_EQ(corpse._Impaleable_GetClosestPart(l + Vector2(0, 1)), corpse.get_BodyLower());

    bool removeSpikes = false;
    EXPECT_FALSE(corpse._Impaleable_IsBodyPartImpalable(&human.get_Body(), removeSpikes));
    EXPECT_TRUE(removeSpikes) << "set even for a body of none of the points";
    // The middle body belongs to both halves. It can be impaled while one half is left, and no
    // longer once both are gone.
    corpse.hasLower = false;
    EXPECT_FALSE(corpse._Impaleable_IsBodyPartImpalable(corpse.get_BodyLower(), removeSpikes));
    EXPECT_TRUE(corpse._Impaleable_IsBodyPartImpalable(corpse.get_BodyMiddle(), removeSpikes));
    corpse.hasUpper = false;
    EXPECT_FALSE(corpse._Impaleable_IsBodyPartImpalable(corpse.get_BodyMiddle(), removeSpikes));
    // Must be restored before the world is stepped, because a corpse without both halves gives up
    // its human in its next update.
    corpse.hasLower = corpse.hasUpper = true;

    // The followed box is the middle's grown by 16.
    const Engine::AABB box = corpse.get__Followable_AABB(), middle = corpse.get_BodyMiddle()->AABB();
    EXPECT_FLOAT_EQ(box.minX, middle.minX - 16);
    EXPECT_FLOAT_EQ(box.maxY, middle.maxY + 16);
    world.Step(10);
    // An end body takes the normal of the joint that ties it to the middle, where a standing human
    // gives a fixed (1, 0).
    EXPECT_EQ(corpse._Impaleable_GetImpalementNormal(corpse.get_BodyLower()), corpse.get_MiddleLower()->Normal());
    EXPECT_EQ(corpse._Impaleable_GetImpalementNormal(corpse.get_BodyUpper()), corpse.get_UpperMiddle()->Normal());
}

// The human corpse's bodies and steps

TEST_F(HumanCorpseBody, TheBodiesJointsAndTimersAsMade)
{
    Human& human = Make();
    HumanCorpse& corpse = human.get_Corpse();
    // raisesEvents separates the arm from the other bodies: it decides the expected collision
    // flags, the grab priority and whether the collision events have listeners.
    struct Row {
        const char* name;
        Zividuz::Physics::Bodies::SinglePointBody* body;
        float radius, mass;
        bool raisesEvents;
    };
    // The corpse returns these three as plain bodies, while radius and the other values checked
    // belong to the single-point kind. The casts must succeed before the rows can use them.
    const auto* upper = dynamic_cast<Zividuz::Physics::Bodies::SinglePointBody*>(corpse.get_BodyUpper());
    const auto* mid = dynamic_cast<Zividuz::Physics::Bodies::SinglePointBody*>(corpse.get_BodyMiddle());
    const auto* lower = dynamic_cast<Zividuz::Physics::Bodies::SinglePointBody*>(corpse.get_BodyLower());
    ASSERT_TRUE(upper && mid && lower);
    for (const Row& r : {Row{"upper", const_cast<Zividuz::Physics::Bodies::SinglePointBody*>(upper), 8, 1, true},
                         Row{"mid", const_cast<Zividuz::Physics::Bodies::SinglePointBody*>(mid), 8, 1, true},
                         Row{"lower", const_cast<Zividuz::Physics::Bodies::SinglePointBody*>(lower), 8, 1, true},
                         Row{"severed legs", corpse.get_SeveredLegsMid(), 8, 1, true},
                         Row{"arm", corpse.get_Arm(), 5, 0.1f, false}}) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.body->radius, r.radius);
        EXPECT_FLOAT_EQ(r.body->center->mass, r.mass);
        EXPECT_FLOAT_EQ(r.body->center->decay, 0.995f);
        EXPECT_FLOAT_EQ(r.body->BuoyancyCoef(), 1.5f);
        EXPECT_FLOAT_EQ(r.body->wallCollisionVelocityDecay, 0.94f);
        EXPECT_FLOAT_EQ(r.body->raycastRadiusMultiplier, 1.1f);
        EXPECT_EQ(r.body->collideWith, CollisionMask::LEVEL_ALL | CollisionMask::STATIC_OBSTACLE);
        EXPECT_EQ(r.body->collisionFlags, r.raisesEvents ? CollisionMask::RAGDOLL | CollisionMask::SIMPLE_PLANT |
                                                               CollisionMask::MELEE_RECEIVER
                                                         : CollisionMask::NONE);
        EXPECT_EQ(r.body->grabImportance,
                  r.raisesEvents ? Physics::GrabPriority::USEFUL_PLUS : Physics::GrabPriority::BACKGROUND);
        EXPECT_EQ(r.body->OnCollision.Empty(), !r.raisesEvents);
        EXPECT_EQ(r.body->OnWallCollision.Empty(), !r.raisesEvents);
        // The same part is expected on all five bodies, the lower body and the severed legs
        // included.
        EXPECT_EQ(r.body->userData, &corpse.UpperBodyPart());
        EXPECT_FALSE(r.body->IsActive()) << "a standing human's corpse is out of the world";
    }
    for (auto* joint : {corpse.get_MiddleLower(), corpse.get_UpperMiddle(), corpse.get_ArmBone()}) {
        EXPECT_FLOAT_EQ(joint->Distance(), 13.0f);
        EXPECT_FLOAT_EQ(joint->hardness, 0.8f);
    }
    // A new corpse has no wait running; a fall or a revival starts the laying time.
    for (auto* timer : {&corpse.LayingTracker(), &corpse.HurtTracker(), &corpse.CutInHalfTracker(),
                        &corpse.CollisionTracker(), &corpse.ScreamTimer()})
        EXPECT_TRUE(timer->IsFinished());
    EXPECT_FLOAT_EQ(corpse.LayingTracker().Period(), 2.0f);
    EXPECT_FLOAT_EQ(Make(ArmorType::SWAT, Vector2(300, 100)).get_Corpse().LayingTracker().Period(), 1.0f);
}

TEST_F(HumanCorpseBody, ThePartsStandOverTheFeetAndReviveIntoTheWorld)
{
    Human& human = Make();
    HumanCorpse& corpse = human.get_Corpse();
    // The bodies stack upwards from the feet in steps of 13, the joint length: 200 - 13 = 187,
    // then 174 and 161. The arm shares the middle's place.
    corpse.SetFeetPosition(Vector2(100, 200));
    EXPECT_EQ(corpse.get_BodyLower()->center->Position(), Vector2(100, 187));
    EXPECT_EQ(corpse.get_BodyMiddle()->center->Position(), Vector2(100, 174));
    EXPECT_EQ(corpse.get_BodyUpper()->center->Position(), Vector2(100, 161));
    EXPECT_EQ(corpse.get_Arm()->center->Position(), Vector2(100, 174));
    EXPECT_NEAR(corpse.LegsPositionOffset(), -5.85f, 1e-5f);
    EXPECT_FLOAT_EQ(corpse.TorsoPositionOffset(), 6.5f);

    corpse.Revive(Vector2(200, 100));
    // The arm is returned as a derived type, so it is cast to give the list a single element type.
    for (Physics::Body* b : {corpse.get_BodyUpper(), corpse.get_BodyMiddle(), corpse.get_BodyLower(),
                             static_cast<Physics::Body*>(corpse.get_Arm())}) {
        EXPECT_TRUE(b->IsActive());
        EXPECT_TRUE(b->IsDynamic());
        EXPECT_TRUE(Physics::Meets(b->collideWith, CollisionMask::LEVEL_PLATFORM));
    }
    EXPECT_FALSE(corpse.get_SeveredLegsMid()->IsActive()) << "only a cut corpse uses it";
    EXPECT_FALSE(corpse.LayingTracker().IsFinished());
    // Undoes the revival: the bodies leave the world and are no longer dynamic.
    corpse.Destroy();
    for (Physics::Body* b : {corpse.get_BodyUpper(), corpse.get_BodyMiddle(), corpse.get_BodyLower()}) {
        EXPECT_FALSE(b->IsActive());
        EXPECT_FALSE(b->IsDynamic());
    }
}

// Update tears an unarmoured corpse when a spine joint is too long, except for 1 s after it has
// passed a platform.
TEST_F(HumanCorpseBody, ASpineStretchedTooFarTearsTheCorpse)
{
    Human& human = Make();
    human._Character_FallDown(HurtType::MELEE, Vector2());
    HumanCorpse& corpse = human.get_Corpse();
    // Writes the length directly, 13 * 1.6 = 20.8, in place of a real pull. It is a std::function
    // because a second lambda, of another type, is assigned to it later.
    std::function<void()> stretch = [&] {
        corpse.get_UpperMiddle()->currentLength = corpse.get_UpperMiddle()->Distance() * 1.6f;
    };
    stretch();
    corpse.Update();
    EXPECT_EQ(Count("CutInHalf"), 1);
    EXPECT_TRUE(corpse.isCutInHalfWithBothParts);

    // A whole corpse again, through a platform.
    Human& again = Make(ArmorType::NONE, Vector2(250, 100));
    again._Character_FallDown(HurtType::MELEE, Vector2());
    HumanCorpse& whole = again.get_Corpse();
    stretch = [&] { whole.get_UpperMiddle()->currentLength = whole.get_UpperMiddle()->Distance() * 1.6f; };
    seams.clear();
    // In open air the bodies become solid to platforms again after four updates, and that moment
    // starts the 1 s in which the corpse cannot tear.
    whole.MakePlatformTransparent(whole.get_BodyMiddle());
    for (int i = 0; i < 4; ++i)
        whole.Update();
    EXPECT_FALSE(whole.CutInHalfTracker().IsFinished()) << "clear of platforms, in open air";
    stretch();
    whole.Update();
    EXPECT_EQ(Count("CutInHalf"), 0) << "not within 1 s after passing a platform";
    // 61 steps are just over a second. The stretch is then set again, since the physics has moved
    // the bodies in the meantime.
    world.Step(61);
    world.Settle();
    stretch();
    whole.Update();
    EXPECT_EQ(Count("CutInHalf"), 1) << "a second later";
    seams.clear();

    Human& swat = Make(ArmorType::SWAT, Vector2(300, 100));
    swat._Character_FallDown(HurtType::MELEE, Vector2());
    swat.get_Corpse().get_MiddleLower()->currentLength = 13.0f * 1.6f;
    swat.get_Corpse().Update();
    EXPECT_EQ(Count("CutInHalf"), 0) << "armour does not tear";
}

// Passing a platform is a count of updates: it starts at 4, and the bodies meet platforms again
// when it reaches 0. Legs and torso have separate counts, both set here because the corpse is
// whole.
TEST_F(HumanCorpseBody, AHeldCorpseFallsThroughPlatformsUntilItIsClear)
{
    Human& human = Make();
    human._Character_FallDown(HurtType::MELEE, Vector2());
    HumanCorpse& corpse = human.get_Corpse();
    corpse.MakePlatformTransparent(corpse.get_BodyLower());
    for (Physics::Body* b : {corpse.get_BodyUpper(), corpse.get_BodyMiddle(), corpse.get_BodyLower(),
                             static_cast<Physics::Body*>(corpse.get_Arm())})
        EXPECT_FALSE(Physics::Meets(b->collideWith, CollisionMask::LEVEL_PLATFORM)) << "a whole corpse goes together";
    EXPECT_EQ(corpse.PlatformTransparencyLegs(), 4);
    EXPECT_EQ(corpse.PlatformTransparencyTorso(), 4);
    // Update is called without a physics step, so the bodies stay where they are and only the
    // count moves: 4, 3, 2, 1 after three calls, still transparent.
    for (int i = 0; i < 3; ++i)
        corpse.Update();
    EXPECT_FALSE(Physics::Meets(corpse.get_BodyLower()->collideWith, CollisionMask::LEVEL_PLATFORM));
    corpse.Update();
    EXPECT_TRUE(Physics::Meets(corpse.get_BodyLower()->collideWith, CollisionMask::LEVEL_PLATFORM));
    EXPECT_TRUE(Physics::Meets(corpse.get_BodyUpper()->collideWith, CollisionMask::LEVEL_PLATFORM));
    EXPECT_EQ(corpse.PlatformTransparencyLegs(), 0);
}

TEST_F(HumanCorpseBody, AFastThrowHurtsTheLivingAndAnEmptyCorpseEndsItsHuman)
{
    Human& human = Make();
    human._Character_FallDown(HurtType::MELEE, Vector2());
    HumanCorpse& corpse = human.get_Corpse();
    // Three fast updates take 5 each: 12, 7, 2, then 0 instead of -3. They come one right after
    // the other, so this loss does not wait for the 0.2 s between hits.
    human.health = 12;
    for (int i = 0; i < 3; ++i) {
        // Set again in each pass so that every update sees the full speed of 16.
        corpse.get_BodyMiddle()->center->SetVelocity(Vector2(16, 0));
        corpse.Update();
    }
    EXPECT_EQ(human.health, 0) << "5 a step, never below 0";

    const int32_t before = world.Humans().Count();
    // With neither half left, the update returns the human to the manager, which is why this comes
    // last in the test.
    corpse.hasLower = corpse.hasUpper = false;
    corpse.Update();
    EXPECT_EQ(world.Humans().Count(), before - 1) << "obliterated";
}

// A contact is remembered only until the next update. The checks after the wall collision
// therefore read the corpse without updating it.
TEST_F(HumanCorpseBody, GettingUpNeedsAContactSinceTheLastStep)
{
    Human& human = Make();
    human._Character_FallDown(HurtType::MELEE, Vector2());
    HumanCorpse& corpse = human.get_Corpse();
    corpse.LayingTracker().Reset();
    corpse.Update();
    EXPECT_FALSE(corpse.get_CanGetUp()) << "every timer run out, but no contact";
    // A default collision is enough, since here only the fact of a contact counts.
    Physics::WallCollision wall;
    corpse.OnWallCollision(*corpse.get_BodyLower(), wall);
    EXPECT_TRUE(corpse.get_CanGetUp());
    // Getting up is stricter than being at rest: a speed of 0.2 blocks the first and still passes
    // as the second, while 0.4 fails both.
    corpse.get_BodyMiddle()->center->SetVelocity(Vector2(0.2f, 0));
    EXPECT_FALSE(corpse.get_CanGetUp()) << "still moving";
    EXPECT_TRUE(corpse.get_IsAtRest());
    corpse.get_BodyMiddle()->center->SetVelocity(Vector2(0.4f, 0));
    EXPECT_FALSE(corpse.get_IsAtRest());
    corpse.get_BodyMiddle()->center->SetVelocity(Vector2());
    EXPECT_TRUE(corpse.get_IsAtRest());
    corpse.hasLower = false;
    EXPECT_FALSE(corpse.get_CanGetUp()) << "both halves needed";
    EXPECT_TRUE(corpse.get_IsCutInHalf());
    EXPECT_FALSE(corpse.get_IsObliterated());
    // Made whole again so that the missing half does not affect the questions that follow.
    corpse.hasLower = true;

    EXPECT_TRUE(corpse.get_IsDevourable());
    EXPECT_FALSE(Make(ArmorType::SWAT, Vector2(300, 100)).get_Corpse().get_IsDevourable());
    EXPECT_FALSE(corpse.get__Hurtable_IsDead());
    human.health = 0;
    EXPECT_TRUE(corpse.get__Hurtable_IsDead());
}

// The adapters get plain game objects and must find the human or corpse behind them, starting from
// the human itself or from one of the corpse's parts.
TEST_F(HumanCorpseBody, TheGameKindsReachARealCorpse)
{
    Human& human = Make();
    HumanCorpse& corpse = human.get_Corpse();
    Zividuz::Gameplay::GameGrabbedKinds grabbed;
    Zividuz::Gameplay::GameVictimKinds victims;
    Zividuz::Gameplay::Objects::GameNetKinds nets;
    EXPECT_EQ(nets.CorpseObject(human), nullptr) << "standing: no corpse to hold";
    // Starts as true so that the false below proves that the call wrote it.
    bool armored = true;
    Vector2 at;
    EXPECT_TRUE(nets.IsHuman(human, armored, at));
    EXPECT_FALSE(armored);
    EXPECT_EQ(at, human.get_Position());
    EXPECT_FALSE(nets.IsHuman(corpse, armored, at));

    human._Character_FallDown(HurtType::MELEE, Vector2());
    EXPECT_EQ(nets.CorpseObject(human), &corpse);
    const Vector2 upper = corpse.get_BodyUpper()->center->Position();
    EXPECT_EQ(grabbed.CorpseClosestPart(human, upper), corpse.get_BodyUpper());
    const auto found = victims.CorpseOf(corpse.UpperBodyPart());
    EXPECT_TRUE(found.exists);
    EXPECT_TRUE(found.isDevourable);
    EXPECT_FALSE(found.isCutInHalf);
    victims.CutInHalf(human);
    EXPECT_TRUE(Saw("CutInHalf"));
}

// The record

namespace {

struct CorpseSaves : DamageRig {
    Zividuz::Saves::DataModelCache cache;
    void SetUp() override
    {
        // The override replaces the base's set-up, so it has to be called by hand. It comes first
        // because the lines below need the loaded world.
        DamageRig::SetUp();
        // Both sets of types must be registered before the cache is built from the list, or it
        // would not know the human records.
        Zividuz::Gameplay::Objects::RegisterSavedTypes();
        Zividuz::Gameplay::Objects::RegisterHumanSavedTypes();
        cache.Initialize(Zividuz::Saves::SavedTypes::Types());
        world.loadingFromSave = true;
    }
    // Loads the manager stored under the root id and hands it to the caller as its sole owner.
    Engine::Owned<HumanManager> Restore(Zividuz::Saves::DataInstances& read, int32_t root)
    {
        // The loaded humans take their world from here, so it has to be provided before reading
        // starts.
        read.Provide<IHumanWorld>(&world);
        read.InitializeRead(nullptr);
        Engine::Owned<HumanManager> back(read.Load<HumanManager>(root));
        // The reader owns what it loads. Taking the object from it and releasing that handle
        // leaves the returned pointer as the only owner, so the manager is not destroyed twice.
        read.TakeOwnership(root, "test").Release();
        return back;
    }
};

} // namespace

// The world is not stepped after the save, so the living originals serve as the expected values
// for each restored human.
TEST_F(CorpseSaves, ALyingCorpseADeadOneAndAStandingHumanComeBack)
{
    Human& lying = Make();
    Human& dead = Make(ArmorType::NONE, Vector2(300, 100));
    Make(ArmorType::SWAT, Vector2(400, 100));
    lying._Character_FallDown(HurtType::MELEE, Vector2(1, 0));
    dead.DieQuietly();
    // Lets the ragdolls move, so that the record holds positions and velocities other than the
    // starting ones.
    world.Step(20);
    world.Settle();
    // Direction and platform transparency are changed just before saving, so a field lost on the
    // way shows up as a difference.
    lying.get_Corpse().direction = -1;
    lying.get_Corpse().MakePlatformTransparent(lying.get_Corpse().get_BodyLower());

    for (const bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Zividuz::Saves::DataInstances table(&cache);
        const int32_t root = table.Save(&world.Humans());
        Zividuz::Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        // Cleared right before the load, so the death sound check further down sees only what
        // loading did.
        seams.clear();
        Engine::Owned<HumanManager> back = Restore(read, root);
        ASSERT_EQ(back->Count(), 3);
        for (int32_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            Human& was = *world.Humans()[i];
            Human& now = *(*back)[i];
            HumanCorpse& a = was.get_Corpse();
            HumanCorpse& b = now.get_Corpse();
            EXPECT_EQ(b.get_Owner(), &now);
            EXPECT_EQ(b.armorType, a.armorType);
            EXPECT_EQ(b.direction, a.direction);
            EXPECT_EQ(now.isPlatformerPhysics, was.isPlatformerPhysics);
            EXPECT_EQ(now.health, was.health);
            // The arm's pair names its types so that it matches the pairs of plain bodies in the
            // list.
            for (auto [x, y] : {std::pair{a.get_BodyUpper(), b.get_BodyUpper()}, std::pair{a.get_BodyMiddle(), b.get_BodyMiddle()},
                                std::pair{a.get_BodyLower(), b.get_BodyLower()},
                                std::pair<Physics::Body*, Physics::Body*>{a.get_Arm(), b.get_Arm()}}) {
                // Compared exactly: both the binary and the text form must bring every float back
                // unchanged.
                EXPECT_EQ(y->center->Position(), x->center->Position());
                EXPECT_EQ(y->center->Velocity(), x->center->Velocity());
                EXPECT_EQ(y->collideWith, x->collideWith);
                EXPECT_EQ(y->collisionFlags, x->collisionFlags);
                EXPECT_EQ(y->IsActive(), !was.isPlatformerPhysics) << "a lying corpse is back in the world";
            }
        }
        EXPECT_TRUE((*back)[1]->get_Corpse().get__Hurtable_IsDead());
        EXPECT_FALSE(Saw("TryPlayingDeathSound")) << "a dead owner's cry is done";
        // Disposed of in each pass, before the reader goes out of scope and the next format is
        // loaded into the same world.
        back->Dispose();
    }
}

// Spoils one value in the saved text and expects the load to stop with a message that names the
// record, the field and the value.
TEST_F(CorpseSaves, AnArmourOutsideTheTableFailsTheCorpsesLoadNamingIt)
{
    Make();
    Zividuz::Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&world.Humans());
    // The edit below depends on this layout: minified text has no space between the field's colon
    // and its value, and the type name stands ahead of the fields.
    VorluneJson::JsonSerializer json(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP | VorluneJson::JsonOptions::MINIFIED |
                                     VorluneJson::JsonOptions::DONT_SORT_KEYS);
    Zividuz::Saves::CopiedData::AddSaveFormatters(json);
    Zividuz::Saves::SaveAllowList allowed(cache);
    allowed.Install(json);
    std::string text = json.Serialize(table);
    // The search for the field starts at the corpse's type name, so it cannot hit an armour field
    // in an earlier record.
    const size_t record = text.find("HumanCorpse+Data");
    ASSERT_NE(record, std::string::npos) << text;
    const std::string field = "\"armorType\":";
    const size_t at = text.find(field, record);
    ASSERT_NE(at, std::string::npos);
    // The value ends at the next comma or closing brace, whichever comes first, so "armorType":0,
    // becomes "armorType":9, whatever length the old value had.
    const size_t end = text.find_first_of(",}", at);
    text.replace(at + field.size(), end - at - field.size(), "9");
    Zividuz::Saves::DataInstances read = json.Deserialize<Zividuz::Saves::DataInstances>(text);
    // Tables read from text come without the cache that the other tables get on construction, so
    // it is set before reading begins.
    read.UseCache(cache);
    read.Provide<IHumanWorld>(&world);
    read.InitializeRead(nullptr);
    try {
        (void)read.Load<HumanManager>(root);
        // FAIL records the failure and returns from the test without throwing, so the handler
        // below does not swallow it.
        FAIL() << "the load went through";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Zividuz.Gameplay.Objects.HumanCorpse+Data.armorType is 9"),
                  std::string::npos)
            << e.what();
    }
}
