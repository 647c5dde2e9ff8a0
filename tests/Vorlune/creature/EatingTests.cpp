/*
 * Tests how a creature's grab skill eats: which bodies it accepts, the tasting and head shake
 * before the bite, what the bite does to each kind of body, and the vomit and hanging bowel ropes
 * that can follow. Test doubles for corpses, puzzle items and plain objects record the calls they
 * receive. The fixture spawns a creature in a loaded room and writes bodies straight into the
 * skill's slots, so a test can call one stage without playing through a whole grab. Bodies, corpse
 * parts and the world belong to the fixture and outlive the objects local to a test. Ropes come
 * from a replaceable maker, which must be set before the creature is spawned.
 */
#include "CreatureWorld.h"

#include "engine/input/VibrationCurves.h"
#include "engine/objects/HurtType.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/components/PuzzleItem.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <memory>
#include <numbers>
#include <vector>

using namespace CreatureTesting;
using Objects::Corpse;
using Objects::GrabSkill;
using Physics::CollisionMask;

namespace {

struct Hurt {
    Engine::HurtType type;
    Engine::GameObject* aggressor;
    float amount;
    Vector2 position;
    Physics::Body* hit;
};

// Records what the bite does to it.
struct Hurtable {
    // Set by the force-vulnerability call, apart from the list of hurts, so a test can check that
    // the bite made both calls.
    bool forced = false;
    std::vector<Hurt> hurts;
    // The hurt overrides receive two vectors and pass on only the second, the position; the first
    // is dropped.
    void Record(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 position, Physics::Body* hit)
    {
        hurts.push_back({type, aggressor, amount, position, hit});
    }
};

// Carries the HURTABLE flag, so one type serves both outcomes: devoured while devourable is true,
// hurt when a test turns it off.
struct TestCorpse : Corpse, Hurtable {
    TestCorpse() : Corpse(static_cast<uint32_t>(Engine::Interface::HURTABLE)) {}
    uint32_t get_Affiliation() override { return 0; }
    bool IsDevourable() override { return devourable; }
    bool DevourPart(Physics::Body*, bool& attachBowel, bool& countsForGrowth) override
    {
        ++devoured;
        attachBowel = false;
        // A head is devoured like any other part but reports that it does not count for growth.
        // The food test relies on this difference.
        countsForGrowth = !head;
        return true;
    }
    void MakePlatformTransparent(Physics::Body*) override {}
    void _Hurtable_ForceVulnerability() override { forced = true; }
    void _Hurtable_Hurt(Engine::HurtType t, GameObject* a, float d, Vector2, Vector2 p, Physics::Body* b) override
    {
        Record(t, a, d, p, b);
    }
    bool devourable = true, head = false;
    int devoured = 0;
};

// The flags come from the test: the item meant to be swallowed is made with 0, the one that can
// only be hurt with HURTABLE.
struct TestItem : Objects::PuzzleItem, Hurtable {
    explicit TestItem(uint32_t flags) : PuzzleItem(flags) {}
    uint32_t get_Affiliation() override { return 0; }
    void BeEaten(Objects::Zividuz&) override { ++eaten; }
    void BeThrownUp(Objects::Zividuz&, Vector2, Vector2) override {}
    void UpdateInMonster(Objects::Zividuz&) override {}
    void DrawInMonster(Zividuz::Graphics::BatchManager&, Objects::Zividuz&) override {}
    bool IsDevourable() const override { return devourable; }
    void _Hurtable_ForceVulnerability() override { forced = true; }
    void _Hurtable_Hurt(Engine::HurtType t, GameObject* a, float d, Vector2, Vector2 p, Physics::Body* b) override
    {
        Record(t, a, d, p, b);
    }
    bool devourable = true;
    int eaten = 0;
};

// An owner that is neither corpse nor puzzle item, so what happens to it depends on its body's
// collision flags and on its interface flags.
struct TestThing : Engine::GameObject, Hurtable {
    explicit TestThing(uint32_t flags) : GameObject(flags) {}
    uint32_t get_Affiliation() override { return 0; }
    void _Hurtable_ForceVulnerability() override { forced = true; }
    void _Hurtable_Hurt(Engine::HurtType t, GameObject* a, float d, Vector2, Vector2 p, Physics::Body* b) override
    {
        Record(t, a, d, p, b);
    }
};

// A body of one point with the given owner and flags.
struct Piece {
    // The body is built with the address of the point, so the point must stay declared before it:
    // members are initialised in declaration order and destroyed in reverse.
    Piece(CreatureWorld& w, Engine::GameObject* owner, CollisionMask flags, Vector2 at)
        : point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, 6, 1, false, 1)
    {
        body.userData = owner;
        body.collisionFlags = flags;
        body.Activate();
    }
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

struct Eating : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    GrabSkill* grab = nullptr;
    // Held by pointer so that growth of the vector never moves a body; the skill's slots, the
    // corpse parts and references in the tests all keep addresses into these pieces.
    std::vector<std::unique_ptr<Piece>> pieces;
    // Declared after the pieces and so destroyed before them, since each part is built on a
    // piece's body.
    std::vector<std::unique_ptr<Corpse::Part>> parts;

