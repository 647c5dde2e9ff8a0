#include "menu/EngineMenuServices.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/localization/Localization.h"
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

const Framework::SpriteFont* EngineMenuServices::Font(const Engine::LocToken& token)
{
    const Engine::Localization* locale = engine.Localization();
    return locale ? locale->GetFont(token) : nullptr;
}

const std::string& EngineMenuServices::Version() const
{
    return version;
}

const Engine::ModConfig& EngineMenuServices::CurrentMod() const
{
    return engine.CurrentMod();
}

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
    return manager && manager->States() == &states;
}

void EngineMenuServices::Show(Engine::UI::UIStates* states)
{
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->SetStates(states);
}

void EngineMenuServices::AskYesNo(const Engine::LocToken& text, QuestionClosed closed)
{
    if (Engine::UI::UIManager* manager = engine.Interface())
        manager->ShowModalPopup(Engine::UI::Popups::PopupType::QUESTION, engine.Text(text),
                                Engine::UI::Popups::ButtonsType::YES_NO, std::move(closed));
}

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
