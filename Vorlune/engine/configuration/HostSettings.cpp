/*
 * Puts the settings file behind the two interfaces the engine works with. Subscribe ties changes
 * of single fields to one listener, and SetVideo writes the video fields through the same file, so
 * both work on the same state.
 */
#include "HostSettings.h"

#include "Platform.h"

namespace Zividuz::Engine {

std::unique_ptr<HostSettings> HostSettings::ForPlatform(PlatformAPI::Platform& platform)
{
    return std::make_unique<HostSettings>(
        std::make_unique<ConfigurationFile>(platform.Storage(), SettingsDefaults::ForPlatform(platform)));
}

void HostSettings::Subscribe(ISettingsListener& listener)
{
    // The callbacks keep this pointer and nothing here removes them, so the listener must live as
    // long as the file can notify.
    ISettingsListener* l = &listener;
    file->SubscribeKeyBindingsChanged([l] { l->Controls_OnControlsChange(); });
    file->language.Subscribe([l](ConfigurationField<std::string>& f) { l->Language_OnChanged(f.Value()); });
    file->audioMusicVolume.Subscribe([l](ConfigurationField<int32_t>& f) { l->AudioMusicVolume_OnChanged(f.Value()); });
    file->audioSoundVolume.Subscribe([l](ConfigurationField<int32_t>& f) { l->AudioSoundVolume_OnChanged(f.Value()); });
    // The video fields share one callback without a value; the listener has to ask for the
    // settings itself.
    file->videoResolution.Subscribe([l](ConfigurationField<DisplayResolution>&) { l->VideoSetting_OnChanged(); });
    file->videoVsync.Subscribe([l](ConfigurationField<bool>&) { l->VideoSetting_OnChanged(); });
    file->videoIsFullscreenHw.Subscribe([l](ConfigurationField<bool>&) { l->VideoSetting_OnChanged(); });
    file->videoFullscreen.Subscribe([l](ConfigurationField<bool>&) { l->VideoSetting_OnChanged(); });
    file->gameplayIsHudEnabled.Subscribe([l](ConfigurationField<bool>& f) { l->GameplayIsHudEnabled_OnChanged(f.Value()); });
}

void HostSettings::SetVideo(DisplayResolution resolution, bool fullscreen, bool fullscreenHw, bool vsync)
{
    // The fields are set one by one: a subscriber called during this first step would still read
    // the old vsync value.
    file->videoResolution.SetValue(resolution);
    file->videoFullscreen.SetValue(fullscreen);
    file->videoIsFullscreenHw.SetValue(fullscreenHw);
    file->videoVsync.SetValue(vsync);
}

} // namespace Zividuz::Engine
