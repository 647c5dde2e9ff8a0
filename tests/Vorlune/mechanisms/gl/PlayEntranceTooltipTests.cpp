// The terminal room played through the real game: the creature starts inside the hint circle
// and the HUD shows its text with the interaction key's glyph (the picture differs where the
// line is drawn against a run with the hint switched off); Escape opens the pause menu at the
// next step, the level stands still while it is shown, and a second press closes it.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "engine/ui/UIManager.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/ingamemenu/InGameMenuManager.h"
#include "gameplay/objects/mechanisms/SequenceEntrance.h"
#include "gameplay/objects/mechanisms/TooltipTrigger.h"
#include "gameplay/objects/player/HUD.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorld.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;

// Null both when no system is running and when the running one is not a GameWorld, so callers test
// a single pointer.
Zividuz::Gameplay::GameWorld* World(EngineSystem& host)
{
    return dynamic_cast<Zividuz::Gameplay::GameWorld*>(host.CurrentSystem());
}

// Null when the level has no object of that name or the object is of another type. The default
// name is the hint that both runs of the first test watch.
Objects::TooltipTrigger* Hint(EngineSystem& host, const char* name = "terminal_hint")
{
    Zividuz::Gameplay::GameWorld* world = World(host);
    Zividuz::Scene::Level* level = world ? world->Level() : nullptr;
    return level ? dynamic_cast<Objects::TooltipTrigger*>(level->FindObject(name)) : nullptr;
}

// Walks from the world to its level, its players and their manager, and gives null at the first
// link that is missing.
Objects::PlayerManager* Players(EngineSystem& host)
{
    Zividuz::Gameplay::GameWorld* world = World(host);
    auto* creatures = world && world->Level()
                          ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(world->Level()->Players())
                          : nullptr;
    return creatures ? creatures->ManagerIfAny() : nullptr;
}

// One step's readings. When found is false the other fields were not read and hold their defaults.
struct Seen {
    bool found = false;
    bool shown = false;
    bool glyph = false;
    bool menu = false;
    bool interfaceOpen = false;
    uint64_t hash = 0;
};

// The picture is taken before Escape is pressed, so the menu cannot be in it. The end leaves 30
// steps after the second press for play to resume.
constexpr uint64_t lookStep = 150, openStep = 160, closeStep = 200, endStep = 230;

// One run of the room with a record for every step. With hintOn false the first hint is kept
// switched off. Without the menu the run stops just after the picture is taken. The run's result
// goes out through played because the records are the return value.
std::map<uint64_t, Seen> Play(bool hintOn, TestSupport::PlayResult& played, bool withMenu)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "entrance_tooltip"};
    run.worldModes = true;
    // Escape goes down at step 160 and is let go one step later; the next wait is 200 - 160 - 1 =
    // 39 steps, which puts the second press at step 200.
    if (withMenu)
        run.script = "wait " + std::to_string(openStep) + "\nkey down Escape\nwait 1\nkey up Escape\nwait " +
                     std::to_string(closeStep - openStep - 1) + "\nkey down Escape\nwait 1\nkey up Escape\n";
    run.capture = {lookStep};
    std::map<uint64_t, Seen> seen;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Seen s;
        Objects::TooltipTrigger* hint = Hint(host);
        Objects::PlayerManager* players = Players(host);
        s.found = hint && players && players->hud && Hint(host, "sequence_hint");
        // The step is recorded even then, so that at() finds an entry and the test fails on found
        // instead of throwing.
        if (!s.found) {
            seen[step] = s;
            return;
        }
        // Repeated on each step where the state is on, and done before the reading below.
        if (!hintOn && hint->State()->IsOn())
            hint->State()->SetState(0);
        // A visible tooltip is not enough: it must be this hint's own message object, compared by
        // address, since the room has a second hint.
        s.shown = players->hud->IsTooltipShown() && players->hud->GlyphedTooltip() == hint->Message();
        if (const auto* text = hint->Message())
            for (const auto& part : text->Parts())
                s.glyph |= !part.isText;
        auto* menu = dynamic_cast<Objects::InGameMenu::InGameMenuManager*>(World(host)->InGameMenu());
        s.menu = menu && menu->IsActive();
        s.interfaceOpen = host.Interface() && host.Interface()->States() != nullptr;
        s.hash = World(host)->StateHash().value_or(0);
        seen[step] = s;
    };
    played = run.Play(withMenu ? endStep : lookStep + 1);
    return seen;
}

} // namespace

