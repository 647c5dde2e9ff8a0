/*
 * Checks the input layer below the player controls: key codes and their names, gamepad families,
 * device reading, the virtual mouse cursor, key probing and rumble. Most tests set device state
 * through the fixture's helpers, call Step to have GameInput take it in, and then query values by
 * key code. Probing and the raw key test look at the devices without a Step. Device state persists
 * until it is changed, and the last used gamepad slot is shared by the family and rumble checks,
 * so the order of reads and steps matters in those tests.
 */
#include "InputTestSupport.h"
#include "graphics/IGraphBatches.h"

#include "engine/input/GamepadIdentification.h"

#include <cmath>
#include <functional>
#include <set>
#include <sstream>
#include <string>

using namespace Zividuz::Engine;
using namespace InputTesting;
using Framework::Vector2;

TEST(GameKeyCode, NamesAndValuesFollowTheKeyTableAndTheDeviceGroups)
{
    // Every framework key keeps its value and name.
    for (const Framework::KeyName& k : Framework::AllKeys) {
        // A keyboard code is the framework's key number unchanged, so a plain cast converts
        // between the two.
        const auto code = static_cast<GameKeyCode>(static_cast<uint32_t>(k.key));
        EXPECT_EQ(GameKeyCodes::ToName(code), k.name);
        EXPECT_EQ(GameKeyCodes::FromName(k.name), code);
    }
    // The top hexadecimal digit gives the kind: 0 for keyboard, 1 unknown, 4 mouse, 8 gamepad and
    // C for two-axis inputs. The rest numbers the input within its kind, so PadA is 0x80000000 +
    // 0xC.
    const std::pair<std::string_view, uint32_t> known[] = {
        {"Back", 0x08}, {"Escape", 0x1B}, {"A", 0x41}, {"LeftShift", 0xA0}, {"OemTilde", 0xC0},
        {"OemClear", 0xFE}, {"_UNKNOWN", 0x10000000}, {"_MOUSE", 0x40000000},
        {"LeftMouseButton", 0x40000001}, {"XButton2", 0x40000005}, {"_GAMEPAD", 0x80000000},
        {"DPadUp", 0x80000001}, {"PadStart", 0x80000005}, {"BigButton", 0x8000000B}, {"PadA", 0x8000000C},
        {"PadY", 0x8000000F}, {"RightTrigger", 0x80000010}, {"LeftTrigger", 0x80000011},
        {"RightThumbstickLeft", 0x80000012}, {"LeftThumbstickDown", 0x80000019}, {"_ANALOG2D", 0xC0000000},
        {"MouseMove", 0xC0000001}, {"DPadMove", 0xC0000004}, {"_MASK", 0xF0000000},
        {"_BUTTONS_HIGH_BYTES", 0xFFE00000}, {"_GAMEPAD_HIGH_BYTES", 0xFFFF0000},
    };
    for (const auto& [name, value] : known) {
        EXPECT_EQ(GameKeyCodes::FromName(name), static_cast<GameKeyCode>(value)) << name;
        EXPECT_EQ(GameKeyCodes::ToName(static_cast<GameKeyCode>(value)), name) << name;
    }
    EXPECT_EQ(GameKeyCodes::ToName(GameKeyCode::None), "None");
    // _KEYBOARD and None share the value 0. Both names can be looked up, but the value turns back
    // into "None" alone.
    EXPECT_EQ(GameKeyCodes::FromName("_KEYBOARD"), GameKeyCode::None);
    // One past XButton2, the last mouse button: a value without a name gives an empty string.
    EXPECT_EQ(GameKeyCodes::ToName(static_cast<GameKeyCode>(0x40000006)), "");
    // Names are case-sensitive, and a failed lookup gives nullopt and not None, which is a valid
    // code.
    EXPECT_EQ(GameKeyCodes::FromName("padA"), std::nullopt);

    std::set<std::string_view> listed;
    for (const GameKeyCodeName& k : GameKeyCodes::All())
        if (GameKeyCodes::IsListed(k.name)) {
            // insert reports false for a name already in the set, so a name listed twice fails
            // here instead of vanishing from the total.
            EXPECT_TRUE(listed.insert(k.name).second) << k.name;
        }
    // 159 keys, None, 5 mouse buttons, 25 pad inputs, 4 two-axis inputs.
    EXPECT_EQ(listed.size(), 159u + 1u + 5u + 25u + 4u);
}

