#pragma once
#include "Achievements.h"
#include "Stopwatch.h"
#include "steam/CallbackDispatch.h"

namespace PlatformAPI {

// Achievements may be set only after the player's statistics arrived; the wait for them
// counts as failed after 5000 ms (and still ends well if they come later).
class AchievementsDesktopSteam final : public Achievements {
public:
    AchievementsDesktopSteam(const SteamAPI& api, CallbackDispatch& dispatch, AppId appId,
                             MillisecondClock clock = SteadyMilliseconds);
    ~AchievementsDesktopSteam() override;

    bool IsReady() const { return statsReceived; }
    bool IsError() const;
    void RefreshAchievements() override;
    void ClearAchievements() override;
    // Dropped, not queued, before the statistics arrived.
    void UnlockAchievement(PlatformAchievement achievement) override;
    void OnShutdown();

private:
    void OnStatsReceived(const UserStatsReceived& stats);

    const SteamAPI& api;
    CallbackDispatch& dispatch;
    const AppId appId;
    bool statsReceived = false;
    bool statsRequested = false;
    Stopwatch timeout;
    Event<const UserStatsReceived&>::Token userReceivedCallback = 0;
    void* const steamUserStats;
};

} // namespace PlatformAPI