    void SetUp() override { Spawn(3); }
    // Runs after the test's local corpses and items are gone but while the bodies still exist, so
    // the slots let go before the pieces are destroyed.
    void TearDown() override { grab->ReleaseAllObjects(); }
    // Separate from SetUp so that the food test can choose the node count. The creature starts at
    // (200, 100), and bodies default to (220, 100), 20 px to its right.
    void Spawn(int nodes)
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(nodes, Vector2(200, 100), false);
        grab = creature->ClassSkills().GetGrabSkill();
        // No real grab takes place, so the eating node is set by hand. Node 0 is the one the tests
        // later expect as aggressor, as rope anchor and as centre of the shake.
        grab->eatingNode = Engine::Handle<MonsterNode>(creature->allNodes[0]);
        // Fixes the class limit that the food test depends on: under it a creature of three nodes
        // may still grow and one of five may not.
        creature->SkillLevels()->maxClass = MonsterClass::INFILTRATOR;
    }
    Physics::Body& Add(Engine::GameObject* owner, CollisionMask flags, Vector2 at = Vector2(220, 100))
    {
        pieces.push_back(std::make_unique<Piece>(world, owner, flags, at));
        return pieces.back()->body;
    }
    // The part needs the body's address and the body needs the part as its owner, so the body is
    // made ownerless first and userData is filled in afterwards.
    Physics::Body& PartOf(TestCorpse& corpse, Vector2 at = Vector2(220, 100))
    {
        pieces.push_back(std::make_unique<Piece>(world, nullptr, CollisionMask::RAGDOLL, at));
        parts.push_back(std::make_unique<Corpse::Part>(corpse, &pieces.back()->body));
        pieces.back()->body.userData = parts.back().get();
        return pieces.back()->body;
    }
    // Fills the next unused slot and counts it, as a grab would leave things. Tests read slot 0
    // after a release and one Hold, so ReleaseAllObjects has to bring the count back to zero.
    void Hold(Physics::Body& b)
    {
        grab->eatenObjects[grab->usedObjectsSlots]->Set(&b);
        ++grab->usedObjectsSlots;
    }
    int Food() const { return world.Players().foodCollected; }
};

} // namespace

TEST_F(Eating, EdibleAreAlienBiomassCocoonsPuzzleItemsAndExactlyCorpseParts)
{
    TestThing thing(0);
    TestCorpse corpse;
    Corpse* found = nullptr;
    EXPECT_FALSE(grab->IsPotentiallyEdible(nullptr, found));
    EXPECT_TRUE(grab->IsPotentiallyEdible(&Add(&thing, creature->alienBiomass), found));
    EXPECT_TRUE(grab->IsPotentiallyEdible(&Add(&thing, CollisionMask(0x100000)), found));
    EXPECT_TRUE(grab->IsPotentiallyEdible(&Add(&thing, CollisionMask(0x4000)), found));
    EXPECT_EQ(found, nullptr);
    // The RAGDOLL flag alone is not enough: this body's owner is a plain object. The same flag on
    // a body owned by a corpse part passes below and also reports the corpse.
    EXPECT_FALSE(grab->IsPotentiallyEdible(&Add(&thing, CollisionMask::RAGDOLL), found));
    EXPECT_FALSE(grab->IsPotentiallyEdible(&Add(&thing, CollisionMask::DYNAMIC_OBSTACLE), found));
    EXPECT_TRUE(grab->IsPotentiallyEdible(&PartOf(corpse), found));
    EXPECT_EQ(found, &corpse);
}

