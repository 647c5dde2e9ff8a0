/*
 * Starts the Steam library, pumps it and shuts it down, and builds the storefront entry that does
 * the starting. The entry binds the functions, then Initialize brings up the library, the dispatch
 * and the services in that order. Update and Shutdown rely on a successful Initialize.
 */
#include "steam/PlatformDesktopSteam.h"
#include "Platform.h"

#ifndef VORLUNE_STEAM_APP_ID
// The fallback 0 lets the build succeed, but makes SteamStorefront's start function refuse.
#define VORLUNE_STEAM_APP_ID 0
#endif

namespace PlatformAPI {

PlatformDesktopSteam::PlatformDesktopSteam(const SteamAPI& steamApi, AppId application, MillisecondClock clockSource)
    : api(steamApi), appId(application), clock(std::move(clockSource))
{
}

bool PlatformDesktopSteam::Initialize()
{
    if (!api.Init()) {
        Platform::Log("SteamAPI: Failed to initialize.");
        return false;
    }
    dispatch.Initialize();
    user = std::make_unique<UserDesktopSteam>(api);
    // Unsubscribes from dispatch when destroyed; dispatch is declared earlier in the class and so
    // outlives it.
    achievements = std::make_unique<AchievementsDesktopSteam>(api, dispatch, appId, clock);
    ugc = std::make_unique<UGCDesktopSteam>(*this, appId);
    Platform::Log("SteamAPI: Initialized.");
    return true;
}

void PlatformDesktopSteam::Update()
{
    // Nothing is pumped once the connection is closed.
    if (!shutDown) {
        dispatch.RunFrame(dispatch.Pipe());
    }
}

void PlatformDesktopSteam::Shutdown()
{
    if (shutDown) {
        return;
    }
    // Set first, so a repeated Shutdown returns early and Update stops pumping.
    shutDown = true;
    achievements->OnShutdown();
    ugc->OnShutdown();
    // Comes last, after the services have let go of the library.
    api.Shutdown();
}

bool PlatformDesktopSteam::IsAuthenticatedOrGuestMode(bool& failed)
{
    Update();
    // A statistics time-out counts as ready, so this back end never reports failure here.
    failed = false;
    return IsReady();
}

bool PlatformDesktopSteam::IsReady() const
{
    // The time-out half can hold only after RefreshAchievements has started the wait.
    return achievements->IsReady() || achievements->IsError();
}

void PlatformDesktopSteam::NavigateToURL(const std::string& url)
{
    api.ActivateGameOverlayToWebPage(api.SteamFriends(), url.c_str(), EActivateGameOverlayToWebPageMode::Default);
}

StorefrontCandidate SteamStorefront(AppId appId, MillisecondClock clock)
{
    StorefrontCandidate candidate;
    candidate.library = SteamAPI::LibraryName();
    candidate.start = [appId, clock](FunctionLoader& loader, LibraryHandle library,
                                     PlatformDesktop&) -> std::unique_ptr<StorefrontBackend> {
        // Without the product's number every statistics message is foreign and every workshop
        // call names no game.
        if (appId == 0) {
            Platform::Log("SteamAPI: the application id is not configured; Steam is not available.");
            return nullptr;
        }
        SteamAPI api;
        try {
            api.Bind(loader, library);
        } catch (const EntryPointNotFoundException& e) {
            Platform::Log("SteamAPI: the library has no entry point '" + e.EntryPoint() + "'; Steam is not available.");
            return nullptr;
        }
        // The back end copies the table, so the local api may go out of scope.
        auto steam = std::make_unique<PlatformDesktopSteam>(api, appId, clock);
        if (!steam->Initialize()) {
            return nullptr;
        }
        return steam;
    };
    return candidate;
}

AppId SteamAppIdOfBuild()
{
    return static_cast<AppId>(VORLUNE_STEAM_APP_ID);
}

} // namespace PlatformAPI
