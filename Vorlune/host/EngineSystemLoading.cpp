// The start-up loading sequence: each service taken over in the order of the loading steps.
#include "host/EngineSystem.h"
#include "saves/SaveManager.h"
#include "host/EngineBatchServices.h"

#include "animation/AnimationSuite.h"
#include "scene/look/GeneratorTextureFile.h"
#include "engine/console/ConsoleDisplay.h"
#include "gameplay/GameWorldData.h"
#include "gameplay/ParticleSystemSet.h"
#include "materials/MaterialSystem.h"
#include "host/HostCommands.h"
#include "engine/input/VibrationSweep.h"
#include "engine/input/IVibrationSweep.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "engine/localization/Localization.h"
#include "engine/output/Out.h"
#include "scripting/graph/GameScriptFile.h"
#include "scripting/graph/ScriptEnvironment.h"
#include "engine/errors/EngineException.h"
#include "engine/display/RenderTargetPool.h"
#include "SpriteFont.h"
#include "Texture2D.h"
#include "graphics/BatchHost.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/HotReloadTexture.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/FrameworkSpriteBatch.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "engine/input/ButtonGlyphs.h"
#include "engine/input/GameInput.h"
#include "engine/input/combinations/KeyCombinationManager.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/ui/style/GameUIStyle.h"
#include "engine/ui/UIManager.h"
#include "engine/content/HotReloadManager.h"
#include "engine/configuration/ConfigurationFile.h"
#include "GraphicsAdapter.h"
#include "sound/music/MusicSystem.h"
#include "sound/SoundSystem.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "host/EnginePostprocessingHost.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/LUT.h"
#include "postprocessing/ScreenFreezeEffect.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/mods/ModContentManager.h"
#include "engine/mods/ModSelector.h"
#include "engine/output/ConColor.h"
#include "engine/ui/UILocalization.h"
#include "NumericCast.h"

#include <array>
#include <cmath>

#include <SDL.h>

namespace Zividuz::Engine {

namespace {
// The key caps of the Windows and Alt keys are labelled after the Mac keyboard there.
#if defined(__APPLE__)
constexpr bool runsOnMacOs = true;
#else
// Fixed at compile time; LoadStep0 hands it to ButtonGlyphs.
constexpr bool runsOnMacOs = false;
#endif
} // namespace

// ---------------------------------------------------------------- the sequence

// The thirteen steps, one per advance; the mod chooser (step 2) and the sign-in wait (step 11)
// yield every frame while they wait.
class EngineSystem::LoadingSteps final : public LoadingSequence {
public:
    // Control stays in state between calls, so a long start is cut into pieces with a drawn frame
    // between them. The stopwatch takes its clock from the options, which lets a scripted run
    // control the sign-in waits. The engine is held by reference and must outlive the sequence.
    explicit LoadingSteps(EngineSystem& engine) : engine(engine), stopwatch(engine.options.loadingClock) {}

    const LoadingProgress& Current() const override { return current; }

