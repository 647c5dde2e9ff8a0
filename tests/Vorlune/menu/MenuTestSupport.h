/*
 * Supplies the fakes on which the menu tests run. Several of them write to one shared Log as plain
 * text, so a test can compare the exact calls and their order; what they answer comes from public
 * fields that the test sets. Callbacks from the menus are stored and not run, so the test decides
 * when a question is answered or a save ends. MenuStyle provides the host and stylesheet and is
 * declared before the services that point to its host. The canvas and the sound fake keep their
 * own lists instead of using the Log.
 */
#pragma once
// A recording stand-in for what the menus ask of the game, a recording batch, the game's
// stylesheet over a test interface host, and an engine for the menu world's base.
#include "../ui/UITestSupport.h"

#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include "engine/localization/LocToken.h"
#include "engine/mods/ModConfig.h"
#include "engine/ui/UIStates.h"
#include "engine/ui/style/GameUIStyle.h"
#include "graphics/IBatches.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "host/EngineSystem.h"
#include "menu/IMenuServices.h"
#include "menu/themes/IMenuAudio.h"
#include "menu/themes/MenuTheme.h"
#include "menu/themes/ThemeCanvas.h"
#include "engine/services/ILuaState.h"
#include "saves/SaveManager.h"

#include "SpriteFont.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace MenuTesting {

using namespace Zividuz::Engine;
using namespace Zividuz::Engine::UI;
using Zividuz::Engine::UI::Popups::ModalPopupResult;

// Entries are compared whole, not by part: Has("LoadLevel") does not find "LoadLevel lab". Tests
// clear calls directly before the step they want to see alone.
struct Log {
    std::vector<std::string> calls;
    void Note(std::string call) { calls.push_back(std::move(call)); }
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
};

// Notes text, viewport and matrix calls; lines, layers and the pixel and clean-up calls leave no
// trace. The fields keep the values of the latest call, so an earlier text's position is lost
// after a second DrawText.
struct RecordingBatches final : IBatches {
    explicit RecordingBatches(Log& log) : log(log) {}
    void BeginPixel() override {}
    void PutLine(Framework::Vector2, Framework::Vector2, Framework::Color) override {}
    void EndPixel() override {}
    void DrawText(const Framework::SpriteFont&, std::string_view text, Framework::Vector2 position,
                  Framework::Color colour) override
    {
        log.Note("DrawText " + std::string(text));
        textPosition = position;
        textColour = colour;
    }
    void CleanUp() override {}
    void UpdateRenderData(Framework::Point position, float value, double now, Framework::TimeSpan frameTime) override
    {
        log.Note("UpdateRenderData");
        cameraPosition = position;
        lerp = value;
        time = now;
        deltaTime = frameTime;
    }
    void SetViewport(const Framework::Rectangle& rectangle) override
    {
        log.Note("SetViewport");
        viewport = rectangle;
    }
    void UpdateRenderTargetMatrix() override { log.Note("UpdateRenderTargetMatrix"); }
    void BeginLayer(int) override {}
    void EndLayer() override {}
    void BeginText() override { log.Note("BeginText"); }
    void EndText() override { log.Note("EndText"); }
    void ValidateFrameEnd() override {}

    Log& log;
    // The values of -1 tell that UpdateRenderData has not been called yet.
    Framework::Point cameraPosition{-1, -1};
    float lerp = -1;
    double time = -1;
    Framework::TimeSpan deltaTime;
    Framework::Rectangle viewport;
    Framework::Vector2 textPosition;
    Framework::Color textColour;
};

// A font of 6-pixel-wide characters, 10 pixels a line.
inline std::unique_ptr<Framework::SpriteFont> FixedFont(float width = 6)
{
    std::vector<Framework::Glyph> glyphs;
    // Covers the 95 characters from 32 to 126 in ascending order, which includes the '?' passed to
    // the font below.
    for (char32_t c = 32; c < 127; ++c) {
        Framework::Glyph g;
        g.Character = c;
        g.Width = width;
        glyphs.push_back(g);
    }
    return std::make_unique<Framework::SpriteFont>(nullptr, std::move(glyphs), 10, 0.0f, U'?');
}

