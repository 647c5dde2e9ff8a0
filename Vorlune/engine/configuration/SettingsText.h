#pragma once
// Text conversions of the settings item, independent of the user's locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

class SettingsText {
public:
    // A decimal integer with optional sign and surrounding blanks; nothing when the text is
    // anything else or does not fit.
    static std::optional<int32_t> ParseInt(std::string_view text);
    // A decimal number with "." or "," as its point (no group separators), optional sign,
    // exponent and surrounding blanks; nothing for anything else or a non-finite value.
    static std::optional<float> ParseFloat(std::string_view text);
    // The member name with "_" at each lower-to-upper boundary and that letter lowered:
    // "audioSoundVolume" gives "audio_sound_volume".
    static std::string SettingKey(std::string_view memberName);
    static std::string_view TrimBlanks(std::string_view text);
};

} // namespace Zividuz::Engine
