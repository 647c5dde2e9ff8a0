/*
 * Tests a point steered by the keyboard that a camera can follow. Hold feeds key events through
 * SDL and stores the resulting keyboard state in the snapshot, which the floater reads in Update.
 * Update keeps the position from before the step as the old one, and the camera's position is
 * interpolated between the two. So a test sets a position, holds keys, updates, and then compares.
 */
#include "InputEventsFixture.h"
#include "Keyboard.h"
#include "engine/objects/Interface.h"
#include "gameplay/FreeFloater.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Zividuz::Gameplay;
using Framework::Vector2;
using Zividuz::Engine::AABB;
using Zividuz::Engine::Interface;

namespace {

// The floater reads a snapshot that the test takes after feeding SDL key events, as the game's
// input reader does each step.
class FreeFloaterTest : public InputEventsFixture {
protected:
    // The floater is disposed before the base fixture takes down what it set up.
    void TearDown() override
    {
        floater.Dispose();
        InputEventsFixture::TearDown();
    }
    static void Key(SDL_Keycode sym, bool down)
    {
        Push(InputEventsFixture::Key(down ? SDL_KEYDOWN : SDL_KEYUP, sym, SDL_GetScancodeFromKey(sym)));
        Pump();
    }
    // Starts from a keyboard with no key down, so keys of an earlier case don't carry over. The
    // floater sees the new keys once the snapshot is replaced at the end.
    void Hold(const std::vector<SDL_Keycode>& keys)
    {
        Framework::Keyboard::Reset();
        for (SDL_Keycode k : keys)
            Key(k, true);
        snapshot = Framework::Keyboard::GetState();
    }

    // Declared before the floater, which is built with it and goes on reading it.
    Framework::KeyboardState snapshot;
    FreeFloater floater{snapshot};
};

} // namespace

TEST_F(FreeFloaterTest, DirectionKeysMoveByTheStepThatShiftAndControlChoose)
{
    // The plain step is 4 and y grows downwards, so W gives -4. Shift doubles the step and Control
    // halves it; together they give 4 * 2 / 2 = 4. A second Control key changes nothing, and
    // opposite keys cancel per axis.
    const struct {
        const char* name;
        std::vector<SDL_Keycode> keys;
        Vector2 move;
    } cases[] = {
        {"nothing", {}, {0, 0}},
        {"A", {SDLK_a}, {-4, 0}},
        {"D", {SDLK_d}, {4, 0}},
        {"W", {SDLK_w}, {0, -4}},
        {"S", {SDLK_s}, {0, 4}},
        {"A and D cancel", {SDLK_a, SDLK_d}, {0, 0}},
        {"W and S cancel", {SDLK_w, SDLK_s, SDLK_d}, {4, 0}},
        {"diagonal", {SDLK_d, SDLK_s}, {4, 4}},
        {"left Shift", {SDLK_LSHIFT, SDLK_a}, {-8, 0}},
        {"right Shift", {SDLK_RSHIFT, SDLK_w}, {0, -8}},
        {"left Control", {SDLK_LCTRL, SDLK_d}, {2, 0}},
        {"right Control", {SDLK_RCTRL, SDLK_s}, {0, 2}},
        {"both Controls halve once", {SDLK_LCTRL, SDLK_RCTRL, SDLK_d}, {2, 0}},
        {"Shift and Control", {SDLK_LSHIFT, SDLK_RCTRL, SDLK_d, SDLK_s}, {4, 4}},
        {"modifiers alone", {SDLK_LSHIFT, SDLK_LCTRL}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one floater, so each starts by putting it back.
        floater.SetPosition({100, 50});
        Hold(c.keys);
        floater.Update();
        EXPECT_EQ(floater.oldPosition, Vector2(100, 50));
        EXPECT_EQ(floater.position, Vector2(100, 50) + c.move);
    }
}

TEST_F(FreeFloaterTest, FollowsAsACameraTargetWithItsBoxAroundTheNewPosition)
{
    EXPECT_EQ(floater.interfaces, Interface::FOLLOWABLE);
    EXPECT_TRUE(floater.Is(Interface::FOLLOWABLE));
    // Before a position is set the box is all zeros, not a box of full size around the origin.
    const AABB none = floater.get__Followable_AABB();
    EXPECT_EQ(none.minX, 0.0f);
    EXPECT_EQ(none.minY, 0.0f);
    EXPECT_EQ(none.maxX, 0.0f);
    EXPECT_EQ(none.maxY, 0.0f);

    floater.SetPosition({10, 20});
    // SetPosition moves the old position along, so the camera jumps there instead of gliding from
    // the former place.
    EXPECT_EQ(floater.oldPosition, Vector2(10, 20));
    EXPECT_EQ(floater._Followable_Position(0.5f), Vector2(10, 20));

    Hold({SDLK_LSHIFT, SDLK_d, SDLK_w});
    floater.Update();
    // Shift makes the step 8: right to 10 + 8 = 18 and up to 20 - 8 = 12.
    EXPECT_EQ(floater.position, Vector2(18, 12));
    const AABB box = floater.get__Followable_AABB();
    // The box reaches 16 to each side of the position: 18 - 16 = 2 and 12 - 16 = -4, up to 34 and
    // 28.
    EXPECT_EQ(box.minX, 2.0f);
    EXPECT_EQ(box.minY, -4.0f);
    EXPECT_EQ(box.maxX, 34.0f);
    EXPECT_EQ(box.maxY, 28.0f);
    EXPECT_EQ(floater._Followable_Position(0.0f), Vector2(10, 20));
    // A quarter of the way from old to new: 10 + 0.25 * 8 = 12 and 20 - 0.25 * 8 = 18.
    EXPECT_EQ(floater._Followable_Position(0.25f), Vector2(12, 18));
    EXPECT_EQ(floater._Followable_Position(1.0f), Vector2(18, 12));
    EXPECT_EQ(floater.get__Followable_ChamberPosition(), Vector2(18, 12));
    // The velocity stays zero even though the last step moved the floater by 8 on both axes.
    EXPECT_EQ(floater.get__Followable_Velocity(), Vector2(0, 0));

    // The snapshot is read at each step, not copied at construction.
    Hold({});
    floater.Update();
    // A step without keys still brings the old position up to the current one, so the interpolated
    // position comes to rest.
    EXPECT_EQ(floater.oldPosition, Vector2(18, 12));
    EXPECT_EQ(floater._Followable_Position(0.5f), Vector2(18, 12));
}