    // Does the work of one state, then stores the next state and the text to show; false means the
    // end. The text names the work still to come, because it is drawn before the next call: STEP7
    // announces the sprite textures that STEP8 loads. The state changes after the work, so a step
    // that throws leaves it as it was.
    bool MoveNext() override
    {
        switch (state) {
        case State::STEP0:
            engine.LoadStep0();
            return Yield(State::STEP1, UI::UILocalization::SPLASH_LOADING());
        case State::STEP1:
            engine.LoadStep1();
            return Yield(State::STEP2, UI::UILocalization::SPLASH_LOADING_AUDIO());
        case State::STEP2:
            engine.LoadStep2Systems();
            // With mods to choose from, the sequence waits in CHOOSING and shows no text of its
            // own. Otherwise step 2 ends within this same call.
            if (engine.StartModChoice()) {
                state = State::CHOOSING;
                current = {std::nullopt, 0};
                return true;
            }
            return EndStep2();
        case State::CHOOSING:
            if (!engine.EndModChoiceIfChosen()) {
                current = {std::nullopt, 0};
                return true;
            }
            // Both ways out of step 2 go through EndStep2, so the mod is applied once, before the
            // first sound bank is loaded.
            return EndStep2();
        case State::STEP3:
            // The three banks get a call each, so the progress can be redrawn between them. The
            // first two are loaded with decompression off; the third follows the setting read in
            // ApplyMod.
            LoadBank("/MasterBank", false);
            return YieldAudioProgress(State::STEP4);
        case State::STEP4:
            LoadBank("/MasterBank.strings", false);
            return YieldAudioProgress(State::STEP5);
        case State::STEP5:
            LoadBank("/Sounds", engine.audioDecompressOnLoad);
            if (ISoundSystem* sound = engine.soundSystem.get()) {
                // The effect, the buses and the volumes are set up after the last bank has been
                // requested. The volumes start from the settings, since changes reported before
                // the sound system existed had nowhere to go.
                sound->InitializeUnderwaterEffect();
                sound->InitializeSoundBuses({"sounds"});
                sound->InitializeGameSoundBuses({"sounds/game_sounds"});
                sound->InitializeMusicBuses({"music"});
                sound->SetSoundVolume(static_cast<float>(engine.SoundVolumeSetting()) * 0.01f);
                sound->SetMusicVolume(static_cast<float>(engine.MusicVolumeSetting()) * 0.01f);
            }
            return YieldAudioProgress(State::STEP6);
        case State::STEP6:
            engine.LoadStep6();
            return Yield(State::STEP7, UI::UILocalization::SPLASH_INITIALIZING_SYSTEMS());
        case State::STEP7:
            engine.LoadStep7();
            return Yield(State::STEP8, UI::UILocalization::SPLASH_LOADING_SPRITE_TEX());
        case State::STEP8:
            engine.LoadStep8();
            return Yield(State::STEP9, UI::UILocalization::SPLASH_LOADING_CHARACTER_ANIMS());
        case State::STEP9:
            engine.LoadStep9();
            return Yield(State::STEP10, UI::UILocalization::SPLASH_LOADING_LEVEL_TEX());
        case State::STEP10:
            engine.LoadStep10();
            return Yield(State::STEP11, UI::UILocalization::SPLASH_FINALIZING());
        case State::STEP11: {
            engine.LoadStep11();
            bool failed = false;
            // A platform that is already signed in, or runs in guest mode, skips the waiting text
            // altogether.
            if (engine.platform->IsAuthenticatedOrGuestMode(failed))
                return Yield(State::STEP12, UI::UILocalization::SPLASH_FINALIZING());
            text = engine.FormatText(UI::UILocalization::SPLASH_PLATFORM_AUTH(), engine.platform->Name());
            stopwatch.Restart();
            cycle = -1;
            // Set before the call, because SignInWait moves on to SIGN_IN_FAILED when the platform
            // has already failed; setting it afterwards would undo that.
            state = State::SIGN_IN;
            return SignInWait(failed);
        }
        case State::SIGN_IN: {
            bool failed = false;
            // Three outcomes: neither signed in nor failed keeps waiting, signed in goes on,
            // failed shows the message. A reported failure wins even if the call also returns
            // true.
            if (!engine.platform->IsAuthenticatedOrGuestMode(failed) && !failed)
                return SignInWait(false);
            if (!failed)
                return Yield(State::STEP12, UI::UILocalization::SPLASH_FINALIZING());
            return StartSignInFailed();
        }
        case State::SIGN_IN_FAILED:
            // The failure message stays for 1500 milliseconds, then loading continues: a failed
            // sign-in doesn't stop the start.
            if (stopwatch.ElapsedMilliseconds() < signInFailedMilliseconds) {
                current = {text, 0};
                return true;
            }
            return Yield(State::STEP12, UI::UILocalization::SPLASH_FINALIZING());
        case State::STEP12:
            engine.LoadStep12();
            // The last step shows no text. From here on further calls return false without doing
            // anything.
            state = State::ENDED;
            return false;
        case State::ENDED:
            return false;
        }
        return false;
    }

private:
    enum class State {
        STEP0, STEP1, STEP2, CHOOSING, STEP3, STEP4, STEP5, STEP6, STEP7, STEP8, STEP9, STEP10, STEP11,
        SIGN_IN, SIGN_IN_FAILED, STEP12, ENDED
    };
    static constexpr double signInDotMilliseconds = 500;
    static constexpr double signInFailedMilliseconds = 1500;

    bool Yield(State next, const LocToken& token)
    {
        state = next;
        current = {std::string(engine.Text(token)), 0};
        return true;
    }

    bool EndStep2()
    {
        // ApplyMod makes the sound system, so it has to run before STEP3 asks for a bank. The
        // progress is written as "0" because no bank has been loaded yet.
        engine.ApplyMod();
        state = State::STEP3;
        current = {engine.FormatText(UI::UILocalization::SPLASH_LOADING_AUDIO_PROGRESS(), "0"), 0};
        return true;
    }

    void LoadBank(const char* name, bool decompress)
    {
        // Names begin with a slash: the folder "Audio" and "/Sounds" give "Audio/Sounds". Without
        // a sound system the step does nothing and the sequence still goes on.
        if (ISoundSystem* sound = engine.soundSystem.get())
            sound->LoadBank(engine.audioFolder + name, decompress);
    }

    bool YieldAudioProgress(State next)
    {
        state = next;
        const float progress = engine.soundSystem ? engine.soundSystem->GetSampleLoadingProgress() : 0.0f;
        // Turns a fraction into whole percent: 0.256 becomes 25.6 and then 26. Halves round to
        // even in the default rounding mode, and the saturating cast keeps an out-of-range value
        // from overflowing.
        const int64_t percent = Framework::SaturatingCast<int64_t>(std::nearbyint(static_cast<double>(progress) * 100.0));
        current = {engine.FormatText(UI::UILocalization::SPLASH_LOADING_AUDIO_PROGRESS(), std::to_string(percent)), 0};
        return true;
    }

