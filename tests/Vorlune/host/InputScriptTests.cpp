// The script of a headless run: its lines, its faults, and its events reaching the framework's
// input through SDL's queue as a player's do.
#include "host/headless/InputScript.h"
#include "host/headless/ScriptedInput.h"

#include "GamePad.h"
#include "InputEventsFixture.h"
#include "Keyboard.h"
#include "KeyboardMapping.h"
#include "Mouse.h"
#include "TextInput.h"

#include "TestSupport.h"

#include <SDL.h>
#include <fstream>
#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using Framework::Keys;
using Kind = ScriptedEvent::Kind;

namespace {

// Turns the outcome of a parse into a string, so a table of bad scripts can be compared with
// expected messages. A script that parses gives "no error", which matches none of them. The name
// "walk.txt" is the prefix the messages must begin with.
std::string ErrorOf(std::string_view text)
{
    try {
        InputScript::Parse(text, "walk.txt");
    } catch (const InputScriptError& e) {
        return e.what();
    }
    return "no error";
}

} // namespace

TEST(InputScript, EachLineIsOneEventAtTheStepTheWaitsReached)
{
    // Besides one line of each command, the script holds a comment line, a blank line, leading
    // spaces, a trailing comment and a Windows line ending. None of these may disturb the parse.
    const InputScript script = InputScript::Parse("# walk right, then jump\n"
                                                  "key down Right\n"
                                                  "\n"
                                                  "  wait 30   # half a second\n"
                                                  "key up Right\r\n"
                                                  "mouse move 320 -4\n"
                                                  "mouse down X2\n"
                                                  "text \"h\\\"é # \\\\\"\n"
                                                  "wait 1\n"
                                                  "wait 2\n"
                                                  "pad down DPadLeft\n"
                                                  "pad axis LeftY -0.25\n"
                                                  "pad axis RightTrigger 1\n",
                                                  "walk.txt");
    const std::vector<ScriptedEvent>& e = script.Events();
    // Thirteen lines less one comment, one blank and three waits leave eight events. The assert
    // guards the indexing below.
    ASSERT_EQ(e.size(), 8u);
    EXPECT_TRUE(script.UsesPad());
    EXPECT_EQ(e[0].kind, Kind::KeyDown);
    EXPECT_EQ(e[0].key, Keys::Right);
    EXPECT_EQ(e[0].step, 1u);
    EXPECT_EQ(e[0].line, 2);
    EXPECT_EQ(e[1].kind, Kind::KeyUp);
    // Steps start at 1 and a wait moves the current step on: 1 + 30 = 31.
    EXPECT_EQ(e[1].step, 31u);
    EXPECT_EQ(e[2].kind, Kind::MouseMove);
    EXPECT_EQ(e[2].x, 320);
    EXPECT_EQ(e[2].y, -4);
    EXPECT_EQ(e[3].kind, Kind::MouseDown);
    EXPECT_EQ(e[3].control, SDL_BUTTON_X2);
    EXPECT_EQ(e[4].kind, Kind::Text);
    // Inside quotes a # is plain text, and the escapes for a quote and a backslash each lose their
    // leading backslash.
    EXPECT_EQ(e[4].text, "h\"é # \\");
    EXPECT_EQ(e[4].step, 31u);
    EXPECT_EQ(e[5].kind, Kind::PadDown);
    EXPECT_EQ(e[5].control, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    // Waits in a row add up: 31 + 1 + 2 = 34. The events between two waits share a step.
    EXPECT_EQ(e[5].step, 34u);
    EXPECT_EQ(e[6].kind, Kind::PadAxis);
    EXPECT_EQ(e[6].control, SDL_CONTROLLER_AXIS_LEFTY);
    EXPECT_FLOAT_EQ(e[6].value, -0.25f);
    EXPECT_EQ(e[7].control, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    // A pad command inside a comment does not make the script use a pad, and an empty script is
    // valid and has no events.
    EXPECT_FALSE(InputScript::Parse("key down A\n# pad down A\n", "s").UsesPad());
    EXPECT_TRUE(InputScript::Parse("", "s").Events().empty());
}

TEST(InputScript, ABadLineFailsWithItsLineAndTheReason)
{
    const struct {
        const char* text;
        // The beginning of the message: script name, line number, then the reason.
        const char* error;
    } cases[] = {
        {"key down A\njump\n", "walk.txt:2: unknown command \"jump\""},
        {"key down Spce", "walk.txt:1: unknown key name \"Spce\""},
        {"key down None", "walk.txt:1: unknown key name \"None\""},
        {"key press A", "walk.txt:1: expected \"key down NAME\" or \"key up NAME\""},
        {"key down", "walk.txt:1: expected \"key down|up NAME\""},
        {"key down A B", "walk.txt:1: unexpected \"B\" after \"key down|up NAME\""},
        {"wait", "walk.txt:1: expected \"wait STEPS\""},
        {"wait 0", "walk.txt:1: wait needs at least one step"},
        {"wait -3", "walk.txt:1: the step count \"-3\" is not a number"},
        {"wait 2.5", "walk.txt:1: the step count \"2.5\" is not a number"},
        {"wait 1099511627775\nwait 1", "walk.txt:2: the script goes past step 2^40"},
        {"mouse move 3", "walk.txt:1: expected \"mouse move X Y\""},
        {"mouse move 3 y", "walk.txt:1: y \"y\" is not a number"},
        {"mouse down Thumb", "walk.txt:1: unknown mouse button \"Thumb\" (Left, Middle, Right, X1, X2)"},
        {"mouse click Left", "walk.txt:1: expected \"mouse move X Y\", \"mouse down BUTTON\" or \"mouse up BUTTON\""},
        {"text hello", "walk.txt:1: the text must be in double quotes"},
        {"text \"hello", "walk.txt:1: the text has no closing quote"},
        {"text \"a\\nb\"", "walk.txt:1: only \\\" and \\\\ may follow a backslash in a text"},
        {"key down \"A\"", "walk.txt:1: unexpected text in quotes"},
        {"pad down Triangle", "walk.txt:1: unknown pad button \"Triangle\""},
        {"pad axis LeftZ 1", "walk.txt:1: unknown pad axis \"LeftZ\""},
        {"pad axis LeftX 1.5", "walk.txt:1: the axis value 1.5 is outside -1..1"},
        {"pad axis LeftTrigger -0.1", "walk.txt:1: the axis value -0.1 is outside 0..1"},
        {"pad axis LeftX nan", "walk.txt:1: the axis value nan is outside -1..1"},
        {"pad axis LeftX", "walk.txt:1: expected \"pad axis AXIS VALUE\""},
    };
    // rfind with position 0 matches at the very start or not at all, so a message may go on after
    // the expected part without failing the test.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorOf(c.text).rfind(c.error, 0), 0u) << c.text << "\n" << ErrorOf(c.text);
}

TEST(InputScript, AFileIsReadWithItsNameInTheErrors)
{
    TestSupport::TempDir dir;
    std::ofstream(dir.Path() / "jump.txt") << "wait 2\nkey down Space\nkey down Nope\n";
    try {
        InputScript::Load(dir.Path() / "jump.txt");
        ADD_FAILURE() << "no error";
    } catch (const InputScriptError& e) {
        EXPECT_EQ(std::string(e.what()), (dir.Path() / "jump.txt").string() + ":3: unknown key name \"Nope\"");
    }
    // A file that does not exist and a path that is a folder end in the same message. It has no
    // line number, since no line was read.
    for (const auto& missing : {dir.Path() / "none.txt", dir.Path()})
        try {
            InputScript::Load(missing);
            ADD_FAILURE() << "no error for " << missing;
        } catch (const InputScriptError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot read the input script \"" + missing.string() + "\".");
        }
}

// Takes each key to its SDL form and back, and expects the key it started from. Two keys sharing
// one SDL form would show up here as a mismatch.
TEST(InputScript, EveryKeyWithAnSdlEventIsReadBackAsThatKey)
{
    size_t sendable = 0;
    for (const Framework::KeyName& k : Framework::AllKeys) {
        const std::optional<SdlKey> sdl = SdlKeyOf(k.key);
        // Some keys have no SDL event. They are skipped, which is why the count below is needed:
        // without it, a mapping that returned nothing at all would pass.
        if (!sdl)
            continue;
        ++sendable;
        EXPECT_EQ(Framework::KeyFromSdl(sdl->sym, static_cast<SDL_Scancode>(sdl->scancode)), k.key) << k.name;
    }
    // The keys of a standard keyboard and more.
    EXPECT_GT(sendable, 120u);
    // The count cannot tell which keys are covered, so a few that scripts are likely to use are
    // named outright.
    for (Keys key : {Keys::A, Keys::D0, Keys::Space, Keys::Left, Keys::F12, Keys::NumPad5, Keys::LeftShift,
                     Keys::OemBackslash, Keys::Enter})
        EXPECT_TRUE(SdlKeyOf(key)) << Framework::KeyToName(key);
}

// Gives these tests a suite name of their own on top of the shared event fixture.
class ScriptedInputEvents : public InputEventsFixture {};

// Follows events the whole way: QueueThrough puts a step's events in the SDL queue, Pump delivers
// them, and the framework's state getters then show the result.
TEST_F(ScriptedInputEvents, EachStepsEventsReachInputWhenTheQueueIsPolled)
{
    std::u32string typed;
    // The callback writes to a local string by reference, so it must be unsubscribed before the
    // test returns.
    const int token = Framework::TextInput::Subscribe([&typed](char32_t c, Keys) { typed.push_back(c); });
    ScriptedInput input(InputScript::Parse("key down Space\n"
                                           "mouse move 40 30\n"
                                           "mouse down Right\n"
                                           "pad down A\n"
                                           "pad axis LeftY 0.5\n"
                                           "pad axis LeftTrigger 1\n"
                                           "wait 1\n"
                                           "key up Space\n"
                                           "key down OemBackslash\n"
                                           "mouse up Right\n"
                                           "pad up A\n"
                                           "text \"0123456789abcdefghijklmnopqrstuvwxyzé!\"\n",
                                           "s"));
    // Start makes the scripted pad available, but the framework sees it as connected only once the
    // queue has been pumped.
    input.Start();
    Pump();
    ASSERT_TRUE(Framework::GamePad::GetState(0).IsConnected);

    // Step 1 is everything before the wait: one key, the mouse move and button, and three pad
    // events.
    input.QueueThrough(1);
    Pump();
    EXPECT_TRUE(Framework::Keyboard::GetState().IsKeyDown(Keys::Space));
    const Framework::MouseState mouse = Framework::Mouse::GetState();
    EXPECT_EQ(mouse.X, 40);
    EXPECT_EQ(mouse.Y, 30);
    EXPECT_EQ(mouse.RightButton, Framework::ButtonState::Pressed);
    // The move to 40, 30 also counts as relative motion of the same size, measured from the
    // origin.
    EXPECT_EQ(Framework::Mouse::TakeRelativeMotion(), Framework::Point(40, 30));
    // The dead zone is switched off so that the stick value arrives unscaled. The tolerance below
    // allows for SDL carrying an axis as a 16-bit integer.
    Framework::GamePadState pad = Framework::GamePad::GetState(0, Framework::GamePadDeadZone::None);
    EXPECT_TRUE(pad.IsButtonDown(Framework::Buttons::A));
    EXPECT_NEAR(pad.ThumbSticks.Left.Y, 0.5f, 0.01f);
    EXPECT_NEAR(pad.Triggers.Left, 1.0f, 0.01f);

    // Queued steps are not queued again.
    input.QueueThrough(1);
    input.QueueThrough(2);
    Pump();
    EXPECT_FALSE(Framework::Keyboard::GetState().IsKeyDown(Keys::Space));
    EXPECT_TRUE(Framework::Keyboard::GetState().IsKeyDown(Keys::OemBackslash));
    EXPECT_EQ(Framework::Mouse::GetState().RightButton, Framework::ButtonState::Released);
    // Step 2 has no mouse move, so the position from step 1 stays.
    EXPECT_EQ(Framework::Mouse::GetState().X, 40);
    pad = Framework::GamePad::GetState(0);
    EXPECT_FALSE(pad.IsButtonDown(Framework::Buttons::A));
    // The text takes 39 bytes in UTF-8, more than the 32-byte buffer of one SDL text event holds.
    // It must still arrive complete and in order, with the two-byte é as one character.
    EXPECT_EQ(typed, U"0123456789abcdefghijklmnopqrstuvwxyzé!");

    // As with Start, the pad's removal shows after the next pump.
    input.Stop();
    Pump();
    EXPECT_FALSE(Framework::GamePad::GetState(0).IsConnected);
    Framework::TextInput::Unsubscribe(token);
}
