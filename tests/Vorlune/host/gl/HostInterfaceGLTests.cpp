// The interface manager the real host makes: its menu keys, its state set and its screens.
#include "LimeHost.h"

#include "InputEvents.h"
#include "engine/console/ConsoleDisplay.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/ui/UIContainer.h"
#include "engine/ui/UIManager.h"
#include "engine/ui/style/Stylesheet.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <map>

using namespace HostTest;
namespace UIns = Zividuz::Engine::UI;

namespace {

// A screen that records the navigation of every step it is updated in.
class Screen final : public UIns::UIContainer {
public:
    using UIContainer::UIContainer;
    // Styling and layout are left empty because the tests look only at whether and with what input
    // the screen is updated.
    void SetStylesheet(UIns::Stylesheet&) override {}
    // Adds one entry per call, so the size of the list counts the updates. A list that is still
    // empty after a clear and some steps shows that the manager skipped the screen.
    void Update(UIns::InputState& input) override { seen.push_back(input.Navigation); }
    void UpdateLayout() override {}
    std::vector<UIns::UINavigation> seen;
};

// The smallest state set a manager can be given: one state, reached at initialization and never
// left. Tests keep it as a local and pass its address to SetStates, so it has to stay alive while
// the manager uses it.
class OneScreen final : public UIns::UIStates {
public:
    // The new Screen is handed over as a unique_ptr and only a reference is kept, so the reference
    // is good for as long as the set holds its state.
    explicit OneScreen(UIns::IUIHost& host) : screen(AddState("main_menu", std::make_unique<Screen>(host))) {}
    void OnInitialize() override { Navigate("main_menu"); }
    // Back navigation does nothing, so a test's keys cannot leave the single screen.
    void OnNavigateBack(UIns::UIContainer*) override {}
    Screen& screen;
};

// Sends a key through SDL's real queue and drains that queue into the framework's input. No engine
// step runs here, so the interface sees the change only when the caller steps the host.
void Key(SDL_Keycode key, SDL_Scancode code, bool down)
{
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = code;
    // A failed ASSERT returns from this helper only. The test records the failure and carries on
    // after the call.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
}

class HostInterfaceGL : public LimeHost {
protected:
    // The time passed is one tick longer than a step. The tests count on one interface update per
    // call: the popup test expects exactly four recorded updates after four calls.
    void Step() { host->Update(Frame(EngineSystem::stepTicks + 1)); }
    // Presses or lets go of the key, then runs one step.
    void KeyStep(SDL_Keycode key, SDL_Scancode code, bool down)
    {
        // The event has to be processed before the step, or that step would still see the old key
        // state.
        Key(key, code, down);
        Step();
    }
};

namespace Popups = UIns::Popups;
using Popups::ButtonsType;
using Popups::KeyPromptState;
using Popups::ModalPopupResult;
using Popups::PopupType;

} // namespace

TEST_F(HostInterfaceGL, TheManagerIsMadeWhileLoadingAndOwnsTheMenuKeys)
{
    Load();
    UIns::UIManager* manager = host->Interface();
    ASSERT_NE(manager, nullptr);
    // The cast to the interface type makes both sides pointers to the same base, so equality means
    // one object seen through two accessors.
    EXPECT_EQ(host->UIManager(), static_cast<IUIManager*>(manager));
    // The host polls no layout of its own beside the manager's.
    EXPECT_EQ(host->UIControls(), &manager->Layout());
    EXPECT_FALSE(manager->IsActive());
    EXPECT_EQ(manager->PixelWidth(), 0); // nothing shown yet: the size is not taken
}

