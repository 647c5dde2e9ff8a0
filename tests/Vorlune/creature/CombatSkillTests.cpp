// The spike armor, the dash and the tentacle vortex, driven step by step on a creature whose
// own control is switched off, so each test decides every button state.
#include "CreatureWorld.h"

#include "alloc/AllocationCounter.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "gameplay/objects/skills/SpikeArmorSkill.h"
#include "gameplay/objects/skills/TentacleVortexSkill.h"
#include "physics/collision/WallCollision.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::DashSkill;
using Objects::SpikeArmorSkill;
using Objects::TentacleVortexSkill;
using U = Objects::SkillUpgradeType;
using Physics::CollisionMask;
using Burst = IMonsterWorld::ParticleBurst;

namespace {

constexpr auto humans = static_cast<uint32_t>(Zividuz::Gameplay::AffiliationType::HUMANS);
constexpr auto monsters = static_cast<uint32_t>(Zividuz::Gameplay::AffiliationType::MONSTERS);

// A victim with one circular body that records what the skills do to it.
struct Victim : Engine::GameObject {
    // These flags announce the three interfaces whose overrides follow. A skill that asks for one
    // of them gets its answer from the plain fields further down, which the tests set.
    static constexpr uint32_t flags = Engine::Interface::HURTABLE | Engine::Interface::IMPALEABLE |
                                      Engine::Interface::CHARACTER;
    // The body is built from the address of the point, so the point has to be declared before it:
    // C++ initializes members in the order of their declaration, not of this list.
    Victim(CreatureWorld& w, Vector2 at, CollisionMask kind, float radius = 6)
        : GameObject(flags), point(at, Vector2(), 1, 1, 0), body(&w.physics, &point, radius, 1, false, 1)
    {
        // The user data leads from a touched body back to this victim. It and the collision kind
        // are set before the body is activated, so the body is complete once it takes part in the
        // physics.
        body.userData = this;
        body.collisionFlags = kind;
        body.Activate();
    }
    uint32_t get_Affiliation() override { return affiliation; }
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2,
                        Body*) override
    {
        hurts.push_back({type, aggressor, amount, force});
    }
    bool get__Hurtable_IsStunned() override { return false; }
    bool get__Hurtable_IsDead() override { return dead; }
    // Falls reuse the Hurt record; they have no aggressor or amount, so these are stored as null
    // and 0.
    void _Character_FallDown(Engine::HurtType type, Vector2 force) override { falls.push_back({type, nullptr, 0, force}); }
    bool get__Impaleable_UsesTheWholeArmor() override { return whole; }
    // There are two separate answers: the return value says whether new spikes may stick, and the
    // out parameter whether those already stuck must go.
    bool _Impaleable_IsBodyPartImpalable(Body*, bool& removeExistingSpikes) override
    {
        removeExistingSpikes = removeSpikes;
        return impalable;
    }
    Body* _Impaleable_GetClosestPart(Vector2) override { return &body; }
    Vector2 _Impaleable_GetImpalementPosition(float, Body*) override { return point.Position(); }
    Vector2 _Impaleable_GetImpalementNormal(Body*) override { return Vector2(1, 0); }

    struct Hurt {
        Engine::HurtType type;
        GameObject* aggressor;
        float amount;
        Vector2 force;
    };
    uint32_t affiliation = humans;
    bool dead = false, whole = false, impalable = true, removeSpikes = false;
    std::vector<Hurt> hurts, falls;
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

// The base of the skill fixtures. It spawns one creature with one upgrade set, steps the world and
// the skill together, and counts what the world recorded.
struct CombatRoom : ::testing::Test {
    CreatureWorld world;
    Creature* c = nullptr;
    MonsterSkillState* levels = nullptr;

