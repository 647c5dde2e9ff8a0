// Generic interaction spots over the headless creature room: use durations, scale and rotation,
// the animation, defunct and single-use spots, disabling, the possessed human's members, and a
// used spot switched back off by its circuit.
#include "PortalLaserWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/GenericInteraction.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace MechanismTesting;
using Objects::GenericInteraction;
using Objects::GenericInteractionSettings;
using Zividuz::Gameplay::InteractionAnimationType;

namespace {

// Fixture with a creature and spots that can stand right at it. The spots are held through owning
// pointers, so a reference handed out by Make stays good when a later Make grows the vector.
struct Spots : PortalLaserRoom {
    std::vector<Engine::Owned<GenericInteraction>> spots;

    // The base room is set up first because the sprite collections live in its world. Both names
    // get the same sheet, and they are the two that Pull uses as its before and after looks.
    void SetUp() override
    {
        PortalLaserRoom::SetUp();
        for (const char* name : {"Objects/crate_lid_shut", "Objects/crate_lid_open"})
            world.Sprites(name).SetSpriteSheet(&sheet);
    }
    // A complete, enabled spot that each test then bends by a field or two. The description is the
    // one parameter because it decides what is left after a use: with a text the spot can still be
    // examined, while an empty one makes it single-use.
    static GenericInteractionSettings Pull(std::string description = "description_crate_empty")
    {
        GenericInteractionSettings s;
        s.animationType = InteractionAnimationType::PULL;
        s.interaction = "interaction_pull_lid";
        s.description = std::move(description);
        s.spriteBefore = "Objects/crate_lid_shut";
        s.spriteAfter = "Objects/crate_lid_open";
        s.activationSound = "sounds/interaction/crate_lid";
        s.initEnabled = true;
        s.frameDuration = 8;
        s.radius = 16;
        return s;
    }
    // A negative X is the signal for "at the creature", so the default puts the spot where a press
    // can reach it. Tests that must keep the creature out of it pass a position of their own.
    GenericInteraction& Make(const GenericInteractionSettings& s, Vector2 at = Vector2(-1, -1))
    {
        spots.push_back(Engine::MakeOwned<GenericInteraction>());
        return spots.back()->Initialize(devices, at.X < 0 ? creature->CurrentPosition() : at, s);
    }
    // Counts over the whole test and over all its spots, since they share one device world.
    // Expected values are therefore running totals, not the sounds since the last check.
    int Sounds() const
    {
        int n = 0;
        for (const AIShot& shot : devices.plain)
            n += shot.path == "sounds/interaction/crate_lid";
        return n;
    }
    // Presses until the spot takes the press (the creature must be touching it).
    void Use(GenericInteraction& spot)
    {
        // A single press may not be taken, so up to ten are tried, each followed by an update of
        // the spot. A spot already marked as changed gets no press at all. The assertion below
        // leaves only this helper, so the calling test runs on after a failure.
        for (int i = 0; i < 10 && !spot.IsStateChanged(); ++i) {
            Press();
            spot.Update();
        }
        ASSERT_TRUE(spot.IsStateChanged()) << "the creature's press was taken";
    }
};

} // namespace

TEST_F(Spots, AUseLastsAsLongAsTheHumansAnimation)
{
    // The last row casts 42, which none of the named rows has, to pin the fallback: an unknown
    // type lasts 0.5 seconds, just as NO_ANIMATION does.
    const std::vector<std::pair<InteractionAnimationType, float>> table{
        {InteractionAnimationType::OPEN, 0.35f},    {InteractionAnimationType::PICK_UP, 1.5f},
        {InteractionAnimationType::PULL, 3.0f},     {InteractionAnimationType::EXAMINE, 2.0f},
        {InteractionAnimationType::PLACE, 0.5f},    {InteractionAnimationType::NO_ANIMATION, 0.5f},
        {static_cast<InteractionAnimationType>(42), 0.5f}};
    for (const auto& [type, seconds] : table)
        EXPECT_EQ(GenericInteraction::InteractionTime(type), seconds) << static_cast<int>(type);
}

TEST_F(Spots, AZeroScaleIsOneAndAnAngleRotatesInDegrees)
{
    GenericInteractionSettings s = Pull();
    s.scaleX = 0;
    s.scaleY = 2.5f;
    s.angle = 90;
    const GenericInteraction& spot = Make(s, Vector2(300, 200));
    // Zero is replaced on each axis by itself: X becomes 1 while Y keeps its 2.5.
    EXPECT_EQ(spot.Scale(), Vector2(1, 2.5f));
    // The rotation is kept as a cosine and sine pair, so 90 degrees gives (0, 1). The cosine of a
    // rounded quarter turn is not exactly zero, hence the tolerance.
    EXPECT_NEAR(spot.Rotation().X, 0.0f, 1e-6f);
    EXPECT_NEAR(spot.Rotation().Y, 1.0f, 1e-6f);
    s.angle = 0;
    s.scaleY = 0;
    EXPECT_EQ(Make(s, Vector2(300, 200)).Scale(), Vector2(1, 1));
}