class FakeMenuServices final : public Zividuz::Menu::IMenuServices {
public:
    // Neither the log nor the host is owned; both must outlive this object. The host may be null
    // for tests that need no interface.
    explicit FakeMenuServices(Log& log, IUIHost* host = nullptr) : log(log), host(host) {}

    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return deltaTicks; }
    int PixelWidth() const override { return pixelWidth; }
    int PixelHeight() const override { return pixelHeight; }
    bool IsLoading() const override { return loading; }
    bool IsUserValid() override { return userValid; }
    // A bool becomes a digit in the text: "SetUILayerVisible 1" or "SetUILayerVisible 0".
    void SetUILayerVisible(bool value) override { log.Note("SetUILayerVisible " + std::to_string(value)); }
    void SetFadeLevel(float level) override
    {
        fadeLevel = level;
        // std::to_string writes a float with six decimals, so a level of 0.5 is noted as
        // "SetFadeLevel 0.500000".
        log.Note("SetFadeLevel " + std::to_string(level));
    }
    IBatches* Batches() override { return batches; }
    void ClearScreen() override { log.Note("ClearScreen"); }
    const Framework::SpriteFont* Font(const LocToken& token) override
    {
        // The token is noted but does not choose the font: each request gets the same one, null
        // until a test sets it.
        log.Note("Font " + token.token);
        return font;
    }
    const std::string& Version() const override { return version; }
    const ModConfig& CurrentMod() const override { return mod; }
    Zividuz::Menu::IMenuAudio* Audio() override { return audio; }
    ILuaState* Lua() override { return lua; }
    Framework::Vector2 PointerPosition() const override { return pointer; }

    IUIHost* UIHost() override { return host; }
    void SetStyleContext(StylesheetContext context) override
    {
        // The context field belongs to the test host, so the cast is needed to reach it. With a
        // null host or one of another type the cast gives null, and the call is just noted.
        if (auto* test = dynamic_cast<UITesting::TestHost*>(host))
            test->context = context;
        log.Note("SetStyleContext " + std::to_string(static_cast<int>(context)));
    }
    bool IsShowing(const UIStates& states) const override { return shown == &states; }
    // As the interface manager does: the old set is finalised, the new one initialised and
    // given the stylesheet.
    void Show(UIStates* states) override
    {
        // The old set is finalised while it is still the shown one, and even when the same set is
        // shown again. A shown set must therefore stay alive until the next Show, or be released
        // with Show(nullptr).
        if (shown)
            shown->UIFinalize();
        shown = states;
        // Noted between the two halves: what the old set logs while closing comes before this
        // entry, what the new one logs while starting comes after it.
        log.Note(states ? "Show" : "Show none");
        if (shown) {
            shown->UIInitialize();
            // Comes after initialisation, and is skipped when the test has set no stylesheet.
            if (stylesheet)
                shown->SetStylesheet(*stylesheet);
        }
    }
    void AskYesNo(const LocToken& text, QuestionClosed closed) override
    {
        log.Note("AskYesNo " + text.token);
        // Kept for the test to call with its answer. A new question replaces the old one, and
        // answering does not clear it.
        question = std::move(closed);
    }

    // Independent of lastCheckpoint: ClearLastCheckpoint below leaves this flag as it is, so a
    // test sets each of the two it needs.
    bool CheckpointExists() override { return checkpoint; }
    bool HasLastCheckpoint() const override { return lastCheckpoint; }
    void ClearLastCheckpoint() override
    {
        lastCheckpoint = false;
        log.Note("ClearLastCheckpoint");
    }
    bool LoadCheckpointIfExistsSync() override
    {
        // The request is noted even when there is no checkpoint; the result alone tells the
        // difference.
        log.Note("LoadCheckpointIfExistsSync");
        return checkpoint;
    }
    bool ShowCredits() const override { return showCredits; }
    bool CanLoadGame() const override { return !busy; }
    // Saving has a condition of its own besides an idle manager, so a test can allow loading while
    // saving is still refused.
    bool CanSaveGame() const override { return !busy && savingEnabled; }
    // Each slot from `saves` (by type and slot), empty where none is set.
    void GetSaveFileList(Zividuz::Saves::SaveStateType type, std::span<Zividuz::Saves::SaveFileInfo> infos,
                         int32_t count) override
    {
        log.Note("GetSaveFileList " + std::to_string(static_cast<int>(type)));
        // A negative count means the whole span; otherwise the smaller of count and span size is
        // filled, and entries beyond that are left untouched.
        const size_t n = count < 0 ? infos.size() : std::min(infos.size(), static_cast<size_t>(count));
        for (size_t i = 0; i < n; ++i) {
            // Each slot starts as a default entry carrying its type and number, and is replaced
            // when saves holds a match. With one save of number 5 and eight slots, entry 5 is that
            // save and the other seven stay empty. If two saves match, the later one wins; a
            // number outside the filled range does not show up.
            infos[i] = Zividuz::Saves::SaveFileInfo{};
            infos[i].type = type;
            infos[i].number = static_cast<int32_t>(i);
            for (const auto& save : saves)
                if (save.type == type && save.number == static_cast<int32_t>(i))
                    infos[i] = save;
        }
    }
    void LoadFromFileAsync(Zividuz::Saves::SaveStateType type, int32_t number) override
    {
        // The type is written as its number, followed by the slot. Loading does not change busy.
        log.Note("LoadFromFileAsync " + std::to_string(static_cast<int>(type)) + " " + std::to_string(number));
    }
    bool SaveLastCheckpointAsync(Zividuz::Saves::SaveStateType type, int32_t number) override
    {
        // Noted before the answer is known, so a refused request appears in the log as well. The
        // fake does not add the save to saves; the test does that, clears busy and invokes
        // finishSaving.
        log.Note("SaveLastCheckpointAsync " + std::to_string(static_cast<int>(type)) + " " + std::to_string(number));
        // An accepted save keeps the manager busy until it ends.
        busy = busy || acceptSave;
        return acceptSave;
    }
    uint64_t SubscribeFinishSaving(std::function<void()> handler) override
    {
        // The returned token is what UnsubscribeFinishSaving needs; a test can look at
        // finishSaving to see whether a panel has let go.
        return finishSaving.Subscribe(std::move(handler));
    }
    void UnsubscribeFinishSaving(uint64_t token) override { finishSaving.Unsubscribe(token); }
    ConfigurationFile* Settings() override { return settings; }
    const AllConfigFieldValues* ConfigValues() const override { return configValues; }
    void SetResolutionFromSettings() override { log.Note("SetResolutionFromSettings"); }
    void PlayTestVibration() override { log.Note("PlayTestVibration"); }
    void ShowKeyPrompt(const LocToken& action, InputType listened, KeyPromptClosed closed) override
    {
        // Notes the action, the listened input type and the vendor set at the time of the call,
        // separated by spaces. The callback is stored in keyPrompt for the test to run.
        log.Note("ShowKeyPrompt " + action.token + " " + std::to_string(static_cast<int>(listened)) + " " +
                 std::to_string(vendor));
        keyPrompt = std::move(closed);
    }
    int32_t GamepadVendor() const override { return vendor; }
    IGlyphedStringHost* GlyphHost() override { return glyphHost; }
    bool IsInGame() const override { return inGame; }
    void AskQuestion(std::string_view text, Popups::ButtonsType buttons, QuestionClosed closed) override
    {
        // Shares the question field with AskYesNo, so the latest of either kind is the one a test
        // answers. The entry ends with the number of the button set.
        log.Note("AskQuestion " + std::string(text) + " " + std::to_string(static_cast<int>(buttons)));
        question = std::move(closed);
    }
    std::string FormatText(const LocToken& token, std::string_view parameter) override
    {
        // Makes the parameter visible in the log without any translation: token
        // "popup_save_overwrite" with "savefile_save_2" gives
        // "popup_save_overwrite(savefile_save_2)".
        return token.token + "(" + std::string(parameter) + ")";
    }
    // The prefix sets console errors apart from the names of calls.
    void ConsoleError(std::string_view message) override { log.Note("ERROR: " + std::string(message)); }

    void LoadLevel(const std::string& name) override { log.Note("LoadLevel " + name); }
    void LoadMenu() override { log.Note("LoadMenu"); }
    void Exit() override { log.Note("Exit"); }
    bool CanRestart() override { return canRestart; }
    void Restart() override { log.Note("Restart"); }
    bool AreModsInstalled() const override { return modsInstalled; }

    Log& log;
    IUIHost* host;
    // The pointers from here on refer to objects of the test; nothing in this class deletes them.
    Stylesheet* stylesheet = nullptr;
    UIStates* shown = nullptr;
    IBatches* batches = nullptr;
    const Framework::SpriteFont* font = nullptr;
    QuestionClosed question;
    double time = 0;
    int64_t deltaTicks = 166'666;
    int pixelWidth = 640;
    int pixelHeight = 360;
    bool loading = false;
    bool userValid = true;
    float fadeLevel = -1;
    std::string version = "1.2.3";
    ModConfig mod;
    bool checkpoint = false;
    bool lastCheckpoint = false;
    bool showCredits = false;
    bool canRestart = true;
    bool modsInstalled = false;
    // Set by an accepted save and not cleared by the fake itself; the test clears it when it wants
    // the save to be over.
    bool busy = false;
    bool savingEnabled = true;
    bool acceptSave = true;
    bool inGame = false;
    // The filled slots, matched by type and number when a list is read; their order matters just
    // for duplicates.
    std::vector<Zividuz::Saves::SaveFileInfo> saves;
    PlatformAPI::Event<> finishSaving;
    ConfigurationFile* settings = nullptr;
    const AllConfigFieldValues* configValues = nullptr;
    KeyPromptClosed keyPrompt;
    int32_t vendor = 0;
    IGlyphedStringHost* glyphHost = nullptr;
    Zividuz::Menu::IMenuAudio* audio = nullptr;
    ILuaState* lua = nullptr;
    Framework::Vector2 pointer;
};