    bool SignInWait(bool failed)
    {
        if (failed)
            return StartSignInFailed();
        // The displayed number is cycle + 1. It starts at 0, grows by one after more than 500
        // milliseconds, reaches 8 and returns to 1, since (7 + 1) % 8 is 0. A long frame still
        // adds just one.
        if (stopwatch.ElapsedMilliseconds() > signInDotMilliseconds) {
            cycle = (cycle + 1) % 8;
            stopwatch.Restart();
        }
        current = {text, cycle + 1};
        return true;
    }

    bool StartSignInFailed()
    {
        text = engine.FormatText(UI::UILocalization::SPLASH_PLATFORM_AUTH_FAILED(), engine.platform->Name());
        // The stopwatch that timed the dots now times how long the failure message is shown.
        stopwatch.Restart();
        state = State::SIGN_IN_FAILED;
        current = {text, 0};
        return true;
    }

    EngineSystem& engine;
    State state = State::STEP0;
    // Current returns a reference to this, so a caller sees its content change with the next
    // MoveNext.
    LoadingProgress current;
    Stopwatch stopwatch;
    // The sign-in text is kept here because the waiting states show it again in frame after frame.
    std::string text;
    int32_t cycle = -1;
};

std::unique_ptr<LoadingSequence> EngineSystem::LoadingProcess()
{
    return std::make_unique<LoadingSteps>(*this);
}

void EngineSystem::StartLoading(std::unique_ptr<LoadingSequence> sequence)
{
    // Sends Update and Draw down their loading branches until the screen reports that it has
    // finished.
    isLoaded = false;
    loadingScreen->Start(std::move(sequence));
}

std::string_view EngineSystem::Text(const LocToken& token) const
{
    // Without a localization the token's own text is shown. The result is a view, so a caller that
    // keeps it makes a copy, as Yield does.
    return localization ? localization->Translate(token) : std::string_view(token.token);
}

std::string EngineSystem::FormatText(const LocToken& token, std::string_view parameter)
{
    // The shared buffer is cleared before parameter is read, so parameter must not point into
    // tmpString. Without a localization the parameter is left out of the text.
    tmpString.Clear();
    if (localization)
        localization->TranslateFormat(tmpString, token, parameter);
    else
        tmpString.Append(std::string_view(token.token));
    return tmpString.ToString();
}

int32_t EngineSystem::SoundVolumeSetting() const
{
    ConfigurationFile* file = settings ? settings->File() : nullptr;
    // Without a settings file the volume is 100, which STEP5 turns into 1.0.
    return file ? file->audioSoundVolume.Value() : 100;
}

int32_t EngineSystem::MusicVolumeSetting() const
{
    ConfigurationFile* file = settings ? settings->File() : nullptr;
    return file ? file->audioMusicVolume.Value() : 100;
}

// ---------------------------------------------------------------- the steps

// Locale, fonts, colour lookup and fade, the screen's resources, batches, the sheet
// "Buttons", input and key combinations. A stand-in in a slot takes the real one's place.
void EngineSystem::LoadStep0()
{
    ConfigurationFile* settingsFile = settings ? settings->File() : nullptr;

    // localizationStandIn owns a supplied localization, while localization is a plain pointer to
    // whichever one is in use. One loaded from the content stays with the content manager.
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
        // Subscribed after the first selection, so choosing the starting language doesn't call
        // back into the host.
        localeChangeSubscription = localization->AddOnLocaleChange([this] { Localization_OnLocaleChange(); });
    }
    if (contentManager->Device()) {
        consoleFont = &contentManager->Load<Framework::SpriteFont>("Fonts/DefaultFont");
        debugFont = &contentManager->Load<Framework::SpriteFont>("Fonts/Small");
        // Lets ReleaseLocalization tell these fonts from ones set another way.
        fontsFromContent = true;
    }
    MakeLutAndFade();
    loadingScreen->LoadResources();
    batches = std::move(pending.batches);
    // The batches must exist before the first sheet is loaded, because LoadSpritesheet binds the
    // sheet's page through them.
    if (!batches && contentManager->Device()) {
        batchServices = std::make_unique<BatchServices>(*this, *contentManager->Device());
        auto made = std::make_unique<Graphics::BatchManager>(*batchServices);
        batchManager = made.get();
        batches = std::move(made);
    }
    // The glyphs are built on the sprite container, so they go before the container is replaced.
    buttonGlyphs.reset();
    sprites = std::make_unique<Graphics::SpritesheetContainer>();
    LoadListedSpritesheet("Buttons");
    Graphics::Spritesheet* buttonSheet = nullptr;
    // Without the sheet in the container there are no button glyphs and buttonGlyphs stays null.
    if (sprites->TryGetSpritesheet("Buttons", buttonSheet))
        buttonGlyphs = std::make_unique<ButtonGlyphs>(*sprites, runsOnMacOs);
    input = std::move(pending.input);
    // The host's own input needs the settings file; without one, input stays null and later code
    // has to test for it.
    if (!input && settingsFile) {
        auto made = std::make_unique<GameInput>(*this, *settingsFile,
                                                std::make_unique<VibrationSweep>(*this, SDL_GetTicks64()));
        gameInput = made.get();
        input = std::move(made);
    }
    keyCombinationManager = std::move(pending.keyCombinationManager);
    if (!keyCombinationManager && gameInput) {
        auto made = std::make_unique<KeyCombinationManager>(*gameInput);
        keyCombinations = made.get();
        keyCombinationManager = std::move(made);
    }
}

