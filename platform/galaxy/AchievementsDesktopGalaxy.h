#pragma once
#include "Achievements.h"
#include "galaxy/GalaxyAPI.h"

namespace PlatformAPI {

class AchievementsDesktopGalaxy final : public Achievements {
public:
    explicit AchievementsDesktopGalaxy(const GalaxyAPI& galaxy) : api(galaxy) {}

    void RefreshAchievements() override;
    // Both need the achievements retrieved and the player signed in; otherwise dropped.
    void ClearAchievements() override;
    void UnlockAchievement(PlatformAchievement achievement) override;

private:
    bool CanChange() const;
    const GalaxyAPI& api;
};

} // namespace PlatformAPI
