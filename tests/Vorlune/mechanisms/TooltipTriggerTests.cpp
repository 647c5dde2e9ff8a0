// Tooltip triggers in the headless creature room: the texts they build from their tokens, the
// circle that shows the hint while the player is inside it, the circuit-only hint, the
// countdown that switches a trigger off after use, and the record.
#include "PortalLaserWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "engine/localization/LocToken.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "gameplay/objects/mechanisms/TooltipTrigger.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "physics/CollisionMask.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace MechanismTesting;
using Objects::TooltipTrigger;
using Zividuz::Physics::CollisionMask;
namespace Saves = Zividuz::Saves;
namespace Logic = Zividuz::Gameplay::Logic;

namespace {

// Gives the built strings a font and nothing else: no key has a button glyph and the physics frame
// stays at 0. It keeps the font's address, so the font has to outlive it.
struct Glyphs final : Engine::IGlyphedStringHost {
    explicit Glyphs(const Framework::SpriteFont& font) : font(&font) {}
    const Framework::SpriteFont* DefaultFont() const override { return font; }
    const Zividuz::Engine::ButtonGlyphDefinition* GetButtonGlyph(Zividuz::Engine::GameKeyCode) const override
    {
        return nullptr;
    }
    uint64_t CurrentPhysicsFrame() const override { return 0; }
    const Framework::SpriteFont* font;
};

// Stands between the triggers and the room. What a trigger asks about input and player is answered
// from plain fields that a test flips between steps, and what it does in return is kept in
// `lookups` and `shown`.
struct TooltipWorld : PortalLaserWorld {
    TooltipWorld(CreatureWorld& w) : PortalLaserWorld(w), glyphs(w.regularFont) {}
    bool IsGamepadInput() override { return gamepad; }
    int32_t GamepadVendor() override { return vendor; }
    Engine::IGlyphedStringHost* GlyphHost() override { return &glyphs; }
    const Framework::SpriteFont* DefaultFont() override { return &world->regularFont; }
    std::string TokenText(const Engine::LocToken& token) override
    {
        ++lookups;
        // The token doubles as its own text, so a hint reads exactly as the string handed to
        // `Make`, less its placeholders and line feeds.
        return token.token;
    }
    // `playerAway` stands for the creature having left the circle.
    bool IsPlayer(const Engine::GameObject* object) override
    {
        // The flag overrides the real answer, so a touch can end from one step to the next without
        // moving the creature out of the circle.
        return !playerAway && world->Players().IsPlayer(object);
    }
    bool AreCreatureControls() override { return creatureControls; }
    void ShowTooltip(const Engine::GlyphedString& text, float seconds) override
    {
        // Keeps the address, not the text, so tests can tell which of a trigger's strings was
        // shown even when two of them read the same. An entry is good only as long as the trigger
        // keeps that string.
        shown.push_back(&text);
        // Checked on each call, so a hint asked for with another duration fails whichever test is
        // running.
        EXPECT_EQ(seconds, 0.1f);
    }

    Glyphs glyphs;
    bool gamepad = false;
    int32_t vendor = 0;
    bool creatureControls = true;
    bool playerAway = false;
    int lookups = 0;
    std::vector<const Engine::GlyphedString*> shown;
};

// The plain text of a built string, a glyph part as "[]".
std::string Plain(const Engine::GlyphedString* text)
{
    std::string out;
    if (!text)
        return "(none)";
    // A line feed leaves no trace here: "Two\nlines" comes out as "Twolines". A line break
    // therefore has to be checked through the measured height.
    for (const auto& part : text->Parts())
        out += part.isText ? part.text : "[]";
    return out;
}

// The triggers are declared after `tips`, so they are destroyed before the world they were
// initialized with.
struct Tooltips : PortalLaserRoom {
    TooltipWorld tips{world};
    std::vector<Engine::Owned<TooltipTrigger>> triggers;

