// The block door: its lie from the rectangle, the gate it switches, the sound of each change
// and the frames of its transition.
#include "DeviceRoom.h"

#include "gameplay/logic/Nodes.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace MechanismTesting;
using ::testing::ElementsAre;

namespace {

using BlockDoors = DeviceRoom;

// Builds block doors in the device room, switches their state node and reads back the gate's
// bodies, the recorded sounds and the animation. A new state takes effect in the door's Update,
// which Step runs after the world's own step, so each test sets the node first and steps before it
// looks. AllActive and NoneActive check the gate body by body; AllActive also refuses a gate with
// no bodies.
bool AllActive(const Objects::Components::GateBodies& gate)
{
    for (int32_t i = 0; i < gate.Count(); ++i)
        if (!gate[i].isActive)
            return false;
    return gate.Count() > 0;
}

// Not the plain opposite of AllActive: a gate with only some bodies active fails both, and an
// empty one passes here.
bool NoneActive(const Objects::Components::GateBodies& gate)
{
    for (int32_t i = 0; i < gate.Count(); ++i)
        if (gate[i].isActive)
            return false;
    return true;
}

} // namespace

TEST_F(BlockDoors, TheRectangleDecidesTheLieASquareOneStandingUp)
{
    const Zividuz::Graphics::Sprite& s = world.Sprites("Objects/block_door")[0];
    BlockDoor& square = Blocks(Vector2(100, 100), 64, 64);
    EXPECT_EQ(square.width, 32) << "square counts as vertical";
    EXPECT_EQ(square.height, 64);
    EXPECT_EQ(square.direction, Vector2(0, -1));
    EXPECT_EQ(square.tilePosition, Vector2(100 + s.Height() / 2, 164)) << "the chain grows up from the bottom";
    // The sprite's width runs along the chain and its height across it, hence Width() in the tile
    // count and half of Height() in the position.
    EXPECT_EQ(square.tile, 64 / s.Width());
    BlockDoor& flat = Blocks(Vector2(200, 40), 96, 10);
    EXPECT_EQ(flat.height, 32);
    EXPECT_EQ(flat.width, 96);
    EXPECT_EQ(flat.direction, Vector2(1, 0));
    EXPECT_EQ(flat.tilePosition, Vector2(200, 40 + s.Height() / 2));
    // The 96 by 32 door has 6 by 2 bodies, one for every 16 units each way.
    EXPECT_EQ(flat.Gate().BodiesX() * flat.Gate().BodiesY(), 6 * 2);
}

TEST_F(BlockDoors, EachChangeSwitchesTheGateWithOneSoundAndAChangeAndBackMakesNone)
{
    BlockDoor& door = Blocks(Vector2(100, 100), 32, 64);
    EXPECT_TRUE(door.IsGateActive());
    EXPECT_TRUE(AllActive(door.Gate()));
    door.StateNode()->SetState(1);
    Step();
    EXPECT_FALSE(door.IsGateActive());
    EXPECT_TRUE(NoneActive(door.Gate()));
    EXPECT_EQ(door.Animation().target, 1.0f);
    ASSERT_EQ(mech.plain.size(), 1u);
    EXPECT_EQ(mech.plain[0].path, "sounds/doors/block_door_deactivate");
    EXPECT_EQ(mech.plain[0].position, Vector2(100, 100));
    EXPECT_EQ(mech.plain[0].volume, 1.0f);
    EXPECT_TRUE(mech.ai.shots.empty()) << "the AI hears nothing";
    door.StateNode()->SetState(0);
    Step();
    EXPECT_TRUE(AllActive(door.Gate()));
    EXPECT_EQ(mech.plain.back().path, "sounds/doors/block_door_activate");
    // Both changes come before the step, so Update finds the state it already knew and adds no
    // third sound.
    door.StateNode()->SetState(1);
    door.StateNode()->SetState(0);
    Step();
    EXPECT_EQ(mech.plain.size(), 2u) << "a change and back within one step";
    EXPECT_EQ(door.Animation().target, 0.0f);

    // No step follows: the starting state sets the gate and the end of the animation at once,
    // without a transition.
    BlockDoor& open = Blocks(Vector2(300, 100), 32, 64, true);
    EXPECT_FALSE(open.IsGateActive()) << "built with its state on";
    EXPECT_TRUE(NoneActive(open.Gate()));
    EXPECT_EQ(open.Animation().current, 1.0f);
}

TEST_F(BlockDoors, TheTransitionRunsInTheDrawPassAndNeverPassesTheLastFrame)
{
    BlockDoor& door = Blocks(Vector2(100, 100), 32, 64);
    const int32_t n = world.Sprites("Objects/block_door").Count();
    ASSERT_GE(n, 4);
    EXPECT_EQ(door.FrameIndex(), 0) << "the blocks stand";
    door.StateNode()->SetState(1);
    Step();
    EXPECT_EQ(door.Animation().current, 0.0f) << "the step does not advance it";
    // Set by hand in place of the draw pass. With 4 frames, 0.5 gives frame 2, while 1.0 would
    // give 4 and is held at 3.
    door.Animation().current = 1.0f;
    EXPECT_EQ(door.FrameIndex(), n - 1);
    door.Animation().current = 0.5f;
    EXPECT_EQ(door.FrameIndex(), n / 2);
}
