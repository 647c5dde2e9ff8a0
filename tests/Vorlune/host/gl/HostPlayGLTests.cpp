// The real game played headless through PlayRun: scripted input reaching the game at its steps,
// captured frames, the state hash of a mode with a physics world, and the game's own start.
#include "../HostDoubles.h"
#include "../../physics/PhysicsTestSupport.h"

#include "PlayRun.h"

#include "GamePad.h"
#include "GraphicsDevice.h"
#include "host/headless/InputScript.h"
#include "engine/input/GameInput.h"
#include "physics/bodies/SinglePointBody.h"

#include "TestSupport.h"

#include <cstring>
#include <gtest/gtest.h>
#include <stb_image.h>

using namespace HostTest;
using Framework::Color;
using TestSupport::PlayRun;
using Zividuz::Engine::GameKeyCode;

namespace {

// Runs scripted plays and checks what they leave behind: step count, captured frames, state hash,
// log and written files. A test fills a PlayRun with a script, the steps to capture and, if
// wanted, a first mode; Play then runs the given number of steps and returns a PlayResult.
// SignalWorld turns input into a screen colour and a list entry per step, so timing can be read
// from both. PhysicsRoom turns input into forces on bodies, so any difference in timing or order
// can show in its hash.
bool AllOf(const TestSupport::Image& image, Color colour)
{
    return !image.Empty() &&
           std::all_of(image.pixels.begin(), image.pixels.end(), [colour](Color c) { return c == colour; });
}

// Lime while the space bar (through the game's reader) or the pad's A was held in its last
// step, red otherwise; notes what each step saw.
struct SignalWorld : World {
    // Owned by the test, which reads it after the play has ended and the world is gone.
    std::vector<bool>& seen;
    SignalWorld(EngineSystem& engine, Calls& c, std::vector<bool>& seen) : World(engine, c, "menu"), seen(seen) {}
    void Update() override
    {
        Framework::Vector2 value;
        // Only the return value counts; the axis value is not used. A host without input reads as
        // not held.
        const bool key = Engine().Input() && Engine().Input()->GetAxisValue(GameKeyCode::Space, value);
        // One entry per update, so entry n - 1 belongs to step n.
        seen.push_back(key || Framework::GamePad::GetState(0).IsButtonDown(Framework::Buttons::A));
    }
    void Draw(float, float) override
    {
        // The empty check comes first, because a frame can be drawn before any update and back()
        // needs an entry.
        Engine().Device()->Clear(!seen.empty() && seen.back() ? Color::Lime() : Color::Red());
    }
};

// A walled room of falling circles in a physics world of the mode's own, with or without its
// collision thread; while the space bar is held the circles are pushed to the right.
class PhysicsRoom : public World, public Zividuz::Physics::IPhysicsHost {
public:
    // The system gets this object as its host while the object is still being built. It is also
    // handed the grid, which is declared first and so exists before it.
    PhysicsRoom(EngineSystem& engine, Calls& c, bool threaded) : World(engine, c, "room"), grid(8, 8), physics(*this)
    {
        using namespace Zividuz::Physics;
        physics.SetLevel(&grid);
        // Each t sets one tile on each of the four sides, which closes a 16 x 16 tile room;
        // corners are simply set twice.
        for (int32_t t = 0; t < 16; ++t)
            for (auto [x, y] : {std::pair{t, 0}, {t, 15}, {0, t}, {15, t}})
                grid.SetSolidTile(x, y, CollisionMask::LEVEL_BLOCK, true);
        // The walls are in place before the thread starts.
        if (threaded)
            physics.LaunchCollisionThread();
        for (int i = 0; i < 60; ++i) {
            // Ten circles to a row, six rows: i = 23 is column 3, row 2, which puts it at (94,
            // 72).
            const Framework::Vector2 at(40.0f + float(i % 10) * 18, 40.0f + float(i / 10) * 16);
            // The second vector's X runs through -1, 0 and 1, so neighbours do not start alike.
            // The points sit behind unique_ptr because bodies keep plain pointers to them, and
            // those must survive the vector's growth.
            points.push_back(std::make_unique<PhysicalPoint>(at, Framework::Vector2(float(i % 3) - 1, 0), 1.0f, 0.999f, 1.0f));
            auto body = std::make_unique<Bodies::SinglePointBody>(&physics, points.back().get(), 5.0f, 1.0f, false, 1.0f);
            body->collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
            // Circles meet each other as well as the walls, which makes the outcome depend on many
            // contacts.
            body->collideWith = CollisionMask::DYNAMIC_OBSTACLE | CollisionMask::LEVEL_BLOCK;
            body->restitution = 0.5f;
            body->Activate();
            body->SetIsDynamic(true);
            bodies.push_back(std::move(body));
        }
    }
    double Time() const override { return Engine().Time(); }
    uint64_t CurrentPhysicsFrame() const override { return Engine().CurrentPhysicsFrame(); }
    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    void Update() override
    {
        // Forces are added to points that the physics also works on, so the step is synchronized
        // before any point is touched.
        physics.SynchronizeWithMainThread();
        Framework::Vector2 value;
        if (Engine().Input()->GetAxisValue(GameKeyCode::Space, value))
            for (auto& point : points)
                point->AddForce(Framework::Vector2(0.5f, 0));
    }
    void PhysicsUpdate() override { physics.Update(); }
    // Returning a value here is what gives the play a hash; SignalWorld has none, and its test
    // expects none.
    std::optional<uint64_t> StateHash() override { return physics.StateHash(); }
    void DisposeManaged() override
    {
        // Taken down from user to used: bodies point to points and to the system, so they go first
        // and the system last.
        bodies.clear();
        points.clear();
        physics.Dispose();
    }

private:
    PhysicsTesting::TestGrid grid;
    Zividuz::Physics::PhysicsSystem physics;
    std::vector<std::unique_ptr<Zividuz::Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<Zividuz::Physics::Body>> bodies;
};

} // namespace

