/*
 * Checks how key combinations are stored and compared, and how a scheme turns them into triggered
 * actions. The fixture tests build a KeyCombinationScheme from a list of actions, inject key or
 * pad events and call PollStep, which samples the input and then evaluates the actions. Bindings
 * share nodes and states within a scheme, and the codes they read are reference-counted in the
 * manager across schemes. What triggers therefore depends on the other bindings in the list, their
 * order and the device family in use.
 */
#include "InputTestSupport.h"

#include "engine/input/combinations/KeyCombinationEntryVariants.h"
#include "engine/input/combinations/KeyCombinationScheme.h"
#include "graphics/glyphs/IGlyphedText.h"

#include <string>

using namespace Zividuz::Engine;
using namespace InputTesting;

namespace {

using KC = GameKeyCode;
constexpr InputType KBM = InputType::KEYBOARD_AND_MOUSE;
constexpr InputType PAD = InputType::GAMEPAD;

// Taking a KeyCombinationValue lets callers pass either one code or a braced pair, since both
// convert implicitly.
KeyCombinationEntry Kb(KeyCombinationValue keys, KeyPollMode mode) { return {KBM, keys, mode}; }

// Brackets mark what arrived as a key code, so a test can tell it from plain text such as the " +
// " between two keys.
struct TextLine final : IGlyphedText {
    std::string text;
    void Append(GameKeyCode code) override { text += "[" + std::string(GameKeyCodes::ToName(code)) + "]"; }
    void Append(std::string_view t) override { text += t; }
};

class KeyCombinationTest : public InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        scheme = std::make_unique<KeyCombinationScheme>(*manager);
        // Gives each test a known starting family, because entries of the other family do not feed
        // an action's value.
        input->SetTypeUsed(KBM);
    }
    void TearDown() override
    {
        // The scheme releases its codes in the manager when it is destroyed, so it must go before
        // the base fixture destroys the manager.
        scheme.reset();
        InputFixture::TearDown();
    }
    void Build(std::initializer_list<KeyCombinationEntryVariants*> actions)
    {
        // The vector is gone after this call, but the actions are updated through these pointers
        // on later polls, so they must outlive the polling.
        std::vector<KeyCombinationEntryVariants*> list(actions);
        scheme->Build(list);
    }
    void PollStep()
    {
        // Step has to come first: Poll evaluates the key states that the manager refreshed in it.
        Step();
        scheme->Poll();
    }

    std::unique_ptr<KeyCombinationScheme> scheme;
};

} // namespace

TEST(KeyCombinationValue, BuildsEqualsAndHashesByItsMeaningfulKeys)
{
    // None as the first key makes the whole value empty, even though A follows it.
    EXPECT_EQ(KeyCombinationValue(KC::None, KC::A).count, 0);
    EXPECT_EQ(KeyCombinationValue(KC::A).count, 1);
    EXPECT_EQ(KeyCombinationValue(KC::A, KC::B).count, 2);
    const KeyCombinationValue grown(KeyCombinationValue(KC::A), KC::B);
    EXPECT_EQ(grown, KeyCombinationValue(KC::A, KC::B));
    EXPECT_EQ(KeyCombinationValue(grown, KC::C), grown); // full: unchanged
    EXPECT_EQ(KeyCombinationValue(KeyCombinationValue(), KC::C), KeyCombinationValue(KC::C));
    const GameKeyCode codes[] = {KC::Q, KC::W, KC::E};
    // Two keys are the limit, so the third code, E, is dropped.
    EXPECT_EQ(KeyCombinationValue(codes, 3), KeyCombinationValue(KC::Q, KC::W));
    EXPECT_EQ(KeyCombinationValue(codes, 1), KeyCombinationValue(KC::Q));
    // The count of 2 is cut to the span's length of 1, so W is not read.
    EXPECT_EQ(KeyCombinationValue(std::span(codes, 1), 2), KeyCombinationValue(KC::Q));
    EXPECT_EQ(grown[0], KC::A);
    EXPECT_EQ(grown[1], KC::B);
    // An index past the count gives None.
    EXPECT_EQ(grown[2], KC::None);
    EXPECT_TRUE(grown.Contains(KC::B));

    // Keys past the count do not matter, for equality, hash and lookup.
    KeyCombinationValue stale(KC::A);
    // Writing the field directly leaves count at 1, so Z sits in the second place without being
    // part of the value.
    stale.key1 = KC::Z;
    EXPECT_EQ(stale, KeyCombinationValue(KC::A));
    EXPECT_EQ(stale.GetHashCode(), KeyCombinationValue(KC::A).GetHashCode());
    EXPECT_FALSE(stale.Contains(KC::Z));
    // The order of the keys is significant, because the last one is the key whose press is judged.
    EXPECT_NE(KeyCombinationValue(KC::A, KC::B), KeyCombinationValue(KC::B, KC::A));

    TextLine line;
    KeyCombinationValue(KC::LeftShift, KC::E).AppendToGlyphedString(line);
    EXPECT_EQ(line.text, "[LeftShift] + [E]");
}

