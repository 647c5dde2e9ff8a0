/*
 * Passes achievement changes to the Galaxy wrapper by API name and then asks it to store them.
 * Nothing is queued here, so a change that CanChange refuses has to be requested again later by
 * the caller.
 */
#include "galaxy/AchievementsDesktopGalaxy.h"
#include "nostore/Common.h"

namespace PlatformAPI {

void AchievementsDesktopGalaxy::RefreshAchievements()
{
    if (static_cast<AuthStatus>(api.GetAuthStatus()) == AuthStatus::SIGNED_IN) {
        api.RequestStatsAndAchievements();
    }
}

bool AchievementsDesktopGalaxy::CanChange() const
{
    return api.AreAchievementsRetrieved() && static_cast<AuthStatus>(api.GetAuthStatus()) == AuthStatus::SIGNED_IN;
}

void AchievementsDesktopGalaxy::UnlockAchievement(PlatformAchievement achievement)
{
    if (!CanChange()) {
        return;
    }
    const std::string name = Common::PlatformAchievementToAPI(achievement);
    // An achievement that is already unlocked causes no further store request.
    if (!api.IsAchievementUnlocked(name.c_str())) {
        api.SetAchievement(name.c_str());
        api.StoreStatsAndAchievements();
    }
}

void AchievementsDesktopGalaxy::ClearAchievements()
{
    if (!CanChange()) {
        return;
    }
    // Relies on the enumerators running from 0 without gaps up to COUNT; one store after the loop
    // covers them all.
    for (int i = 0; i < static_cast<int>(PlatformAchievement::COUNT); ++i) {
        api.ClearAchievement(Common::PlatformAchievementToAPI(static_cast<PlatformAchievement>(i)).c_str());
    }
    api.StoreStatsAndAchievements();
}

} // namespace PlatformAPI
