/*
 * Runs the whole engine host in-process against recording doubles and checks what it does at
 * startup, during loading, in the step and draw loop, on mode switches and at shutdown. The
 * doubles append their calls to one shared list, so an expected list fixes both which calls happen
 * and their order. The fixture builds the host from options, can drive it through the loading
 * screen, and swaps the process-wide game mode makers for ones that return recording worlds. Some
 * tests leave out the sound, music, save or settings double, and the host then makes the real
 * system. Frame times are ticks of 100 ns.
 */
#include "HostDoubles.h"
#include "../engine/CameraTestSupport.h"

#include "CLIParser.h"
#include "engine/errors/EngineException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/display/PerformanceGraph.h"
#include "SpriteFont.h"
#include "host/UnknownGraphicsAdapter.h"
#include "host/LoadingScreen.h"
#include "engine/mods/ModContentManager.h"
#include "engine/mods/ModSelector.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"
#include "sound/music/MusicSystem.h"
#include "sound/SoundSystem.h"
#include "materials/MaterialSystem.h"
#include "play/TestSaveRoot.h"
#include "saves/SaveManager.h"
#include "scene/Level.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Engine::EngineSystem;

namespace {

// The calls between the first one starting with `from` and the next one starting with `to`.
Calls Slice(const Calls& calls, const std::string& from, const std::string& to)
{
    // Matching is by prefix, so "sound.LoadBank" finds the call whatever its argument is. If
    // nothing starts with `from`, both iterators are the end and the slice is empty.
    auto begin = std::find_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(from, 0) == 0; });
    // The search for `to` starts one past the first hit, so `from` and `to` may share a prefix. If
    // `to` doesn't occur, the slice runs to the end of the list; tests pass "~" for that, the
    // prefix of the destructor entries.
    auto end = std::find_if(begin == calls.end() ? begin : begin + 1, calls.end(),
                            [&](const std::string& c) { return c.rfind(to, 0) == 0; });
    return Calls(begin, end);
}

// A platform whose sign-in answers as the test says (true at once when unset).
struct SignInPlatform : HostTest::Platform {
    using HostTest::Platform::Platform;
    // Copied from the fixture when the host calls its platform factory, so a test has to set the
    // fixture's `signIn` before it calls Make.
    std::function<bool(bool&)> signIn;
    // `failed` is left untouched when no answer function is set; with one, the function may set it
    // to report a sign-in that was refused rather than one still pending.
    bool IsAuthenticatedOrGuestMode(bool& failed) override { return signIn ? signIn(failed) : true; }
};

class Host : public testing::Test {
protected:
    // Replaces the global menu and game makers with ones that record what was asked for. The
    // lambdas capture this fixture, so they must not stay installed after it is gone; the
    // destructor puts the saved makers back.
    Host()
    {
        // The order here is the order the destructor restores by index: menu, game, sandbox. The
        // sandbox maker isn't replaced here, but it is saved because several tests install their
        // own.
        saved = {GameModes::createMenu, GameModes::createGame, GameModes::createSandbox};
        GameModes::createMenu = [this](GameModeParams&) -> Owned<GameSystem> {
            ++menusMade;
            return MakeOwned<World>(*host, calls, "menu");
        };
        GameModes::createGame = [this](GameModeParams& p) -> Owned<GameSystem> {
            levels.push_back(p.levelName);
            return MakeOwned<World>(*host, calls, "game");
        };
        // Parsed options are held statically and outlast a test, so an empty argument list is
        // parsed to keep one test's -level or -runmod from reaching the next.
        CLIParser::Parse({});
    }
    ~Host() override
    {
        // The host goes first: tearing it down still writes to `calls`, and its worlds came from
        // makers that capture this fixture.
        host.reset();
        GameModes::createMenu = saved[0];
        GameModes::createGame = saved[1];
        GameModes::createSandbox = saved[2];
    }

    // Builds a host from the fixture's current fields. The flags, `headless`, `exitAfterFrames`
    // and `programDirectory` are read here, so set them before the call; `clockMs` and `allocated`
    // are read through `this` at the time the host asks, so they may change later. To make a
    // second host, reset `host` first: the assignment below would otherwise construct the new one
    // while the old one is alive and using the same log file.
    void Make(bool validUser = true, std::function<std::optional<std::string>()> adapter = [] { return "Test Adapter"; })
    {
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.createWindow = false;
        o.adapterDescription = std::move(adapter);
        o.createPlatform = [this, validUser] {
            auto made = std::make_unique<SignInPlatform>(calls, dir.Path(), validUser);
            made->signIn = signIn;
            return made;
        };
        // The loading clock counts nanoseconds, so one `clockMs` becomes 1,000,000. Time moves
        // when a test changes `clockMs`, not with real time, which makes the text and dot timings
        // exact.
        o.loadingClock = [this] { return clockMs * 1'000'000; };
        // The first four numbers come back in the debug overlay as "(5,10,2,3)"; DebugOverlayTexts
        // depends on them and on the 2,048 bytes below, shown as "2 KiB".
        o.deviceMetrics = [] { return Framework::GraphicsMetrics{5, 10, 2, 3, 0, 0, 0}; };
        o.allocatedBytes = [this] { return allocated; };
        o.totalMemory = [] { return int64_t{2048}; };
        o.headless = headless;
        o.exitAfterFrames = exitAfterFrames;
        o.programDirectory = programDirectory;
        auto& s = o.services;
        // With `fileSettings` on, the real settings are read from storage and `settings` stays
        // null. The same holds for `sound`, `music` and `saves` with their flags, so a test that
        // turns a flag on must not use the matching pointer.
        if (fileSettings)
            o.createSettings = [](PlatformAPI::Platform& p) { return Zividuz::Engine::HostSettings::ForPlatform(p); };
        else
            s.settings = own(settings, new Settings(calls));
        s.console = own(console, new Console(calls));
        s.meter = own(meter, new Meter(calls));
        s.display = own(display, new Display(calls));
        s.screen = own(screen, new Screen(calls));
        s.localization = own(localization, new HostTest::Localization(calls));
        s.lutEffect = std::make_unique<NamedEffect>(calls, "lut");
        s.fadeOutEffect = own(fade, new Fade(calls));
        s.batches = own(batches, new Batches(calls));
        s.input = own(input, new Input(calls));
        s.keyCombinationManager = std::make_unique<KeyCombinations>(calls);
        if (!realSound)
            s.soundSystem = own(sound, new Sound(calls));
        if (!realMusic)
            s.music = std::make_unique<Music>(calls);
        s.uiManager = own(ui, new HostTest::UI(calls));
        s.playerControls = std::make_unique<Controls>(calls);
        if (!realSaves)
            s.saveManager = own(saves, new Saves(calls));
        s.screenFreezeEffect = std::make_unique<Freeze>(calls);
        s.bloomFog = std::make_unique<NamedEffect>(calls, "bloomFog");
        s.cellsEffect = std::make_unique<NamedEffect>(calls, "cellsEffect");
        // If the constructor throws, as it does for a bad -runmod folder, `host` keeps its former
        // value and the services moved into the options are destroyed, so the raw pointers taken
        // above no longer point to anything.
        host = std::make_unique<EngineSystem>(std::move(o));
        // Set after construction because the tests don't load fonts. Its line height of 12 gives
        // the overlay its spacing: lines at y = 2, 14, 26 and so on.
        host->SetDebugFont(&debugFont);
    }

    // Constructed, initialised and through the loading screen; the first mode is running.
    void MakeLoaded()
    {
        // The ASSERT below leaves this helper and not the calling test, so after a failed load the
        // test goes on with a host that is still loading. The recorded calls are cleared at the
        // end, so tests see just what happens after loading.
        Make();
        host->Initialize();
        ASSERT_TRUE(RunUntilLoaded(*host));
        calls.clear();
    }

    std::string LogText()
    {
        // Opened in binary so that the "\r\n" line ends the tests look for are kept as written.
        std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Gives the host ownership while the fixture keeps a raw pointer to look through. The pointer
    // is valid as long as the host keeps the object: UnloadContent destroys the display, the sound
    // and other services, and host.reset() the rest.
    template <class T>
    static std::unique_ptr<T> own(T*& keep, T* made)
    {
        keep = made;
        return std::unique_ptr<T>(made);
    }

    // Declared before `host`, as are `calls` and `debugFont`, so they are destroyed after it. The
    // host writes into this folder and into `calls` and holds a pointer to the font.
    TestSupport::TempDir dir;
    Calls calls;
    Framework::SpriteFont debugFont{nullptr, {}, 12, 0, std::nullopt};
    std::vector<GameModes::GameModeMaker> saved;
    std::unique_ptr<EngineSystem> host;
    IHeadlessRun* headless = nullptr;
    int64_t exitAfterFrames = 0;
    std::filesystem::path programDirectory;
    std::function<bool(bool&)> signIn;
    // Time of the loading clock in milliseconds. It stands still unless a test advances it, so a
    // wait in the loading sequence can't run out by accident on a slow machine.
    int64_t clockMs = 0;
    int64_t signInStart = 0;
    Settings* settings = nullptr;
    Console* console = nullptr;
    HostTest::Localization* localization = nullptr;
    Meter* meter = nullptr;
    Display* display = nullptr;
    Screen* screen = nullptr;
    Fade* fade = nullptr;
    Batches* batches = nullptr;
    Input* input = nullptr;
    Sound* sound = nullptr;
    HostTest::UI* ui = nullptr;
    Saves* saves = nullptr;
    int menusMade = 0;
    std::vector<std::string> levels;
    int64_t allocated = 0;
    bool realSound = false;    // no stand-in: loading makes the sound system
    bool realMusic = false;    // no stand-in: loading makes the music system
    bool realSaves = false;    // no stand-in: loading makes the save manager
    bool fileSettings = false; // the settings file in the platform's storage
};

// ---------------------------------------------------------------- construction

TEST_F(Host, ConstructionAndInitializeInOrder)
{
    Make();
    // Loading comes before subscribing, so the values read at the start don't arrive as change
    // events.
    EXPECT_EQ(calls, (Calls{"settings.Load", "settings.Subscribe"}));
    EXPECT_FALSE(host->IsFixedTimeStep());
    // 166,666 ticks of 100 ns are 16.6666 ms, a sixtieth of a second rounded down. The engine runs
    // its own fixed steps of this length, which is why the framework's fixed time step is off.
    EXPECT_EQ(host->TargetElapsedTime().Ticks(), 166'666);
    EXPECT_EQ(host->Content().RootDirectory(), "Content");
    EXPECT_EQ(host->Log()->FilePath(), dir.Path() / "gamelog.txt");
    // Created, not started, until Initialize.
    EXPECT_THROW(host->ThreadPool().AsyncDo([](const std::any&) {}, {}), EngineException);
    host->Initialize();
    host->ThreadPool().AsyncDo([](const std::any&) {}, {});
    host->ThreadPool().WaitForAll();
    EXPECT_TRUE(host->IsLoading());
    PlatformAPI::Platform::Log("storefront says hello");

    const std::string log = LogText();
    const char* lines[] = {"Subscribing to UnhandledException event...\r\n",
                           "Initializing graphics device...\r\n",
                           "Initializing Vorlune\r\n",
                           "Version: 0.1\r\n",
                           "Graphics Adapter: Test Adapter\r\n",
                           "----------------------------\r\n",
                           "Content root directory: Content\r\n",
                           "storefront says hello\r\n"};
    // The search for a line starts where the one before was found. That checks their order while
    // allowing other log lines in between.
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.rfind("[", 0), 0u) << "the log opens with its date line";
}

TEST_F(Host, SettingsWaitForAValidUser)
{
    // Without a valid user the construction must not load settings, since they belong to a user's
    // storage. The user change further down is what triggers the first load.
    Make(false);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "settings.Load"), 0);
    // A video change while the settings load does not reach the display; the reload ends with one.
    settings->fireVideoWhileLoading = true;
    host->Platform().InvokeOnUserChange();
    // Exactly one display call follows the load, although the double fires a video change in the
    // middle of it. Were the change passed on, the resolution would be set twice, once from
    // half-loaded settings.
    EXPECT_EQ(Slice(calls, "settings.Load", "~"), (Calls{"settings.Load", "display.SetResolutionFromSettings"}));
    calls.clear();
    settings->listener->VideoSetting_OnChanged();
    EXPECT_EQ(calls, Calls{"display.SetResolutionFromSettings"});
}