TEST_F(KeyCombinationTest, ALongerCombinationClaimsItsLastKey)
{
    KeyCombinationEntryVariants ctrlA{Kb({KC::LeftControl, KC::A}, KeyPollMode::IS_DOWN)};
    KeyCombinationEntryVariants a{Kb(KC::A, KeyPollMode::IS_DOWN)};
    Build({&a, &ctrlA});

    Key(SDLK_LCTRL, true);
    PollStep();
    Key(SDLK_a, true);
    PollStep();
    // LeftControl was already held when A went down, so the press of A goes to the longer binding
    // and the plain one is suppressed.
    EXPECT_TRUE(ctrlA.IsTriggered());
    EXPECT_FALSE(a.IsTriggered());
    Key(SDLK_LCTRL, false);
    Key(SDLK_a, false);
    PollStep();

    Key(SDLK_a, true);
    PollStep();
    EXPECT_FALSE(ctrlA.IsTriggered());
    EXPECT_TRUE(a.IsTriggered());
    // LeftControl a step later: the transition is judged on A, which Ctrl+A now claims.
    Key(SDLK_LCTRL, true);
    PollStep();
    // A went down one step earlier and gives no new transition now, so pressing the keys in the
    // wrong order triggers neither binding.
    EXPECT_FALSE(ctrlA.IsTriggered());
    EXPECT_FALSE(a.IsTriggered());
}

TEST_F(KeyCombinationTest, TheFirstKeyOfAHeldCombinationStillTriggersItsOwnBinding)
{
    KeyCombinationEntryVariants ctrl{Kb(KC::LeftControl, KeyPollMode::IS_PRESSED)};
    KeyCombinationEntryVariants ctrlA{Kb({KC::LeftControl, KC::A}, KeyPollMode::IS_PRESSED)};
    KeyCombinationEntryVariants shiftA{Kb({KC::LeftShift, KC::A}, KeyPollMode::IS_PRESSED)};
    Build({&ctrl, &ctrlA, &shiftA});
    Key(SDLK_LCTRL, true);
    Key(SDLK_a, true);
    PollStep();
    // LeftControl is the first key of ctrlA, not its last, so it is not claimed and its own
    // binding stays active.
    EXPECT_TRUE(ctrl.IsTriggered());
    EXPECT_TRUE(ctrlA.IsTriggered());
    // Two-key combinations ending in the same key share its state.
    EXPECT_TRUE(shiftA.IsTriggered());
}

