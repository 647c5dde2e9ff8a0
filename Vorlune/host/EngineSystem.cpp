// Construction, the services the host owns, and their release at the end.
#include "host/EngineSystem.h"
#include "scripting/graph/ScriptEnvironment.h"
#include "scripting/lua/CoreBindings.h"
#include "engine/objects/ScriptObject.h"
#include "gameplay/sequences/GameSequenceWorld.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/console/ConsoleDisplay.h"
#include "materials/MaterialSystem.h"
#include "host/HostCommands.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/input/ButtonGlyphs.h"
#include "host/EngineBatchServices.h"

#include "CLIParser.h"
#include "Program.h"

#include "engine/output/CrashLog.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/IDisplaySettings.h"
#include "engine/display/FrameworkDisplayOutput.h"
#include "GraphicsDevice.h"
#include "engine/content/HotReloadManager.h"
#include "graphics/sprites/HotReloadTexture.h"
#include "engine/display/IntermediateTexturePool.h"
#include "engine/localization/Localization.h"
#include "engine/display/LowResScreen.h"
#include "engine/output/Out.h"
#include "engine/display/PerformanceGraph.h"
#include "engine/content/ReloadableContentManager.h"
#include "engine/display/RenderTargetPool.h"
#include "SpriteFont.h"
#include "host/LoadingScreen.h"
#include "engine/mods/ModContentManager.h"
#include "graphics/ISpriteBatch.h"
#include "host/UnknownGraphicsAdapter.h"
#include "engine/output/ConColor.h"
#include "animation/AnimationSuiteContentReader.h"
#include "desktop/PlatformDesktop.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFileReader.h"
#include "scene/look/GeneratorTextureFile.h"
#include "models/ModelContentReaders.h"
#include "engine/input/GameInput.h"
#include "engine/input/IVibrationSweep.h"
#include "engine/input/combinations/KeyCombinationManager.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "host/EnginePostprocessingHost.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/LUT.h"
#include "postprocessing/ScreenFreezeEffect.h"

#include <clocale>
#include <locale>
#include <type_traits>

