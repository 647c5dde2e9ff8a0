/*
 * Lets a test run the real engine host on fake services and check what it asks of them and in
 * which order. Calls whose order matters append a short text such as "screen.Begin" to the list,
 * so entries of different services keep their true relative order; several destructors write too,
 * which makes the order of teardown visible. Queries answer with fixed values or with public
 * fields that the test sets beforehand, and some calls store their arguments in fields instead of
 * noting them. The frame helpers drive the host through loading, after which a test can look at
 * the list.
 */
#pragma once
// Recording doubles of the services the engine host calls, all writing into one call list.
#include "engine/errors/EngineException.h"
#include "host/EngineSystem.h"
#include "engine/localization/LocToken.h"
#include "scene/objects/LevelObjectSeams.h"
#include "desktop/PlatformDesktop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace HostTest {

// A level's player manager for worlds whose tests leave the creature out: the monsters of a
// map (the demo's player) spawn into nothing.
struct NoPlayers : Zividuz::Scene::LevelPlayerManager {
    Zividuz::Engine::GameObject* SpawnMonster(Zividuz::Gameplay::Objects::MonsterClass, Framework::Vector2, bool) override
    {
        return nullptr;
    }
    Zividuz::Engine::GameObject* SpawnMonster(int32_t, Framework::Vector2, bool) override { return nullptr; }
    void set_Player(Zividuz::Engine::GameObject*) override {}
};

using namespace Zividuz::Engine;
using Calls = std::vector<std::string>;

// A frame of the given length, as the framework's loop hands it to the host.
inline Framework::GameTime Frame(int64_t ticks)
{
    // Only the elapsed time is filled in; whatever else the structure holds keeps its default.
    Framework::GameTime time;
    time.ElapsedGameTime = Framework::TimeSpan::FromTicks(ticks);
    return time;
}

