/*
 * Checks how PlayerControls turns keyboard, mouse and gamepad state into movement, aim and action
 * flags for the creature and the human, and which keys each layout binds. One test calls the stick
 * smoothing directly; the others build PlayerControls over the fixture's host, settings and input
 * manager. They set device state through the fixture's helpers, advance one or more steps, then
 * read the public fields of the controls. Held keys, stick positions and the aim carry over
 * between steps, so the order of calls within a test matters.
 */
#include "InputTestSupport.h"

#include "engine/time/IEngineTime.h"
#include "graphics/glyphs/IGlyphedText.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/layouts/UIControlsLayout.h"

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

using namespace Zividuz::Engine;
using namespace InputTesting;
using Framework::Vector2;

namespace {

struct StillTime final : IEngineTime {
    double Time() const override { return 0.0; }
    // Constant, so that each step covers the same span: 166666 ticks of 100 ns are about 1/60
    // second, which matches the 0.5 / 60 per step that the drift test expects.
    int64_t ScaledDeltaTimeTicks() const override { return 166666; }
};

// Flattens glyph output into text the tests can compare: a key code becomes its name in brackets
// and plain text goes in as it is, so left Alt with Enter reads "[LeftAlt] + [Enter]".
struct TextLine final : IGlyphedText {
    std::string text;
    void Append(GameKeyCode code) override { text += "[" + std::string(GameKeyCodes::ToName(code)) + "]"; }
    void Append(std::string_view t) override { text += t; }
};

class ControlsTest : public InputFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the next line dereferences its settings and manager
        // pointers.
        InputFixture::SetUp();
        controls = std::make_unique<PlayerControls>(time, host, *settings, *manager);
    }
    void TearDown() override
    {
        // The controls were built on the base fixture's host, settings and manager, so they are
        // destroyed before the base is torn down.
        controls.reset();
        InputFixture::TearDown();
    }
    // One game step in the engine's order, then the frame's.
    void GameStep()
    {
        // Poll comes after Step so that it sees the new device state, and Update after Poll so
        // that it works on fresh triggers. A layout marked for rebuilding is polled once more with
        // its old bindings, because the rebuild happens in Update.
        Step();
        controls->Poll();
        controls->Update();
        controls->UpdateInFrame();
    }
    // An empty result has two causes: the action has no entry for the device, as with the
    // creature's "grab" on the keyboard, or the name is unknown, as with "nothing". Tests that
    // must tell these apart use FindAction.
    std::string Glyphs(ControlsLayout& layout, const std::string& action, bool gamepad)
    {
        TextLine line;
        layout.GetCodeToGlyphedString(action, line, gamepad);
        return line.text;
    }

    // Declared before the controls that receive it, so it is destroyed after them.
    StillTime time;
    std::unique_ptr<PlayerControls> controls;
};

} // namespace

// The step covers a fraction g² × 0.9 + 0.1 of the distance d, where g = (100 − s / divisor) /
// 100. The divisors 11 for d = 1 and 1.1 for d = 0.1 both fit 1 + 10 × d², so larger moves are
// smoothed less. With s = 50 the fractions are about 0.92 and 0.37.
TEST(PlayerControls, StickSmoothingFollowsJumpsAndDampsSmallMoves)
{
    struct Case {
        int s;
        Vector2 target, current;
        float expectedX;
    };
    // With s = 0 the fraction is 1 and the value lands on the target at once, here from 0.9 to
    // 0.3. With s = 100 and d = 0.01, g is about 0.001, so one tenth of the distance remains as
    // the step: 0.001.
    const Case cases[] = {
        {0, {0.3f, 0.0f}, {0.9f, 0.0f}, 0.3f},
        // d = 1: g = (100 − 50 / 11) / 100, squared, × 0.9 + 0.1.
        {50, {1.0f, 0.0f}, {0.0f, 0.0f}, std::pow((100.0f - 50.0f / 11.0f) * 0.01f, 2.0f) * 0.9f + 0.1f},
        // d = 0.1: the divisor is 1.1, so the step is far smaller.
        {50, {0.1f, 0.0f}, {0.0f, 0.0f}, 0.1f * (std::pow((100.0f - 50.0f / 1.1f) * 0.01f, 2.0f) * 0.9f + 0.1f)},
        // Full smoothing of a tiny move keeps the floor of one tenth.
        {100, {0.01f, 0.0f}, {0.0f, 0.0f}, 0.001f},
    };
    for (const Case& c : cases) {
        // ProcessStickSmoothing moves its last argument in place, so it gets a copy of the
        // constant case.
        Vector2 current = c.current;
        PlayerControls::ProcessStickSmoothing(c.s, c.target, current);
        EXPECT_NEAR(current.X, c.expectedX, 1e-4f) << c.s << " " << c.target.X;
    }
}

