/*
 * Checks how raw controller input becomes GamePad state. Dead zones and absent pads are tested
 * without SDL; the other tests attach virtual SDL controllers through the fixture. Input reaches a
 * pad in two ways, by setting its virtual joystick or by pushing controller events, and either way
 * the event queue must be pumped before GetState can show it. Vibration runs in the other
 * direction, from GamePad to the device. The last test follows the slots as pads come and go.
 */
#include "GamePad.h"
#include "InputEventsFixture.h"

#include <cmath>
#include <vector>

using namespace Framework;

TEST(GamePad, DeadZonesShapeStickPositions)
{
    struct Case { Vector2 raw; GamePadDeadZone mode; Vector2 expected; };
    // With 0.25 cut off, 0.75 of the travel is left, so a raw 0.625 becomes (0.625 - 0.25) / 0.75
    // = 0.5. An axis exactly on the edge, such as -0.25, gives 0.
    const float dz = 0.25f;
    // Circular mode applies that formula to the length and then scales both axes alike: (0.375,
    // 0.5) × 0.5 / 0.625 is (0.3, 0.4). Mode None cuts nothing but still limits each axis to the
    // range -1 to 1, so its result can be longer than 1.
    const Case cases[] = {
        // Independent axes cut each axis alone and rescale the rest of its travel.
        {{0.2f, 0.625f}, GamePadDeadZone::IndependentAxes, {0.0f, 0.5f}},
        {{-1.0f, -0.25f}, GamePadDeadZone::IndependentAxes, {-1.0f, 0.0f}},
        // Circular cuts by length: (0.2, 0.2) is inside although neither axis alone is small...
        {{0.2f, 0.1f}, GamePadDeadZone::Circular, {0.0f, 0.0f}},
        // ...and (0.375, 0.5) of length 0.625 keeps its direction at length 0.5.
        {{0.375f, 0.5f}, GamePadDeadZone::Circular, {0.3f, 0.4f}},
        // Beyond the rim the length is 1.
        {{1.2f, 1.6f}, GamePadDeadZone::Circular, {0.6f, 0.8f}},
        {{1.5f, -2.0f}, GamePadDeadZone::None, {1.0f, -1.0f}},
        {{0.1f, 0.0f}, GamePadDeadZone::None, {0.1f, 0.0f}},
    };
    for (const Case& c : cases) {
        const Vector2 v = GamePad::ApplyDeadZone(c.raw, dz, c.mode);
        EXPECT_NEAR(v.X, c.expected.X, 1e-6f) << c.raw.X << "," << c.raw.Y;
        EXPECT_NEAR(v.Y, c.expected.Y, 1e-6f) << c.raw.X << "," << c.raw.Y;
    }
}

TEST(GamePad, AbsentPadsReadAsDisconnected)
{
    // Index 0 is a valid slot with no pad in it, while -1, MaxCount and 100 lie outside the slots.
    // All must give the same quiet answer, so callers need not check the index first.
    for (int index : {-1, 0, GamePad::MaxCount, 100}) {
        EXPECT_FALSE(GamePad::GetState(index).IsConnected);
        EXPECT_FALSE(GamePad::GetCapabilities(index).IsConnected);
        EXPECT_FALSE(GamePad::SetVibration(index, 1.0f, 1.0f));
    }
}

namespace {

// Virtual SDL game controllers attached and detached by the test.
class GamePadTest : public InputEventsFixture {
protected:
    // Sets inputs of the virtual device through its joystick, the way its driver would.
    static void SetInputs(SDL_JoystickID id, std::initializer_list<SDL_GameControllerButton> buttons,
                          std::initializer_list<std::pair<SDL_GameControllerAxis, Sint16>> axes)
    {
        // SDL finds a joystick by instance ID only while it is open, so the pad must have been
        // attached and opened before this call.
        SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
        ASSERT_NE(j, nullptr);
        // Controller buttons and axes serve directly as joystick indices, which relies on the
        // virtual pad mapping them one to one.
        for (auto b : buttons)
            SDL_JoystickSetVirtualButton(j, b, SDL_PRESSED);
        for (auto [a, v] : axes)
            SDL_JoystickSetVirtualAxis(j, a, v);
        // SDL applies virtual inputs at its next joystick update, which polling for events
        // performs, and the resulting events must then be processed.
        Pump();
    }
};

} // namespace

TEST_F(GamePadTest, AVirtualControllerTakesSlotZeroWithItsName)
{
    AttachPad("Vorlune Test Pad");
    const GamePadCapabilities caps = GamePad::GetCapabilities(0);
    EXPECT_TRUE(caps.IsConnected);
    EXPECT_EQ(caps.DisplayName, "Vorlune Test Pad");
    // The text of the identifier depends on SDL, so only its presence is checked.
    EXPECT_FALSE(caps.Identifier.empty());
    EXPECT_TRUE(GamePad::GetState(0).IsConnected);
    EXPECT_FALSE(GamePad::GetState(1).IsConnected);
}

