#pragma once
#include <string>

namespace Zividuz::Engine {

class ConfigurationFile;
class IDisplaySettings;

// Receives the settings' change callbacks the host subscribes to.
class ISettingsListener {
public:
    virtual ~ISettingsListener() = default;
    virtual void Controls_OnControlsChange() = 0;
    virtual void Language_OnChanged(const std::string& language) = 0;
    virtual void AudioMusicVolume_OnChanged(int volume) = 0;
    virtual void AudioSoundVolume_OnChanged(int volume) = 0;
    // videoResolution, videoVsync, videoIsFullscreenHw and videoFullscreen.
    virtual void VideoSetting_OnChanged() = 0;
    virtual void GameplayIsHudEnabled_OnChanged(bool enabled) = 0;
};

// The settings file ("settings" in the platform's storage) as the host uses it.
class ISettings {
public:
    virtual ~ISettings() = default;
    virtual void Load() = 0;
    // The key-binding event first, then language, music volume, sound volume, the four video
    // settings and the HUD flag.
    virtual void Subscribe(ISettingsListener& listener) = 0;
    virtual bool VideoIsFullscreenHw() const = 0;
    virtual bool SystemAltEnterFullscreenToggle() const = 0;
    // The setting "language": the code of the locale to select.
    virtual std::string Language() const = 0;
    // The setting "gameplayIsHudEnabled".
    virtual bool GameplayIsHudEnabled() const = 0;
    // The settings file itself, which the input and the control layouts read; null when the
    // settings are not the file (the host then makes no input of its own).
    virtual ConfigurationFile* File() { return nullptr; }
    // The video settings the display modes read and write; null: the host makes no display
    // modes of its own.
    virtual IDisplaySettings* DisplaySettings() { return nullptr; }
};

} // namespace Zividuz::Engine
