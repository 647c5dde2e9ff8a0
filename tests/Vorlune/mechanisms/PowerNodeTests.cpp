// Power nodes over the headless creature room: the cover by reinforcement, the grab that
// refills the creature and drains the battery with its shocks, the pause, the recharge behind
// the closing shutter, the refusals, and the records of a node mid-charge and one exposed.
#include "PowerWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "engine/math/EngineMath.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "gameplay/objects/props/Obstacle.h"
#include "physics/GrabPriority.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "sound/SoundSource.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

using namespace MechanismTesting;
using Zividuz::Physics::GrabPriority;
namespace Saves = Zividuz::Saves;

namespace {

// grabImportance is compared as a whole, so both constants carry the same 256 and differ only in
// the priority it is combined with.
constexpr auto grabbable = static_cast<GrabPriority>(static_cast<int32_t>(GrabPriority::VERY_DANGEROUS) | 256);
constexpr auto ungrabbable = static_cast<GrabPriority>(static_cast<int32_t>(GrabPriority::CANT_GRAB) | 256);

struct PowerNodes : PowerRoom {
    // Calls the node's interaction handler directly, so no tentacle has to reach the plug. Without
    // a given monster node it uses the room creature's own.
    void Grab(PowerNode& node, Objects::MonsterNode* by = nullptr)
    {
        node._Interactive_OnStartInteraction(by ? by : Node(), &node.PlugBody());
    }
    // Steps until the condition holds; the steps it took (most + 1 when it never did).
    template <class Condition>
    int StepUntil(Condition condition, int most)
    {
        // The condition is checked once after each step and never before the first, so the result
        // is at least 1 and a condition may carry checks of its own. With most = 2 a condition
        // that never holds gives 3, which fails an EXPECT_LE against 2.
        for (int i = 1; i <= most; ++i) {
            Step();
            if (condition())
                return i;
        }
        return most + 1;
    }
    static bool Releases(PowerNode& node)
    {
        // Starts false, so a true result can only have been written by the node.
        bool release = false;
        node._Interactive_OnContinueInteraction(nullptr, &node.PlugBody(), Vector2(), release);
        return release;
    }
};

} // namespace

TEST_F(PowerNodes, TheCoverIsAThirtyTwoPixelObstacleOverTheNodeWithTheLookOfItsReinforcement)
{
    const struct {
        bool reinforced;
        int32_t strength, margin;
        bool inward;
        const char* sprite;
    } cases[] = {{false, 1, 0, true, "Objects/power_node_cover"},
                 {true, 2, 8, false, "Objects/power_node_cover_reinforced"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sprite);
        // The 32 px cover is centred on the node: (200, 150) less 16 each way gives its start at
        // (184, 134). The plug sits off centre by (-5, 8), at (195, 158).
        PowerNode& node = MakeNode(c.reinforced, 1, 1, 0.2f, Vector2(200, 150));
        const Objects::Obstacle& cover = *node.Cover();
        EXPECT_EQ(cover.strength, c.strength);
        EXPECT_EQ(cover.width, 32);
        EXPECT_EQ(cover.height, 32);
        EXPECT_EQ(cover.startPosition, Vector2(184, 134));
        EXPECT_EQ(cover.config->marginSizeX, c.margin);
        EXPECT_EQ(cover.config->marginIsInward, c.inward);
        EXPECT_EQ(cover.config->spriteNormal, c.sprite);
        EXPECT_EQ(cover.config->spriteDamaged, std::string(c.sprite) + "_damaged");
        EXPECT_EQ(cover.config->spriteDemolished, std::string(c.sprite) + "_demolished");
        EXPECT_FALSE(node.isExposed);
        EXPECT_FALSE(node.PlugBody().IsActive()) << "the plug waits behind the cover";
        EXPECT_EQ(node.PlugBody().center->Position(), Vector2(195, 158));
    }
}

TEST_F(PowerNodes, InitOutputSetsTheOutputAndTheStoredChargeAndTheInputIsApart)
{
    // MakeNode takes the input before the output. The two differ here so that a swap would show,
    // and the stored charge must follow the output.
    PowerNode& node = MakeNode(false, 0.5f, 0.25f);
    EXPECT_EQ(node.Battery()->Output(), 0.25f);
    EXPECT_EQ(node.Battery()->Input(), 0.5f);
    EXPECT_EQ(node.batteryCharge, 0.25f);
    EXPECT_EQ(node.get_CircuitNode(), node.Battery());
}