// Settings files store these numbers: every keyboard code keeps its value, both in the framework's
// table and in the game's codes, and no key is added or lost without this list changing.
TEST(GameKeyCode, KeyboardValuesStoredInSettingsNeverChange)
{
    // Each entry is a name and its value in hexadecimal. The literals are joined into one string
    // that is split at spaces, so every line but the last must end in a space, or two entries
    // would run together.
    std::istringstream pinned(
        "Back=08 Tab=09 Enter=0D Pause=13 CapsLock=14 Kana=15 Kanji=19 Escape=1B ImeConvert=1C "
        "ImeNoConvert=1D Space=20 PageUp=21 PageDown=22 End=23 Home=24 Left=25 Up=26 Right=27 "
        "Down=28 Select=29 Print=2A Execute=2B PrintScreen=2C Insert=2D Delete=2E Help=2F D0=30 "
        "D1=31 D2=32 D3=33 D4=34 D5=35 D6=36 D7=37 D8=38 D9=39 A=41 B=42 C=43 D=44 E=45 F=46 "
        "G=47 H=48 I=49 J=4A K=4B L=4C M=4D N=4E O=4F P=50 Q=51 R=52 S=53 T=54 U=55 V=56 W=57 "
        "X=58 Y=59 Z=5A LeftWindows=5B RightWindows=5C Apps=5D Sleep=5F NumPad0=60 NumPad1=61 "
        "NumPad2=62 NumPad3=63 NumPad4=64 NumPad5=65 NumPad6=66 NumPad7=67 NumPad8=68 NumPad9=69 "
        "Multiply=6A Add=6B Separator=6C Subtract=6D Decimal=6E Divide=6F F1=70 F2=71 F3=72 "
        "F4=73 F5=74 F6=75 F7=76 F8=77 F9=78 F10=79 F11=7A F12=7B F13=7C F14=7D F15=7E F16=7F "
        "F17=80 F18=81 F19=82 F20=83 F21=84 F22=85 F23=86 F24=87 NumLock=90 Scroll=91 "
        "LeftShift=A0 RightShift=A1 LeftControl=A2 RightControl=A3 LeftAlt=A4 RightAlt=A5 "
        "BrowserBack=A6 BrowserForward=A7 BrowserRefresh=A8 BrowserStop=A9 BrowserSearch=AA "
        "BrowserFavorites=AB BrowserHome=AC VolumeMute=AD VolumeDown=AE VolumeUp=AF "
        "MediaNextTrack=B0 MediaPreviousTrack=B1 MediaStop=B2 MediaPlayPause=B3 LaunchMail=B4 "
        "SelectMedia=B5 LaunchApplication1=B6 LaunchApplication2=B7 OemSemicolon=BA OemPlus=BB "
        "OemComma=BC OemMinus=BD OemPeriod=BE OemQuestion=BF OemTilde=C0 ChatPadGreen=CA "
        "ChatPadOrange=CB OemOpenBrackets=DB OemPipe=DC OemCloseBrackets=DD OemQuotes=DE Oem8=DF "
        "OemBackslash=E2 ProcessKey=E5 OemCopy=F2 OemAuto=F3 OemEnlW=F4 Attn=F6 Crsel=F7 "
        "Exsel=F8 EraseEof=F9 Play=FA Zoom=FB Pa1=FD OemClear=FE");
    std::size_t count = 0;
    for (std::string entry; pinned >> entry; ++count) {
        const std::size_t eq = entry.find('=');
        const std::string name = entry.substr(0, eq);
        // Base 16 is passed because the text has no 0x prefix: "C0" becomes 192.
        const auto value = static_cast<uint32_t>(std::stoul(entry.substr(eq + 1), nullptr, 16));
        EXPECT_EQ(GameKeyCodes::FromName(name), static_cast<GameKeyCode>(value)) << name;
        const auto key = Framework::KeyFromName(name);
        // Ends the test on an unknown name, as the next line dereferences the optional.
        ASSERT_TRUE(key.has_value()) << name;
        EXPECT_EQ(static_cast<uint32_t>(*key), value) << name;
    }
    // A lost or renamed key already fails in the loop. This comparison catches the opposite case,
    // a key added to the framework's table but not to the list.
    EXPECT_EQ(count, Framework::AllKeys.size());
}

TEST(GameKeyCode, InputTypeFollowsTheKind)
{
    // Two-axis codes share one kind, so their device depends on the single code: MouseMove belongs
    // to the mouse, LeftStickMove and DPadMove to the gamepad. None counts as keyboard because its
    // kind digit is 0, while a kind that does not exist, such as 0x2, gives NONE.
    const std::pair<GameKeyCode, InputType> cases[] = {
        {GameKeyCode::None, InputType::KEYBOARD},         {GameKeyCode::Space, InputType::KEYBOARD},
        {GameKeyCode::LeftMouseButton, InputType::MOUSE}, {GameKeyCode::PadA, InputType::GAMEPAD},
        {GameKeyCode::MouseMove, InputType::MOUSE},       {GameKeyCode::LeftStickMove, InputType::GAMEPAD},
        {GameKeyCode::DPadMove, InputType::GAMEPAD},      {GameKeyCode::_UNKNOWN, InputType::NONE},
        {static_cast<GameKeyCode>(0x20000001), InputType::NONE},
    };
    for (const auto& [code, type] : cases)
        EXPECT_EQ(GameInput::GetKeyCodeInputType(code), type) << GameKeyCodes::ToName(code);
}