TEST_F(GamePadTest, ButtonsSticksAndTriggersReachTheState)
{
    const SDL_JoystickID id = AttachPad("Pad");
    SetInputs(id, {SDL_CONTROLLER_BUTTON_A, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_CONTROLLER_BUTTON_GUIDE},
              {{SDL_CONTROLLER_AXIS_LEFTX, 32767},
               {SDL_CONTROLLER_AXIS_LEFTY, 32767}, // SDL's y points down
               {SDL_CONTROLLER_AXIS_RIGHTX, -32768},
               {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767}});
    // Without a dead zone the readings are just the scaled axis values.
    const GamePadState s = GamePad::GetState(0, GamePadDeadZone::None);
    EXPECT_TRUE(s.IsButtonDown(Buttons::A));
    EXPECT_TRUE(s.IsButtonDown(Buttons::BigButton));
    EXPECT_TRUE(s.IsButtonUp(Buttons::B));
    EXPECT_EQ(s.DPad.Left, ButtonState::Pressed);
    EXPECT_EQ(s.DPad.Right, ButtonState::Released);
    EXPECT_FLOAT_EQ(s.ThumbSticks.Left.X, 1.0f);
    // The state's y points up, so SDL's full positive y arrives as -1.
    EXPECT_FLOAT_EQ(s.ThumbSticks.Left.Y, -1.0f);
    // -32768 is one step further from zero than 32767, so dividing by 32767 alone would give
    // slightly less than -1.
    EXPECT_FLOAT_EQ(s.ThumbSticks.Right.X, -1.0f);
    EXPECT_FLOAT_EQ(s.Triggers.Right, 1.0f);
    EXPECT_FLOAT_EQ(s.Triggers.Left, 0.0f);
    // Analog inputs past half their travel are virtual buttons.
    EXPECT_TRUE(s.IsButtonDown(Buttons::LeftThumbstickRight | Buttons::LeftThumbstickDown));
    EXPECT_TRUE(s.IsButtonDown(Buttons::RightThumbstickLeft | Buttons::RightTrigger));
    EXPECT_TRUE(s.IsButtonUp(Buttons::LeftThumbstickUp));
    EXPECT_TRUE(s.IsButtonUp(Buttons::LeftTrigger));
}

TEST_F(GamePadTest, InjectedControllerEventsChangeTheState)
{
    const SDL_JoystickID id = AttachPad("Pad");
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    // Events name the pad by SDL's instance ID and not by its slot.
    e.cbutton.which = id;
    e.cbutton.button = SDL_CONTROLLER_BUTTON_Y;
    e.cbutton.state = SDL_PRESSED;
    // Push takes the event by value, so `e` can be changed and sent again for the release below.
    Push(e);
    SDL_Event axis{};
    axis.type = SDL_CONTROLLERAXISMOTION;
    axis.caxis.which = id;
    axis.caxis.axis = SDL_CONTROLLER_AXIS_TRIGGERLEFT;
    axis.caxis.value = 16384; // about half: 0.5 raw
    Push(axis);
    Pump();
    GamePadState s = GamePad::GetState(0);
    EXPECT_TRUE(s.IsButtonDown(Buttons::Y));
    // The default dead zone rescales the trigger: (0.5 - 0.12) / 0.88.
    EXPECT_NEAR(s.Triggers.Left, (16384.0f / 32767.0f - GamePad::TriggerDeadZone) / (1.0f - GamePad::TriggerDeadZone), 1e-5f);
    // The raw reading is just over 0.5, but the rescaled one is about 0.43, less than half the
    // travel, so the trigger does not count as a button.
    EXPECT_TRUE(s.IsButtonUp(Buttons::LeftTrigger));

    e.type = SDL_CONTROLLERBUTTONUP;
    e.cbutton.state = SDL_RELEASED;
    Push(e);
    Pump();
    EXPECT_TRUE(GamePad::GetState(0).IsButtonUp(Buttons::Y));
}

TEST_F(GamePadTest, VibrationReachesTheDevice)
{
    // Receives the motor strengths that the virtual device is told to play.
    VirtualPadRumble rumble;
    AttachPad("Rumbler", &rumble);
    EXPECT_TRUE(GamePad::GetCapabilities(0).HasLeftVibrationMotor);
    ASSERT_TRUE(GamePad::SetVibration(0, 1.0f, 0.5f));
    EXPECT_EQ(rumble.low, 65535);
    EXPECT_EQ(rumble.high, 32768); // 0.5 × 65535 rounded
    // Both inputs must end as 0. NaN needs care because it fails every comparison, so an ordinary
    // clamp can let it through, and converting it to an integer is undefined.
    ASSERT_TRUE(GamePad::SetVibration(0, std::nanf(""), -3.0f));
    EXPECT_EQ(rumble.low, 0);
    EXPECT_EQ(rumble.high, 0);
}

TEST_F(GamePadTest, AFifthPadWaitsForAFreeSlot)
{
    std::vector<SDL_JoystickID> ids;
    // Slots fill in the order of attachment: P0 to P3 take slots 0 to 3 and P4 gets none. This
    // relies on MaxCount being 4.
    for (const char* name : {"P0", "P1", "P2", "P3", "P4"})
        ids.push_back(AttachPad(name));
    for (int i = 0; i < GamePad::MaxCount; ++i)
        EXPECT_EQ(GamePad::GetCapabilities(i).DisplayName, "P" + std::to_string(i));

    // The freed slot 1 goes to the waiting P4, while P0 stays where it was. A player's index must
    // not change because another pad was unplugged.
    DetachPad(ids[1]);
    EXPECT_EQ(GamePad::GetCapabilities(1).DisplayName, "P4");
    EXPECT_EQ(GamePad::GetCapabilities(0).DisplayName, "P0");

    // No pad is waiting any more, so slot 0 stays empty and the later pads do not move down.
    DetachPad(ids[0]);
    EXPECT_FALSE(GamePad::GetState(0).IsConnected);
}
