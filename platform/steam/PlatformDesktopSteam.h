#pragma once
#include "Stopwatch.h"
#include "desktop/StorefrontBackend.h"
#include "desktop/StorefrontCandidate.h"
#include "steam/AchievementsDesktopSteam.h"
#include "steam/CallbackDispatch.h"
#include "steam/UGCDesktopSteam.h"
#include "steam/UserDesktopSteam.h"
#include <memory>

namespace PlatformAPI {

// The Steam back end: starts and stops the library and pumps its callbacks.
class PlatformDesktopSteam final : public StorefrontBackend {
public:
    PlatformDesktopSteam(const SteamAPI& api, AppId appId, MillisecondClock clock = SteadyMilliseconds);

    // "SteamAPI_Init", then the callback pump and the three services; false (after logging)
    // when the library does not start.
    bool Initialize();

    std::string Name() const override { return "Steam"; }
    PlatformAPI::User& CurrentUser() override { return *user; }
    PlatformAPI::Achievements& Achievements() override { return *achievements; }
    PlatformAPI::UGC& UGC() override { return *ugc; }
    void Update() override;
    void Shutdown() override;
    PlatformLanguage DetectLanguage() override { return PlatformLanguage::English; }
    bool IsAuthenticatedOrGuestMode(bool& failed) override;

    // Statistics received, or the wait for them timed out.
    bool IsReady() const;
    void NavigateToURL(const std::string& url);

    const SteamAPI& API() const { return api; }
    CallbackDispatch& Dispatch() { return dispatch; }
    AchievementsDesktopSteam& SteamAchievements() { return *achievements; }
    UserDesktopSteam& SteamUser() { return *user; }

private:
    const SteamAPI api;
    const AppId appId;
    MillisecondClock clock;
    CallbackDispatch dispatch{api};
    std::unique_ptr<UserDesktopSteam> user;
    std::unique_ptr<AchievementsDesktopSteam> achievements;
    std::unique_ptr<UGCDesktopSteam> ugc;
    bool shutDown = false;
};

// The Steam entry of the desktop platform's chain: binds the library (an incomplete one
// counts as not available) and starts the back end with the product's application number.
StorefrontCandidate SteamStorefront(AppId appId, MillisecondClock clock = SteadyMilliseconds);

// The application number of the build (VORLUNE_STEAM_APP_ID; 0 when not configured).
AppId SteamAppIdOfBuild();

} // namespace PlatformAPI