TEST_F(Eating, TastingShowsTheJawsAndTheyMayCloseOnlyOnceOpen)
{
    TestCorpse corpse;
    // Starts as true so that the false expected below can only come from TryTasting clearing it.
    grab->canCloseJaws = true;
    EXPECT_TRUE(grab->TryTasting(&PartOf(corpse)));
    EXPECT_EQ(grab->jawsScale.target, 1.0f);
    EXPECT_EQ(grab->jawsScale.sweepSpeed, 2.0f);
    EXPECT_EQ(grab->eatingJawsScale.target, 1.0f);
    EXPECT_EQ(grab->closeness.target, 0.0f);
    EXPECT_TRUE(grab->IsBodyEdible);
    // The jaws were hidden: they may not close until they have opened.
    EXPECT_FALSE(grab->canCloseJaws);
    // The second taste finds the jaws already told to show, so it must leave the flag as it is;
    // clearing it on every taste would keep the jaws from ever closing.
    grab->canCloseJaws = true;
    EXPECT_TRUE(grab->TryTasting(&PartOf(corpse)));
    EXPECT_TRUE(grab->canCloseJaws);
    TestThing thing(0);
    EXPECT_FALSE(grab->TryTasting(&Add(&thing, CollisionMask::DYNAMIC_OBSTACLE)));
}

// One row for each kind of held body. Eaten means the slot no longer holds a valid body; released
// is the flag FinishEating sets for its caller. The two are checked separately because they can
// differ, as the last case shows.
TEST_F(Eating, TheBiteActsOnEachHeldBodyByWhatItIs)
{
    TestCorpse refusing, devoured;
    refusing.devourable = false;
    TestItem item(0), stuck(static_cast<uint32_t>(Engine::Interface::HURTABLE));
    stuck.devourable = false;
    TestThing alien(static_cast<uint32_t>(Engine::Interface::HURTABLE));
    MonsterNode* node = creature->allNodes[0];

    struct Row {
        const char* what;
        // A function rather than a body, so that each piece is created in its own pass, after the
        // previous row's body has been released.
        std::function<Physics::Body&()> body;
        // Null when the row expects no hurt; the hurt checks are then skipped.
        Hurtable* hurt;
        bool eaten, released;
    };
    const std::vector<Row> rows{
        {"refusing corpse", [&]() -> Physics::Body& { return PartOf(refusing); }, &refusing, false, false},
        {"corpse part", [&]() -> Physics::Body& { return PartOf(devoured); }, nullptr, true, true},
        {"puzzle item", [&]() -> Physics::Body& { return Add(&item, CollisionMask::PUZZLE_ITEMS); }, nullptr, true, true},
        {"stuck item", [&]() -> Physics::Body& { return Add(&stuck, CollisionMask::PUZZLE_ITEMS); }, &stuck, false, false},
        {"alien", [&]() -> Physics::Body& { return Add(&alien, creature->alienBiomass); }, &alien, false, false},
    };
    for (const Row& row : rows) {
        grab->ReleaseAllObjects();
        // Swallowing the puzzle item locks grabbing, so the lock is cleared to start every row
        // from the same state.
        grab->lockGrabbing = false;
        Physics::Body& b = row.body();
        Hold(b);
        bool released = false;
        grab->FinishEating(released);
        EXPECT_EQ(!grab->eatenObjects[0]->IsValid(), row.eaten) << row.what;
        EXPECT_EQ(released, row.released) << row.what;
        if (row.hurt) {
            EXPECT_TRUE(row.hurt->forced) << row.what;
            ASSERT_EQ(row.hurt->hurts.size(), 1u) << row.what;
            const Hurt& h = row.hurt->hurts[0];
            EXPECT_EQ(h.type, Engine::HurtType::MELEE);
            // The aggressor is the eating node, not the creature it belongs to.
            EXPECT_EQ(h.aggressor, node);
            EXPECT_EQ(h.amount, 1000.0f);
            EXPECT_EQ(h.position, Vector2(220, 100));
            EXPECT_EQ(h.hit, &b);
        }
    }
    EXPECT_EQ(devoured.devoured, 1);
    EXPECT_EQ(item.eaten, 1);
    // Food: the corpse part only.
    EXPECT_EQ(Food(), 1);
    // A non-edible held body is left alone; an edible one that is none of these is let go.
    grab->ReleaseAllObjects();
    TestThing plain(0);
    Hold(Add(&plain, CollisionMask::DYNAMIC_OBSTACLE));
    bool released = false;
    grab->FinishEating(released);
    EXPECT_FALSE(released);
    grab->ReleaseAllObjects();
    // Edible by its flag, but its owner is neither corpse nor puzzle item and has no HURTABLE
    // flag. The bite reports a release, yet the slot stays valid: emptying it is left to the
    // caller.
    Hold(Add(&plain, CollisionMask(0x100000)));
    grab->FinishEating(released);
    EXPECT_TRUE(released);
    EXPECT_TRUE(grab->eatenObjects[0]->IsValid());
}

