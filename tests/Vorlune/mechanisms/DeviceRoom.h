#pragma once
// Plain doors, block doors, flood gates and glass walls in the headless creature room over the
// mechanisms' world: made as the level's creators make them, stepped after each game step, and
// a creature whose dash or vortex can be switched on and whose nodes can strike a body.
#include "MechanismWorld.h"

#include "engine/objects/Owned.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/BlockDoor.h"
#include "gameplay/objects/mechanisms/FloodGate.h"
#include "gameplay/objects/mechanisms/GlassWall.h"
#include "gameplay/objects/mechanisms/PlainDoor.h"
#include "gameplay/objects/skills/DashSkill.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"

#include <gtest/gtest.h>

#include <vector>

namespace MechanismTesting {

using Objects::BlockDoor;
using Objects::FloodGate;
using Objects::FloodGateMode;
using Objects::GlassWall;
using Objects::PlainDoor;

struct DeviceRoom : ::testing::Test {
    CreatureWorld world;
    MechanismWorld mech{world};
    // Declared after the world: they go first, with their bodies.
    std::vector<Engine::Owned<PlainDoor>> doors;
    std::vector<Engine::Owned<BlockDoor>> blockDoors;
    std::vector<Engine::Owned<FloodGate>> gates;
    std::vector<Engine::Owned<GlassWall>> walls;
    Objects::Zividuz* creature = nullptr;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }

    // As the level's creator: Initialize, then the reader's flags.
    PlainDoor& Door(int32_t strength = 1, Vector2 at = Vector2(300, 176), bool left = false, bool opened = false,
                    bool locked = false)
    {
        doors.push_back(Engine::MakeOwned<PlainDoor>());
        PlainDoor& door = *doors.back();
        door.Initialize(mech, nullptr, at, strength, left);
        door.isOpened = opened;
        door.isLocked = locked && strength >= 2;
        door.isLockedForAI = locked && strength <= 1;
        return door;
    }
    BlockDoor& Blocks(Vector2 at, int32_t width, int32_t height, bool on = false)
    {
        blockDoors.push_back(Engine::MakeOwned<BlockDoor>());
        return blockDoors.back()->Initialize(mech, at, width, height, on);
    }
    FloodGate& Gate(FloodGateMode mode = FloodGateMode::HORIZONTAL, bool opened = false, Vector2 at = Vector2(240, 160))
    {
        gates.push_back(Engine::MakeOwned<FloodGate>());
        return gates.back()->Initialize(mech, nullptr, at, mode, opened);
    }
    GlassWall& Wall(Vector2 leftTop, Vector2 rightBottom, bool reinforced = false)
    {
        walls.push_back(Engine::MakeOwned<GlassWall>());
        return walls.back()->Initialize(mech, leftTop, rightBottom, reinforced);
    }

    // A game step, then the devices' own step, as the level's update pass runs them.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            for (auto& wall : walls)
                wall->Update();
            for (auto& blocks : blockDoors)
                blocks->Update();
            for (auto& door : doors)
                door->Update();
            for (auto& gate : gates)
                gate->Update();
        }
    }

    // An enforcer away from everything, with its dash at level and no controller.
    Objects::Zividuz& Creature(int32_t dashLevel = 0, int32_t vortexLevel = 0)
    {
        creature = &world.Players().SpawnMonster(Objects::MonsterClass::ENFORCER, Vector2(120, 200), false);
        creature->squeezing->current = creature->squeezing->target = 0;
        creature->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::DASH)] = dashLevel;
        creature->SkillLevels()->skillLevels[static_cast<int>(Objects::SkillUpgradeType::TENTACLE_VORTEX)] = vortexLevel;
        world.Step(20);
        creature->SetController(nullptr);
        world.Settle();
        return *creature;
    }
    void Dashing(bool on)
    {
        auto* dash = creature->ClassSkills().GetSkillByType<Objects::DashSkill>(Objects::SkillUpgradeType::DASH);
        ASSERT_NE(dash, nullptr);
        dash->dashCharge = on ? Objects::DashSkill::attackDashCharge : -1;
        dash->dashEndTime = on ? world.clock.time + 100 : 0;
    }
    // The creature's first node strikes the body at the relative speed.
    void Strike(Zividuz::Physics::Bodies::SinglePointBody& body, Vector2 velocity)
    {
        body.EmitCollisionEvent(Zividuz::Physics::BodyCollision(&body, &creature->allNodes[0]->Body(), velocity, Vector2()));
    }
    std::vector<std::string> ShotPaths() const
    {
        std::vector<std::string> paths;
        for (const AIShot& shot : mech.ai.shots)
            paths.push_back(shot.path);
        return paths;
    }
};

} // namespace MechanismTesting
