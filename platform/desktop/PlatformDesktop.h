#pragma once
#include "Platform.h"
#include "desktop/DesktopOptions.h"
#include "desktop/StorageDesktop.h"
#include "desktop/StorefrontBackend.h"
#include <filesystem>
#include <memory>

namespace PlatformAPI {

// The platform on desktop computers. The constructor picks the first storefront whose
// library loads and whose start succeeds (Steam, then GOG Galaxy), else runs without one.
class PlatformDesktop final : public Platform {
public:
    PlatformDesktop();
    explicit PlatformDesktop(DesktopOptions options);
    ~PlatformDesktop() override;

    std::string Name() const override;
    bool IsStorageLoading() const override { return false; }
    bool IsChangingUserProfile() const override { return false; }
    PlatformAPI::Achievements& Achievements() override;
    PlatformAPI::User& CurrentUser() override;
    PlatformAPI::Storage& Storage() override { return *storage; }
    PlatformAPI::UGC& UGC() override;
    void ChangeUser(std::int32_t) override {}
    void Update() override;
    void Shutdown() override;
    bool IsGamepadPaired(std::int32_t) override { return true; }
    PlatformLanguage DetectLanguage() override;
    bool CanRestart() const override { return true; }
    // Starts the running program again with "-delay 2000" and returns; this process goes on.
    void Restart() override;
    bool IsAuthenticatedOrGuestMode(bool& failed) override;

    void InvokePlatformUserChange() { InvokeOnUserChange(); }
    StorageDesktop& DesktopStorage() { return *storage; }
    // The storefront that started, or null.
    StorefrontBackend* Backend() { return backend.get(); }

    // The per-user data folder ($XDG_DATA_HOME, else ~/.local/share) + "Drelka" + "Vorlune",
    // computed on every call and never created here.
    static std::filesystem::path GetLocalDataDirectory();

private:
    std::filesystem::path executable;
    std::unique_ptr<StorageDesktop> storage;
    // Without a storefront.
    std::unique_ptr<PlatformAPI::User> user;
    std::unique_ptr<PlatformAPI::Achievements> achievements;
    std::unique_ptr<PlatformAPI::UGC> ugc;
    // Declared last: it goes first, while the rest still exists.
    std::unique_ptr<StorefrontBackend> backend;
};

} // namespace PlatformAPI