TEST_F(ControlsTest, LayoutsCarryTheirBindingsAndPollModes)
{
    MonsterLayout& m = controls->monster;
    EXPECT_EQ(Glyphs(m, "move", false), "[LeftMouseButton]");
    EXPECT_EQ(Glyphs(m, "tentacle", false), "[RightMouseButton]");
    EXPECT_EQ(Glyphs(m, "tentacle", true), "[RightStickMove]");
    EXPECT_EQ(Glyphs(m, "grab", false), "");
    EXPECT_EQ(Glyphs(m, "grab", true), "[RightTrigger]");
    EXPECT_EQ(Glyphs(m, "interact", true), "[PadA]");
    EXPECT_EQ(Glyphs(m, "nothing", true), "");
    EXPECT_EQ(Glyphs(controls->human, "moveUp", false), "[W]");
    EXPECT_EQ(Glyphs(controls->human, "moveUp", true), "[LeftThumbstickUp]");
    EXPECT_EQ(Glyphs(controls->human, "endHuman", true), "[PadY]");

    // Interact is judged on the press, the offensive skill while held.
    Key(SDLK_SPACE, true);
    // Both keys stay down over the two steps below, so the second step separates the modes:
    // interactionSpecial falls back to false while offensiveAction remains true.
    Key(SDLK_e, true);
    GameStep();
    EXPECT_TRUE(controls->interactionSpecial);
    EXPECT_TRUE(controls->offensiveAction);
    EXPECT_EQ(input->UsedInputType(), InputType::KEYBOARD_AND_MOUSE);
    GameStep();
    EXPECT_FALSE(controls->interactionSpecial);
    EXPECT_TRUE(controls->offensiveAction);
    EXPECT_TRUE(controls->isActive);

    // The menu layout is built here on the shared manager and polled by hand after a bare Step,
    // without going through PlayerControls.
    UIControlsLayout ui(*manager);
    EXPECT_EQ(Glyphs(ui, "uiBack", true), "[PadB]");
    // The toggle has a second keyboard entry with the right Alt, but the text shows just the first
    // one.
    EXPECT_EQ(Glyphs(ui, "fullScreenToggle", false), "[LeftAlt] + [Enter]");
    // Alt+Enter claims Enter: full screen, not the menu action.
    Key(SDLK_SPACE, false);
    // Space had to be released first: uiAction is bound to it as well as to Enter, so a held Space
    // could trigger the action whatever Alt+Enter does.
    Key(SDLK_LALT, true);
    Key(SDLK_RETURN, true);
    Step();
    ui.Scheme().Poll();
    EXPECT_TRUE(ui.fullScreenToggle.IsTriggered());
    EXPECT_FALSE(ui.uiAction.IsTriggered());
}

