#pragma once
// One mod project: its "settings.json" record, shared with the game's mod settings.
#include "PlatformEnums.h"
#include "Reflection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace PlatformAPI {

inline constexpr Reflection::Module oskvellModule{"Oskvell", "1.0.0.0"};

inline void DescribeType(Reflection::TypeBuilder<ItemVisibility>& type)
{
    type.Name("PlatformAPI.ItemVisibility", oskvellModule);
    type.Enumerator("Public", ItemVisibility::Public);
    type.Enumerator("FriendsOnly", ItemVisibility::FriendsOnly);
    type.Enumerator("Private", ItemVisibility::Private);
    type.Enumerator("Unlisted", ItemVisibility::Unlisted);
}

} // namespace PlatformAPI

namespace Oskvell::Content {

struct ProjectInfo {
    std::string directory; // the folder the record was read from, as listed
    bool readOnly = false; // subscribed workshop items
    std::uint64_t id = 0;  // 0: no workshop item yet
    std::string savePrefix = "my_mod_saves";
    std::string firstLevel = "my_level";
    std::string title;
    std::string description;
    PlatformAPI::ItemVisibility visibility = PlatformAPI::ItemVisibility::Private;
    std::vector<std::string> tags;

    // Every field but readOnly.
    void CloneTo(ProjectInfo& target) const;

    static void Describe(Reflection::TypeBuilder<ProjectInfo>& type);
};

} // namespace Oskvell::Content