// The item is eaten without adding food, and the bite is felt through the eating vibration curve.
TEST_F(Eating, ASwallowedPuzzleItemLocksTheTendrilUntilTheControlIsLetGo)
{
    TestItem item(0);
    Hold(Add(&item, CollisionMask::PUZZLE_ITEMS));
    bool released = false;
    grab->FinishEating(released);
    EXPECT_TRUE(grab->lockGrabbing);
    EXPECT_EQ(Food(), 0);
    ASSERT_FALSE(world.vibrations.empty());
    EXPECT_EQ(world.vibrations.back().first, &Engine::VibrationCurves::eating);
}

TEST_F(Eating, ThreeHeldPartsAreDevouredInOneBiteAndTheAchievementIsUnlockedOnce)
{
    TestCorpse corpse;
    // Three separate bodies at heights 90, 100 and 110 fill slots 0 to 2, so a bite that handled
    // only the first slot would leave the count at 1.
    for (int i = 0; i < 3; ++i)
        Hold(PartOf(corpse, Vector2(220, 90 + 10.0f * static_cast<float>(i))));
    bool released = false;
    grab->FinishEating(released);
    EXPECT_EQ(corpse.devoured, 3);
    EXPECT_TRUE(world.firstHumanEaten);
    EXPECT_EQ(world.firstHumanEatenUnlocks, 1);
    // A second meal by the same creature: the unlock count must stay at 1 although another human
    // part is eaten.
    grab->ReleaseAllObjects();
    Hold(PartOf(corpse));
    grab->FinishEating(released);
    EXPECT_EQ(world.firstHumanEatenUnlocks, 1);
}

// A plain TEST, since the fixture's SetUp would fix the node count at three; each row builds its
// own world instead.
TEST(EatingFood, EverySecondPartThatIsNotAHeadGrowsANodeTowardItBelowTheClassLimit)
{
    struct Row {
        int nodes;
        bool head;
        int food;
        int grown;
    };
    // Food starts at 1, so this meal is the second part. Three nodes: food reaches 2, is spent to
    // 0, and one node grows. Five nodes: food is spent to 0 but the limit allows no node. A head:
    // food reaches 2 and stays there, with no growth.
    for (const Row& row : {Row{3, false, 0, 1}, Row{5, false, 0, 0}, Row{3, true, 2, 0}}) {
        // The empty TestBody makes the abstract test class constructible. gtest does not run this
        // object, so SetUp and TearDown are not called; Spawn and the release at the end of the
        // loop stand in for them.
        struct Meal : Eating {
            void TestBody() override {}
        } meal;
        meal.Spawn(row.nodes);
        meal.world.Players().foodCollected = 1;
        TestCorpse corpse;
        corpse.head = row.head;
        meal.Hold(meal.PartOf(corpse));
        const int before = meal.creature->NodeCount();
        bool released = false;
        meal.grab->FinishEating(released);
        const std::string what = std::to_string(row.nodes) + (row.head ? " head" : "");
        EXPECT_EQ(meal.Food(), row.food) << what;
        EXPECT_EQ(meal.creature->NodeCount() - before, row.grown) << what;
        EXPECT_EQ(meal.grab->MustPreventSizeReduction(), row.grown == 1) << what;
        if (row.grown) {
            // Toward the food, which lies right of the eating node.
            EXPECT_GT(meal.creature->allNodes.back()->center->Position().X,
                      meal.creature->allNodes[0]->center->Position().X);
            // Growth holds off size reduction for a limited time, which must be over 0.51 s later.
            meal.world.clock.time += 0.51;
            EXPECT_FALSE(meal.grab->MustPreventSizeReduction());
        }
        meal.grab->ReleaseAllObjects();
    }
}

