#pragma once
#include "Achievements.h"
#include "DateTime.h"
#include "Event.h"
#include "PlatformEnums.h"
#include "Storage.h"
#include "UGC.h"
#include "User.h"
#include <cstdint>
#include <memory>
#include <string>

namespace PlatformAPI {

// The one object through which the rest of the system reaches the player, achievements,
// file storage and workshop items. Accessors are asked each time; their objects live as long
// as the platform.
class Platform {
public:
    Platform() = default;
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;
    virtual ~Platform() = default;

    Event<PlatformAPI::User&> OnUserChange;
    Event<> OnUserCanceled;
    // Every log line of the platform layer; without subscribers a line is dropped.
    static Event<const std::string&>& OnLogMessage();

    virtual std::string Name() const = 0;
    virtual bool IsStorageLoading() const = 0;
    virtual bool IsChangingUserProfile() const = 0;
    virtual PlatformAPI::Achievements& Achievements() = 0;
    virtual PlatformAPI::User& CurrentUser() = 0;
    virtual PlatformAPI::Storage& Storage() = 0;
    virtual PlatformAPI::UGC& UGC() = 0;
    virtual void ChangeUser(std::int32_t playerIndex) = 0;
    virtual void Update() = 0;
    virtual void Shutdown() = 0;
    virtual bool IsGamepadPaired(std::int32_t playerIndex) = 0;
    virtual PlatformLanguage DetectLanguage() = 0;
    virtual bool CanRestart() const = 0;
    virtual void Restart() = 0;
    virtual DateTime PlatformLocalTime() const;
    // True once a player is signed in or guest mode runs; failed is set when sign-in failed
    // for good. This base answers true and leaves failed alone.
    virtual bool IsAuthenticatedOrGuestMode(bool& failed);

    void InvokeOnUserChange();
    void InvokeOnUserCanceled();
    static void Log(const std::string& message);
    // 1970-01-01 00:00:00 UTC plus the seconds (to the nearest millisecond), on the local clock.
    static DateTime UnixTimeStampToDateTime(double unixTimeStamp);
    static void InitializeInternals();
    static std::unique_ptr<Platform> CreatePlatform();
};

} // namespace PlatformAPI
