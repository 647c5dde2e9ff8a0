#pragma once
#include "engine/configuration/AllConfigFieldValues.h"
#include "Color.h"
#include "engine/output/ConsoleOutput.h"
#include "ContentManager.h"
#include "engine/time/DutySlots.h"
#include "host/EngineServices.h"
#include "engine/threads/EngineThreadPool.h"
#include "engine/time/FixedStepClock.h"
#include "Game.h"
#include "engine/services/GameModeParams.h"
#include "engine/services/GameModes.h"
#include "engine/services/GameSystem.h"
#include "engine/text/GarbageFreeString.h"
#include "GraphicsDeviceManager.h"
#include "GraphicsMetrics.h"
#include "engine/services/IEngine.h"
#include "engine/services/IEngineHost.h"
#include "engine/services/IEngineScriptHost.h"
#include "host/headless/IHeadlessRun.h"
#include "engine/services/ILevelScript.h"
#include "engine/services/ScriptErrorInfo.h"
#include "engine/content/IHotReloadable.h"
#include "engine/output/Logger.h"
#include "engine/objects/Owned.h"
#include "Platform.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchSpriteUse.h"
#include "engine/input/IGameInputHost.h"
#include "engine/camera/ICameraHost.h"
#include "engine/mods/ModConfig.h"
#include "engine/threads/Stopwatch.h"
#include "graphics/IGlyphedStringHost.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace Framework {
class SpriteFont;
class Texture2D;
} // namespace Framework

namespace Zividuz::Graphics {
class BatchManager;
class ISpriteBatch;
class Spritesheet;
class SpritesheetContainer;
} // namespace Zividuz::Graphics

namespace Zividuz {
class MusicSystem;
}
namespace Zividuz::Scripting {
class ScriptEnvironment;
}
namespace Zividuz::Scene {
class GeneratorTextureFile;
}
namespace Zividuz::Engine::UI {
class Stylesheet;
class UIManager;
}
namespace Zividuz::Saves {
class SaveManager;
}
namespace Zividuz::Sounds {
class SoundSystem;
} // namespace Zividuz::Sounds

namespace Zividuz::Postprocessing {
class BloomFog;
class CellsEffect;
class FadeOut;
class IPostprocessingHost;
class LUT;
class ScreenFreezeEffect;
} // namespace Zividuz::Postprocessing

namespace Zividuz::Engine::Materials {
class IMaterialWorld;
class MaterialSystem;
} // namespace Zividuz::Engine::Materials