    void Spawn(MonsterClass monsterClass, U upgrade, int level, Vector2 at = Vector2(150, 200))
    {
        ASSERT_TRUE(world.Load("creature_room"));
        c = &world.Players().SpawnMonster(monsterClass, at, false);
        c->squeezing->current = c->squeezing->target = 0;
        levels = c->skillLevels;
        levels->skillLevels[static_cast<int>(upgrade)] = level;
        // The creature settles; then only the tests press its buttons.
        world.Step(20);
        c->SetController(nullptr);
        world.Settle();
    }
    template <class T>
    T& Skill(U upgrade)
    {
        // The result is dereferenced at once, so a test must spawn a class that has the skill it
        // asks for.
        return *c->ClassSkills().GetSkillByType<T>(upgrade);
    }
    Vector2 Centre(int i) const { return c->allNodes[i]->center->Position(); }
    // One game step, then the skill's own update with that button state.
    void Frame(Objects::MonsterSkill& skill, bool trigger)
    {
        // The world moves first, so the skill sees the new clock and positions. With one skill
        // update per step, the frame counts in the tests translate to time at 60 per second.
        world.Step();
        world.Settle();
        skill.Update(&world.controller, trigger, false);
    }
    int Vibrations(const Engine::VibrationSetting& curve) const
    {
        // Curves are matched by address, not by content, so two curves with the same shape are
        // still told apart.
        return static_cast<int>(std::count_if(world.vibrations.begin(), world.vibrations.end(),
                                              [&](const auto& v) { return v.first == &curve; }));
    }
    int Sounds(const std::string& path) const
    {
        return static_cast<int>(std::count_if(world.played.begin(), world.played.end(),
                                              [&](const PlayedSound& s) { return s.path == path; }));
    }
};

// ---- Spike armor ----

struct SpikeArmor : CombatRoom {
    SpikeArmorSkill* armor = nullptr;
    void SetUp() override
    {
        Spawn(MonsterClass::ENFORCER, U::SPIKE_ARMOR, 1);
        armor = &Skill<SpikeArmorSkill>(U::SPIKE_ARMOR);
    }
    // Switching on takes a change from button up to button down. If the last frame already had the
    // button down, this is a hold and not a new press.
    void Press(int32_t charge)
    {
        levels->charge = charge;
        Frame(*armor, true);
    }
};

TEST_F(SpikeArmor, SwitchingOnGrowsOneRingPerFortyChargeOnRandomSlots)
{
    // The 300 row wants 8 rings and a ring needs a node to sit on, so a smaller creature would
    // make the numbers below wrong.
    ASSERT_GE(c->NodeCount(), 9);
    // The ring count is the charge divided by 40, and the rows lie on exact halves, which go to
    // the even number: 4.5 gives 4, 7.5 gives 8 and 0.5 gives 0. Rounding halves up would give 5
    // and 1 for the first and last.
    const struct {
        int32_t charge;
        int rings;
    } rows[] = {{180, 4}, {300, 8}, {20, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.charge);
        // Rings, remembered button and on state all outlive a row. Without these three resets the
        // next press would find old rings or count as a hold.
        armor->spikesLives.fill(0);
        armor->oldTrigger = false;
        armor->StopUsing();
        world.vibrations.clear();
        Press(row.charge);
        EXPECT_EQ(armor->AliveRings(), row.rings);
        EXPECT_EQ(armor->turnOnProcess->StartTime(), world.clock.time);
        EXPECT_EQ(Vibrations(Engine::VibrationCurves::spikeArmor), 1);
        // Without a ring the armor is off again in the same frame, shedding nothing.
        EXPECT_EQ(armor->IsBeingUsed(), row.rings > 0);
        EXPECT_EQ(armor->WasSuccessfullyUsed(), true);
        EXPECT_EQ(levels->charge, row.charge) << "holding costs nothing";
    }
    EXPECT_TRUE(armor->attachedSpikes.empty());
}

TEST_F(SpikeArmor, ARingLeftFromAnEarlierUseKeepsALowChargeArmorOn)
{
    armor->spikesLives[2] = 0.5f;
    // A charge of 20 adds no ring, so the armor stays on through the old one alone. That ring
    // grows by 0.01 in the frame of the press, from 0.5 to 0.51.
    Press(20);
    EXPECT_TRUE(armor->IsBeingUsed());
    EXPECT_FLOAT_EQ(armor->spikesLives[2], 0.51f);
}

TEST_F(SpikeArmor, WithoutChargeAPressFailsForLackOfIt)
{
    // This differs from a charge of 20 above: there the use counts as successful although no ring
    // grows, while here it fails and the creature is marked as out of ammo.
    Press(0);
    EXPECT_FALSE(armor->IsBeingUsed());
    EXPECT_FALSE(armor->WasSuccessfullyUsed());
    EXPECT_TRUE(c->lastSkillHadNoAmmo);
}

TEST_F(SpikeArmor, ATapKeepsTheArmorOnForHalfASecondThenShedsTheRings)
{
    Press(200);
    ASSERT_EQ(armor->AliveRings(), 5);
    // Half a second is 30 frames. The armor must still be on after 29 frames with the button up,
    // and the two frames after the loop take it past the limit.
    for (int i = 1; i < 30; ++i) {
        Frame(*armor, false);
        ASSERT_TRUE(armor->IsBeingUsed()) << i;
    }
    Frame(*armor, false);
    Frame(*armor, false);
    EXPECT_FALSE(armor->IsBeingUsed());
    EXPECT_EQ(Vibrations(Engine::VibrationCurves::spikeArmorOff), 1);
    EXPECT_EQ(Sounds("sounds/skills/spike_armor_off"), 1);
    EXPECT_EQ(armor->attachedSpikes.size(), 5u * 6u) << "every ring sheds its six spikes";
    EXPECT_EQ(world.ParticleCount(Burst::RUBBLE), 5 * 12);
    EXPECT_EQ(armor->AliveRings(), 5) << "the lives stay for the next use";
    // A shed spike has no body; this is how it is told apart from a spike that sticks in a victim.
    for (const auto& s : armor->attachedSpikes)
        EXPECT_EQ(s.body, nullptr);
    // Shed spikes vanish after a quarter second.
    for (int i = 0; i < 16; ++i)
        Frame(*armor, false);
    // The 16 frames are about 0.267 s, just past the limit of 0.25 s.
    EXPECT_TRUE(armor->attachedSpikes.empty());
}

TEST_F(SpikeArmor, RingsGrowAndTheirTipsFollowTheNode)
{
    Press(600);
    const int count = std::min(c->NodeCount(), SpikeArmorSkill::maxNodes);
    ASSERT_EQ(armor->AliveRings(), count) << "fifteen rings are wanted, every slot gets one";
    // At 0.01 per frame 120 frames would add up to 1.2, so the checks below also show that a
    // ring's life is capped at 1.
    for (int i = 0; i < 120; ++i)
        Frame(*armor, true);
    for (int i = 0; i < count; ++i)
        EXPECT_FLOAT_EQ(armor->spikesLives[i], 1.0f);
    const Vector2 tip = armor->spikes[0].positions[0];
    const Vector2 target = Centre(0) + armor->spikes[0].normals[0] * 32.0f;
    EXPECT_LT((tip - target).Length(), 3.0f);
    const Vector2 old = armor->spikes[0].oldPositions[0];
    // A tip covers 13% of the way to its target in each frame, so it trails behind a moving node.
    // The target lies 32 from the node's centre along the spike's normal when the ring is fully
    // grown.
    EXPECT_NEAR((tip - old).Length(), (target - old).Length() * 0.13f, 0.5f);
}

TEST_F(SpikeArmor, ADisabledSkillShedsAndStopsAndNothingElseRuns)
{
    Press(200);
    Victim v(world, Centre(0), CollisionMask::CHARACTER);
    // This spike is dated 100 s back, far past the 15 s after which stuck spikes leave. It
    // survives the frame below, which shows that the usual clean-up does not run for a disabled
    // skill.
    armor->attachedSpikes.push_back({&v.body, Engine::Handle<>(&v), {}, {1, 0}, 0, 1, world.clock.time - 100});
    levels->skillLevels[static_cast<int>(U::SPIKE_ARMOR)] = 0;
    Frame(*armor, true);
    EXPECT_FALSE(armor->IsBeingUsed());
    EXPECT_EQ(armor->attachedSpikes.size(), 1u + 5u * 6u) << "even a long stuck spike waits";
}

struct Stab : SpikeArmor {
    std::unique_ptr<Victim> victim;
    // A victim beside a node, the armor on with a ring on every slot.
    void Begin(bool whole)
    {
        victim = std::make_unique<Victim>(world, Centre(0) + Vector2(0, -12), CollisionMask::CHARACTER);
        victim->whole = whole;
        // A charge of 1000 asks for 25 rings, more than there are slots, so each slot gets one.
        Press(1000);
    }
    // Returns how many frames after the press the first hurt came, counted from 1, or -1 if none
    // came within the limit. It stops in the frame of the hurt, so the callers see the state right
    // after the stab.
    int StepsUntilHurt(int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            Frame(*armor, true);
            if (!victim->hurts.empty())
                return i;
        }
        return -1;
    }
};

