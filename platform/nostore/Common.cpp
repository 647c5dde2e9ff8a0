/*
 * Translates the game's achievement values into storefront names by table position and measures
 * zero-terminated byte buffers; both functions keep no state.
 */
#include "Common.h"
#include <algorithm>
#include <array>

namespace PlatformAPI {

std::string Common::PlatformAchievementToAPI(PlatformAchievement achievement)
{
    static constexpr std::array<const char*, 21> names = {
        "beat_lab",        "beat_junkyard",         "beat_mines",        "beat_junkyard2",
        "beat_jungle",     "beat_water",            "beat_bureau",       "beat_water2",
        "beat_nuclear",    "beat_weapons",          "beat_bunker",       "break_free",
        "first_head_ripped_off", "first_human_eaten", "find_first_secret", "find_3_secrets",
        "find_6_secrets",  "find_all_secrets",      "beat_sequence0",    "beat_sequence1",
        "beat_sequence2",
    };
    // The enum value is the table index, so names must keep the order of PlatformAchievement: 13
    // gives "first_human_eaten", while -1 and 21 give an empty string.
    const auto index = static_cast<std::int32_t>(achievement);
    if (index < 0 || index >= static_cast<std::int32_t>(names.size())) {
        return {};
    }
    return names[static_cast<std::size_t>(index)];
}

std::int32_t Common::ZeroTerminatedLength(std::span<const std::uint8_t> buffer)
{
    // The bytes {97, 98, 0, 99} give 2; an empty buffer gives 0.
    const auto zero = std::find(buffer.begin(), buffer.end(), std::uint8_t{0});
    return static_cast<std::int32_t>(zero - buffer.begin());
}

} // namespace PlatformAPI
