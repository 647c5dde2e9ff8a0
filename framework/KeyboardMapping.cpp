/*
 * Translates SDL key codes and scancodes into Keys values. KeyFromSdl asks FromKeycode first, so
 * the active layout decides what a key means, and falls back to FromScancode, which goes by the
 * key's position. Both use offsets for runs of keys that are contiguous on both sides and a switch
 * for the rest, with Keys::None as the answer for no match.
 */
#include "KeyboardMapping.h"

namespace Framework {

namespace {

// Maps a layout-dependent key code. The character codes and the codes SDL derives from scancodes
// cannot collide, because the latter carry an extra high bit, so the order of the range tests does
// not matter.
Keys FromKeycode(SDL_Keycode sym)
{
    // SDL uses the lowercase character codes while Keys uses the uppercase ones: 'c' is 2 past
    // 'a', and 0x41 + 2 = 0x43 is Keys::C.
    if (sym >= SDLK_a && sym <= SDLK_z)
        return static_cast<Keys>(static_cast<int>(Keys::A) + (sym - SDLK_a));
    if (sym >= SDLK_0 && sym <= SDLK_9)
        return static_cast<Keys>(static_cast<int>(Keys::D0) + (sym - SDLK_0));
    // F1 to F12 and F13 to F24 are contiguous in Keys, but SDL has a gap between F12 and F13, so
    // each run needs its own offset.
    if (sym >= SDLK_F1 && sym <= SDLK_F12)
        return static_cast<Keys>(static_cast<int>(Keys::F1) + (sym - SDLK_F1));
    if (sym >= SDLK_F13 && sym <= SDLK_F24)
        return static_cast<Keys>(static_cast<int>(Keys::F13) + (sym - SDLK_F13));
    // Keypad 0 is left to the switch: SDL places it after keypad 9, while NumPad0 comes before
    // NumPad1.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9)
        return static_cast<Keys>(static_cast<int>(Keys::NumPad1) + (sym - SDLK_KP_1));
    switch (sym) {
    case SDLK_BACKSPACE: return Keys::Back;
    case SDLK_TAB: return Keys::Tab;
    // Keys has a single Enter, so the main and keypad keys cannot be told apart after this.
    case SDLK_RETURN: case SDLK_RETURN2: case SDLK_KP_ENTER: return Keys::Enter;
    case SDLK_PAUSE: return Keys::Pause;
    case SDLK_CAPSLOCK: return Keys::CapsLock;
    case SDLK_ESCAPE: return Keys::Escape;
    case SDLK_SPACE: return Keys::Space;
    case SDLK_PAGEUP: return Keys::PageUp;
    case SDLK_PAGEDOWN: return Keys::PageDown;
    case SDLK_END: return Keys::End;
    case SDLK_HOME: return Keys::Home;
    case SDLK_LEFT: return Keys::Left;
    case SDLK_UP: return Keys::Up;
    case SDLK_RIGHT: return Keys::Right;
    case SDLK_DOWN: return Keys::Down;
    case SDLK_SELECT: return Keys::Select;
    case SDLK_EXECUTE: return Keys::Execute;
    case SDLK_PRINTSCREEN: return Keys::PrintScreen;
    case SDLK_INSERT: return Keys::Insert;
    case SDLK_DELETE: return Keys::Delete;
    case SDLK_HELP: return Keys::Help;
    case SDLK_LGUI: return Keys::LeftWindows;
    case SDLK_RGUI: return Keys::RightWindows;
    case SDLK_APPLICATION: return Keys::Apps;
    case SDLK_SLEEP: return Keys::Sleep;
    case SDLK_KP_0: return Keys::NumPad0;
    case SDLK_KP_MULTIPLY: return Keys::Multiply;
    case SDLK_KP_PLUS: return Keys::Add;
    case SDLK_SEPARATOR: case SDLK_KP_COMMA: return Keys::Separator;
    case SDLK_KP_MINUS: return Keys::Subtract;
    case SDLK_KP_PERIOD: case SDLK_KP_DECIMAL: return Keys::Decimal;
    case SDLK_KP_DIVIDE: return Keys::Divide;
    case SDLK_NUMLOCKCLEAR: return Keys::NumLock;
    case SDLK_SCROLLLOCK: return Keys::Scroll;
    case SDLK_LSHIFT: return Keys::LeftShift;
    case SDLK_RSHIFT: return Keys::RightShift;
    case SDLK_LCTRL: return Keys::LeftControl;
    case SDLK_RCTRL: return Keys::RightControl;
    case SDLK_LALT: return Keys::LeftAlt;
    case SDLK_RALT: return Keys::RightAlt;
    case SDLK_AC_BACK: return Keys::BrowserBack;
    case SDLK_AC_FORWARD: return Keys::BrowserForward;
    case SDLK_AC_REFRESH: return Keys::BrowserRefresh;
    case SDLK_AC_STOP: return Keys::BrowserStop;
    case SDLK_AC_SEARCH: return Keys::BrowserSearch;
    case SDLK_AC_BOOKMARKS: return Keys::BrowserFavorites;
    case SDLK_AC_HOME: return Keys::BrowserHome;
    case SDLK_MUTE: return Keys::VolumeMute;
    case SDLK_VOLUMEDOWN: return Keys::VolumeDown;
    case SDLK_VOLUMEUP: return Keys::VolumeUp;
    case SDLK_AUDIONEXT: return Keys::MediaNextTrack;
    case SDLK_AUDIOPREV: return Keys::MediaPreviousTrack;
    case SDLK_AUDIOSTOP: return Keys::MediaStop;
    case SDLK_AUDIOPLAY: return Keys::MediaPlayPause;
    case SDLK_MAIL: return Keys::LaunchMail;
    case SDLK_MEDIASELECT: return Keys::SelectMedia;
    case SDLK_COMPUTER: return Keys::LaunchApplication1;
    case SDLK_CALCULATOR: return Keys::LaunchApplication2;
    case SDLK_SEMICOLON: return Keys::OemSemicolon;
    // Layouts differ in which character the unshifted key gives; a key that reports '+' and one
    // that reports '=' both become OemPlus.
    case SDLK_EQUALS: case SDLK_PLUS: return Keys::OemPlus;
    case SDLK_COMMA: return Keys::OemComma;
    case SDLK_MINUS: return Keys::OemMinus;
    case SDLK_PERIOD: return Keys::OemPeriod;
    case SDLK_SLASH: case SDLK_QUESTION: return Keys::OemQuestion;
    case SDLK_BACKQUOTE: return Keys::OemTilde;
    case SDLK_LEFTBRACKET: return Keys::OemOpenBrackets;
    case SDLK_BACKSLASH: return Keys::OemPipe;
    case SDLK_RIGHTBRACKET: return Keys::OemCloseBrackets;
    case SDLK_QUOTE: return Keys::OemQuotes;
    case SDLK_CRSEL: return Keys::Crsel;
    case SDLK_EXSEL: return Keys::Exsel;
    // None is the signal for KeyFromSdl to try the scancode.
    default: return Keys::None;
    }
}

// Maps a physical position to the key found there on a US layout. It covers only the character
// keys, since those are the ones whose key codes change with the layout.
Keys FromScancode(SDL_Scancode sc)
{
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z)
        return static_cast<Keys>(static_cast<int>(Keys::A) + (sc - SDL_SCANCODE_A));
    // SDL's scancodes run 1 to 9 and then 0, while Keys starts at D0, so 0 is handled on its own
    // below.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9)
        return static_cast<Keys>(static_cast<int>(Keys::D1) + (sc - SDL_SCANCODE_1));
    switch (sc) {
    case SDL_SCANCODE_0: return Keys::D0;
    case SDL_SCANCODE_MINUS: return Keys::OemMinus;
    case SDL_SCANCODE_EQUALS: return Keys::OemPlus;
    case SDL_SCANCODE_LEFTBRACKET: return Keys::OemOpenBrackets;
    case SDL_SCANCODE_RIGHTBRACKET: return Keys::OemCloseBrackets;
    case SDL_SCANCODE_BACKSLASH: return Keys::OemPipe;
    case SDL_SCANCODE_SEMICOLON: return Keys::OemSemicolon;
    case SDL_SCANCODE_APOSTROPHE: return Keys::OemQuotes;
    case SDL_SCANCODE_GRAVE: return Keys::OemTilde;
    case SDL_SCANCODE_COMMA: return Keys::OemComma;
    case SDL_SCANCODE_PERIOD: return Keys::OemPeriod;
    case SDL_SCANCODE_SLASH: return Keys::OemQuestion;
    case SDL_SCANCODE_NONUSBACKSLASH: return Keys::OemBackslash;
    // The extra key of ISO keyboards shares OemPipe with the backslash key.
    case SDL_SCANCODE_NONUSHASH: return Keys::OemPipe;
    default: return Keys::None;
    }
}

} // namespace

Keys KeyFromSdl(SDL_Keycode sym, SDL_Scancode scancode)
{
    // The key beside left shift reports a layout character; its place is what matters.
    if (scancode == SDL_SCANCODE_NONUSBACKSLASH)
        return Keys::OemBackslash;
    // The layout wins where it gives a known key: on a French layout the key at the US Q position
    // reports 'a' and becomes Keys::A. On a Russian layout the key at the US A position reports a
    // Cyrillic letter, which FromKeycode does not know, so its position gives Keys::A.
    const Keys key = FromKeycode(sym);
    return key != Keys::None ? key : FromScancode(scancode);
}

} // namespace Framework