TEST_F(Eating, AWallBetweenNodeAndBodyStartsNoHeadShake)
{
    TestCorpse corpse;
    // A wall of the fixture room lies left of the creature: a part beyond it.
    Physics::Body& beyond = PartOf(corpse, Vector2(-40, 100));
    Hold(beyond);
    grab->canCloseJaws = true;
    // The attempt clears canCloseJaws even though the wall stops the shake from starting.
    grab->BeginHeadShake(*grab->eatenObjects[0]);
    EXPECT_FALSE(grab->feedingHeadShake);
    EXPECT_FALSE(grab->canCloseJaws);

    grab->ReleaseAllObjects();
    TestThing thing(0);
    Hold(Add(&thing, creature->alienBiomass));
    // Alien biomass in plain reach shakes without blood and for exactly 0.5 s. The corpse part
    // below bleeds, and its time may fall anywhere from 0.2 up to but not including 0.5 s.
    grab->BeginHeadShake(*grab->eatenObjects[0]);
    EXPECT_TRUE(grab->feedingHeadShake);
    EXPECT_FALSE(grab->feedingHeadShakeBlood);
    EXPECT_EQ(grab->headShakeFeedTime, 0.5f);

    grab->ReleaseAllObjects();
    Hold(PartOf(corpse));
    grab->BeginHeadShake(*grab->eatenObjects[0]);
    EXPECT_TRUE(grab->feedingHeadShakeBlood);
    EXPECT_GE(grab->headShakeFeedTime, 0.2f);
    EXPECT_LT(grab->headShakeFeedTime, 0.5f);
}

TEST_F(Eating, TheShakeSwingsAroundTheAimBleedsAtItsPeaksAndBitesOnce)
{
    TestCorpse corpse;
    Hold(PartOf(corpse));
    grab->BeginHeadShake(*grab->eatenObjects[0]);
    ASSERT_TRUE(grab->feedingHeadShake);
    const Vector2 node = creature->allNodes[0]->center->Position();
    const Vector2 aimPoint = node + Vector2(0, -50);
    const double start = world.clock.time;
    int bites = 0;
    for (int i = 0; i < 180; ++i) {
        // Computed from the start rather than added up, so rounding does not build up over the 180
        // steps, which cover just under 3 s.
        world.clock.time = start + i / 60.0;
        Vector2 pull;
        bool released = false;
        const int before = corpse.devoured;
        grab->HeadShake(aimPoint, pull, released);
        bites += corpse.devoured - before;
        // The pull point must stay on a circle of 16 px around the node; dividing by 16 gives a
        // unit vector whose angle can be checked.
        const Vector2 r = (pull - node) / 16.0f;
        EXPECT_NEAR(r.Length(), 1.0f, 1e-4f);
        // Within 84.3° of the aim, which points up.
        EXPECT_LE(std::acos(std::clamp(-r.Y, -1.0f, 1.0f)), 84.3f * std::numbers::pi_v<float> / 180 + 1e-4f);
        // The bite empties the slot, so the same body is put back on every later step. Without it
        // a second bite would have nothing to devour and the count of one would prove nothing.
        if (corpse.devoured)
            grab->eatenObjects[0]->Set(&pieces.back()->body);
    }
    EXPECT_EQ(bites, 1);
    EXPECT_EQ(grab->eatingJawsScale.target, 0.75f);
    ASSERT_FALSE(world.bursts.empty());
    for (const BloodBurstRecord& b : world.bursts) {
        EXPECT_EQ(b.count, 2);
        EXPECT_FLOAT_EQ(b.spread, 1.2f);
        EXPECT_NEAR(b.velocity.Length(), 2.0f, 1e-4f);
    }
}

