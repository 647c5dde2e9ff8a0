/*
 * Abstract interface for refreshing, clearing and unlocking achievements; implementations can be
 * deleted through a base pointer.
 */
#pragma once
#include "PlatformEnums.h"

namespace PlatformAPI {

class Achievements {
public:
    virtual ~Achievements() = default;
    virtual void RefreshAchievements() = 0;
    virtual void ClearAchievements() = 0;
    virtual void UnlockAchievement(PlatformAchievement achievement) = 0;
};

} // namespace PlatformAPI