TEST(GamepadIdentification, PatternsAreTriedInOrder)
{
    // Letter case does not matter. XBOX is also the answer when nothing matches, even for an empty
    // name, so the rows near the end show a fallback and not a recognised pad. The mixed names fix
    // the order: Xbox before PlayStation, PlayStation before Nintendo, and Nintendo before the
    // general Switch pattern.
    const std::pair<const char*, ControllerVendorCode> cases[] = {
        {"Nintendo Switch Pro Controller", ControllerVendorCode::NINTENDO_SWITCH_PRO},
        {"NINTENDO SWITCH PRO CONTROLLER (wired)", ControllerVendorCode::NINTENDO_SWITCH_PRO},
        {"Nintendo Switch Joy-Con (L)", ControllerVendorCode::NINTENDO_SWITCH},
        {"joy-con", ControllerVendorCode::NINTENDO_SWITCH},
        {"Generic NS pad", ControllerVendorCode::NINTENDO_SWITCH},
        {"Microsoft X-Box 360 pad", ControllerVendorCode::XBOX},
        {"Some XBOX thing", ControllerVendorCode::XBOX},
        {"PS4 Controller", ControllerVendorCode::PLAYSTATION},
        {"DualSense Wireless Controller", ControllerVendorCode::PLAYSTATION},
        {"Revolution Pro Controller", ControllerVendorCode::PLAYSTATION},
        {"8BitDo", ControllerVendorCode::NINTENDO},
        {"8BitDo SN30 Pro", ControllerVendorCode::NINTENDO},
        {"GameCube adapter", ControllerVendorCode::NINTENDO},
        // A name with words of two families takes the family tried first.
        {"Xbox PS4 adapter", ControllerVendorCode::XBOX},
        {"PS3 SNES adapter", ControllerVendorCode::PLAYSTATION},
        {"Nintendo Switch Wii adapter", ControllerVendorCode::NINTENDO},
        {"Nintendo Switch Pro Controller (xinput)", ControllerVendorCode::NINTENDO_SWITCH_PRO},
        // Words count only whole: "ps1", "wiimote", "dns" and "xboxone" match nothing.
        {"ps1 clone", ControllerVendorCode::XBOX},
        {"wiimote", ControllerVendorCode::XBOX},
        {"dns pad", ControllerVendorCode::XBOX},
        {"8bitdo 2", ControllerVendorCode::XBOX},
        {"Unknown Gamepad", ControllerVendorCode::XBOX},
        {"", ControllerVendorCode::XBOX},
    };
    for (const auto& [name, code] : cases)
        EXPECT_EQ(GamepadIdentification::IdentifyName(name), code) << name;
}

// Both helpers go through GetAxisValue, which answers twice: the return value says whether the
// input counts as pressed, and the vector receives its strength. The two can differ, since a stick
// at 0.3 is not pressed but still reports 0.3. Pressed drops the strength.
class GameInputTest : public InputFixture {
protected:
    bool Read(GameKeyCode code, Vector2& value) { return input->GetAxisValue(code, value); }
    bool Pressed(GameKeyCode code)
    {
        Vector2 v;
        return input->GetAxisValue(code, v);
    }
};

