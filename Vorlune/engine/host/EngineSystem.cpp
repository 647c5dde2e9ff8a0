/*
 * Hosts the game: it starts the services, runs the loading phase, then steps and draws the current
 * game mode until it is disposed. Plugged-in services wait in pending and are moved into place
 * step by step across the constructor, Initialize and LoadingProcess; several empty slots get the
 * engine's own implementation instead, and others simply stay null, so most uses test for null
 * first. A mode change is only recorded when requested and carried out at the start of a later
 * Update. Logic runs in fixed steps taken from the clock, while drawing runs once per frame.
 */
#include "engine/host/EngineSystem.h"

#include "CLIParser.h"
#include "engine/output/CrashLog.h"
#include "engine/display/DisplayModes.h"
#include "Effect.h"
#include "engine/display/FrameworkDisplayOutput.h"
#include "GraphicsAdapter.h"
#include "GraphicsDevice.h"
#include "engine/content/HotReloadManager.h"
#include "engine/display/IntermediateTexturePool.h"
#include "engine/localization/Localization.h"
#include "engine/display/LowResScreen.h"
#include "engine/output/Out.h"
#include "engine/display/PerformanceGraph.h"
#include "Program.h"
#include "engine/content/ReloadableContentManager.h"
#include "engine/display/RenderTargetPool.h"
#include "SpriteFont.h"
#include "engine/host/StandInLoadingScreen.h"
#include "Texture2D.h"
#include "engine/host/UnknownGraphicsAdapter.h"
#include "engine/output/ConColor.h"
#include "Utf8.h"
#include "animation/AnimationSuiteContentReader.h"
#include "desktop/PlatformDesktop.h"
#include "graphics/BatchHost.h"
#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/FrameworkSpriteBatch.h"
#include "graphics/SpritesheetContainer.h"
#include "graphics/SpritesheetFileReader.h"
#include "engine/input/GameInput.h"
#include "engine/input/IVibrationSweep.h"
#include "engine/input/KeyCombinationManager.h"
#include "engine/input/PlayerControls.h"

#include <algorithm>
#include <clocale>
#include <locale>
#include <malloc.h>
#include <type_traits>

namespace Zividuz::Engine {

namespace {

// The picture size PixelWidth and PixelHeight report while there is no display.
constexpr int defaultPixelWidth = 640;
constexpr int defaultPixelHeight = 360;

// Used by the debug figures when the options supply no counter of their own.
int64_t MallocBytesInUse()
{
    return static_cast<int64_t>(mallinfo2().uordblks);
}

// A disposable resource runs its disposal first.
template <class T, class D>
void Release(std::unique_ptr<T, D>& service)
{
    // Decided at compile time, so a service type without Dispose can go through the same helper.
    if constexpr (std::is_base_of_v<DisposableResource, T>) {
        if (service)
            service->Dispose();
    }
    // Leaves the pointer null, so a second Release does nothing and the null checks elsewhere see
    // the service as gone.
    service.reset();
}

// An effect of the content. Effects reload in place (the object stays the same), so the
// pointer the batches hold never goes stale and there is no replacement to announce.
class ContentEffect : public Graphics::EffectAsset {
public:
    explicit ContentEffect(Framework::Effect& effect) : effect(effect) {}
    Framework::Effect* Asset() override { return &effect; }
    void SubscribeHotReload(std::function<void(Graphics::EffectAsset&)>) override {}

private:
    // Borrowed, not owned: the effect belongs to the content manager and has to outlive this
    // wrapper.
    Framework::Effect& effect;
};

} // namespace

// The host as the batch manager sees it: its device, effects from its content manager (the one
// in force when the batches load them) and the framework's sprite batches.
class EngineSystem::BatchServices : public Graphics::BatchHost {
public:
    BatchServices(EngineSystem& engine, Framework::GraphicsDevice& device) : engine(engine), device(device) {}