// A background that is complete one second after Start and draws and plays nothing.
class OneSecondTheme final : public Zividuz::Menu::MenuTheme {
public:
    explicit OneSecondTheme(const IEngineTime& clock) : clock(clock) {}
    // Without the check of hasStarted, a clock already past one second would complete a theme that
    // was not started, since startTime begins at 0. Started at 10, it is complete from 11 on, the
    // limit included.
    bool IsAnimationCompleted() const override { return hasStarted && clock.Time() - startTime >= 1.0; }
    void Start() override
    {
        hasStarted = true;
        // Starting again takes the current time anew, so the second runs from the latest Start.
        startTime = clock.Time();
    }
    void Update() override {}
    void Draw(IBatches&) override {}

private:
    const IEngineTime& clock;
    double startTime = 0;
};

// Notes each loop and music request; loops are numbered from 0 in the order played.
struct RecordingAudio final : Zividuz::Menu::IMenuAudio {
    explicit RecordingAudio(Log& log) : log(log) {}
    Loop PlayLoop(std::string_view event) override
    {
        log.Note("PlayLoop " + std::string(event));
        // The old value is returned, so the first loop is 0. Releasing a loop does not free its
        // number for another.
        return next++;
    }
    void MoveLoop(Loop loop, Framework::Vector2 position) override
    {
        log.Note("MoveLoop " + std::to_string(loop));
        // Holds the latest position for whichever loop was moved; the loop's number is in the log.
        moved = position;
    }
    void UpdateLoop(Loop loop) override { log.Note("UpdateLoop " + std::to_string(loop)); }
    void ReleaseLoop(Loop loop) override { log.Note("ReleaseLoop " + std::to_string(loop)); }
    void PlayMusic(int layer, std::string_view event) override
    {
        log.Note("PlayMusic " + std::to_string(layer) + " " + std::string(event));
    }
    Framework::Vector2 ListenerPosition() const override { return listener; }

