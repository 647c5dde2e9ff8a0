/*
 * Turns settings fields into menu rows: each page's GenerateSettingsItems pairs a field of the
 * shared settings with its list of values, and AddRow appends a row for the pair. The base
 * GenerateItems drives this from each constructor and puts the fixed items after the rows. The
 * video page also keeps pointers to two of its rows and enables or disables them on every update
 * from the full screen value. It replaces the base apply and discard steps so that settings events
 * are suppressed while they run.
 */
#include "menu/panels/OptionsPages.h"

#include "engine/configuration/AllConfigFieldValues.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/ui/Centered.h"
#include "menu/IMenuServices.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/SettingsItem.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::SettingsItem;

namespace {

// The page takes ownership through AddChild; the returned reference lets a caller keep a pointer
// to the row, as the video page does. The field and the value list share T, so a mismatched pair
// does not compile.
template <class T>
SettingsItem<T>& AddRow(OptionsSubmenu& page, IUIHost& manager, IMenuServices& services, const char* caption,
                        Engine::ConfigurationField<T>& field, const Engine::ConfigurationFieldValues<T>& values,
                        bool trySetting, bool isLooping)
{
    return page.AddChild(std::make_unique<SettingsItem<T>>(manager, services, Engine::LocToken::Create(caption), field,
                                                           values, trySetting, isLooping));
}

void AddLabel(OptionsSubmenu& page, IUIHost& manager, const char* caption)
{
    page.AddChild(std::make_unique<Controls::MenuLabel>(manager, Engine::LocToken::Create(caption)));
}

} // namespace

OptionsAudio::OptionsAudio(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                           UIStates& states, IUIHost& manager, IMenuServices& services)
    : OptionsSubmenu(values, settings, states, manager, services)
{
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
    // Called here and not in the base constructor, because it calls the virtual
    // GenerateSettingsItems, which is still pure virtual while the base is being built.
    GenerateItems();
}

void OptionsAudio::GenerateSettingsItems()
{
    AddLabel(*this, manager, "menu_options_audio_label");
    // Both volume rows draw on the same value list and pass trySetting as true without looping;
    // the checkbox row below has both flags the other way round.
    AddRow(*this, manager, services, "menu_options_audio_sound_volume", settings.audioSoundVolume,
           fieldValues.volumeValues, true, false);
    AddRow(*this, manager, services, "menu_options_audio_music_volume", settings.audioMusicVolume,
           fieldValues.volumeValues, true, false);
    AddRow(*this, manager, services, "menu_options_audio_decompress_on_load", settings.audioDecompressOnLoad,
           fieldValues.checkboxValues, false, true);
}

OptionsGameplay::OptionsGameplay(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                                 UIStates& states, IUIHost& manager, IMenuServices& services)
    : OptionsSubmenu(values, settings, states, manager, services)
{
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
    GenerateItems();
}

void OptionsGameplay::GenerateSettingsItems()
{
    AddLabel(*this, manager, "menu_options_gameplay_label");
    AddRow(*this, manager, services, "menu_options_gameplay_hud_enabled", settings.gameplayIsHudEnabled,
           fieldValues.checkboxValues, false, true);
    AddRow(*this, manager, services, "menu_options_gameplay_language", settings.language, fieldValues.languageValues,
           false, true);
}

OptionsVideo::OptionsVideo(const Engine::AllConfigFieldValues& values, Engine::ConfigurationFile& settings,
                           UIStates& states, IUIHost& manager, IMenuServices& services)
    : OptionsSubmenu(values, settings, states, manager, services)
{
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
    GenerateItems();
}

void OptionsVideo::GenerateSettingsItems()
{
    AddLabel(*this, manager, "menu_options_video_label");
    // Neither flag is set for this row. The pointer is kept because OnNavigate has to disable the
    // row later.
    resolution = &AddRow<Engine::DisplayResolution>(*this, manager, services, "menu_options_video_resolution",
                                                    settings.videoResolution, fieldValues.displayModeValues, false,
                                                    false);
    AddRow(*this, manager, services, "menu_options_video_fullscreen", settings.videoFullscreen,
           fieldValues.checkboxValues, false, true);
    hwFullscreenItem = &AddRow(*this, manager, services, "menu_options_video_fullscreen_hw",
                               settings.videoIsFullscreenHw, fieldValues.checkboxValues, false, true);
    AddRow(*this, manager, services, "menu_options_video_vsync", settings.videoVsync, fieldValues.checkboxValues,
           false, true);
    // Entering the page sets the dependent rows at once, without waiting for the next Update.
    Events().AddListener("navigate", [this](UIControl&, UIEventArgs&) { OnNavigate(); });
}

void OptionsVideo::OnNavigate()
{
    const bool fullscreen = settings.videoFullscreen.Value();
    // Each flag is written only when it differs from the wanted state. With full screen on, the
    // hardware row ends up enabled and the resolution row disabled; with it off, the reverse.
    if (hwFullscreenItem->IsDisabled() == fullscreen)
        hwFullscreenItem->SetIsDisabled(!fullscreen);
    if (resolution->IsDisabled() != fullscreen)
        resolution->SetIsDisabled(fullscreen);
}

void OptionsVideo::Update(InputState& input)
{
    // The base runs first, so a full screen change made during it reaches the dependent rows in
    // the same call.
    OptionsSubmenu::Update(input);
    OnNavigate();
}

void OptionsVideo::ApplySettings()
{
    // Events are off only around Apply. The resolution call comes last because it reads the
    // settings, which must hold all the applied fields by then.
    settings.SetSupressEvents(true);
    settings.Apply();
    settings.SetSupressEvents(false);
    services.SetResolutionFromSettings();
}

void OptionsVideo::DiscardSettings()
{
    settings.SetSupressEvents(true);
    settings.Discard();
    settings.SetSupressEvents(false);
}

} // namespace Zividuz::Menu::Panels