TEST_F(Spots, TwoAndThreeFrameCollectionsRunModuloSixAndShortDurationsStepEveryFrame)
{
    // Duration 0 must behave like 1, a step on every update, and 3 shows the ordinary case.
    for (const int duration : {0, 1, 3}) {
        SCOPED_TRACE(duration);
        GenericInteractionSettings s = Pull();
        s.frameDuration = duration;
        GenericInteraction& spot = Make(s, Vector2(300, 60));
        ASSERT_EQ(spot.MaxFrames(), 6);
        std::vector<int> frames;
        // Seven frame steps take the counter once around its 6 frames and one further, so the wrap
        // is covered. With duration 3 that is 21 updates.
        for (int i = 0; i < 7 * std::max(1, duration); ++i) {
            spot.Update();
            frames.push_back(spot.Frame());
        }
        const int every = std::max(1, duration);
        // Frames are recorded after the update, hence i + 1. With duration 3 the first two entries
        // are 0, the third is 3 / 3 = 1, and the eighteenth is 6 % 6 = 0 again.
        for (int i = 0; i < static_cast<int>(frames.size()); ++i)
            EXPECT_EQ(frames[static_cast<size_t>(i)], ((i + 1) / every) % 6) << "step " << i;
    }
}

TEST_F(Spots, APullSpotSwitchesThreeSecondsAfterThePressWithItsSoundOnce)
{
    GenericInteraction& spot = Make(Pull());
    // A few steps let the creature's contact with the spot register before the first press.
    StepWith(3, spot);
    Use(spot);
    EXPECT_FALSE(spot.CanDisplayPrompt()) << "the prompt is hidden during the use";
    int steps = 0;
    // The cap makes a spot that never switches fail the check below instead of hanging the run.
    while (!spot.State()->IsOn() && steps < 400) {
        StepWith(1, spot);
        ++steps;
    }
    // PULL lasts 3 seconds, which is 180 steps at 60 a second. One step either way is allowed for
    // the summed frame times.
    EXPECT_NEAR(steps, 180, 1);
    EXPECT_EQ(Sounds(), 1);
    EXPECT_EQ(spot.Frame(), 0) << "the animation restarted";
    EXPECT_TRUE(spot.CanDisplayPrompt());
    // From here on the spot offers its description in place of the interaction, and reading it
    // needs no animation.
    EXPECT_EQ(spot.get__ImpersonationInteractive_InteractionToken().token, "description_crate_empty");
    EXPECT_EQ(spot.get__ImpersonationInteractive_Animation(), InteractionAnimationType::NO_ANIMATION);
    EXPECT_TRUE(spot.Body()->IsActive()) << "a spot with a description keeps its body";
}

TEST_F(Spots, ASpotWithoutADescriptionIsUsedOnceAndOneLoadedUsedHasNoActiveBody)
{
    GenericInteraction& spot = Make(Pull(""));
    StepWith(3, spot);
    Use(spot);
    // The body goes as soon as the press is taken, not three seconds later when the state
    // switches, so a single-use spot cannot be pressed again in between.
    EXPECT_FALSE(spot.Body()->IsActive());
    GenericInteractionSettings used = Pull("");
    // These two spots differ only in their description, so it alone decides whether a spot that
    // loads as used keeps an active body.
    used.initState = true;
    EXPECT_FALSE(Make(used, Vector2(300, 60)).Body()->IsActive());
    used.description = "description_crate_empty";
    EXPECT_TRUE(Make(used, Vector2(300, 60)).Body()->IsActive());
}

TEST_F(Spots, WithoutAnInteractionASpotIsDefunct)
{
    GenericInteractionSettings s = Pull();
    s.interaction.clear();
    GenericInteraction& spot = Make(s);
    EXPECT_TRUE(spot.IsInteractionDefunct());
    EXPECT_EQ(spot.Body(), nullptr);
    EXPECT_FALSE(spot.CanDisplayPrompt());
    // Interact is called directly because without a body no touch could lead to it. It must return
    // without starting a use.
    spot.Interact(Vector2());
    EXPECT_FALSE(spot.IsStateChanged());
    // The state node still works on a defunct spot: a change from outside is noticed at the next
    // update and plays the sound.
    spot.State()->SetState(1);
    spot.Update();
    EXPECT_EQ(Sounds(), 1) << "it still answers its circuit";
}