TEST_F(ControlsTest, EachActionTakesItsOwnSettingsAndPollMode)
{
    // A key of its own in every binding (the human's pad movement aside) shows which setting
    // each entry follows.
    uint32_t next = 0x41;
    // The tables below refer to 33 of these fields, so the codes run past Z (0x5A). They need only
    // differ from each other, since this test compares bindings and presses nothing.
    for (const auto& [key, field] : settings->Fields())
        if (auto* binding = dynamic_cast<KeyBindingField*>(field); binding && binding != &settings->controlsGamepadHumanMoveClimb)
            binding->SetValue(KeyCombinationValue(static_cast<GameKeyCode>(next++)));
    // SetValue without Apply does not mark an existing layout for rebuilding, so new controls are
    // built to take in the changed settings.
    controls = std::make_unique<PlayerControls>(time, host, *settings, *manager);

    constexpr KeyPollMode PRESSED = KeyPollMode::IS_PRESSED, DOWN = KeyPollMode::IS_DOWN;
    struct Row {
        ControlsLayout* layout;
        const char* action;
        KeyBindingField* keyboard; // none: the action has the gamepad entry alone
        KeyBindingField* gamepad;
        KeyPollMode mode;
    };
    ConfigurationFile& s = *settings;
    // These pointers go into the controls object, so they may be taken only after it has been
    // replaced above.
    MonsterLayout* m = &controls->monster;
    ImpersonationLayout* h = &controls->human;
    const Row rows[] = {
        {m, "move", &s.controlsKbMonsterMove, &s.controlsGamepadMonsterMove, PRESSED},
        {m, "look", &s.controlsKbMonsterLook, &s.controlsGamepadMonsterLook, PRESSED},
        {m, "tentacle", &s.controlsKbMonsterGrabTentacle, &s.controlsGamepadMonsterTentacle, PRESSED},
        {m, "grab", nullptr, &s.controlsGamepadMonsterGrab, PRESSED},
        {m, "roar", &s.controlsKbMonsterRoar, &s.controlsGamepadMonsterRoar, PRESSED},
        {m, "offensive", &s.controlsKbMonsterOffensive, &s.controlsGamepadMonsterOffensive, PRESSED},
        {m, "defensive", &s.controlsKbMonsterDefensive, &s.controlsGamepadMonsterDefensive, PRESSED},
        {m, "interact", &s.controlsKbMonsterInteract, &s.controlsGamepadMonsterInteract, DOWN},
        {m, "impersonation", &s.controlsKbMonsterImpersonation, &s.controlsGamepadMonsterImpersonation, DOWN},
        {h, "look", &s.controlsKbHumanLook, &s.controlsGamepadHumanLook, PRESSED},
        {h, "run", &s.controlsKbHumanRun, &s.controlsGamepadHumanRun, PRESSED},
        {h, "interact", &s.controlsKbHumanInteract, &s.controlsGamepadHumanInteract, DOWN},
        {h, "offensive", &s.controlsKbHumanOffensive, &s.controlsGamepadHumanOffensive, PRESSED},
        {h, "defensive", &s.controlsKbHumanDefensive, &s.controlsGamepadHumanDefensive, PRESSED},
        {h, "endHuman", &s.controlsKbHumanEndImpersonation, &s.controlsGamepadHumanEndImpersonation, DOWN},
    };
    // The last argument names the action in a failure message, as the table rows share these three
    // checks.
    auto expectEntry = [](const KeyCombinationEntry& entry, InputType type, KeyCombinationValue keys, KeyPollMode mode,
                          const std::string& what) {
        EXPECT_EQ(entry.inputType, type) << what;
        EXPECT_EQ(entry.combination, keys) << what;
        EXPECT_EQ(entry.pollMode, mode) << what;
    };
    for (const Row& r : rows) {
        const KeyCombinationEntryVariants* action = r.layout->FindAction(r.action);
        ASSERT_NE(action, nullptr) << r.action;
        // The size is asserted before any indexing, so a missing entry ends the test here instead
        // of reading outside the vector.
        ASSERT_EQ(action->entries.size(), r.keyboard ? 2u : 1u) << r.action;
        if (r.keyboard)
            expectEntry(action->entries[0], InputType::KEYBOARD_AND_MOUSE, r.keyboard->Value(), r.mode, r.action);
        // The gamepad entry is the last one in both shapes: index 1 after a keyboard entry, index
        // 0 when it stands alone, as for "grab".
        expectEntry(action->entries.back(), InputType::GAMEPAD, r.gamepad->Value(), r.mode, r.action);
    }
    // The human walks with the default left stick.
    const std::tuple<const char*, KeyBindingField*, GameKeyCode> walks[] = {
        {"moveLeft", &s.controlsKbHumanMoveLeft, GameKeyCode::LeftThumbstickLeft},
        {"moveRight", &s.controlsKbHumanMoveRight, GameKeyCode::LeftThumbstickRight},
        {"moveUp", &s.controlsKbHumanMoveUp, GameKeyCode::LeftThumbstickUp},
        {"moveDown", &s.controlsKbHumanMoveDown, GameKeyCode::LeftThumbstickDown},
    };
    // Only the keyboard half follows a field of its own. The pad half comes from the one movement
    // setting that the renumbering above left out, split into a direction code for each action.
    for (const auto& [name, keyboard, stick] : walks) {
        const KeyCombinationEntryVariants* action = h->FindAction(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_EQ(action->entries.size(), 2u) << name;
        expectEntry(action->entries[0], InputType::KEYBOARD_AND_MOUSE, keyboard->Value(), PRESSED, name);
        expectEntry(action->entries[1], InputType::GAMEPAD, KeyCombinationValue(stick), PRESSED, name);
    }

    // The menu's fixed keys.
    using K = GameKeyCode;
    constexpr InputType KBM = InputType::KEYBOARD_AND_MOUSE, PAD = InputType::GAMEPAD;
    struct Fixed {
        InputType type;
        KeyCombinationValue keys;
    };
    // The entries are compared by index, so the order within each list is part of what is checked.
    const std::tuple<const char*, std::vector<Fixed>, KeyPollMode> menu[] = {
        {"uiExit", {{KBM, K::Escape}, {PAD, K::PadStart}, {PAD, K::PadBack}}, DOWN},
        {"uiBack", {{KBM, K::Escape}, {PAD, K::PadB}}, DOWN},
        {"uiUp", {{KBM, K::Up}, {PAD, K::DPadUp}, {PAD, K::LeftThumbstickUp}, {PAD, K::RightThumbstickUp}}, PRESSED},
        {"uiDown", {{KBM, K::Down}, {PAD, K::DPadDown}, {PAD, K::LeftThumbstickDown}, {PAD, K::RightThumbstickDown}}, PRESSED},
        {"uiLeft", {{KBM, K::Left}, {PAD, K::DPadLeft}, {PAD, K::LeftThumbstickLeft}, {PAD, K::RightThumbstickLeft}}, PRESSED},
        {"uiRight", {{KBM, K::Right}, {PAD, K::DPadRight}, {PAD, K::LeftThumbstickRight}, {PAD, K::RightThumbstickRight}}, PRESSED},
        {"uiAction", {{KBM, K::Enter}, {KBM, K::Space}, {PAD, K::PadA}}, DOWN},
        {"mouseClick", {{KBM, K::LeftMouseButton}}, PRESSED},
        {"altMouseClick", {{KBM, K::RightMouseButton}}, PRESSED},
        {"fullScreenToggle", {{KBM, {K::LeftAlt, K::Enter}}, {KBM, {K::RightAlt, K::Enter}}}, DOWN},
    };
    // Built after the settings were renumbered, so finding the fixed keys here also shows that the
    // menu does not take them from those settings.
    UIControlsLayout ui(*manager);
    for (const auto& [name, bindings, mode] : menu) {
        const KeyCombinationEntryVariants* action = ui.FindAction(name);
        ASSERT_NE(action, nullptr) << name;
        ASSERT_EQ(action->entries.size(), bindings.size()) << name;
        for (std::size_t i = 0; i < bindings.size(); ++i)
            expectEntry(action->entries[i], bindings[i].type, bindings[i].keys, mode, std::string(name) + " " + std::to_string(i));
    }
}

TEST_F(ControlsTest, TheCreatureFollowsTheCursorOnTheKeyboard)
{
    input->SetTypeUsed(InputType::KEYBOARD_AND_MOUSE);
    // The window's centre is (400, 300) and one unit is 300 pixels, so this is 60 / 300 to the
    // right and 150 / 300 up; y grows downwards.
    MouseMoveTo(460, 150); // (0.2, −0.5) in picture units
    MouseButton(SDL_BUTTON_LEFT, true);
    GameStep();
    EXPECT_TRUE(controls->isMoving);
    EXPECT_NEAR(controls->x, 0.2f, 1e-6f);
    EXPECT_NEAR(controls->y, -0.5f, 1e-6f);
    EXPECT_EQ(controls->aimMode, ControllerAimMode::NONE);
    // Each frame puts the aim back on the cursor as last polled.
    controls->aimX = controls->aimY = 3.0f;
    controls->UpdateInFrame();
    EXPECT_NEAR(controls->aimX, 0.2f, 1e-6f);
    EXPECT_NEAR(controls->aimY, -0.5f, 1e-6f);
    // The captured cursor was put back to the centre after the last step, so this is a fresh
    // motion of 60 pixels. It adds 0.2 to the 0.2 already there and gives 0.4.
    MouseMoveTo(400 + 60, 300);
    GameStep();
    EXPECT_NEAR(controls->aimX, 0.4f, 1e-6f);
    // Not while the console is open.
    host.consoleDisplayed = true;
    // 9 lies outside the picture, so the exact comparison below shows that the aim was left alone
    // and not recomputed.
    controls->aimX = 9.0f;
    controls->UpdateInFrame();
    EXPECT_EQ(controls->aimX, 9.0f);
}

TEST_F(ControlsTest, TheCreaturesPadAimDriftsSlowlyAndJumpsWhileGrabbing)
{
    const SDL_JoystickID pad = AttachPad("Pad");
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, -0.5f); // up
    PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    GameStep();
    EXPECT_TRUE(controls->isMoving);
    EXPECT_NEAR(controls->x, 0.0f, 1e-6f);
    // The controls keep the sign of the picture, with up as negative y, although GameInput reports
    // an upward stick as positive.
    EXPECT_NEAR(controls->y, -0.5f, 1e-4f);
    // The tentacle stick moved by 1 while aiming: 1000 per second reaches it in one step.
    EXPECT_TRUE(controls->interaction);
    // 1000 per second is about 16.7 per step, far more than the distance of 1, so the aim stops at
    // the stick's position.
    EXPECT_NEAR(controls->aimX, 1.0f, 1e-4f);
    EXPECT_EQ(controls->aimMode, ControllerAimMode::ATTACHED_AIM | ControllerAimMode::ATTACHED_MOVEMENT);

    // Released: the aim drifts back at 0.5 per second.
    PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    GameStep();
    EXPECT_FALSE(controls->interaction);
    // At 60 steps per second the aim loses 0.5 / 60, about 0.0083, per step. The second step below
    // doubles that, so the drift goes on from the last aim.
    EXPECT_NEAR(controls->aimX, 1.0f - 0.5f / 60.0f, 1e-4f);
    GameStep();
    EXPECT_NEAR(controls->aimX, 1.0f - 1.0f / 60.0f, 1e-4f);
}