TEST_F(Stab, AStabWaitsTenFramesThenSticksSixSpikesAndPaysOneRing)
{
    Begin(false);
    const int after = StepsUntilHurt(20);
    ASSERT_GE(after, 10) << "nothing before the armor has been on for ten frames";
    ASSERT_LE(after, 14) << "each slot is examined every fourth frame";
    // Slots on duty in the same frame may each stab once before the cooldown is looked at again.
    const size_t stabs = victim->hurts.size();
    // The number of stabs may vary, so the sums below are scaled by it: with two stabs, 12 spikes
    // stick and the charge is 1000 - 80 = 920.
    ASSERT_GE(stabs, 1u);
    const auto& hurt = victim->hurts[0];
    EXPECT_EQ(hurt.type, Engine::HurtType::SPIKE_ARMOR);
    EXPECT_FLOAT_EQ(hurt.amount, 6.0f);
    // The aggressor is the node that stabbed, not the creature as a whole.
    ASSERT_NE(dynamic_cast<MonsterNode*>(hurt.aggressor), nullptr);
    EXPECT_NEAR(hurt.force.Length(), 2.5f, 1e-4f);
    EXPECT_EQ(armor->attachedSpikes.size(), 6 * stabs);
    for (const auto& s : armor->attachedSpikes) {
        EXPECT_EQ(s.body, &victim->body);
        EXPECT_GE(s.lengthMultiplier, 0.5f);
        EXPECT_LT(s.lengthMultiplier, 1.0f);
        EXPECT_LE(s.offset.Length(), 4.0f + 1e-4f);
    }
    const int n = static_cast<int>(stabs);
    EXPECT_EQ(levels->charge, 1000 - 40 * n);
    // A ring that was used up gets a life of exactly -2, which no longer counts as alive, so
    // counting that value gives the rings that were paid.
    const int spent = static_cast<int>(std::count(armor->spikesLives.begin(), armor->spikesLives.end(), -2.0f));
    EXPECT_EQ(spent, n);
    EXPECT_EQ(Sounds("sounds/skills/spike_armor_impalement"), n);
    EXPECT_EQ(world.ParticleCount(Burst::SPARKS), 40 * n);
    EXPECT_EQ(world.ParticleCount(Burst::SMOKE), 8 * n);
    EXPECT_EQ(Vibrations(Engine::VibrationCurves::spikeArmorImpale), n);
    // The cooldown holds the next stab back for 0.2 s.
    for (int i = 0; i < 11; ++i)
        Frame(*armor, true);
    // The 11 frames are about 0.183 s, still inside the cooldown.
    EXPECT_EQ(victim->hurts.size(), stabs);
}

TEST_F(Stab, AVictimOfTheWholeArmorTakesEveryRing)
{
    Begin(true);
    ASSERT_GT(StepsUntilHurt(20), 0);
    const int stabs = static_cast<int>(victim->hurts.size());
    const int slots = std::min(c->NodeCount(), SpikeArmorSkill::maxNodes);
    // A stab with the whole armor sticks four sets of six spikes, however many rings it uses up.
    // The price does follow the rings: with 9 slots it would be 360, and the charge stops at 0 and
    // does not go negative.
    EXPECT_EQ(armor->attachedSpikes.size(), static_cast<size_t>(4 * 6 * stabs));
    EXPECT_EQ(levels->charge, std::max(0, 1000 - 40 * slots * stabs));
    for (int i = 0; i < slots; ++i)
        EXPECT_EQ(armor->spikesLives[i], -2.0f);
    EXPECT_EQ(world.ParticleCount(Burst::SPARKS), (40 + 140) * stabs);
    EXPECT_FALSE(armor->IsBeingUsed()) << "no ring is alive any more";
}

TEST_F(Stab, AnUnimpalablePartOrADeadVictimCostsNothing)
{
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind);
        armor->spikesLives.fill(0);
        armor->oldTrigger = false;
        armor->StopUsing();
        Begin(false);
        // The first round has a dead victim whose part could be impaled, the second a living one
        // whose part refuses. Each condition is thus tested without the other.
        victim->impalable = kind == 0;
        victim->dead = kind == 0;
        EXPECT_EQ(StepsUntilHurt(16), -1);
        EXPECT_TRUE(armor->attachedSpikes.empty());
        EXPECT_EQ(levels->charge, 1000);
    }
}

TEST_F(Stab, OnlyAPayableStabLeavesTheChargeEmptyAndSwitchesOff)
{
    Begin(false);
    levels->charge = 30;
    // One grown ring is left, so just one stab is possible. The charge of 30 is less than its
    // price of 40, yet the stab happens and takes what there is, and with no ring left the armor
    // goes off.
    armor->spikesLives.fill(0);
    armor->spikesLives[0] = 1;
    ASSERT_GT(StepsUntilHurt(20), 0);
    EXPECT_EQ(levels->charge, 0);
    EXPECT_EQ(armor->LastRequestedEnergy(), 40);
    EXPECT_FALSE(armor->IsBeingUsed());
}

TEST_F(Stab, StuckSpikesLeaveAfterFifteenSecondsOrWhenThePartRefusesThem)
{
    Begin(false);
    ASSERT_GT(StepsUntilHurt(20), 0);
    Frame(*armor, false);
    ASSERT_EQ(armor->attachedSpikes.size(), 6 * victim->hurts.size());
    victim->hurts.clear();
    // Without collision flags the victim is not found again, so no new spikes join the old ones
    // while the time runs.
    victim->body.collisionFlags = CollisionMask::NONE;
    // The jump alone stays below 15 s. The 41 frames after it add about 0.68 s and take the spikes
    // past the limit.
    world.clock.time += 14.9;
    Frame(*armor, false);
    for (int i = 0; i < 40; ++i)
        Frame(*armor, false);
    size_t stuck = std::count_if(armor->attachedSpikes.begin(), armor->attachedSpikes.end(),
                                 [](const auto& s) { return s.body != nullptr; });
    EXPECT_EQ(stuck, 0u) << "gone after 15 s although the victim lives";

    // These three spikes are fresh, so their age cannot be why they go; the part's request to
    // remove them is.
    victim->impalable = false;
    victim->removeSpikes = true;
    armor->attachedSpikes.assign(3, {&victim->body, Engine::Handle<>(victim.get()), {}, {1, 0}, 0, 1, world.clock.time});
    Frame(*armor, false);
    EXPECT_TRUE(armor->attachedSpikes.empty());
}