TEST_F(Spots, ADisabledSpotShowsNoPromptAndIgnoresTheCreatureAndThePossessedHuman)
{
    GenericInteraction& spot = Make(Pull());
    spot.get_EnabledState()->SetState(0);
    StepWith(3, spot);
    for (int i = 0; i < 3; ++i)
        Press();
    EXPECT_FALSE(spot.IsStateChanged());
    EXPECT_FALSE(spot.get__ImpersonationInteractive_CanDisplayPrompt());
    EXPECT_FALSE(spot.RecognizesInteraction());
    // The possessed human comes in through its own entry point, past the creature's touch and
    // press, so the enabled state has to be respected there as well. A null human is accepted.
    spot._ImpersonationInteractive_OnImpersonationInteraction(nullptr, Vector2());
    EXPECT_FALSE(spot.IsStateChanged());
    spot.get_EnabledState()->SetState(1);
    EXPECT_TRUE(spot.get__ImpersonationInteractive_CanDisplayPrompt());
    EXPECT_EQ(spot.get__ImpersonationInteractive_InteractionToken().token, "interaction_pull_lid");
    EXPECT_EQ(spot.get__ImpersonationInteractive_Animation(), InteractionAnimationType::PULL);
    // The same call with the same arguments as before; only the enabled state differs.
    spot._ImpersonationInteractive_OnImpersonationInteraction(nullptr, Vector2());
    EXPECT_TRUE(spot.IsStateChanged()) << "the possessed human uses an enabled spot";
}

// A circuit's "off" after a completed use once turned the spot back on at the next update.
TEST_F(Spots, AUsedSpotSwitchedBackOffByItsCircuitStaysOffAndCanBeUsedAgain)
{
    GenericInteraction& spot = Make(Pull());
    // Wired to the spot's state so that the test sees what other nodes in the circuit would
    // receive, not just the value the spot holds itself.
    Logic::Nodes::State watcher;
    spot.State()->ConnectTo(&watcher);
    StepWith(3, spot);
    Use(spot);
    // Ten steps more than the 180 of a PULL, so the use is surely over.
    StepWith(190, spot);
    ASSERT_TRUE(spot.State()->IsOn());
    ASSERT_EQ(Sounds(), 1);
    // Idle steps with the spot on, to have the switching well behind it before the circuit
    // interferes.
    StepWith(5, spot);
    spot.State()->SetState(0);
    StepWith(1, spot);
    EXPECT_FALSE(spot.State()->IsOn());
    EXPECT_FALSE(watcher.IsOn()) << "wired nodes see off, not off and on again";
    EXPECT_EQ(Sounds(), 2) << "the change plays the sound once";
    EXPECT_EQ(spot.Frame(), 0) << "the animation restarted";
    // Further updates would show a late flip back to on, and the sound total would give away an
    // extra change even if it were undone again.
    StepWith(5, spot);
    EXPECT_FALSE(spot.State()->IsOn());
    EXPECT_EQ(Sounds(), 2);
    Use(spot);
    StepWith(190, spot);
    EXPECT_TRUE(spot.State()->IsOn()) << "used again";
    // One sound for each change so far: on by the first use, off by the circuit, on by the second
    // use.
    EXPECT_EQ(Sounds(), 3);
}

TEST_F(Spots, ASpotComesBackWithItsSettingsAndStatesAndKeepsItsUsedLook)
{
    namespace Saves = Zividuz::Saves;
    Saves::DataModelCache cache;
    // Both registrations must come before the cache is initialized, since it is built from the
    // list of types they fill.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    GenericInteractionSettings s = Pull("");
    s.angle = 30;
    GenericInteraction& spot = Make(s, Vector2(300, 60));
    // Both states are set through their nodes after building. The settings say enabled, so a
    // disabled spot after loading can only come from the saved node.
    spot.State()->SetState(1);
    spot.get_EnabledState()->SetState(0);
    Objects::GenericInteractionSystem system;
    system.Add(static_cast<Engine::GameObject&>(spot));
    Saves::DataInstances table(&cache);
    // The returned number is the instance's id, and Load asks for the same 1 below.
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The device world is not part of the save and has to be supplied before anything is loaded.
    // Handing over the same one also lets Sounds hear the restored spot.
    read.Provide<Objects::IMechanismWorld>(&devices);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::GenericInteractionSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    GenericInteraction& b = *back->entities[0];
    EXPECT_EQ(b.Settings(), spot.Settings());
    EXPECT_EQ(b.get_Position(), Vector2(300, 60));
    EXPECT_TRUE(b.State()->IsOn());
    EXPECT_FALSE(b.get_EnabledState()->IsOn());
    EXPECT_FALSE(b.Body()->IsActive()) << "used, without a description: still untouchable";
    EXPECT_EQ(b.MaxFrames(), 6);
    b.Update();
    // The first spot was switched on but never updated, so it has added no sound. One here would
    // mean that the restored spot took its loaded state for a new change.
    EXPECT_EQ(Sounds(), 0) << "a restored state is no change";
}