    Log& log;
    Loop next = 0;
    Framework::Vector2 moved{-1, -1};
    Framework::Vector2 listener;
};

// Notes every drawing call; sprites are named by the test's own table.
struct RecordingCanvas final : Zividuz::Menu::IThemeCanvas {
    // One record serves all drawing calls. A rotated or sized sprite and a picture fill the first
    // place in at, a quad all four; scaleX and scaleY are factors for a rotated sprite but the
    // size itself for a sized one. A picture has a null sprite.
    struct Drawn {
        std::string call;
        const Zividuz::Graphics::Sprite* sprite = nullptr;
        std::array<Framework::Vector2, 4> at{};
        Framework::Vector2 direction;
        Framework::Color colour;
        float scaleX = 0, scaleY = 0;
        // Copied from the pass in force when the sprite was drawn. State changes go to calls and
        // drawings to drawn, so the order between the two lists is not kept and this flag carries
        // the link.
        bool effect = false;
    };
    double Time() const override { return time; }
    float DeltaSeconds() const override { return delta; }
    float Lerp() const override { return lerp; }
    Framework::Rectangle Viewport() const override { return viewport; }
    void SetSampler(int slot, Zividuz::Menu::ThemeSampling sampling) override
    {
        calls.push_back("Sampler " + std::to_string(slot) +
                        (sampling == Zividuz::Menu::ThemeSampling::POINT_CLAMP ? " point" : " linear"));
    }
    void SetBlending(Zividuz::Menu::ThemeBlending blending) override
    {
        calls.push_back(blending == Zividuz::Menu::ThemeBlending::ADDITIVE ? "Additive" : "Alpha");
        // Remembered until the next change, because DrawSized puts the blending into the name of
        // its record.
        additive = blending == Zividuz::Menu::ThemeBlending::ADDITIVE;
    }
    void BeginPass(Framework::Effect* effect, Framework::EffectParameter*, Framework::EffectParameter*) override
    {
        calls.push_back(effect ? "BeginEffect" : "Begin");
        // Set by each BeginPass and left alone by EndPass. The two effect parameters are not
        // recorded.
        inEffect = effect != nullptr;
    }
    void EndPass() override { calls.push_back("End"); }
    void DrawRotated(const Zividuz::Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Vector2 direction,
                     Framework::Color colour, float scaleX, float scaleY) override
    {
        drawn.push_back({"Rotated", &sprite, {position}, direction, colour, scaleX, scaleY, inEffect});
    }
    void DrawSized(const Zividuz::Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour,
                   Framework::Vector2 size) override
    {
        // The size goes into the scale fields. An additive draw is recorded as "SizedAdditive", so
        // the two kinds can be told apart without the calls list.
        drawn.push_back({additive ? "SizedAdditive" : "Sized", &sprite, {position}, {}, colour, size.X, size.Y, inEffect});
    }
    void DrawQuad(const Zividuz::Graphics::Sprite& sprite, Framework::Vector2 p0, Framework::Vector2 p1,
                  Framework::Vector2 p2, Framework::Vector2 p3, Framework::Color colour) override
    {
        drawn.push_back({"Quad", &sprite, {p0, p1, p2, p3}, {}, colour, 0, 0, inEffect});
    }
    void DrawPicture(const Framework::Texture2D&, Framework::Vector2 topLeft, Framework::Color colour) override
    {
        // The effect flag is a fixed false, even inside a pass with an effect.
        drawn.push_back({"Picture", nullptr, {topLeft}, {}, colour, 0, 0, false});
    }

