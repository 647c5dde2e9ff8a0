#pragma once
#include "Achievements.h"

namespace PlatformAPI {

// Without a storefront there is nothing to unlock.
class AchievementsDesktop final : public Achievements {
public:
    void RefreshAchievements() override {}
    void ClearAchievements() override {}
    void UnlockAchievement(PlatformAchievement) override {}
};

} // namespace PlatformAPI