namespace Zividuz::Engine {

class ConsoleDisplay;
class HostCommands;

class DisplayModes;
class GameInput;
class HotReloadManager;
class HotReloadTexture;
class IDisplayOutput;
class IntermediateTexturePool;
class KeyCombinationManager;
class Localization;
class LowResScreen;
class ModContentManager;
class ModSelector;
struct LocToken;
class PerformanceGraph;
class PlayerControls;
class ReloadableContentManager;
class RenderTargetPool;
class ButtonGlyphs;
class UIControlsLayout;

// What the host is built from; every empty member takes the running system's default.
struct EngineOptions {
    // The folder of "gamelog.txt"; empty: the platform's data root.
    std::filesystem::path dataRoot;
    std::function<std::unique_ptr<PlatformAPI::Platform>()> createPlatform;
    // The settings on the host's platform; used when services.settings is empty.
    std::function<std::unique_ptr<ISettings>(PlatformAPI::Platform&)> createSettings;
    EngineServices services;
    // false: no window and no device (tests drive Update and Draw themselves).
    bool createWindow = true;
    // Where console lines are echoed; null: nowhere.
    std::ostream* echo = nullptr;
    // The first adapter's description; nullopt when there is no adapter.
    std::function<std::optional<std::string>()> adapterDescription;
    std::function<Framework::GraphicsMetrics()> deviceMetrics;
    // Bytes allocated and bytes in use, for the overlay's memory figures.
    std::function<int64_t()> allocatedBytes;
    std::function<int64_t()> totalMemory;
    // Ends the loop after this many frames (0: never), counted from the first after loading
    // (with a headless run frame N + 1 shows step N); for smoke runs.
    int64_t exitAfterFrames = 0;
    // A scripted run (see IHeadlessRun); it must outlive the host.
    IHeadlessRun* headless = nullptr;
    // Where the mod folders ("DLC/QZEL", "UserContent") are looked for; empty: the working
    // folder, which the program sets to its own.
    std::filesystem::path programDirectory;
    // The loading sequence's stopwatches (the sign-in wait) read this clock; empty: the
    // monotonic clock.
    Stopwatch::TimeSource loadingClock;
    // The loading screen's sprite batch; empty: one on the device.
    std::function<std::unique_ptr<Graphics::ISpriteBatch>()> loadingSpriteBatch;
};

// The game host: owns the engine-wide services, runs the loading screen, then the fixed-step
// game loop with one game mode at a time, and disposes everything in a fixed order.
class EngineSystem : public Framework::Game,
                     public IEngine,
                     public IEngineHost,
                     public IEngineScriptHost,
                     private ISettingsListener {
public:
    static constexpr int intermediateTextureSize = 256;
    static constexpr int maxFrameSkip = FixedStepClock::maxFrameSkip;
    static constexpr int64_t allocationsChangeTimeout = 2'000'000;
    static constexpr int64_t stepTicks = FixedStepClock::stepTicks;
    static constexpr int debugLayer = static_cast<int>(Graphics::BatchLayer::UI_0);
    static constexpr int debugLineHeight = 12;

    explicit EngineSystem(EngineOptions options = {});
    ~EngineSystem() override;

    // ---- program entry ----
    void Run() override { Framework::Game::Run(); }
    Logger* Log() override { return logger.get(); }
    void Dispose() override { Dispose(true); }
    void Dispose(bool disposing);

    // ---- the frame loop (called by the framework; public so the loop can be driven) ----
    void Initialize() override;
    void Update(const Framework::GameTime& gameTime) override;
    void Draw(const Framework::GameTime& gameTime) override;
    void UnloadContent() override;
    void DisposeGameContent();
    // The window's focus: the display modes follow it after the window's own event.
    void OnActivated() override;
    void OnDeactivated() override;

    // ---- game modes ----
    class GameModeFlow {
    public:
        explicit GameModeFlow(EngineSystem& engine) : engine(engine), modeParams(&engine), refusedParams(&engine) {}
        // The parameters to fill; a refused request gets a record that goes nowhere.
        GameModeParams& ScheduleNewGameMode(const GameModes::GameModeMaker& maker);
        bool IsNewGameModeScheduled() const { return nextGameModeFactory != nullptr; }
        void Update();
        void ReloadMode(const GameModes::GameModeMaker& maker, GameModeParams& parameters);
        void SetMode(const GameModes::GameModeMaker& maker, GameModeParams& parameters) { ReloadMode(maker, parameters); }
        GameModeParams& Params() { return modeParams; }
        // A switch is running (the old system's disposal, the maker): requests are refused.
        bool IsSwitching() const { return isSwitching; }
        // Counts the switches: a new system may take the address of the one it replaced.
        uint64_t Switches() const { return switches; }

    private:
        // False when a maker other than the menu's failed: the menu is then the way back.
        bool Switch(const GameModes::GameModeMaker& maker, GameModeParams& parameters);

        EngineSystem& engine;
        GameModeParams modeParams;
        GameModeParams refusedParams;
        const GameModes::GameModeMaker* nextGameModeFactory = nullptr;
        bool isSwitching = false;
        uint64_t switches = 0;
    };

    bool IsNewGameModeScheduled() const override { return gameModeFlow.IsNewGameModeScheduled(); }
    void LoadMenu() override;
    void LoadSandbox() override;
    void Load3DAnimationsConverter();
    void LoadStateOrMenu() override;
    void LoadStateOrLevel(const std::string& name) override;
    void LoadLevel(const std::string& name, std::shared_ptr<Gameplay::OverworldState> overworld) override;
    void EditLevel(const std::string& name) override;
    // The save manager's finish-loading event; null data only closes the console.
    void StartSavedGame(std::shared_ptr<const Gameplay::GameWorldData> data);

    // Restarts the level being edited with the camera kept. The file manager watches nothing:
    // the editing view's own watchers ask for the reload.
    class LevelHotReload final : public DisposableResource, public IHotReloadable {
    public:
        LevelHotReload(EngineSystem& parent, HotReloadManager* manager, std::string levelName);
        std::string GetAssetFileName() const override { return assetName; }
        void Reload() override { Reload(parent, levelName); }
        // Schedules the level in FREE_FLOAT, marked as a reload, with the running camera's
        // position clipped into its chamber (margin 1). Nothing while another game mode is
        // scheduled already; true when scheduled.
        static bool Reload(EngineSystem& host, const std::string& levelName);

    protected:
        void DisposeManaged() override {}

    private:
        HotReloadManager* reloadManager;
        EngineSystem& parent;
        std::string levelName, assetName;
    };
    void InitLevelHotReload(const std::string& levelName) override;
    void DisposeLevelHotReload() override;
    LevelHotReload* CurrentLevelHotReload() const { return levelHotReload.get(); }
    bool ReloadLevel(const std::string& levelName) override { return LevelHotReload::Reload(*this, levelName); }
    void OnStartSaving() { clock.lowFPSFrames = 2; }
    void OnFinishSaving() { scheduledGCCollect = true; }
    void OnSaveException(const std::string& message, const std::string& stackTrace);

    // ---- scripts ----
    // The new host takes the old one's place; the old one is disposed at the end of the step,
    // as the script that asked for the new one may still be running in it. A host that can't be
    // made is shown once and leaves none.
    void InitLua(std::function<std::unique_ptr<ILuaHost>()> create);
    // A host for the script; one whose chunk fails stays, in its error state.
    void InitLua(const std::string& script, const std::string& chunkName) override;
    ILuaHost* Lua() const { return lua.get(); }
    ILuaState* LuaState() const override { return lua.get(); }
    void DisplayScriptErrors(const std::vector<ScriptErrorInfo>& errors);
    void DisplayExternalScriptError(const std::string& message) override;
    using LevelScriptLoader = std::function<std::unique_ptr<ILevelScript>(
        GameSystem& game, const std::string& levelName, const std::vector<std::string>& symbols)>;
    // The level's graph script with the script symbols, from the graph-script host's loader;
    // none without one.
    std::unique_ptr<ILevelScript> LoadLevelScript(GameSystem& game, const std::string& levelName,
                                                  const std::vector<std::string>& symbols) override;
    void SetLevelScriptLoader(LevelScriptLoader loader) { levelScriptLoader = std::move(loader); }
    // The level scripts of the script environment (made at loading step 1).
    void InstallLevelScriptLoader() override;
    IEngineScriptHost& ScriptHost() override { return *this; }
    Scripting::ScriptEnvironment* Scripts() const { return scriptEnvironment.get(); }
    std::string CleanUpText(std::string_view text);

    // ---- platform and settings events ----
    void Platform_OnUserChange();
    void Localization_OnLocaleChange();

    // ---- accessors and small operations ----
    GameSystem* CurrentSystem() const { return currentSystem.get(); }
    // The running mode's state hash (see GameSystem::StateHash); nothing without a mode.
    std::optional<uint64_t> StateHash() const { return currentSystem ? currentSystem->StateHash() : std::nullopt; }
    // How many times the running mode was replaced (or ended) since the start.
    uint64_t ModeSwitches() const { return gameModeFlow.Switches(); }
    PlatformAPI::Platform& Platform() override { return *platform; }
    ISettings* Settings() const override { return settings.get(); }
    ISoundSystem* SoundSystem() const override { return soundSystem.get(); }
    // The surface materials' sounds and particles; null until loading step 10 or without sound.
    Materials::MaterialSystem* Materials() const override { return materialSystem.get(); }
    // The sound system the host made (null while a stand-in of the seam is plugged in).
    Sounds::SoundSystem* GameSounds() const override { return gameSounds; }
    // The music system the host made (null while a stand-in of the seam is plugged in).
    MusicSystem* Music() const override { return musicSystem; }
    IPerformanceMeter* Meter() const override { return meter.get(); }
    // The batch manager the host made (null while a stand-in of the seam is plugged in, or
    // without a device).
    Graphics::BatchManager* Batches() const override { return batchManager; }
    // The input reader, the key-combination trees and the player's controls the host made
    // (null while a stand-in of the seam is plugged in).
    GameInput* Input() const override { return gameInput; }
    KeyCombinationManager* KeyCombinations() const override { return keyCombinations; }
    // The fixed interface keys: the interface manager's, or the host's own while a stand-in of
    // the manager (or none) is plugged in.
    UIControlsLayout* UIControls() const override;
    PlayerControls* Controls() const override { return controls; }
    // The locale data the host loaded from the content (null while a stand-in of the seam is
    // plugged in, or without a device for the locale's fonts, or once the content is unloaded).
    Engine::Localization* Localization() const override { return contentLocalization; }
    // Made the first time the graph is switched on.
    const PerformanceGraph* Graph() const { return graph.get(); }
    // The sheets of sprites and animations, and those of the level's tiles; made while loading.
    Graphics::SpritesheetContainer* Sprites() const override { return sprites.get(); }
    Graphics::SpritesheetContainer* TileSprites() const { return tileSprites.get(); }
    // The look generator's baked sprites ("Textures/LevelTextures"); null when the content has none.
    Scene::GeneratorTextureFile* GeneratorTextures() const override { return generatorTextures; }
    IUIManager* UIManager() const { return uiManager.get(); }
    // The interface manager the host made (null while a stand-in of the seam is plugged in).
    UI::UIManager* Interface() const override { return interfaceManager; }
    // The game's interface style, null until loading step 11 (or without a real manager).
    UI::Stylesheet* InterfaceStyle() const { return gameUIStyle.get(); }
    // Made at loading step 11 from the adapter's modes and the locales (with the host's own input).
    const AllConfigFieldValues* ConfigValues() const override { return configValues.get(); }
    // The real console, null while a stand-in fills the console slot.
    ConsoleDisplay* Console() const { return console; }
    ISaveManager* Save() const override { return saveManager.get(); }
    // The save manager the host made (null while a stand-in of the seam is plugged in): what
    // the game world asks for checkpoints and quick saves.
    Saves::SaveManager* SaveGames() const override { return gameSaves; }
    IScreen* Screen() const override { return screen.get(); }
    // The screen buffers and display modes the host made (null while a stand-in is plugged in).
    LowResScreen* LowRes() const override { return lowResScreen; }
    DisplayModes* Display() const override { return displayModes; }
    // Made with the device: the pools at Initialize and loading, the hot reload at Initialize.
    RenderTargetPool* RenderTargets() const override { return renderTargetPool.get(); }
    IntermediateTexturePool* IntermediateTextures() const override { return intermediateTexturePool.get(); }
    HotReloadManager* HotReload() const override { return contentHotReload.get(); }
    // The page of the sheet "Textures/<name>" as loaded by LoadSpritesheet; null before that.
    HotReloadTexture* SheetPage(const std::string& name) const
    {
        const auto page = sheetPages.find("Textures/" + name);
        return page != sheetPages.end() ? page->second.get() : nullptr;
    }
    // The screen effects the loading sequence made (null while a stand-in holds the slot, or
    // without a device).
    Postprocessing::LUT* LUTEffect() const override { return lut; }
    Postprocessing::FadeOut* FadeOutEffect() const override { return fadeOut; }
    Postprocessing::ScreenFreezeEffect* ScreenFreezeEffect() const override { return screenFreeze; }
    Postprocessing::BloomFog* BloomFog() const override { return bloomFog; }
    Postprocessing::CellsEffect* CellsEffect() const override { return cells; }
    // What the screen effects are made with (null before the device's loading step).
    Postprocessing::IPostprocessingHost* PostprocessingHost() const override { return postprocessingHost.get(); }
    void PrintRenderTargetDiagnostics() const;
    DutySlots& Duties() override { return dutySlots; }
    EngineThreadPool& ThreadPool() override { return threadPool; }
    Framework::ContentManager& Content() override { return *contentManager; }
    FixedStepClock& Clock() { return clock; }
    bool IsLoading() const override { return !isLoaded; }
    // True inside the frame's draw pass; gameplay that must not move bodies while drawing asks.
    bool IsDrawing() const override { return isDrawing; }
    void SetDrawing(bool value) { isDrawing = value; }
    bool IsEditor() const override { return isEditor; }
    bool IsRecordMode() const override { return isRecordMode; }
    // Gameplay's flag that the run's first human was eaten; it belongs to the engine, so it
    // outlives game-mode switches.
    bool FirstHumanEaten() const override { return firstHumanEaten; }
    void SetFirstHumanEaten(bool value) override { firstHumanEaten = value; }
    bool FirstHeadRippedOff() const override { return firstHeadRippedOff; }
    void SetFirstHeadRippedOff(bool value) override { firstHeadRippedOff = value; }
    // ICameraHost: the host's clock; the fade needs the device's screen effects.
    const IEngineTime& CameraClock() const override { return *this; }
    std::unique_ptr<IFadeOutEffect> CreateCameraFade() override;
    // Recording a run also turns saving off for good (the real save manager's, now or when made).
    void SetRecordMode(bool value);
    // IEngineScriptHost
    void SetSaveFileBinary(bool isOn) override;
    void SetSaveFileCompression(bool isOn) override;
    void SetRecordMode() override;
    bool IsConsoleDisplayed() const override { return consoleDisplay && consoleDisplay->IsDisplayed(); }
    bool IsHUDEnabled() const override { return isHUDEnabled; }
    bool IsDebugInfo() const override { return isDebugInfo; }
    bool IsMusicDebugInfo() const override { return isMusicDebugInfo; }
    // An interface state is open or a popup shows.
    bool IsInterfaceOpen() const override;
    bool IsGameContentDisposed() const { return isGameContentDisposed; }
    uint64_t CurrentFrame() const override { return currentFrame; }
    uint64_t CurrentPhysicsFrame() const override { return currentPhysicsFrame; }
    const Framework::SpriteFont* DefaultFont() const override;
    // For the connected pad's family; null without the glyph table (no "Buttons" sheet).
    const ButtonGlyphDefinition* GetButtonGlyph(GameKeyCode code) const override;
    const ButtonGlyphs* Glyphs() const { return buttonGlyphs.get(); }
    int64_t ModeTimeTicks() const { return modeTimeTicks; }
    int PixelWidth() const override;
    int PixelHeight() const override;
    bool IsWindowActive() const override { return IsActive(); }
    Framework::Rectangle WindowClientBounds() const override { return Window().ClientBounds(); }
    bool IsGamepadPaired(int slot) override { return platform->IsGamepadPaired(slot); }
    const std::string& RunModPath() const override { return runModPath; }
    bool ModsDisabled() const { return modsDisabled; }
    // The running mod (the base game: not loaded); it stays for the whole run.
    const ModConfig& CurrentMod() const override { return currentMod; }
    // The game's own content folder, also while a mod's content is looked up first.
    std::string GameContentRoot() const;
    bool AreModsInstalled() const override { return areModsInstalled; }
    void SetAreModsInstalled(bool value) { areModsInstalled = value; }
    // The chooser while loading waits for it (null otherwise).
    ModSelector* Chooser() const { return chooser; }
    ILoadingScreen* LoadingScreenSeam() const { return loadingScreen.get(); }
    Framework::GraphicsDevice* Device() const override { return graphics ? graphics->GraphicsDevice() : nullptr; }
    // The seams in their slots (a stand-in or the real effect).
    IFadeOutEffect* Fade() const override { return fadeOutEffect.get(); }
    PostprocessingEffect* Lut() const override { return lutEffect.get(); }
    ILocalization* Locale() const override { return localization; }
    // The token's text in the active language (the token's key without a locale).
    std::string_view Text(const LocToken& token) const override;
    const std::vector<std::pair<std::string, Framework::Color>>& ScriptErrorsToDisplay() const { return scriptErrorsToDisplay; }
    double Time() const override { return clock.time; }
    int64_t ScaledDeltaTimeTicks() const override { return clock.scaledDeltaTimeTicks; }
    void ForceGCCollect() override { scheduledGCCollect = true; }
    bool IsGCCollectScheduled() const { return scheduledGCCollect; }
    void ExpectFPSHiccup() override { clock.lowFPSFrames = 2; }
    void SetDebugInfo(bool value) override { isDebugInfo = value; }
    // The HUD flag alone; the setting keeps its value.
    void SetHUDEnabled(bool value) { isHUDEnabled = value; }
    bool IsUILayerVisible() const { return isUILayerVisible; }
    void SetUILayerVisible(bool value) override { isUILayerVisible = value; }
    void SetMusicDebugInfo(bool value) override { isMusicDebugInfo = value; }
    void SetGraphVisible(bool value) override;
    void SetTimeScale(double timeScale) override { clock.timeScale = timeScale; }
    void SetCursor(bool visible) override;
    void SetNativeResolution(bool vSync) override;
    void SetMouseCaptureMode(int captureMode) override;
    void Print(const std::string& text) override;
    void LoadLevel(const std::string& levelName) override { LoadLevel(levelName, nullptr); }
    void Convert3DAnimations() override { Load3DAnimationsConverter(); }
    void SetDebugFont(const Framework::SpriteFont* font) { debugFont = font; }
    void SetConsoleFont(const Framework::SpriteFont* font) { consoleFont = font; }
    void BeginBoostMode() {}
    void EndBoostMode() {}
    void ControlLED() {}
    void LoadContent() override {}
    // Starts the game again as a new process and ends this loop after the current frame.
    void Restart() override;
    // The framework's exit request: no frame is drawn after the current one.
    void Exit() override { Framework::Game::Exit(); }

    // The sheet "Textures/<name>" with its page (drawn through the fast sprite batch with the
    // given use), both loaded through the reloadable content (so a mod's lookup order applies
    // and the page follows reloads), added to the container under the alias (else the name)
    // with its animations; a key already used fails.
    Graphics::Spritesheet& LoadSpritesheet(Graphics::SpritesheetContainer& container, const std::string& name,
                                           Graphics::BatchSpriteUse use = Graphics::BatchSpriteUse::DISPLAYED,
                                           const std::string& alias = {});
    // The suite "Animations/<name>": its sheet goes in under the name, animations only as "<name>/...".
    Graphics::Spritesheet& LoadAnimationSuite(Graphics::SpritesheetContainer& container, const std::string& name);

    // One overlay line at (2, debugInfoLastLine) in the debug font; moves on by 12 pixels.
    // Without a debug font nothing is drawn, but the line is still taken.
    void DrawDebugInfoLine(IBatches& batches, std::string_view text, Framework::Color colour = Framework::Color::White()) override;


private:
    class BatchServices;

    class LoadingSteps;

    void Construct();
    // The resumable start-up sequence, one step per advance.
    std::unique_ptr<LoadingSequence> LoadingProcess();
    void StartLoading(std::unique_ptr<LoadingSequence> sequence);
    void LoadStep0();
    void LoadStep1();
    void LoadStep2Systems();
    // True when the chooser was made and the sequence waits for it.
    bool StartModChoice();
    // True once the chooser has a selection: it becomes the current mod, the chooser goes.
    bool EndModChoiceIfChosen();
    int32_t SoundVolumeSetting() const;
    int32_t MusicVolumeSetting() const;
    void ApplyMod();
    void LoadStep6();
    void LoadStep7();
    void LoadStep8();
    void LoadStep9();
    void LoadStep10();
    void LoadStep11();
    void WriteConsoleBanner();
    void LoadStep12();
    std::string FormatText(const LocToken& token, std::string_view parameter);
    void LoadListedSpritesheet(const std::string& name);
    void MakeSoundSystem();
    void LoadListedAnimationSuite(const std::string& name);
    // The sheet draws from the page through the fast sprite batch, when the batches have one.
    void SetPage(Graphics::Spritesheet& sheet, Framework::Texture2D& page, Graphics::BatchSpriteUse use);
    // Releases what holds the address of a texture its content is unloading.
    void ForgetTexture(const void* texture);
    void LoadedUpdate(const Framework::GameTime& gameTime);
    void GameUpdate();
    void LoadedDraw(const Framework::GameTime& gameTime);
    void OnExiting() override;
    void DrawDebugOverlay(IBatches& batches);
    bool SaveWaitsForLoad() const { return saveManager && saveManager->IsMainThreadWaitingForLoad(); }
    void ClearBackBuffer();
    void ScheduleMode(const GameModes::GameModeMaker& maker) { gameModeFlow.ScheduleNewGameMode(maker); }
    void SetResolutionFromSettings();
    // Before the content (which owns the locale data) is unloaded.
    void ReleaseLocalization();
    void MakeScreen();
    void OnPixelResolutionChanged(int width, int height);
    void MakeLutAndFade();
    void MakeScreenEffects();
    void MakeSaveManager();

    // ISettingsListener
    void Controls_OnControlsChange() override;
    void Language_OnChanged(const std::string& language) override;
    void AudioMusicVolume_OnChanged(int volume) override;
    void AudioSoundVolume_OnChanged(int volume) override;
    void VideoSetting_OnChanged() override;
    void GameplayIsHudEnabled_OnChanged(bool enabled) override;

    EngineOptions options;
    EngineServices pending; // made by the loading sequence; handed over step by step

    std::vector<std::pair<std::string, Framework::Color>> scriptErrorsToDisplay;
    FixedStepClock clock;
    GarbageFreeString tmpString{1024};
    EngineThreadPool threadPool;
    bool isHUDEnabled = true;
    bool isUILayerVisible = false;
    std::unique_ptr<Logger> logger;
    std::unique_ptr<ConsoleOutput> consoleOutput;
    PlatformAPI::Event<const std::string&>::Token logMessageToken = 0;
    std::unique_ptr<Framework::ContentManager> contentManager;
    std::unique_ptr<IGameConsole> consoleDisplay;
    // The real console behind the slot, null while a stand-in fills it.
    ConsoleDisplay* console = nullptr;
    // The commands on the console's line, from loading step 11 while the console has a line.
    std::unique_ptr<HostCommands> commands;
    std::unique_ptr<PlatformAPI::Platform> platform;
    PlatformAPI::Event<PlatformAPI::User&>::Token userChangeToken = 0;
    uint64_t currentPhysicsFrame = 0;
    DutySlots dutySlots{currentPhysicsFrame};
    std::unique_ptr<ISettings> settings;
    bool suppressDisplaySettingsEvents = false;
    std::unique_ptr<Framework::GraphicsDeviceManager> graphics;
    GameModeFlow gameModeFlow{*this};
    std::unique_ptr<IPerformanceMeter> meter;
    std::unique_ptr<IDisplayOutput> displayOutput;
    std::unique_ptr<IDisplayModes> display;
    DisplayModes* displayModes = nullptr;
    bool modsDisabled = false;
    std::string runModPath;
    ModConfig currentMod;
    bool areModsInstalled = false;
    bool audioDecompressOnLoad = false;
    std::string audioFolder;
    ModSelector* chooser = nullptr;
    // The game's own content while a mod's manager is the host's content manager.
    std::unique_ptr<Framework::ContentManager> gameContentManager;
    std::unique_ptr<ILoadingScreen> loadingScreen;
    std::unique_ptr<IModSelector> modSelector;

    std::unique_ptr<IScreen> screen;
    LowResScreen* lowResScreen = nullptr;
    std::unique_ptr<ReloadableContentManager> reloadableContent;
    std::unique_ptr<HotReloadManager> contentHotReload;
    std::unique_ptr<LevelHotReload> levelHotReload;
    // The pages of the sheets, by asset path: one wrapper per page, so a displayed page keeps
    // one queue in the fast sprite batch however many sheets share it.
    std::unordered_map<std::string, std::unique_ptr<HotReloadTexture>> sheetPages;
    Owned<IntermediateTexturePool> intermediateTexturePool;
    Owned<RenderTargetPool> renderTargetPool;
    std::unique_ptr<ILocalization> localizationStandIn;
    ILocalization* localization = nullptr;
    Engine::Localization* contentLocalization = nullptr;
    int32_t localeChangeSubscription = 0;
    bool fontsFromContent = false;
    std::unique_ptr<PerformanceGraph> graph;
    std::unique_ptr<Postprocessing::IPostprocessingHost> postprocessingHost;
    std::unique_ptr<PostprocessingEffect> lutEffect;
    std::unique_ptr<IFadeOutEffect> fadeOutEffect;
    Postprocessing::LUT* lut = nullptr;
    Postprocessing::FadeOut* fadeOut = nullptr;
    std::unique_ptr<PostprocessingEffect> bloomFogEffect;
    std::unique_ptr<PostprocessingEffect> cellsEffect;
    Postprocessing::BloomFog* bloomFog = nullptr;
    Postprocessing::CellsEffect* cells = nullptr;
    std::unique_ptr<BatchServices> batchServices;
    std::unique_ptr<IBatches> batches;
    Graphics::BatchManager* batchManager = nullptr;
    std::unique_ptr<IGameInput> input;
    std::unique_ptr<IKeyCombinationManager> keyCombinationManager;
    // The menus' fixed keys (Alt+Enter among them) until an interface manager owns them; on the
    // manager above, so declared after it and released before it.
    std::unique_ptr<UIControlsLayout> uiControls;
    std::unique_ptr<ISoundSystem> soundSystem;
    Sounds::SoundSystem* gameSounds = nullptr;
    std::unique_ptr<IMusicSystem> music;
    MusicSystem* musicSystem = nullptr;
    std::unique_ptr<Materials::IMaterialWorld> materialWorld;
    std::unique_ptr<Materials::MaterialSystem> materialSystem;
    // Made at step 11 over the "Menu" sheet; outlives the manager that refers to it.
    std::unique_ptr<UI::Stylesheet> gameUIStyle;
    std::unique_ptr<AllConfigFieldValues> configValues;
    std::unique_ptr<IUIManager> uiManager;
    UI::UIManager* interfaceManager = nullptr;
    std::unique_ptr<IPlayerControls> playerControls;
    GameInput* gameInput = nullptr;
    KeyCombinationManager* keyCombinations = nullptr;
    PlayerControls* controls = nullptr;
    std::unique_ptr<Graphics::SpritesheetContainer> sprites;
    std::unique_ptr<ButtonGlyphs> buttonGlyphs;
    std::unique_ptr<Graphics::SpritesheetContainer> tileSprites;
    Scene::GeneratorTextureFile* generatorTextures = nullptr; // the content manager's
    std::unique_ptr<ISaveManager> saveManager;
    Saves::SaveManager* gameSaves = nullptr;
    std::unique_ptr<IScreenFreezeEffect> screenFreezeEffect;
    Postprocessing::ScreenFreezeEffect* screenFreeze = nullptr;
    std::unique_ptr<ILuaHost> lua;
    std::vector<std::unique_ptr<ILuaHost>> retiredLua;
    std::unique_ptr<Scripting::ScriptEnvironment> scriptEnvironment;
    LevelScriptLoader levelScriptLoader;
    const Framework::SpriteFont* debugFont = nullptr;
    const Framework::SpriteFont* consoleFont = nullptr;

    Owned<GameSystem> currentSystem;

    bool isLoaded = false;
    bool isDrawing = false;
    bool isGameContentDisposed = false;
    bool isDisposed = false;
    bool isEditor = false;
    bool isRecordMode = false;
    // The engine script's save-file switches, for a save manager made after them.
    bool saveFileBinary = true, saveFileCompressed = false;
    bool firstHumanEaten = false;
    bool firstHeadRippedOff = false;
    bool isDebugInfo = false;
    bool isGraphVisible = false;
    bool isMusicDebugInfo = false;
    bool scheduledGCCollect = false;
    int64_t modeTimeTicks = 0;
    uint64_t currentFrame = 0;
    double maxDeltaTime = 0;
    int64_t totalMemory = 0;
    int64_t totalAllocations = 0;
    int64_t allocationsChangeUpdateTime = 0;
    int64_t allocationsChange = 0;
    int32_t debugInfoLastLine = 0;
    int64_t framesRun = 0;
};

} // namespace Zividuz::Engine