TEST_F(ControlsTest, TheCreatureStartingAnImpersonationWithoutAimLooksSlightlyUp)
{
    const SDL_JoystickID pad = AttachPad("Pad");
    input->SetTypeUsed(InputType::GAMEPAD);
    PadButton(pad, SDL_CONTROLLER_BUTTON_Y, true);
    GameStep();
    ASSERT_TRUE(controls->impersonation);
    EXPECT_EQ(controls->aimX, 0.0f);
    EXPECT_EQ(controls->aimY, -0.1f);
    // Only on the press, and never over an aim of its own.
    GameStep();
    // Y is still held, but impersonation is judged on the press.
    EXPECT_FALSE(controls->impersonation);
    // A drift of 0.5 per second would have left about −0.092 here. The exact 0 shows that the
    // upward tilt lasts for the step of the press alone.
    EXPECT_EQ(controls->aimY, 0.0f);
    // Y must be seen released before it can count as a new press, and the step in between lets the
    // stick build up an aim first.
    PadButton(pad, SDL_CONTROLLER_BUTTON_Y, false);
    PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 1.0f);
    GameStep();
    PadButton(pad, SDL_CONTROLLER_BUTTON_Y, true);
    GameStep();
    ASSERT_TRUE(controls->impersonation);
    EXPECT_NE(controls->aimX, 0.0f);
    EXPECT_EQ(controls->aimY, 0.0f);
}