TEST(HostPlay, ScriptedKeysAndPadButtonsReachTheGameAtTheirStepsAndTheFramesShowThem)
{
    Calls calls;
    std::vector<bool> seen;
    PlayRun run;
    // A wait of n lets n steps pass before the next line acts. The key is therefore held in steps
    // 3 and 4, released from step 5, and the pad's button is held in step 7 alone, which is the
    // list expected below.
    run.script = "wait 2\n"
                 "key down Space   # step 3\n"
                 "wait 2\n"
                 "key up Space\n"
                 "wait 2\n"
                 "pad down A       # step 7\n"
                 "wait 1\n"
                 "pad up A\n";
    run.capture = {0, 2, 3, 5, 7, 8};
    run.firstMode = [&](EngineSystem& engine) { return MakeOwned<SignalWorld>(engine, calls, seen); };
    const TestSupport::PlayResult played = run.Play(8);

    EXPECT_EQ(played.steps, 8u);
    EXPECT_EQ(seen, (std::vector<bool>{false, false, true, true, false, false, true, false}));
    EXPECT_FALSE(played.stateHash);
    for (auto [step, colour] : {std::pair{2, Color::Red()}, {3, Color::Lime()}, {5, Color::Red()}, {7, Color::Lime()},
                                {8, Color::Red()}}) {
        const TestSupport::PlayedFrame& frame = played.Frame(step);
        EXPECT_TRUE(AllOf(frame.lowRes, colour)) << "step " << step;
        // The window shows the picture scaled to its whole size.
        EXPECT_EQ(frame.backBuffer.width, 640);
        EXPECT_EQ(frame.backBuffer.height, 360);
        EXPECT_TRUE(AllOf(frame.backBuffer, colour)) << "step " << step;
    }
    // Before the first step the world has seen nothing.
    EXPECT_TRUE(AllOf(played.Frame(0).lowRes, Color::Red()));
}

TEST(HostPlay, TheSameScriptGivesTheSameStateHashWithTheCollisionThreadOrWithout)
{
    Calls calls;
    // Each call builds a new run and a new room, so no state passes from one hash to the next.
    auto hash = [&calls](bool threaded, const char* script) {
        PlayRun run;
        run.script = script;
        run.firstMode = [&calls, threaded](EngineSystem& engine) { return MakeOwned<PhysicsRoom>(engine, calls, threaded); };
        return run.Play(90).stateHash;
    };
    // The key is held for steps 21 to 50 of 90, which leaves 40 steps for the pushed circles to
    // collide and settle.
    const char* push = "wait 20\nkey down Space\nwait 30\nkey up Space\n";
    const std::optional<uint64_t> inlined = hash(false, push);
    ASSERT_TRUE(inlined);
    // First the same setup again, to show that a run repeats itself; then the thread twice, since
    // its timing can differ between runs.
    EXPECT_EQ(hash(false, push), inlined);
    EXPECT_EQ(hash(true, push), inlined);
    EXPECT_EQ(hash(true, push), inlined);
    // The input is part of the state.
    EXPECT_NE(hash(false, "wait 20\nkey down Space\nwait 29\nkey up Space\n"), inlined);
}