TEST_F(Host, UnknownGraphicsAdapterFailsTheStart)
{
    // No value and an empty string count alike as an unknown adapter, and the error is also logged
    // before it is thrown.
    for (auto adapter : {std::optional<std::string>(), std::optional<std::string>("")}) {
        // The previous host is closed before a new one opens the same log file.
        host.reset();
        Make(true, [adapter] { return adapter; });
        EXPECT_THROW(host->Initialize(), UnknownGraphicsAdapter);
        EXPECT_NE(LogText().find("ERROR: Unknown Graphics Adapter\r\n"), std::string::npos);
    }
}

TEST_F(Host, ChangeHandlers)
{
    MakeLoaded();
    // Settings hold volumes in percent and the sound system takes 0 to 1: 50 becomes 0.5 and 25
    // becomes 0.25.
    settings->listener->AudioSoundVolume_OnChanged(50);
    settings->listener->AudioMusicVolume_OnChanged(25);
    EXPECT_FLOAT_EQ(sound->soundVolume, 0.5f);
    EXPECT_FLOAT_EQ(sound->musicVolume, 0.25f);
    settings->listener->GameplayIsHudEnabled_OnChanged(false);
    EXPECT_FALSE(host->IsHUDEnabled());
    settings->listener->Controls_OnControlsChange();
    host->Localization_OnLocaleChange();
    settings->listener->Language_OnChanged("PL");
    // The volume and HUD changes show up in fields, so the list holds just the three forwarded
    // calls. Selecting a language goes to the localization; reloading the interface texts hangs on
    // the separate locale change event.
    EXPECT_EQ(calls, (Calls{"menu.ReloadControls", "ui.ReloadLocale", "localization.SelectLocale PL"}));
}

TEST_F(Host, RunModNeedsAModFolder)
{
    // The folder doesn't exist, so construction itself must throw, before any Initialize. The
    // message names settings.json, the file that makes a folder a mod.
    const std::vector<std::string> args{"-runmod", (dir.Path() / "missing").string()};
    CLIParser::Parse(args);
    try {
        Make();
        FAIL();
    } catch (const EngineException& e) {
        EXPECT_NE(std::string(e.what()).find("settings.json"), std::string::npos);
    }
    // Nothing catches a failing start: the host logs it as a crash before its log closes.
    EXPECT_NE(LogText().find("*** CRASH ***\r\nMod not found: "), std::string::npos) << LogText();
    // The space in the folder name checks that the path is kept whole, and "{}" shows that a
    // settings file with no keys is enough.
    std::filesystem::create_directories(dir.Path() / "My Mod");
    std::ofstream(dir.Path() / "My Mod" / "settings.json") << "{}";
    const std::vector<std::string> ok{"-runmod", (dir.Path() / "My Mod").string()};
    CLIParser::Parse(ok);
    Make();
    EXPECT_EQ(host->RunModPath(), (dir.Path() / "My Mod").string());

    // With -disablemods the mod path isn't looked at: "whatever" names no folder, yet the host is
    // made without an error. The option is also not consumed, unlike -level, which
    // LevelOptionIsUsedOnce shows to be spent by the first start.
    const std::vector<std::string> disabled{"-disablemods", "-runmod", "whatever"};
    CLIParser::Parse(disabled);
    host.reset();
    Make();
    EXPECT_TRUE(host->ModsDisabled());
    EXPECT_TRUE(CLIParser::Has(Zividuz::CLIArgument::RUNMOD)); // left for a later host
}

// ---------------------------------------------------------------- loading and the loop