TEST_F(Eating, AnEndedShakeVomitsGreenOnEvenFramesAlongTheAim)
{
    TestThing thing(0);
    Hold(Add(&thing, creature->alienBiomass));
    // Hiding without a shake starts no vomit.
    grab->HideTentacles();
    EXPECT_TRUE(grab->pukingTimeout.IsFinished());
    Hold(Add(&thing, creature->alienBiomass));
    // Set by hand in place of a real shake; it is the one difference from the call above that left
    // the timeout finished.
    grab->feedingHeadShake = true;
    grab->HideTentacles();
    EXPECT_FALSE(grab->pukingTimeout.IsFinished());
    EXPECT_EQ(grab->closeness.target, 0.0f);
    EXPECT_EQ(grab->jawsScale.sweepSpeed, 0.5f);

    grab->aim.position = Vector2(0, 0.5f);
    const Vector2 node = creature->allNodes[0]->center->Position();
    // Drops whatever was recorded before, so that only the Vomit calls below are counted.
    world.rubble.clear();
    for (int i = 0; i < 4; ++i) {
        // Four consecutive frame numbers contain exactly two even ones whatever the starting
        // frame, hence the two records expected below.
        ++world.host.frame;
        grab->Vomit();
    }
    EXPECT_EQ(grab->targetHeadPosition, node + Vector2(0, 60));
    ASSERT_EQ(world.rubble.size(), 2u);
    for (const auto& r : world.rubble) {
        EXPECT_EQ(r.count, 1);
        EXPECT_NEAR(r.velocity.Length(), 2.6f, 1e-4f);
        EXPECT_GE(r.color.R, 25);
        EXPECT_LE(r.color.R, 153);
        EXPECT_EQ(r.color.G, 178);
        EXPECT_GE(r.color.B, 25);
        EXPECT_LE(r.color.B, 51);
    }
}

namespace {

// A rope that records what the grab asks of it; end B is a point of its own.
struct TestRope : GrabSkill::IBowelRope {
    // Adds itself to the fixture's list in order of creation, so ropes[i] matches the skill's slot
    // i. The list does not own the ropes; the skill holds them through unique pointers.
    explicit TestRope(std::vector<TestRope*>& all) { all.push_back(this); }
    void MoveToBetween(Vector2 a, Vector2 b) override
    {
        from = a;
        to = b;
        // Moves the end point along with the rope, as the joint to the corpse is attached to this
        // point.
        end.displayPosition = b;
    }
    void OnChamberActivate() override { active = true; }
    void OnChamberDeactivate() override { active = false; }
    void FixA(Vector2 p) override { fixedA = p; }
    void Update() override { ++updates; }
    Physics::PhysicalPoint& EndB() override { return end; }
    void Draw(Zividuz::Graphics::BatchManager&, Zividuz::Graphics::Sprite&) override {}
    Vector2 from, to, fixedA;
    bool active = false;
    int updates = 0;
    Physics::PhysicalPoint end{Vector2(), Vector2(), 1, 1, 0};
};

struct BowelCorpse : TestCorpse {
    bool DevourPart(Physics::Body* part, bool& attachBowel, bool& countsForGrowth) override
    {
        // The base call counts the part but sets attachBowel to false, so the override has to set
        // it to true afterwards.
        TestCorpse::DevourPart(part, attachBowel, countsForGrowth);
        attachBowel = true;
        return true;
    }
    void MakePlatformTransparent(Physics::Body* part) override { transparent.push_back(part); }
    std::vector<Physics::Body*> transparent;
};

struct EatingBowels : Eating {
    std::vector<TestRope*> ropes;
    // What each rope was made with.
    std::vector<std::pair<IMonsterWorld*, Zividuz::Graphics::Sprite*>> made;
    void SetUp() override
    {
        // Must be in place before the base SetUp, because the skill asks for its ropes while the
        // creature is being spawned.
        GrabSkill::makeBowelRope = [this](IMonsterWorld& w, Zividuz::Graphics::Sprite& sprite) {
            made.emplace_back(&w, &sprite);
            return std::make_unique<TestRope>(ropes);
        };
        Eating::SetUp();
    }
    void TearDown() override
    {
        Eating::TearDown();
        // The maker is static and its lambda captures this fixture, so it is cleared before the
        // fixture is destroyed; a later test would otherwise call into a dead object.
        GrabSkill::makeBowelRope = nullptr;
    }
    void Devour(BowelCorpse& corpse)
    {
        // Frees the slot of the previous meal so that each call bites exactly one new part. Ropes
        // already hanging are meant to survive this.
        grab->ReleaseAllObjects();
        Hold(PartOf(corpse));
        bool released = false;
        grab->FinishEating(released);
    }
};

} // namespace