TEST_F(HostInterfaceGL, AnInstalledSetIsUpdatedWithTheKeysOfEachStepAndLaidOutAtThePictureSize)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    EXPECT_TRUE(manager.IsStateStackOpen());
    // Installing a set starts this count at 4. Draws lower it and steps do not: it is still 4
    // after the step below, as the first draw then leaves 3.
    EXPECT_EQ(manager.InvalidMouseFrames(), 4);

    Step();
    EXPECT_EQ(manager.PixelWidth(), host->PixelWidth());
    EXPECT_EQ(manager.PixelHeight(), host->PixelHeight());
    ASSERT_FALSE(states.screen.seen.empty());

    // Drops the entry of the step above, so that whatever is found below comes from the step with
    // Down held.
    states.screen.seen.clear();
    Key(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    Step();
    // The release is queued after the step, so that the step sees the key down. No step follows
    // before the check.
    Key(SDLK_DOWN, SDL_SCANCODE_DOWN, false);
    // Navigation is a set of flags, so the test masks out DOWN instead of comparing the whole
    // value.
    const bool down = std::any_of(states.screen.seen.begin(), states.screen.seen.end(), [](UIns::UINavigation n) {
        return (n & UIns::UINavigation::DOWN) == UIns::UINavigation::DOWN;
    });
    EXPECT_TRUE(down);

    // The cursor stays hidden for the first drawn frames after the set is installed.
    ASSERT_TRUE(manager.IsInputActive());
    for (int frame = 1; frame <= 4; ++frame) {
        host->Draw(Frame(166'666));
        EXPECT_EQ(manager.InvalidMouseFrames(), 4 - frame) << frame;
    }
    // A fifth draw shows that the count stops at 0 and does not go negative.
    host->Draw(Frame(166'666));
    EXPECT_EQ(manager.InvalidMouseFrames(), 0);

    // The set itself still exists after this, so an empty list below means that the manager no
    // longer updates it.
    host->UIManager()->RemoveStateStack();
    EXPECT_FALSE(manager.IsActive());
    states.screen.seen.clear();
    Step();
    EXPECT_TRUE(states.screen.seen.empty());
}

TEST_F(HostInterfaceGL, DownThenEnterAnswersAQuestionWithYesAndOnlyThePopupSeesTheKeys)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    Step();

    std::vector<ModalPopupResult> answers;
    // The callback holds a reference to the local list, so the list must outlive the popup.
    manager.ShowModalPopup(PopupType::QUESTION, "Overwrite?", ButtonsType::YES_NO,
                           [&](ModalPopupResult r) { answers.push_back(r); });
    // Shown, but not drawn before its first update.
    EXPECT_FALSE(manager.CanDrawPopup());
    // A popup asked for while another is open is dropped, not queued: the first caption stays, and
    // this callback is not run even after the first popup closes.
    bool secondCalled = false;
    manager.ShowModalPopup(PopupType::INFORMATION, "Second", ButtonsType::YES_NO,
                           [&](ModalPopupResult) { secondCalled = true; });
    EXPECT_EQ(manager.ModalPopup().Label().DisplayedCaption(), "Overwrite?");

    states.screen.seen.clear();
    Step();
    EXPECT_TRUE(manager.CanDrawPopup());
    // The popup opens with the negative answer selected, so Down is what moves the selection to
    // Yes. The end of this test leaves Down out and gets No.
    KeyStep(SDLK_DOWN, SDL_SCANCODE_DOWN, true);
    KeyStep(SDLK_DOWN, SDL_SCANCODE_DOWN, false);
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    // Checked while Enter is still held: the answer is given on the press, not on the release.
    EXPECT_EQ(answers, std::vector<ModalPopupResult>{ModalPopupResult::YES});
    EXPECT_FALSE(manager.IsModalShown());
    EXPECT_FALSE(secondCalled);
    // The screen below kept being updated while the popup was up, never with a key.
    ASSERT_EQ(states.screen.seen.size(), 4u);
    for (UIns::UINavigation n : states.screen.seen)
        EXPECT_EQ(n, UIns::UINavigation::NONE);
    // Lets go of Enter so that the next popup gets a fresh press, not a key that is still held.
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, false);

    // Closed: the next popup shows, and Enter at once answers with the selected negative.
    manager.ShowModalPopup(PopupType::QUESTION, "Again?", ButtonsType::YES_NO,
                           [&](ModalPopupResult r) { answers.push_back(r); });
    EXPECT_TRUE(manager.IsModalShown());
    Step();
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    Step();
    EXPECT_EQ(answers, (std::vector<ModalPopupResult>{ModalPopupResult::YES, ModalPopupResult::NO}));
}

TEST_F(HostInterfaceGL, AFailingGameModeShowsAnErrorPopupThatOkCloses)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    // No state set is installed here, so the popup alone makes the manager active, and closing it
    // makes the manager inactive again.
    host->UIManager()->ShowErrorPopup("Game mode failed to start: broken");
    EXPECT_TRUE(manager.IsActive());
    EXPECT_EQ(manager.ModalPopup().Label().DisplayedCaption(), "Game mode failed to start: broken");
    // With the negative button hidden there is just one answer left, so Enter needs no Down before
    // it.
    EXPECT_FALSE(manager.ModalPopup().Negative().IsVisible());
    Step();
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    EXPECT_FALSE(manager.IsModalShown());
    EXPECT_FALSE(manager.IsActive());
}

TEST_F(HostInterfaceGL, TheKeyPromptWaitsForTheOpeningKeyThenCapturesHeldKeysOnRelease)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    Step();

    // Opened by Enter, which is still held.
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    // Keeps both callback arguments of each closing, so the size also proves that the callback ran
    // once.
    std::vector<std::pair<KeyPromptState, KeyCombinationValue>> closed;
    manager.ShowKeyPrompt(UIns::UILocalization::MENU_OPTIONS(), InputType::KEYBOARD_AND_MOUSE,
                          ControllerVendorCode::PLAYSTATION,
                          [&](KeyPromptState s, KeyCombinationValue v) { closed.emplace_back(s, v); });
    // As with popups, a second prompt is refused while one is open, and its callback is never
    // called.
    bool secondCalled = false;
    manager.ShowKeyPrompt(UIns::UILocalization::MENU_OPTIONS(), InputType::GAMEPAD, ControllerVendorCode::XBOX,
                          [&](KeyPromptState, KeyCombinationValue) { secondCalled = true; });
    const Popups::KeyPromptContainer& prompt = manager.KeyPrompt();
    // A keyboard prompt asks for a key whatever the pad.
    EXPECT_EQ(prompt.RequestLabel().CaptionID(), UIns::UILocalization::MENU_OPTIONS_KEY_PROMPT());
    states.screen.seen.clear();

    // However many steps pass, the prompt stays in INIT while the opening key is held. Otherwise
    // that Enter would be captured as the player's choice.
    Step();
    Step();
    EXPECT_EQ(prompt.State(), KeyPromptState::INIT);
    KeyStep(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
    EXPECT_EQ(prompt.State(), KeyPromptState::WAITING_FOR_INPUT);
    // The release that ends INIT leaves nothing behind: the combination is still empty.
    EXPECT_EQ(prompt.KeyCombination().count, 0);

    KeyStep(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, true);
    EXPECT_EQ(prompt.State(), KeyPromptState::CAPTURING);
    // One captured key gives one part, and that part is a glyph rather than text.
    ASSERT_EQ(prompt.KeyString().Parts().size(), 1u);
    EXPECT_FALSE(prompt.KeyString().Parts()[0].isText);
    KeyStep(SDLK_e, SDL_SCANCODE_E, true);
    // Both keys, joined.
    ASSERT_EQ(prompt.KeyString().Parts().size(), 3u);
    EXPECT_EQ(prompt.KeyString().Parts()[1].text, " + ");
    // Letting go of one of two keys does not finish the capture. The prompt closes only when the
    // last held key is released.
    KeyStep(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, false);
    EXPECT_TRUE(closed.empty());
    KeyStep(SDLK_e, SDL_SCANCODE_E, false);

    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].first, KeyPromptState::FINISHED);
    // Shift was released a step before E and still belongs to the result: the value is what was
    // gathered, not what is held at the end.
    EXPECT_TRUE(closed[0].second.Equals(KeyCombinationValue(GameKeyCode::LeftShift, GameKeyCode::E)));
    EXPECT_FALSE(manager.IsKeyPromptShown());
    EXPECT_FALSE(secondCalled);
    // The screens were not updated at all while the prompt was up, nor in the step that closed it.
    EXPECT_TRUE(states.screen.seen.empty());
}