TEST_F(GameInputTest, KeysAndButtonsReadReleasedWhileInputIsBlocked)
{
    Key(SDLK_a, true);
    MouseButton(SDL_BUTTON_RIGHT, true);
    Step();
    Vector2 v;
    EXPECT_TRUE(Read(GameKeyCode::A, v));
    EXPECT_EQ(v.X, 1.0f);
    EXPECT_TRUE(Pressed(GameKeyCode::RightMouseButton));
    EXPECT_FALSE(Pressed(GameKeyCode::LeftMouseButton));
    EXPECT_TRUE(input->IsCombinationPressed(GameKeyCode::A, GameKeyCode::RightMouseButton));
    EXPECT_FALSE(input->IsCombinationPressed(GameKeyCode::A, GameKeyCode::B));
    // A reference, fetched once: the checks in the loop below see it change with each Step.
    const Framework::KeyboardState& snapshot = input->KeyboardSnapshot();
    EXPECT_TRUE(snapshot.IsKeyDown(Framework::Keys::A));
    // The held mouse button is not part of the keyboard snapshot, so A alone is counted.
    EXPECT_EQ(snapshot.PressedKeyCount(), 1u);

    // Each entry turns one blocking condition on or off. The last two set the opposite value,
    // because input is blocked when the mouse is not captured or the window is not active.
    const std::function<void(bool)> blockers[] = {
        [&](bool on) { host.consoleDisplayed = on; },
        [&](bool on) { input->SetMouseCaptured(!on); },
        [&](bool on) { host.windowActive = !on; },
    };
    for (const auto& block : blockers) {
        block(true);
        // The block takes effect in the snapshots, so a step is needed after switching it on, and
        // again after switching it off.
        Step();
        EXPECT_FALSE(Read(GameKeyCode::A, v));
        // On the first pass v still holds the 1 read before the loop, so the 0 shows that a
        // blocked read overwrites the value.
        EXPECT_EQ(v.X, 0.0f);
        EXPECT_FALSE(Pressed(GameKeyCode::RightMouseButton));
        EXPECT_EQ(snapshot.PressedKeyCount(), 0u);
        block(false);
        Step();
        // Nothing was pressed again: the keys are still held on the device, and the next snapshot
        // picks them up.
        EXPECT_TRUE(Pressed(GameKeyCode::A));
        EXPECT_TRUE(Pressed(GameKeyCode::RightMouseButton));
    }
}

TEST_F(GameInputTest, CodesOutsideEveryTableReadReleased)
{
    // Everything held: no stray code may find a held entry.
    for (SDL_Keycode k = SDLK_a; k <= SDLK_z; ++k)
        Key(k, true);
    for (Uint8 b : {SDL_BUTTON_LEFT, SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_X1, SDL_BUTTON_X2})
        MouseButton(b, true);
    Step();
    EXPECT_TRUE(Pressed(GameKeyCode::XButton2));
    EXPECT_TRUE(Pressed(GameKeyCode::Z));

    // Several values would land on a held letter if high bits were dropped: 0x141 is A plus 256,
    // and 0x40000041 carries A's number in the mouse kind. Others lie just past the end of a
    // group, such as 0x40000006, 0x8000001A and 0xC0000005.
    const uint32_t released[] = {0x0, 0x100, 0x141, 0x0FFFFFFF, 0x40000000, 0x40000006, 0x40000041, 0x4FFFFFFF,
                                 0x8000001A, 0x80000041, 0xC0000005};
    for (uint32_t code : released) {
        Vector2 v(7.0f, 7.0f);
        EXPECT_FALSE(Read(static_cast<GameKeyCode>(code), v)) << std::hex << code;
    }
    // Unknown kinds leave the value alone.
    for (uint32_t code : {0x10000000u, 0x10000041u, 0x20000001u, 0x70000000u, 0xF0000000u}) {
        // 7 is a value no input produces, so finding it unchanged proves that nothing was written.
        // The loop above checks the return value alone.
        Vector2 v(7.0f, 7.0f);
        EXPECT_FALSE(Read(static_cast<GameKeyCode>(code), v)) << std::hex << code;
        EXPECT_EQ(v, Vector2(7.0f, 7.0f)) << std::hex << code;
    }
}