TEST(PlayEntranceTooltip, TheHintAtTheStartShowsItsTextWithTheInteractKeyAndTheMenuPausesTheLevel)
{
    TestSupport::PlayResult on, off;
    const std::map<uint64_t, Seen> seen = Play(true, on, true);
    const std::map<uint64_t, Seen> dark = Play(false, off, false);
    for (const auto* log : {&on.log, &off.log})
        EXPECT_EQ(log->find("ERROR"), std::string::npos) << *log;
    ASSERT_TRUE(seen.at(lookStep).found);
    EXPECT_TRUE(seen.at(lookStep).shown);
    EXPECT_TRUE(seen.at(lookStep).glyph) << "[[controls:interact]] became the key's glyph";
    EXPECT_FALSE(dark.at(lookStep).shown);
    // The tooltip line above the bottom of the low-resolution picture.
    const auto& a = on.Frame(lookStep).lowRes;
    const auto& b = off.Frame(lookStep).lowRes;
    ASSERT_GT(a.width, 0);
    // The middle half of the width, 24 rows high, starting 56 rows above the bottom. For a picture
    // of 640 by 360 the four numbers are 160, 304, 320 and 24.
    const TestSupport::Region line{a.width / 4, a.height - 56, a.width / 2, 24};
    EXPECT_GT(TestSupport::Changed(a, b, line), 20);

    // Escape: the menu at the next step, the level standing still, and closed by the second press.
    uint64_t opened = 0;
    // Takes the first step at which the menu is active. Zero can stand for "not opened" because
    // the search starts at step 160.
    for (uint64_t step = openStep; step < closeStep && !opened; ++step)
        if (seen.at(step).menu)
            opened = step;
    ASSERT_NE(opened, 0u);
    EXPECT_LE(opened, openStep + 3);
    EXPECT_TRUE(seen.at(opened).interfaceOpen);
    // With the menu open by step 163, both hashes are taken by step 183, before the second press.
    EXPECT_EQ(seen.at(opened + 10).hash, seen.at(opened + 20).hash);
    EXPECT_FALSE(seen.at(opened + 10).shown) << "the hint is not refreshed while the level stands still";
    EXPECT_TRUE(seen.at(closeStep - 1).menu);
    EXPECT_FALSE(seen.at(closeStep + 5).menu);
    EXPECT_FALSE(seen.at(closeStep + 5).interfaceOpen);
    EXPECT_TRUE(seen.at(closeStep + 10).shown) << "play resumes";
}

TEST(PlayEntranceTooltip, SpaceAtTheTerminalClosesItsShellAroundTheCreature)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "entrance_tooltip"};
    run.worldModes = true;
    run.script = "wait 150\nkey down Space\nwait 3\nkey up Space\n";
    // The -1 defaults lie outside the expected values, so an unread field cannot pass for a
    // key-frame or an output of 0 or 1. The state defaults to OPENED, which is why found is
    // asserted before it.
    struct Entry {
        bool found = false;
        Objects::SequenceEntranceAnimationState state = Objects::SequenceEntranceAnimationState::OPENED;
        bool squeezing = false;
        int32_t keyFrame = -1;
        float closedOutput = -1;
    };
    std::map<uint64_t, Entry> seen;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Entry e;
        Zividuz::Gameplay::GameWorld* world = World(host);
        Zividuz::Scene::Level* level = world ? world->Level() : nullptr;
        auto* terminal = level ? dynamic_cast<Objects::SequenceEntrance*>(level->FindObject("terminal")) : nullptr;
        e.found = terminal != nullptr;
        if (terminal) {
            e.state = terminal->GetAnimationState();
            e.squeezing = terminal->SqueezingCreature() != nullptr;
            e.keyFrame = terminal->ActiveAnimation() ? terminal->ActiveAnimation()->currentState : -1;
            e.closedOutput = terminal->State()->Value();
            // Checked within the callback, so the screen must stay the same at each step where the
            // terminal is found.
            EXPECT_EQ(terminal->Screen(), Objects::SequenceEntranceScreen::SEQUENCE1);
        }
        seen[step] = e;
    };
    const TestSupport::PlayResult played = run.Play(300);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    ASSERT_TRUE(seen.at(140).found);
    EXPECT_EQ(seen.at(140).state, Objects::SequenceEntranceAnimationState::OPENED);
    EXPECT_EQ(seen.at(140).closedOutput, 0.0f);
    EXPECT_EQ(seen.at(160).state, Objects::SequenceEntranceAnimationState::CLOSED);
    EXPECT_TRUE(seen.at(160).squeezing);
    EXPECT_EQ(seen.at(160).closedOutput, 1.0f);
    // Its first key-frame holds the open pose for 2 s of drawn frames.
    EXPECT_EQ(seen.at(200).keyFrame, 0);
    // At sixty steps a second 2 s are 120 steps. A shell that closes between steps 150 and 160 is
    // still on its first key-frame at 200 and past it by about 280.
    EXPECT_EQ(seen.at(299).keyFrame, 1);
}