TEST_F(HostInterfaceGL, TheExitKeyInterruptsThePromptWithWhatWasCaptured)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    Step();
    std::vector<std::pair<KeyPromptState, KeyCombinationValue>> closed;
    manager.ShowKeyPrompt(UIns::UILocalization::MENU_OPTIONS(), InputType::KEYBOARD_AND_MOUSE, ControllerVendorCode::XBOX,
                          [&](KeyPromptState s, KeyCombinationValue v) { closed.emplace_back(s, v); });
    Step();
    // Q is never released, so the prompt is still capturing when Escape arrives.
    KeyStep(SDLK_q, SDL_SCANCODE_Q, true);
    KeyStep(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    ASSERT_EQ(closed.size(), 1u);
    EXPECT_EQ(closed[0].first, KeyPromptState::INTERRUPTED);
    // Escape closes the prompt on its press and is not added to the combination, which holds Q
    // alone.
    EXPECT_TRUE(closed[0].second.Equals(KeyCombinationValue(GameKeyCode::Q)));
}

TEST_F(HostInterfaceGL, APadPromptAsksInTheWordsOfThePadFamily)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    using L = UIns::UILocalization;
    // Each pad family has its own wording, except that AUTO falls back to the Xbox text.
    const std::pair<ControllerVendorCode, LocToken> cases[] = {
        {ControllerVendorCode::PLAYSTATION, L::MENU_OPTIONS_GAMEPAD_PROMPT_PS()},
        {ControllerVendorCode::NINTENDO, L::MENU_OPTIONS_GAMEPAD_PROMPT_NINTENDO()},
        {ControllerVendorCode::NINTENDO_SWITCH, L::MENU_OPTIONS_GAMEPAD_PROMPT_NSWITCH()},
        {ControllerVendorCode::NINTENDO_SWITCH_PRO, L::MENU_OPTIONS_GAMEPAD_PROMPT_NSPRO()},
        {ControllerVendorCode::XBOX, L::MENU_OPTIONS_GAMEPAD_PROMPT_XBOX()},
        {ControllerVendorCode::AUTO, L::MENU_OPTIONS_GAMEPAD_PROMPT_XBOX()},
    };
    for (const auto& [vendor, token] : cases) {
        // Sets the texts on the prompt directly without showing it, so the cases can follow each
        // other with no callback and no closing in between.
        manager.KeyPrompt().SetPopup(L::MENU_OPTIONS(), InputType::GAMEPAD, vendor);
        EXPECT_EQ(manager.KeyPrompt().RequestLabel().CaptionID(), token) << static_cast<int>(vendor);
        EXPECT_EQ(manager.KeyPrompt().ActionLabel().CaptionID(), L::MENU_OPTIONS());
    }
}