TEST_F(GameInputTest, PadsAddUpAndTheHigherSlotIsTheLastUsed)
{
    const SDL_JoystickID p0 = AttachPad("Pad Zero");
    const SDL_JoystickID p1 = AttachPad("Pad One");
    PadButton(p0, SDL_CONTROLLER_BUTTON_A, true);
    Step();
    EXPECT_TRUE(Pressed(GameKeyCode::PadA));
    // Slots count from 0 in the order the pads were attached here.
    EXPECT_EQ(input->LastUsedGamepad(), 0);

    PadButton(p1, SDL_CONTROLLER_BUTTON_A, true);
    for (SDL_JoystickID p : {p0, p1}) {
        // The same pull on both pads adds up to 1.6, so the triggers below can show the clamp to
        // 1.
        PadAxis(p, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.8f);
        PadAxis(p, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.8f);
    }
    PadAxis(p0, SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
    PadAxis(p0, SDL_CONTROLLER_AXIS_LEFTY, -0.8f); // up
    PadAxis(p1, SDL_CONTROLLER_AXIS_LEFTX, 0.6f);
    PadAxis(p1, SDL_CONTROLLER_AXIS_RIGHTX, 0.3f);
    PadButton(p0, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    PadButton(p1, SDL_CONTROLLER_BUTTON_DPAD_UP, true);
    Step();
    EXPECT_EQ(input->ConnectedGamepads(), 2);

    Vector2 v;
    EXPECT_TRUE(Read(GameKeyCode::PadA, v));
    EXPECT_EQ(v.X, 1.0f);
    // Both pads hold A now, and the higher slot wins the tie.
    EXPECT_EQ(input->LastUsedGamepad(), 1);
    for (GameKeyCode trigger : {GameKeyCode::LeftTrigger, GameKeyCode::RightTrigger}) {
        EXPECT_TRUE(Read(trigger, v));
        EXPECT_EQ(v.X, 1.0f); // 0.8 + 0.8 clamped
    }
    // Stick directions: the positive part of each component, summed over the pads.
    EXPECT_TRUE(Read(GameKeyCode::LeftThumbstickRight, v));
    // 0.6 from each pad makes 1.2, cut to 1.
    EXPECT_EQ(v.X, 1.0f);
    EXPECT_TRUE(Read(GameKeyCode::LeftThumbstickUp, v));
    // Only the first pad points up. Its raw −0.8 counts as +0.8 for the up direction and as 0 for
    // the down direction.
    EXPECT_NEAR(v.X, 0.8f, 1e-4f);
    EXPECT_FALSE(Read(GameKeyCode::LeftThumbstickDown, v));
    EXPECT_EQ(v.X, 0.0f);
    EXPECT_FALSE(Read(GameKeyCode::RightThumbstickRight, v)); // below the button threshold...
    EXPECT_NEAR(v.X, 0.3f, 1e-4f);                            // ...but with its value

    // Two-axis sums: (1.2, 0.8) comes to length 1; a short sum stays short.
    EXPECT_TRUE(Read(GameKeyCode::LeftStickMove, v));
    // The length is √2.08, about 1.44, so the sum comes to about (0.83, 0.55): it is scaled as a
    // whole and keeps its direction, unlike a cut of each component.
    const float len = std::sqrt(1.2f * 1.2f + 0.8f * 0.8f);
    EXPECT_NEAR(v.X, 1.2f / len, 1e-4f);
    EXPECT_NEAR(v.Y, 0.8f / len, 1e-4f);
    // The same push of 0.3 that is too weak for the direction code above counts here, as the
    // two-axis read does not apply that threshold.
    EXPECT_TRUE(Read(GameKeyCode::RightStickMove, v));
    EXPECT_NEAR(v.X, 0.3f, 1e-4f);
    EXPECT_EQ(v.Y, 0.0f);
    EXPECT_TRUE(Read(GameKeyCode::DPadMove, v));
    // Right comes from one pad and up from the other; together they make (1, 1), scaled to length
    // 1.
    EXPECT_NEAR(v.X, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(v.Y, std::sqrt(0.5f), 1e-6f);

    // The lower slot alone holding a button makes it the last used.
    PadButton(p1, SDL_CONTROLLER_BUTTON_A, false);
    Step();
    EXPECT_TRUE(Pressed(GameKeyCode::PadA));
    EXPECT_EQ(input->LastUsedGamepad(), 0);
    // Asks which slot holds the given code; −1 means that none does.
    EXPECT_EQ(input->ProbePlayerGamepad(GameKeyCode::PadA), 0);
    EXPECT_EQ(input->ProbePlayerGamepad(GameKeyCode::PadY), -1);
}

TEST_F(GameInputTest, APadNotPairedToTheUserIsNotUsed)
{
    const SDL_JoystickID p0 = AttachPad("Pad");
    PadButton(p0, SDL_CONTROLLER_BUTTON_B, true);
    // The pad stays attached and its button stays down. The pairing answer alone decides whether
    // the slot counts as connected.
    host.paired[0] = false;
    Step();
    EXPECT_EQ(input->ConnectedGamepads(), 0);
    EXPECT_FALSE(Pressed(GameKeyCode::PadB));
    Step(/*bypassPairedTest*/ true);
    EXPECT_EQ(input->ConnectedGamepads(), 1);
    EXPECT_TRUE(Pressed(GameKeyCode::PadB));
}

TEST_F(GameInputTest, TheFamilyFollowsTheNewestPadUnlessTheSettingNamesOne)
{
    // Without any pad the family falls back to XBOX.
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::XBOX);
    const SDL_JoystickID ps = AttachPad("DualSense Wireless Controller");
    Step();
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::PLAYSTATION);
    // Attaching a pad and taking a step is enough to make it the last used one; no button has been
    // pressed.
    EXPECT_EQ(input->LastUsedGamepad(), 0);
    AttachPad("Nintendo Switch Pro Controller");
    Step();
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::NINTENDO_SWITCH_PRO);
    EXPECT_EQ(input->LastUsedGamepad(), 1);

    // The setting, through its text as the console sets it (kept within -1 to 4).
    ASSERT_TRUE(settings->controllerVendor.FromString("2"));
    // The setting overrides the detected family at once, without a step in between.
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::NINTENDO);
    ASSERT_TRUE(settings->controllerVendor.FromString("9"));
    // A number outside the range is accepted and moved to the nearest limit, so FromString still
    // reports success for "9".
    EXPECT_EQ(settings->controllerVendor.Value(), 4);
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::NINTENDO_SWITCH_PRO);
    Step();
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::NINTENDO_SWITCH_PRO);

    // Back to automatic: the last used pad's family, until it goes.
    ASSERT_TRUE(settings->controllerVendor.FromString("-1"));
    PadButton(ps, SDL_CONTROLLER_BUTTON_A, true);
    Step();
    // The read is part of the sequence and not just a check: it comes between the two steps so
    // that the pad holding A is the last used one when the second step settles the family.
    EXPECT_TRUE(Pressed(GameKeyCode::PadA));
    Step();
    EXPECT_EQ(input->GamepadVendor(), ControllerVendorCode::PLAYSTATION);
    DetachPad(ps);
    Step();
    // The second pad is still attached, but it does not inherit the place: −1 stands until another
    // pad is used.
    EXPECT_EQ(input->LastUsedGamepad(), -1);
}