TEST_F(PowerNodes, TearingTheCoverOffExposesThePlugAndLaterEventsAreNotHeard)
{
    PowerNode& node = MakeNode();
    node.Cover()->TearOff(node.position, true);
    EXPECT_TRUE(node.isExposed);
    EXPECT_TRUE(node.PlugBody().IsActive());
    // Switched off by hand so that a second reaction to OnDestroy would show as the plug becoming
    // active again.
    node.PlugBody().Deactivate();
    node.Cover()->OnDestroy.Raise();
    EXPECT_FALSE(node.PlugBody().IsActive()) << "unhooked after the first";
}

TEST_F(PowerNodes, AFullBatteryRefillsTheCreatureDrainsOverASecondPausesAndRechargesToExactlyOne)
{
    PowerNode& node = MakeNode(false, 1, 1, 0.5f);
    node.SetExposed();
    Step();
    EXPECT_EQ(node.PlugBody().grabImportance, grabbable);
    // Below the maximum, so the refill can be seen.
    creature->SkillLevels()->charge = 3;
    Grab(node);
    EXPECT_EQ(creature->SkillLevels()->charge, MaxCharge());
    EXPECT_TRUE(node.isDraining);
    EXPECT_EQ(node.ChargingMonster(), creature);
    EXPECT_FALSE(Releases(node)) << "held while it drains";

    // A set of frames, so several discharges in one step count once.
    std::set<uint64_t> shocks;
    float last = 1;
    const uint64_t start = world.host.frame;
    // 59 steps fall; at the 60th the second is over.
    for (int i = 0; i < 60; ++i) {
        const size_t before = world.discharges.size();
        Step();
        if (world.discharges.size() > before)
            shocks.insert(world.host.frame);
        if (i < 59) {
            // After step i + 1 the output is 1 - (i + 1) / 60: 59/60 after the first step and
            // 1/60, about 0.017, after the 59th. The 60th step must leave that remainder alone,
            // which is why the output is not yet exactly 0 during the pause.
            EXPECT_LT(node.Battery()->Output(), last) << i;
            EXPECT_NEAR(node.Battery()->Output(), 1.0f - (i + 1) / 60.0f, 1e-4f) << i;
        } else {
            EXPECT_EQ(node.Battery()->Output(), last);
        }
        last = node.Battery()->Output();
        EXPECT_EQ(node.PlugBody().grabImportance, ungrabbable);
    }
    EXPECT_LT(last, 0.02f) << "wired devices see it off";
    EXPECT_TRUE(Releases(node));
    std::set<uint64_t> expected;
    // Frames start + 1 to start + 59 are the draining steps. The 60th is left out because the
    // drain is over by then. A frame divisible by both 17 and 23 still counts once.
    for (uint64_t f = start + 1; f < start + 60; ++f)
        if (f % 17 == 0 || f % 23 == 0)
            expected.insert(f);
    EXPECT_EQ(shocks, expected) << "the step counter's multiples of 17 and 23";
    ASSERT_FALSE(world.discharges.empty());
    const auto& bolt = world.discharges.back();
    EXPECT_EQ(bolt.position, node.position + PowerNode::plugOffset);
    EXPECT_EQ(bolt.length, 60);
    EXPECT_EQ(bolt.life, 1.0f);
    EXPECT_EQ(bolt.shake, 1.0f);

    // The pause: 2 s after the last drain step (119 steps on) nothing moves.
    Step(118);
    // This is step 178 after the grab, 60 from the loop and 118 here, and the node still counts as
    // draining. The next check allows the end at step 179 or 180.
    EXPECT_TRUE(node.isDraining);
    EXPECT_EQ(node.Battery()->Output(), last);
    EXPECT_LE(StepUntil([&] { return !node.isDraining; }, 2), 2);
    // The small remainder from the drain is dropped when the pause ends, so charging starts from
    // exactly 0.
    EXPECT_EQ(node.Battery()->Output(), 0.0f);
    EXPECT_EQ(node.batteryCharge, 0.0f);
    EXPECT_EQ(node.DoorAnimation().target, 1.0f) << "the shutter closes";
    EXPECT_EQ(node.ChargingMonster(), nullptr);
    ASSERT_NE(node.ChargeSource(), nullptr);
    EXPECT_TRUE(node.ChargeSource()->IsPlaying());
    EXPECT_NE(node.ChargeParamIndex(), -1);

    // 0.5 a second: two seconds to full, the output held at 0 behind the closed shutter.
    Step(60);
    // 60 steps at 0.5 / 60 each give 0.5, and the other half takes 60 more. The wait below
    // compares with exactly 1, so the charge has to be clamped there: a sum that stepped past 1
    // would never match.
    EXPECT_NEAR(node.batteryCharge, 0.5f, 1e-4f);
    EXPECT_EQ(node.Battery()->Output(), 0.0f);
    EXPECT_NEAR(StepUntil([&] { return node.batteryCharge == 1.0f; }, 70), 60, 1);
    // The step that fills the charge leaves the shutter shut. Opening it and starting the output
    // ramp belong to the next step, so the first output seen is 1/60.
    EXPECT_EQ(node.DoorAnimation().target, 1.0f);
    Step();
    EXPECT_EQ(node.DoorAnimation().target, 0.0f) << "full: the shutter opens";
    EXPECT_NEAR(node.Battery()->Output(), 1.0f / 60.0f, 1e-6f);
    // The condition also checks every step of the ramp: the stored charge is full, but the plug
    // must stay ungrabbable until the output is full too. One sixtieth is already in, which leaves
    // about 59 steps.
    const int ramp = StepUntil(
        [&] {
            if (node.Battery()->Output() < 1.0f) {
                EXPECT_EQ(node.PlugBody().grabImportance, ungrabbable);
            }
            return node.Battery()->Output() >= 1.0f;
        },
        70);
    EXPECT_NEAR(ramp, 59, 1) << "a second of ramp";
    EXPECT_EQ(node.Battery()->Output(), 1.0f) << "clamped to exactly 1";
    EXPECT_EQ(node.PlugBody().grabImportance, grabbable);
}