TEST_F(Host, LoadingRunsTheStepsFrameByFrameThroughTheScreenThenTheFirstModeGetsOnFinishLoading)
{
    Make();
    // Three progress reports of the bank loading. Shown as percent they are 12.5, 37.5 and 100,
    // and the texts expected below are 12, 38 and 100: a half goes to the even neighbour, down for
    // 12.5 and up for 37.5. Both fractions are exact in binary, so the result doesn't hang on
    // rounding noise.
    sound->progress = {0.125f, 0.375f, 1.0f};
    host->Initialize();
    calls.clear();
    auto& screenOfLoading = dynamic_cast<LoadingScreen&>(*host->LoadingScreenSeam());

    // The first update runs step 0 whole: the fade is black and nothing else ran yet.
    host->Update(Frame(166'666));
    EXPECT_TRUE(screenOfLoading.IsLoaded());
    EXPECT_EQ(calls, (Calls{"localization.SelectLocale EN", "platform.Update"}));
    EXPECT_EQ(fade->level, 1.0f);
    EXPECT_EQ(screenOfLoading.Mode(), LoadingScreen::FadeMode::FADE_IN);

    // Four updates of zero time, then 2.0 per second; no step while the fade runs.
    for (int i = 0; i < 4; ++i) {
        // The frames carry time, but the fade doesn't use it yet; the level has to stay at 1.0,
        // fully black, until the fifth update.
        host->Update(Frame(166'666));
        EXPECT_EQ(fade->level, 1.0f);
        EXPECT_EQ(fade->target, 1.0f);
    }
    host->Update(Frame(1'000'000)); // 0.1 s
    // 0.1 s at 2.0 per second takes 0.2 off the level, 1.0 to 0.8. The target moves with the
    // level, so the effect shows this value at once and adds no easing of its own.
    EXPECT_NEAR(fade->level, 0.8f, 1e-6);
    EXPECT_EQ(fade->target, fade->level);
    EXPECT_EQ(*screenOfLoading.CurrentProgress().context, "splash_loading");
    // Loading steps wait for the fade: the master bank must not have been asked for while the
    // screen is still fading in.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "sound.LoadBank Audio/MasterBank"), 0);

    // Collects the texts in the order shown, adding one when it differs from the last. Several
    // frames with the same text leave one entry, so the list doesn't depend on how many frames a
    // step takes.
    std::vector<std::string> texts{*screenOfLoading.CurrentProgress().context};
    int frames = 0;
    // The frame limit turns a loading sequence that hangs into a failed expectation instead of an
    // endless test.
    while (host->IsLoading() && ++frames < 500) {
        host->Update(Frame(166'666));
        const std::string& text = *screenOfLoading.CurrentProgress().context;
        if (texts.back() != text)
            texts.push_back(text);
        if (!screenOfLoading.IsFinished() && screenOfLoading.Mode() == LoadingScreen::FadeMode::NONE) {
            EXPECT_EQ(fade->level, 0.0f) << "clear while no fade runs";
        }
    }
    EXPECT_FALSE(host->IsLoading());
    EXPECT_EQ(texts, (std::vector<std::string>{"splash_loading", "splash_loading_audio",
                                               "splash_loading_audio_progress(0)", "splash_loading_audio_progress(12)",
                                               "splash_loading_audio_progress(38)", "splash_loading_audio_progress(100)",
                                               "splash_initializing_systems", "splash_loading_sprite_tex",
                                               "splash_loading_character_anims", "splash_loading_level_tex",
                                               "splash_finalizing", "splash_finished_loading"}));
    // The slice ends at the next platform call, so it shows what was done before the following
    // platform update: the master bank is asked for on its own.
    EXPECT_EQ(Slice(calls, "sound.LoadBank", "platform"),
              (Calls{"sound.LoadBank Audio/MasterBank"}));
    // The underwater effect and the buses come after the Sounds bank is asked for, and the effect
    // comes before the buses. Keep this order when changing the step.
    EXPECT_EQ(Slice(calls, "sound.LoadBank Audio/Sounds", "platform"),
              (Calls{"sound.LoadBank Audio/Sounds", "sound.InitializeUnderwaterEffect", "sound.SoundBuses sounds",
                     "sound.GameSoundBuses sounds/game_sounds", "sound.MusicBuses music"}));
    // The volumes from the settings are applied as part of loading, with no change event needed.
    EXPECT_EQ(sound->soundVolume, 1.0f);
    EXPECT_EQ(menusMade, 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "menu.OnFinishLoading"), 1);
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "input.InitMouse"), 1);
    EXPECT_FALSE(host->AreModsInstalled()) << "no mods anywhere";
    EXPECT_EQ(fade->level, 0.0f) << "the game starts clear";

    // The console banner, without its colour characters in the log.
    const std::string log = LogText();
    const std::string banner = "    W E L C O M E    T O\r\n";
    const size_t at = log.find(banner);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("Type help to list commands, press Page Up/Page Down to scroll.\r\n", at), std::string::npos);
}

// Runs frames until the sequence waits for the chooser (true) or loading ends (false).
bool RunUntilChooser(EngineSystem& host)
{
    // False also comes back when the 2,000 frames run out, so tests that expect no chooser check
    // in addition what state the host reached.
    for (int frame = 0; frame < 2000 && host.IsLoading(); ++frame) {
        host.Update(Frame(166'666));
        if (host.Chooser())
            return true;
    }
    return false;
}

void WriteMod(const std::filesystem::path& folder, const std::string& settings)
{
    // The text is written as given and not checked, which lets a test write a settings file that
    // can't be parsed.
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.json") << settings;
}

TEST_F(Host, ModsUnderTheProgramFolderShowTheChooserAndLoadingWaitsForIt)
{
    const auto program = dir.Path() / "program";
    WriteMod(program / "UserContent/snow", R"({"title": "Snow", "savePrefix": "snow", "menuTheme": "XMAS"})");
    // A lone "{" is not valid JSON. This folder must be passed over without failing the start and
    // without showing up in the chooser.
    WriteMod(program / "UserContent/broken", "{");
    programDirectory = program;
    Make();
    host->Initialize();
    ASSERT_TRUE(RunUntilChooser(*host));
    EXPECT_TRUE(host->AreModsInstalled());
    ModSelector& chooser = *host->Chooser();
    // Entry 0 is the base game, marked by `isLoaded` being false, and real mods follow. Two
    // entries therefore mean that one of the two folders was accepted.
    ASSERT_EQ(chooser.TotalMods(), 2) << "the base game and the mod whose settings read";
    EXPECT_FALSE(chooser.Mods()[0].isLoaded);
    EXPECT_EQ(chooser.Mods()[1].title, "Snow");
    // While the chooser is open, frames keep coming but the sequence stays on its step, and the
    // loading screen stays up without a text.
    for (int i = 0; i < 5; ++i) {
        host->Update(Frame(166'666));
        EXPECT_TRUE(host->IsLoading());
        EXPECT_FALSE(host->LoadingScreenSeam() == nullptr);
        EXPECT_EQ(dynamic_cast<LoadingScreen&>(*host->LoadingScreenSeam()).CurrentProgress().context, std::nullopt);
    }
    // The choice is what lets loading go on. The content manager, the current mod and the menu
    // sheet depend on it, so they can be settled only after this point.
    chooser.SetSelected(chooser.Mods()[1]);
    ASSERT_TRUE(RunUntilLoaded(*host));
    EXPECT_EQ(host->Chooser(), nullptr);
    EXPECT_EQ(host->CurrentMod().title, "Snow");
    EXPECT_NE(dynamic_cast<ModContentManager*>(&host->Content()), nullptr);
    Zividuz::Graphics::Spritesheet* sheet = nullptr;
    // The theme picks which menu sheet is loaded, and just that one: with XMAS there is MenuXmas
    // and no MenuJaw. The theme is given by name here; the -runmod test gives it as the number 1.
    EXPECT_TRUE(host->Sprites()->TryGetSpritesheet("MenuXmas", sheet));
    EXPECT_FALSE(host->Sprites()->TryGetSpritesheet("MenuJaw", sheet));
}

TEST_F(Host, WithoutModsOrWithModsDisabledNoChooserIsShown)
{
    const auto program = dir.Path() / "program";
    // The folder isn't created yet. A program directory that doesn't exist means no mods, not an
    // error.
    programDirectory = program;
    Make();
    host->Initialize();
    EXPECT_FALSE(RunUntilChooser(*host));
    EXPECT_FALSE(host->AreModsInstalled());

    WriteMod(program / "DLC/QZEL", "{}");
    CLIParser::Parse(std::vector<std::string>{"-disablemods"});
    host.reset();
    Make();
    host->Initialize();
    EXPECT_FALSE(RunUntilChooser(*host));
    // Installed and in use are separate: a mod folder is found and reported, but with -disablemods
    // no chooser opens, the base game is current and the plain content manager stays.
    EXPECT_TRUE(host->AreModsInstalled());
    EXPECT_FALSE(host->CurrentMod().isLoaded);
    EXPECT_EQ(dynamic_cast<ModContentManager*>(&host->Content()), nullptr);
}

TEST_F(Host, ARunModIsTakenWithoutChooserItsThemeSheetAndItsSaveFolder)
{
    const auto program = dir.Path() / "program";
    // A second mod is installed so that there is something to choose from; -runmod must settle the
    // choice without asking.
    WriteMod(program / "DLC/QZEL", "{}");
    WriteMod(dir.Path() / "xmas", R"({"menuTheme": 1, "savePrefix": "xmas_saves"})");
    programDirectory = program;
    CLIParser::Parse(std::vector<std::string>{"-runmod", (dir.Path() / "xmas").string()});
    Make();
    host->Initialize();
    EXPECT_FALSE(RunUntilChooser(*host));
    EXPECT_TRUE(host->AreModsInstalled());
    EXPECT_TRUE(host->CurrentMod().isLoaded);
    EXPECT_EQ(host->CurrentMod().menuTheme, ModMenuMode::XMAS);
    EXPECT_NE(dynamic_cast<ModContentManager*>(&host->Content()), nullptr);
    Zividuz::Graphics::Spritesheet* sheet = nullptr;
    EXPECT_TRUE(host->Sprites()->TryGetSpritesheet("MenuXmas", sheet));
    // Saves of the mod go to their own folder.
    auto write = host->Platform().Storage().CreateWriteContext(PlatformAPI::StorageCategory::SAVEGAME, {"slot"});
    write->Commit();
    write->Dispose();
    EXPECT_TRUE(host->Platform().Storage().StorageItemExists(PlatformAPI::StorageCategory::SAVEGAME, "slot"));
    // The folder is searched for recursively, so the test relies on the prefix naming the direct
    // parent of the saved file and not on where the storage keeps its root.
    bool found = false;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path()))
        found = found || entry.path().parent_path().filename() == "xmas_saves";
    EXPECT_TRUE(found);
}

TEST_F(Host, ARunModWithABadSavePrefixFailsTheStartNamingTheFileAndKey)
{
    // The prefix becomes a folder name, and this one would climb out of the save folder. It is
    // refused while the host is constructed, with an error that names the file and the key so that
    // a mod's author can find it.
    WriteMod(dir.Path() / "bad", R"({"savePrefix": "../../elsewhere"})");
    CLIParser::Parse(std::vector<std::string>{"-runmod", (dir.Path() / "bad").string()});
    try {
        Make();
        FAIL();
    } catch (const EngineException& e) {
        EXPECT_NE(std::string(e.what()).find("settings.json"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("savePrefix"), std::string::npos) << e.what();
    }
}

// The dots shown with `text` frame by frame (100 ms each) until loading ends; -1 for a frame
// showing another text.
std::vector<int> DotsWhile(EngineSystem& host, int64_t& clockMs, const std::string& text)
{
    auto& screenOfLoading = dynamic_cast<LoadingScreen&>(*host.LoadingScreenSeam());
    std::vector<int> dots;
    for (int frame = 0; frame < 2000 && host.IsLoading(); ++frame) {
        host.Update(Frame(1'000'000));
        const LoadingProgress& progress = screenOfLoading.CurrentProgress();
        if (progress.context == text)
            dots.push_back(progress.loadingDots);
        // Moves after the update, so the n-th update, counted from 0, sees the starting time plus
        // n times 100 ms. The length of the frame itself plays no part in the dots.
        clockMs += 100;
    }
    return dots;
}

TEST_F(Host, ASignInShowsItsTextWithDotsEveryHalfSecondCountingOneToEight)
{
    // Succeeds on the first question asked later than 1,200 ms, which in steps of 100 ms is at
    // 1,300 ms.
    signIn = [this](bool&) { return clockMs > 1200 + signInStart; };
    Make();
    host->Initialize();
    const std::string text = "splash_platform_auth(" + host->Platform().Name() + ")";
    // The clock stands still until the sign-in starts being asked.
    signInStart = 0;
    auto& screenOfLoading = dynamic_cast<LoadingScreen&>(*host->LoadingScreenSeam());
    // Runs up to the step before the sign-in with the clock at 0, so the first sign-in frame falls
    // exactly on 0 ms.
    while (host->IsLoading() && screenOfLoading.CurrentProgress().context != "splash_finalizing")
        host->Update(Frame(166'666));
    signInStart = clockMs;
    const std::vector<int> dots = DotsWhile(*host, clockMs, text);
    // Asked at 0 ms; more than 500 ms: one dot; more than another 500 ms: two.
    EXPECT_EQ(dots, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2})) << testing::PrintToString(dots);
    EXPECT_FALSE(host->IsLoading());
}

TEST_F(Host, TheDotsRunOneToEightAndAFailedSignInShowsItsTextForOneAndAHalfSeconds)
{
    // Answers false the whole time and reports a failure from 6,000 ms on. Loading has to finish
    // even so: a refused sign-in doesn't keep the player out.
    signIn = [this](bool& failed) {
        failed = clockMs >= 6000;
        return false;
    };
    Make();
    host->Initialize();
    const std::string name = host->Platform().Name();
    auto& screenOfLoading = dynamic_cast<LoadingScreen&>(*host->LoadingScreenSeam());
    std::vector<int> dots;
    int failedFrames = 0;
    for (int frame = 0; frame < 2000 && host->IsLoading(); ++frame) {
        host->Update(Frame(1'000'000));
        const LoadingProgress& progress = screenOfLoading.CurrentProgress();
        // Records a dot count when it changes, not per frame. With frames of 100 ms a change comes
        // every 600 ms, so eight dots are reached after 4,800 ms and the count wraps to 1, not 0,
        // after 5,400 ms. The failure arrives before it gets to 2 again, hence the single 1 at the
        // end of the expected list.
        if (progress.context == "splash_platform_auth(" + name + ")" &&
            (dots.empty() || dots.back() != progress.loadingDots))
            dots.push_back(progress.loadingDots);
        if (progress.context == "splash_platform_auth_failed(" + name + ")") {
            EXPECT_EQ(progress.loadingDots, 0);
            ++failedFrames;
        }
        // Time stands still until the sequence gets near the sign-in, and keeps running once the
        // failure text has been shown, since that text is removed by the clock.
        if (progress.context == "splash_finalizing" || progress.context == "splash_platform_auth(" + name + ")" ||
            failedFrames > 0)
            clockMs += 100;
    }
    EXPECT_FALSE(host->IsLoading());
    EXPECT_EQ(dots, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 1}))
        << testing::PrintToString(dots);
    // Shown at 0 ms to 1,400 ms; at 1,500 ms loading goes on.
    EXPECT_EQ(failedFrames, 15);
}

TEST_F(Host, TheHudFlagIsReadAtItsStep)
{
    Make();
    settings->hudEnabled = false;
    host->Initialize();
    // Before its loading step has run, the flag has its default, on, whatever the settings say.
    // Code that runs early in loading can't rely on it.
    EXPECT_TRUE(host->IsHUDEnabled());
    ASSERT_TRUE(RunUntilLoaded(*host));
    EXPECT_FALSE(host->IsHUDEnabled());
}

TEST_F(Host, OneStepInOrder)
{
    MakeLoaded();
    // One step's time exactly is not enough to run a step. This frame leaves 166,666 ticks over;
    // the next one makes 333,332, which pays for one step and leaves 166,666 again.
    host->Update(Frame(166'666)); // no step yet
    EXPECT_EQ(calls, (Calls{"input.UpdateInFrame -", "controls.UpdateInFrame"}));
    calls.clear();
    host->InitLua([this] { return std::make_unique<Lua>(calls); });
    host->Update(Frame(166'666));
    // The first two calls belong to the frame and happen with or without a step; the rest is one
    // step. Input is polled before the script and the world read it, the world's Update comes
    // before the save manager, and the physics update follows the sound. A change to this order is
    // a change in what scripts and worlds see within a step.
    EXPECT_EQ(calls, (Calls{"input.UpdateInFrame -", "controls.UpdateInFrame", "meter.StartMeasuring",
                            "platform.Update", "music.Update", "input.UpdateInPhysicsFrame 2", "keyCombinations.Update",
                            "controls.Poll", "lua.CollectGarbageStep", "lua.CallUpdate",
                            "fadeOut.StepUpdate", "menu.Update", "save.Update", "meter.SubStartMeasuring",
                            "sound.Update", "menu.PhysicsUpdate", "console.Update", "ui.Update"}));
    EXPECT_EQ(host->CurrentPhysicsFrame(), 1u);
    // The double's fixed readings, stored by the host as the update time and the sound time; the
    // overlay test shows them as 250 and 500 ms.
    EXPECT_DOUBLE_EQ(meter->updateTime, 0.25);
    EXPECT_DOUBLE_EQ(meter->soundTime, 0.5);
}

TEST_F(Host, LongFrameRunsTwoStepsAndOpenInterfaceChangesInputModes)
{
    MakeLoaded();
    // An open interface changes two things in the recorded calls: the frame input says "real"
    // instead of "-", and the physics frame input gets mode 1 instead of 2.
    ui->stackOpen = true;
    host->Update(Frame(1'000'000));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "menu.Update"), 2);
    EXPECT_EQ(calls.front(), "input.UpdateInFrame real");
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "input.UpdateInPhysicsFrame 1"), 2);
    // A frame of 0.1 s holds six step times, 999,996 ticks, but two steps run. The other four are
    // dropped and not owed to later frames, so a slow frame can't cause a growing backlog; 4 ticks
    // remain.
    EXPECT_EQ(host->Clock().frameTime, 1'000'000 - 6 * 166'666);
}

TEST_F(Host, AltEnterTogglesOnlyWhenTheSettingIsOn)
{
    MakeLoaded();
    ui->toggle = true;
    // 400,000 ticks are two steps and 66,668 ticks over, so these frames run steps whatever was
    // left before.
    host->Update(Frame(400'000));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "display.ToggleFullScreen"), 0);
    calls.clear();
    settings->altEnter = true;
    host->Update(Frame(400'000));
    // Covers the first step of the frame: the toggle happens right after the controls are polled
    // and before the rest of the step.
    const Calls step = Slice(calls, "controls.Poll", "fadeOut");
    EXPECT_EQ(step, (Calls{"controls.Poll", "display.ToggleFullScreen"}));
}

TEST_F(Host, FocusEventsReachTheDisplayModesAfterTheWindowsOwn)
{
    MakeLoaded();
    Framework::Game& game = *host;
    // These handlers are subscribed after the host was made and still run before the display is
    // told, so the host informs the display after raising the event and not through a subscription
    // of its own.
    game.Deactivated.Subscribe([&] { calls.push_back("window.Deactivated"); });
    game.Activated.Subscribe([&] { calls.push_back("window.Activated"); });
    host->OnDeactivated();
    host->OnActivated();
    EXPECT_EQ(calls, (Calls{"window.Deactivated", "display.OnDeactivated", "window.Activated", "display.OnActivated"}));
}

TEST_F(Host, WhileASaveWaitsForALoadOnlyTheSaveManagerStepsAndTheWorldIsNotDrawn)
{
    MakeLoaded();
    saves->waiting = true;
    host->Update(Frame(400'000));
    // Neither the world nor the sound steps, and the save manager is what ends the wait, so it has
    // to keep running here or the load would never be picked up.
    EXPECT_EQ(Slice(calls, "fadeOut", "ui.Update"), (Calls{"fadeOut.StepUpdate", "save.Update"}));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "menu.Update"), 0);
    calls.clear();
    host->Draw(Frame(400'000));
    // Where the world would be drawn, the screen is cleared to black. The later draw stages stay,
    // so the save manager can still draw its own part.
    EXPECT_EQ(Slice(calls, "batches.CleanUp", "screen.Schedule lut"),
              (Calls{"batches.CleanUp", "screen.Begin", "screen.ClearToBlack", "screen.RenderPreUIPostprocessing"}));
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("menu.", 0) == 0; }), 0);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "save.Draw"), calls.end());
}

TEST_F(Host, DrawOrder)
{
    MakeLoaded();
    host->InitLua([this] { return std::make_unique<Lua>(calls); });
    host->Draw(Frame(166'666));
    // The world is drawn before the first postprocessing, and the interface, the world's interface
    // part and the script after it. The lut and the fade are scheduled before the interface but
    // rendered after it; save.Draw follows that rendering and console.Draw the end of the layer.
    EXPECT_EQ(calls, (Calls{"meter.StartMeasuring", "console.Repaint", "batches.CleanUp", "menu.PrepareDraw",
                            "screen.Begin", "menu.Draw", "screen.RenderPreUIPostprocessing", "menu.PrepareDrawUI",
                            "screen.Schedule lut", "screen.Schedule fadeOut", "batches.UpdateRenderData 0,0",
                            "batches.SetViewport 480x270", "batches.UpdateRenderTargetMatrix", "batches.BeginLayer 12", "ui.Draw", "menu.DrawUI",
                            "lua.CallDrawUI", "screen.RenderPostprocessing", "save.Draw", "batches.EndLayer",
                            "console.Draw", "screen.End", "batches.ValidateFrameEnd"}));
    EXPECT_EQ(host->CurrentFrame(), 1u);
    EXPECT_DOUBLE_EQ(meter->renderTime, 0.25);
    // An open interface keeps the fade from being scheduled.
    ui->stackOpen = true;
    calls.clear();
    host->Draw(Frame(166'666));
    EXPECT_EQ(Slice(calls, "screen.Schedule lut", "batches.UpdateRenderData"), Calls{"screen.Schedule lut"});
}

TEST_F(Host, TheDrawingFlagIsOnOnlyInsideTheDrawPass)
{
    // Notes the engine's flag from inside both callbacks, because outside of a pass the flag can't
    // show whether it was set in time.
    struct FlagWorld : World {
        using World::World;
        void Update() override { Note(std::string("update drawing ") + (Engine().IsDrawing() ? "1" : "0")); }
        void Draw(float, float) override { Note(std::string("draw drawing ") + (Engine().IsDrawing() ? "1" : "0")); }
    };
    // Has to be installed before loading, since the first mode is made at its end.
    GameModes::createMenu = [this](GameModeParams&) -> Owned<GameSystem> { return MakeOwned<FlagWorld>(*host, calls, "menu"); };
    MakeLoaded();
    host->Update(Frame(400'000));
    host->Draw(Frame(166'666));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "update drawing 0"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "update drawing 1"), calls.end());
    EXPECT_NE(std::find(calls.begin(), calls.end(), "draw drawing 1"), calls.end());
    EXPECT_FALSE(host->IsDrawing());
    // Scripts may set it; the next frame sets and clears it again.
    host->SetDrawing(true);
    EXPECT_TRUE(host->IsDrawing());
    host->Draw(Frame(166'666));
    EXPECT_FALSE(host->IsDrawing());
}

TEST_F(Host, DebugOverlayTexts)
{
    MakeLoaded();
    host->SetDebugInfo(true);
    // 3,072 bytes more than the 0 seen so far become "+3 KiB". The second step of the frame sees
    // no change, and that must not overwrite the first one's.
    allocated = 3072;
    host->Update(Frame(400'000)); // two steps: the change of the first one is kept
    // Set by hand after the update, because no frame has been drawn yet and the overlay shows the
    // readings of earlier work: 0.25 s appears as 250 ms.
    meter->framerate = 60;
    meter->renderTime = 0.25; // the last frame's
    host->Draw(Frame(0));
    EXPECT_EQ(batches->texts, (std::vector<std::string>{"render time [ms] = 250 / 0", "logic time [ms] = 250",
                                                         "fps = 60", "sound update [ms] = 500",
                                                         "mem = 2 KiB(+3 KiB)", "(DRW,PRI,VS,PS)  = (5,10,2,3)"}));
    for (size_t i = 0; i < batches->positions.size(); ++i)
        EXPECT_EQ(batches->positions[i], Framework::Vector2(2.f, 2.f + 12.f * static_cast<float>(i)));
    // The overlay's text batch comes between the interface and the world's interface part.
    EXPECT_EQ(Slice(calls, "ui.Draw", "menu.DrawUI"), (Calls{"ui.Draw", "batches.BeginText", "batches.EndText"}));
    // Before the fonts are loaded the overlay draws nothing.
    host->SetDebugFont(nullptr);
    batches->texts.clear();
    host->Draw(Frame(0));
    EXPECT_TRUE(batches->texts.empty());
}

// ---------------------------------------------------------------- game modes

TEST_F(Host, ModeSwitchHappensAtTheStartOfTheNextUpdate)
{
    MakeLoaded();
    // A made-up clock value, so that the mode's start time can be told apart from the default: the
    // switch is expected to note the clock as it stands.
    host->Clock().timeTicks = 1234;
    host->LoadLevel("Lab", nullptr);
    // A request does no work by itself; the running system stays current until the next update.
    EXPECT_EQ(calls, Calls{});
    EXPECT_EQ(host->CurrentSystem() != nullptr, true);
    // A frame of no time is enough for the switch, as it is done before steps are counted. Tests
    // use it to switch modes without stepping the new world.
    host->Update(Frame(0));
    // The old system is disposed before the new one touches the host, so two worlds don't exist
    // side by side. The slice ends at the frame's input, which shows that the switch is finished
    // before input is read.
    EXPECT_EQ(Slice(calls, "screenFreeze", "input.UpdateInFrame"),
              (Calls{"screenFreeze.SwitchOff", "screen.ClearPostprocessing", "menu.DisposeManaged",
                     "menu.DisposeUnmanaged", "sound.LeaveUnderwater", "input.SetMouseCaptured on",
                     "ui.RemoveStateStack", "game.SetPixelResolution 480x270"}));
    EXPECT_EQ(levels, std::vector<std::string>{"Lab"});
    EXPECT_EQ(host->ModeTimeTicks(), 1234);
    EXPECT_FALSE(host->IsNewGameModeScheduled());

    host->EditLevel("Lab");
    host->Update(Frame(0));
    EXPECT_TRUE(host->IsEditor());
}

TEST_F(Host, WithoutADeviceACameraCantBeMade)
{
    MakeLoaded();
    try {
        Zividuz::Engine::Camera camera(*host);
        ADD_FAILURE() << "made";
    } catch (const EngineException& e) {
        // The test host runs without a window and device, so there are no screen effects. The
        // constructor says so in plain words; tests that need a camera use CameraTestHost instead.
        EXPECT_STREQ(e.what(), "A camera's fade needs the screen effects, which are made on a graphics device.");
    }
}

// The editor starts where the running level's camera looks, pulled 1 pixel inside its chamber.
TEST_F(Host, EditingStartsAtTheCameraClippedIntoItsChamber)
{
    MakeLoaded();
    TestSupport::CameraTestHost cameraHost;
    Zividuz::Engine::Camera camera(cameraHost);
    camera.SetFrustum({0, 0, 640, 360});
    TestSupport::TestLevel level;
    level.Add("A", {0, 0, 1000, 600});
    camera.SetLevel(&level);
    TestSupport::FollowedObject followed;
    followed.MoveTo({500, 300});
    camera.SetFollowed(&followed);

    std::vector<std::optional<Framework::Vector2>> starts;
    World* running = nullptr;
    // Every switch makes a new world without a camera, so `running` changes and its `camera` has
    // to be set again before the next edit. The positions are collected in the order of the edits.
    GameModes::createGame = [&](GameModeParams& p) -> Owned<GameSystem> {
        starts.push_back(p.cameraPosition);
        auto world = MakeOwned<World>(*host, calls, "game");
        running = world.get();
        return world;
    };
    const auto edit = [&] {
        host->EditLevel("Lab");
        host->Update(Frame(0));
    };
    edit(); // from the menu, which has no camera
    running->camera = &camera;
    edit(); // a camera outside any chamber
    // The camera takes up its chamber by being updated, not by SetLevel. The followed object at
    // (500, 300) lies inside chamber A.
    for (int i = 0; i < 2; ++i) {
        camera.Update();
        camera.PostUpdate();
        camera.UpdateInDraw(0.0f, 166'666);
    }
    ASSERT_NE(camera.CurrentChamber(), nullptr);
    running->camera = &camera;
    // The argument is 320 and 180 short of the resulting centre, half of the 640 by 360 frustum.
    // The x of 2,320 is cut to 999, one pixel inside the chamber's edge at 1,000; the y of 130 is
    // inside and stays.
    camera.SetCenterPosition({2000, -50}); // centre (2320, 130)
    edit();
    running->camera = &camera;
    camera.SetWorldPosition({400, 250});
    edit();
    EXPECT_EQ(starts, (std::vector<std::optional<Framework::Vector2>>{
                          std::nullopt, std::nullopt, Framework::Vector2(999, 130), Framework::Vector2(400, 250)}));
    EXPECT_TRUE(host->IsEditor());
}

TEST_F(Host, SecondRequestIsRefusedAndItsParametersGoNowhere)
{
    MakeLoaded();
    host->LoadLevel("First", nullptr);
    host->LoadLevel("Second", nullptr);
    host->Update(Frame(0));
    EXPECT_EQ(levels, std::vector<std::string>{"First"});
    const std::string log = LogText();
    const std::string refusal = "ERROR: Tried to start a new game mode while another game mode was starting.\r\n";
    EXPECT_NE(log.find(refusal), std::string::npos);
    // The second search starts past the first hit and finds nothing, so the refusal is logged
    // once.
    EXPECT_EQ(log.find(refusal, log.find(refusal) + 1), std::string::npos);
}

// A request made while a switch runs (from the old system's disposal, or from inside the maker)
// is refused: the running maker keeps its parameters, and nothing is left pending.
TEST_F(Host, ARequestDuringASwitchIsRefusedAndTheSwitchKeepsItsParameters)
{
    struct DisposingWorld : World {
        // Called after the base class has disposed, that is, in the middle of the host's switch.
        // Empty in the round where the request comes from the maker.
        std::function<void()> onDispose;
        using World::World;
        void DisposeManaged() override
        {
            World::DisposeManaged();
            if (onDispose)
                onDispose();
        }
    };
    const std::string refusal = "ERROR: Tried to start a new game mode while another game mode was starting.\r\n";
    std::shared_ptr<const Zividuz::Gameplay::GameWorldData> save = SaveTesting::TestSaveRoot::Make(1);
    const auto* saveData = save.get();
    // Two rounds, since the two moments are different for the host: at disposal the new system's
    // parameters are set but not used yet, and in the maker they are in use.
    for (const bool fromDisposal : {true, false}) {
        MakeLoaded();
        bool requested = false;
        auto request = [&] {
            // One request per round; without this, a later disposal would ask again and spoil the
            // count of refusals.
            if (requested)
                return;
            requested = true;
            host->LoadLevel("Intruder", nullptr);
        };
        // The running system, whose disposal may request a mode.
        GameModes::createSandbox = [&](GameModeParams&) -> Owned<GameSystem> {
            auto world = MakeOwned<DisposingWorld>(*host, calls, "sandbox");
            if (fromDisposal)
                world->onDispose = request;
            return world;
        };
        host->LoadSandbox();
        host->Update(Frame(0));
        ASSERT_NE(host->CurrentSystem(), nullptr);

        std::string levelRead;
        bool saveRead = false;
        int gamesMade = 0;
        GameModes::createGame = [&](GameModeParams& p) -> Owned<GameSystem> {
            ++gamesMade;
            // Asked before the parameters are read, so a request that overwrote them would show up
            // in the level name or the save below.
            if (!fromDisposal)
                request();
            levelRead = p.levelName;
            saveRead = p.savedGame.get() == saveData;
            return MakeOwned<World>(*host, calls, "game");
        };
        host->StartSavedGame(save);
        ASSERT_TRUE(host->IsNewGameModeScheduled());
        host->Update(Frame(0));
        EXPECT_TRUE(requested);
        EXPECT_TRUE(saveRead) << fromDisposal;
        EXPECT_EQ(levelRead, "") << fromDisposal;
        EXPECT_FALSE(host->IsNewGameModeScheduled()) << fromDisposal;
        // An extra update, to show that the refused request wasn't kept for later.
        host->Update(Frame(0));
        EXPECT_EQ(gamesMade, 1) << fromDisposal; // the intruding level never starts
        const std::string log = LogText();
        EXPECT_NE(log.find(refusal), std::string::npos) << fromDisposal;
        EXPECT_EQ(log.find(refusal, log.find(refusal) + 1), std::string::npos) << fromDisposal;
        // Once the switch is over, requests are taken again.
        host->LoadLevel("After", nullptr);
        EXPECT_TRUE(host->IsNewGameModeScheduled());
        // The next round makes its own host. The log is removed after the old host has closed it,
        // so the refusals are counted from zero again.
        host.reset();
        calls.clear();
        std::filesystem::remove(dir.Path() / "gamelog.txt");
    }
}

TEST_F(Host, LevelOptionIsUsedOnce)
{
    const std::vector<std::string> args{"-level", "Lab"};
    CLIParser::Parse(args);
    Make();
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    // With -level the first mode is the level itself, and the menu isn't made on the way. The
    // later LoadMenu proves that the option was used up: it would otherwise send the player back
    // to the level.
    EXPECT_EQ(levels, std::vector<std::string>{"Lab"});
    EXPECT_EQ(menusMade, 0);
    host->LoadMenu();
    host->Update(Frame(0));
    EXPECT_EQ(menusMade, 1);
}

TEST_F(Host, StartSavedGame)
{
    MakeLoaded();
    console->displayed = true;
    // A null save still closes an open console, but schedules nothing and leaves the low frame
    // rate counter alone.
    host->StartSavedGame(nullptr);
    EXPECT_EQ(calls, Calls{"console.Close"});
    EXPECT_FALSE(host->IsNewGameModeScheduled());
    EXPECT_EQ(host->Clock().lowFPSFrames, 0);

    // With a save: the game starts from it at the origin, and the shared record lets go of it.
    std::shared_ptr<const Zividuz::Gameplay::GameWorldData> save = SaveTesting::TestSaveRoot::Make(3);
    std::optional<Framework::Vector2> camera;
    bool fromSave = false;
    GameModes::createGame = [&](GameModeParams& p) -> Owned<GameSystem> {
        fromSave = p.savedGame == save;
        camera = p.cameraPosition;
        return MakeOwned<World>(*host, calls, "game");
    };
    host->StartSavedGame(save);
    // Starting from a save marks 2 frames as expected to be slow, as the start of a save does in
    // the test with the real save manager.
    EXPECT_EQ(host->Clock().lowFPSFrames, 2);
    host->Update(Frame(0));
    EXPECT_TRUE(fromSave);
    EXPECT_EQ(camera, std::optional<Framework::Vector2>(Framework::Vector2(0, 0)));
    // The count includes the test's own pointer, so 1 means that neither the host nor its mode
    // parameters hold on to the save once the game has started.
    EXPECT_EQ(save.use_count(), 1);
}

TEST_F(Host, SaveFailureShowsThePopupLogsAndGoesToTheMenu)
{
    MakeLoaded();
    host->OnSaveException("bad checksum", "   at Load");
    // The player sees the short message; the call stack goes to the log. The menu is scheduled and
    // not entered here, so it is safe to report from within a step.
    EXPECT_EQ(ui->popups, std::vector<std::string>{"Game state is corrupted: bad checksum"});
    EXPECT_TRUE(host->IsNewGameModeScheduled());
    host.reset(); // the log's last text has no line end yet
    const std::string log = LogText();
    EXPECT_NE(log.find("ERROR: Save error: bad checksum\r\n"), std::string::npos);
    EXPECT_NE(log.find("Game state corrupted or incompatible: bad checksum   at Load"), std::string::npos) << log;
}

namespace {
struct SavedWorld : Zividuz::Saves::ISaveRootSource {
    int32_t level = 0;
    std::unique_ptr<Zividuz::Saves::SaveRoot> BuildSaveData() override
    {
        return SaveTesting::TestSaveRoot::Make(level);
    }
};
} // namespace

// Without a stand-in, loading makes the save manager and subscribes the host's handlers.
TEST_F(Host, TheRealSaveManagerSavesAndLoadsThroughTheHostsHandlers)
{
    // Makes the test's record type known before the real save manager has to decode one.
    SaveTesting::TestSaveRoot::Register();
    realSaves = true;
    MakeLoaded();
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(host->Save(), manager);
    // The save manager works on another thread and its results are handed over during a step, so
    // both are needed: an update to collect and a short real wait for the job. The frame is one
    // tick longer than a step, so one frame alone is enough to run one.
    const auto stepUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            host->Update(Frame(166'667));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    };

    // No checkpoint anywhere: the failure reaches the popup and the menu on the main thread.
    ASSERT_TRUE(manager->LoadCheckpointIfExists());
    EXPECT_TRUE(manager->IsMainThreadWaitingForLoad());
    ASSERT_TRUE(stepUntil([&] { return !ui->popups.empty(); }));
    EXPECT_EQ(ui->popups, std::vector<std::string>{"Game state is corrupted: Save file not found: checkpoint_0"});
    EXPECT_TRUE(host->IsNewGameModeScheduled());
    // Lets the scheduled menu start, so that it doesn't stand in the way of the mode the load
    // requests further down.
    host->Update(Frame(0));

    // A checkpoint while the game runs; refused while its job is pending, and the game steps on.
    SavedWorld world;
    world.level = 9;
    ASSERT_TRUE(manager->SaveCheckpoint(&world, false));
    EXPECT_EQ(host->Clock().lowFPSFrames, 2); // OnStartSaving
    // One job at a time: the second request returns false and isn't queued. Unlike a load, a
    // pending save doesn't hold the game up.
    EXPECT_FALSE(manager->SaveCheckpoint(&world, false));
    EXPECT_TRUE(manager->CanProcessGame());
    ASSERT_TRUE(stepUntil([&] { return manager->CanSaveGame(); }));
    EXPECT_TRUE(manager->SaveExists(Zividuz::Saves::SaveStateType::CHECKPOINT, 0));

    // A load hands the decoded record to StartSavedGame.
    manager->ClearCheckpoint();
    // Negative, so that it differs from the saved level and from 0 and can serve as the sign that
    // the maker hasn't run.
    int32_t started = -1;
    GameModes::createGame = [&](GameModeParams& p) -> Owned<GameSystem> {
        if (const auto* root = dynamic_cast<const SaveTesting::TestSaveRoot*>(p.savedGame.get()))
            started = root->levelNumber;
        return MakeOwned<World>(*host, calls, "game");
    };
    ASSERT_TRUE(manager->LoadCheckpointIfExists());
    ASSERT_TRUE(stepUntil([&] { return started >= 0; }));
    EXPECT_EQ(started, 9);
}

// Record mode turns saving off, whether set before the save manager is made or after.
TEST_F(Host, RecordModeTurnsSavingOff)
{
    SaveTesting::TestSaveRoot::Register();
    realSaves = true;
    MakeLoaded();
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->IsSavingEnabled());
    // Turning record mode off when it isn't on has to leave saving as it is.
    host->SetRecordMode(false);
    EXPECT_TRUE(manager->IsSavingEnabled());
    host->SetRecordMode(true);
    EXPECT_FALSE(manager->IsSavingEnabled());
    SavedWorld world;
    EXPECT_FALSE(manager->SaveCheckpoint(&world, false));
    EXPECT_FALSE(manager->SaveExists(Zividuz::Saves::SaveStateType::CHECKPOINT, 0));

    host->UnloadContent();
    host.reset();
    Make();
    // Before Initialize there is no save manager to tell, so the host has to remember the mode and
    // apply it when loading makes the manager.
    host->SetRecordMode(true);
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->SaveGames(), nullptr);
    EXPECT_FALSE(host->SaveGames()->IsSavingEnabled());
}

// The engine script's switches, called through the engine as a script sees it, reach the real
// save manager: now, or when the manager is made after them.
TEST_F(Host, TheEngineScriptSwitchesReachTheSaveManager)
{
    SaveTesting::TestSaveRoot::Register();
    realSaves = true;
    MakeLoaded();
    Zividuz::Saves::SaveManager* manager = host->SaveGames();
    ASSERT_NE(manager, nullptr);
    // The defaults, binary and not compressed. They are asserted because the switches below are
    // set to the opposite of them.
    ASSERT_TRUE(manager->SaveInBinary());
    ASSERT_FALSE(manager->SaveCompressed());
    Zividuz::Engine::IEngineScriptHost& script = *host;
    script.SetSaveFileBinary(false);
    script.SetSaveFileCompression(true);
    EXPECT_FALSE(manager->SaveInBinary());
    EXPECT_TRUE(manager->SaveCompressed());
    script.SetSaveFileBinary(true);
    EXPECT_TRUE(manager->SaveInBinary());

    // Both set to the opposite of what recording wants, so the checks after SetRecordMode can't
    // pass by default.
    host->SetDebugInfo(true);
    host->SetIsMouseVisible(false);
    script.SetRecordMode();
    EXPECT_FALSE(manager->IsSavingEnabled());
    EXPECT_TRUE(host->IsRecordMode());
    EXPECT_FALSE(host->IsDebugInfo()) << "recording leaves debug information off";
    EXPECT_FALSE(host->IsHUDEnabled());
    EXPECT_TRUE(host->IsMouseVisible());

    host->UnloadContent();
    host.reset();
    Make();
    Zividuz::Engine::IEngineScriptHost& early = *host;
    // Same switches with no manager yet: the values must be kept by the host and reach the manager
    // loading makes.
    early.SetSaveFileBinary(false);
    early.SetSaveFileCompression(true);
    host->Initialize();
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->SaveGames(), nullptr);
    EXPECT_FALSE(host->SaveGames()->SaveInBinary());
    EXPECT_TRUE(host->SaveGames()->SaveCompressed());
}

// Either indicator icon missing from the menu sheet stops the start at the save manager,
// naming the icon.
TEST_F(Host, AMenuSheetWithoutASaveIconStopsTheStartNamingIt)
{
    // Uses the real sheet, so the test depends on both icon names being in it; the ASSERT on the
    // position catches a sheet where one has been renamed.
    const std::filesystem::path source = TestSupport::SourceDir() / "Content";
    std::ifstream sheetFile(source / "Textures" / "Menu.sprites", std::ios::binary);
    const std::string sheet((std::istreambuf_iterator<char>(sheetFile)), std::istreambuf_iterator<char>());
    for (const std::string icon : {"save_icon", "load_icon"}) {
        SCOPED_TRACE(icon);
        // The real content, with the icon's name in the sheet changed (same length, same layout).
        const std::filesystem::path root = dir.Path() / ("Content_" + icon);
        std::filesystem::create_directories(root / "Textures");
        // Links the real content instead of copying it. Textures has to be a real folder, because
        // one file in it is replaced.
        for (const auto& entry : std::filesystem::directory_iterator(source))
            if (entry.path().filename() != "Textures")
                std::filesystem::create_directory_symlink(entry.path(), root / entry.path().filename());
        for (const auto& entry : std::filesystem::directory_iterator(source / "Textures"))
            if (entry.path().filename() != "Menu.sprites")
                std::filesystem::create_symlink(entry.path(), root / "Textures" / entry.path().filename());
        std::string edited = sheet;
        const std::size_t at = edited.find(icon);
        ASSERT_NE(at, std::string::npos);
        // Changes the last letter, "save_icon" to "save_icoX". The length stays the same, so
        // whatever else the binary file stores keeps its place.
        edited[at + icon.size() - 1] = 'X';
        std::ofstream(root / "Textures" / "Menu.sprites", std::ios::binary) << edited;

        realSaves = true;
        Make();
        // Set between construction and Initialize, after the default root is in place and before
        // anything is loaded from it.
        host->Content().SetRootDirectory(root.string());
        host->Initialize();
        try {
            RunUntilLoaded(*host);
            ADD_FAILURE() << "started without " << icon;
        } catch (const Zividuz::Engine::KeyNotFoundException& failure) {
            EXPECT_EQ(std::string(failure.what()), "The given key 'Menu/" + icon + "' was not present in the dictionary.");
        }
        // The icon is looked up before the manager is stored, so a failed start leaves none
        // behind.
        EXPECT_EQ(host->SaveGames(), nullptr);
        host->UnloadContent();
        host.reset();
    }
}

TEST_F(Host, SwitchRequestsACollectionThatRunsInTheSameFrame)
{
    MakeLoaded();
    host->LoadSandbox();
    // Installed after the request on purpose or not, this works because the maker is looked up
    // when the switch runs, in the next update.
    GameModes::createSandbox = [this](GameModeParams&) -> Owned<GameSystem> {
        return MakeOwned<World>(*host, calls, "sandbox");
    };
    EXPECT_FALSE(host->IsGCCollectScheduled());
    host->Update(Frame(0));
    EXPECT_FALSE(host->IsGCCollectScheduled()); // requested by the switch, done after the steps
    EXPECT_NE(std::find(calls.begin(), calls.end(), "sandbox.SetPixelResolution 480x270"), calls.end());
}

TEST_F(Host, FailingMakerFallsBackToTheMenuAndAFailingMenuLeavesNoSystem)
{
    MakeLoaded();
    GameModes::createGame = [](GameModeParams& p) -> Owned<GameSystem> {
        throw EngineException("Level not found: " + p.levelName);
    };
    host->LoadLevel("Nowhere", nullptr);
    // The exception from the maker ends inside the host: it becomes a popup and a log line, and
    // the frame goes on with no system.
    host->Update(Frame(0));
    EXPECT_EQ(host->CurrentSystem(), nullptr);
    EXPECT_EQ(ui->popups, std::vector<std::string>{"Game mode failed to start: Level not found: Nowhere"});
    EXPECT_NE(LogText().find("ERROR: Game mode failed to start: Level not found: Nowhere\r\n"), std::string::npos);
    host->Update(Frame(0));
    // One menu from loading and one as the fallback, which starts an update later, like any
    // scheduled mode.
    EXPECT_EQ(menusMade, 2);
    ASSERT_NE(host->CurrentSystem(), nullptr);

    // The fallback stops here. If a failing menu scheduled the menu again, the host would fail and
    // show a popup in each frame.
    GameModes::createMenu = [](GameModeParams&) -> Owned<GameSystem> { throw EngineException("broken menu"); };
    host->LoadMenu();
    for (int i = 0; i < 3; ++i)
        host->Update(Frame(400'000)); // steps run without a system, and nothing retries
    EXPECT_EQ(host->CurrentSystem(), nullptr);
    EXPECT_FALSE(host->IsNewGameModeScheduled());
    EXPECT_EQ(ui->popups.size(), 2u);
}

TEST_F(Host, WithoutAMenuTheGameRunsWithNoSystem)
{
    // An empty maker means there is no such mode. It is not a failure: nothing is logged as an
    // error, the steps skip the world and the screen is cleared to black.
    GameModes::createMenu = nullptr;
    MakeLoaded();
    EXPECT_EQ(host->CurrentSystem(), nullptr);
    host->Update(Frame(400'000));
    host->Draw(Frame(400'000));
    EXPECT_EQ(Slice(calls, "fadeOut", "ui.Update"),
              (Calls{"fadeOut.StepUpdate", "save.Update", "meter.SubStartMeasuring", "sound.Update", "console.Update"}));
    EXPECT_NE(std::find(calls.begin(), calls.end(), "screen.ClearToBlack"), calls.end());
    EXPECT_EQ(LogText().find("ERROR:"), std::string::npos);
}

// ---------------------------------------------------------------- scripts

TEST_F(Host, ScriptErrorsReachConsoleAndLogAlwaysAndTheListOnlyWithDebugInfo)
{
    MakeLoaded();
    const Framework::Color red = Framework::Color::Red();
    // The literal is split after \xB6 because a hex escape takes as many hex digits as follow, and
    // the "d" and "e" would be read as part of it. The two bytes are one UTF-8 character outside
    // the font's range.
    const ScriptErrorInfo error{red, "console: bad node", "bad n\xC3\xB6" "de", "line 3\nline 4"};
    host->DisplayScriptErrors({error, error});
    // Without debug information the list on screen stays empty, while the console text and the
    // full stack still reach the log.
    EXPECT_TRUE(host->ScriptErrorsToDisplay().empty());
    std::string log = LogText();
    EXPECT_NE(log.find("console: bad node\r\nline 3\nline 4\r\nFull stack trace has been logged.\r\n"), std::string::npos) << log;

    std::vector<Framework::Glyph> glyphs;
    // Space to "~", the printable ASCII characters. What the console font can't draw is shown as
    // question marks.
    for (char32_t c = U' '; c < U'\x7F'; ++c) {
        Framework::Glyph g{};
        g.Character = c;
        glyphs.push_back(g);
    }
    Framework::SpriteFont font(nullptr, glyphs, 10, 0, std::nullopt);
    host->SetConsoleFont(&font);
    host->SetDebugInfo(true);
    host->DisplayScriptErrors({error});
    const auto& list = host->ScriptErrorsToDisplay();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0], std::make_pair(std::string("bad n???de"), red));
    EXPECT_EQ(list[1], std::make_pair(std::string("line 3"), red * 0.7f));
    EXPECT_EQ(list[2], std::make_pair(std::string("Full stack trace has been logged."), Framework::Color::White()));

    calls.clear();
    host->Draw(Frame(0));
    // 2 + 72 + 4 = 78: the list starts below the overlay's six lines.
    EXPECT_EQ(batches->positions.at(6).Y, 2.f + 6 * 12.f + 4.f); // after the six overlay lines and a gap
    EXPECT_EQ(batches->texts.at(6), "bad n???de");
    host->LoadMenu();
    host->Update(Frame(0));
    EXPECT_TRUE(host->ScriptErrorsToDisplay().empty());
}

TEST_F(Host, AScriptThatStartsAnotherHostRunsOnUntilTheEndOfTheStep)
{
    MakeLoaded();
    host->InitLua([this] {
        auto first = std::make_unique<Lua>(calls, "first");
        // The script replaces its own host while it is running. If the old one were destroyed at
        // once, this function object would go with it in the middle of its call; the host keeps it
        // until the step ends.
        first->onUpdate = [this] {
            host->InitLua([this] { return std::make_unique<Lua>(calls, "second"); });
            calls.push_back("first runs on");
        };
        return first;
    });
    calls.clear();
    // The first frame holds one step's time and runs no step, the other three run one each: enough
    // for the first script's single update and for the second one's after it.
    for (int i = 0; i < 4; ++i)
        host->Update(Frame(166'666));
    // Gives the position of a call in the list, so that the comparisons below check order. An
    // absent call gives the list's size, which sorts last.
    const auto at = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) - calls.begin(); };
    EXPECT_LT(at("first runs on"), at("~first"));
    EXPECT_LT(at("~first"), at("second.CallUpdate"));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "first.CallUpdate"), 1);
    EXPECT_GE(std::count(calls.begin(), calls.end(), "second.CallUpdate"), 1);
}

TEST_F(Host, LuaStartFailureIsAnExternalScriptError)
{
    MakeLoaded();
    host->SetDebugInfo(true);
    host->InitLua([]() -> std::unique_ptr<ILuaHost> { throw EngineException("syntax error near 'end'"); });
    // A script host that can't be made is reported like a script error and leaves the game without
    // a script; the steps after it don't call one.
    ASSERT_EQ(host->ScriptErrorsToDisplay().size(), 1u);
    EXPECT_EQ(host->ScriptErrorsToDisplay()[0].second, Framework::Color::Red() * 0.7f);
    EXPECT_NE(LogText().find("syntax error near 'end'\r\n"), std::string::npos);
    host->Update(Frame(400'000));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "lua.CallUpdate"), 0);
}

// ---------------------------------------------------------------- the end

TEST_F(Host, UnloadDisposesInOrder)
{
    MakeLoaded();
    host->UnloadContent();
    // The world is disposed while the sound, the batches and the display still exist, since it may
    // use them. The platform shuts down last.
    EXPECT_EQ(calls, (Calls{"~screen", "menu.DisposeManaged", "menu.DisposeUnmanaged", "~lut", "~cellsEffect",
                            "~bloomFog", "~fadeOut", "~screenFreeze", "~display", "~sound", "~batches", "~console", "platform.Shutdown"}));
    EXPECT_TRUE(host->IsGameContentDisposed());
    calls.clear();
    host->Dispose();
    // Dispose after UnloadContent must not repeat the unloading; it removes the listeners and
    // nothing more.
    EXPECT_EQ(calls, (Calls{"controls.RemoveListeners", "input.RemoveListeners"}));
    EXPECT_EQ(LogText().find("Game was closed unexpectedly!"), std::string::npos);
    EXPECT_NE(LogText().find("Unloading game content...\r\n"), std::string::npos);
}

TEST_F(Host, DisposeWithoutUnloadSaysTheGameClosedUnexpectedly)
{
    MakeLoaded();
    // Dispose without UnloadContent does the unloading itself, after noting in the log that the
    // normal way was skipped. The second search starts at that note, which checks the order.
    host->Dispose();
    EXPECT_TRUE(host->IsGameContentDisposed());
    const std::string log = LogText();
    const size_t closed = log.find("Game was closed unexpectedly!\r\n");
    ASSERT_NE(closed, std::string::npos);
    EXPECT_NE(log.find("Unloading game content...\r\n", closed), std::string::npos);
    EXPECT_NE(std::find(calls.begin(), calls.end(), "platform.Shutdown"), calls.end());
}

// ---------------------------------------------------------------- the sound system

TEST_F(Host, WithNoStandInLoadingMakesTheSoundSystemAndItsBanksWithTheSettingsVolumes)
{
    {
        // A platform of its own writes the settings file into the same folder. The block ends
        // before the host is made, so the two don't have the storage open together.
        PlatformAPI::PlatformDesktop platform(
            PlatformAPI::DesktopOptions{nullptr, dir.Path(), std::vector<PlatformAPI::StorefrontCandidate>{}, {}});
        const auto stored = Zividuz::Engine::HostSettings::ForPlatform(platform);
        stored->Load();
        stored->File()->audioSoundVolume.SetValue(37);
        stored->File()->audioMusicVolume.SetValue(80);
        stored->File()->Apply();
    }
    realSound = true;
    fileSettings = true;
    MakeLoaded();
    Zividuz::Sounds::SoundSystem* real = host->GameSounds();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(host->SoundSystem(), real);
    EXPECT_FLOAT_EQ(real->SoundVolume(), 0.37f);
    EXPECT_FLOAT_EQ(real->MusicVolume(), 0.8f);
    Audio::Bus bus;
    float volume = 0;
    // Asks the audio library itself, to show that the volume went to the bus and wasn't just
    // stored by the sound system.
    ASSERT_EQ(real->Studio()->GetBus("bus:/music", &bus), Audio::Result::OK);
    bus.GetVolume(&volume);
    EXPECT_FLOAT_EQ(volume, 0.8f);

    const std::string log = LogText();
    // The banks are logged with their full path, built from the working directory, so the test has
    // to run where Content is.
    const auto audio = std::filesystem::absolute("Content/Audio");
    size_t at = log.find("Initializing sound system...");
    ASSERT_NE(at, std::string::npos) << log;
    for (const char* bank : {"MasterBank.bank", "MasterBank.strings.bank", "Sounds.bank"}) {
        const size_t found = log.find("[FMOD] Loading " + (audio / bank).string() + "\r\n", at);
        ASSERT_NE(found, std::string::npos) << bank << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_TRUE(real->UnderwaterEffectEnabled());

    // A later change still goes through the host's handlers.
    host->Settings()->File()->audioSoundVolume.SetValue(50);
    host->Settings()->File()->Apply();
    EXPECT_FLOAT_EQ(real->SoundVolume(), 0.5f);

    // A mode start leaves the water.
    real->SetUnderwater(true);
    EXPECT_TRUE(real->IsEventPlaying(real->UnderwaterSound()));
    host->LoadLevel("Lab", nullptr);
    host->Update(Frame(0));
    EXPECT_FALSE(real->IsEventPlaying(real->UnderwaterSound()));
    EXPECT_FALSE(real->IsEventPlaying(real->WaterSnapshotInstance()));

    // An interface one-shot plays through the host's interface.
    const int live = real->Studio()->GetLiveInstanceCount();
    const Zividuz::Engine::SoundDescription select =
        host->SoundSystem()->FindSoundDescription(std::string_view("interface_sounds/menu_select_item"));
    ASSERT_TRUE(select);
    host->SoundSystem()->PlayOneShot({}, 1.0f, select);
    EXPECT_EQ(real->Studio()->GetLiveInstanceCount(), live + 1);

    calls.clear();
    host->UnloadContent();
    EXPECT_EQ(host->GameSounds(), nullptr);
    EXPECT_EQ(host->SoundSystem(), nullptr);
    // The real sound system doesn't write to the call list, so "~sound", expected in
    // UnloadDisposesInOrder, doesn't appear between the display and the batches.
    EXPECT_EQ(Slice(calls, "~display", "platform.Shutdown"), (Calls{"~display", "~batches", "~console"}));
}

TEST_F(Host, WithNoStandInLoadingMakesTheMusicSystemOverTheSoundSystemAndEachStepUpdatesIt)
{
    realSound = true;
    realMusic = true;
    MakeLoaded();
    Zividuz::MusicSystem* real = host->Music();
    ASSERT_NE(real, nullptr);
    ASSERT_NE(host->GameSounds(), nullptr);
    // A menu sound serves as the track; it is a description the loaded banks are known to have.
    Zividuz::Sounds::SoundDescription* track =
        host->GameSounds()->FindSoundDescription("interface_sounds/menu_select_item");
    ASSERT_NE(track, nullptr);
    real->Play(Zividuz::MusicLayerType::BACKGROUND, track);
    // Play only schedules. The first frame runs no step and leaves it scheduled; the second runs
    // one, whose music update starts the track.
    EXPECT_TRUE(real->Layer(0)->IsScheduled());
    host->Update(Frame(166666)); // no step yet
    EXPECT_TRUE(real->Layer(0)->IsScheduled());
    host->Update(Frame(166666));
    EXPECT_FALSE(real->Layer(0)->IsScheduled());
    EXPECT_TRUE(real->IsPlaying(Zividuz::MusicLayerType::BACKGROUND));

    host->UnloadContent();
    EXPECT_EQ(host->Music(), nullptr);
}

// What the host tells a headless run.
struct RecordingRun : IHeadlessRun {
    // Refers to the fixture's list, so the run's reports are interleaved with the calls of the
    // doubles and their order can be compared.
    Calls& calls;
    explicit RecordingRun(Calls& c) : calls(c) {}
    void Started(EngineSystem&) override { calls.push_back("run.Started"); }
    // `steps` is the number of steps run since loading, not the number of frames drawn.
    void FrameDrawn(EngineSystem&, uint64_t steps) override { calls.push_back("run.FrameDrawn " + std::to_string(steps)); }
    void Ended(EngineSystem&) override { calls.push_back("run.Ended"); }
};

TEST_F(Host, AHeadlessRunStepsOncePerFrameWhateverTheTimeAndCountsItsFramesFromLoading)
{
    RecordingRun run(calls);
    headless = &run;
    // The four frames are the first one drawn after loading, reported with 0 steps, and the three
    // in the loop below.
    exitAfterFrames = 4;
    Make();
    host->Initialize();
    EXPECT_EQ(calls.back(), "run.Started");
    auto frame = [this](int64_t elapsed) {
        host->Update(Frame(elapsed));
        host->Draw(Frame(elapsed));
    };
    // Loading: neither counted nor reported, whatever the frames' time (each loading frame
    // counts one step's time); the first frame after it is drawn before any step.
    for (int i = 0; i < 2000 && host->IsLoading(); ++i)
        frame(0);
    Calls seen;
    for (const std::string& call : calls)
        if (call.rfind("run.", 0) == 0 || call == "menu.Update")
            seen.push_back(call);
    EXPECT_EQ(seen, (Calls{"run.Started", "run.FrameDrawn 0"}));

    // A frame of no time, one of half a second, one of a tick: one step each.
    for (int64_t elapsed : {0, 5'000'000, 1}) {
        // Checked before the frame: the exit is requested by the fourth counted frame and not
        // earlier.
        EXPECT_FALSE(host->ExitRequested());
        calls.clear();
        frame(elapsed);
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "menu.Update"), 1);
        EXPECT_EQ(calls.back(), "run.FrameDrawn " + std::to_string(host->CurrentPhysicsFrame()));
    }
    EXPECT_EQ(host->CurrentPhysicsFrame(), 3u);
    EXPECT_TRUE(host->ExitRequested());
}

TEST_F(Host, RestartStartsANewProcessAndEndsTheLoop)
{
    MakeLoaded();
    host->Restart();
    EXPECT_EQ(calls, Calls{"platform.Restart"});
    EXPECT_TRUE(host->ExitRequested());
}

} // namespace

TEST_F(Host, LoadingSelectsTheSettingsLanguageAndTheHostFollowsLocaleChangesUntilTheEnd)
{
    Make();
    // Still in time, since the language is read by the first loading step and not during
    // construction.
    settings->language = "GER";
    host->Initialize();
    host->Update(Frame(0));
    EXPECT_EQ(Slice(calls, "localization", "platform"), Calls{"localization.SelectLocale GER"});
    ASSERT_TRUE(localization->onChange);
    ASSERT_TRUE(RunUntilLoaded(*host));
    calls.clear();
    localization->onChange();
    EXPECT_EQ(calls, Calls{"ui.ReloadLocale"});
    host->UnloadContent();
    // The handler captures the host, so it is taken off at unloading; a locale change after that
    // must not reach disposed objects.
    EXPECT_FALSE(localization->onChange);
}

TEST_F(Host, TheGraphIsMadeWhenSwitchedOnAndPlotsUnderItsOverlayLines)
{
    MakeLoaded();
    host->SetDebugInfo(true);
    host->SetGraphVisible(false);
    // Hiding a graph that was never shown doesn't make one, so the graph costs nothing until it is
    // switched on.
    EXPECT_EQ(host->Graph(), nullptr);
    host->Update(Frame(100'000));
    host->Draw(Frame(100'000));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "batches.BeginPixel"), 0);

    host->SetGraphVisible(true);
    ASSERT_NE(host->Graph(), nullptr);
    localization->font = &debugFont;
    // Frames of 10 and 15 ms: the total-time graph spans 10..16 ms. The meter's update and
    // draw times are always 250 ms, so those two graphs have no range and draw nothing.
    host->Update(Frame(100'000));
    host->Update(Frame(150'000));
    // The frame before the graph was switched on is not among the samples.
    EXPECT_EQ(host->Graph()->Updates().count, 2);
    // Texts and positions are matched by index in `label`, so they have to be cleared together.
    batches->texts.clear();
    batches->positions.clear();
    calls.clear();
    host->Draw(Frame(150'000));
    // Two samples make one line segment, and it belongs to the total-time graph.
    EXPECT_EQ(batches->yellowLines, 1);
    using V = Framework::Vector2;
    // Under "sound update": lines 2, 14, 42 (after the draw graph), 54, 82 (update graph), 94; then 106.
    EXPECT_EQ(batches->redEnds, (std::vector<std::pair<V, V>>{{V(2, 106), V(514, 106)}, {V(2, 130), V(514, 130)}}));
    // (-1, -1) stands for a text that wasn't drawn, a position the overlay doesn't use.
    const auto label = [&](const std::string& text) {
        const auto at = std::find(batches->texts.begin(), batches->texts.end(), text);
        return at == batches->texts.end() ? V(-1, -1) : batches->positions[static_cast<size_t>(at - batches->texts.begin())];
    };
    EXPECT_EQ(label("16ms"), V(512, 106));
    EXPECT_EQ(label("10ms"), V(512, 130));
    EXPECT_EQ(batches->positions.back(), V(2, 146)) << "the memory and device lines move down by the graph";
    EXPECT_EQ(Slice(calls, "batches.BeginPixel", "batches.EndText"),
              (Calls{"batches.BeginPixel", "batches.EndPixel"}));

    // Switched off, it keeps its samples and is not fed any more.
    host->SetGraphVisible(false);
    host->Update(Frame(100'000));
    EXPECT_EQ(host->Graph()->Updates().count, 2);
}

// ---------------------------------------------------------------- the materials

TEST_F(Host, LoadingMakesTheMaterialsOnceOverTheSoundSystemAndTheMenuSpawnsNothing)
{
    MakeLoaded();
    Zividuz::Engine::Materials::MaterialSystem* materials = host->Materials();
    ASSERT_NE(materials, nullptr);
    const auto steps = std::count_if(sound->found.begin(), sound->found.end(),
                                     [](const std::string& n) { return n.starts_with("sounds/humans/steps/"); });
    EXPECT_EQ(steps, 10); // asked of the sound stand-in, once per material
    materials->PlayFootstep(Zividuz::Scene::MaterialType::BUSH_DRY, {1, 2}, 0.5f);
    // Dry bush has no step sound of its own name here: it plays the dirt step.
    ASSERT_EQ(sound->played.size(), 1u);
    EXPECT_EQ(sound->played[0].name, "sounds/humans/steps/dirt_step");
    // The menu world has no particle set: nothing to spawn into, nothing fails.
    materials->SpawnContactParticles(Zividuz::Scene::MaterialType::BLOOD, {0, 0}, {0, -1}, 3.0f);
    materials->SpawnBulletImpactParticles({0, 0}, {0, -1}, Zividuz::Scene::MaterialType::METAL);
}

TEST_F(Host, LevelHotReloadSchedulesTheEditingViewInsideTheCamerasChamberOnce)
{
    MakeLoaded();
    TestSupport::CameraTestHost cameraHost;
    Zividuz::Engine::Camera camera(cameraHost);
    camera.SetFrustum({0, 0, 640, 360});
    TestSupport::TestLevel chambers;
    chambers.Add("A", {0, 0, 1000, 600});
    camera.SetLevel(&chambers);
    TestSupport::FollowedObject followed;
    followed.MoveTo({500, 300});
    camera.SetFollowed(&followed);
    // Runs the camera until it has taken up its chamber, with its clock moved on by one step per
    // round. The limit of 100 rounds leaves the ASSERT to report a camera that finds none.
    for (int i = 0; i < 100 && !camera.CurrentChamber(); ++i) {
        cameraHost.clock.time += Zividuz::Engine::IEngineTime::fixedStepSeconds;
        camera.Update();
        camera.PostUpdate();
        camera.UpdateInDraw(0.0f, 166666);
    }
    ASSERT_NE(camera.CurrentChamber(), nullptr);

    int made = 0;
    // Filled field by field in the maker, because the parameters passed there belong to the host
    // and are compared after the switch.
    GameModeParams seen(nullptr);
    GameModes::createGame = [&](GameModeParams& p) -> Owned<GameSystem> {
        ++made;
        seen.levelName = p.levelName;
        seen.gameMode = p.gameMode;
        seen.cameraPosition = p.cameraPosition;
        seen.isReloading = p.isReloading;
        auto world = MakeOwned<World>(*host, calls, "game");
        world->camera = &camera;
        return world;
    };
    host->LoadLevel("demo", nullptr);
    host->Update(Frame(0));
    ASSERT_EQ(made, 1);
    EXPECT_FALSE(seen.isReloading);

    camera.SetWorldPosition({1500, -40});
    // Worked out before the reload, from the camera as it stands. Position (1500, -40) in the
    // chamber from (0, 0) to (1000, 600) gives (999, 1) with the margin of 1.
    const Framework::Vector2 expected = camera.CurrentChamber()->Bounds().ClipVector(camera.WorldPosition(), 1.0f);
    EXPECT_TRUE(EngineSystem::LevelHotReload::Reload(*host, "demo"));
    // A second request while the first is scheduled is not started.
    EXPECT_FALSE(EngineSystem::LevelHotReload::Reload(*host, "demo"));
    host->Update(Frame(0));
    EXPECT_EQ(made, 2);
    EXPECT_EQ(seen.levelName, "demo");
    EXPECT_EQ(seen.gameMode, GameMode::FREE_FLOAT);
    EXPECT_TRUE(seen.isReloading);
    ASSERT_TRUE(seen.cameraPosition.has_value());
    EXPECT_EQ(*seen.cameraPosition, expected);
    EXPECT_TRUE(Zividuz::Engine::AABB(1, 1, 999, 599).Contains(*seen.cameraPosition));

    host->InitLevelHotReload("demo");
    ASSERT_NE(host->CurrentLevelHotReload(), nullptr);
    EXPECT_EQ(host->CurrentLevelHotReload()->GetAssetFileName(), Zividuz::Scene::Level::GetLevelAssetName("demo"));
    host->DisposeLevelHotReload();
    EXPECT_EQ(host->CurrentLevelHotReload(), nullptr);
    // Ends the host before `camera` goes out of scope, since the running world points to it. It
    // also closes the log before it is read.
    host.reset();
    EXPECT_EQ(LogText().find("Tried to start a new game mode"), std::string::npos);
}

TEST_F(Host, TheFirstHumanEatenFlagStartsOffAndOutlivesAModeSwitch)
{
    // The flag belongs to the host and not to a game mode, so neither the level nor the editor
    // resets it by starting.
    MakeLoaded();
    EXPECT_FALSE(host->FirstHumanEaten());
    host->SetFirstHumanEaten(true);
    host->LoadLevel("Lab", nullptr);
    host->Update(Frame(0));
    host->EditLevel("Lab");
    host->Update(Frame(0));
    EXPECT_TRUE(host->IsEditor());
    EXPECT_TRUE(host->FirstHumanEaten());
}
