#pragma once
#include "ConfigurationFile.h"
#include "engine/display/IDisplaySettings.h"
#include "engine/services/ISettings.h"

#include <memory>

namespace PlatformAPI {
class Platform;
}

namespace Zividuz::Engine {

// The settings file as the engine host uses it: loading, the two flags it reads, the change
// callbacks it subscribes to, and the video settings of the display modes.
class HostSettings final : public ISettings, public IDisplaySettings {
public:
    explicit HostSettings(std::unique_ptr<ConfigurationFile> file) : file(std::move(file)) {}
    // The settings item of the platform's storage with the platform's defaults.
    static std::unique_ptr<HostSettings> ForPlatform(PlatformAPI::Platform& platform);

    void Load() override { file->Load(); }
    void Subscribe(ISettingsListener& listener) override;
    bool VideoIsFullscreenHw() const override { return file->videoIsFullscreenHw.Value(); }
    bool SystemAltEnterFullscreenToggle() const override { return file->systemAltEnterFullscreenToggle.Value(); }
    std::string Language() const override { return file->language.Value(); }
    bool GameplayIsHudEnabled() const override { return file->gameplayIsHudEnabled.Value(); }

    ConfigurationFile* File() override { return file.get(); }
    IDisplaySettings* DisplaySettings() override { return this; }

    // IDisplaySettings
    DisplayResolution VideoResolution() const override { return file->videoResolution.Value(); }
    bool VideoFullscreen() const override { return file->videoFullscreen.Value(); }
    bool VideoVsync() const override { return file->videoVsync.Value(); }
    bool SystemWindowedOnFocusLost() const override { return file->systemWindowedOnFocusLost.Value(); }
    void SetVideo(DisplayResolution resolution, bool fullscreen, bool fullscreenHw, bool vsync) override;
    void Apply() override { file->Apply(); }
    void SetSupressEvents(bool value) override { file->SetSupressEvents(value); }

private:
    std::unique_ptr<ConfigurationFile> file;
};

} // namespace Zividuz::Engine