TEST_F(HostInterfaceGL, TheGameStyleComesAtStepElevenAndAPopupDarkensAllButItsBand)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    ASSERT_NE(host->InterfaceStyle(), nullptr);
    EXPECT_EQ(manager.GetStylesheet(), host->InterfaceStyle());
    // Compares addresses: the popup must use the stylesheet's own entry, not an equal copy.
    EXPECT_EQ(manager.ModalPopup().Style(), &host->InterfaceStyle()->GetStyle("popup_overlay", manager.context));

    manager.ShowModalPopup(PopupType::INFORMATION, "", ButtonsType::YES_NO, {});
    // A popup is not drawn before its first update, so without this step the picture would show no
    // overlay.
    Step();
    host->Draw(Frame(166'666));
    std::vector<Framework::Color> pixels(400 * 180);
    host->GraphicsDevice().GetBackBufferData(std::nullopt, std::span<Framework::Color>(pixels));
    // The buffer is stored row by row, 400 pixels to a row, so this is x 200, y 5, near the top
    // and above the band. The next one is x 3, y 90: half-way down, at the left edge.
    const Framework::Color outside = pixels[5 * 400 + 200];
    const Framework::Color band = pixels[90 * 400 + 3];
    // Black at alpha 204 over the lime picture; the band itself opaque black.
    EXPECT_NEAR(outside.G, 51, 3);
    EXPECT_LE(outside.R + outside.B, 2);
    EXPECT_TRUE(Near(band, Framework::Color::Black())) << int(band.R) << "," << int(band.G) << "," << int(band.B);
}

TEST_F(HostInterfaceGL, WhileTheConsoleIsOpenNeitherThePopupNorTheScreensAreUpdated)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    manager.ShowModalPopup(PopupType::INFORMATION, "Saved.", ButtonsType::YES_NO, {});
    ASSERT_NE(host->Console(), nullptr);
    host->Console()->Toggle();
    ASSERT_TRUE(host->IsConsoleDisplayed());
    // Cleared after the console opens, so that only steps taken with it open are counted.
    states.screen.seen.clear();
    Step();
    Step();
    EXPECT_TRUE(states.screen.seen.empty());
    EXPECT_FALSE(manager.CanDrawPopup()); // the popup has not had its first update
    host->Console()->Toggle();
    // The console is checked only after all twelve steps, which leaves room for a closing that
    // takes several of them.
    for (int i = 0; i < 12; ++i)
        Step();
    EXPECT_FALSE(host->IsConsoleDisplayed());
    EXPECT_TRUE(manager.CanDrawPopup());
    EXPECT_FALSE(states.screen.seen.empty());
}