TEST_F(Stab, ResetBurstsRubbleAtEachStuckSpikeAndKeepsTheLives)
{
    Begin(false);
    ASSERT_GT(StepsUntilHurt(20), 0);
    const auto lives = armor->spikesLives;
    world.particleBursts.clear();
    armor->Reset();
    EXPECT_FALSE(armor->IsBeingUsed());
    EXPECT_TRUE(armor->attachedSpikes.empty());
    // A reset bursts 12 pieces for each stuck spike, so 72 for a stab. Shedding after a normal use
    // gives 12 for a whole ring.
    EXPECT_EQ(world.ParticleCount(Burst::RUBBLE), static_cast<int>(6 * 12 * victim->hurts.size()));
    EXPECT_EQ(armor->spikesLives, lives);
}

TEST_F(SpikeArmor, ASaveRoundTripRestoresTheRingsAndTheOnState)
{
    Press(200);
    for (int i = 0; i < 5; ++i)
        Frame(*armor, true);
    const Objects::SpikeArmorSkillData saved = armor->Save();
    // The record holds one life for each slot in use, the node count or 15, whichever is smaller.
    EXPECT_EQ(saved.spikesLives.size(), static_cast<size_t>(std::min(c->NodeCount(), 15)));
    EXPECT_TRUE(saved.isBeingUsed);
    const auto lives = armor->spikesLives;
    // The state is wiped first, so what the checks find afterwards must have come from the record.
    armor->StopUsing();
    armor->spikesLives.fill(0);
    armor->Load(saved);
    EXPECT_TRUE(armor->IsBeingUsed());
    EXPECT_EQ(armor->spikesLives, lives);
}

TEST_F(SpikeArmor, ALoadedRecordLongerThanTheSlotsFillsOnlyTheSlots)
{
    armor->spikesLives.fill(0.25f);
    Objects::SpikeArmorSkillData record;
    // With 20 entries for 15 slots, the last five must be dropped and not written past the end of
    // the array. The values differ from slot to slot, so a shifted copy would show.
    for (int i = 0; i < 20; ++i)
        record.spikesLives.push_back(static_cast<float>(i) * 0.01f);
    armor->Load(record);
    for (int i = 0; i < 15; ++i)
        EXPECT_FLOAT_EQ(armor->spikesLives[i], i * 0.01f);
    record.spikesLives.resize(3);
    armor->spikesLives.fill(0.25f);
    armor->Load(record);
    EXPECT_FLOAT_EQ(armor->spikesLives[3], 0.25f) << "slots past a short record keep their lives";
}

TEST_F(SpikeArmor, DuringAControlsSweepTheButtonKeepsItsPreviousState)
{
    // While the sweep lasts, and one step longer, the skill keeps the button state from before it,
    // which was up. The held button therefore first counts as a press in the third frame.
    world.controlsSweep = true;
    Press(200);
    EXPECT_FALSE(armor->IsBeingUsed());
    world.controlsSweep = false;
    Frame(*armor, true);
    EXPECT_FALSE(armor->IsBeingUsed()) << "and in the step after it";
    Frame(*armor, true);
    EXPECT_TRUE(armor->IsBeingUsed());
}

TEST_F(SpikeArmor, AFrameWithRingsAndStabSearchesAllocatesNothing)
{
    // A dead victim right on a node gives the searches something to find without leading to a
    // stab, which would add spikes and records.
    Victim dead(world, Centre(0), CollisionMask::CHARACTER);
    dead.dead = true;
    world.recordSounds = false;
    world.vibrations.reserve(64);
    world.particleBursts.reserve(256);
    Press(1000);
    for (int i = 0; i < 15; ++i)
        Frame(*armor, true);
    // The counted frames call the armor's update alone, so what the world's own step allocates is
    // not counted. The 15 frames before take the armor past its ten-frame wait.
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 20; ++i)
        armor->Update(&world.controller, true, false);
    EXPECT_EQ(counter.Allocations(), 0);
    EXPECT_TRUE(armor->IsBeingUsed());
}

// ---- Dash ----

struct Dash : CombatRoom {
    DashSkill* dash = nullptr;
    Vector2 target{400, 200};
    void SetUp() override
    {
        Spawn(MonsterClass::ENFORCER, U::DASH, 2);
        dash = &Skill<DashSkill>(U::DASH);
        Aim(target);
        Frame(*dash, false); // the button is up once after the spawn's reset
    }
    // Aim and grab aim get the same place, and so do their old positions, so the aim has no
    // movement of its own.
    void Aim(Vector2 at)
    {
        c->aim->worldPosition = c->grabAim->worldPosition = at;
        c->aim->oldWorldPosition = c->grabAim->oldWorldPosition = at;
    }
    void Hold(int frames, bool trigger = true)
    {
        for (int i = 0; i < frames; ++i)
            Frame(*dash, trigger);
    }
    std::set<const MonsterNode*> DashNodes() const
    {
        std::set<const MonsterNode*> nodes;
        for (const auto& h : dash->dashNodes)
            nodes.insert(h.Value());
        return nodes;
    }
};

TEST_F(Dash, APressPicksTheSixNodesNearestTheAimAndWindsUp)
{
    // The step runs before the distances are measured, and the skill is then updated directly
    // instead of through Frame. Otherwise the nodes could move in between and the six nearest
    // might change.
    world.Step();
    world.Settle();
    std::vector<std::pair<float, const MonsterNode*>> byDistance;
    for (const MonsterNode* n : c->allNodes)
        byDistance.emplace_back((n->center->Position() - target).LengthSquared(), n);
    std::sort(byDistance.begin(), byDistance.end());
    dash->Update(&world.controller, true, false);
    EXPECT_TRUE(dash->IsBeingUsed());
    EXPECT_EQ(dash->dashCharge, 1);
    std::set<const MonsterNode*> nearest;
    for (int i = 0; i < 6; ++i)
        nearest.insert(byDistance[i].second);
    EXPECT_EQ(DashNodes(), nearest);
    for (const MonsterNode* n : c->allNodes) {
        // The melee receiver bit marks the nodes that take part in the dash. It must be set on the
        // six chosen ones and on no other node of the creature.
        const bool receiver = (n->body->collideWith & CollisionMask::MELEE_RECEIVER) != CollisionMask::NONE;
        EXPECT_EQ(receiver, nearest.count(n) == 1);
    }
    EXPECT_FALSE(dash->IsDamaging());
    EXPECT_FALSE(dash->CanUseNormalMovement());
    EXPECT_TRUE(dash->MustPreventSizeReduction());
}