// The script environment; the window becomes resizable (its back buffer was made without a
// depth buffer when the window was made).
void EngineSystem::LoadStep1()
{
    scriptEnvironment = std::make_unique<Scripting::ScriptEnvironment>(*this);
    if (options.createWindow)
        Window().SetAllowUserResizing(true);
}

void EngineSystem::LoadStep2Systems()
{
    soundSystem = std::move(pending.soundSystem);
    music = std::move(pending.music);
}

bool EngineSystem::StartModChoice()
{
    // With a mod already loaded, or mods disabled, the folders aren't searched and step 2 ends at
    // once.
    if (currentMod.isLoaded || modsDisabled) {
        areModsInstalled = true;
        return false;
    }
    std::vector<ModPath> paths;
    ModSelector::GetModPaths(*platform, paths, options.programDirectory);
    // Without a mod folder there is nothing to ask, and areModsInstalled keeps its value.
    if (paths.empty())
        return false;
    areModsInstalled = true;
    ModSelector::Host host;
    host.input = gameInput;
    host.keyCombinations = keyCombinations;
    host.device = contentManager->Device();
    host.clock = options.loadingClock;
    host.engine = this;
    // A supplied factory has precedence over the device. With neither, the chooser gets no sprite
    // batch.
    if (options.loadingSpriteBatch)
        host.spriteBatch = options.loadingSpriteBatch();
    else if (Framework::GraphicsDevice* device = contentManager->Device())
        host.spriteBatch = std::make_unique<Graphics::FrameworkSpriteBatch>(*device);
    host.replaceSplashScreen = [this](std::unique_ptr<Framework::Texture2D> logo) {
        loadingScreen->ReplaceSplashScreen(std::move(logo));
    };
    auto made = std::make_unique<ModSelector>(std::move(host), paths);
    // chooser gives access to the selection, while modSelector owns the object and is what Update
    // and Draw use.
    chooser = made.get();
    modSelector = std::move(made);
    return true;
}

bool EngineSystem::EndModChoiceIfChosen()
{
    // False while the choice is still open; the frame loop keeps the chooser running in the
    // meantime.
    if (!chooser || !chooser->Selected())
        return false;
    // The selection is copied before the chooser that holds it is destroyed, and the plain pointer
    // is cleared so that it doesn't dangle.
    currentMod = *chooser->Selected();
    chooser = nullptr;
    modSelector.reset();
    return true;
}

// A loaded mod's content is looked up in its folder first; its save prefix moves the saves.
void EngineSystem::ApplyMod()
{
    if (currentMod.isLoaded) {
        // The game's own manager stays alive in gameContentManager, because the mod's manager
        // refers to it.
        gameContentManager = std::move(contentManager);
        auto made = std::make_unique<ModContentManager>(*gameContentManager, currentMod.directory);
        // The batches and the page cache know textures by address, so they are told when one is
        // unloaded.
        made->AssetUnloading.Subscribe([this](const void* asset) { ForgetTexture(asset); });
        contentManager = std::move(made);
        // The reloading layer referred to the previous manager; without this it would go on
        // loading past the mod.
        if (reloadableContent)
            reloadableContent->OverrideContentManager(*contentManager);
        if (!currentMod.savePrefix.empty())
            platform->Storage().SetModMode(currentMod.savePrefix);
        Out::Log("Mod:", currentMod.title.empty() ? currentMod.directory : currentMod.title);
    }
    // Comes after the mod is settled, since MakeSoundSystem reads the mod's folder and the game's
    // content manager.
    if (!soundSystem)
        MakeSoundSystem();
    if (!music && gameSounds) {
        auto made = std::make_unique<MusicSystem>(*gameSounds, *this);
        musicSystem = made.get();
        music = std::move(made);
    }
    ConfigurationFile* file = settings ? settings->File() : nullptr;
    // Read here for STEP5, which passes it on when it loads the third bank. Without a settings
    // file it is false.
    audioDecompressOnLoad = file && file->audioDecompressOnLoad.Value();
    audioFolder = "Audio";
}

