#pragma once
// The running engine as the layers below the host see it: the services it owns, its frame and
// loading flags and the game-mode requests. EngineSystem implements it; every pointer may be
// null while a stand-in holds the slot, or before the loading step that makes it.
#include "Color.h"
#include "engine/camera/ICameraHost.h"
#include "engine/input/IGameInputHost.h"
#include "engine/time/IEngineTime.h"
#include "graphics/IGlyphedStringHost.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class ContentManager;
class GraphicsDevice;
} // namespace Framework
namespace PlatformAPI {
class Platform;
}
namespace Zividuz {
class MusicSystem;
}
namespace Zividuz::Graphics {
class BatchManager;
class SpritesheetContainer;
} // namespace Zividuz::Graphics
namespace Zividuz::Scene {
class GeneratorTextureFile;
}
namespace Zividuz::Sounds {
class SoundSystem;
}
namespace Zividuz::Saves {
class SaveManager;
}
namespace Zividuz::Postprocessing {
class BloomFog;
class CellsEffect;
class FadeOut;
class IPostprocessingHost;
class LUT;
class ScreenFreezeEffect;
} // namespace Zividuz::Postprocessing
namespace Zividuz::Gameplay {
class OverworldState;
}
namespace Zividuz::Engine::Materials {
class MaterialSystem;
}
namespace Zividuz::Engine::UI {
class UIManager;
}

namespace Zividuz::Engine {

class AllConfigFieldValues;
class DisplayModes;
class DutySlots;
class EngineThreadPool;
class GameInput;
class GameSystem;
class HotReloadManager;
class IBatches;
class IEngineScriptHost;
class ILuaState;
class ILevelScript;
class ILocalization;
class IPerformanceMeter;
class ISaveManager;
class ISettings;
class ISoundSystem;
class IntermediateTexturePool;
class KeyCombinationManager;
class Localization;
class LowResScreen;
class PlayerControls;
class PostprocessingEffect;
class RenderTargetPool;
class UIControlsLayout;
struct LocToken;
struct ModConfig;

class IEngine : public IEngineTime, public ICameraHost, public IGameInputHost, public IGlyphedStringHost {
public:
    ~IEngine() override = default;

    // ---- content and drawing ----
    virtual Framework::ContentManager& Content() = 0;
    // Null without a window.
    virtual Framework::GraphicsDevice* Device() const = 0;
    virtual Graphics::BatchManager* Batches() const = 0;
    virtual Graphics::SpritesheetContainer* Sprites() const = 0;
    virtual Scene::GeneratorTextureFile* GeneratorTextures() const = 0;
    virtual HotReloadManager* HotReload() const = 0;
    virtual RenderTargetPool* RenderTargets() const = 0;
    virtual IntermediateTexturePool* IntermediateTextures() const = 0;
    virtual LowResScreen* LowRes() const = 0;
    virtual DisplayModes* Display() const = 0;
    virtual IPerformanceMeter* Meter() const = 0;
    virtual void DrawDebugInfoLine(IBatches& batches, std::string_view text,
                                   Framework::Color colour = Framework::Color::White()) = 0;

    // ---- screen effects ----
    virtual IFadeOutEffect* Fade() const = 0;
    virtual PostprocessingEffect* Lut() const = 0;
    virtual Postprocessing::LUT* LUTEffect() const = 0;
    virtual Postprocessing::FadeOut* FadeOutEffect() const = 0;
    virtual Postprocessing::ScreenFreezeEffect* ScreenFreezeEffect() const = 0;
    virtual Postprocessing::BloomFog* BloomFog() const = 0;
    virtual Postprocessing::CellsEffect* CellsEffect() const = 0;
    virtual Postprocessing::IPostprocessingHost* PostprocessingHost() const = 0;

    // ---- sound ----
    virtual ISoundSystem* SoundSystem() const = 0;
    virtual Sounds::SoundSystem* GameSounds() const = 0;
    virtual MusicSystem* Music() const = 0;
    virtual Materials::MaterialSystem* Materials() const = 0;

    // ---- input and interface ----
    virtual GameInput* Input() const = 0;
    virtual KeyCombinationManager* KeyCombinations() const = 0;
    virtual PlayerControls* Controls() const = 0;
    virtual UIControlsLayout* UIControls() const = 0;
    virtual UI::UIManager* Interface() const = 0;
    virtual bool IsInterfaceOpen() const = 0;
    virtual void SetUILayerVisible(bool value) = 0;

    // ---- saves, settings, platform, texts ----
    virtual ISaveManager* Save() const = 0;
    virtual Saves::SaveManager* SaveGames() const = 0;
    virtual ISettings* Settings() const = 0;
    virtual PlatformAPI::Platform& Platform() = 0;
    virtual const std::string& RunModPath() const = 0;
    // The running mod (the base game: not loaded); it stays for the whole run.
    virtual const ModConfig& CurrentMod() const = 0;
    virtual Engine::Localization* Localization() const = 0;
    virtual ILocalization* Locale() const = 0;
    virtual std::string_view Text(const LocToken& token) const = 0;

    // ---- the frame ----
    virtual DutySlots& Duties() = 0;
    virtual EngineThreadPool& ThreadPool() = 0;
    virtual uint64_t CurrentFrame() const = 0;
    virtual bool IsDrawing() const = 0;
    virtual bool IsEditor() const = 0;
    virtual bool IsHUDEnabled() const = 0;
    virtual bool IsDebugInfo() const = 0;
    virtual bool IsMusicDebugInfo() const = 0;
    virtual void ExpectFPSHiccup() = 0;
    // Asks for the deferred clean-up at the end of the frame.
    virtual void ForceGCCollect() = 0;
    // Outlives game-mode switches.
    virtual bool FirstHumanEaten() const = 0;
    virtual void SetFirstHumanEaten(bool value) = 0;
    virtual bool FirstHeadRippedOff() const { return false; }
    virtual void SetFirstHeadRippedOff(bool) {}
    // The options pages' value lists, made at loading; none before that or without real input.
    virtual const AllConfigFieldValues* ConfigValues() const { return nullptr; }

    // ---- game modes and the program ----
    // The start-up loading sequence still runs.
    virtual bool IsLoading() const = 0;
    virtual bool AreModsInstalled() const = 0;
    // The frame loop ends after the current frame.
    virtual void Exit() = 0;
    // Starts the game again as a new process, then exits.
    virtual void Restart() = 0;
    virtual bool IsNewGameModeScheduled() const = 0;
    virtual void LoadMenu() = 0;
    virtual void LoadLevel(const std::string& name, std::shared_ptr<Gameplay::OverworldState> overworld) = 0;
    virtual void EditLevel(const std::string& name) = 0;
    // The level again in FREE_FLOAT with the camera kept; false when another mode is scheduled.
    virtual bool ReloadLevel(const std::string& levelName) = 0;
    virtual void InitLevelHotReload(const std::string& levelName) = 0;
    virtual void DisposeLevelHotReload() = 0;

    // ---- scripts ----
    virtual std::unique_ptr<ILevelScript> LoadLevelScript(GameSystem& game, const std::string& levelName,
                                                          const std::vector<std::string>& symbols) = 0;
    virtual void DisplayExternalScriptError(const std::string& message) = 0;
    // The level-script loader becomes the script environment's.
    virtual void InstallLevelScriptLoader() = 0;
    // The switches and requests of the engine script's functions.
    virtual IEngineScriptHost& ScriptHost() = 0;
    // The engine's Lua state now; a script loading another replaces it. Null while there is none.
    virtual ILuaState* LuaState() const { return nullptr; }
};

} // namespace Zividuz::Engine