    double time = 0;
    float delta = 0;
    float lerp = 1;
    // Runs from x = -100 to 740, so it reaches 100 pixels beyond each side of a 640-pixel-wide
    // screen.
    Framework::Rectangle viewport{-100, 0, 840, 360};
    bool inEffect = false, additive = false;
    std::vector<std::string> calls;
    std::vector<Drawn> drawn;
};

// Answers every sound path with a description naming it, and notes the sounds played.
struct NamingSound final : ISoundSystem {
    void Update() override {}
    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void LeaveUnderwater() override {}
    SoundDescription FindSoundDescription(std::string_view path) override
    {
        // A deque keeps its strings in place when more are added at the end, so the pointers
        // handed out stay valid; a vector could move them. Looking up one path twice gives two
        // separate handles.
        names.emplace_back(path);
        return SoundDescription{&names.back()};
    }
    void PlayOneShot(Framework::Vector2, float, SoundDescription sound) override
    {
        // The handle is read back as a string, so the description must come from this object's
        // FindSoundDescription. The name is copied into played.
        played.push_back(*static_cast<const std::string*>(sound.handle));
    }
    std::deque<std::string> names;
    std::vector<std::string> played;
};

// The game's stylesheet over a test host with the "Menu" sheet's box pictures and sounds.
struct MenuStyle {
    // Sound and host come before sprites and style because the host points to the sound and the
    // style is built from the host and the sprites. In reverse, the style is destroyed before what
    // it was built from.
    NamingSound sound;
    UITesting::TestHost host;
    Zividuz::Graphics::SpritesheetContainer sprites;
    std::unique_ptr<GameUIStyle> style;
    MenuStyle()
    {
        // The same 640 by 360 that FakeMenuServices reports by default, so the interface and the
        // services agree on the screen.
        host.pixelWidth = 640;
        host.pixelHeight = 360;
        host.sound = &sound;
        sprites.AddSpritesheet("Menu", UITesting::MenuSheet({"menu_background", "settings_item_left_arrow",
                                                             "settings_item_right_arrow"}));
        style = std::make_unique<GameUIStyle>(host, sprites);
    }
};

// An engine that is never initialised: the menu world's base only keeps it.
struct BareEngine {
    // Declared before the engine so that the directory is still there while the engine is disposed
    // of and destroyed.
    TestSupport::TempDir dir;
    std::unique_ptr<EngineSystem> engine;
    BareEngine()
    {
        EngineOptions options;
        options.dataRoot = dir.Path();
        options.createWindow = false;
        // The factory captures this and reads dir when it is run, so the object must stay where it
        // was built. The unique_ptr rules out copying, and the declared destructor suppresses the
        // implicit move.
        options.createPlatform = [this] {
            return std::make_unique<PlatformAPI::PlatformDesktop>(
                PlatformAPI::DesktopOptions{nullptr, dir.Path(), std::vector<PlatformAPI::StorefrontCandidate>{}, {}});
        };
        engine = std::make_unique<EngineSystem>(std::move(options));
    }
    // Disposes in the destructor's body, before the members are destroyed, and so while both the
    // engine object and its directory exist.
    ~BareEngine() { engine->Dispose(); }
};

} // namespace MenuTesting