    // The defaults give a circle that is on, stays on after use and looks for the creature. With
    // `physics` false the trigger gets no body at all, and position and radius no longer matter.
    // Tests hold on to the returned reference across later calls, so the triggers must not be
    // stored by value in the vector.
    TooltipTrigger& Make(Vector2 at, int32_t radius, bool physics = true, float initState = 1, bool disable = false,
                         bool impersonation = false, const std::string& kb = "hint_keyboard",
                         const std::string& pad = "hint_pad")
    {
        triggers.push_back(Engine::MakeOwned<TooltipTrigger>());
        return triggers.back()->Initialize(tips, at, radius, Engine::LocToken::CreateLiteral(kb),
                                           Engine::LocToken::CreateLiteral(pad), physics, initState, disable,
                                           impersonation);
    }
    // Moves the room first and updates the triggers afterwards, so each Update sees the contacts
    // of the step just made. One call with n = 1 is one Update per trigger, which the countdown
    // test relies on when it counts.
    void StepAll(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            for (auto& t : triggers)
                t->Update();
        }
    }
};

} // namespace

TEST(TooltipTriggerPattern, MatchesControlsPlaceholdersOfLettersAndDigitsOnly)
{
    struct Case {
        const char* text;
        std::vector<std::string> names;
    };
    // The third text has an empty name, a space, a dash and a misspelt prefix, and none of them
    // counts. In the fourth a surplus bracket is skipped, so the first match starts at position 1,
    // and a broken opening does not swallow the good placeholder that follows it.
    const Case cases[] = {
        {"Press [[controls:interact]] to enter", {"interact"}},
        {"[[controls:a1]][[controls:B2]]", {"a1", "B2"}},
        {"[[controls:]] [[controls:with space]] [[controls:dash-1]] [[control:grab]]", {}},
        {"[[[controls:x]]] [[controls:[[controls:y]]", {"x", "y"}},
        {"no placeholder", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names;
        for (const auto& found : TooltipTrigger::FindPlaceholders(c.text)) {
            names.push_back(found.name);
            // Position and length cover the brackets too, since the whole span gets cut out of the
            // text. For "Press [[controls:interact]] to enter" that is position 6 and length 11 +
            // 8 + 2 = 21.
            EXPECT_EQ(std::string_view(c.text).substr(found.position, found.length), "[[controls:" + found.name + "]]");
        }
        EXPECT_EQ(names, c.names) << c.text;
    }
}

TEST_F(Tooltips, TextsWithoutPlaceholdersAreCopiedIntoAllFourAndUnknownControlsAreDropped)
{
    TooltipTrigger& plain = Make(Vector2(100, 100), 20, true, 1, false, false, "Two\nlines", "Two\nlines");
    // The first argument of `Built` picks gamepad or keyboard, the second the possessed human or
    // the creature.
    for (bool gamepad : {false, true})
        for (bool human : {false, true})
            EXPECT_EQ(Plain(plain.Built(gamepad, human)), "Twolines") << gamepad << human;
    // The line feed starts a second line.
    const TooltipTrigger& single = Make(Vector2(100, 100), 20, true, 1, false, false, "Twolines", "Twolines");
    // Both texts read alike through `Plain`, so the height is what tells them apart.
    EXPECT_GT(plain.Built(false, false)->Measurement().Y, single.Built(false, false)->Measurement().Y);
    // No controls in this world: every placeholder goes, the text around and after them stays.
    TooltipTrigger& placed = Make(Vector2(100, 100), 20, true, 1, false, false, "A [[controls:interact]][[controls:grab]] B",
                                  "[[controls:nothing]]C");
    // Two spaces remain, one from each side of the dropped pair: nothing is trimmed or joined.
    EXPECT_EQ(Plain(placed.Built(false, false)), "A  B");
    EXPECT_EQ(Plain(placed.Built(true, true)), "C");
    // With `gamepad` false the current messages are the keyboard ones: `Message` is the creature's
    // string and `MessageImpersonation` the human's.
    EXPECT_EQ(placed.Message(), placed.Built(false, false));
    EXPECT_EQ(placed.MessageImpersonation(), placed.Built(false, true));
}

TEST_F(Tooltips, TheCircleShowsTheHintWhileThePlayerIsInsideAndOnlyWhileItsStateIsOn)
{
    TooltipTrigger& trigger = Make(creature->CurrentPosition(), 40);
    ASSERT_NE(trigger.Body(), nullptr);
    EXPECT_EQ(trigger.Body()->radius, 40.0f);
    // The circle carries no collision flag of its own and finds the creature through `collideWith`
    // alone.
    EXPECT_EQ(trigger.Body()->collisionFlags, CollisionMask::NONE);
    EXPECT_EQ(trigger.Body()->collideWith, CollisionMask::BIOMASS);
    EXPECT_TRUE(trigger.Body()->IsActive());
    EXPECT_FALSE(trigger.IsTriggered);
    StepAll(3);
    // An assertion that ends the test, because `back()` on an empty vector is undefined.
    ASSERT_FALSE(tips.shown.empty());
    EXPECT_EQ(tips.shown.back(), trigger.Message());
    EXPECT_TRUE(trigger.IsTriggered);
    // The possessed human's variant while the controls drive a human.
    tips.creatureControls = false;
    StepAll(2);
    EXPECT_EQ(tips.shown.back(), trigger.MessageImpersonation());

    // Off: the body leaves the simulation and nothing more is shown.
    trigger.State()->SetState(0);
    StepAll(2);
    EXPECT_FALSE(trigger.Body()->IsActive());
    // Cleared only after the two steps, so a hint shown while the trigger was still going off is
    // not held against it.
    tips.shown.clear();
    StepAll(3);
    EXPECT_TRUE(tips.shown.empty());

    const TooltipTrigger& away = Make(creature->CurrentPosition() + Vector2(300, 0), 20);
    // The last argument makes this a circle for characters. It lies right on the creature, so its
    // silence comes from the collision mask and not from distance. The first trigger is still off
    // and adds nothing to `shown`.
    const TooltipTrigger& character = Make(creature->CurrentPosition(), 40, true, 1, false, true);
    EXPECT_EQ(character.Body()->collideWith, CollisionMask::CHARACTER);
    StepAll(3);
    EXPECT_TRUE(tips.shown.empty()) << "neither the far circle nor the characters' one sees the creature";
    EXPECT_FALSE(away.IsTriggered);
    EXPECT_FALSE(character.IsTriggered);
}

TEST_F(Tooltips, AnInitialStateOfZeroShowsNothingUntilSwitchedOn)
{
    TooltipTrigger& trigger = Make(creature->CurrentPosition(), 40, true, 0);
    // Holds straight after Initialize, before any Update has run.
    EXPECT_FALSE(trigger.Body()->IsActive());
    StepAll(5);
    EXPECT_TRUE(tips.shown.empty());
    trigger.State()->SetState(1);
    StepAll(3);
    EXPECT_TRUE(trigger.Body()->IsActive());
    ASSERT_FALSE(tips.shown.empty());
    EXPECT_TRUE(trigger.IsTriggered);
}

TEST_F(Tooltips, ACircuitOnlyHintShowsTheCreatureTextEveryStepEvenForAPossessedHuman)
{
    // No body is made, so there is no touch to wait for: while the state is on, each Update shows
    // the hint once, and four steps give four entries.
    TooltipTrigger& trigger = Make(Vector2(900, 900), 10, false);
    EXPECT_EQ(trigger.Body(), nullptr);
    tips.creatureControls = false;
    StepAll(4);
    ASSERT_EQ(tips.shown.size(), 4u);
    for (const auto* shown : tips.shown)
        EXPECT_EQ(shown, trigger.Message());
    trigger.State()->SetState(0);
    // Cleared before stepping, so even the first Update after switching off has to stay silent.
    tips.shown.clear();
    StepAll(2);
    EXPECT_TRUE(tips.shown.empty());
}

TEST_F(Tooltips, InputChangesSelectTheGamepadTextsWithinAStepAndANewVendorRebuildsThem)
{
    // A circuit-only trigger shows its hint in each step, so `shown.back()` is the text chosen in
    // the step just made.
    TooltipTrigger& trigger = Make(Vector2(900, 900), 10, false, 1, false, false, "keys", "pad");
    StepAll();
    EXPECT_EQ(Plain(tips.shown.back()), "keys");
    tips.gamepad = true;
    StepAll();
    EXPECT_TRUE(trigger.IsInitializedForGamepad());
    EXPECT_EQ(Plain(tips.shown.back()), "pad");
    // Taken after both inputs have been used once, so the count that follows holds only what later
    // steps look up.
    const int lookups = tips.lookups;
    StepAll(2);
    EXPECT_EQ(tips.lookups, lookups) << "nothing is rebuilt while nothing changes";
    tips.vendor = 2;
    StepAll();
    // The new vendor costs exactly two lookups, and the hint still reads "pad" because the kind of
    // input has not changed.
    EXPECT_EQ(tips.lookups, lookups + 2);
    EXPECT_EQ(Plain(tips.shown.back()), "pad");
}

TEST_F(Tooltips, AfterUseItSwitchesItselfOffOnTheFifthUpdateWithoutATouchAndTheBodyLeavesOnTheNext)
{
    TooltipTrigger& trigger = Make(creature->CurrentPosition(), 40, true, 1, true);
    // Starts at 1, so the 0 checked below can only have come over the connection.
    Logic::Nodes::State& wired = mech.NewState(1);
    trigger.State()->ConnectTo(&wired);
    // Longer than the countdown, so the hint would have gone off by now if a touch did not start
    // the count afresh.
    StepAll(20);
    EXPECT_TRUE(trigger.State()->IsOn()) << "a creature that stays inside keeps the hint on";
    // A touch sets the count to `framesAfterUse` and the same Update takes one off. While the
    // creature stays inside, the value after a step is therefore one below the constant.
    EXPECT_EQ(trigger.CollisionFrames(), TooltipTrigger::framesAfterUse - 1);
    // Without a touch: off on the fifth update.
    tips.playerAway = true;
    int updates = 0;
    // The limit of 20 ends the loop if the trigger never switches off, and the count below then
    // fails.
    while (trigger.State()->IsOn() && updates < 20) {
        StepAll();
        ++updates;
    }
    EXPECT_EQ(updates, TooltipTrigger::framesAfterUse - 1) << "the last touch's own update counted the first";
    EXPECT_EQ(trigger.State()->Value(), 0.0f);
    EXPECT_EQ(wired.Value(), 0.0f) << "the new value is sent";
    EXPECT_TRUE(trigger.Body()->IsActive()) << "it leaves on the following update";
    StepAll();
    EXPECT_FALSE(trigger.Body()->IsActive());
    // On again: the body comes back and the trigger still counts as used.
    trigger.State()->SetState(1);
    StepAll();
    EXPECT_TRUE(trigger.Body()->IsActive());
    // `playerAway` is still set, so this comes from the earlier use and not from a new touch.
    EXPECT_TRUE(trigger.IsTriggered);
}

TEST_F(Tooltips, TheRecordKeepsItsMembersAndFindsItsTokensAgainByTheirTexts)
{
    Saves::DataModelCache cache;
    // Both registrations have to come before the cache is initialized, because it is built from
    // the list of types they fill. The logic types are needed for the trigger's state node.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    TooltipTrigger& trigger = Make(Vector2(120, 80), 22, true, 1, true, false, "interaction_sequence_entrance",
                                   "not_a_token_at_all");
    // Lets the creature's room run before saving; the gamepad step after it makes the saved flag
    // differ from a fresh keyboard trigger.
    StepAll(3);
    tips.gamepad = true;
    StepAll();
    Objects::TooltipTriggerSystem system;
    system.Add(static_cast<Engine::GameObject&>(trigger));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The world is not part of the record, so it is handed over before anything is loaded; the
    // loaded trigger makes its body and texts with it.
    read.Provide<Objects::IMechanismWorld>(&tips);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::TooltipTriggerSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    const TooltipTrigger& t = *back->entities[0];
    EXPECT_EQ(t.Position(), Vector2(120, 80));
    EXPECT_EQ(t.Radius(), 22);
    EXPECT_TRUE(t.IsInitializedForGamepad());
    EXPECT_EQ(t.CollisionFrames(), trigger.CollisionFrames());
    EXPECT_NEAR(t.State()->Value(), 1.0f, 1e-6f);
    EXPECT_EQ(t.MessageForKeyboard().token, "interaction_sequence_entrance");
    // The token was made as a literal, yet it comes back with the index that a lookup by its text
    // gives. A text that is no known token keeps its string and has a negative index.
    EXPECT_EQ(t.MessageForKeyboard().index, Engine::LocToken::Create("interaction_sequence_entrance").index);
    EXPECT_GE(t.MessageForKeyboard().index, 0);
    EXPECT_EQ(t.MessageForGamepad().token, "not_a_token_at_all");
    EXPECT_LT(t.MessageForGamepad().index, 0);
    EXPECT_FALSE(t.IsTriggered) << "not saved";
    ASSERT_NE(t.Body(), nullptr);
    EXPECT_EQ(t.Body()->radius, 22.0f);
    EXPECT_TRUE(t.Body()->IsActive());
    // No Update has run on the loaded trigger: the strings are built by loading, and the saved
    // gamepad flag picks among them.
    EXPECT_EQ(Plain(t.Message()), "not_a_token_at_all");
}
