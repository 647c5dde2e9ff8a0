#pragma once
#include "Achievements.h"
#include "PlatformEnums.h"
#include "UGC.h"
#include "User.h"
#include <string>

namespace PlatformAPI {

// A storefront back end that started: it owns the services it hands to the desktop platform.
class StorefrontBackend {
public:
    virtual ~StorefrontBackend() = default;

    virtual std::string Name() const = 0;
    virtual PlatformAPI::User& CurrentUser() = 0;
    virtual PlatformAPI::Achievements& Achievements() = 0;
    virtual PlatformAPI::UGC& UGC() = 0;
    virtual void Update() = 0;
    virtual void Shutdown() = 0;
    virtual PlatformLanguage DetectLanguage() = 0;
    virtual bool IsAuthenticatedOrGuestMode(bool& failed) = 0;
};

} // namespace PlatformAPI
