/*
 * Fills the glyph tables during construction and afterwards only answers lookups from them. Pad
 * and 2D movement glyphs are kept per vendor family, while mouse buttons and key caps are shared
 * by all families. A slot's index is the code's distance from the first code of its group, so the
 * builder methods and GetButtonGlyph have to subtract the same base. Key caps combine a common cap
 * picture with the text that KeyLabel gives.
 */
#include "ButtonGlyphs.h"

#include "graphics/sprites/SpritesheetContainer.h"

namespace Zividuz::Engine {

namespace {

using K = GameKeyCode;
using V = ControllerVendorCode;

// The result is unsigned on purpose of the slot arithmetic: a code below its group's base wraps to
// a huge index, which the bounds checks in the lookup reject.
uint32_t Code(GameKeyCode code) { return static_cast<uint32_t>(code); }

bool IsXbox(V family) { return family == V::XBOX; }
bool IsPlayStation(V family) { return family == V::PLAYSTATION; }

} // namespace

ButtonGlyphs::ButtonGlyphs(const Graphics::SpritesheetContainer& sprites, bool isMacOs) : sprites(sprites)
{
    for (V family : {V::XBOX, V::PLAYSTATION, V::NINTENDO_SWITCH, V::NINTENDO_SWITCH_PRO, V::NINTENDO})
        BuildFamily(family);
    // The lookup finds mouse movement through the family's table, just like the sticks, so every
    // family needs its own copy of the same picture.
    for (auto& table : analog2d)
        Analog2D(table, K::MouseMove, {Sprite("mouse_move", 0)});

    const std::pair<K, const char*> mouseButtons[] = {
        {K::LeftMouseButton, "mouse_left"}, {K::MiddleMouseButton, "mouse_middle"},
        {K::RightMouseButton, "mouse_right"}, {K::XButton1, "mouse_b4"}, {K::XButton2, "mouse_b5"}};
    // The two states of a mouse button are separate sprites, the released one first.
    for (const auto& [code, name] : mouseButtons)
        Mouse(code, {Sprite(std::string(name) + "_released", 0), Sprite(name, 0)});

    // Codes of 256 and above would run past the keyboard array, and names with a leading
    // underscore are no real keys. A skipped code leaves its slot empty, and the lookup then falls
    // back to slot 0.
    for (const GameKeyCodeName& entry : GameKeyCodes::All()) {
        if (Code(entry.code) >= keyboardSlots || entry.name.starts_with('_'))
            continue;
        Keyboard(entry.code, KeyLabel(entry.code, isMacOs));
    }
}

// Fills the pad table and the 2D table of one family. The family value is used unchecked as the
// array index, so it must lie between 0 and familyCount - 1.
void ButtonGlyphs::BuildFamily(V family)
{
    GamepadTable& table = gamepads[static_cast<size_t>(family)];
    const std::string prefix = IsXbox(family) ? "xbox_" : IsPlayStation(family) ? "ps_" : "ns_";

    const std::pair<K, const char*> buttons[] = {
        {K::RightShoulder, "rb"}, {K::LeftShoulder, "lb"}, {K::RightTrigger, "rt"}, {K::LeftTrigger, "lt"},
        {K::PadStart, "start"}, {K::PadBack, "back"},      {K::PadA, "a"},          {K::PadB, "b"},
        {K::PadX, "x"},           {K::PadY, "y"},           {K::BigButton, "home"},  {K::LeftStick, "ls_button"},
        {K::RightStick, "rs_button"}};
    for (const auto& [code, suffix] : buttons) {
        std::string name = prefix + suffix;
        // Plain NINTENDO shares the ns_ pictures with the two Switch families except for these two
        // buttons.
        if (family == V::NINTENDO && code == K::PadStart)
            name = "nintendo_start";
        else if (family == V::NINTENDO && code == K::PadBack)
            name = "nintendo_select";
        // Unlike the mouse buttons, a pad button has both pictures in one sprite, as frames 0 and
        // 1.
        Gamepad(table, code, {Sprite(name, 0), Sprite(name, 1)});
    }

    // Directions show the released picture, then the pressed one, at the direction's frame.
    struct Direction {
        // One direction serves three codes, the d-pad and both sticks, which all use the same
        // frame number.
        K pad, leftStick, rightStick;
        int32_t frame;
        // Read only for NINTENDO_SWITCH, whose d-pad arms are separate sprites.
        const char* nintendoArm;
    };
    const Direction directions[] = {
        {K::DPadLeft, K::LeftThumbstickLeft, K::RightThumbstickLeft, 0, "ns_dpad_l"},
        {K::DPadUp, K::LeftThumbstickUp, K::RightThumbstickUp, 1, "ns_dpad_u"},
        {K::DPadRight, K::LeftThumbstickRight, K::RightThumbstickRight, 2, "ns_dpad_r"},
        {K::DPadDown, K::LeftThumbstickDown, K::RightThumbstickDown, 3, "ns_dpad_d"}};
    // NINTENDO_SWITCH_PRO and NINTENDO draw their single d-pad directions from the Xbox sheets.
    const std::string dpad = IsPlayStation(family) ? "ps_dpad" : "xbox_dpad";
    // Xbox sticks have pictures of their own, while the other families share one set.
    const std::string sticks = IsXbox(family) ? "xbox_" : "";
    for (const Direction& d : directions) {
        // For a separate arm the sprite name tells the direction and the frame tells the state. In
        // the shared sheets it is the other way round: Xbox DPadRight is frame 2 of
        // xbox_dpad_released, then frame 2 of xbox_dpad.
        if (family == V::NINTENDO_SWITCH)
            Gamepad(table, d.pad, {Sprite(d.nintendoArm, 0), Sprite(d.nintendoArm, 1)});
        else
            Gamepad(table, d.pad, {Sprite(dpad + "_released", d.frame), Sprite(dpad, d.frame)});
        Gamepad(table, d.leftStick,
                {Sprite(sticks + "left_stick_released", d.frame), Sprite(sticks + "left_stick", d.frame)});
        Gamepad(table, d.rightStick,
                {Sprite(sticks + "right_stick_released", d.frame), Sprite(sticks + "right_stick", d.frame)});
    }

    Analog2DTable& moves = analog2d[static_cast<size_t>(family)];
    // A whole-stick glyph runs through left, up, right and down, the frame order of the directions
    // table, using the pressed pictures only.
    for (const auto& [code, side] : {std::pair{K::LeftStickMove, "left_stick"}, std::pair{K::RightStickMove, "right_stick"}}) {
        const std::string name = sticks + side;
        Analog2D(moves, code, {Sprite(name, 0), Sprite(name, 1), Sprite(name, 2), Sprite(name, 3)});
    }
    if (IsXbox(family) || IsPlayStation(family))
        Analog2D(moves, K::DPadMove, {Sprite(dpad, 1), Sprite(dpad, 2), Sprite(dpad, 3), Sprite(dpad, 4)});
    else
        Analog2D(moves, K::DPadMove,
                 {Sprite("ns_dpad_l", 0), Sprite("ns_dpad_u", 0), Sprite("ns_dpad_r", 0), Sprite("ns_dpad_d", 0)});
}

// The glyph stores the address of the registry's entry, so the registry has to outlive this object
// and must not move its entries. The name is completed to a full key: "mouse_left" is looked up as
// "Buttons/mouse_left". Pictures made of one frame leave mid and right at -1.
GlyphSprite ButtonGlyphs::Sprite(const std::string& name, int32_t left, int32_t mid, int32_t right) const
{
    return GlyphSprite{&sprites["Buttons/" + name], left, mid, right};
}

void ButtonGlyphs::Gamepad(GamepadTable& table, GameKeyCode code, std::initializer_list<GlyphSprite> animation)
{
    // DPadUp is slot 0. The array access is unchecked, so a code below DPadUp or 25 or more above
    // it must not be passed. The vendor in the definition stays AUTO, because the table that holds
    // it already tells the family.
    table[Code(code) - Code(K::DPadUp)] = ButtonGlyphDefinition{V::AUTO, animation, code, {}};
}

void ButtonGlyphs::Analog2D(Analog2DTable& table, GameKeyCode code, std::initializer_list<GlyphSprite> animation)
{
    // Slot 0 is MouseMove, and the stick and d-pad moves have to lie within the next three codes.
    table[Code(code) - Code(K::MouseMove)] = ButtonGlyphDefinition{V::AUTO, animation, code, {}};
}

void ButtonGlyphs::Mouse(GameKeyCode code, std::initializer_list<GlyphSprite> animation)
{
    mouse[Code(code) - Code(K::LeftMouseButton)] = ButtonGlyphDefinition{V::AUTO, animation, code, {}};
}

// A cap is given as three frames for its left, middle and right parts, first released and then
// pressed. Space has cap sprites of its own.
void ButtonGlyphs::Keyboard(GameKeyCode code, std::string label)
{
    const bool space = code == K::Space;
    const std::string released = space ? "key_released_space" : "key_released";
    const std::string pressed = space ? "key_pressed_space" : "key_pressed";
    keyboard[Code(code)] =
        ButtonGlyphDefinition{V::AUTO, {Sprite(released, 0, 1, 2), Sprite(pressed, 0, 1, 2)}, code, std::move(label)};
}

// The result points into this object's tables: it lives as long as the object, and callers must
// not keep it longer. The tests go upward through the code groups, so each branch relies on the
// earlier ones having taken all lower codes.
const ButtonGlyphDefinition* ButtonGlyphs::GetButtonGlyph(GameKeyCode code, int32_t family) const
{
    // A settings file can hold any code and any family: everything outside the tables has no glyph.
    if (family >= static_cast<int32_t>(familyCount))
        return nullptr;
    // The upper bound was checked above, so with negatives mapped to 0 the index fits both family
    // tables.
    const size_t f = family < 0 ? 0 : static_cast<size_t>(family);
    const uint32_t value = Code(code);
    const auto slot = [](const Slot& s) { return s ? &*s : nullptr; };
    // The group markers have to be caught before the range tests, which would treat them as
    // members of a group.
    if (code == K::_MOUSE || code == K::_GAMEPAD || code == K::_ANALOG2D)
        return slot(keyboard[0]);
    if (value < Code(K::_MOUSE)) {
        if (value >= keyboardSlots)
            return nullptr;
        // Only keyboard codes fall back to slot 0; an empty mouse, pad or 2D slot gives null.
        return keyboard[value] ? &*keyboard[value] : slot(keyboard[0]);
    }
    if (value < Code(K::_GAMEPAD)) {
        // A code one below LeftMouseButton wraps to 4294967295 here and fails the test against 5,
        // so one comparison covers both ends.
        const uint32_t index = value - Code(K::LeftMouseButton);
        return index < mouseSlots ? slot(mouse[index]) : nullptr;
    }
    if (value < Code(K::_ANALOG2D)) {
        const uint32_t index = value - Code(K::DPadUp);
        return index < gamepadSlots ? slot(gamepads[f][index]) : nullptr;
    }
    const uint32_t index = value - Code(K::MouseMove);
    return index < analog2dSlots ? slot(analog2d[f][index]) : nullptr;
}

// Takes the fixed text from the switch if there is one and otherwise derives the label from the
// key's name. Labels are not unique, for example Home and BrowserHome both give "Home", so a label
// can't be turned back into its code.
std::string ButtonGlyphs::KeyLabel(GameKeyCode code, bool isMacOs)
{
    switch (code) {
    case K::None: return "None";
    case K::Back: return "Backspace";
    case K::Tab: return "Tab";
    case K::Enter: return "Enter";
    case K::Pause: return "Pause";
    case K::CapsLock: return "CapsLock";
    case K::Kana: return "Kana";
    case K::Kanji: return "Kanji";
    case K::Escape: return "Escape";
    case K::ImeConvert: return "IMEC";
    case K::ImeNoConvert: return "IMENC";
    case K::Space: return "     ";
    case K::PageUp: return "PgUp";
    case K::PageDown: return "PgDown";
    case K::End: return "End";
    case K::Home: return "Home";
    case K::Left: return "\u2190";
    case K::Up: return "\u2191";
    case K::Right: return "\u2192";
    case K::Down: return "\u2193";
    case K::Select: return "Sel";
    case K::Print: return "Print";
    case K::Execute: return "Exec";
    case K::PrintScreen: return "PrtScn";
    case K::Insert: return "Ins";
    case K::Delete: return "Del";
    case K::Help: return "Help";
    case K::LeftWindows: return isMacOs ? "LCmd" : "LWin";
    case K::RightWindows: return isMacOs ? "RCmd" : "RWin";
    case K::LeftAlt: return isMacOs ? "LOpt" : "LAlt";
    case K::RightAlt: return isMacOs ? "ROpt" : "RAlt";
    case K::Apps: return "Apps";
    case K::Sleep: return "Sleep";
    case K::Multiply: return "Num*";
    case K::Add: return "Num+";
    case K::Separator: return "Sep";
    case K::Subtract: return "Num-";
    case K::Decimal: return "Num.";
    case K::Divide: return "Num/";
    case K::NumLock: return "NumLock";
    case K::Scroll: return "Scroll";
    case K::LeftShift: return "LShift";
    case K::RightShift: return "RShift";
    case K::LeftControl: return "LCtrl";
    case K::RightControl: return "RCtrl";
    case K::BrowserBack: return "Back";
    case K::BrowserForward: return "Forward";
    case K::BrowserRefresh: return "Refresh";
    case K::BrowserStop: return "Stop";
    case K::BrowserSearch: return "Search";
    case K::BrowserFavorites: return "Favorites";
    case K::BrowserHome: return "Home";
    case K::VolumeMute: return "VolMute";
    case K::VolumeDown: return "VolDown";
    case K::VolumeUp: return "VolUp";
    case K::MediaNextTrack: return "NextTrk";
    case K::MediaPreviousTrack: return "PrevTrk";
    case K::MediaStop: return "Stop";
    case K::MediaPlayPause: return "Pause";
    case K::LaunchMail: return "Mail";
    case K::SelectMedia: return "SelMedia";
    case K::LaunchApplication1: return "LnApp1";
    case K::LaunchApplication2: return "LnApp2";
    case K::OemSemicolon: return ";";
    case K::OemPlus: return "+";
    case K::OemComma: return ",";
    case K::OemMinus: return "-";
    case K::OemPeriod: return ".";
    case K::OemQuestion: return "?";
    case K::OemTilde: return "~";
    case K::ChatPadGreen: return "CGreen";
    case K::ChatPadOrange: return "COrange";
    case K::OemOpenBrackets: return "{";
    case K::OemPipe: return "|";
    case K::OemCloseBrackets: return "}";
    case K::OemQuotes: return "\"";
    case K::Oem8: return "Oem8";
    case K::OemBackslash: return "/";
    case K::ProcessKey: return "Process";
    case K::OemCopy: return "Copy";
    case K::OemAuto: return "Auto";
    case K::OemEnlW: return "EnlW";
    case K::Attn: return "Attn";
    case K::Crsel: return "Crsel";
    case K::Exsel: return "Exsel";
    case K::EraseEof: return "Erase";
    case K::Play: return "Play";
    case K::Zoom: return "Zoom";
    case K::Pa1: return "Pa1";
    case K::OemClear: return "Clear";
    default: break;
    }
    // Letters, digits ("D0"), function keys and the number pad's digits follow their names.
    const std::string_view name = GameKeyCodes::ToName(code);
    if (name.size() == 1)
        return std::string(name);
    // The size test keeps longer names that begin with D out of this branch; "D7" becomes "7".
    if (name.size() == 2 && name[0] == 'D')
        return std::string(name.substr(1));
    // Cuts off the six letters of the prefix, so "NumPad7" becomes "Num7".
    if (name.starts_with("NumPad"))
        return "Num" + std::string(name.substr(6));
    if (name.starts_with('F'))
        return std::string(name);
    // A key without a fixed text or a matching name still gets a cap, with an empty label.
    return {};
}

} // namespace Zividuz::Engine
