/*
 * Changes a batch of values in the settings file object, applies them, and checks which handlers a
 * subscribed listener hears from. The listener turns each callback into a short string, so one
 * comparison covers both who was called and with what value. Subscribing and loading come before
 * the changes, and the recorded calls are emptied in between.
 */
#include "engine/configuration/HostSettings.h"
#include "desktop/PlatformDesktop.h"

#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Zividuz::Engine;

namespace {

struct Listener : ISettingsListener {
    std::vector<std::string> calls;
    void Controls_OnControlsChange() override { calls.push_back("controls"); }
    void Language_OnChanged(const std::string& l) override { calls.push_back("language " + l); }
    void AudioMusicVolume_OnChanged(int v) override { calls.push_back("music " + std::to_string(v)); }
    void AudioSoundVolume_OnChanged(int v) override { calls.push_back("sound " + std::to_string(v)); }
    void VideoSetting_OnChanged() override { calls.push_back("video"); }
    void GameplayIsHudEnabled_OnChanged(bool e) override { calls.push_back(std::string("hud ") + (e ? "on" : "off")); }
};

} // namespace

TEST(HostSettings, AppliedChangesReachTheHostsHandlers)
{
    TestSupport::TempDir root;
    PlatformAPI::PlatformDesktop platform(
        PlatformAPI::DesktopOptions{nullptr, root.Path(), std::vector<PlatformAPI::StorefrontCandidate>{}, {}});
    const auto settings = HostSettings::ForPlatform(platform);
    Listener listener;
    settings->Subscribe(listener);
    settings->Load();
    // Whatever Load reported is dropped here, so the comparison below covers the edits and Apply
    // alone.
    listener.calls.clear();

    ConfigurationFile& file = *settings->File();
    file.audioSoundVolume.SetValue(50);
    file.audioMusicVolume.SetValue(25);
    file.videoVsync.SetValue(false);
    file.videoFullscreen.SetValue(false);
    file.gameplayIsHudEnabled.SetValue(false);
    file.language.SetValue("PL");
    file.systemAltEnterFullscreenToggle.SetValue(false);
    file.Apply();

    // Sorting removes the call order from the expectation but keeps duplicates: two video values
    // changed, and two "video" entries are expected.
    auto sorted = listener.calls;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"hud off", "language PL", "music 25", "sound 50", "video", "video"}));
    // Listener has no handler for this value, so it is read back through the getter.
    EXPECT_FALSE(settings->SystemAltEnterFullscreenToggle());
    EXPECT_FALSE(settings->VideoIsFullscreenHw());
}