TEST_F(KeyCombinationTest, BindingsOfOneKeyShareTheFirstBuiltPollMode)
{
    KeyCombinationEntryVariants jump{Kb(KC::Space, KeyPollMode::IS_DOWN)};
    KeyCombinationEntryVariants hold{Kb(KC::Space, KeyPollMode::IS_PRESSED)};
    // Entries are gathered as a stack: the last action's are built first.
    Build({&jump, &hold});
    EXPECT_EQ(scheme->StateCount(), 1u);
    EXPECT_EQ(jump.entries[0].state, hold.entries[0].state);
    // hold is last in the list and so is built first; its IS_PRESSED becomes the mode of the
    // shared state and jump's IS_DOWN is not used.
    EXPECT_EQ(jump.entries[0].state->PollMode(), KeyPollMode::IS_PRESSED);
    Key(SDLK_SPACE, true);
    // With IS_DOWN only the first of these steps would trigger; all three passing shows that jump
    // really follows the shared mode.
    for (int i = 0; i < 3; ++i) {
        PollStep();
        EXPECT_TRUE(jump.IsTriggered()) << i;
        EXPECT_TRUE(hold.IsTriggered()) << i;
    }
}

// A pad plugged in takes over the glyphs and bindings only once it is used.
TEST_F(KeyCombinationTest, APadIsInUseOnceItTriggersAnAction)
{
    KeyCombinationEntryVariants jump{Kb(KC::Space, KeyPollMode::IS_DOWN), {PAD, KC::PadA, KeyPollMode::IS_DOWN}};
    Build({&jump});
    const SDL_JoystickID pad = AttachPad("Pad");
    PollStep();
    EXPECT_EQ(input->UsedInputType(), KBM) << "a pad plugged in is not yet in use";
    PadButton(pad, SDL_CONTROLLER_BUTTON_A, true);
    PollStep();
    // The pad entry may trigger although keyboard and mouse are in use, and this trigger is what
    // switches the family.
    EXPECT_TRUE(jump.IsTriggered());
    EXPECT_EQ(input->UsedInputType(), PAD);
}

TEST_F(KeyCombinationTest, OnlyTheDeviceFamilyInUseFeedsAnAction)
{
    KeyCombinationEntryVariants fire{Kb(KC::Space, KeyPollMode::IS_UP), {PAD, KC::RightTrigger, KeyPollMode::IS_UP}};
    KeyCombinationEntryVariants move{Kb(KC::D, KeyPollMode::IS_PRESSED), {PAD, KC::LeftStickMove, KeyPollMode::IS_PRESSED}};
    Build({&fire, &move});
    const SDL_JoystickID pad = AttachPad("Pad");
    PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.5f);
    // Makes the keyboard the idle family, so the space bar below starts from the side that is not
    // in use.
    input->SetTypeUsed(PAD);

    Key(SDLK_SPACE, true);
    PollStep();
    EXPECT_FALSE(fire.IsTriggered());
    EXPECT_EQ(fire.Value(), 0.0f); // held, but the keyboard is not in use
    // The stick value passed through a 16-bit integer as 16383, about 0.49998, hence the
    // tolerance.
    EXPECT_NEAR(move.Axis2D().X, 0.5f, 1e-4f);
    PollStep();
    EXPECT_FALSE(fire.IsTriggered());

    // Released: IS_UP triggers in the first step that reads it so, and switches the family
    // for the actions updated in the same step.
    Key(SDLK_SPACE, false);
    PollStep();
    EXPECT_TRUE(fire.IsTriggered());
    EXPECT_EQ(input->UsedInputType(), KBM);
    EXPECT_EQ(move.Axis2D().X, 0.0f); // the stick's entry no longer counts
    // The key stays up, but IS_UP holds for the one step of the release only.
    PollStep();
    EXPECT_FALSE(fire.IsTriggered());

    Key(SDLK_d, true);
    PollStep();
    EXPECT_EQ(move.Value(), 1.0f);
    EXPECT_TRUE(move.IsTriggered());
}