void EngineSystem::LoadStep6()
{
    // Without settings the flag keeps the value it had.
    if (settings)
        isHUDEnabled = settings->GameplayIsHudEnabled();
}

// The interface manager, the player's controls, the render targets.
void EngineSystem::LoadStep7()
{
    ConfigurationFile* settingsFile = settings ? settings->File() : nullptr;
    uiManager = std::move(pending.uiManager);
    if (!uiManager && keyCombinations) {
        auto made = std::make_unique<UI::UIManager>(*this);
        interfaceManager = made.get();
        uiManager = std::move(made);
    }
    // A stand-in manager does not poll the menu keys: the host keeps Alt+Enter itself.
    if (!interfaceManager && keyCombinations)
        uiControls = std::make_unique<UIControlsLayout>(*keyCombinations);
    playerControls = std::move(pending.playerControls);
    // Needs the settings file as well as the combinations; with either missing, playerControls
    // stays null and the frame loop skips it.
    if (!playerControls && keyCombinations && settingsFile) {
        auto made = std::make_unique<PlayerControls>(*this, *this, *settingsFile, *keyCombinations);
        controls = made.get();
        playerControls = std::move(made);
    }
    if (Framework::GraphicsDevice* device = graphics ? graphics->GraphicsDevice() : nullptr)
        renderTargetPool = MakeOwned<RenderTargetPool>(*device);
}

void EngineSystem::LoadStep8()
{
    // This container starts empty. The sheets named below go into sprites, the container from step
    // 0, where MakeSaveManager later looks up its two icons; this step therefore has to come
    // before step 11.
    tileSprites = std::make_unique<Graphics::SpritesheetContainer>();
    for (const char* name : {"Objects", "Monsters", "Particles", "Sequences", "Menu"})
        LoadListedSpritesheet(name);
    // One of two menu sheets is loaded: a loaded mod with the XMAS theme gets "MenuXmas", and
    // other cases, having no mod among them, get "MenuJaw".
    LoadListedSpritesheet(currentMod.isLoaded && currentMod.menuTheme == ModMenuMode::XMAS ? "MenuXmas" : "MenuJaw");
}

void EngineSystem::LoadStep9()
{
    // The suites are registered in the same container as the sheets, under their plain names.
    for (const char* name : {"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"})
        LoadListedAnimationSuite(name);
}

namespace {
// The materials reach the running world's particles and random generator through the host.
class HostMaterialWorld final : public Materials::IMaterialWorld {
public:
    explicit HostMaterialWorld(EngineSystem& engine) : engine(engine) {}
    Materials::IMaterialParticles* Particles() override
    {
        // Looked up on every call rather than kept, because the current system changes with the
        // game mode. Between worlds the result is null.
        GameSystem* system = engine.CurrentSystem();
        return system ? system->AllParticles() : nullptr;
    }
    EngineRandom* Random() override
    {
        GameSystem* system = engine.CurrentSystem();
        return system ? system->Random() : nullptr;
    }

private:
    EngineSystem& engine;
};
} // namespace

// Builds the host's own save manager: services first, then subscriptions, indicator art and flags.
// It is published in saveManager last, so the frame loop can't reach a half-prepared one. The
// callbacks hold this, so the engine must outlive the manager.
void EngineSystem::MakeSaveManager()
{
    Saves::SaveManagerServices services;
    services.storage = &platform->Storage();
    services.runAsync = [this](std::function<void()> job) {
        // The pool hands its jobs an argument, which isn't needed here, so the job is wrapped. It
        // runs away from the calling thread.
        threadPool.AsyncDo([job = std::move(job)](const std::any&) { job(); }, {});
    };
    services.localTime = [this] { return platform->PlatformLocalTime(); };
    services.runningTicks = [this] { return clock.timeTicks; };
    // Done before the manager is made, so the registrations are in place for its first read or
    // write.
    Gameplay::AddSaveRegistrations();
    auto made = std::make_unique<Saves::SaveManager>(std::move(services));
    made->OnFinishLoading.Subscribe([this](Saves::SaveManager::Root root) {
        // Decoded as the game's root type, so a record is always the game's.
        if (auto data = std::dynamic_pointer_cast<const Gameplay::GameWorldData>(std::move(root)))
            StartSavedGame(std::move(data));
    });
    made->OnFinishSaving.Subscribe([this] { OnFinishSaving(); });
    made->OnStartSaving.Subscribe([this] { OnStartSaving(); });
    made->OnException.Subscribe(
        [this](const std::string& message, const std::string& stackTrace) { OnSaveException(message, stackTrace); });
    if (sprites && localization) {
        // A sheet without the icons fails here, naming the missing key.
        Saves::SaveIndicatorArt art;
        art.font = localization->DefaultFont();
        art.translate = [this](const LocToken& token) { return localization->Translate(token); };
        // The art keeps addresses of entries in sprites, so the container and these entries must
        // stay in place as long as the save manager uses them.
        art.saveIcon = &(*sprites)["Menu/save_icon"];
        art.loadIcon = &(*sprites)["Menu/load_icon"];
        art.screenWidth = [this] { return PixelWidth(); };
        art.clearScreen = [this] {
            if (graphics && graphics->GraphicsDevice())
                graphics->GraphicsDevice()->Clear(Framework::Color::Black());
        };
        // Integer division gives whole steps: a clock standing at two and a half steps yields 2.
        art.stepCounter = [this] { return clock.timeTicks / FixedStepClock::stepTicks; };
        made->SetIndicatorArt(std::move(art));
    }
    // The setters below may have been called before a manager existed, so the values they stored
    // are applied now.
    if (isRecordMode)
        made->SetSavingEnabled(false);
    made->SetSaveInBinary(saveFileBinary);
    made->SetSaveCompressed(saveFileCompressed);
    gameSaves = made.get();
    saveManager = std::move(made);
}