TEST_F(GameInputTest, CapturedMouseMovesAVirtualCursorWithinThePicture)
{
    // Window 800 × 600: centre (400, 300), one unit is 300 pixels; picture ratio 640 / 360.
    const float ratio = 640.0f / 360.0f;
    // The first step puts the cursor at the window's centre, so the motion that follows is
    // measured from there.
    Step();
    EXPECT_EQ(Framework::Mouse::GetState().Position(), Framework::Point(400, 300));
    MouseMoveTo(460, 150);
    Step();
    EXPECT_NEAR(input->NormalizedMousePosition().X, 0.2f, 1e-6f);
    EXPECT_NEAR(input->NormalizedMousePosition().Y, -0.5f, 1e-6f);
    EXPECT_EQ(Framework::Mouse::GetState().Position(), Framework::Point(400, 300)); // cursor recentred
    Vector2 v;
    EXPECT_TRUE(Read(GameKeyCode::MouseMove, v));
    EXPECT_EQ(v, input->NormalizedMousePosition());
    // The picture is 640 × 360 with half a height of 180 per unit, so x = 0.2 becomes 36 + 320 =
    // 356 and y = −0.5 becomes −90 + 180 = 90.
    EXPECT_NEAR(input->ScreenMousePosition().X, 0.2f * 180.0f + 320.0f, 1e-4f);
    EXPECT_NEAR(input->ScreenMousePosition().Y, 0.5f * 180.0f, 1e-4f);
    // The world position adds the same offset, (36, −90), to the given point, which therefore
    // stands for the middle of the picture.
    EXPECT_NEAR(input->GetWorldMousePosition({1000.0f, 50.0f}).X, 1000.0f + 36.0f, 1e-4f);
    EXPECT_NEAR(input->GetWorldMousePosition({1000.0f, 50.0f}).Y, 50.0f - 90.0f, 1e-4f);

    Step(); // no motion
    // For the mouse the return value means that it moved in this step; the position is reported
    // either way.
    EXPECT_FALSE(Read(GameKeyCode::MouseMove, v));
    EXPECT_NEAR(v.X, 0.2f, 1e-6f);

    // Each pass moves about 1.33 to the right and 1 down from the recentred cursor. Starting at
    // (0.2, −0.5), the second pass already exceeds both limits, and the third shows that the
    // cursor stays at the edge.
    for (int i = 0; i < 3; ++i) {
        MouseMoveTo(799, 599);
        Step();
    }
    EXPECT_FLOAT_EQ(input->NormalizedMousePosition().X, ratio);
    EXPECT_FLOAT_EQ(input->NormalizedMousePosition().Y, 1.0f);

    // The console open: the snapshot is cleared, the position stays.
    host.consoleDisplayed = true;
    MouseMoveTo(0, 0);
    Step();
    EXPECT_FLOAT_EQ(input->NormalizedMousePosition().X, ratio);
    input->ResetMousePosition();
    EXPECT_EQ(input->NormalizedMousePosition(), Vector2());
}

