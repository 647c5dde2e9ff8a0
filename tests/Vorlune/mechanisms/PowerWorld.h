/*
 * Gives power device tests a loaded room with a creature and three owning lists for the nodes,
 * switches and turbines they make. SetUp points the devices' sprites at one recording sheet and
 * opens a sprite batch that stays open until TearDown. The Make functions set a device up against
 * the shared mechanism world, keep it in its list and hand back a reference. Step then advances
 * the world before the devices, and StepAndDraw adds a drawn frame after each step, so a test
 * decides whether movement tied to drawing takes place.
 */
#pragma once
// Power devices in the headless creature room over the mechanisms' world: made as the level's
// creators make them and stepped after each game step, with a creature to grab and pull.
#include "MechanismWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "engine/objects/Owned.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/mechanisms/PowerNode.h"
#include "gameplay/objects/mechanisms/PowerSwitch.h"
#include "gameplay/objects/mechanisms/Turbine.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <vector>

namespace MechanismTesting {

using Objects::PowerNode;
using Objects::PowerSwitch;
using Objects::PowerSwitchVariant;
using Objects::Turbine;
namespace Logic = Zividuz::Gameplay::Logic;

struct PowerRoom : ::testing::Test {
    CreatureWorld world;
    // Built on the world above, so it has to be declared after it.
    MechanismWorld mech{world};
    CreatureTesting::Creature* creature = nullptr;
    // Declared after the world: they go first, with their bodies.
    std::vector<Engine::Owned<PowerNode>> nodes;
    std::vector<Engine::Owned<PowerSwitch>> switches;
    std::vector<Engine::Owned<Turbine>> turbines;

    // The devices' sprites draw into one recording sheet.
    Zividuz::Graphics::Testing::RecordingRenderer renderer;
    Zividuz::Graphics::BatchLayerManager layers;
    // Members are built in the order they are declared: the batch needs the renderer and the
    // layers, and the sheet below needs the batch and the page. Reordering them would use members
    // before they exist.
    Zividuz::Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Zividuz::Graphics::Testing::FakeTextureAsset page{256, 256};
    Zividuz::Graphics::FastSpriteBatch::SpriteSheet& sheet =
        fastSprites.GetSpriteSheet(page, Zividuz::Graphics::BatchSpriteUse::DISPLAYED);

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // The world's player manager made the creature; the fixture keeps just its address and
        // does not own it.
        creature = &world.Players().SpawnMonster(3, Vector2(100, 200), false);
        world.Step(2);
        world.Settle();
        // A sprite that a device starts to draw has to be added to this list, or it will not be
        // pointed at the recording sheet.
        for (const char* name :
             {"Objects/power_node", "Objects/power_node_charging_bar", "Objects/power_node_fully_charged",
              "Objects/power_node_light", "Objects/power_node_door_left", "Objects/power_node_door_right",
              "Objects/switch_background", "Objects/switch_light_on", "Objects/switch_light_off",
              "Objects/switch_handle", "Objects/switch_background_lever", "Objects/switch_lever_light_on",
              "Objects/switch_lever_light_off", "Objects/switch_lever", "Objects/switch_background_detonator",
              "Objects/switch_detonator", "Objects/turbine_rotor_hub", "Objects/turbine_rotor_blade",
              "Objects/turbine_rotor_blade_tip", "Objects/turbine_rotor_blur"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        // Opened once for the whole test, which lets StepAndDraw draw any number of frames into
        // the same batch.
        layers.BeginLayer(Zividuz::Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override { fastSprites.End(); }

    PowerNode& MakeNode(bool reinforced = false, float input = 1, float output = 1, float speed = 0.2f,
                        Vector2 at = Vector2(200, 150))
    {
        nodes.push_back(Engine::MakeOwned<PowerNode>());
        nodes.back()->Initialize(mech, nullptr, at, input, output, speed, reinforced);
        return *nodes.back();
    }
    // The defaults give a one-shot slide that is off and untimed, with a 0.5 s cooldown. The
    // timeout of 5 is passed on even when the switch is not timed.
    PowerSwitch& MakeSwitch(PowerSwitchVariant variant = PowerSwitchVariant::SLIDE, bool on = false,
                            bool timed = false, float timeout = 5, bool toggle = false, float cooldown = 0.5f,
                            int32_t soundVariant = 0, Vector2 at = Vector2(260, 170))
    {
        switches.push_back(Engine::MakeOwned<PowerSwitch>());
        // The order differs from this function's own parameters: the position moves to the front
        // and the sound variant comes before the look. The true ahead of the cooldown is fixed and
        // not open to callers.
        switches.back()->Initialize(mech, at, on, timed, timeout, soundVariant, variant, toggle, true, cooldown);
        return *switches.back();
    }
    // The height comes last, after the position, although it forms one size with the width. The
    // direction is fixed at (1, 0).
    Turbine& MakeTurbine(float width = 112, bool on = true, Vector2 at = Vector2(300, 120), float height = 32)
    {
        turbines.push_back(Engine::MakeOwned<Turbine>());
        turbines.back()->Initialize(mech, at, Vector2(width, height), Vector2(1, 0), on);
        return *turbines.back();
    }
    // A game step, then the devices' own step, as the level's update pass runs them.
    void Step(int n = 1)
    {
        // Every device made so far in the test moves on, not just the one under test. The tests
        // count 60 of these steps to a second.
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            for (auto& node : nodes)
                node->Update();
            for (auto& s : switches)
                s->Update();
            for (auto& t : turbines)
                t->Update();
        }
    }
    // A step followed by a drawn frame (the switch's grip and the node's shutter move there).
    void StepAndDraw(int n = 1)
    {
        // Steps one at a time so that each gets its own frame; Step(n) followed by one draw would
        // move the grip for a single frame.
        for (int i = 0; i < n; ++i) {
            Step();
            for (auto& node : nodes)
                node->Draw();
            for (auto& s : switches)
                s->Draw();
            for (auto& t : turbines)
                t->Draw();
        }
    }
    // Read from the creature on each call, so a test does not hold on to an old root.
    Objects::MonsterNode* Node() const { return creature->tmpRoot; }
    int32_t MaxCharge() const { return creature->SkillLevels()->MaxCharge(); }
};

} // namespace MechanismTesting
