/*
 * Answers the menus' requests by passing them on to the engine. A part such as the save manager or
 * the input is fetched anew at each call and not kept, so one that appears, is replaced or goes
 * away between calls is picked up. Where a method calls into a part through a pointer it tests it
 * first: without the part, commands do nothing and queries give a neutral answer such as false,
 * null or 0. The platform is used without such a test.
 */
#include "menu/EngineMenuServices.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/display/DisplayModes.h"
#include "engine/input/GameInput.h"
#include "engine/input/VibrationCurves.h"
#include "engine/localization/Localization.h"
#include "engine/output/Out.h"
#include "engine/text/GarbageFreeString.h"
#include "engine/mods/ModConfig.h"
#include "engine/services/IEngine.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/services/ISettings.h"
#include "engine/ui/UIManager.h"
#include "graphics/BatchManager.h"
#include "saves/SaveManager.h"

#include "GraphicsDevice.h"
#include "Platform.h"

namespace Zividuz::Menu {

double EngineMenuServices::Time() const
{
    return engine.Time();
}

int64_t EngineMenuServices::ScaledDeltaTimeTicks() const
{
    return engine.ScaledDeltaTimeTicks();
}

int EngineMenuServices::PixelWidth() const
{
    return engine.PixelWidth();
}

int EngineMenuServices::PixelHeight() const
{
    return engine.PixelHeight();
}

bool EngineMenuServices::IsLoading() const
{
    return engine.IsLoading();
}

bool EngineMenuServices::IsUserValid()
{
    return engine.Platform().CurrentUser().IsValid();
}

void EngineMenuServices::SetUILayerVisible(bool value)
{
    engine.SetUILayerVisible(value);
}

// The level goes on as given; MenuWorld::Draw clamps it to 0..1 before the call.
void EngineMenuServices::SetFadeLevel(float level)
{
    if (Engine::IFadeOutEffect* fade = engine.Fade())
        fade->SetLevel(level);
}

Engine::IBatches* EngineMenuServices::Batches()
{
    return engine.Batches();
}

void EngineMenuServices::ClearScreen()
{
    if (Framework::GraphicsDevice* device = engine.Device())
        device->Clear(Framework::Color::Black());
}

// Null has two causes, no localization yet or no font for the token, and callers need not tell
// them apart: MenuWorld tests the pointer before it measures or draws.
const Framework::SpriteFont* EngineMenuServices::Font(const Engine::LocToken& token)
{
    const Engine::Localization* locale = engine.Localization();
    return locale ? locale->GetFont(token) : nullptr;
}

const std::string& EngineMenuServices::Version() const
{
    return version;
}

Engine::ILuaState* EngineMenuServices::Lua()
{
    return engine.LuaState();
}

Framework::Vector2 EngineMenuServices::PointerPosition() const
{
    const Engine::GameInput* input = engine.Input();
    // Without input this is the same default vector that the interface's own version gives.
    return input ? input->ScreenMousePosition() : Framework::Vector2();
}

const Engine::ModConfig& EngineMenuServices::CurrentMod() const
{
    return engine.CurrentMod();
}

// Null here at the time MenuWorld is built means that the world makes no menu screens at all.
Engine::UI::IUIHost* EngineMenuServices::UIHost()
{
    return engine.Interface();
}

void EngineMenuServices::SetStyleContext(Engine::UI::StylesheetContext context)
{
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->context = context;
}

bool EngineMenuServices::IsShowing(const Engine::UI::UIStates& states) const
{
    const Engine::UI::UIManager* manager = engine.Interface();
    // Sets are compared by address, so this asks for that very object and not for one with the
    // same screens. Without a manager the answer is false, even for a set shown earlier.
    return manager && manager->States() == &states;
}

// Null is passed on too, and removes the shown set; MenuWorld relies on this to take its screens
// down before they are destroyed.
void EngineMenuServices::Show(Engine::UI::UIStates* states)
{
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->SetStates(states);
}

// The token is turned into text now, so a later change of language does not reach through this
// call. Without a manager the callback is dropped without being called, so a caller must not count
// on an answer.
void EngineMenuServices::AskYesNo(const Engine::LocToken& text, QuestionClosed closed)
{
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->ShowModalPopup(Engine::UI::Popups::PopupType::QUESTION, engine.Text(text),
                                Engine::UI::Popups::ButtonsType::YES_NO, std::move(closed));
}

void EngineMenuServices::AskQuestion(std::string_view text, Engine::UI::Popups::ButtonsType buttons,
                                     QuestionClosed closed)
{
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->ShowModalPopup(Engine::UI::Popups::PopupType::QUESTION, text, buttons, std::move(closed));
}

// Without localization the result is the token's own name and the parameter is left out, so a
// caller still gets something to show.
std::string EngineMenuServices::FormatText(const Engine::LocToken& token, std::string_view parameter)
{
    Engine::GarbageFreeString text;
    if (Engine::Localization* locale = engine.Localization())
        locale->TranslateFormat(text, token, parameter);
    else
        text.Append(std::string_view(token.token));
    return text.ToString();
}

void EngineMenuServices::ConsoleError(std::string_view message)
{
    Engine::Out::Error(message);
}

bool EngineMenuServices::CanLoadGame() const
{
    const Saves::SaveManager* saves = engine.SaveGames();
    return saves && saves->CanLoadGame();
}

bool EngineMenuServices::CanSaveGame() const
{
    const Saves::SaveManager* saves = engine.SaveGames();
    return saves && saves->CanSaveGame();
}

void EngineMenuServices::GetSaveFileList(Saves::SaveStateType type, std::span<Saves::SaveFileInfo> infos,
                                         int32_t count)
{
    if (Saves::SaveManager* saves = engine.SaveGames()) {
        saves->GetSaveFileList(type, infos, count);
        return;
    }
    // Without a save manager each entry of the span is reset, whatever the count says, so the
    // caller does not go on showing what an earlier call left there.
    for (Saves::SaveFileInfo& info : infos)
        info = Saves::SaveFileInfo{};
}

void EngineMenuServices::LoadFromFileAsync(Saves::SaveStateType type, int32_t number)
{
    if (Saves::SaveManager* saves = engine.SaveGames())
        saves->LoadFromFileAsync(type, number);
}

bool EngineMenuServices::SaveLastCheckpointAsync(Saves::SaveStateType type, int32_t number)
{
    Saves::SaveManager* saves = engine.SaveGames();
    // No manager gives the same false as a refused save, so the caller handles both in one way.
    return saves && saves->SaveLastCheckpointAsync(type, number);
}

// The token 0 stands for no subscription. It is returned when there is no save manager, and the
// handler is then dropped.
uint64_t EngineMenuServices::SubscribeFinishSaving(std::function<void()> handler)
{
    Saves::SaveManager* saves = engine.SaveGames();
    return saves ? saves->OnFinishSaving.Subscribe(std::move(handler)) : 0;
}

void EngineMenuServices::UnsubscribeFinishSaving(uint64_t token)
{
    // The test for 0 matters when the manager came up only after the subscription was tried:
    // Subscribe gave 0 then, and 0 must not be handed to a manager that never issued it.
    if (Saves::SaveManager* saves = engine.SaveGames(); saves && token != 0)
        saves->OnFinishSaving.Unsubscribe(token);
}

// Null either without settings or while the settings have no file yet; both tests are needed, as
// the file is reached through the settings.
Engine::ConfigurationFile* EngineMenuServices::Settings()
{
    Engine::ISettings* settings = engine.Settings();
    return settings ? settings->File() : nullptr;
}

const Engine::AllConfigFieldValues* EngineMenuServices::ConfigValues() const
{
    // Calling an empty std::function throws, so the source is tested first. It is asked at each
    // call and its result is not stored.
    return configValues ? configValues() : nullptr;
}

void EngineMenuServices::SetResolutionFromSettings()
{
    if (Engine::DisplayModes* display = engine.Display())
        display->SetResolutionFromSettings();
}

void EngineMenuServices::PlayTestVibration()
{
    if (Engine::GameInput* input = engine.Input())
        input->PlayVibration(Engine::VibrationCurves::test, 0.0f, 0.0f, 1.0f);
}

void EngineMenuServices::ShowKeyPrompt(const Engine::LocToken& action, Engine::InputType listened,
                                       KeyPromptClosed closed)
{
    // The pad family travels as an int32_t through the interface and is turned back into the
    // engine's enum here. With a manager but no input that number is -1.
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->ShowKeyPrompt(action, listened, static_cast<Engine::ControllerVendorCode>(GamepadVendor()),
                               std::move(closed));
}

int32_t EngineMenuServices::GamepadVendor() const
{
    const Engine::GameInput* input = engine.Input();
    return input ? static_cast<int32_t>(input->GamepadVendor()) : -1;
}

Engine::IGlyphedStringHost* EngineMenuServices::GlyphHost()
{
    // The engine itself is the glyph host, so this pointer is not null and is good as long as the
    // engine lives.
    return &engine;
}

// Both ways ask for checkpoint number 0. With a save manager the question is its to answer; before
// there is one, the platform's storage is searched for the file name that the manager's static
// function builds, so the menu can ask early.
bool EngineMenuServices::CheckpointExists()
{
    if (Saves::SaveManager* saves = engine.SaveGames())
        return saves->SaveExists(Saves::SaveStateType::CHECKPOINT, 0);
    return engine.Platform().Storage().StorageItemExists(
        PlatformAPI::StorageCategory::SAVEGAME, Saves::SaveManager::GetSaveFileName(Saves::SaveStateType::CHECKPOINT, 0));
}

bool EngineMenuServices::HasLastCheckpoint() const
{
    const Saves::SaveManager* saves = engine.SaveGames();
    return saves && saves->LastCheckpoint() != nullptr;
}

void EngineMenuServices::ClearLastCheckpoint()
{
    if (Saves::SaveManager* saves = engine.SaveGames())
        saves->ClearCheckpoint();
}

bool EngineMenuServices::LoadCheckpointIfExistsSync()
{
    Saves::SaveManager* saves = engine.SaveGames();
    return saves && saves->LoadCheckpointIfExistsSync();
}

// Needs the settings and their file before the switch can be read; with either absent the credits
// count as not wanted.
bool EngineMenuServices::ShowCredits() const
{
    Engine::ISettings* settings = engine.Settings();
    const Engine::ConfigurationFile* file = settings ? settings->File() : nullptr;
    return file && file->showCredits.Value();
}

void EngineMenuServices::LoadLevel(const std::string& name)
{
    engine.LoadLevel(name, nullptr);
}

void EngineMenuServices::LoadMenu()
{
    engine.LoadMenu();
}

void EngineMenuServices::Exit()
{
    engine.Exit();
}

bool EngineMenuServices::CanRestart()
{
    return engine.Platform().CanRestart();
}

void EngineMenuServices::Restart()
{
    engine.Restart();
}

bool EngineMenuServices::AreModsInstalled() const
{
    return engine.AreModsInstalled();
}

} // namespace Zividuz::Menu
