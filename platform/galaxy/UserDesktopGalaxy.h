#pragma once
#include "User.h"
#include "galaxy/GalaxyAPI.h"

namespace PlatformAPI {

// Not valid until sign-in ends: then the signed-in player ("_gog_<user number>") or a guest.
class UserDesktopGalaxy final : public User {
public:
    explicit UserDesktopGalaxy(const GalaxyAPI& galaxy) : api(galaxy) {}

    void SetupSignedInUser()
    {
        userID = api.GetUserID();
        SetUser("_gog_" + std::to_string(userID), "", true);
    }
    void SetupGuestUser() { SetUser("", "Default", true); }
    std::uint64_t UserID() const { return userID; }

private:
    const GalaxyAPI& api;
    std::uint64_t userID = 0;
};

} // namespace PlatformAPI
