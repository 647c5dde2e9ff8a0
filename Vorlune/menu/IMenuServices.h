#pragma once
// What the menu world and its panels ask of the running game: the clock, the picture, the
// interface manager, the saves, the mod and the game-mode requests. The host fills it over
// itself; tests use a recording fake.
#include "engine/time/IEngineTime.h"
#include "engine/input/InputType.h"
#include "engine/input/combinations/KeyCombinationValue.h"
#include "engine/ui/popups/PopupTypes.h"
#include "engine/ui/style/StylesheetContext.h"

#include "Vector2.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace Framework {
class SpriteFont;
}
namespace Zividuz::Engine {
class AllConfigFieldValues;
class ILuaState;
class ConfigurationFile;
class IGlyphedStringHost;
class IBatches;
struct LocToken;
struct ModConfig;
} // namespace Zividuz::Engine
namespace Zividuz::Saves {
enum class SaveStateType : std::int32_t;
struct SaveFileInfo;
} // namespace Zividuz::Saves
namespace Zividuz::Engine::UI {
class IUIHost;
class UIStates;
} // namespace Zividuz::Engine::UI

namespace Zividuz::Menu {

class IMenuAudio;

class IMenuServices : public Engine::IEngineTime {
public:
    using QuestionClosed = std::function<void(Engine::UI::Popups::ModalPopupResult)>;

    // ---- the world's frame ----
    virtual int PixelWidth() const = 0;
    virtual int PixelHeight() const = 0;
    // The start-up loading sequence still runs.
    virtual bool IsLoading() const = 0;
    virtual bool IsUserValid() = 0;
    virtual void SetUILayerVisible(bool value) = 0;
    // The full-screen fade, at once (1 is black).
    virtual void SetFadeLevel(float level) = 0;
    // Null without a device.
    virtual Engine::IBatches* Batches() = 0;
    virtual void ClearScreen() = 0;
    // Null when the language has no font for it.
    virtual const Framework::SpriteFont* Font(const Engine::LocToken& token) = 0;
    virtual const std::string& Version() const = 0;
    // The running mod (the base game: not loaded).
    virtual const Engine::ModConfig& CurrentMod() const = 0;

    // ---- what the backgrounds use ----
    // Null: the themes are silent.
    virtual IMenuAudio* Audio() { return nullptr; }
    // The engine's Lua state now (a script may replace it); null while there is none.
    virtual Engine::ILuaState* Lua() { return nullptr; }
    // The pointer in low-resolution screen pixels.
    virtual Framework::Vector2 PointerPosition() const { return {}; }

    // ---- the interface manager ----
    // Null while no real manager runs: the menu then shows its theme only.
    virtual Engine::UI::IUIHost* UIHost() = 0;
    virtual void SetStyleContext(Engine::UI::StylesheetContext context) = 0;
    virtual bool IsShowing(const Engine::UI::UIStates& states) const = 0;
    // None removes the shown set.
    virtual void Show(Engine::UI::UIStates* states) = 0;
    // A Yes/No question with the token's text; ignored while another popup is open.
    virtual void AskYesNo(const Engine::LocToken& text, QuestionClosed closed) = 0;
    // A question with a ready text and the given pair of answers.
    virtual void AskQuestion(std::string_view text, Engine::UI::Popups::ButtonsType buttons, QuestionClosed closed) = 0;
    // The token's text in the active language with "{0}" replaced by the parameter.
    virtual std::string FormatText(const Engine::LocToken& token, std::string_view parameter) = 0;
    // A console line with the "ERROR: " prefix.
    virtual void ConsoleError(std::string_view message) = 0;

    // ---- saves and settings ----
    // The checkpoint save lies in the platform's storage.
    virtual bool CheckpointExists() = 0;
    virtual bool HasLastCheckpoint() const = 0;
    virtual void ClearLastCheckpoint() = 0;
    virtual bool LoadCheckpointIfExistsSync() = 0;
    virtual bool ShowCredits() const = 0;
    // The save manager is idle (and, for saving, saving is enabled); both false without one.
    virtual bool CanLoadGame() const = 0;
    virtual bool CanSaveGame() const = 0;
    virtual void GetSaveFileList(Saves::SaveStateType type, std::span<Saves::SaveFileInfo> infos, int32_t count) = 0;
    virtual void LoadFromFileAsync(Saves::SaveStateType type, int32_t number) = 0;
    // False when refused (saving disabled or busy).
    virtual bool SaveLastCheckpointAsync(Saves::SaveStateType type, int32_t number) = 0;
    // The handler runs at each end of a save until the token is given back; 0: not subscribed.
    virtual uint64_t SubscribeFinishSaving(std::function<void()> handler) = 0;
    virtual void UnsubscribeFinishSaving(uint64_t token) = 0;
    // Null before loading step 11 and in tests that need none.
    virtual Engine::ConfigurationFile* Settings() = 0;
    virtual const Engine::AllConfigFieldValues* ConfigValues() const = 0;
    // One display-mode change from the video settings.
    virtual void SetResolutionFromSettings() = 0;
    // The "test" rumble at strength 1 with no variation; the input scales it by the vibration level.
    virtual void PlayTestVibration() = 0;
    // The key prompt for the action's caption over the given devices, with the pad family in use.
    using KeyPromptClosed = std::function<void(Engine::UI::Popups::KeyPromptState, Engine::KeyCombinationValue)>;
    virtual void ShowKeyPrompt(const Engine::LocToken& action, Engine::InputType listened, KeyPromptClosed closed) = 0;
    // The pad family the input uses now (the setting's, or the detected one while automatic).
    virtual int32_t GamepadVendor() const = 0;
    // What the key and button pictures are drawn with; null: bindings are not drawn.
    virtual Engine::IGlyphedStringHost* GlyphHost() = 0;

    // ---- game modes and the program ----
    virtual void LoadLevel(const std::string& name) = 0;
    virtual void LoadMenu() = 0;
    virtual void Exit() = 0;
    virtual bool CanRestart() = 0;
    virtual void Restart() = 0;
    virtual bool AreModsInstalled() const = 0;
    // The running game mode is a level (the pause menu), not the menu world.
    virtual bool IsInGame() const = 0;
};

} // namespace Zividuz::Menu