void EngineSystem::SetRecordMode(bool value)
{
    isRecordMode = value;
    // Turning record mode on stops saving; turning it off leaves the saving switch as it is.
    if (value && gameSaves)
        gameSaves->SetSavingEnabled(false);
}

void EngineSystem::SetSaveFileBinary(bool isOn)
{
    // Stored even without a manager, so that MakeSaveManager can pass it on later. The compression
    // setter works the same way.
    saveFileBinary = isOn;
    if (gameSaves)
        gameSaves->SetSaveInBinary(isOn);
}

void EngineSystem::SetSaveFileCompression(bool isOn)
{
    saveFileCompressed = isOn;
    if (gameSaves)
        gameSaves->SetSaveCompressed(isOn);
}

// This form also prepares the picture for recording, with the cursor free and the HUD and debug
// text hidden. The form with a parameter handles just the flag and the saving.
void EngineSystem::SetRecordMode()
{
    SetIsMouseVisible(true);
    isDebugInfo = false;
    if (gameInput)
        gameInput->SetCaptureMode(MouseCaptureMode::REAL_POSITION);
    isHUDEnabled = false;
    SetRecordMode(true);
}

// The look generator's baked sprites, then the material system over the loaded sound banks. A
// content tree without the sprites (a mod's, a test's) skips them with a console line; a damaged
// file fails the start.
void EngineSystem::LoadStep10()
{
    const std::string name = "Textures/LevelTextures";
    std::error_code error;
    // The overload with an error code doesn't throw: a path that can't be examined counts as
    // absent and takes the skipping branch.
    if (std::filesystem::exists(contentManager->AssetFile<Scene::GeneratorTextureFile>(name), error))
        generatorTextures = &contentManager->Load<Scene::GeneratorTextureFile>(name);
    else
        Out::Log("Generator textures not in the content, skipped:", name);
    if (soundSystem) {
        // The material system gets references to the sound system and to this adapter, so both
        // have to outlive it. Without sound there is no material system.
        materialWorld = std::make_unique<HostMaterialWorld>(*this);
        materialSystem = std::make_unique<Materials::MaterialSystem>(*soundSystem, *materialWorld);
    }
}

// The save manager with its four subscriptions (a stand-in keeps precedence), the stylesheet,
// the console's drawing and commands, the bloom-fog, cells and frozen-frame effects, and the
// console banner.
void EngineSystem::LoadStep11()
{
    saveManager = std::move(pending.saveManager);
    if (!saveManager)
        MakeSaveManager();
    if (console) {
        console->InitializeVideo(Device(), consoleFont);
        console->UpdatePixelResolution(PixelWidth());
        // The commands need the console's command line, and an existing set isn't replaced.
        if (console->GetCommandLine() && !commands)
            commands = std::make_unique<HostCommands>(*this, *console->GetCommandLine());
    }
    if (interfaceManager && sprites) {
        std::optional<UI::MenuColours> colours;
        // Three colours are passed on for a mod with the CUSTOM theme; otherwise the style gets
        // none.
        if (currentMod.menuTheme == ModMenuMode::CUSTOM) {
            const auto components = [](const ModColor& c) { return std::array<float, 4>{c.R, c.G, c.B, c.A}; };
            colours = UI::MenuColours{components(currentMod.menuColors.normal), components(currentMod.menuColors.click),
                                      components(currentMod.menuColors.selected)};
        }
        gameUIStyle = std::make_unique<UI::GameUIStyle>(*interfaceManager, *sprites, colours);
        // The manager receives a plain pointer, so gameUIStyle has to live as long as the manager
        // uses it.
        interfaceManager->SetStylesheet(gameUIStyle.get());
    }
    if (gameInput && !configValues) {
        const std::vector<Framework::DisplayMode> modes = Framework::GraphicsAdapter::DefaultAdapter().SupportedDisplayModes();
        const std::vector<std::string> codes =
            contentLocalization ? contentLocalization->LanguageCodes() : std::vector<std::string>{};
        configValues = std::make_unique<AllConfigFieldValues>(modes, codes, *gameInput);
    }
    MakeScreenEffects();
    WriteConsoleBanner();
}