TEST_F(EatingBowels, ADevouredPartHangsByAFreeRopeAndAFifthGetsNone)
{
    // The skill makes its four ropes through the maker, in its world with the bowel's last frame.
    ASSERT_EQ(ropes.size(), 4u);
    auto& bowel = world.Sprites("Monsters/corpse_bowel");
    for (const auto& [w, sprite] : made) {
        EXPECT_EQ(w, &world);
        EXPECT_EQ(sprite, &bowel[bowel.Count() - 1]);
    }
    BowelCorpse corpse;
    // Each pass adds one piece and one part, so index i below names the same meal in pieces, parts
    // and ropes. The fifth part is still devoured, but no rope is left for it.
    for (int i = 0; i < 5; ++i)
        Devour(corpse);
    EXPECT_EQ(corpse.devoured, 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(grab->bowelActive[i]);
        EXPECT_TRUE(ropes[i]->active);
        EXPECT_EQ(ropes[i]->to, Vector2(220, 100));
        EXPECT_EQ(grab->jointsToCorpses[i]->a, &ropes[i]->end);
        EXPECT_EQ(grab->jointsToCorpses[i]->b, pieces[i]->body.center);
        EXPECT_EQ(grab->bowelAttachements[i].Value(), creature->allNodes[0]);
        EXPECT_EQ(grab->corpsesAttached[i].Value(), parts[i].get());
    }
    // Each step pins the ropes to their node and steps them.
    world.controller.interaction = false;
    grab->Update(&world.controller, false, false);
    EXPECT_EQ(ropes[0]->updates, 1);
    EXPECT_EQ(ropes[0]->fixedA, creature->allNodes[0]->center->Position());
}

TEST_F(EatingBowels, ARopeStretchedBeyondTenPixelsOrLosingItsNodeTearsAndRemovingAllKeepsTheCorpses)
{
    BowelCorpse corpse;
    Devour(corpse);
    Devour(corpse);
    Physics::DistanceJoint& first = *grab->jointsToCorpses[0];
    first.currentLength = 10;
    // The limit is exclusive: at exactly 10 the first rope holds, at 10.5 the second tears. Only
    // the surviving rope's body is passed to MakePlatformTransparent.
    grab->jointsToCorpses[1]->currentLength = 10.5f;
    grab->UpdateBowels();
    EXPECT_TRUE(grab->bowelActive[0]);
    ASSERT_EQ(corpse.transparent.size(), 1u);
    EXPECT_EQ(corpse.transparent[0], &pieces[0]->body);
    EXPECT_FALSE(grab->bowelActive[1]);
    EXPECT_FALSE(ropes[1]->active);
    EXPECT_EQ(grab->corpsesAttached[1].Value(), nullptr);

    // The torn rope's slot is free again and is reused, so this meal hangs at index 1.
    Devour(corpse);
    ASSERT_TRUE(grab->bowelActive[1]);
    // An empty handle stands for a node that is gone; the rope must tear although its joint is not
    // stretched.
    grab->bowelAttachements[1] = Engine::Handle<MonsterNode>();
    grab->UpdateBowels();
    EXPECT_FALSE(grab->bowelActive[1]);
    EXPECT_TRUE(grab->bowelActive[0]);

    // Unlike a tear, which clears the corpse handle, this switches the ropes off and leaves the
    // handle in place.
    grab->RemoveAllBowels();
    EXPECT_FALSE(grab->bowelActive[0]);
    EXPECT_FALSE(ropes[0]->active);
    EXPECT_EQ(grab->corpsesAttached[0].Value(), parts[0].get());
}

TEST_F(EatingBowels, ASqueezeDropsEveryRopeWithOrWithoutTheProfilesReset)
{
    BowelCorpse corpse;
    for (const bool resetSkills : {true, false}) {
        Devour(corpse);
        Devour(corpse);
        ASSERT_TRUE(grab->bowelActive[0]) << resetSkills;
        creature->SqueezeTo(creature->CurrentPosition(), -1, 1.4f, resetSkills);
        // Goes over all the slots, including those that never held a rope in this pass.
        for (int i = 0; i < GrabSkill::maxBowels; ++i) {
            EXPECT_FALSE(grab->bowelActive[i]) << resetSkills << i;
            EXPECT_FALSE(ropes[i]->active) << resetSkills << i;
        }
        // Puts the squeeze progress back to zero so that the second pass starts with an unsqueezed
        // creature, as the first did.
        creature->squeezing->current = creature->squeezing->target = 0;
    }
}