TEST_F(Dash, AtThirtyTheNodesFlyAtTheAimAndTheDashIsDamaging)
{
    // The counter goes up by one per held frame, so 29 frames are the last moment of the wind-up
    // and the next one launches.
    Hold(29);
    EXPECT_EQ(dash->dashCharge, 29);
    EXPECT_FALSE(dash->IsDamaging());
    Hold(1);
    EXPECT_EQ(dash->dashCharge, 30);
    EXPECT_EQ(Vibrations(Engine::VibrationCurves::dashNoTarget), 1);
    EXPECT_TRUE(dash->IsDamaging());
    // The velocities are checked just when the force multiplier is above 0; with a multiplier of 0
    // the test makes no claim about the nodes' speed.
    if (dash->dashForceMultiplier > 0)
        for (const auto& h : dash->dashNodes) {
            const MonsterNode* n = h.Value();
            EXPECT_EQ(n->dashing, 1.0f);
            const Vector2 v = n->center->Velocity();
            EXPECT_NEAR(v.Length(), 16.0f, 1e-3f);
            EXPECT_GT(Vector2::Dot(v, target - n->center->Position()), 0);
        }
    // Held on, the flight ends 0.1 s after the counter reached 32.
    Hold(2);
    EXPECT_EQ(dash->dashCharge, 32);
    // Five frames are about 0.083 s and still inside the 0.1 s of flight; two more make about
    // 0.117 s and end it. The counter stays at 32 while the button is held.
    Hold(5);
    EXPECT_TRUE(dash->IsBeingUsed());
    Hold(2);
    EXPECT_FALSE(dash->IsBeingUsed());
    EXPECT_TRUE(dash->dashNodes.empty());
    for (const MonsterNode* n : c->allNodes)
        EXPECT_EQ(n->body->collideWith & CollisionMask::MELEE_RECEIVER, CollisionMask::NONE);
    // A held button starts no second dash; a release and a press after the cooldown do.
    Hold(60);
    EXPECT_EQ(dash->dashCharge, 32);
    Hold(1, false);
    EXPECT_EQ(dash->dashCharge, -1);
    // The cooldown counts from the last held frame, not from the end of the flight, which was 60
    // frames earlier. The press comes 29 frames after it, 0.483 s, and is refused; the one two
    // frames later, at 0.517 s, is accepted.
    Hold(27, false);
    Hold(1);
    EXPECT_EQ(dash->dashCharge, -1) << "the cooldown runs 0.5 s after the last dash frame";
    // The refused press still left the button down in the skill's memory, so it has to come up
    // once before the next press can count.
    Hold(1, false);
    Hold(1);
    EXPECT_EQ(dash->dashCharge, 1);
}

TEST_F(Dash, AReleaseDuringTheWindUpAbortsWithTheFailSound)
{
    const struct {
        int held;
        // A release after 15 frames aborts at once, but one after 3 frames lets the wind-up run to
        // 10 first. The frame that aborts is counted as well, hence the totals of 16 and 11.
        int abortedAt;
    } rows[] = {{15, 15}, {3, 10}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.held);
        // The 31 frames with the button up let the cooldown of the previous row run out, so that
        // the next press is accepted.
        Hold(31, false);
        Hold(row.held);
        int frames = row.held;
        while (dash->dashCharge >= 0 && frames < 40) {
            Hold(1, false);
            ++frames;
        }
        EXPECT_EQ(frames, row.abortedAt + 1);
        EXPECT_NEAR(dash->dashEndTime, world.clock.time + 0.25, 1e-9);
        ASSERT_NE(c->dashSoundInstance, nullptr);
        EXPECT_TRUE(c->dashSoundInstance->IsPlaying(c->dashFailSound));
        EXPECT_FALSE(dash->IsDamaging());
    }
}

// Once launched, the dash no longer needs the button until the counter reaches 32. From then on a
// frame with the button up ends it without waiting for the 0.1 s.
TEST_F(Dash, AReleaseAtThirtyLetsTheFlightFinishAndAtThirtyTwoStopsIt)
{
    Hold(30);
    Hold(1, false);
    EXPECT_EQ(dash->dashCharge, 31) << "the flight goes on";
    Hold(1, false);
    EXPECT_EQ(dash->dashCharge, 32);
    Hold(1, false);
    EXPECT_EQ(dash->dashCharge, -1);
    EXPECT_FALSE(dash->IsDamaging());
}

TEST_F(Dash, AResetMidDashLetsGoOfTheNodesForGood)
{
    Hold(31);
    ASSERT_EQ(dash->dashCharge, 31);
    // The reset comes in full flight with the button still down. That held button must not start a
    // new dash in the ten frames below.
    dash->Reset();
    EXPECT_FALSE(dash->IsBeingUsed());
    for (const MonsterNode* n : c->allNodes)
        EXPECT_EQ(n->body->collideWith & CollisionMask::MELEE_RECEIVER, CollisionMask::NONE);
    for (int i = 0; i < 10; ++i) {
        world.Step();
        world.Settle();
        std::vector<Vector2> before;
        for (const MonsterNode* n : c->allNodes)
            before.push_back(n->center->Velocity());
        // Velocities are read right before and after this call, so changes made by the world's
        // step do not count, and whatever differs is the skill's doing.
        dash->Update(&world.controller, true, false);
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(c->allNodes[k]->center->Velocity(), before[k]) << "node " << k << " frame " << i;
    }
    EXPECT_EQ(dash->dashCharge, -1);
}