TEST_F(ControlsTest, AHumanMovesNoFasterDiagonallyAndKeepsFacingItsSide)
{
    controls->SwitchToVariant(ControlsVariant::IMPERSONATION);
    input->SetTypeUsed(InputType::KEYBOARD_AND_MOUSE);
    Key(SDLK_a, true);
    Key(SDLK_d, true);
    GameStep();
    // Left and right together cancel out, so the human stands still with both keys held.
    EXPECT_EQ(controls->x, 0.0f);
    EXPECT_FALSE(controls->isMoving);
    Key(SDLK_a, false);
    Key(SDLK_w, true);
    Key(SDLK_LSHIFT, true);
    GameStep();
    // Right and up give (1, −1) with length √2; scaled back to length 1, each part is about 0.707.
    EXPECT_NEAR(controls->x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(controls->y, -std::sqrt(0.5f), 1e-6f);
    EXPECT_TRUE(controls->isRunning);
    EXPECT_EQ(controls->aimMode, ControllerAimMode::ATTACHED_MOVEMENT);
    // The keys go up before the pad takes over, so that the walking below comes from the stick
    // alone.
    Key(SDLK_w, false);
    Key(SDLK_d, false);
    Key(SDLK_LSHIFT, false);

    const SDL_JoystickID pad = AttachPad("Pad");
    input->SetTypeUsed(InputType::GAMEPAD);
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.8f);
    GameStep();
    // Walking is all or nothing on each axis: 0.8 on the stick gives the full 1.
    EXPECT_EQ(controls->x, 1.0f);
    // Without the aim stick the aim sits 0.2 to the side the human walks, and isDefaultAim says
    // that the player did not choose it.
    EXPECT_EQ(controls->aimX, 0.2f);
    EXPECT_EQ(controls->aimY, 0.0f);
    EXPECT_TRUE(controls->isDefaultAim);
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    GameStep();
    EXPECT_EQ(controls->aimX, 0.2f); // stopped: still facing right
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -0.8f);
    GameStep();
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    GameStep();
    EXPECT_EQ(controls->aimX, -0.2f);
    // The aim stick takes over beyond its small dead band.
    PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY, -0.5f);
    GameStep();
    EXPECT_FALSE(controls->isDefaultAim);
    EXPECT_NEAR(controls->aimY, -0.5f, 1e-4f);
}

