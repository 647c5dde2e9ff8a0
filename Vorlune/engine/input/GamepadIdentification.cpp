#include "GamepadIdentification.h"

#include "GamePad.h"

#include <initializer_list>
#include <string>

namespace Zividuz::Engine {

namespace {

// Each family's names count where they stand as whole words: bounded by the ends of the
// name or by characters other than ASCII letters and digits.
struct Family {
    std::initializer_list<std::string_view> words;
    ControllerVendorCode code;
};

// Tried in this order: the pro controller before the plain switch words, which would also
// match it.
const Family families[GamepadIdentification::patternCount] = {
    {{"nintendo switch pro controller"}, ControllerVendorCode::NINTENDO_SWITCH_PRO},
    {{"xinput", "xbox", "x-box", "x360"}, ControllerVendorCode::XBOX},
    {{"psx", "ps2", "ps3", "ps4", "ps5", "ps6", "ps7", "ps8", "ps9", "dualsense", "dualshock", "playstation",
      "revolution pro controller"},
     ControllerVendorCode::PLAYSTATION},
    {{"wii", "wiiu", "snes", "nes", "snes30", "nes30", "f30", "fc30", "sn30", "sf30", "sfc30", "n30",
      "8bitdo wireless adapter", "8bitdo zero gamepad", "gamecube"},
     ControllerVendorCode::NINTENDO},
    {{"nintendo switch", "ns", "joy-con"}, ControllerVendorCode::NINTENDO_SWITCH},
};

bool IsWordChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

bool ContainsWord(const std::string& name, std::string_view word)
{
    for (std::size_t at = name.find(word); at != std::string::npos; at = name.find(word, at + 1)) {
        const std::size_t end = at + word.size();
        if ((at == 0 || !IsWordChar(name[at - 1])) && (end == name.size() || !IsWordChar(name[end])))
            return true;
    }
    return false;
}

} // namespace

ControllerVendorCode GamepadIdentification::IdentifyName(std::string_view displayName)
{
    std::string name(displayName);
    for (char& c : name)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    for (const Family& family : families) {
        for (std::string_view word : family.words)
            if (ContainsWord(name, word))
                return family.code;
        // The adapter that names itself just that.
        if (family.code == ControllerVendorCode::NINTENDO && name == "8bitdo")
            return family.code;
    }
    return ControllerVendorCode::XBOX;
}

ControllerVendorCode GamepadIdentification::IdentifyGamepad(int slot)
{
    return IdentifyName(Framework::GamePad::GetCapabilities(slot).DisplayName);
}

} // namespace Zividuz::Engine