TEST_F(GameInputTest, RealPositionFollowsTheCursorAndEndingCaptureRestoresIt)
{
    input->SetCaptureMode(MouseCaptureMode::REAL_POSITION);
    MouseMoveTo(100, 150);
    Step();
    // In this mode the position comes straight from the cursor: (100 − 400) / 300 = −1 and (150 −
    // 300) / 300 = −0.5.
    EXPECT_NEAR(input->NormalizedMousePosition().X, -1.0f, 1e-6f);
    EXPECT_NEAR(input->NormalizedMousePosition().Y, -0.5f, 1e-6f);
    MouseMoveTo(0, 0);
    Step();
    EXPECT_NEAR(input->NormalizedMousePosition().X, -4.0f / 3.0f, 1e-6f); // within the ratio
    EXPECT_FLOAT_EQ(input->NormalizedMousePosition().Y, -1.0f);
    // The delta is the change since the last step: −1.333 − (−1) is about −0.333.
    EXPECT_NEAR(input->NormalizedMouseDelta().X, -1.0f / 3.0f, 1e-6f);
    // Leaves the cursor where the capture below begins, which is the place it has to return to.
    MouseMoveTo(100, 150);
    Step();

    input->SetCaptureMode(MouseCaptureMode::CAPTURED);
    for (int i = 0; i < 2; ++i) {
        MouseMoveTo(500, 350);
        Step();
    }
    input->SetCaptureMode(MouseCaptureMode::REAL_POSITION);
    Step();
    // The moves to (500, 350) during the capture are forgotten. The cursor goes back in this step,
    // and the next one reads its position.
    EXPECT_EQ(Framework::Mouse::GetState().Position(), Framework::Point(100, 150));
    Step();
    EXPECT_NEAR(input->NormalizedMousePosition().X, -1.0f, 1e-6f);

    // The interface forces the real position for a frame without changing the mode.
    input->SetCaptureMode(MouseCaptureMode::CAPTURED);
    Step();
    MouseMoveTo(700, 300);
    input->UpdateInFrame(true);
    // (700 − 400) / 300 = 1: the cursor's own place is taken, not added to the virtual position.
    EXPECT_NEAR(input->NormalizedMousePosition().X, 1.0f, 1e-6f);
    EXPECT_EQ(input->CaptureMode(), MouseCaptureMode::CAPTURED);
}

TEST_F(GameInputTest, ProbingCollectsHeldKeysIntoACombination)
{
    Key(SDLK_ESCAPE, true);
    Key(SDLK_a, true);
    KeyCombinationValue c;
    // The combination is both input and output: new keys are added to what it already holds, so it
    // must be emptied before an unrelated probe. Escape is held as well but is left out.
    ASSERT_TRUE(input->ProbeCombination(c, InputType::KEYBOARD_AND_MOUSE));
    EXPECT_EQ(c, KeyCombinationValue(GameKeyCode::A));

    // The keyboard first, then the mouse, then pads; at most two keys, no repeats.
    const SDL_JoystickID pad = AttachPad("Pad");
    PadButton(pad, SDL_CONTROLLER_BUTTON_START, true); // never probed
    PadButton(pad, SDL_CONTROLLER_BUTTON_Y, true);
    MouseButton(SDL_BUTTON_RIGHT, true);
    c = KeyCombinationValue(GameKeyCode::A);
    ASSERT_TRUE(input->ProbeCombination(c, InputType::KEYBOARD_AND_MOUSE | InputType::GAMEPAD));
    // A is held and already present, so it is not added twice. The mouse button fills the second
    // place and leaves none for the pad's Y.
    EXPECT_EQ(c, KeyCombinationValue(GameKeyCode::A, GameKeyCode::RightMouseButton));
    c = {};
    ASSERT_TRUE(input->ProbeCombination(c, InputType::GAMEPAD));
    EXPECT_EQ(c, KeyCombinationValue(GameKeyCode::PadY));
    PadButton(pad, SDL_CONTROLLER_BUTTON_Y, false);
    c = {};
    // Start is still down, so this also shows that Start alone gives no result.
    EXPECT_FALSE(input->ProbeCombination(c, InputType::GAMEPAD));
    EXPECT_EQ(c.count, 0);

    // Escape alone is no key; seventeen held keys are none at all.
    Key(SDLK_a, false);
    c = {};
    EXPECT_FALSE(input->ProbeCombination(c, InputType::KEYBOARD));
    // Letters A to P make 16 keys, and Escape is the seventeenth. It counts towards the limit
    // although it is never collected, so releasing it below is enough for the probe to succeed
    // again.
    for (SDL_Keycode k = SDLK_a; k < SDLK_a + 16; ++k)
        Key(k, true);
    EXPECT_FALSE(input->ProbeCombination(c, InputType::KEYBOARD));
    EXPECT_EQ(c.count, 0);
    Key(SDLK_ESCAPE, false);
    ASSERT_TRUE(input->ProbeCombination(c, InputType::KEYBOARD));
    // Sixteen keys are held but two places exist, and the lowest key codes take them.
    EXPECT_EQ(c, KeyCombinationValue(GameKeyCode::A, GameKeyCode::B));
}