TEST_F(PowerNodes, AGrabBelowFullOrWhileAnotherCreatureChargesDoesNothing)
{
    // Just short of full, to show that the grab needs a full battery and not a nearly full one.
    PowerNode& node = MakeNode(false, 1, 0.999f);
    node.SetExposed();
    creature->SkillLevels()->charge = 3;
    Grab(node);
    EXPECT_EQ(creature->SkillLevels()->charge, 3);
    EXPECT_FALSE(node.isDraining);
    EXPECT_TRUE(Releases(node)) << "the tentacle lets go at once";

    PowerNode& full = MakeNode(false, 1, 1, 0.2f, Vector2(300, 150));
    full.SetExposed();
    Grab(full);
    Step(10);
    CreatureTesting::Creature& other = world.Players().SpawnMonster(3, Vector2(150, 200), false);
    // Ten steps of drain have lowered the output. Putting it back to 1 removes that reason for a
    // refusal, so only the creature already charging can stop the second grab.
    full.Battery()->SetOutput(1.0f);
    Grab(full, other.tmpRoot);
    EXPECT_EQ(full.ChargingMonster(), creature);
    // The ten steps before the second grab make 10/60, about 0.167. A restarted drain would show
    // 0.
    EXPECT_NEAR(full.DischargeTime().Progress(), 10.0f / 60.0f, 1e-3f) << "not restarted";
}

TEST_F(PowerNodes, TheDrainStopsAtOnceWhenTheCreatureDiesAndThePauseStartsThere)
{
    PowerNode& node = MakeNode();
    node.SetExposed();
    Grab(node);
    Step(20);
    // After 20 steps about two thirds is left. The value must freeze here, not fall to 0, until
    // the pause has passed.
    const float at = node.Battery()->Output();
    creature->isDead = true;
    Step();
    EXPECT_EQ(node.Battery()->Output(), at);
    EXPECT_TRUE(node.isDraining);
    // With the step above, 119 steps have passed since the last drain step and the node still
    // counts as draining. The end may come one or two steps later.
    Step(118);
    EXPECT_TRUE(node.isDraining);
    EXPECT_LE(StepUntil([&] { return !node.isDraining; }, 2), 2) << "2 s after the last drain step";
    EXPECT_EQ(node.Battery()->Output(), 0.0f);
}