TEST_F(Dash, AfterAnEnergyShieldTheDashNeitherAimsNorHurts)
{
    c->shieldCooldown->Set();
    Hold(20);
    // A zero vector stands for having no aim, even though the fixture did point the creature at a
    // target.
    EXPECT_EQ(dash->dashAim, Vector2()) << "no aim is taken";
    EXPECT_FALSE(dash->IsDamaging());
}

TEST_F(Dash, HeadOnWallHitsCrackTheWallAtMostTwiceASecond)
{
    Hold(30);
    ASSERT_TRUE(dash->IsDamaging());
    Physics::Body& body = *c->allNodes[0]->body;
    Physics::WallCollision wc;
    const Vector2 toAim = Engine::VorluneVector2Extensions::SafeNormalize(dash->dashAim - body.center->Position());
    // This normal is at a right angle to the flight, so the hit is not head-on and leaves no mark.
    // The second one points straight back along the flight.
    wc.normal = Vector2(toAim.Y, -toAim.X); // a grazing contact
    dash->OnWallCollision(body, wc);
    EXPECT_TRUE(world.shakes.empty());
    wc.normal = -toAim;
    dash->OnWallCollision(body, wc);
    // The clock does not move between these two calls, so the second falls within the half second
    // and must add no shake, soot or particles.
    dash->OnWallCollision(body, wc);
    ASSERT_EQ(world.shakes.size(), 1u);
    EXPECT_EQ(world.shakes[0], std::make_pair(200.0f, 0.4f));
    ASSERT_EQ(world.soots.size(), 1u);
    EXPECT_EQ(world.soots[0].sprite, dash->dashDamage);
    EXPECT_FLOAT_EQ(world.soots[0].minRadius, 11.2f);
    EXPECT_FLOAT_EQ(world.soots[0].maxRadius, 40.0f);
    EXPECT_EQ(world.soots[0].separation, 2);
    EXPECT_EQ(world.ParticleCount(Burst::RUBBLE), 7);
    EXPECT_EQ(world.ParticleCount(Burst::SPARKS), 30);
    EXPECT_EQ(Vibrations(Engine::VibrationCurves::dash), 1);
}

TEST_F(Dash, ADarkClassWearsTheDarkClaws)
{
    dash->ChangeClass(MonsterClass::DARK_ENFORCER);
    // Sprite collections are compared by address, so the skill must use the very ones the world
    // hands out under these names.
    EXPECT_EQ(dash->monsterClawLarge, &world.Sprites("Monsters/monster_claw_large_dark"));
    EXPECT_EQ(dash->monsterClawSmall, &world.Sprites("Monsters/monster_claw_small_dark"));
    dash->ChangeClass(MonsterClass::ENFORCER);
    EXPECT_EQ(dash->monsterClawLarge, &world.Sprites("Monsters/monster_claw_large"));
}

TEST_F(Dash, TheFlyingNodesHurtWhatTheirPathCrosses)
{
    Hold(30);
    ASSERT_TRUE(dash->IsDamaging());
    MonsterNode& node = *c->allNodes[0];
    Victim near(world, node.center->Position(), CollisionMask::CHARACTER);
    Victim far(world, node.center->Position() + Vector2(0, -100), CollisionMask::CHARACTER);
    Victim friendly(world, node.center->Position(), CollisionMask::CHARACTER);
    friendly.affiliation = monsters;
    dash->OnBodyCollision(*node.body, near.body);
    // The repeated contact at the same time hurts again, so unlike wall hits these have no pause.
    // The far victim is reported as touched too but lies 100 from the node's path, and the
    // friendly one shares the creature's side.
    dash->OnBodyCollision(*node.body, near.body);
    dash->OnBodyCollision(*node.body, far.body);
    dash->OnBodyCollision(*node.body, friendly.body);
    ASSERT_EQ(near.hurts.size(), 2u) << "every contact hurts again";
    EXPECT_EQ(near.hurts[0].type, Engine::HurtType::MELEE);
    EXPECT_FLOAT_EQ(near.hurts[0].amount, 20.0f);
    EXPECT_EQ(near.hurts[0].aggressor, &node);
    EXPECT_NEAR(near.hurts[0].force.Length(), 5.0f, 1e-4f);
    EXPECT_TRUE(far.hurts.empty());
    EXPECT_TRUE(friendly.hurts.empty());
}

// ---- Tentacle vortex ----

struct Vortex : CombatRoom {
    TentacleVortexSkill* vortex = nullptr;
    void SetUp() override
    {
        Spawn(MonsterClass::EXTERMINATOR, U::TENTACLE_VORTEX, 1, Vector2(150, 200));
        vortex = &Skill<TentacleVortexSkill>(U::TENTACLE_VORTEX);
        Aim(Vector2(480, 200));
        Frame(*vortex, false); // the button is up once after the spawn's reset
    }
    // The pointer is static and outlives the test, while the object it points to is a local of the
    // test body. Clearing it keeps the next test from using a destroyed object.
    void TearDown() override { TentacleVortexSkill::kinds = nullptr; }
    void Aim(Vector2 at) { c->grabAim->worldPosition = c->grabAim->oldWorldPosition = at; }
    void Hold(int frames, bool trigger = true)
    {
        for (int i = 0; i < frames; ++i)
            Frame(*vortex, trigger);
    }
    // Presses and charges: the next frame is launch frame 0.
    void Charge() { Hold(10); }
};

struct Kinds : TentacleVortexSkill::IVictimKinds {
    const Engine::GameObject* obstacle = nullptr;
    Corpse corpse;
    std::vector<Vector2> unattached;
    int cuts = 0;
    // True means the victim was torn loose and is dealt with; false leaves it to the ordinary
    // pull.
    bool UnattachByTentacleVortex(Engine::GameObject& o, Creature&, Vector2 force, Physics::Body&) override
    {
        if (&o != obstacle)
            return false;
        unattached.push_back(force);
        return true;
    }
    Corpse CorpseOf(Engine::GameObject&) override { return corpse; }
    void CutInHalf(Engine::GameObject&) override { ++cuts; }
};

