// What the host does when a service, a setting or a script reports something.
#include "host/EngineSystem.h"

#include "SpriteFont.h"
#include "engine/output/Out.h"
#include "engine/display/PerformanceGraph.h"
#include "engine/output/ConColor.h"
#include "saves/SaveManager.h"
#include "engine/display/DisplayModes.h"
#include "engine/errors/EngineException.h"
#include "engine/input/GameInput.h"
#include "scripting/graph/ScriptEnvironment.h"
#include "scripting/lua/CoreBindings.h"

#include <algorithm>

namespace Zividuz::Engine {

// Turns reports from services, settings and scripts into actions on the host. A failed write
// leaves the game running, while another save failure leads back to the menu. Setting changes are
// passed on to sound, localization or the display. Script errors are reduced to distinct entries,
// then go to the console, the log and, with debug info on, the list that LoadedDraw puts on the
// screen. Services that may be absent are tested before use, so events can arrive before loading
// has made them.
void EngineSystem::OnSaveException(const std::string& message, const std::string& stackTrace)
{
    if (gameSaves && gameSaves->LastProcessMode() == Saves::ProcessMode::SAVING) {
        // The level in play is still whole: it goes on, and the next checkpoint tries again.
        Out::Error("The game couldn't be saved:", message);
        logger->Log("Save failed: " + message + stackTrace);
        return;
    }
    Out::Error("Save error:", message);
    if (uiManager)
        uiManager->ShowErrorPopup("Game state is corrupted: " + message);
    // One write, so a line from another thread can't land inside the record.
    logger->Log("Game state corrupted or incompatible: " + message + stackTrace);
    LoadMenu();
}

// ---------------------------------------------------------------- scripts

void EngineSystem::InitLua(std::function<std::unique_ptr<ILuaHost>()> create)
{
    // Parking keeps the old host alive until GameUpdate clears retiredLua, after its Lua calls.
    // Destroying it here would free a host whose own call might still be on the stack.
    if (lua)
        retiredLua.push_back(std::move(lua));
    try {
        lua = create();
    } catch (const std::exception& failure) {
        // A create that throws leaves no Lua host; the null checks in GameUpdate and LoadedDraw
        // then skip the script calls.
        lua.reset();
        DisplayExternalScriptError(failure.what());
    }
}

void EngineSystem::InitLua(const std::string& script, const std::string& chunkName)
{
    // The overload above supplies the retiring of the old host and the error handling, so an
    // exception from the Lua set-up is shown as a script error.
    InitLua([&]() -> std::unique_ptr<ILuaHost> {
        auto api = Scripting::Lua::CreateLuaApi(*this);
        if (api->Init(script, chunkName))
            api->TakeEngineFunctions();
        // An api whose Init returned false still becomes the current host, without the engine
        // functions.
        return api;
    });
}


void EngineSystem::SetCursor(bool visible)
{
    if (IsMouseVisible() != visible)
        SetIsMouseVisible(visible);
}

void EngineSystem::SetNativeResolution(bool vSync)
{
    if (!displayModes)
        throw EngineException("There is no display to change.");
    displayModes->SetNativeResolution(vSync);
}

void EngineSystem::SetMouseCaptureMode(int captureMode)
{
    // The number is checked before the cast, so a value outside the two modes throws and leaves
    // the input untouched.
    if (captureMode != static_cast<int>(MouseCaptureMode::REAL_POSITION) &&
        captureMode != static_cast<int>(MouseCaptureMode::CAPTURED))
        throw EngineException("SetMouseCaptureMode: there is no capture mode " + std::to_string(captureMode) + ".");
    if (!gameInput)
        throw EngineException("There is no input to capture the mouse.");
    gameInput->SetCaptureMode(static_cast<MouseCaptureMode>(captureMode));
}

void EngineSystem::Print(const std::string& text)
{
    Out::Log(text);
}

void EngineSystem::InstallLevelScriptLoader()
{
    SetLevelScriptLoader([this](GameSystem& game, const std::string& levelName, const std::vector<std::string>& symbols)
                             -> std::unique_ptr<ILevelScript> {
        // LoadStep1 also makes the environment; this covers a level script requested before that.
        if (!scriptEnvironment)
            scriptEnvironment = std::make_unique<Scripting::ScriptEnvironment>(*this);
        return scriptEnvironment->LoadLevelScript(game, levelName, Scripting::GraphSymbols(symbols));
    });
}

std::string EngineSystem::CleanUpText(std::string_view text)
{
    tmpString.Clear();
    size_t i = 0;
    while (i < text.size()) {
        const size_t start = i;
        char32_t c = 0;
        Framework::NextCodePoint(text, i, c);
        if (!consoleFont || consoleFont->HasCharacter(c))
            tmpString.Append(text.substr(start, i - start));
        else
            tmpString.Append("???");
    }
    return tmpString.ToString();
}

void EngineSystem::DisplayScriptErrors(const std::vector<ScriptErrorInfo>& errors)
{
    std::vector<ScriptErrorInfo> unique;
    // Keeps the order of first appearance: A, B, A gives A, B. The search is linear, so the cost
    // grows with the square of the number of distinct errors.
    for (const ScriptErrorInfo& error : errors)
        if (std::find(unique.begin(), unique.end(), error) == unique.end())
            unique.push_back(error);
    if (unique.empty())
        return;
    // The console and the log get every error; the on-screen list only with debug info.
    for (const ScriptErrorInfo& error : unique) {
        if (isDebugInfo) {
            scriptErrorsToDisplay.emplace_back(CleanUpText(error.scriptMessage), error.colour);
            if (!error.stackTrace.empty()) {
                const std::string_view trace = error.stackTrace;
                // Cuts at the first line feed or carriage return; without one, npos makes substr
                // take the whole trace. A trace that begins with a line break gives an empty text,
                // which LoadedDraw skips.
                const std::string_view first = trace.substr(0, trace.find_first_of("\n\r"));
                scriptErrorsToDisplay.emplace_back(CleanUpText(first), error.colour * 0.7f);
            }
        }
        Out::Log(error.consoleMessage);
        logger->LogLine(error.stackTrace);
    }
    if (isDebugInfo)
        scriptErrorsToDisplay.emplace_back("Full stack trace has been logged.", Framework::Color::White());
    Out::Log("Full stack trace has been logged.");
}

void EngineSystem::DisplayExternalScriptError(const std::string& message)
{
    if (isDebugInfo)
        scriptErrorsToDisplay.emplace_back(message, Framework::Color::Red() * 0.7f);
    Out::Log(ConColor::FromCode(0xC0) + message);
}

std::unique_ptr<ILevelScript> EngineSystem::LoadLevelScript(GameSystem& game, const std::string& levelName,
                                                            const std::vector<std::string>& symbols)
{
    if (!levelScriptLoader)
        return nullptr;
    std::unique_ptr<ILevelScript> script = levelScriptLoader(game, levelName, symbols);
    // A script that failed to load is still returned after its errors are shown, so callers must
    // test IsLoaded as well as null.
    if (script && !script->IsLoaded())
        DisplayScriptErrors(script->GetErrors());
    return script;
}

// ---------------------------------------------------------------- events

void EngineSystem::Platform_OnUserChange()
{
    if (settings) {
        // Loading can raise a change event for several display settings. The flag holds them back
        // in VideoSetting_OnChanged, and the resolution is applied once afterwards.
        suppressDisplaySettingsEvents = true;
        try {
            settings->Load();
        } catch (...) {
            // The flag must be cleared before the rethrow, or later display changes would be
            // ignored.
            suppressDisplaySettingsEvents = false;
            SetResolutionFromSettings();
            throw;
        }
        suppressDisplaySettingsEvents = false;
    }
    SetResolutionFromSettings();
    if (IsLoading() && loadingScreen)
        loadingScreen->ReloadLocalizedResources();
}

void EngineSystem::Localization_OnLocaleChange()
{
    if (uiManager)
        uiManager->ReloadLocale();
    if (currentSystem)
        currentSystem->ReloadLocale();
}

void EngineSystem::Controls_OnControlsChange()
{
    if (currentSystem)
        currentSystem->ReloadControls();
}

void EngineSystem::Language_OnChanged(const std::string& language)
{
    if (localization)
        localization->SelectLocale(*contentManager, language);
}

void EngineSystem::AudioMusicVolume_OnChanged(int volume)
{
    // The setting is a percentage and the sound system takes a fraction: 75 becomes 0.75.
    if (soundSystem)
        soundSystem->SetMusicVolume(static_cast<float>(volume) * 0.01f);
}

void EngineSystem::AudioSoundVolume_OnChanged(int volume)
{
    if (soundSystem)
        soundSystem->SetSoundVolume(static_cast<float>(volume) * 0.01f);
}

void EngineSystem::VideoSetting_OnChanged()
{
    if (!suppressDisplaySettingsEvents)
        SetResolutionFromSettings();
}

void EngineSystem::GameplayIsHudEnabled_OnChanged(bool enabled)
{
    isHUDEnabled = enabled;
}

void EngineSystem::SetResolutionFromSettings()
{
    if (display)
        display->SetResolutionFromSettings();
}

void EngineSystem::SetGraphVisible(bool value)
{
    isGraphVisible = value;
    // The graph is made on first showing and kept when hidden. Its font is looked up through the
    // lambda at the time of use, because ReleaseLocalization can clear the pointer later.
    if (value && !graph)
        graph = std::make_unique<PerformanceGraph>(
            tmpString, [this] { return localization ? localization->DefaultFont() : nullptr; });
}

void EngineSystem::ReleaseLocalization()
{
    // The subscription is removed while the pointer is still set; afterwards nothing could reach
    // the localization to cancel the callback, which holds this.
    if (localization && localeChangeSubscription)
        localization->RemoveOnLocaleChange(localeChangeSubscription);
    localeChangeSubscription = 0;
    localization = nullptr;
    contentLocalization = nullptr;
    // Just the fonts LoadStep0 took from the content manager are dropped; font pointers set
    // another way stay.
    if (fontsFromContent) {
        consoleFont = nullptr;
        debugFont = nullptr;
        fontsFromContent = false;
    }
}

} // namespace Zividuz::Engine
