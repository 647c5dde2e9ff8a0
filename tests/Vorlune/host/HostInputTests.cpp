// The host's own input: the reader, the key-combination trees and the player's controls made
// while loading, fed by SDL key events and updated in the order of a game step.
#include "HostDoubles.h"

#include "CLIParser.h"
#include "InputEvents.h"
#include "engine/configuration/HostSettings.h"
#include "engine/input/GameInput.h"
#include "engine/input/combinations/KeyCombinationManager.h"
#include "engine/input/PlayerControls.h"

#include "TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Engine::GameKeyCode;

namespace {

// A world that, in each of its steps, reads the space bar as gameplay does: through the
// reader and through the shared state of the key-combination trees.
struct SpaceReader : World {
    struct Seen {
        bool pressed;
        bool statePolled;
        bool state;
        bool stateLastStep;
    };
    std::vector<Seen> seen;
    const RawInputState* state = nullptr;

    SpaceReader(EngineSystem& engine, Calls& c) : World(engine, c, "menu") {}
    // Replaces the noting version of World, so the call list holds no "menu.Update" entries and
    // the steps are counted by the size of seen.
    void Update() override
    {
        if (!Engine().Input())
            return;
        Framework::Vector2 value;
        const bool pressed = Engine().Input()->GetAxisValue(GameKeyCode::Space, value);
        // Until a test supplies a state, the null check makes all three values false. The updated
        // flag shows whether the state was already polled when the world ran.
        seen.push_back({pressed, state && state->updated, state && state->state, state && state->oldState});
    }
};

class HostInput : public testing::Test {
protected:
    HostInput()
    {
        // The maker is global and outlives this test, so it is kept here and put back in the
        // destructor.
        saved = GameModes::createMenu;
        GameModes::createMenu = [this](GameModeParams&) -> Owned<GameSystem> {
            // The host is looked up when the mode is made, not when the lambda is, so the host
            // pointer has to be assigned before loading creates the menu.
            auto made = MakeOwned<SpaceReader>(*host, calls);
            // The engine owns the world; this pointer follows the most recently made one.
            world = made.get();
            return made;
        };
        CLIParser::Parse({});
    }
    ~HostInput() override
    {
        host.reset();
        GameModes::createMenu = saved;
    }
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Framework::InputEvents::Initialize();
        // Empties the queue of events that SDL raised while starting, so they do not mix with the
        // test's keys.
        Pump();
    }
    void TearDown() override
    {
        // The host goes first, while SDL and the input events still work; the reset in the
        // destructor then finds nothing left to destroy.
        host.reset();
        Framework::InputEvents::Shutdown();
        SDL_Quit();
    }

    // Constructed on the real settings file (or a stand-in), initialised and through loading.
    void MakeLoaded(bool realSettings = true)
    {
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.createWindow = false;
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        if (realSettings)
            o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
                return HostSettings::ForPlatform(p);
            };
        else
            o.services.settings = std::make_unique<Settings>(calls);
        auto displayed = std::make_unique<Console>(calls);
        // Taken before ownership moves to the host, so a test can still show and hide the console.
        console = displayed.get();
        o.services.console = std::move(displayed);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        ASSERT_TRUE(RunUntilLoaded(*host));
    }

    static void Pump()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Framework::InputEvents::Process(e);
    }
    static void Space(bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = SDLK_SPACE;
        e.key.keysym.scancode = SDL_SCANCODE_SPACE;
        // SDL returns 1 for a queued event and 0 for one that a filter dropped, so anything but 1
        // means the key never arrived.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        Pump();
    }
    // One frame with exactly one step (a step needs a tick more than its length).
    void Step() { host->Update(Frame(EngineSystem::stepTicks + 1)); }

    TestSupport::TempDir dir;
    // Declared before the host and so destroyed after it, since the doubles write here from their
    // destructors.
    Calls calls;
    GameModes::GameModeMaker saved;
    std::unique_ptr<EngineSystem> host;
    SpaceReader* world = nullptr;
    Console* console = nullptr;
};

} // namespace

