#pragma once
#include "ConfigurationFile.h"
#include "../ISettings.h"

#include <memory>

namespace PlatformAPI {
class Platform;
}

namespace Zividuz::Engine {

// The settings file as the engine host uses it: loading, the two flags it reads, and the change
// callbacks it subscribes to.
class HostSettings final : public ISettings {
public:
    explicit HostSettings(std::unique_ptr<ConfigurationFile> file) : file(std::move(file)) {}
    // The settings item of the platform's storage with the platform's defaults.
    static std::unique_ptr<HostSettings> ForPlatform(PlatformAPI::Platform& platform);

    void Load() override { file->Load(); }
    void Subscribe(ISettingsListener& listener) override;
    bool VideoIsFullscreenHw() const override { return file->videoIsFullscreenHw.Value(); }
    bool SystemAltEnterFullscreenToggle() const override { return file->systemAltEnterFullscreenToggle.Value(); }
    std::string Language() const override { return file->language.Value(); }

    ConfigurationFile* File() override { return file.get(); }

private:
    std::unique_ptr<ConfigurationFile> file;
};

} // namespace Zividuz::Engine
