#pragma once
#include "User.h"
#include "steam/SteamAPI.h"
#include <cstdint>

namespace PlatformAPI {

// The signed-in storefront player; their files live in "_steam_<account number>".
class UserDesktopSteam final : public User {
public:
    explicit UserDesktopSteam(const SteamAPI& api)
        : steamID(api.GetSteamID(api.SteamUser()))
    {
        SetUser("_steam_" + std::to_string(steamID), "", true);
    }
    std::uint64_t SteamID() const { return steamID; }

private:
    std::uint64_t steamID;
};

} // namespace PlatformAPI