TEST_F(PowerNodes, WithTheInputOffTheDrainedBatteryStaysEmptyBehindItsClosedShutter)
{
    PowerNode& node = MakeNode();
    node.SetExposed();
    Grab(node);
    // The drain and its pause take about 180 steps, so 200 is enough, and a node that never
    // finishes gives 201.
    ASSERT_LE(StepUntil([&] { return !node.isDraining; }, 200), 200);
    // Cut only after the drain has ended, so what is tested is the recharge and not the drain.
    node.Battery()->SetInput(0);
    // Ten seconds at 60 steps a second. Even 0.2 a second, a speed other tests here use, would
    // fill the battery in five.
    Step(600);
    EXPECT_EQ(node.batteryCharge, 0.0f);
    EXPECT_EQ(node.Battery()->Output(), 0.0f);
    EXPECT_EQ(node.DoorAnimation().target, 1.0f);
    EXPECT_EQ(node.PlugBody().grabImportance, ungrabbable);
}

TEST(PowerNodeDrawing, TheShutterSlidesBySmoothedDoorAndTheRampFlashes)
{
    // This test has no room fixture around it, so it builds the lookup tables itself before asking
    // for a smoothed offset.
    Engine::EngineMath::InitLookupTables();
    // 1 is the closed shutter with no offset, 0 the open one slid its full 32 px, and halfway
    // gives 16.
    EXPECT_NEAR(PowerNode::DoorOffset(1.0f), 0.0f, 0.01f);
    EXPECT_NEAR(PowerNode::DoorOffset(0.0f), 32.0f, 0.01f);
    EXPECT_NEAR(PowerNode::DoorOffset(0.5f), 16.0f, 0.1f);
    const struct {
        float charge, output, flash;
    } cases[] = {{1, 0.25f, 1.0f}, {1, 0.5f, 2.0f}, {1, 0.75f, 1.5f}, {1, 1, 1}, {0.5f, 0.25f, 1}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(PowerNode::FlashFactor(c.charge, c.output), c.flash) << c.charge << " " << c.output;
}

TEST_F(PowerNodes, TheLampsLightByTheChargeFromRedToYellowAndCyanWhenFull)
{
    PowerNode& node = MakeNode(false, 1, 0.3f);
    // The charge alone decides how many lamps light and how far their colour has moved, here 0.3
    // of the way. The third lamp must differ, so the colour is not spread over all of them.
    node.batteryCharge = 0.3f;
    node.Draw();
    // ceil(0.3 * 4) = 2 lamps take the colour between red and yellow.
    const Framework::Color expected = Framework::Color::Lerp(PowerNode::drainedColor, PowerNode::almostChargedColor, 0.3f);
    ASSERT_TRUE(node.BatteryLights()[0].has_value());
    EXPECT_EQ(node.BatteryLights()[0]->color, expected);
    EXPECT_EQ(node.BatteryLights()[1]->color, expected);
    EXPECT_NE(node.BatteryLights()[2]->color, expected);
    node.batteryCharge = 1;
    // Charge and output are both full, as they are once the ramp has ended.
    node.Battery()->SetOutput(1);
    node.Draw();
    EXPECT_EQ(node.BatteryLights()[3]->color, PowerNode::chargedColor);
}

// ---- Records ----

namespace {

// Adds saving to the node fixture. The types are registered before the cache is initialised from
// their list, and only then can a table be built on it.
struct PowerNodeSaves : PowerNodes {
    Saves::DataModelCache cache;
    void SetUp() override
    {
        PowerNodes::SetUp();
        Objects::RegisterMechanismSavedTypes();
        Objects::RegisterObstacleSavedTypes();
        Logic::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    Saves::DataInstances RoundTrip(const Saves::DataInstances& table)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
        read.Provide<Objects::IMechanismWorld>(&mech);
        // The cover is saved with its node and is an obstacle, so reading needs the obstacle world
        // beside the mechanism world. Both are provided before anything is loaded.
        read.Provide<Objects::IObstacleWorld>(&mech.obstacles);
        read.InitializeRead(nullptr);
        return read;
    }
};

} // namespace

TEST(PowerNodeRecords, TheRecordsHoldTheirMembersInOrder)
{
    std::vector<std::string> names;
    for (const auto* field : Reflection::TypeOf<PowerNode::Data>()->Fields())
        names.emplace_back(field->Name());
    // ElementsAre checks the order and the count as well as the names, so adding, moving or
    // renaming a saved field fails here.
    EXPECT_THAT(names, ::testing::ElementsAre("chamber", "position", "cover", "battery", "chargingSpeed",
                                              "batteryCharge", "isDraining", "isExposed", "chargingMonster",
                                              "dischargeTime", "sparkTime", "drainDelayTime", "doorAnimation"));
    std::vector<std::string> system;
    for (const auto* field : Reflection::TypeOf<Objects::PowerNodeSystem::Data>()->Fields())
        system.emplace_back(field->Name());
    EXPECT_THAT(system, ::testing::ElementsAre("mainOrder", "entities"));
    Objects::RegisterMechanismSavedTypes();
    // Once registered, none of these types may still be listed as pending.
    for (const std::string_view pending : Saves::SavedTypes::Pending())
        for (const char* mine : {"PowerNode", "PowerNodeSystem", "PowerSwitch", "PowerSwitchSystem", "Turbine",
                                 "TurbineSystem"})
            EXPECT_NE(pending, mine);
}

TEST_F(PowerNodeSaves, ANodeMidChargeComesBackWithItsChargeShutterAndTimers)
{
    PowerNode& node = MakeNode(true, 1, 1, 0.5f);
    node.Cover()->TearOff(node.position, true);
    Grab(node);
    // Past the drain and the pause and about 30 steps into the recharge: roughly a quarter full at
    // 0.5 a second, with the shutter told to close and the output at 0.
    Step(61 + 120 + 30);
    ASSERT_FALSE(node.isDraining);
    for (int i = 0; i < 10; ++i)
        node.Draw();
    Objects::PowerNodeSystem system;
    system.Add(static_cast<Engine::GameObject&>(node));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<Objects::PowerNodeSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    const PowerNode& b = *back->entities[0];
    EXPECT_NE(&b, &node);
    EXPECT_EQ(b.position, node.position);
    EXPECT_EQ(b.chargingSpeed, 0.5f);
    // Compared exactly: the stored charge must survive saving without rounding. The output is
    // checked apart from it, since the two differ during a recharge.
    EXPECT_EQ(b.batteryCharge, node.batteryCharge);
    EXPECT_EQ(b.Battery()->Output(), 0.0f);
    EXPECT_EQ(b.DoorAnimation().current, node.DoorAnimation().current);
    EXPECT_EQ(b.DoorAnimation().target, 1.0f);
    // The pause was over before saving, so its timer must come back finished. Otherwise the
    // restored node could wait again.
    EXPECT_NEAR(b.DrainDelayTime().Progress(), 1.0f, 1e-6f);
    EXPECT_TRUE(b.isExposed) << "its cover came back torn off";
    EXPECT_TRUE(b.PlugBody().IsActive());
    ASSERT_NE(b.Cover(), nullptr);
    EXPECT_TRUE(b.Cover()->IsTornOff());
    EXPECT_EQ(b.Cover()->strength, 2);
    EXPECT_EQ(back->mainOrder, Zividuz::Scene::ObjectTypeOrder::POWER_NODE);
}

TEST_F(PowerNodeSaves, ANodeWhoseCoverWasTornOffStartsExposedWithoutHearingItAgain)
{
    PowerNode& node = MakeNode();
    node.Cover()->TearOff(node.position, false);
    node.isExposed = false; // the restore reads the cover, not the flag
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&node), 1);
    // Counted after the original tear-off, so anything added beyond this comes from the restore.
    const size_t sparks = mech.obstacles.added.size();
    Saves::DataInstances read = RoundTrip(table);
    auto* back = read.Load<PowerNode>(1);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->isExposed);
    EXPECT_TRUE(back->PlugBody().IsActive());
    EXPECT_EQ(mech.obstacles.added.size(), sparks) << "no tear-off played again";
    // The same probe as in the tear-off test: with the plug off, a restored node still hooked to
    // its cover would switch it on again.
    back->PlugBody().Deactivate();
    back->Cover()->OnDestroy.Raise();
    EXPECT_FALSE(back->PlugBody().IsActive()) << "no longer listening";
}