TEST_F(Vortex, AReleaseDuringTheChargeSendsNothingAndAHeldButtonDoesNotRestart)
{
    // Five frames are half of the ten-frame charge. A release in that time cancels without a
    // sound, and a new press may follow at once.
    Hold(5);
    EXPECT_TRUE(vortex->IsBeingUsed());
    Hold(1, false);
    EXPECT_FALSE(vortex->IsBeingUsed());
    EXPECT_FALSE(vortex->WasSuccessfullyUsed());
    EXPECT_EQ(Sounds("sounds/monster/tentacle_vortex"), 0);

    Charge();
    EXPECT_EQ(vortex->chargeFrames, 10);
    EXPECT_EQ(Sounds("sounds/monster/tentacle_vortex"), 1);
    EXPECT_EQ(Vibrations(Engine::VibrationCurves::tentacleVortex), 1);
    Hold(1, false);
    EXPECT_TRUE(vortex->IsBeingUsed()) << "a later release changes nothing";
    Hold(200);
    EXPECT_FALSE(vortex->IsBeingUsed());
    Hold(30);
    EXPECT_FALSE(vortex->IsBeingUsed()) << "holding after the end does not restart it";
}

TEST_F(Vortex, SlotsLeaveEveryOtherFrameFannedAlongTheAim)
{
    Charge();
    const int n = std::min(c->NodeCount(), 20);
    // Slot k leaves in launch frame 2 * k. The first step of each round is that frame; the second
    // is the odd one, in which no further slot leaves.
    for (int k = 0; k < n; ++k) {
        Hold(1);
        EXPECT_TRUE(vortex->nodes[k].IsValid()) << k;
        if (k + 1 < n) {
            EXPECT_FALSE(vortex->nodes[k + 1].IsValid()) << k + 1;
        }
        Hold(1);
    }
    // Slot k is fanned by k - 9 across the aim for 200 along it. The slots run from 0 to 19, so
    // the fan is slightly lopsided: -9 gives about -2.58 degrees and 10 about 2.86.
    const Vector2 slot0 = Engine::VorluneVector2Extensions::SafeNormalize(Vector2(200, -9));
    const Vector2 slot19 = Engine::VorluneVector2Extensions::SafeNormalize(Vector2(200, 10));
    EXPECT_NEAR(std::atan2(slot0.Y, slot0.X) * 180 / M_PI, -2.58, 0.01);
    EXPECT_NEAR(std::atan2(slot19.Y, slot19.X) * 180 / M_PI, 2.86, 0.01);
    // The shake grows with the launch frame as frame / 50 * 30. The loop ended with frame 2n - 1,
    // so with 20 slots the last one is 39 / 50 * 30 = 23.4.
    const float rumble = (2 * n - 1) / 50.0f * 30.0f;
    EXPECT_TRUE(std::any_of(world.shakes.begin(), world.shakes.end(),
                            [&](const auto& s) { return s == std::make_pair(rumble, 0.2f); }));
}

TEST_F(Vortex, AWallStopsTheTipsWithBloodAndEverythingReturns)
{
    Aim(Vector2(5, 200));
    Charge();
    Hold(45);
    // Splashes from a tip hitting the wall are picked out of the recorded bursts by their count
    // and spread.
    const auto splashes = std::count_if(world.bursts.begin(), world.bursts.end(),
                                        [](const BloodBurstRecord& b) { return b.count == 15 && b.spread == 2.0f; });
    EXPECT_GE(splashes, 20);
    for (int k = 0; k < 20; ++k)
        EXPECT_LE(vortex->targets[k].X, 17.0f) << k;
    // The 45 frames before were launch frames 0 to 44, so these six are 45 to 50.
    Hold(6); // the return in launch frame 50
    EXPECT_EQ(Vibrations(Engine::VibrationCurves::tentacleVortexReturn), 1);
    for (int k = 0; k < 20; ++k) {
        // Distance divided by duration gives the speed of the return, which has to lie between
        // 1050 and 1650 per second. The 5% on both sides allows for the nodes having moved since.
        const double speed = (vortex->targets[k] - Centre(k)).Length() / vortex->retractDuration[k];
        EXPECT_GE(speed, 1050 * 0.95) << k;
        EXPECT_LE(speed, 1650 * 1.05) << k;
    }
    int frames = 0;
    while (vortex->IsBeingUsed() && frames < 60) {
        Hold(1);
        ++frames;
    }
    EXPECT_FALSE(vortex->IsBeingUsed());
    EXPECT_LE(frames, 30);
}

TEST_F(Vortex, ATargetIsHurtOnceOnContactAndOnceByTheReturn)
{
    Kinds kinds;
    TentacleVortexSkill::kinds = &kinds;
    // The radius of 40 makes the target wide enough for several tentacles to touch it, which the
    // single hurt is checked against.
    Victim target(world, Vector2(300, Centre(0).Y), CollisionMask::MELEE_RECEIVER, 40);
    Victim shield(world, Vector2(300, Centre(0).Y) + Vector2(0, 60), CollisionMask::SHIELD);
    Charge();
    // Launch frames 0 to 49 end right before the return, so what was recorded so far comes from
    // contact alone. The single step further down is frame 50, the return itself.
    Hold(50);
    ASSERT_EQ(target.hurts.size(), 1u) << "however many tentacles reach it";
    EXPECT_EQ(target.hurts[0].type, Engine::HurtType::MELEE);
    EXPECT_FLOAT_EQ(target.hurts[0].amount, 20.0f);
    EXPECT_EQ(target.hurts[0].aggressor, c);
    EXPECT_NEAR(target.hurts[0].force.Length(), 0.5f, 1e-4f);
    int held = 0;
    for (int k = 0; k < 20; ++k)
        held += vortex->bodies[k].Body() == &target.body ? 1 : 0;
    EXPECT_GT(held, 1);
    Hold(1);
    ASSERT_EQ(target.hurts.size(), 2u);
    EXPECT_EQ(target.hurts[1].type, Engine::HurtType::HARPOON_PULL);
    EXPECT_NEAR(target.hurts[1].force.Length(), 10.0f, 1e-4f);
    EXPECT_LT(target.hurts[1].force.X, 0) << "toward the creature";
    ASSERT_EQ(target.falls.size(), 1u);
    EXPECT_TRUE(shield.hurts.empty());
}