    Framework::GraphicsDevice& GraphicsDevice() override { return device; }
    Framework::Effect& LoadEffect(const std::string& assetPath) override
    {
        return engine.contentManager->Load<Framework::Effect>(assetPath);
    }
    std::unique_ptr<Graphics::EffectAsset> LoadWatchedEffect(const std::string& assetPath) override
    {
        return std::make_unique<ContentEffect>(LoadEffect(assetPath));
    }
    std::unique_ptr<Graphics::ISpriteBatch> CreateSpriteBatch() override
    {
        return std::make_unique<Graphics::FrameworkSpriteBatch>(device);
    }

private:
    EngineSystem& engine;
    Framework::GraphicsDevice& device;
};

// ---------------------------------------------------------------- construction

EngineSystem::EngineSystem(EngineOptions opts)
    : options(std::move(opts))
{
    // Each slot is moved out of pending at the step that needs it.
    pending = std::move(options.services);

    // The log sits in the data root, opened before anything can fail.
    const std::filesystem::path dataRoot =
        options.dataRoot.empty() ? PlatformAPI::PlatformDesktop::GetLocalDataDirectory() : options.dataRoot;
    logger = std::make_unique<Logger>(dataRoot, "gamelog.txt");
    // The destructor does not run for a constructor that throws, so the handler below has to undo
    // by hand the registrations that would outlive this object.
    try {
        Construct();
    } catch (...) {
        // Nothing above catches a failing start: it ends the process, so the crash is logged
        // here while the log still exists, and nothing keeps pointing into this host.
        CrashLog::Write(*logger, std::current_exception(), CrashLog::CaptureStackTrace(), true);
        // The handler was given the logger's bare pointer, and the logger is destroyed once this
        // exception leaves.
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
    // The event is static and outlives the host, so the token is kept for unsubscribing in the
    // destructor and on a failed start.
    logMessageToken = PlatformAPI::Platform::OnLogMessage().Subscribe([](const std::string& message) { Out::Log(message); });
    contentManager = std::make_unique<Framework::ContentManager>();
    // The readers must be known before the first Load of their types, which comes in
    // LoadingProcess.
    Graphics::SpritesheetFileReader::Register(contentManager->Readers());
    Graphics::AnimationSuiteContentReader::Register(contentManager->Readers());
    Engine::Localization::Register(contentManager->Readers());

    consoleOutput = std::make_unique<ConsoleOutput>(logger.get(), options.echo,
                                                    options.echo && ConsoleOutput::StandardOutputIsTerminal());
    consoleDisplay = std::move(pending.console);
    Out::AttachConsoleDisplay(consoleOutput.get());

    Out::Log("Subscribing to UnhandledException event...");
    CrashLog::InstallTerminateHandler(logger.get());

    // Numbers read and written with a full stop whatever the player's locale.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());

    platform = options.createPlatform ? options.createPlatform() : std::make_unique<PlatformAPI::PlatformDesktop>();

    // A plugged-in settings object wins over the factory. Both may be missing, which is why
    // settings is tested for null throughout.
    settings = std::move(pending.settings);
    if (!settings && options.createSettings)
        settings = options.createSettings(*platform);
    userChangeToken = platform->OnUserChange.Subscribe([this](PlatformAPI::User&) { Platform_OnUserChange(); });
    // Without a valid user nothing is loaded yet; Platform_OnUserChange does it when the user
    // changes.
    if (settings && platform->CurrentUser().IsValid())
        settings->Load();
    // Comes after the first load, so that load does not run the engine's own change handlers.
    // Initialize applies the resolution explicitly.
    if (settings)
        settings->Subscribe(*this);

    graphics = std::make_unique<Framework::GraphicsDeviceManager>(*this);
    graphics->SetSynchronizeWithVerticalRetrace(false);
    graphics->SetIsFullScreen(true);
    graphics->SetGraphicsProfile(Framework::GraphicsProfile::Reach);
    // Reads a setting, so the settings have to be made and loaded before the graphics manager is
    // configured.
    graphics->SetHardwareModeSwitch(settings && settings->VideoIsFullscreenHw());

    // The base passes on frames of varying length; the even logic rate comes from the step clock
    // in LoadedUpdate.
    SetIsFixedTimeStep(false);
    SetTargetElapsedTime(Framework::TimeSpan::FromSeconds(static_cast<float>(1.0 / 60.0)));

    Out::Log("Initializing graphics device...");
    display = std::move(pending.display);
    // A run without a window skips this and may have no graphics device. The later steps test for
    // one and leave out what needs it.
    if (options.createWindow)
        graphics->ApplyChanges();

    meter = std::move(pending.meter);
    contentManager->SetRootDirectory("Content");

    modsDisabled = CLIParser::ConsumeArgument(CLIArgument::DISABLEMODS);
    std::string mod;
    // Disabling mods wins: the mod argument is then not even looked at.
    if (!modsDisabled && CLIParser::ConsumeArgument(CLIArgument::RUNMOD, mod)) {
        // The upload tool passes the project's full path; the folder must be a mod.
        std::error_code error;
        // The overload with an error code returns false on a bad path instead of throwing, so the
        // failure ends in the clearer message below.
        if (!std::filesystem::is_regular_file(std::filesystem::path(mod) / "settings.json", error))
            throw EngineException("Mod not found: \"" + mod + "\" is not a folder with settings.json.");
        runModPath = mod;
    }

    loadingScreen = std::move(pending.loadingScreen);
    if (!loadingScreen)
        loadingScreen = std::make_unique<StandInLoadingScreen>([this] { LoadingProcess(); });
}

EngineSystem::~EngineSystem()
{
    Dispose(true);
    // The game base outlives this body; it must not reach the manager any more.
    graphics.reset();
    // Done after Dispose, because the disposal still writes messages through Out.
    Out::DetachConsoleDisplay(consoleOutput.get());
    if (logMessageToken)
        PlatformAPI::Platform::OnLogMessage().Unsubscribe(logMessageToken);
}

void EngineSystem::Initialize()
{
    Framework::Game::Initialize();
    // The workers are joined in DisposeGameContent.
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
    // A source that returns nothing and one that returns an empty text are treated alike: the
    // start is refused.
    if (!adapter || adapter->empty()) {
        Out::Error("Unknown Graphics Adapter");
        throw UnknownGraphicsAdapter();
    }
    Out::Log("Graphics Adapter:", *adapter);

    // LoadingProcess asks the content manager for this device before it loads fonts, textures or
    // effects, so leaving it unset makes those steps drop out.
    if (graphics->GraphicsDevice())
        contentManager->SetDevice(graphics->GraphicsDevice());
    // Has to come before SetResolutionFromSettings below, which does nothing without a display.
    MakeScreen();
    SetIsMouseVisible(false);
    reloadableContent = std::make_unique<ReloadableContentManager>(*contentManager);
    contentHotReload = std::make_unique<HotReloadManager>(*reloadableContent);
    // The display is looked up when the event fires, since DisposeGameContent may have released it
    // by then.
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
    isLoaded = false;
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
    // A typed view of the object that screen owns. It must be cleared whenever screen is released;
    // displayModes stands in the same relation to display.
    lowResScreen = madeScreen.get();
    screen = std::move(madeScreen);
    displayOutput = std::make_unique<FrameworkDisplayOutput>(*this, *graphics);
    auto madeDisplay = std::make_unique<DisplayModes>(*displayOutput, *displaySettings, *lowResScreen);
    displayModes = madeDisplay.get();
    display = std::move(madeDisplay);
    // Subscribed before the first read, so a change raised by that read is not missed.
    displayModes->PixelResolutionChanged.Subscribe([this](int width, int height) { OnPixelResolutionChanged(width, height); });
    displayModes->ReadNativeResolution();
}

// With no mode running the new size is not lost, because ReloadMode hands the current size to the
// mode it makes.
void EngineSystem::OnPixelResolutionChanged(int width, int height)
{
    if (currentSystem)
        currentSystem->SetPixelResolution(width, height);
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

// The start-up sequence until the real loading screen exists: every service is taken over in
// the order of the loading steps, then the first game mode is requested.
void EngineSystem::LoadingProcess()
{
    // The input and the control layouts read the settings file; a stand-in plugged into a
    // slot takes the place of the real one.
    ConfigurationFile* settingsFile = settings ? settings->File() : nullptr;

    localizationStandIn = std::move(pending.localization);
    localization = localizationStandIn.get();
    if (!localization && contentManager->Device()) {
        // The locale's fonts are textures: without a device there is no locale to show.
        contentLocalization = &contentManager->Load<Engine::Localization>(Engine::Localization::assetName);
        localization = contentLocalization;
    }
    if (localization) {
        // An unknown or missing language gives English.
        localization->SelectLocale(*contentManager, settings ? settings->Language() : std::string());
        // Added after the first selection, so that selection does not trigger a reload of the
        // interface texts.
        localeChangeSubscription = localization->AddOnLocaleChange([this] { Localization_OnLocaleChange(); });
    }
    if (contentManager->Device()) {
        consoleFont = &contentManager->Load<Framework::SpriteFont>("Fonts/DefaultFont");
        debugFont = &contentManager->Load<Framework::SpriteFont>("Fonts/Small");
        // Tells ReleaseLocalization that these two fonts go away with the content and must be
        // forgotten.
        fontsFromContent = true;
    }
    lutEffect = std::move(pending.lutEffect);
    fadeOutEffect = std::move(pending.fadeOutEffect);
    batches = std::move(pending.batches);
    // The batches have to exist before the first sheet is loaded, because SetPage asks them for
    // the fast sprite batch.
    if (!batches && contentManager->Device()) {
        batchServices = std::make_unique<BatchServices>(*this, *contentManager->Device());
        auto made = std::make_unique<Graphics::BatchManager>(*batchServices);
        batchManager = made.get();
        batches = std::move(made);
    }
    sprites = std::make_unique<Graphics::SpritesheetContainer>();
    LoadListedSpritesheet("Buttons");
    input = std::move(pending.input);
    if (!input && settingsFile) {
        // No rumble player exists yet: pads do not vibrate.
        auto made = std::make_unique<GameInput>(*this, *settingsFile, nullptr);
        gameInput = made.get();
        input = std::move(made);
    }
    keyCombinationManager = std::move(pending.keyCombinationManager);
    if (!keyCombinationManager && gameInput) {
        auto made = std::make_unique<KeyCombinationManager>(*gameInput);
        keyCombinations = made.get();
        keyCombinationManager = std::move(made);
    }

    soundSystem = std::move(pending.soundSystem);
    music = std::move(pending.music);

    uiManager = std::move(pending.uiManager);
    playerControls = std::move(pending.playerControls);
    if (!playerControls && keyCombinations) {
        // settingsFile cannot be null here: keyCombinations implies gameInput, and gameInput was
        // made only with a settings file.
        auto made = std::make_unique<PlayerControls>(*this, *this, *settingsFile, *keyCombinations);
        controls = made.get();
        playerControls = std::move(made);
    }
    if (Framework::GraphicsDevice* device = graphics ? graphics->GraphicsDevice() : nullptr)
        renderTargetPool = MakeOwned<RenderTargetPool>(*device);

    tileSprites = std::make_unique<Graphics::SpritesheetContainer>();
    for (const char* name : {"Objects", "Monsters", "Particles", "Sequences", "Menu", "MenuJaw"})
        LoadListedSpritesheet(name);
    for (const char* name : {"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"})
        LoadListedAnimationSuite(name);

    saveManager = std::move(pending.saveManager);
    screenFreezeEffect = std::move(pending.screenFreezeEffect);
    // This only leaves a request. The mode itself is built by gameModeFlow in a later Update.
    LoadMenu();
    // Passing the flag its own value looks idle, but it creates the graph if the flag was already
    // on.
    SetGraphVisible(isGraphVisible);
    if (input)
        input->InitMouse();
}

// The start-up lists name the game's whole set of sheets; this build's content holds only
// some of them, so an absent one is skipped with a console line. One that is present but
// cannot be read still fails the start.
void EngineSystem::LoadListedSpritesheet(const std::string& name)
{
    const auto file = contentManager->AssetFile<Graphics::SpritesheetFile>("Textures/" + name);
    std::error_code error;
    // A check that fails with an error also returns false, so an unreadable location counts as
    // absent and is skipped.
    if (!std::filesystem::exists(file, error)) {
        Out::Log("Sprite sheet not in the content, skipped:", name);
        return;
    }
    LoadSpritesheet(*sprites, name);
}

void EngineSystem::LoadListedAnimationSuite(const std::string& name)
{
    const auto file = contentManager->AssetFile<Graphics::AnimationSuite>("Animations/" + name);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        Out::Log("Animation suite not in the content, skipped:", name);
        return;
    }
    LoadAnimationSuite(*sprites, name);
}

Graphics::Spritesheet& EngineSystem::LoadSpritesheet(Graphics::SpritesheetContainer& container, const std::string& name,
                                                     Graphics::BatchSpriteUse use, const std::string& alias)
{
    const std::string path = "Textures/" + name;
    std::unique_ptr<Graphics::Spritesheet> sheet = Graphics::Spritesheet::Create(*contentManager, path);
    // The page is loaded with its description, so a sheet without its picture fails here.
    if (contentManager->Device())
        SetPage(*sheet, contentManager->Load<Framework::Texture2D>(path), use);
    // Without an alias the sheet is registered under its file name.
    return container.AddSpritesheet(alias.empty() ? name : alias, std::move(sheet));
}

Graphics::Spritesheet& EngineSystem::LoadAnimationSuite(Graphics::SpritesheetContainer& container,
                                                        const std::string& name)
{
    const Graphics::AnimationSuite& suite = contentManager->Load<Graphics::AnimationSuite>("Animations/" + name);
    std::unique_ptr<Graphics::Spritesheet> sheet =
        Graphics::Spritesheet::Create(contentManager.get(), suite.Spritesheet());
    // The suite brings its own texture, so there is no second load as in LoadSpritesheet; a suite
    // without one gets no page.
    if (suite.Texture())
        SetPage(*sheet, *suite.Texture(), Graphics::BatchSpriteUse::DISPLAYED);
    return container.AddSpritesheetWithoutAlias(name, std::move(sheet));
}

void EngineSystem::SetPage(Graphics::Spritesheet& sheet, Framework::Texture2D& page, Graphics::BatchSpriteUse use)
{
    // Without batches, or without a fast sprite batch among them, the sheet is left as it is.
    if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
        sheet.SetSpriteSheet(&fast->GetSpriteSheet(page, use));
}

// ---------------------------------------------------------------- frame loop

void EngineSystem::Update(const Framework::GameTime& gameTime)
{
    // The one place where a mode is replaced. Requests made while a mode is updating or drawing
    // wait until here, so a mode is not destroyed in the middle of its own call.
    gameModeFlow.Update();
    if (isLoaded) {
        LoadedUpdate(gameTime);
    } else {
        loadingScreen->Update(gameTime);
        platform->Update();
        if (modSelector)
            modSelector->Update();
        // A mode may already have been built while loading was still running, so it is told
        // separately that loading is over.
        if (loadingScreen->IsFinished()) {
            isLoaded = true;
            if (currentSystem)
                currentSystem->OnFinishLoading();
        }
        // The collection a mode switch asks for during loading runs once loading is over.
        if (isLoaded)
            scheduledGCCollect = false;
    }
}

bool EngineSystem::IsInterfaceOpen() const
{
    return uiManager && (uiManager->IsStateStackOpen() || uiManager->CanDrawPopup());
}

// Runs the logic for one frame. The clock says how many fixed steps are due, which may be none,
// and GameUpdate is called for each step to run. The per-frame input comes first, so it is taken
// even in a frame without steps.
void EngineSystem::LoadedUpdate(const Framework::GameTime& gameTime)
{
    clock.ScaleFrame(gameTime.ElapsedGameTime.Ticks());
    if (input)
        input->UpdateInFrame(!IsActive() || IsInterfaceOpen());
    if (playerControls)
        playerControls->UpdateInFrame();

    const int64_t steps = clock.AdvanceTime();
    if (steps > 0) {
        if (meter)
            meter->StartMeasuring();
        // StepsToRun can differ from the steps due, while PaySteps below is given the full number.
        // Steps left out are therefore reported as paid as well.
        for (int64_t i = 0; i < FixedStepClock::StepsToRun(steps); ++i)
            GameUpdate();
        clock.PaySteps(steps);
        // Covers all the steps of this frame together. A frame without steps keeps the previous
        // figure.
        if (meter)
            meter->updateTime = meter->ElapsedSeconds();
    }
    // Collections are the memory manager's; here there is nothing to collect.
    scheduledGCCollect = false;
    // One sample per frame, also when no step ran, so the curves advance at the same pace.
    if (isGraphVisible && graph) {
        graph->SetUpdateTime(meter ? meter->updateTime : 0);
        graph->SetTotalTime(gameTime.ElapsedGameTime.TotalSeconds());
    }
}

// One fixed logic step. Input is read first, then the key combinations built on it, then the
// controls built on those, so the game mode sees this step's state. The mode updates before the
// sound and its physics after it, and the interface comes last.
void EngineSystem::GameUpdate()
{
    platform->Update();
    if (music)
        music->Update();
    if (input)
        input->UpdateInPhysicsFrame(IsInterfaceOpen() ? Framework::GamePadDeadZone::IndependentAxes
                                                      : Framework::GamePadDeadZone::Circular,
                                    false);
    if (keyCombinationManager)
        keyCombinationManager->Update();
    if (playerControls)
        playerControls->Poll();
    // Needs the setting, an interface to report the key press and a display to switch; if one is
    // missing the toggle is ignored.
    if (settings && settings->SystemAltEnterFullscreenToggle() && uiManager && uiManager->FullScreenToggleFired() &&
        display)
        display->ToggleFullScreen();
    if (lua) {
        lua->CollectGarbageStep();
        lua->CallUpdate();
    }
    if (fadeOutEffect)
        fadeOutEffect->StepUpdate();

    // While a load is pending, the game mode, its physics, the sound and the console stand still
    // and only the save manager advances. The interface below still updates and the step counter
    // still rises.
    if (SaveWaitsForLoad()) {
        saveManager->Update();
    } else {
        // Cleared once per step, before the mode's update.
        dutySlots.Reset();
        if (currentSystem)
            currentSystem->Update();
        if (saveManager)
            saveManager->Update();
        // Uses the second stopwatch, because the first is still timing the whole update. When a
        // frame has several steps, the figure kept is that of the last.
        if (meter)
            meter->SubStartMeasuring();
        if (soundSystem)
            soundSystem->Update();
        if (meter)
            meter->soundTime = meter->SubElapsedSeconds();
        if (currentSystem)
            currentSystem->PhysicsUpdate();
        if (consoleDisplay)
            consoleDisplay->Update();
    }
    if (uiManager)
        uiManager->Update();
    ++currentPhysicsFrame;

    if (isDebugInfo) {
        const int64_t allocated = options.allocatedBytes ? options.allocatedBytes() : MallocBytesInUse();
        const int64_t change = allocated - totalAllocations;
        // Holds the peak so it can be read: a larger change replaces the shown one at once, a
        // smaller one only after the timeout. After a change of 4096 bytes, one of 512 in the next
        // step stays hidden until then.
        if (allocationsChangeUpdateTime + allocationsChangeTimeout < clock.timeTicks || change > allocationsChange) {
            allocationsChange = change;
            allocationsChangeUpdateTime = clock.timeTicks;
        }
        // The total is asked for again only when the allocation figure has moved.
        if (change != 0)
            totalMemory = options.totalMemory ? options.totalMemory() : MallocBytesInUse();
        totalAllocations = allocated;
    }
}

void EngineSystem::Draw(const Framework::GameTime& gameTime)
{
    if (isLoaded) {
        LoadedDraw(gameTime);
    } else {
        ClearBackBuffer();
        loadingScreen->Draw(gameTime);
        if (modSelector)
            modSelector->Draw();
    }
    // Runs for loading frames as well as loaded ones.
    if (intermediateTexturePool)
        intermediateTexturePool->EndFrame();
    // Counted where the frame is drawn, so the last one is still presented.
    if (options.exitAfterFrames > 0 && ++framesRun >= options.exitAfterFrames)
        Exit();
}

void EngineSystem::ClearBackBuffer()
{
    if (graphics && graphics->GraphicsDevice()) {
        // A null target selects the back buffer, so a target left set by earlier drawing is not
        // cleared by mistake.
        graphics->GraphicsDevice()->SetRenderTarget(nullptr);
        graphics->GraphicsDevice()->Clear(Framework::Color::Black());
    }
}

// Draws one frame in a fixed sequence: the world, the effects that come before the interface, the
// interface, the later effects, then the console. Begin and End of the screen and BeginLayer and
// EndLayer of the batches must stay paired around it, and ValidateFrameEnd comes after both.
void EngineSystem::LoadedDraw(const Framework::GameTime& gameTime)
{
    if (meter)
        meter->StartMeasuring();
    isDrawing = true;
    ++currentFrame;

    const float lerp = clock.Lerp();
    const float elapsed = static_cast<float>(gameTime.ElapsedGameTime.TotalSeconds());
    // Decided once, so the world and its interface are either both drawn or both left out in a
    // frame.
    const bool drawWorld = currentSystem && !SaveWaitsForLoad();

    if (consoleDisplay)
        consoleDisplay->Repaint();
    if (batches)
        batches->CleanUp();

    if (drawWorld) {
        currentSystem->PrepareDraw(elapsed, lerp);
        if (screen)
            screen->Begin();
        // The world is drawn between Begin and the first effects, so those effects work on the
        // world without the interface on top.
        currentSystem->Draw(elapsed, lerp);
        if (screen)
            screen->RenderPreUIPostprocessing();
        currentSystem->PrepareDrawUI(elapsed, lerp);
    } else if (screen) {
        // With no world to show, a black picture goes through the same stages, so the interface
        // and the later effects still have something to work on.
        screen->Begin();
        screen->ClearToBlack();
        screen->RenderPreUIPostprocessing();
    } else {
        ClearBackBuffer();
    }

    if (screen) {
        if (lutEffect)
            screen->SchedulePostprocessingEffect(*lutEffect);
        // The fade keeps advancing in GameUpdate while the interface is open; it is merely not
        // shown.
        if (fadeOutEffect && !IsInterfaceOpen())
            screen->SchedulePostprocessingEffect(*fadeOutEffect);
    }

    if (batches) {
        // The interface draws in screen pixels: origin (0, 0), clipped to the pixel screen.
        const Framework::Rectangle pixels(0, 0, PixelWidth(), PixelHeight());
        batches->UpdateRenderData(pixels.Location(), lerp, clock.time, gameTime.ElapsedGameTime);
        batches->SetViewport(pixels);
        batches->UpdateRenderTargetMatrix();
        batches->BeginLayer(debugLayer);
    }
    if (graphics && graphics->GraphicsDevice())
        graphics->GraphicsDevice()->SetBlendState(Framework::BlendState::AlphaBlend());

    // The vertical position of the next debug line. The overlay and the script errors share it and
    // move it down as they draw, so it has to restart each frame.
    debugInfoLastLine = 2;
    if (uiManager && batches)
        uiManager->Draw(*batches);
    if (isDebugInfo && batches)
        DrawDebugOverlay(*batches);
    if (drawWorld)
        currentSystem->DrawUI(elapsed, lerp);
    if (lua)
        lua->CallDrawUI();
    if (isDebugInfo && batches && !scriptErrorsToDisplay.empty()) {
        batches->BeginText();
        // A small gap between the overlay and the errors.
        debugInfoLastLine += 4;
        for (const auto& [text, colour] : scriptErrorsToDisplay)
            if (!text.empty())
                DrawDebugInfoLine(*batches, text, colour);
        batches->EndText();
    }

    // The interface is finished here, so the remaining effects can include it. The save manager
    // and the console are drawn after this call.
    if (screen)
        screen->RenderPostprocessing();
    if (saveManager && batches)
        saveManager->Draw(*batches);
    if (batches)
        batches->EndLayer();
    if (consoleDisplay)
        consoleDisplay->Draw();
    if (screen)
        screen->End();
    if (batches)
        batches->ValidateFrameEnd();

    isDrawing = false;
    if (meter) {
        // Taken after the screen and the layer have ended, so their cost is part of the figure.
        meter->renderTime = meter->ElapsedSeconds();
        if (isGraphVisible && graph)
            graph->SetRenderTime(meter->renderTime);
        meter->CountFramerate();
    }
}

void EngineSystem::DrawDebugInfoLine(IBatches& target, std::string_view text, Framework::Color colour)
{
    if (debugFont)
        target.DrawText(*debugFont, text, Framework::Vector2(2.f, static_cast<float>(debugInfoLastLine)), colour);
    // Moves on even without a font, so the graphs keep their places.
    debugInfoLastLine += debugLineHeight;
}

void EngineSystem::DrawDebugOverlay(IBatches& target)
{
    const double renderTime = meter ? meter->renderTime : 0;
    const double updateTime = meter ? meter->updateTime : 0;
    const double soundTime = meter ? meter->soundTime : 0;
    const double framerate = meter ? meter->framerate : 0;
    // An injected source wins, then the device's own figures. With neither, a default-made value
    // is shown.
    const Framework::GraphicsMetrics metrics =
        options.deviceMetrics ? options.deviceMetrics()
        : graphics && graphics->GraphicsDevice() ? graphics->GraphicsDevice()->Metrics()
                                                 : Framework::GraphicsMetrics{};

    target.BeginText();
    // One reusable buffer serves the lines one after another. The graph builds its labels in the
    // same buffer, so a line has to be drawn before a plot follows it.
    tmpString.Clear();
    tmpString.Append("render time [ms] = ").Append(renderTime * 1000, 14).Append(" / ").Append(maxDeltaTime * 1000, 14);
    DrawDebugInfoLine(target, tmpString);
    const bool plot = isGraphVisible && graph;
    // Plot returns 28 even when it has nothing to draw, so the lines below do not jump when the
    // first samples arrive.
    if (plot)
        debugInfoLastLine += graph->PlotDrawTime(target, 2, debugInfoLastLine);
    tmpString.Clear();
    tmpString.Append("logic time [ms] = ").Append(updateTime * 1000, 14);
    DrawDebugInfoLine(target, tmpString);
    if (plot)
        debugInfoLastLine += graph->PlotUpdateTime(target, 2, debugInfoLastLine);
    tmpString.Clear();
    tmpString.Append("fps = ").Append(framerate, 14);
    DrawDebugInfoLine(target, tmpString);
    tmpString.Clear();
    tmpString.Append("sound update [ms] = ").Append(soundTime * 1000, 14);
    DrawDebugInfoLine(target, tmpString);
    if (plot)
        debugInfoLastLine += graph->PlotTotalTime(target, 2, debugInfoLastLine);
    tmpString.Clear();
    tmpString.Append("mem = ").AppendBytes(totalMemory);
    tmpString.Append(allocationsChange > 0 ? "(+" : allocationsChange < 0 ? "(-" : "(");
    tmpString.AppendBytes(allocationsChange).Append(")");
    DrawDebugInfoLine(target, tmpString);
    tmpString.Clear();
    tmpString.Append("(DRW,PRI,VS,PS)  = (")
        .Append(metrics.DrawCount)
        .Append(",")
        .Append(metrics.PrimitiveCount)
        .Append(",")
        .Append(metrics.VertexShaderCount)
        .Append(",")
        .Append(metrics.PixelShaderCount)
        .Append(")");
    DrawDebugInfoLine(target, tmpString);
    target.EndText();
}

// ---------------------------------------------------------------- game modes

GameModeParams& EngineSystem::GameModeFlow::ScheduleNewGameMode(const GameModes::GameModeMaker& maker)
{
    // The first request wins. A refused caller still gets an object to fill in, but its values go
    // nowhere: LoadLevel can set its level name without checking, and the waiting mode's
    // parameters stay untouched.
    if (nextGameModeFactory) {
        Out::Error("Tried to start a new game mode while another game mode was starting.");
        refusedParams.Clear();
        return refusedParams;
    }
    // Kept by address, so the maker must live until the next Update. ReloadMode also recognises
    // the menu by this address, so a copy of createMenu would not count as the menu.
    nextGameModeFactory = &maker;
    modeParams.Clear();
    return modeParams;
}

void EngineSystem::GameModeFlow::Update()
{
    if (!nextGameModeFactory)
        return;
    // Taken first, so the fallback after a failing maker can request the menu.
    const GameModes::GameModeMaker* maker = nextGameModeFactory;
    nextGameModeFactory = nullptr;
    ReloadMode(*maker, modeParams);
    engine.scheduledGCCollect = true;
}

void EngineSystem::GameModeFlow::ReloadMode(const GameModes::GameModeMaker& maker, GameModeParams& parameters)
{
    // Emptied before the maker runs, so errors raised while the new mode is being built stay on
    // the screen.
    engine.scriptErrorsToDisplay.clear();
    if (engine.screenFreezeEffect)
        engine.screenFreezeEffect->SwitchOff();
    if (engine.screen)
        engine.screen->ClearPostprocessing();
    if (engine.currentSystem) {
        // The old mode goes before the new one is made, so the two do not exist side by side. A
        // failing maker therefore has no earlier mode to return to.
        engine.currentSystem->Dispose();
        engine.currentSystem.reset();
    }
    if (engine.soundSystem)
        engine.soundSystem->LeaveUnderwater();
    // The new mode's time counts from here.
    engine.modeTimeTicks = engine.clock.timeTicks;
    engine.isEditor = parameters.gameMode == GameMode::FREE_FLOAT;
    if (engine.input)
        engine.input->SetMouseCaptured(true);
    if (engine.uiManager)
        engine.uiManager->RemoveStateStack();

    const bool isMenu = &maker == &GameModes::createMenu;
    try {
        // Until the menu world exists the game runs without a system.
        if (maker || !isMenu) {
            // An empty menu maker is accepted and leaves the game without a system, whereas an
            // empty maker for another mode is an error and leads to the menu.
            if (!maker)
                throw EngineException("This game mode is not part of the game.");
            engine.currentSystem = maker(parameters);
            // Resolution changes reach only a running mode, so a new one is told the current size
            // here.
            if (engine.currentSystem)
                engine.currentSystem->SetPixelResolution(engine.PixelWidth(), engine.PixelHeight());
        }
    } catch (const std::exception& failure) {
        // The mode can exist even on this path, when the maker succeeded and setting the
        // resolution then failed.
        if (engine.currentSystem) {
            engine.currentSystem->Dispose();
            engine.currentSystem.reset();
        }
        const std::string message = failure.what();
        Out::Error("Game mode failed to start:", message);
        if (engine.logger)
            engine.logger->LogLine(CrashLog::CaptureStackTrace());
        if (engine.uiManager)
            engine.uiManager->ShowErrorPopup("Game mode failed to start: " + message);
        // The menu is the way back; a failing menu leaves the game without a system.
        if (!isMenu)
            engine.ScheduleMode(GameModes::createMenu);
    }
    // These are the flow's own parameters, which live on between switches. After a failed start
    // they may already belong to the menu request made just above.
    parameters.ClearReferences();
}

void EngineSystem::LoadMenu()
{
    std::string level;
    // A level named on the command line is started in place of the menu.
    if (CLIParser::ConsumeArgument(CLIArgument::LEVEL, level))
        LoadLevel(level, nullptr);
    else
        ScheduleMode(GameModes::createMenu);
}

void EngineSystem::LoadSandbox()
{
    ScheduleMode(GameModes::createSandbox);
}

void EngineSystem::Load3DAnimationsConverter()
{
    ScheduleMode(GameModes::create3DAnimationsConverter);
}

void EngineSystem::LoadStateOrMenu()
{
    // When the save manager reports a checkpoint, no mode is requested here.
    if (saveManager && saveManager->LoadCheckpointIfExistsSync())
        return;
    ScheduleMode(GameModes::createMenu);
}

void EngineSystem::LoadStateOrLevel(const std::string& name)
{
    if (saveManager && saveManager->LoadCheckpointIfExistsSync())
        return;
    LoadLevel(name, nullptr);
}

void EngineSystem::LoadLevel(const std::string& name, std::shared_ptr<Gameplay::OverworldState> overworld)
{
    if (IsConsoleDisplayed())
        consoleDisplay->Close();
    GameModeParams& params = gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    params.levelName = name;
    // If the request was refused, the overworld state ends up in the discarded parameters.
    params.overworld = std::move(overworld);
}

void EngineSystem::EditLevel(const std::string& name)
{
    GameModeParams& params = gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    params.gameMode = GameMode::FREE_FLOAT;
    params.levelName = name;
    // The editor starts without a given camera position, unlike StartSavedGame, which passes (0,
    // 0).
    params.cameraPosition.reset();
}

void EngineSystem::StartSavedGame(std::shared_ptr<const Gameplay::GameWorldData> data)
{
    if (IsConsoleDisplayed())
        consoleDisplay->Close();
    // Without data the running mode goes on, although the console has been closed by then.
    if (!data)
        return;
    GameModeParams& params = gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    params.cameraPosition = Framework::Vector2(0, 0);
    params.savedGame = std::move(data);
    clock.lowFPSFrames = 2;
}

void EngineSystem::OnSaveException(const std::string& message, const std::string& stackTrace)
{
    Out::Error("Save error:", message);
    if (uiManager)
        uiManager->ShowErrorPopup("Game state is corrupted: " + message);
    logger->Log("Game state corrupted or incompatible: ");
    logger->Log(message);
    logger->Log(stackTrace);
    // Only a request, so it is refused when another mode is already waiting.
    LoadMenu();
}

int EngineSystem::PixelWidth() const
{
    return display ? display->PixelWidth() : defaultPixelWidth;
}

int EngineSystem::PixelHeight() const
{
    return display ? display->PixelHeight() : defaultPixelHeight;
}

// ---------------------------------------------------------------- scripts

void EngineSystem::InitLua(std::function<std::unique_ptr<ILuaHost>()> create)
{
    try {
        lua = create();
    } catch (const std::exception& failure) {
        // A create that throws leaves the previous host in place, so it is dropped here and the
        // game goes on without scripts.
        lua.reset();
        DisplayExternalScriptError(failure.what());
    }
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
    // Keeps the first of equal errors and their order. The search is linear, which suits short
    // lists.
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
                // Only the first line of the trace goes on the screen; the whole trace is logged
                // below. A trace without a line break is taken whole, since find_first_of then
                // returns npos.
                const std::string_view first = trace.substr(0, trace.find_first_of("\n\r"));
                // Dimmed, to set it apart from the message above it.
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

// Handles a failure that comes as plain text, such as a script host that could not be created.
void EngineSystem::DisplayExternalScriptError(const std::string& message)
{
    if (isDebugInfo)
        scriptErrorsToDisplay.emplace_back(message, Framework::Color::Red() * 0.7f);
    Out::Log(ConColor::FromCode(0xC0) + message);
}

// ---------------------------------------------------------------- events

void EngineSystem::Platform_OnUserChange()
{
    if (settings) {
        // Loading may report many display settings one by one. The flag holds those events back,
        // and the resolution is applied once afterwards.
        suppressDisplaySettingsEvents = true;
        try {
            settings->Load();
        } catch (...) {
            // The flag has to be lifted on failure too, or later display changes would be ignored.
            // The resolution is still applied before the exception goes on.
            suppressDisplaySettingsEvents = false;
            SetResolutionFromSettings();
            throw;
        }
        suppressDisplaySettingsEvents = false;
    }
    SetResolutionFromSettings();
    // After loading, the texts are renewed through the locale change handler instead.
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
    // Selecting the locale can bring the call back to Localization_OnLocaleChange through the
    // subscription made in LoadingProcess.
    if (localization)
        localization->SelectLocale(*contentManager, language);
}

void EngineSystem::AudioMusicVolume_OnChanged(int volume)
{
    // The setting is a percentage: 80 becomes 0.8.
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
    // Platform_OnUserChange sets the flag while it reloads the settings and applies the resolution
    // itself afterwards.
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
    // Made on first use and kept when hidden, so its samples are still there when it is shown
    // again. It borrows tmpString for its labels and asks for the font on each plot, because the
    // localization may be released in the meantime.
    if (value && !graph)
        graph = std::make_unique<PerformanceGraph>(
            tmpString, [this] { return localization ? localization->DefaultFont() : nullptr; });
}

// Forgets what points into the content. Unsubscribing needs the localization, so it comes before
// the pointer is cleared. A second call finds everything cleared and does nothing.
void EngineSystem::ReleaseLocalization()
{
    if (localization && localeChangeSubscription)
        localization->RemoveOnLocaleChange(localeChangeSubscription);
    localeChangeSubscription = 0;
    localization = nullptr;
    contentLocalization = nullptr;
    // Fonts that did not come from the content are left in place.
    if (fontsFromContent) {
        consoleFont = nullptr;
        debugFont = nullptr;
        fontsFromContent = false;
    }
}

// ---------------------------------------------------------------- end

void EngineSystem::Restart()
{
    platform->Restart();
    Exit();
}

void EngineSystem::UnloadContent()
{
    // The borrowed pointers must go first, because Unload frees the objects behind them.
    ReleaseLocalization();
    contentManager->Unload();
    DisposeGameContent();
}

// Takes the services down in order. Typed views such as lowResScreen and batchManager are used for
// disposal and cleared before their owners are released, so none is left dangling. The log message
// at the top still needs the logger, which is not released here.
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
    Release(lutEffect);
    Release(fadeOutEffect);
    Release(renderTargetPool);
    Release(screenFreezeEffect);
    // The light map and the fog buffer belong to the display modes.
    displayModes = nullptr;
    // DisplayModes holds a reference to displayOutput, so it has to go first.
    Release(display);
    displayOutput.reset();
    Release(soundSystem);
    if (batchManager)
        batchManager->Dispose();
    batchManager = nullptr;
    Release(batches);
    Release(consoleDisplay);
    Release(loadingScreen);

    // The workers are finished before the platform is shut down.
    threadPool.JoinAll();
    platform->Shutdown();
    // Tells Dispose that the content is already gone, so it is not taken down twice.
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
    // Set before the work starts, so a repeated call, such as the one from the destructor, returns
    // at once.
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
    // A regular end has come through UnloadContent by now. Otherwise the content is still standing
    // and is taken down here.
    if (!isGameContentDisposed) {
        Out::Log("Game was closed unexpectedly!");
        DisposeGameContent();
    }
}

} // namespace Zividuz::Engine
