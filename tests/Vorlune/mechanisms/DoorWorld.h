#pragma once
// Doors in the headless creature room over the mechanisms' world: made as the level's creator
// makes them, stepped after each game step, and a probe wired to a door's "operating".
#include "MechanismWorld.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/objects/Owned.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/mechanisms/Door.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace MechanismTesting {

using Objects::Door;
using Objects::DoorMode;
using Objects::DoorSystem;
namespace Logic = Zividuz::Gameplay::Logic;

struct DoorRoom : ::testing::Test {
    CreatureWorld world;
    MechanismWorld mech{world};
    // Declared after the world: they go first, with their bodies and motor.
    std::vector<Engine::Owned<Door>> doors;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }

    Door& Make(DoorMode mode = DoorMode::CLOSE_TO_CEILING, bool opened = false, float opening = 1.0f,
               float closing = 1.0f, Vector2 at = Vector2(300, 176))
    {
        doors.push_back(Engine::MakeOwned<Door>());
        doors.back()->Initialize(mech, nullptr, at, mode, opened, opening, closing);
        return *doors.back();
    }
    // A game step, then the doors' own step, as the level's update pass runs them.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            for (auto& door : doors)
                door->Update();
        }
    }
    static Vector2 BodiesOffset(const Door& door)
    {
        const Objects::Components::GateBodies& bodies = *door.get_Bodies();
        return bodies[0].center->Position() - door.doorPosition - bodies.Offsets()[0];
    }
    static bool IsIn(const Door& door, const Zividuz::Animation::AnimationState& state)
    {
        return &door.LockAnimation().CurrentState() == &state;
    }
};

} // namespace MechanismTesting