TEST_F(HostInterfaceGL, TheClickThatGivesFocusBackIsNeverAnInterfaceClick)
{
    // Through the game's own loop, which follows the window's events.
    for (int frame = 0; frame < 2000 && (frame == 0 || host->IsLoading()); ++frame)
        host->RunOneFrame();
    // The loop above runs at least one frame before it trusts IsLoading, and it gives up after
    // 2000 so that a stuck load fails here instead of hanging.
    ASSERT_FALSE(host->IsLoading());
    UIns::UIManager& manager = *host->Interface();
    OneScreen states(manager);
    manager.SetStates(&states);
    Step();
    ASSERT_TRUE(manager.IsInputActive());
    // Unlike Key, this only queues the event. RunOneFrame then takes it from the queue, so the
    // game's own event handling is what gets tested.
    const auto push = [&](SDL_Event e) {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        host->RunOneFrame();
    };
    const auto window = [&](Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        push(e);
    };
    const auto mouse = [&](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        push(e);
    };
    window(SDL_WINDOWEVENT_FOCUS_LOST);
    Step();
    EXPECT_FALSE(manager.IsInputActive());
    // Focus comes back with the button still down: input waits for its release.
    mouse(true);
    // The order matters: the button goes down first and focus follows, as when a click activates a
    // window.
    window(SDL_WINDOWEVENT_FOCUS_GAINED);
    Step();
    Step();
    // Two steps pass with focus regained, which shows that input waits for the button and not for
    // a number of steps.
    EXPECT_FALSE(manager.IsInputActive());
    mouse(false);
    Step();
    EXPECT_TRUE(manager.IsInputActive());
}

TEST_F(HostInterfaceGL, TheCursorIsTwoWhiteLinesDrawnFromTheFourthFrameWhileTheMouseWasUsedLast)
{
    Load();
    UIns::UIManager& manager = *host->Interface();
    GameInput& input = *host->Input();
    input.SetCaptureMode(MouseCaptureMode::REAL_POSITION);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 120;
    motion.motion.y = 50;
    ASSERT_EQ(SDL_PushEvent(&motion), 1) << SDL_GetError();
    SDL_Event polled;
    while (SDL_PollEvent(&polled))
        Framework::InputEvents::Process(polled);
    OneScreen states(manager);
    manager.SetStates(&states);
    Step();
    // The interface's picture is twice the window's size here: the cursor's one-pixel lines
    // reach the back buffer halved, as lighter strokes over the lime, from the mouse's window place.
    ASSERT_EQ(host->PixelWidth(), 2 * host->WindowClientBounds().Width);
    // The window position is scaled by two into interface pixels: 120 becomes 240 and 50 becomes
    // 100.
    ASSERT_NEAR(input.ScreenMousePosition().X, 240, 0.01);
    ASSERT_NEAR(input.ScreenMousePosition().Y, 100, 0.01);
    const Framework::Point c(120, 50);

    std::vector<Framework::Color> pixels(400 * 180);
    // Draws exactly one frame and returns the place of every pixel that is not the lime
    // background, so each call also uses up one of the frames for which the cursor stays hidden.
    const auto lit = [&](InputType used) {
        input.SetTypeUsed(used);
        host->Draw(Frame(166'666));
        host->GraphicsDevice().GetBackBufferData(std::nullopt, std::span<Framework::Color>(pixels));
        std::vector<Framework::Point> out;
        for (int i = 0; i < 400 * 180; ++i)
            if (!Near(pixels[static_cast<std::size_t>(i)], Framework::Color::Lime()))
                out.emplace_back(i % 400, i / 400);
        return out;
    };
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(lit(InputType::MOUSE).empty()) << "frame " << n;

    // The fourth draw brings the count from 1 to 0, and that same frame already shows the cursor.
    const std::vector<Framework::Point> cursor = lit(InputType::MOUSE);
    std::map<int, int> rowsPerColumn;
    bool diagonalEnd = false;
    for (const Framework::Point q : cursor) {
        // 8 by 12 interface pixels from the mouse, halved.
        EXPECT_TRUE(q.X >= c.X - 1 && q.X <= c.X + 4 && q.Y >= c.Y - 1 && q.Y <= c.Y + 6) << q.X << "," << q.Y;
        // The corner pixel lies far from the cursor and serves as the background sample. Lime has
        // no red, so any white mixed in raises it.
        EXPECT_GT(pixels[static_cast<std::size_t>(q.Y * 400 + q.X)].R, pixels[0].R); // whiter, not darker
        ++rowsPerColumn[q.X];
        // Halved, 7 right and 8 down become 3.5 and 4, so the end is looked for in column 123, at
        // row 53 or 54.
        diagonalEnd |= q.X == c.X + 3 && (q.Y == c.Y + 3 || q.Y == c.Y + 4);
    }
    // The upright line (12 pixels, 6 here) in a column at the mouse; the slanted one ends 7 right, 8 down.
    EXPECT_GE(std::max(rowsPerColumn[c.X - 1], rowsPerColumn[c.X]), 6);
    EXPECT_TRUE(diagonalEnd);

    // A key pressed last hides it again.
    EXPECT_TRUE(lit(InputType::KEYBOARD).empty());
}
