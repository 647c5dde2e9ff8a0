#pragma once
// The keyboard keys the game knows, with the values its key bindings store (virtual-key
// numbering). The names are the text form of key bindings, so they must not change.
// One list, VORLUNE_FRAMEWORK_KEYS, gives the enum and the name table, and the game's key codes
// take their keyboard part from it too.
#include <array>
#include <optional>
#include <string_view>

namespace Framework {

// KEY(name, value) for every key except None, in ascending value.
#define VORLUNE_FRAMEWORK_KEYS(KEY) \
    KEY(Back, 0x08) \
    KEY(Tab, 0x09) \
    KEY(Enter, 0x0D) \
    KEY(Pause, 0x13) \
    KEY(CapsLock, 0x14) \
    KEY(Kana, 0x15) \
    KEY(Kanji, 0x19) \
    KEY(Escape, 0x1B) \
    KEY(ImeConvert, 0x1C) \
    KEY(ImeNoConvert, 0x1D) \
    KEY(Space, 0x20) \
    KEY(PageUp, 0x21) \
    KEY(PageDown, 0x22) \
    KEY(End, 0x23) \
    KEY(Home, 0x24) \
    KEY(Left, 0x25) \
    KEY(Up, 0x26) \
    KEY(Right, 0x27) \
    KEY(Down, 0x28) \
    KEY(Select, 0x29) \
    KEY(Print, 0x2A) \
    KEY(Execute, 0x2B) \
    KEY(PrintScreen, 0x2C) \
    KEY(Insert, 0x2D) \
    KEY(Delete, 0x2E) \
    KEY(Help, 0x2F) \
    KEY(D0, 0x30) \
    KEY(D1, 0x31) \
    KEY(D2, 0x32) \
    KEY(D3, 0x33) \
    KEY(D4, 0x34) \
    KEY(D5, 0x35) \
    KEY(D6, 0x36) \
    KEY(D7, 0x37) \
    KEY(D8, 0x38) \
    KEY(D9, 0x39) \
    KEY(A, 0x41) \
    KEY(B, 0x42) \
    KEY(C, 0x43) \
    KEY(D, 0x44) \
    KEY(E, 0x45) \
    KEY(F, 0x46) \
    KEY(G, 0x47) \
    KEY(H, 0x48) \
    KEY(I, 0x49) \
    KEY(J, 0x4A) \
    KEY(K, 0x4B) \
    KEY(L, 0x4C) \
    KEY(M, 0x4D) \
    KEY(N, 0x4E) \
    KEY(O, 0x4F) \
    KEY(P, 0x50) \
    KEY(Q, 0x51) \
    KEY(R, 0x52) \
    KEY(S, 0x53) \
    KEY(T, 0x54) \
    KEY(U, 0x55) \
    KEY(V, 0x56) \
    KEY(W, 0x57) \
    KEY(X, 0x58) \
    KEY(Y, 0x59) \
    KEY(Z, 0x5A) \
    KEY(LeftWindows, 0x5B) \
    KEY(RightWindows, 0x5C) \
    KEY(Apps, 0x5D) \
    KEY(Sleep, 0x5F) \
    KEY(NumPad0, 0x60) \
    KEY(NumPad1, 0x61) \
    KEY(NumPad2, 0x62) \
    KEY(NumPad3, 0x63) \
    KEY(NumPad4, 0x64) \
    KEY(NumPad5, 0x65) \
    KEY(NumPad6, 0x66) \
    KEY(NumPad7, 0x67) \
    KEY(NumPad8, 0x68) \
    KEY(NumPad9, 0x69) \
    KEY(Multiply, 0x6A) \
    KEY(Add, 0x6B) \
    KEY(Separator, 0x6C) \
    KEY(Subtract, 0x6D) \
    KEY(Decimal, 0x6E) \
    KEY(Divide, 0x6F) \
    KEY(F1, 0x70) \
    KEY(F2, 0x71) \
    KEY(F3, 0x72) \
    KEY(F4, 0x73) \
    KEY(F5, 0x74) \
    KEY(F6, 0x75) \
    KEY(F7, 0x76) \
    KEY(F8, 0x77) \
    KEY(F9, 0x78) \
    KEY(F10, 0x79) \
    KEY(F11, 0x7A) \
    KEY(F12, 0x7B) \
    KEY(F13, 0x7C) \
    KEY(F14, 0x7D) \
    KEY(F15, 0x7E) \
    KEY(F16, 0x7F) \
    KEY(F17, 0x80) \
    KEY(F18, 0x81) \
    KEY(F19, 0x82) \
    KEY(F20, 0x83) \
    KEY(F21, 0x84) \
    KEY(F22, 0x85) \
    KEY(F23, 0x86) \
    KEY(F24, 0x87) \
    KEY(NumLock, 0x90) \
    KEY(Scroll, 0x91) \
    KEY(LeftShift, 0xA0) \
    KEY(RightShift, 0xA1) \
    KEY(LeftControl, 0xA2) \
    KEY(RightControl, 0xA3) \
    KEY(LeftAlt, 0xA4) \
    KEY(RightAlt, 0xA5) \
    KEY(BrowserBack, 0xA6) \
    KEY(BrowserForward, 0xA7) \
    KEY(BrowserRefresh, 0xA8) \
    KEY(BrowserStop, 0xA9) \
    KEY(BrowserSearch, 0xAA) \
    KEY(BrowserFavorites, 0xAB) \
    KEY(BrowserHome, 0xAC) \
    KEY(VolumeMute, 0xAD) \
    KEY(VolumeDown, 0xAE) \
    KEY(VolumeUp, 0xAF) \
    KEY(MediaNextTrack, 0xB0) \
    KEY(MediaPreviousTrack, 0xB1) \
    KEY(MediaStop, 0xB2) \
    KEY(MediaPlayPause, 0xB3) \
    KEY(LaunchMail, 0xB4) \
    KEY(SelectMedia, 0xB5) \
    KEY(LaunchApplication1, 0xB6) \
    KEY(LaunchApplication2, 0xB7) \
    KEY(OemSemicolon, 0xBA) \
    KEY(OemPlus, 0xBB) \
    KEY(OemComma, 0xBC) \
    KEY(OemMinus, 0xBD) \
    KEY(OemPeriod, 0xBE) \
    KEY(OemQuestion, 0xBF) \
    KEY(OemTilde, 0xC0) \
    KEY(ChatPadGreen, 0xCA) \
    KEY(ChatPadOrange, 0xCB) \
    KEY(OemOpenBrackets, 0xDB) \
    KEY(OemPipe, 0xDC) \
    KEY(OemCloseBrackets, 0xDD) \
    KEY(OemQuotes, 0xDE) \
    KEY(Oem8, 0xDF) \
    KEY(OemBackslash, 0xE2) \
    KEY(ProcessKey, 0xE5) \
    KEY(OemCopy, 0xF2) \
    KEY(OemAuto, 0xF3) \
    KEY(OemEnlW, 0xF4) \
    KEY(Attn, 0xF6) \
    KEY(Crsel, 0xF7) \
    KEY(Exsel, 0xF8) \
    KEY(EraseEof, 0xF9) \
    KEY(Play, 0xFA) \
    KEY(Zoom, 0xFB) \
    KEY(Pa1, 0xFD) \
    KEY(OemClear, 0xFE)

enum class Keys : int {
    None = 0x00,
#define VORLUNE_KEY_ENUMERATOR(name, value) name = value,
    VORLUNE_FRAMEWORK_KEYS(VORLUNE_KEY_ENUMERATOR)
#undef VORLUNE_KEY_ENUMERATOR
};

struct KeyName {
    Keys key;
    std::string_view name;
};

// Every key except None, in ascending value.
inline constexpr auto AllKeys = std::to_array<KeyName>({
#define VORLUNE_KEY_NAME(name, value) {Keys::name, #name},
    VORLUNE_FRAMEWORK_KEYS(VORLUNE_KEY_NAME)
#undef VORLUNE_KEY_NAME
});

// The name of a key ("None" for None); empty for a value that is no key.
constexpr std::string_view KeyToName(Keys key)
{
    if (key == Keys::None)
        return "None";
    for (const KeyName& k : AllKeys)
        if (k.key == key)
            return k.name;
    return {};
}

// The key of a name (exact spelling), or nothing.
constexpr std::optional<Keys> KeyFromName(std::string_view name)
{
    if (name == "None")
        return Keys::None;
    for (const KeyName& k : AllKeys)
        if (k.name == name)
            return k.key;
    return std::nullopt;
}

} // namespace Framework