TEST_F(Vortex, TheReturnTearsObstaclesAndCutsDevourableCorpses)
{
    Kinds kinds;
    TentacleVortexSkill::kinds = &kinds;
    Victim obstacle(world, Vector2(300, Centre(0).Y), CollisionMask::MELEE_RECEIVER, 40);
    kinds.obstacle = &obstacle;
    Charge();
    // Frames 0 to 50 include the return. As the stub reports the obstacle torn loose, no pull
    // hurts it and it keeps the one hurt from the contact.
    Hold(51);
    ASSERT_EQ(kinds.unattached.size(), 1u);
    EXPECT_NEAR(kinds.unattached[0].Length(), 50.0f, 1e-3f);
    EXPECT_EQ(obstacle.hurts.size(), 1u) << "the contact's hurt only";
    Hold(60, false);

    kinds.obstacle = nullptr;
    kinds.corpse = {true, true, false};
    // Marks the button as up, so that the charge below begins with a fresh press.
    vortex->isTriggered = false;
    Charge();
    Hold(51);
    EXPECT_EQ(kinds.cuts, 1);
}

TEST_F(Vortex, ARagdollIsHurtByTheFirstTentacleAndHeldByTheNext)
{
    Victim ragdoll(world, Vector2(330, Centre(0).Y), CollisionMask::MELEE_RECEIVER | CollisionMask::RAGDOLL, 40);
    // This one shares the creature's side and stands nearer than the ragdoll. The tentacles have
    // to pass it unharmed to reach the ragdoll behind.
    Victim protectedOne(world, Vector2(250, Centre(0).Y), CollisionMask::MELEE_RECEIVER, 30);
    protectedOne.affiliation = monsters;
    Charge();
    const auto holder = [&] {
        for (int k = 0; k < 20; ++k)
            if (vortex->bodies[k].Body() == &ragdoll.body)
                return k;
        return -1;
    };
    int frames = 0;
    // Stops in the very frame of the first hurt, because the next tentacle may take hold soon
    // after and the check needs the moment in between.
    while (ragdoll.hurts.empty() && frames < 40) {
        Hold(1);
        ++frames;
    }
    ASSERT_EQ(ragdoll.hurts.size(), 1u);
    EXPECT_EQ(holder(), -1) << "the first tentacle passes through";
    // This brings the total to 40 frames, long enough for another tentacle to arrive and still
    // ahead of the return in frame 50.
    Hold(40 - frames);
    EXPECT_EQ(ragdoll.hurts.size(), 1u);
    EXPECT_TRUE(protectedOne.hurts.empty());
    const int held = holder();
    ASSERT_GE(held, 0) << "the next one holds it";
    // A held tip rides along with its body.
    ragdoll.point.SetPosition(ragdoll.point.Position() + Vector2(0, -20));
    Hold(1);
    EXPECT_EQ(vortex->targets[held], ragdoll.point.Position());
}

TEST_F(Vortex, AResetEndsAnyPhaseAndWantsANewPress)
{
    Charge();
    Hold(5);
    vortex->Reset();
    EXPECT_FALSE(vortex->IsBeingUsed());
    for (int k = 0; k < 20; ++k)
        EXPECT_FALSE(vortex->nodes[k].IsValid());
    // The button was held across the reset, so it does not count as a press until it has been up
    // for a frame.
    Hold(5);
    EXPECT_FALSE(vortex->IsBeingUsed());
    Hold(1, false);
    Hold(1);
    EXPECT_TRUE(vortex->IsBeingUsed());
    EXPECT_TRUE(vortex->MustPreventSizeReduction());
}

TEST_F(Vortex, TheWobbleStillTurnsAfterAMillionSeconds)
{
    world.clock.time = 1e6;
    Charge();
    Hold(3);
    const MonsterNode* node = vortex->nodes[0].Value();
    ASSERT_NE(node, nullptr);
    // The product is about 130 million, where neighbouring floats lie 8 apart, more than a full
    // turn of the sine. The time and the product are therefore kept in double until the sine is
    // taken.
    const float s = Engine::EngineMath::QuickSin(world.clock.time * static_cast<double>(130.3f));
    EXPECT_TRUE(std::isfinite(s));
    EXPECT_LE(std::abs(s), 1.0f);
    EXPECT_GT((vortex->targets[0] - vortex->oldTargets[0]).Length(), 20.0f) << "the tip still advances";
}

TEST_F(Vortex, LaunchFramesWithEveryTentacleOutAllocateNothing)
{
    world.recordSounds = false;
    world.vibrations.reserve(64);
    world.shakes.reserve(1024);
    world.bursts.reserve(256);
    Charge();
    // The last slot leaves in launch frame 38, so 40 frames have them all out. The nine counted
    // updates then end before the return in frame 50.
    Hold(40);
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 9; ++i)
        vortex->Update(&world.controller, true, false);
    EXPECT_EQ(counter.Allocations(), 0);
}

TEST_F(CombatRoom, ASmallCreatureSendsOneTentaclePerNodeAndEndsAsSoonAsTheyAreBack)
{
    Spawn(MonsterClass::ENFORCER, U::TENTACLE_VORTEX, 1);
    auto& vortex = Skill<TentacleVortexSkill>(U::TENTACLE_VORTEX);
    c->grabAim->worldPosition = c->grabAim->oldWorldPosition = Vector2(480, 200);
    const int n = c->NodeCount();
    ASSERT_LT(n, 20);
    Frame(vortex, false);
    for (int i = 0; i < 10 + 50; ++i)
        Frame(vortex, true);
    // Slots past the creature's node count must stay empty for the whole launch.
    for (int k = 0; k < 20; ++k)
        EXPECT_EQ(vortex.nodes[k].IsValid(), k < n) << k;
    Frame(vortex, true); // the return
    double last = 0;
    for (int k = 0; k < n; ++k)
        last = std::max(last, vortex.retractTime[k]);
    int frames = 0;
    while (vortex.IsBeingUsed() && frames < 60) {
        Frame(vortex, true);
        ++frames;
    }
    EXPECT_FALSE(vortex.IsBeingUsed());
    // The latest retract time is the moment the last tentacle is back. The skill must end within
    // one and a half steps of it, so the empty slots may not hold it open.
    EXPECT_LT(world.clock.time - last, 1.5 / 60) << "the free slots wait for nothing";
}

TEST_F(Vortex, ALevelOfZeroIgnoresThePress)
{
    // The level is taken away after the spawn had set it to 1, so the skill object still exists
    // and it is the level that refuses the press.
    levels->skillLevels[static_cast<int>(U::TENTACLE_VORTEX)] = 0;
    Hold(3);
    EXPECT_FALSE(vortex->IsBeingUsed());
}

} // namespace