TEST_F(KeyCombinationTest, EachCodeIsReadOnceAndFreedWithItsLastHolder)
{
    KeyCombinationEntryVariants one{Kb({KC::LeftControl, KC::A}, KeyPollMode::IS_DOWN)};
    KeyCombinationEntryVariants two{Kb(KC::A, KeyPollMode::IS_DOWN), Kb(KC::LeftControl, KeyPollMode::IS_DOWN)};
    Build({&one, &two});
    // Root None; nodes Ctrl@0, A@1, A@0 (Ctrl@0 shared); states at A@1, A@0, Ctrl@0.
    EXPECT_EQ(scheme->NodeCount(), 3u);
    EXPECT_EQ(scheme->StateCount(), 3u);
    // A is held by two nodes and two states, at positions 1 and 0, which makes 4. LeftControl has
    // one node and one state, and None is held by the root.
    EXPECT_EQ(manager->RefCount(KC::A), 4);
    EXPECT_EQ(manager->RefCount(KC::LeftControl), 2);
    EXPECT_EQ(manager->RefCount(KC::None), 1);

    KeyCombinationScheme other(*manager);
    KeyCombinationEntryVariants three{Kb(KC::A, KeyPollMode::IS_PRESSED)};
    std::vector<KeyCombinationEntryVariants*> list{&three};
    other.Build(list);
    EXPECT_EQ(manager->RawStateCount(), 3u); // None, A, LeftControl: shared across schemes
    Key(SDLK_a, true);
    // A single Step serves both polls, so the two schemes judge the same sample; another Step in
    // between would turn the fresh press of A into a held key.
    Step();
    scheme->Poll();
    other.Poll();
    EXPECT_TRUE(two.IsTriggered());
    EXPECT_TRUE(three.IsTriggered());

    // Rebuilding with fewer bindings releases what the old tree held.
    Build({&one});
    EXPECT_EQ(manager->RefCount(KC::A), 4); // two in each scheme
    EXPECT_EQ(scheme->NodeCount(), 2u);
    // Only the node at position 0 still holds LeftControl: its own state went away with the
    // binding in two.
    EXPECT_EQ(manager->RefCount(KC::LeftControl), 1);
    // An empty build drops the binding but keeps the root, which is why None is still read at the
    // end.
    other.Build({});
    scheme.reset();
    EXPECT_EQ(manager->RefCount(KC::A), 0);
    EXPECT_EQ(manager->RawStateCount(), 1u); // the other scheme's root
}

TEST_F(KeyCombinationTest, AnEmptyBindingReadsNothingAndResetClearsTheActions)
{
    KeyCombinationEntryVariants act{Kb(KC::A, KeyPollMode::IS_PRESSED)};
    Build({&act});
    Key(SDLK_a, true);
    PollStep();
    EXPECT_TRUE(act.IsTriggered());
    scheme->Reset();
    // A is still held here, so the cleared result comes from Reset and would last only until the
    // next poll.
    EXPECT_FALSE(act.IsTriggered());
    EXPECT_EQ(act.Value(), 0.0f);

    act.entries[0].combination = {};
    Build({&act});
    // An empty combination gets no state at all, so code that follows this pointer must expect
    // null.
    EXPECT_EQ(act.entries[0].state, nullptr);
    PollStep();
    EXPECT_FALSE(act.IsTriggered());
}

// Needs no fixture: the text comes from the entries alone, without a scheme or any input.
TEST(KeyCombinationEntryVariants, ShowsTheBindingOfTheAskedFamily)
{
    KeyCombinationEntryVariants act{Kb({KC::LeftShift, KC::E}, KeyPollMode::IS_DOWN), {PAD, KC::PadY, KeyPollMode::IS_DOWN}};
    TextLine kb, pad, none;
    act.GetCodeToGlyphedString(kb, false);
    act.GetCodeToGlyphedString(pad, true);
    // No entry belongs to NONE, so nothing is appended.
    act.GetCodeToGlyphedString(none, InputType::NONE);
    EXPECT_EQ(kb.text, "[LeftShift] + [E]");
    EXPECT_EQ(pad.text, "[PadY]");
    EXPECT_EQ(none.text, "");
}