TEST(HostPlay, TheGamesOwnStartRunsSixHundredStepsOfAnEmptyFrame)
{
    // No first mode is set, so the game opens its own.
    PlayRun run;
    run.capture = {600};
    const TestSupport::PlayResult played = run.Play(600);
    EXPECT_EQ(played.steps, 600u);
    EXPECT_FALSE(played.stateHash);
    ASSERT_EQ(played.frames.size(), 1u);
    EXPECT_TRUE(AllOf(played.Frame(600).lowRes, Color::Black()));
    EXPECT_TRUE(AllOf(played.Frame(600).backBuffer, Color::Black()));
}

TEST(HostPlay, ABadScriptFailsBeforeTheGameStarts)
{
    PlayRun run;
    run.script = "key down Space\nkey up Spcae\n";
    // The inner catch checks the message and throws on, so that the outer macro still sees the
    // exception. The misspelt name stands in the script's second line, hence the 2.
    EXPECT_THROW(
        try { run.Play(5); } catch (const Zividuz::Engine::InputScriptError& e) {
            EXPECT_STREQ(e.what(), "script:2: unknown key name \"Spcae\"");
            throw;
        },
        Zividuz::Engine::InputScriptError);
}

TEST(HostPlay, FramesAreWrittenAsPngFilesNamedByTestAndStep)
{
    TestSupport::PlayResult result;
    TestSupport::PlayedFrame frame;
    frame.step = 12;
    frame.backBuffer = {3, 2, {Color::Red(), Color::Lime(), Color::Blue(), Color::White(), Color::Black(), Color::Transparent()}};
    frame.lowRes = {1, 1, {Color::Gold()}};
    result.frames[12] = frame;
    // This frame has no low-resolution picture, so it gives one file where step 12 gives two.
    result.frames[13] = {13, {1, 1, {Color::Gray()}}, {}};

    TestSupport::TempDir dir;
    // The "out" folder does not exist yet; the writer has to make it.
    const auto written = TestSupport::WriteFrames(result, dir.Path() / "out", "Suite.Test");
    const std::vector<std::filesystem::path> expected{dir.Path() / "out" / "Suite.Test_step12.png",
                                                      dir.Path() / "out" / "Suite.Test_step12_lowres.png",
                                                      dir.Path() / "out" / "Suite.Test_step13.png"};
    EXPECT_EQ(written, expected);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(expected[0].c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // 3 x 2 pixels of 4 bytes are 24 bytes. Alpha is compared too, and the transparent last pixel
    // tests it.
    EXPECT_EQ(std::memcmp(pixels, frame.backBuffer.pixels.data(), 24), 0);
    stbi_image_free(pixels);
}

// The console key and typed text as SDL sends them (the key's press and release, then the
// text): the console opens over the game's own empty start at each window size, its panel is
// in the picture and in the window, and the whole command reaches it.
TEST(HostPlay, TheConsoleShowsAtEveryWindowSizeAndTextTypedAfterItsKeyArrivesWhole)
{
    for (auto [width, height] : {std::pair{640, 360}, {1024, 768}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        PlayRun run;
        run.windowWidth = width;
        run.windowHeight = height;
        run.script = "wait 10\n"
                     "key down OemTilde\nwait 1\nkey up OemTilde\n"
                     "text \"help\"\n"
                     "key down Enter\nwait 1\nkey up Enter\n";
        // Step 5 lies before the console key, step 60 well after the whole command.
        run.capture = {5, 60};
        const TestSupport::PlayResult played = run.Play(60);
        EXPECT_TRUE(AllOf(played.Frame(5).backBuffer, Color::Black()));
        // The panel slides down from the top: lit pixels in the picture's top half only.
        const auto lit = [](const TestSupport::Image& image, int fromRow, int toRow) {
            size_t count = 0;
            for (int y = fromRow; y < toRow; ++y)
                for (int x = 0; x < image.width; ++x) {
                    const Color c = image.At(x, y);
                    // A pixel counts as lit when any colour channel is above 0; alpha is ignored.
                    count += (c.R | c.G | c.B) != 0 ? 1 : 0;
                }
            return count;
        };
        for (const TestSupport::Image* image : {&played.Frame(60).lowRes, &played.Frame(60).backBuffer}) {
            ASSERT_FALSE(image->Empty());
            // More lit pixels than one full row holds, so a thin line or a few stray dots would
            // not pass.
            EXPECT_GT(lit(*image, 0, image->height / 2), static_cast<size_t>(image->width)) << image->width;
            // For a picture 360 rows high these are rows 270 to 359.
            EXPECT_EQ(lit(*image, image->height * 3 / 4, image->height), 0u) << image->width;
        }
        EXPECT_EQ(played.Frame(60).backBuffer.width, width);
        EXPECT_NE(played.log.find(">help"), std::string::npos) << played.log;
        // This word is not in the script, so it can only come from the answer to the command.
        EXPECT_NE(played.log.find("print_overworld"), std::string::npos) << played.log;
    }
}