namespace Zividuz::Engine {

namespace {

constexpr int defaultPixelWidth = 640;
constexpr int defaultPixelHeight = 360;

// A disposable resource runs its disposal first.
template <class T, class D>
void Release(std::unique_ptr<T, D>& service)
{
    if constexpr (std::is_base_of_v<DisposableResource, T>) {
        if (service)
            service->Dispose();
    }
    service.reset();
}

} // namespace

// ---------------------------------------------------------------- construction

EngineSystem::EngineSystem(EngineOptions opts)
    : options(std::move(opts))
{
    pending = std::move(options.services);
    // Scripts may keep the engine ("get_Engine"); they find it gone once it is.
    ScriptLives::Begin(static_cast<IEngine*>(this));
    Gameplay::Sequences::GameSequenceWorld::SetLuaStateFactory(
        [](IEngine& engine) -> std::unique_ptr<ILuaState> { return Scripting::Lua::CreateLuaApi(engine); });

    // The log sits in the data root, opened before anything can fail.
    const std::filesystem::path dataRoot =
        options.dataRoot.empty() ? PlatformAPI::PlatformDesktop::GetLocalDataDirectory() : options.dataRoot;
    logger = std::make_unique<Logger>(dataRoot, "gamelog.txt");
    try {
        Construct();
    } catch (...) {
        // Nothing above catches a failing start: it ends the process, so the crash is logged
        // here while the log still exists, and nothing keeps pointing into this host.
        CrashLog::Write(*logger, std::current_exception(), CrashLog::StackTraceOf(std::current_exception()), true);
        CrashLog::InstallTerminateHandler(nullptr);
        Out::DetachConsoleDisplay(consoleOutput.get());
        if (logMessageToken)
            PlatformAPI::Platform::OnLogMessage().Unsubscribe(logMessageToken);
        if (platform && userChangeToken)
            platform->OnUserChange.Unsubscribe(userChangeToken);
        graphics.reset();
        throw;
    }
}

void EngineSystem::Construct()
{
    logMessageToken = PlatformAPI::Platform::OnLogMessage().Subscribe([](const std::string& message) { Out::Log(message); });
    contentManager = std::make_unique<Framework::ContentManager>();
    Graphics::SpritesheetFileReader::Register(contentManager->Readers());
    Scene::GeneratorTextureFileReader::Register(contentManager->Readers());
    Graphics::AnimationSuiteContentReader::Register(contentManager->Readers());
    Engine::Localization::Register(contentManager->Readers());
    Graphics3D::RegisterModelReaders(contentManager->Readers());

    consoleDisplay = std::move(pending.console);
    if (!consoleDisplay) {
        auto made = std::make_unique<ConsoleDisplay>(*this, [this] {
            const ConfigurationFile* file = settings ? settings->File() : nullptr;
            return file ? file->consoleHotkey.Value() : KeyCombinationValue(GameKeyCode::OemTilde);
        });
        console = made.get();
        consoleDisplay = std::move(made);
    }
    consoleOutput = std::make_unique<ConsoleOutput>(logger.get(), options.echo,
                                                    options.echo && ConsoleOutput::StandardOutputIsTerminal(), console);
    Out::AttachConsoleDisplay(consoleOutput.get());

    Out::Log("Subscribing to UnhandledException event...");
    CrashLog::InstallTerminateHandler(logger.get());

    // Numbers read and written with a full stop whatever the player's locale.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());

    platform = options.createPlatform ? options.createPlatform() : std::make_unique<PlatformAPI::PlatformDesktop>();

    settings = std::move(pending.settings);
    if (!settings && options.createSettings)
        settings = options.createSettings(*platform);
    userChangeToken = platform->OnUserChange.Subscribe([this](PlatformAPI::User&) { Platform_OnUserChange(); });
    if (settings && platform->CurrentUser().IsValid())
        settings->Load();
    if (settings)
        settings->Subscribe(*this);

    graphics = std::make_unique<Framework::GraphicsDeviceManager>(*this);
    graphics->SetSynchronizeWithVerticalRetrace(false);
    graphics->SetIsFullScreen(true);
    graphics->SetGraphicsProfile(Framework::GraphicsProfile::Reach);
    graphics->SetHardwareModeSwitch(settings && settings->VideoIsFullscreenHw());
    // Everything is drawn into render targets with their own depth; the window's format is
    // fixed when it is made, so this is set here rather than at loading step 1.
    graphics->SetPreferredDepthStencilFormat(Framework::DepthFormat::None);

    SetIsFixedTimeStep(false);
    SetTargetElapsedTime(Framework::TimeSpan::FromSeconds(static_cast<float>(1.0 / 60.0)));

    Out::Log("Initializing graphics device...");
    display = std::move(pending.display);
    // The window is made at the size the settings ask for: a window resized later can keep a
    // drawing surface of its first size (the display modes check the size again once the
    // device exists).
    if (IDisplaySettings* video = settings ? settings->DisplaySettings() : nullptr) {
        const DisplayResolution wanted = video->VideoResolution();
        graphics->SetIsFullScreen(video->VideoFullscreen());
        graphics->SetSynchronizeWithVerticalRetrace(video->VideoVsync());
        constexpr int32_t largest = 16384;
        if (!video->VideoFullscreen() && wanted.width > 0 && wanted.height > 0 && wanted.width <= largest &&
            wanted.height <= largest) {
            graphics->SetPreferredBackBufferWidth(wanted.width);
            graphics->SetPreferredBackBufferHeight(wanted.height);
        }
    }
    if (options.createWindow)
        graphics->ApplyChanges();

    meter = std::move(pending.meter);
    contentManager->SetRootDirectory("Content");

    modsDisabled = CLIParser::ConsumeArgument(CLIArgument::DISABLEMODS);
    std::string mod;
    if (!modsDisabled && CLIParser::ConsumeArgument(CLIArgument::RUNMOD, mod)) {
        // The upload tool passes the project's full path; the folder must be a mod.
        std::error_code error;
        if (!std::filesystem::is_regular_file(std::filesystem::path(mod) / "settings.json", error))
            throw EngineException("Mod not found: \"" + mod + "\" is not a folder with settings.json.");
        runModPath = mod;
        currentMod = ModConfig::LoadModData({mod, false});
    }

    loadingScreen = std::move(pending.loadingScreen);
    if (!loadingScreen)
        loadingScreen = std::make_unique<LoadingScreen>(
            *this, options.loadingSpriteBatch ? options.loadingSpriteBatch() : nullptr);
}

EngineSystem::~EngineSystem()
{
    Dispose(true);
    ScriptLives::End(static_cast<IEngine*>(this));
    // The game base outlives this body; it must not reach the manager any more.
    graphics.reset();
    Out::DetachConsoleDisplay(consoleOutput.get());
    if (logMessageToken)
        PlatformAPI::Platform::OnLogMessage().Unsubscribe(logMessageToken);
}

void EngineSystem::Initialize()
{
    Framework::Game::Initialize();
    threadPool.Start();

    Out::Log("Initializing " + ConColor::FromCode(0xC0) + "Vorlune" + ConColor::FromCode(0x70));
    Out::Log("Version:", Program::Version());

    std::optional<std::string> adapter;
    if (options.adapterDescription) {
        adapter = options.adapterDescription();
    } else {
        const auto adapters = Framework::GraphicsAdapter::Adapters();
        if (!adapters.empty())
            adapter = adapters.front().Description();
    }
    if (!adapter || adapter->empty()) {
        Out::Error("Unknown Graphics Adapter");
        throw UnknownGraphicsAdapter();
    }
    Out::Log("Graphics Adapter:", *adapter);

    if (graphics->GraphicsDevice())
        contentManager->SetDevice(graphics->GraphicsDevice());
    MakeScreen();
    SetIsMouseVisible(false);
    reloadableContent = std::make_unique<ReloadableContentManager>(*contentManager);
    contentHotReload = std::make_unique<HotReloadManager>(*reloadableContent);
    // A texture that goes takes its queues in the fast sprite batch and its page wrapper along.
    for (Framework::ContentManager* content : {static_cast<Framework::ContentManager*>(contentManager.get()),
                                               static_cast<Framework::ContentManager*>(reloadableContent.get())})
        content->AssetUnloading.Subscribe([this](const void* asset) { ForgetTexture(asset); });
    Window().ClientSizeChanged.Subscribe([this] {
        if (display)
            display->ClientSizeChanged();
    });
    SetResolutionFromSettings();
    if (lowResScreen)
        lowResScreen->SetScalingMode(PixelScalingMode::STRETCHED_PIXELS);
    if (Framework::GraphicsDevice* device = graphics->GraphicsDevice())
        intermediateTexturePool = MakeOwned<IntermediateTexturePool>(*device);

    Out::Log("----------------------------");
    Out::Log("Content root directory:", contentManager->RootDirectory());
    StartLoading(LoadingProcess());
    if (options.headless)
        options.headless->Started(*this);
}

// The screen buffers take their pixel resolution from the display modes, which read and write
// the settings file: the host makes the two together, on a device, when neither slot holds a
// stand-in and the settings are the file. Otherwise the game draws without its own screen.
void EngineSystem::MakeScreen()
{
    screen = std::move(pending.screen);
    Framework::GraphicsDevice* device = graphics->GraphicsDevice();
    IDisplaySettings* displaySettings = settings ? settings->DisplaySettings() : nullptr;
    if (screen || display || !device || !displaySettings)
        return;
    auto madeScreen = std::make_unique<LowResScreen>(*device, *contentManager, *this);
    lowResScreen = madeScreen.get();
    screen = std::move(madeScreen);
    displayOutput = std::make_unique<FrameworkDisplayOutput>(*this, *graphics);
    auto madeDisplay = std::make_unique<DisplayModes>(*displayOutput, *displaySettings, *lowResScreen);
    displayModes = madeDisplay.get();
    display = std::move(madeDisplay);
    displayModes->PixelResolutionChanged.Subscribe([this](int width, int height) { OnPixelResolutionChanged(width, height); });
    displayModes->ReadNativeResolution();
}

void EngineSystem::OnPixelResolutionChanged(int width, int height)
{
    if (lut)
        lut->SetPixelResolution(width, height);
    if (screenFreeze)
        screenFreeze->UpdateRenderTargetResolutions();
    if (currentSystem)
        currentSystem->SetPixelResolution(width, height);
    if (console)
        console->UpdatePixelResolution(width);
}

void EngineSystem::OnActivated()
{
    Framework::Game::OnActivated();
    if (display)
        display->OnActivated();
}

void EngineSystem::OnDeactivated()
{
    Framework::Game::OnDeactivated();
    if (display)
        display->OnDeactivated();
}

void EngineSystem::PrintRenderTargetDiagnostics() const
{
    if (renderTargetPool)
        renderTargetPool->PrintDiagnostics();
}

const Framework::SpriteFont* EngineSystem::DefaultFont() const
{
    return localization ? localization->DefaultFont() : nullptr;
}

const ButtonGlyphDefinition* EngineSystem::GetButtonGlyph(GameKeyCode code) const
{
    if (!buttonGlyphs)
        return nullptr;
    const int32_t family = gameInput ? static_cast<int32_t>(gameInput->GamepadVendor()) : -1;
    return buttonGlyphs->GetButtonGlyph(code, family);
}

std::string EngineSystem::GameContentRoot() const
{
    return (gameContentManager ? *gameContentManager : *contentManager).RootDirectory();
}

int EngineSystem::PixelWidth() const
{
    return display ? display->PixelWidth() : defaultPixelWidth;
}

int EngineSystem::PixelHeight() const
{
    return display ? display->PixelHeight() : defaultPixelHeight;
}

// ---------------------------------------------------------------- end

void EngineSystem::Restart()
{
    platform->Restart();
    Exit();
}

void EngineSystem::UnloadContent()
{
    ReleaseLocalization();
    generatorTextures = nullptr; // the content manager's, gone with it
    contentManager->Unload();
    if (gameContentManager)
        gameContentManager->Unload();
    DisposeGameContent();
}

void EngineSystem::DisposeGameContent()
{
    Out::Log("Unloading game content...");
    if (lowResScreen)
        lowResScreen->Dispose();
    lowResScreen = nullptr;
    Release(screen);
    Release(intermediateTexturePool);
    if (currentSystem) {
        currentSystem->Dispose();
        currentSystem.reset();
    }
    // The engine's script closes (and reports a leak) while the interface still exists.
    retiredLua.clear();
    lua.reset();
    lut = nullptr;
    Release(lutEffect);
    cells = nullptr;
    Release(cellsEffect);
    bloomFog = nullptr;
    Release(bloomFogEffect);
    fadeOut = nullptr;
    Release(fadeOutEffect);
    Release(renderTargetPool);
    // The seam is not a disposable resource; the real effect is.
    if (screenFreeze)
        screenFreeze->Dispose();
    screenFreeze = nullptr;
    Release(screenFreezeEffect);
    postprocessingHost.reset();
    // The light map and the fog buffer belong to the display modes.
    displayModes = nullptr;
    Release(display);
    displayOutput.reset();
    // The music holds pooled sounds of the sound system.
    musicSystem = nullptr;
    music.reset();
    gameSounds = nullptr;
    materialSystem.reset();
    materialWorld.reset();
    Release(soundSystem);
    if (batchManager)
        batchManager->Dispose();
    batchManager = nullptr;
    sheetPages.clear();
    Release(batches);
    commands.reset();
    if (console) {
        // Lines written from here on reach standard output and the log only.
        Out::Synchronized([this] { consoleOutput->SetLines(nullptr); });
        console = nullptr;
    }
    Release(consoleDisplay);
    chooser = nullptr;
    modSelector.reset();
    Release(loadingScreen);

    threadPool.JoinAll();
    platform->Shutdown();
    isGameContentDisposed = true;

    if (graphics && graphics->GraphicsDevice()) {
        graphics->GraphicsDevice()->Present();
        graphics->GraphicsDevice()->Present();
    }
}

void EngineSystem::Dispose(bool disposing)
{
    if (isDisposed)
        return;
    isDisposed = true;
    if (!disposing)
        return;
    CrashLog::InstallTerminateHandler(nullptr);
    if (userChangeToken)
        platform->OnUserChange.Unsubscribe(userChangeToken);
    userChangeToken = 0;
    ReleaseLocalization();
    if (playerControls)
        playerControls->RemoveListeners();
    if (input)
        input->RemoveListeners();
    if (!isGameContentDisposed) {
        Out::Log("Game was closed unexpectedly!");
        DisposeGameContent();
    }
}

} // namespace Zividuz::Engine