void EngineSystem::WriteConsoleBanner()
{
    static constexpr std::array<std::string_view, 5> art{
        "   #   #  ###  #   #  ###  #####  #####  ####",
        "   ## ## #   # ##  # #       #    #      #   #",
        "   # # # #   # # # #  ###    #    ####   ####",
        "   #   # #   # #  ##     #   #    #      #  #",
        "   #   #  ###  #   #  ###    #    #####  #   #",
    };
    // One colour per row of the art: the loop below runs over the art and uses the same index
    // here, so both arrays must keep the same length.
    static constexpr std::array<uint8_t, 5> colours{0xC0, 0xC0, 0x40, 0x40, 0x80};
    Out::Log("");
    Out::Log("");
    Out::Log(ConColor::FromCode(0x40) + "    W E L C O M E    T O");
    for (size_t i = 0; i < art.size(); ++i)
        Out::Log(ConColor::FromCode(colours[i]) + std::string(art[i]));
    Out::Log("");
    Out::Log("Type " + ConColor::FromCode(0xF0) + "help" + ConColor::FromCode(0x70) +
             " to list commands, press Page Up/Page Down to scroll.");
}

// The engine script chooses the first mode (its LoadMenu honours "-level"); when it fails
// before choosing, the menu is requested as the script would have. The host keeps nothing of
// the script once its entries are shown.
void EngineSystem::LoadStep12()
{
    // LoadStep1 normally makes the environment; this covers one that has been released since.
    if (!scriptEnvironment)
        scriptEnvironment = std::make_unique<Scripting::ScriptEnvironment>(*this);
    {
        // The script lives to the end of this block, so it is gone before the graph and mouse are
        // set up.
        const std::unique_ptr<Scripting::GameScriptFile> script =
            scriptEnvironment->LoadEngineScript(Scripting::ScriptEnvironment::engineScriptName);
        if (!script->IsLoaded())
            DisplayScriptErrors(script->GetErrors());
        // A missing or broken engine script must not leave the game without a mode.
        if (!script->Context() && !IsNewGameModeScheduled())
            LoadMenu();
    }
    // Passes the flag through its setter, which makes the graph if it should be visible and
    // doesn't exist yet.
    SetGraphVisible(isGraphVisible);
    if (input)
        input->InitMouse();
}

// Step 0's colour lookup (with its table and dither) and the fade, fully faded; only on a
// device, and only where no stand-in fills the slot.
void EngineSystem::MakeLutAndFade()
{
    lutEffect = std::move(pending.lutEffect);
    fadeOutEffect = std::move(pending.fadeOutEffect);
    // Set here as well as at the end, because without a device the function returns before
    // reaching the later call.
    if (fadeOutEffect)
        fadeOutEffect->SetLevel(1.0f);
    if (!contentManager->Device() || !contentHotReload)
        return;
    postprocessingHost = std::make_unique<Postprocessing::EnginePostprocessingHost>(*this);
    if (!lutEffect) {
        auto made = std::make_unique<Postprocessing::LUT>(*postprocessingHost);
        made->SetTexture(contentHotReload->LoadWatched<Framework::Texture2D>(Postprocessing::LUT::lutTexturePath));
        made->SetDitherTexture(
            contentHotReload->LoadWatched<Framework::Texture2D>(Postprocessing::LUT::ditherTexturePath));
        lut = made.get();
        lutEffect = std::move(made);
    }
    if (!fadeOutEffect) {
        auto made = std::make_unique<Postprocessing::FadeOut>(*postprocessingHost);
        made->SetLevel(1.0f);
        fadeOut = made.get();
        fadeOutEffect = std::move(made);
    }
    // Black until the loading screen fades in, whoever made the fade.
    if (fadeOutEffect)
        fadeOutEffect->SetLevel(1.0f);
}

std::unique_ptr<IFadeOutEffect> EngineSystem::CreateCameraFade()
{
    if (!postprocessingHost)
        throw EngineException("A camera's fade needs the screen effects, which are made on a graphics device.");
    // Each call makes a separate fade that the caller owns, independent of the host's own one. It
    // starts at 1, fully faded, so the camera has to bring the level down before its picture
    // shows.
    auto made = std::make_unique<Postprocessing::FadeOut>(*postprocessingHost);
    made->SetLevel(1.0f);
    return made;
}