TEST_F(GameInputTest, VibrationScalesWithTheLevelOnTheLastUsedPad)
{
    const VibrationSetting grab(1, {0, 0.3f, 0}, {0, 0.2f, 0}, {0.1f, 0.2f}, {0.1f, 0.2f}, true, true);
    EXPECT_EQ(input->UsedInputType(), InputType::KEYBOARD_AND_MOUSE) << "no pad used yet";
    // Neither condition for a rumble is met yet: no pad is the last used one, and the player is on
    // the keyboard.
    input->PlayVibration(grab, 0, 0, 1.0f);
    EXPECT_TRUE(sweep.played.empty());

    const SDL_JoystickID pad = AttachPad("Pad");
    Step();
    ASSERT_EQ(input->LastUsedGamepad(), 0);
    // Attaching the pad did not settle this: the rumble also needs the gamepad as the input type
    // in use, as the end of the test shows by switching back.
    input->SetTypeUsed(InputType::GAMEPAD);
    // Up to level 4 the factor is the level divided by 8. Level 6 gives no more than level 4, so
    // half of the requested intensity is the most that is played.
    const std::pair<int, float> levels[] = {{0, 0.0f}, {1, 0.125f}, {2, 0.25f}, {4, 0.5f}, {6, 0.5f}};
    for (const auto& [level, scale] : levels) {
        // The sweep collects every request, so it is emptied to leave the result of one level at a
        // time.
        sweep.played.clear();
        settings->controllerVibration.SetValue(level);
        input->PlayVibration(grab, 0.1f, 0.0f, 2.0f);
        if (level == 0) {
            EXPECT_TRUE(sweep.played.empty());
            continue;
        }
        ASSERT_EQ(sweep.played.size(), 1u) << level;
        EXPECT_EQ(sweep.played[0].slot, 0);
        // Compares addresses: the sweep is handed the caller's own setting and not a copy.
        EXPECT_EQ(sweep.played[0].setting, &grab);
        EXPECT_EQ(sweep.played[0].timeScaleDistribution, 0.1f);
        // The requested intensity of 2 is multiplied by the factor, so level 1 plays at 0.25.
        EXPECT_FLOAT_EQ(sweep.played[0].intensity, 2.0f * scale) << level;
    }

    // The sweep steps while it plays; nothing rumbles for keyboard players.
    const int before = sweep.updates;
    Step();
    EXPECT_EQ(sweep.updates, before + 1);
    sweep.played.clear();
    input->SetTypeUsed(InputType::KEYBOARD_AND_MOUSE);
    input->PlayVibration(grab, 0, 0, 1.0f);
    EXPECT_TRUE(sweep.played.empty());
    (void)pad;

    // The envelopes are plotted only while a rumble plays.
    struct NoBatches final : IGraphBatches {
        void BeginPixel() override { ++begun; }
        void EndPixel() override { ++ended; }
        void PutLine(Framework::Vector2, Framework::Vector2, Framework::Color) override {}
        void DrawText(const Framework::SpriteFont&, std::string_view, Framework::Vector2, Framework::Color) override {}
        int begun = 0, ended = 0;
    } batches;
    // The same call is made once while a rumble is running and once after it has ended. The counts
    // of 1 below show that the second call draws nothing and does not even open a batch.
    sweep.completed = false;
    input->DrawDebug(batches, 0.0);
    sweep.completed = true;
    input->DrawDebug(batches, 0.0);
    EXPECT_EQ(sweep.debugDraws, 1);
    EXPECT_EQ(batches.begun, 1);
    EXPECT_EQ(batches.ended, 1);
}

TEST_F(GameInputTest, RawPressTestsOnlyKeyboardKeys)
{
    Key(SDLK_LSHIFT, true);
    Key(SDLK_e, true);
    MouseButton(SDL_BUTTON_LEFT, true);
    // Read straight from the framework, so no Step is needed for the keys set above.
    const Framework::KeyboardState keyboard = Framework::Keyboard::GetState();
    // Every key of the combination has to be a held keyboard key. One mouse button spoils it even
    // when that button is down, a value beyond the keyboard range must not wrap round to E, and an
    // empty combination is never pressed.
    const std::pair<KeyCombinationValue, bool> cases[] = {
        {KeyCombinationValue(GameKeyCode::LeftShift, GameKeyCode::E), true},
        {KeyCombinationValue(GameKeyCode::E), true},
        {KeyCombinationValue(GameKeyCode::LeftShift, GameKeyCode::Q), false},
        {KeyCombinationValue(GameKeyCode::Q, GameKeyCode::E), false},
        {KeyCombinationValue(GameKeyCode::LeftMouseButton), false},
        {KeyCombinationValue(GameKeyCode::E, GameKeyCode::LeftMouseButton), false},
        {KeyCombinationValue(static_cast<GameKeyCode>(0x145)), false}, // E's value plus 256
        {KeyCombinationValue(), false},
    };
    for (const auto& [combination, pressed] : cases)
        EXPECT_EQ(combination.RawIsPressed(keyboard), pressed)
            << GameKeyCodes::ToName(combination.key0) << " " << GameKeyCodes::ToName(combination.key1);
}
