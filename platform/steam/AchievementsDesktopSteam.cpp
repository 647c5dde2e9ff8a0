/*
 * Requests the player's statistics from Steam and lets achievements through once they have
 * arrived. RefreshAchievements starts the wait, CallbackDispatch delivers the answer to
 * OnStatsReceived, and that opens the gate for unlocking and clearing. The answer comes only while
 * the dispatch is being pumped.
 */
#include "steam/AchievementsDesktopSteam.h"
#include "Platform.h"
#include "nostore/Common.h"
#include "steam/DetailedResult.h"

namespace PlatformAPI {

AchievementsDesktopSteam::AchievementsDesktopSteam(const SteamAPI& steamApi, CallbackDispatch& callbacks,
                                                   AppId application, MillisecondClock clock)
    : api(steamApi), dispatch(callbacks), appId(application), timeout(std::move(clock)),
      steamUserStats(steamApi.SteamUserStats())
{
    // The handler captures this, so the subscription must end before the object does; the
    // destructor sees to that.
    userReceivedCallback = dispatch.OnUserStatsReceived.Subscribe([this](const UserStatsReceived& stats) {
        OnStatsReceived(stats);
    });
}

AchievementsDesktopSteam::~AchievementsDesktopSteam()
{
    OnShutdown();
}

bool AchievementsDesktopSteam::IsError() const
{
    // At 4999 ms the wait is still on, at 5000 ms it has failed. A late answer sets statsReceived
    // and turns this false again.
    return statsRequested && !statsReceived && timeout.ElapsedMilliseconds() > 4999;
}

void AchievementsDesktopSteam::RefreshAchievements()
{
    api.RequestCurrentStats(steamUserStats);
    statsRequested = true;
    // A repeated request gets a full new wait. statsReceived is not reset, so achievements that
    // were already open stay open.
    timeout.Restart();
}

void AchievementsDesktopSteam::ClearAchievements()
{
    if (statsReceived) {
        api.ResetAllStats(steamUserStats, true);
    }
}

void AchievementsDesktopSteam::UnlockAchievement(PlatformAchievement achievement)
{
    if (!statsReceived) {
        return;
    }
    const std::string name = Common::PlatformAchievementToAPI(achievement);
    // StoreStats sends the change on, so it runs only when the library accepted the name.
    if (api.SetAchievement(steamUserStats, name.c_str())) {
        api.StoreStats(steamUserStats);
    }
}

void AchievementsDesktopSteam::OnStatsReceived(const UserStatsReceived& stats)
{
    // Only this game's statistics of this player, delivered successfully, count; anything
    // else is logged and the wait (and its time-out) goes on.
    const std::string line = "Read user stats for steamID: " + std::to_string(stats.userSteamID);
    if (stats.userSteamID != api.GetSteamID(api.SteamUser())) {
        Platform::Log(line + " [steam ID mismatch]");
        return;
    }
    if (stats.gameID != appId) {
        Platform::Log(line + " [game ID mismatch: " + std::to_string(stats.gameID) + "]");
        return;
    }
    if (stats.result != static_cast<std::int32_t>(DetailedResult::OK)) {
        Platform::Log(line + " [" + DetailedResultName(stats.result) + "]");
        return;
    }
    statsReceived = true;
    timeout.Stop();
    Platform::Log(line + " [OK]");
}

void AchievementsDesktopSteam::OnShutdown()
{
    // Token 0 means not subscribed, which lets the destructor follow an explicit shutdown without
    // unsubscribing twice.
    if (userReceivedCallback != 0) {
        dispatch.OnUserStatsReceived.Unsubscribe(userReceivedCallback);
        userReceivedCallback = 0;
    }
}

} // namespace PlatformAPI