// Step 11's bloom-fog, cells and frozen-frame effects, sized to the pixel resolution.
void EngineSystem::MakeScreenEffects()
{
    bloomFogEffect = std::move(pending.bloomFog);
    cellsEffect = std::move(pending.cellsEffect);
    screenFreezeEffect = std::move(pending.screenFreezeEffect);
    if (!postprocessingHost)
        return;
    if (!bloomFogEffect) {
        auto made = std::make_unique<Postprocessing::BloomFog>(*postprocessingHost);
        bloomFog = made.get();
        bloomFogEffect = std::move(made);
    }
    if (!cellsEffect) {
        auto made = std::make_unique<Postprocessing::CellsEffect>(*postprocessingHost);
        cells = made.get();
        cellsEffect = std::move(made);
    }
    if (!screenFreezeEffect) {
        auto made = std::make_unique<Postprocessing::ScreenFreezeEffect>(*postprocessingHost);
        screenFreeze = made.get();
        screenFreezeEffect = std::move(made);
    }
}

// The sound system, made once the mod is known (a mod's Sounds bank comes first); its banks,
// buses and volumes follow at steps 3 to 5.
void EngineSystem::MakeSoundSystem()
{
    Sounds::SoundSystem::Options soundOptions;
    // After ApplyMod, contentManager is the mod's and the game's own sits in gameContentManager.
    // Without a mod the latter is null and contentManager is still the game's.
    soundOptions.contentFolder = (gameContentManager ? *gameContentManager : *contentManager).RootDirectory();
    soundOptions.modFolder = currentMod.isLoaded ? currentMod.directory : std::string();
    auto made = std::make_unique<Sounds::SoundSystem>(std::move(soundOptions));
    gameSounds = made.get();
    soundSystem = std::move(made);
}

// Every listed sheet is in the content: one that is missing or unreadable fails the start.
void EngineSystem::LoadListedSpritesheet(const std::string& name)
{
    LoadSpritesheet(*sprites, name);
}

// Every listed suite is in the content: one that is missing or unreadable fails the start.
void EngineSystem::LoadListedAnimationSuite(const std::string& name)
{
    LoadAnimationSuite(*sprites, name);
}

// Reads a sheet's description, binds it to its picture and gives it to the container, under the
// alias if there is one. The container owns the sheet; the returned reference is valid as long as
// it stays there.
Graphics::Spritesheet& EngineSystem::LoadSpritesheet(Graphics::SpritesheetContainer& container, const std::string& name,
                                                     Graphics::BatchSpriteUse use, const std::string& alias)
{
    const std::string path = "Textures/" + name;
    std::unique_ptr<Graphics::Spritesheet> sheet = Graphics::Spritesheet::Create(contentHotReload->Content(), path);
    // The page is loaded with its description, so a sheet without its picture fails here.
    if (contentManager->Device()) {
        // Pages are kept by path, so loading the same sheet again, perhaps under another alias,
        // reuses the watched texture instead of loading a second one.
        auto page = sheetPages.find(path);
        if (page == sheetPages.end())
            page = sheetPages.emplace(path, std::make_unique<HotReloadTexture>(*contentHotReload, path)).first;
        // Without fast sprites the page is still loaded and kept, but the sheet isn't bound to it.
        if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
            sheet->SetSpriteSheet(&fast->GetSpriteSheet(*page->second, use));
    }
    return container.AddSpritesheet(alias.empty() ? name : alias, std::move(sheet));
}

Graphics::Spritesheet& EngineSystem::LoadAnimationSuite(Graphics::SpritesheetContainer& container,
                                                        const std::string& name)
{
    // The suite stays with the content manager. The sheet is built from the description inside the
    // suite, not from a separate file under "Textures/".
    const Graphics::AnimationSuite& suite = contentManager->Load<Graphics::AnimationSuite>("Animations/" + name);
    std::unique_ptr<Graphics::Spritesheet> sheet =
        Graphics::Spritesheet::Create(contentManager.get(), suite.Spritesheet(), "Animations/" + name);
    // A suite without a texture still gives a sheet, which then has no page bound to it.
    if (suite.Texture())
        SetPage(*sheet, *suite.Texture(), Graphics::BatchSpriteUse::DISPLAYED);
    return container.AddSpritesheetWithoutAlias(name, std::move(sheet));
}

// Runs when the mod's content manager reports an unloading asset. The pointer serves as a key and
// isn't dereferenced here, so assets of other kinds can pass through as well.
void EngineSystem::ForgetTexture(const void* texture)
{
    if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
        fast->ReleaseTexture(texture);
    // Erasing the page makes the next LoadSpritesheet for that path load it afresh, instead of
    // finding an entry whose texture is gone.
    std::erase_if(sheetPages, [texture](const auto& page) { return page.second->Asset() == texture; });
}

void EngineSystem::SetPage(Graphics::Spritesheet& sheet, Framework::Texture2D& page, Graphics::BatchSpriteUse use)
{
    // Does nothing without fast sprites, so callers needn't test for them.
    if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
        sheet.SetSpriteSheet(&fast->GetSpriteSheet(page, use));
}

} // namespace Zividuz::Engine
