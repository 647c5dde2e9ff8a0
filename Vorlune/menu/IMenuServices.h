#pragma once
// What the menu world and its panels ask of the running game: the clock, the picture, the
// interface manager, the saves, the mod and the game-mode requests. The host fills it over
// itself; tests use a recording fake.
#include "engine/time/IEngineTime.h"
#include "engine/ui/popups/PopupTypes.h"
#include "engine/ui/style/StylesheetContext.h"

#include <functional>
#include <string>
#include <string_view>

namespace Framework {
class SpriteFont;
}
namespace Zividuz::Engine {
class IBatches;
struct LocToken;
struct ModConfig;
} // namespace Zividuz::Engine
namespace Zividuz::Engine::UI {
class IUIHost;
class UIStates;
} // namespace Zividuz::Engine::UI

namespace Zividuz::Menu {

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

    // ---- the interface manager ----
    // Null while no real manager runs: the menu then shows its theme only.
    virtual Engine::UI::IUIHost* UIHost() = 0;
    virtual void SetStyleContext(Engine::UI::StylesheetContext context) = 0;
    virtual bool IsShowing(const Engine::UI::UIStates& states) const = 0;
    // None removes the shown set.
    virtual void Show(Engine::UI::UIStates* states) = 0;
    // A Yes/No question with the token's text; ignored while another popup is open.
    virtual void AskYesNo(const Engine::LocToken& text, QuestionClosed closed) = 0;

    // ---- saves and settings ----
    // The checkpoint save lies in the platform's storage.
    virtual bool CheckpointExists() = 0;
    virtual bool HasLastCheckpoint() const = 0;
    virtual void ClearLastCheckpoint() = 0;
    virtual bool LoadCheckpointIfExistsSync() = 0;
    virtual bool ShowCredits() const = 0;

    // ---- game modes and the program ----
    virtual void LoadLevel(const std::string& name) = 0;
    virtual void LoadMenu() = 0;
    virtual void Exit() = 0;
    virtual bool CanRestart() = 0;
    virtual void Restart() = 0;
    virtual bool AreModsInstalled() const = 0;
};

} // namespace Zividuz::Menu