TEST_F(ControlsTest, BindingChangesApplyFromTheNextUpdate)
{
    controls->SwitchToVariant(ControlsVariant::IMPERSONATION);
    const SDL_JoystickID pad = AttachPad("Pad");
    // The options menu sets the value and applies it.
    settings->controlsGamepadHumanMoveClimb.SetValue(GameKeyCode::DPadMove);
    // The change is announced by Apply; setting the value alone does not reach the layout.
    EXPECT_FALSE(controls->human.MustRebuild);
    settings->controlsGamepadHumanMoveClimb.Apply();
    EXPECT_TRUE(controls->human.MustRebuild);
    PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    GameStep(); // polled with the old tree, rebuilt in the update
    EXPECT_FALSE(controls->human.MustRebuild);
    // This is the first step polled with the new binding, so the held direction shows up now.
    GameStep();
    EXPECT_EQ(controls->x, 1.0f);
    PadButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false);
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.8f); // the left stick no longer walks
    GameStep();
    EXPECT_EQ(controls->x, 0.0f);

    ASSERT_TRUE(settings->SetSetting("controls_gamepad_human_move_climb", "RightStickMove"));
    // SetSetting applies the value as well, so this one step is enough to rebuild the layout
    // before the stick moves.
    GameStep();
    PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, -0.8f);
    GameStep();
    EXPECT_EQ(controls->x, -1.0f);

    // A changed key binding of the creature, from its settings text.
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    PadAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX, 0.0f);
    controls->SwitchToVariant(ControlsVariant::MONSTER);
    input->SetTypeUsed(InputType::KEYBOARD_AND_MOUSE);
    ASSERT_TRUE(settings->SetSetting("controls_kb_monster_offensive", "R"));
    Key(SDLK_r, true);
    GameStep();
    // The first step rebuilds and the second polls R. The key was already down before the rebuild,
    // which is enough because the offensive skill is judged while held.
    GameStep();
    EXPECT_TRUE(controls->offensiveAction);
}

TEST_F(ControlsTest, BlockedKeysAndVariantSwitchesLeaveNothingTriggered)
{
    input->SetTypeUsed(InputType::KEYBOARD_AND_MOUSE);
    Key(SDLK_e, true);
    MouseMoveTo(460, 300);
    MouseButton(SDL_BUTTON_LEFT, true);
    GameStep();
    ASSERT_TRUE(controls->offensiveAction);
    ASSERT_TRUE(controls->isMoving);
    const float aimX = controls->aimX;

    // Set by hand to show that blocking clears movement and actions but keeps the sneaking state,
    // just as it keeps the aim.
    controls->isSneaking = true;
    controls->blockNonMenuKeys = true;
    GameStep();
    EXPECT_FALSE(controls->offensiveAction);
    EXPECT_FALSE(controls->isMoving);
    EXPECT_EQ(controls->x, 0.0f);
    EXPECT_TRUE(controls->isSneaking);
    EXPECT_EQ(controls->aimX, aimX);
    EXPECT_FALSE(controls->isActive);
    controls->blockNonMenuKeys = false;

    // The keys were never released, so one step after the block ends the held action is triggered
    // again.
    GameStep();
    ASSERT_TRUE(controls->monster.offensive.IsTriggered());
    controls->SwitchToVariant(ControlsVariant::IMPERSONATION);
    // Checked without another step: the switch itself must clear the layout it leaves, or the
    // action would stay triggered while nobody polls it.
    EXPECT_FALSE(controls->monster.offensive.IsTriggered());
    EXPECT_EQ(controls->monster.move.Axis2D(), Vector2());
    EXPECT_EQ(controls->Player(), &controls->human);
    controls->SwitchToVariant(ControlsVariant::NONE);
    EXPECT_EQ(controls->Player(), nullptr);
    // Player() is null for this variant, so the step has to get through without a layout.
    GameStep(); // nothing to poll or fill
}