TEST_F(HostInput, LoadingMakesTheReaderTheTreesAndTheControlsOnTheSettingsFile)
{
    MakeLoaded();
    ASSERT_NE(host->Input(), nullptr);
    ASSERT_NE(host->KeyCombinations(), nullptr);
    ASSERT_NE(host->Controls(), nullptr);
    EXPECT_EQ(&host->KeyCombinations()->Input(), host->Input());
    EXPECT_EQ(host->Controls()->CurrentVariant(), ControlsVariant::MONSTER);
    // The layouts built their bindings on the host's trees.
    EXPECT_GT(host->KeyCombinations()->RawStateCount(), 0u);
}

TEST_F(HostInput, AStandInSettingsLeavesTheHostWithoutInput)
{
    MakeLoaded(false);
    EXPECT_EQ(host->Input(), nullptr);
    EXPECT_EQ(host->KeyCombinations(), nullptr);
    EXPECT_EQ(host->Controls(), nullptr);
    // Steps run and count without input; the world simply records nothing.
    Step();
    EXPECT_EQ(host->CurrentPhysicsFrame(), 1u);
}

TEST_F(HostInput, AKeyHeldBeforeAFrameReadsPressedInThatFramesStep)
{
    MakeLoaded();
    ASSERT_NE(world, nullptr);
    Step();
    Space(true);
    Step();
    Step();
    Space(false);
    Step();
    // Four entries for four calls show that each frame ran exactly one step and that the world had
    // not stepped during loading.
    ASSERT_EQ(world->seen.size(), 4u);
    const bool expected[] = {false, true, true, false};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(world->seen[i].pressed, expected[i]) << "step " << i;
}

TEST_F(HostInput, TheActiveLayoutPollsItsKeysInEachStepBeforeTheWorld)
{
    MakeLoaded();
    // Space is the creature's interaction key by default, so the creature's layout shares
    // the state taken here.
    world->state = &host->KeyCombinations()->GetInputStateForCode(GameKeyCode::Space);
    Space(true);
    Step();
    Step();
    Space(false);
    Step();
    // Gives back the state taken above. The world still points at it, so no step may follow.
    host->KeyCombinations()->Free(GameKeyCode::Space);
    ASSERT_EQ(world->seen.size(), 3u);
    struct Expected {
        bool state, stateLastStep;
    };
    // The press shows as true after false, the held key as true twice, and the release as false
    // after true.
    const Expected expected[] = {{true, false}, {true, true}, {false, true}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(world->seen[i].statePolled) << "step " << i;
        EXPECT_EQ(world->seen[i].state, expected[i].state) << "step " << i;
        EXPECT_EQ(world->seen[i].stateLastStep, expected[i].stateLastStep) << "step " << i;
    }
}

TEST_F(HostInput, WhileTheConsoleIsShownKeysReadReleased)
{
    MakeLoaded();
    Space(true);
    console->displayed = true;
    Step();
    // The key is still down and no new event is sent, so the second step shows that the console
    // hid the key without making the reader forget it.
    console->displayed = false;
    Step();
    Space(false);
    ASSERT_EQ(world->seen.size(), 2u);
    EXPECT_FALSE(world->seen[0].pressed);
    EXPECT_TRUE(world->seen[1].pressed);
}

TEST_F(HostInput, ANewModeTurnsTheInputBackOn)
{
    MakeLoaded();
    // Switched off by hand first, so a captured mouse at the end can only come from the new mode.
    host->Input()->SetMouseCaptured(false);
    host->LoadMenu();
    // A frame of zero ticks adds no time to the clock, so the capture returns without a step's
    // worth of time passing.
    host->Update(Frame(0));
    EXPECT_TRUE(host->Input()->IsMouseCaptured());
}