// Runs frames of `ticks` until the host has loaded, at most `maxFrames` of them (the loading
// screen's fades take about a second of frames); true once loaded.
inline bool RunUntilLoaded(EngineSystem& host, int64_t ticks = 166'666, int maxFrames = 2000)
{
    // Loading is checked before each update, so a host that has already loaded gets no extra
    // frame. The limit ends the loop if loading gets stuck: 2000 frames of 166,666 ticks are about
    // 33 seconds of host time.
    for (int frame = 0; frame < maxFrames && host.IsLoading(); ++frame)
        host.Update(Frame(ticks));
    // Asking the host again, rather than comparing the frame count, lets loading that ends in the
    // very last frame count as success.
    return !host.IsLoading();
}

// Base of the doubles that write to the list. It points at the test's list without owning it, and
// destructors write through it, so the list has to outlive each double.
struct Recording {
    Calls* calls;
    // Can be const because it changes the list pointed to and not the double itself, so const
    // queries may note calls as well.
    void Note(std::string call) const { calls->push_back(std::move(call)); }
};

// Settings held in fields, without a file behind them. One listener is kept, and a second
// subscription replaces the first.
struct Settings : ISettings, Recording {
    ISettingsListener* listener = nullptr;
    bool altEnter = false;
    bool fireVideoWhileLoading = false;
    std::string language = "EN";
    explicit Settings(Calls& c) : Recording{&c} {}
    ~Settings() override { Note("~settings"); }
    void Load() override
    {
        Note("settings.Load");
        // Imitates a video setting that changes while the settings load. It reaches the host only
        // if the host subscribed before calling Load.
        if (fireVideoWhileLoading && listener)
            listener->VideoSetting_OnChanged();
    }
    void Subscribe(ISettingsListener& l) override { listener = &l; Note("settings.Subscribe"); }
    bool VideoIsFullscreenHw() const override { return false; }
    bool SystemAltEnterFullscreenToggle() const override { return altEnter; }
    std::string Language() const override { return language; }
    bool hudEnabled = true;
    bool GameplayIsHudEnabled() const override { return hudEnabled; }
};

// The test opens the console by setting the flag; Close clears it, so the host sees the console
// gone from then on.
struct Console : IGameConsole, Recording {
    bool displayed = false;
    explicit Console(Calls& c) : Recording{&c} {}
    ~Console() override { Note("~console"); }
    void Update() override { Note("console.Update"); }
    void Repaint() override { Note("console.Repaint"); }
    void Draw() override { Note("console.Draw"); }
    bool IsDisplayed() const override { return displayed; }
    void Close() override { displayed = false; Note("console.Close"); }
};

// The two timers give different constants, 0.25 and 0.5, so a test can tell which one a value came
// from. No real time is measured, which keeps the results the same on each run.
struct Meter : IPerformanceMeter, Recording {
    explicit Meter(Calls& c) : Recording{&c} {}
    void StartMeasuring() override { Note("meter.StartMeasuring"); }
    double ElapsedSeconds() const override { return 0.25; }
    void SubStartMeasuring() override { Note("meter.SubStartMeasuring"); }
    double SubElapsedSeconds() const override { return 0.5; }
    void CountFramerate() override { framerate = 60; }
};

struct Display : IDisplayModes, Recording {
    explicit Display(Calls& c) : Recording{&c} {}
    ~Display() override { Note("~display"); }
    void SetResolutionFromSettings() override { Note("display.SetResolutionFromSettings"); }
    void ToggleFullScreen() override { Note("display.ToggleFullScreen"); }
    void ClientSizeChanged() override { Note("display.ClientSizeChanged"); }
    void OnActivated() override { Note("display.OnActivated"); }
    void OnDeactivated() override { Note("display.OnDeactivated"); }
    // The same 480 by 270 that the screen double reports, so sizes taken from either source agree.
    int PixelWidth() const override { return 480; }
    int PixelHeight() const override { return 270; }
};

// A post-processing effect that only has a name.
struct NamedEffect : PostprocessingEffect, Recording {
    std::string name;
    // The name goes into the destructor's note and into the screen's scheduling note, so two
    // effects can be told apart in the list.
    NamedEffect(Calls& c, std::string name) : Recording{&c}, name(std::move(name)) {}
    ~NamedEffect() override { Note("~" + name); }
    // Stays true whatever SetIsActive is given, so the host cannot switch this effect off.
    bool IsActive() const override { return true; }
    void SetIsActive(bool) override {}
    void Render(Framework::GraphicsDevice&, Framework::SpriteBatch&, Framework::Rectangle, Framework::RenderTarget2D&,
                Framework::RenderTarget2D&) override
    {
    }
};

struct Screen : IScreen, Recording {
    explicit Screen(Calls& c) : Recording{&c} {}
    ~Screen() override { Note("~screen"); }
    int PixelWidth() const override { return 480; }
    int PixelHeight() const override { return 270; }
    void Begin() override { Note("screen.Begin"); }
    void ClearToBlack() override { Note("screen.ClearToBlack"); }
    void RenderPreUIPostprocessing() override { Note("screen.RenderPreUIPostprocessing"); }
    // Defined further down, because it casts to Fade, which has to be a complete type by then.
    void SchedulePostprocessingEffect(PostprocessingEffect& effect) override;
    void RenderPostprocessing() override { Note("screen.RenderPostprocessing"); }
    void End() override { Note("screen.End"); }
    void ClearPostprocessing() override { Note("screen.ClearPostprocessing"); }
};

// Holds one change handler, which a test can call through the public field to imitate a change of
// language.
struct Localization : ILocalization, Recording {
    std::function<void()> onChange;
    int32_t subscription = 0;
    const Framework::SpriteFont* font = nullptr;
    explicit Localization(Calls& c) : Recording{&c} {}
    bool SelectLocale(Framework::ContentManager&, std::string_view language) override
    {
        Note("localization.SelectLocale " + std::string(language));
        // Only "EN" counts as found. A test that sets another language, say "DE", gets the note
        // and then a false result.
        return language == "EN";
    }
    int32_t AddOnLocaleChange(std::function<void()> handler) override
    {
        onChange = std::move(handler);
        // The assignment both stores the fixed id 7 and returns it, so a later removal can be
        // checked against it. A second handler would replace the first under the same id.
        return subscription = 7;
    }
    void RemoveOnLocaleChange(int32_t s) override
    {
        // An id other than the one handed out leaves the handler in place, so a wrong id shows up
        // as a handler that is still set.
        if (s == subscription)
            onChange = nullptr;
    }
    const Framework::SpriteFont* DefaultFont() const override { return font; }
    // A token's text is its key; a parameter follows in parentheses.
    std::string_view Translate(const LocToken& token) const override { return token.token; }
    void TranslateFormat(GarbageFreeString& target, const LocToken& token, std::string_view p0) override
    {
        // A token with the key MENU and the parameter 3 gives "MENU(3)", which lets a test see
        // both the key and the argument without any translation tables.
        target.Append(std::string_view(token.token)).Append("(").Append(p0).Append(")");
    }
};

// Level and target are plain values that nothing here moves towards each other; a test that needs
// a fade to progress has to set the level itself.
struct Fade : IFadeOutEffect, Recording {
    float level = 0.0f;
    float target = 0.0f;
    explicit Fade(Calls& c) : Recording{&c} {}
    ~Fade() override { Note("~fadeOut"); }
    void StepUpdate() override { Note("fadeOut.StepUpdate"); }
    float Level() const override { return level; }
    // Setting the level moves the target along with it, so no fade is pending afterwards, while
    // SetTarget leaves the level alone.
    void SetLevel(float value) override { level = target = value; }
    float Target() const override { return target; }
    void SetTarget(float value) override { target = value; }
    // Both this and IsMax stay false whatever the level is, so setting the level to its top does
    // not make the fade report itself as finished.
    bool IsFadingOut() const override { return false; }
    bool IsMax() const override { return false; }
    bool IsActive() const override { return true; }
    void SetIsActive(bool) override {}
    void Render(Framework::GraphicsDevice&, Framework::SpriteBatch&, Framework::Rectangle, Framework::RenderTarget2D&,
                Framework::RenderTarget2D&) override
    {
    }
};

// Finds out by dynamic cast which double was scheduled: a named effect is noted by its name, the
// fade as "fadeOut", and any other effect as "?". The definition is inline because it stands
// outside the class in a header that several test files may include.
inline void Screen::SchedulePostprocessingEffect(PostprocessingEffect& effect)
{
    if (auto* named = dynamic_cast<NamedEffect*>(&effect))
        Note("screen.Schedule " + named->name);
    else
        Note(dynamic_cast<Fade*>(&effect) ? "screen.Schedule fadeOut" : "screen.Schedule ?");
}

// Notes the opening and closing of batches in the call list, but keeps texts and graph lines in
// its own fields, where a test can check their content without the list growing.
struct Batches : IBatches, Recording {
    std::vector<std::string> texts;
    std::vector<Framework::Vector2> positions;
    std::vector<Framework::Color> colours;
    // Layers begun and not yet ended; a test can expect 0 after a complete frame.
    int openLayers = 0;
    explicit Batches(Calls& c) : Recording{&c} {}
    ~Batches() override { Note("~batches"); }
    void CleanUp() override { Note("batches.CleanUp"); }
    void UpdateRenderData(Framework::Point position, float, double, Framework::TimeSpan) override
    {
        Note("batches.UpdateRenderData " + std::to_string(position.X) + "," + std::to_string(position.Y));
    }
    void SetViewport(const Framework::Rectangle& pixels) override
    {
        Note("batches.SetViewport " + std::to_string(pixels.Width) + "x" + std::to_string(pixels.Height));
    }
    void UpdateRenderTargetMatrix() override { Note("batches.UpdateRenderTargetMatrix"); }
    void BeginLayer(int layer) override { ++openLayers; Note("batches.BeginLayer " + std::to_string(layer)); }
    void EndLayer() override
    {
        // Checked before the count goes down, so it cannot become negative: begin, end, end throws
        // at the second end and leaves the count at 0.
        if (openLayers == 0)
            throw EngineException("Too many EndLayer calls.");
        --openLayers;
        Note("batches.EndLayer");
    }
    void BeginText() override { Note("batches.BeginText"); }
    void EndText() override { Note("batches.EndText"); }
    void BeginSprites() override { Note("batches.BeginSprites"); }
    void EndSprites() override { Note("batches.EndSprites"); }
    void DrawSprite(const Zividuz::Graphics::Sprite&, Framework::Vector2 position, Framework::Color) override
    {
        // The coordinates are floating-point numbers, which to_string writes with six decimals:
        // (3, 4) is noted as "3.000000,4.000000", and a test has to expect that form.
        Note("batches.DrawSprite " + std::to_string(position.X) + "," + std::to_string(position.Y));
    }
    void DrawText(const Framework::SpriteFont&, std::string_view text, Framework::Vector2 position,
                  Framework::Color colour) override
    {
        // Text, position and colour go into three lists in step, so the same index in each belongs
        // to one call. The text is copied because the view may refer to a buffer that is reused
        // after the call.
        texts.emplace_back(text);
        positions.push_back(position);
        colours.push_back(colour);
    }
    void ValidateFrameEnd() override { Note("batches.ValidateFrameEnd"); }
    // The performance graph's lines, counted by colour; the pixel batch must be open.
    bool pixelOpen = false;
    int yellowLines = 0;
    int redLines = 0;
    std::vector<std::pair<Framework::Vector2, Framework::Vector2>> redEnds;
    void BeginPixel() override { pixelOpen = true; Note("batches.BeginPixel"); }
    void PutLine(Framework::Vector2 a, Framework::Vector2 b, Framework::Color colour) override
    {
        // Throwing makes a line drawn before BeginPixel or after EndPixel fail the test at the
        // call itself instead of being counted.
        if (!pixelOpen)
            throw EngineException("line outside the pixel batch");
        // Colours have to match exactly; a line that is neither yellow nor red is accepted but
        // leaves no trace.
        if (colour == Framework::Color(255, 255, 0))
            ++yellowLines;
        else if (colour == Framework::Color(255, 0, 0)) {
            ++redLines;
            // Red lines also keep their two ends, in drawing order, so entry i belongs to the i-th
            // red line.
            redEnds.emplace_back(a, b);
        }
    }
    void EndPixel() override { pixelOpen = false; Note("batches.EndPixel"); }
};

struct Input : IGameInput, Recording {
    explicit Input(Calls& c) : Recording{&c} {}
    // A forced update is noted as "real" and an unforced one as "-", so the list shows which kind
    // the host asked for.
    void UpdateInFrame(bool force) override { Note(std::string("input.UpdateInFrame ") + (force ? "real" : "-")); }
    void UpdateInPhysicsFrame(Framework::GamePadDeadZone zone, bool bypass) override
    {
        // The dead zone is written as its enum number, so a change in the order of that enum
        // changes the expected text.
        Note("input.UpdateInPhysicsFrame " + std::to_string(static_cast<int>(zone)) + (bypass ? " bypass" : ""));
    }
    void SetMouseCaptured(bool on) override { Note(std::string("input.SetMouseCaptured ") + (on ? "on" : "off")); }
    void InitMouse() override { Note("input.InitMouse"); }
    void RemoveListeners() override { Note("input.RemoveListeners"); }
};

struct KeyCombinations : IKeyCombinationManager, Recording {
    explicit KeyCombinations(Calls& c) : Recording{&c} {}
    void Update() override { Note("keyCombinations.Update"); }
};

struct Sound : ISoundSystem, Recording {
    // Starting at -1 separates a volume that was never set from one set to 0.
    float soundVolume = -1, musicVolume = -1;
    explicit Sound(Calls& c) : Recording{&c} {}
    ~Sound() override { Note("~sound"); }
    void Update() override { Note("sound.Update"); }
    void SetSoundVolume(float v) override { soundVolume = v; }
    void SetMusicVolume(float v) override { musicVolume = v; }
    void LeaveUnderwater() override { Note("sound.LeaveUnderwater"); }
    // Every name is found; each description's handle is its entry in `found`.
    std::vector<std::string> found;
    struct Played {
        Framework::Vector2 position;
        float volume;
        std::string name;
    };
    std::vector<Played> played;
    SoundDescription FindSoundDescription(std::string_view name) override
    {
        found.emplace_back(name);
        // The handle is the entry's position counted from 1, stored as a pointer: the first sound
        // found gets 1 and not 0, which would be a null handle. Finding the same name twice gives
        // two entries with different handles.
        return {reinterpret_cast<const void*>(found.size())};
    }
    void PlayOneShot(Framework::Vector2 position, float volume, SoundDescription sound) override
    {
        const auto index = reinterpret_cast<std::size_t>(sound.handle);
        // Turns the handle back into a name: handle 1 reads entry 0. The description is tested
        // first, and a handle beyond the list gives an empty name instead of reading outside it.
        played.push_back({position, volume, sound && index <= found.size() ? found[index - 1] : std::string()});
    }
    // The progress after each bank, as the test scripts it (the last one stays).
    std::vector<float> progress;
    size_t banksLoaded = 0;
    void LoadBank(const std::string& bank, bool decompress) override
    {
        // The count also selects the scripted progress that GetSampleLoadingProgress reports next.
        ++banksLoaded;
        Note("sound.LoadBank " + bank + (decompress ? " decompressed" : ""));
    }
    float GetSampleLoadingProgress() override
    {
        // With progress {0.5, 1}, no bank loaded reads entry 0, one bank also reads entry 0 (0.5),
        // two read entry 1 (1), and three still read entry 1, because the count is capped at the
        // size. Without a script the progress stays 0.
        return progress.empty() ? 0.0f : progress[std::min(banksLoaded, progress.size()) - (banksLoaded > 0 ? 1 : 0)];
    }
    void InitializeUnderwaterEffect() override { Note("sound.InitializeUnderwaterEffect"); }
    // Only the first path is noted. at() throws on an empty list, so a host that passes no buses
    // fails here instead of leaving an incomplete note; the two methods below work the same way.
    void InitializeSoundBuses(const std::vector<std::string>& paths) override { Note("sound.SoundBuses " + paths.at(0)); }
    void InitializeGameSoundBuses(const std::vector<std::string>& paths) override { Note("sound.GameSoundBuses " + paths.at(0)); }
    void InitializeMusicBuses(const std::vector<std::string>& paths) override { Note("sound.MusicBuses " + paths.at(0)); }
};

struct Music : IMusicSystem, Recording {
    explicit Music(Calls& c) : Recording{&c} {}
    void Update() override { Note("music.Update"); }
};

// Error popups are collected as texts and not noted in the call list, so a test looks for them in
// the popups field.
struct UI : IUIManager, Recording {
    bool stackOpen = false;
    bool toggle = false;
    std::vector<std::string> popups;
    explicit UI(Calls& c) : Recording{&c} {}
    void Update() override { Note("ui.Update"); }
    void Draw(IBatches&) override { Note("ui.Draw"); }
    bool IsStateStackOpen() const override { return stackOpen; }
    bool CanDrawPopup() const override { return false; }
    void RemoveStateStack() override { Note("ui.RemoveStateStack"); }
    void ReloadLocale() override { Note("ui.ReloadLocale"); }
    void ShowErrorPopup(std::string_view text) override { popups.emplace_back(text); }
    // Reading does not clear the flag, so the toggle fires on each query until the test resets it.
    bool FullScreenToggleFired() override { return toggle; }
};

struct Controls : IPlayerControls, Recording {
    explicit Controls(Calls& c) : Recording{&c} {}
    void UpdateInFrame() override { Note("controls.UpdateInFrame"); }
    void Poll() override { Note("controls.Poll"); }
    void RemoveListeners() override { Note("controls.RemoveListeners"); }
};

// The test decides through the two flags whether a load is pending and whether a checkpoint
// exists; nothing is read or written on disk.
struct Saves : ISaveManager, Recording {
    bool waiting = false;
    bool checkpoint = false;
    explicit Saves(Calls& c) : Recording{&c} {}
    void Update() override { Note("save.Update"); }
    void Draw(IBatches&) override { Note("save.Draw"); }
    bool IsMainThreadWaitingForLoad() const override { return waiting; }
    bool LoadCheckpointIfExistsSync() override { return checkpoint; }
    void DebugQuickSave() override { Note("save.DebugQuickSave"); }
    void DebugQuickLoad() override { Note("save.DebugQuickLoad"); }
};

struct Freeze : IScreenFreezeEffect, Recording {
    explicit Freeze(Calls& c) : Recording{&c} {}
    ~Freeze() override { Note("~screenFreeze"); }
    void SwitchOff() override { Note("screenFreeze.SwitchOff"); }
};

struct Lua : ILuaHost, Recording {
    // The name prefixes each note, so several script hosts can share one list and still be told
    // apart.
    explicit Lua(Calls& c, std::string name = "lua") : Recording{&c}, name(std::move(name)) {}
    ~Lua() override { Note("~" + name); }
    void CollectGarbageStep() override { Note(name + ".CollectGarbageStep"); }
    void CallUpdate() override
    {
        Note(name + ".CallUpdate");
        // The hook runs after the note, so whatever it causes appears in the list behind
        // CallUpdate. A test can use it to act on the host in the middle of a script update.
        if (onUpdate)
            onUpdate();
    }
    void CallDrawUI() override { Note(name + ".CallDrawUI"); }
    std::string name;
    std::function<void()> onUpdate;
    void AddObjAccessor(std::string_view, std::string_view, Zividuz::Engine::ScriptObject) override {}
    bool Init(const std::string&, const std::string&) override { return true; }
    // No global is ever found, so code that looks up a script function gets the value for "none".
    int32_t GetGlobalReference(std::string_view) override { return noReference; }
    void ReleaseReference(int32_t) override {}
    void Call(std::string_view) override {}
    void CallRef(int32_t, std::span<const Zividuz::Engine::LuaValue>) override {}
    void GC() override {}
    bool IsFatalError() const override { return false; }
    void Close() override {}
};

// A game system that records its steps under its name.
struct World : GameSystem, Recording {
    std::string name;
    Zividuz::Engine::Camera* camera = nullptr;
    // The parameter hides the member of the same name: the member is initialised from the moved
    // parameter, and the notes later use the member.
    World(EngineSystem& engine, Calls& c, std::string name) : GameSystem(engine), Recording{&c}, name(std::move(name)) {}
    void DisposeManaged() override { Note(name + ".DisposeManaged"); }
    void DisposeUnmanaged() override { Note(name + ".DisposeUnmanaged"); }
    double SecondsSinceStart() override { return 0; }
    // The subsystems are null, apart from the camera if a test sets one, so the host may use a
    // world only through its step, draw and dispose calls.
    Zividuz::Physics::PhysicsSystem* Physics() override { return nullptr; }
    Zividuz::Scene::Lighting* Lighting() override { return nullptr; }
    EngineRandom* Random() override { return nullptr; }
    Zividuz::Gameplay::Logic::Circuit* Circuit() override { return nullptr; }
    Zividuz::Scene::Level* Level() override { return nullptr; }
    Zividuz::Gameplay::ParticleSystemSet* AllParticles() override { return nullptr; }
    Zividuz::Gameplay::VariantEnemy* VariantEnemy() override { return nullptr; }
    Zividuz::Gameplay::MusicState* MusicState() override { return nullptr; }
    Zividuz::Gameplay::Weather* Weather() override { return nullptr; }
    Zividuz::Gameplay::OverworldState* Overworld() override { return nullptr; }
    // Noted with both sizes, for example "menu.SetPixelResolution 480x270" for a world named menu,
    // so a test can check the resolution as well as the moment.
    void SetPixelResolution(int w, int h) override { Note(name + ".SetPixelResolution " + std::to_string(w) + "x" + std::to_string(h)); }
    Zividuz::Sounds::AISoundSystem* AISoundSystem() override { return nullptr; }
    Zividuz::Gameplay::IInGameMenu* InGameMenu() override { return nullptr; }
    Zividuz::Engine::Camera* Camera() override { return camera; }
    void ReloadControls() override { Note(name + ".ReloadControls"); }
    void OnFinishLoading() override { Note(name + ".OnFinishLoading"); }
    void Update() override { Note(name + ".Update"); }
    void PhysicsUpdate() override { Note(name + ".PhysicsUpdate"); }
    void PrepareDraw(float, float) override { Note(name + ".PrepareDraw"); }
    void Draw(float, float) override { Note(name + ".Draw"); }
    void PrepareDrawUI(float, float) override { Note(name + ".PrepareDrawUI"); }
    void DrawUI(float, float) override { Note(name + ".DrawUI"); }
};

// The desktop platform without a storefront, in a test folder, with its per-frame calls noted.
class Platform : public PlatformAPI::Platform, Recording {
public:
    Platform(Calls& c, const std::filesystem::path& root, bool validUser)
        : Recording{&c}, inner(PlatformAPI::DesktopOptions{nullptr, root, std::vector<PlatformAPI::StorefrontCandidate>{}, {}})
    {
        // Lets a test choose between a signed-in user and none before the host first asks for one.
        inner.CurrentUser().SetIsValid(validUser);
    }
    std::string Name() const override { return inner.Name(); }
    // Constantly false, like the profile change below, so the host is not told to wait for storage
    // or for a new user.
    bool IsStorageLoading() const override { return false; }
    bool IsChangingUserProfile() const override { return false; }
    PlatformAPI::Achievements& Achievements() override { return inner.Achievements(); }
    PlatformAPI::User& CurrentUser() override { return inner.CurrentUser(); }
    // Comes from the real desktop platform, so what is stored goes to disk under the test's root
    // folder.
    PlatformAPI::Storage& Storage() override { return inner.Storage(); }
    PlatformAPI::UGC& UGC() override { return inner.UGC(); }
    void ChangeUser(int32_t) override {}
    // Noted but not passed on to the inner platform; Shutdown and Restart work the same way, so a
    // restart request leaves the test process running.
    void Update() override { Note("platform.Update"); }
    void Shutdown() override { Note("platform.Shutdown"); }
    bool IsGamepadPaired(int32_t) override { return true; }
    PlatformAPI::PlatformLanguage DetectLanguage() override { return inner.DetectLanguage(); }
    // Allows the restart, so that the host's request arrives at Restart and can be found in the
    // list.
    bool CanRestart() const override { return true; }
    void Restart() override { Note("platform.Restart"); }

private:
    PlatformAPI::PlatformDesktop inner;
};

} // namespace HostTest
