#pragma once
#include "Stopwatch.h"
#include "desktop/StorefrontBackend.h"
#include "desktop/StorefrontCandidate.h"
#include "galaxy/AchievementsDesktopGalaxy.h"
#include "galaxy/GalaxyAPI.h"
#include "galaxy/UGCDesktopGalaxy.h"
#include "galaxy/UserDesktopGalaxy.h"
#include <array>
#include <memory>
#include <optional>

namespace PlatformAPI {

class Platform;

// What the store issued for the product. Never logged.
struct GalaxyCredentials {
    std::string clientID;
    std::string clientSecret;
    std::uint64_t productID = 0;

    // The build configuration's values, each overridden by its environment variable
    // (VORLUNE_GOG_CLIENT_ID, VORLUNE_GOG_CLIENT_SECRET, VORLUNE_GOG_PRODUCT_ID); nothing
    // when any of the three is missing or the product number is not a decimal number.
    static std::optional<GalaxyCredentials> FromBuildAndEnvironment();
};

// The GOG Galaxy back end: signs in over several steps, one per Update, each wait bounded
// by 5000 ms, and ends READY with a signed-in player or SHUTTING_DOWN with a guest.
class PlatformDesktopGalaxy final : public StorefrontBackend {
public:
    PlatformDesktopGalaxy(const GalaxyAPI& api, GalaxyCredentials credentials,
                          MillisecondClock clock = SteadyMilliseconds);

    // Starts the library; false (after logging and shutting it down) when it reports an error.
    bool Initialize(Platform& parent);

    std::string Name() const override { return "GOG Galaxy"; }
    PlatformAPI::User& CurrentUser() override { return *galaxyUser; }
    PlatformAPI::Achievements& Achievements() override { return *galaxyAchievements; }
    PlatformAPI::UGC& UGC() override { return *ugc; }
    // One step of the sign-in.
    void Update() override;
    void Shutdown() override;
    PlatformLanguage DetectLanguage() override { return GetPlatformLanguage(); }
    bool IsAuthenticatedOrGuestMode(bool& failed) override;

    void ShutdownAPI();
    bool IsReady() const { return state == GalaxyState::READY; }
    bool IsFailed() const { return state == GalaxyState::SHUTTING_DOWN; }
    GalaxyState State() const { return state; }
    bool CheckError();
    PlatformLanguage GetPlatformLanguage();

private:
    void Failure(AuthStatus status, bool timeout);
    std::string BufferText() const;

    const GalaxyAPI api;
    const GalaxyCredentials credentials;
    std::array<char, 256> stringBuffer{};
    Stopwatch signingInTimer;
    Platform* parent = nullptr;
    std::unique_ptr<UserDesktopGalaxy> galaxyUser;
    std::unique_ptr<AchievementsDesktopGalaxy> galaxyAchievements;
    std::unique_ptr<UGCDesktopGalaxy> ugc;
    GalaxyState state = GalaxyState::INIT;
};

// The GOG Galaxy entry of the desktop platform's chain. Without credentials, or with a
// library that lacks an entry point, the back end is not available.
StorefrontCandidate GalaxyStorefront(std::optional<GalaxyCredentials> credentials,
                                     MillisecondClock clock = SteadyMilliseconds);

} // namespace PlatformAPI
