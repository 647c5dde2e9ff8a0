// Sequence entrances in the headless creature room: the poses and key-frames, the creature
// entering, the closing's timing to the level's exit, the outputs, and a save taken while
// closed coming back destroyed.
#include "PortalLaserWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "engine/math/EngineMath.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "gameplay/objects/mechanisms/SequenceEntrance.h"
#include "physics/CollisionMask.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <numbers>

#include <string>
#include <vector>

using namespace MechanismTesting;
using Objects::SequenceEntrance;
using State = Objects::SequenceEntranceAnimationState;
using Pose = SequenceEntrance::AnimationState;
namespace Saves = Zividuz::Saves;

namespace {

// Stands in for the level around an entrance: effects, the exit and checkpoint saves are written
// down for the test to read, and nothing is carried out. What is not overridden here behaves as in
// PortalLaserWorld.
struct EntranceWorld : PortalLaserWorld {
    using PortalLaserWorld::PortalLaserWorld;
    void SmokeBurst(Vector2 position, int32_t count, float speed, Framework::Color color, float life) override
    {
        // The colour is not recorded, so no test can check it through this list; the cast below
        // only quiets the unused parameter warning.
        smoke.push_back({position, count, speed, life});
        (void)color;
    }
    void PressurizedSmoke(Vector2 position, Vector2 velocity, float rotation) override
    {
        jets.push_back({position, velocity, rotation});
    }
    void CompleteWithoutBeating(const std::string& next, uint32_t gate, bool keepSize) override
    {
        // The frame number is kept with the exit so that a test can time it against the start of
        // the closing.
        left.push_back({next, gate, keepSize, Step()});
    }
    bool SaveAdhocCheckpoint() override
    {
        // Counts attempts, refused ones included, which is how a test can tell that a refused save
        // is not repeated.
        ++saves;
        return saveResult;
    }
    // Only reads the frame counter. Unlike world.Step(), it advances nothing.
    uint64_t Step() { return world->host.frame; }

    struct Smoke {
        Vector2 at;
        int32_t count;
        float speed, life;
    };
    struct Jet {
        Vector2 at, velocity;
        float rotation;
    };
    struct Left {
        std::string level;
        uint32_t gate;
        bool keepSize;
        uint64_t step;
    };
    std::vector<Smoke> smoke;
    std::vector<Jet> jets;
    std::vector<Left> left;
    int saves = 0;
    bool saveResult = true;
};

struct Entrances : PortalLaserRoom {
    // Declared before the entrances, which are initialised with it, so that they are destroyed
    // first and it outlives them.
    EntranceWorld gates{world};
    std::vector<Engine::Owned<SequenceEntrance>> entrances;

    void SetUp() override
    {
        PortalLaserRoom::SetUp();
        // The room loads the creature's sheets; the entrance draws from "Sequences".
        const auto file = Zividuz::Graphics::SpritesheetFile::Load(
            (TestSupport::SourceDir() / "Content/Textures/Sequences.sprites").string());
        // Added under the name that prefixes the sprites looked up below, so it must come before
        // those lookups.
        world.sprites.AddSpritesheet("Sequences",
                                     Zividuz::Graphics::Spritesheet::Create(nullptr, *file, "Textures/Sequences"));
        // Each of these 17 parts has an illumination twin, which makes 34 sprites. The screens and
        // the terminal in the next list have none.
        for (const char* part : {"l_0", "l_1", "l_2", "l_3", "l_4", "r_0", "r_1", "r_2", "r_3", "r_4", "u_l", "u",
                                 "u_r", "d_l", "d", "d_r", "bg"}) {
            const std::string name = std::string("Sequences/seq_entrance_") + part;
            world.Sprites(name).SetSpriteSheet(&sheet);
            world.Sprites(name + "_illumination").SetSpriteSheet(&sheet);
        }
        for (const char* name : {"Sequences/seq_entrance_term", "Sequences/seq_loading", "Sequences/seq0_screen",
                                 "Sequences/seq1_screen", "Sequences/seq2_screen"})
            world.Sprites(name).SetSpriteSheet(&sheet);
    }
    SequenceEntrance& Make(Vector2 at, bool initState = false,
                           Objects::SequenceEntranceScreen screen = Objects::SequenceEntranceScreen::SEQUENCE1)
    {
        entrances.push_back(Engine::MakeOwned<SequenceEntrance>());
        return entrances.back()->Initialize(gates, at, screen, "entrance_tooltip_b", initState);
    }
    // A game step and a drawn frame, as the running world does them.
    void Frame(SequenceEntrance& e, int n = 1)
    {
        // Update and Draw are separate calls on purpose for the tests: the closing advances in
        // Draw, so a loop that leaves it out keeps the sequence still.
        for (int i = 0; i < n; ++i) {
            world.Step();
            world.Settle();
            e.Update();
            e.Draw(world.clock.time);
        }
    }
    // The creature presses interaction inside the entrance.
    SequenceEntrance& Entered()
    {
        // Placed right on the creature, so that it is inside the entrance's body from the start.
        SequenceEntrance& e = Make(creature->CurrentPosition());
        Frame(e, 2);
        world.controller.interactionSpecial = true;
        // Stops as soon as the entrance leaves OPENED, with five frames as the limit. It can
        // therefore return an entrance that is still open, and callers assert CLOSED first.
        for (int i = 0; i < 5 && e.GetAnimationState() == State::OPENED; ++i)
            Frame(e);
        // Released again so that the frames a test runs later do not carry the request.
        world.controller.interactionSpecial = false;
        return e;
    }
};

} // namespace

TEST(SequenceEntrancePoses, BlendsRoundHalvesToEvenSmoothWithSmooth01AndKeepTheGlowUnrounded)
{
    // The braces zero every offset, so only the components set below can change in the blend.
    Pose from{}, to{};
    from.leftWing[0] = Vector2(0, 1);
    to.leftWing[0] = Vector2(1, 2);
    from.up[2] = Vector2(-1, 0);
    to.up[2] = Vector2(0, 0);
    to.illumination = 1;
    Pose out;
    Pose::Lerp(out, from, to, 0.5f, false);
    // Rounding halves upwards would give 1 for the 0.5, and rounding them away from zero would
    // give -1 for the -0.5 below, so the two checks together pin down ties to even.
    EXPECT_EQ(out.leftWing[0], Vector2(0, 2)) << "0.5 goes to 0 and 1.5 to 2";
    EXPECT_EQ(out.up[2], Vector2(0, 0)) << "-0.5 goes to 0";
    EXPECT_EQ(out.illumination, 0.5f);
    Pose::Lerp(out, from, to, 0.3f, true);
    // The glow is the one value that shows the smoothed weight directly, since the offsets are
    // rounded.
    EXPECT_FLOAT_EQ(out.illumination, Zividuz::Engine::EngineMath::Smooth01(0.3f));
    // A quarter of the way with no smoothing: the wing goes from -32 towards -72, and a quarter of
    // that -40 is -10.
    Pose::Lerp(out, SequenceEntrance::opened, SequenceEntrance::closed, 0.25f, false);
    EXPECT_EQ(out.leftWing[1], Vector2(-42, 0)) << "-32 + (-72 + 32) / 4";
    EXPECT_EQ(out.rightWing[1], Vector2(42, 0));
    EXPECT_EQ(out.down[1], Vector2(0, 24));
    EXPECT_EQ(out.illumination, 0.25f);
}

TEST(SequenceEntrancePoses, CallbacksRunOnTheFirstComputeAfterTheirStateAndTheLastOnTheFinishingOne)
{
    std::vector<int> calls;
    // The states last 1 s, 0.5 s and 9 s. Compute takes ticks of 100 ns, so the 6000000 used below
    // is 0.6 s.
    SequenceEntrance::Animation a;
    a.Add(SequenceEntrance::opened, 1, false, [&] { calls.push_back(0); })
        .Add(SequenceEntrance::closed, 0.5f, false, [&] { calls.push_back(1); })
        .Add(SequenceEntrance::destroyed, 9, false, [&] { calls.push_back(2); });
    a.Start();
    Pose out;
    a.Compute(6000000, out);
    EXPECT_EQ(calls, std::vector<int>{0});
    EXPECT_EQ(out, SequenceEntrance::opened) << "t is taken before this call's time";
    // 0.6 + 0.6 = 1.2 s passes the first state's 1 s. The 0.2 s left over, 2000000 ticks, is
    // carried into the second state, whose callback has to wait for the next call.
    a.Compute(6000000, out);
    EXPECT_EQ(a.currentState, 1);
    EXPECT_EQ(a.ticks, 2000000);
    // 0.2 + 0.3 reaches the second state's 0.5 s exactly, and that is enough to move on. Callback
    // 1 runs in this call, and callback 2 is still due.
    a.Compute(3000000, out);
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
    EXPECT_EQ(a.currentState, 2);
    EXPECT_FALSE(a.IsFinished());
    // No time passes, yet the last callback runs and the animation finishes. The 9 s given to the
    // last state are not waited for.
    a.Compute(0, out);
    EXPECT_EQ(calls, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(a.IsFinished());
    EXPECT_EQ(out, SequenceEntrance::destroyed);
}

TEST_F(Entrances, ItWaitsOpenWithItsBodyForTheCreatureAndAnInitialOnStateLastsOneUpdate)
{
    // 200 units away is well outside the 64 unit radius of the body, so the creature cannot enter
    // by accident.
    SequenceEntrance& e = Make(creature->CurrentPosition() + Vector2(200, 0), true);
    EXPECT_EQ(e.GetAnimationState(), State::OPENED);
    EXPECT_TRUE(e.State()->IsOn());
    ASSERT_NE(e.Body(), nullptr);
    EXPECT_EQ(e.Body()->radius, 64.0f);
    // The body looks for biomass but carries no flags of its own.
    EXPECT_EQ(e.Body()->collideWith, Zividuz::Physics::CollisionMask::BIOMASS);
    EXPECT_EQ(e.Body()->collisionFlags, Zividuz::Physics::CollisionMask::NONE);
    EXPECT_EQ(e.ScreenSprite(), &world.Sprites("Sequences/seq1_screen"));
    Frame(e);
    // The first update clears the state that Make was told to start with.
    EXPECT_FALSE(e.State()->IsOn());
    EXPECT_FALSE(e.DestroyedState()->IsOn());
    EXPECT_TRUE(e.Body()->IsActive());
    EXPECT_EQ(e.Pose(), SequenceEntrance::opened);
    // An unknown screen falls back to the first one, not to the SEQUENCE1 that Make uses by
    // default.
    const SequenceEntrance& unknown = Make(Vector2(0, 0), false, static_cast<Objects::SequenceEntranceScreen>(7));
    EXPECT_EQ(unknown.ScreenSprite(), &world.Sprites("Sequences/seq0_screen"));
}

TEST_F(Entrances, ACreatureThatDoesNotAskToInteractChangesNothing)
{
    SequenceEntrance& e = Make(creature->CurrentPosition());
    // The creature is inside for half a second; all that is missing is the request to interact.
    Frame(e, 30);
    EXPECT_EQ(e.GetAnimationState(), State::OPENED);
    EXPECT_EQ(e.SqueezingCreature(), nullptr);
    EXPECT_TRUE(gates.plain.empty());
}

TEST_F(Entrances, EnteringClosesTheShellOverSevenSecondsAndLeavesTheLevelOneSecondLater)
{
    SequenceEntrance& e = Entered();
    ASSERT_EQ(e.GetAnimationState(), State::CLOSED);
    EXPECT_EQ(e.SqueezingCreature(), creature);
    EXPECT_TRUE(e.ReturnDestroyed());
    EXPECT_EQ(creature->squeezing->target, 1.0f);
    ASSERT_FALSE(gates.plain.empty());
    EXPECT_EQ(gates.plain.back().path, "sounds/sequence_entrance/closing");
    // Entered returns on the frame in which the closing began, so the times below count from
    // there.
    const uint64_t start = gates.Step();
    Frame(e);
    EXPECT_FALSE(e.Body()->IsActive()) << "no second entry";
    EXPECT_TRUE(e.State()->IsOn());
    EXPECT_FALSE(e.DestroyedState()->IsOn());

    // Frames of 1/60 s: the jets at 6.4 s, the slam at 6.8 s, the end at 7.2 s.
    uint64_t jets = 0, slam = 0, ended = 0;
    // 600 frames are 10 s, a margin over the 8.2 s expected, so an entrance that never leaves ends
    // in a failed check and not in an endless loop.
    for (int i = 0; i < 600 && gates.left.empty(); ++i) {
        // The count before the frame lets the loop below look only at shakes this frame added. The
        // strength of 40 tells the slam from other shakes.
        const size_t shakes = gates.shakes.size();
        Frame(e);
        if (!jets && e.IsSmokeEmitting())
            jets = gates.Step();
        for (size_t s = shakes; s < gates.shakes.size(); ++s)
            if (gates.shakes[s].first == 40.0f && !slam)
                slam = gates.Step();
        if (!ended && e.ActiveAnimation() == nullptr)
            ended = gates.Step();
    }
    // For example, 432 steps after the start are 7.2 s. The tolerance of 0.05 s used below is
    // three steps.
    const auto seconds = [start](uint64_t step) { return static_cast<double>(step - start) / 60.0; };
    EXPECT_NEAR(seconds(jets), 6.4, 0.05);
    EXPECT_NEAR(seconds(slam), 6.8, 0.05);
    EXPECT_NEAR(seconds(ended), 7.2, 0.05);
    EXPECT_FALSE(e.IsSmokeEmitting());
    ASSERT_EQ(gates.left.size(), 1u);
    EXPECT_NEAR(seconds(gates.left[0].step), 8.2, 0.05);
    EXPECT_EQ(gates.left[0].level, "entrance_tooltip_b");
    EXPECT_EQ(gates.left[0].gate, 0u);
    EXPECT_TRUE(gates.left[0].keepSize);
    EXPECT_FALSE(e.IsLoadingLevelOnAnimationEnd());
    EXPECT_FALSE(gates.jets.empty());
    const auto& jet = gates.jets.front();
    EXPECT_EQ(jet.velocity, Vector2(6, -6));
    // The angle matches the velocity: (6, -6) points at minus 45 degrees.
    EXPECT_FLOAT_EQ(jet.rotation, -std::numbers::pi_v<float> / 4);
    // The slam's burst: 40 smoke particles at speed 1, living half as long again.
    bool burst = false;
    // One matching burst is enough; other smoke may have been recorded during the closing.
    for (const auto& s : gates.smoke)
        burst |= s.count == 40 && s.speed == 1.0f && s.life == 1.5f && s.at == e.Position();
    EXPECT_TRUE(burst);
    Frame(e, 60);
    EXPECT_EQ(gates.left.size(), 1u) << "left once";
}

TEST_F(Entrances, ItStandsStillWhileNoFrameIsDrawnAndTheLevelIsNotLeftBeforeTheClosingEnds)
{
    SequenceEntrance& e = Entered();
    ASSERT_EQ(e.GetAnimationState(), State::CLOSED);
    // A paused world neither updates nor draws it.
    for (int i = 0; i < 900; ++i) {
        world.Step();
        world.Settle();
    }
    EXPECT_TRUE(gates.left.empty());
    ASSERT_NE(e.ActiveAnimation(), nullptr);
    EXPECT_EQ(e.ActiveAnimation()->currentState, 0);
    // Updates alone do not move it on either: the sequence advances with drawn frames.
    for (int i = 0; i < 600; ++i)
        e.Update();
    EXPECT_TRUE(gates.left.empty());
}

TEST_F(Entrances, ASaveTakenWhileClosedComesBackDestroyedSavesOnceAndLetsTheCreatureOut)
{
    Saves::DataModelCache cache;
    Objects::RegisterMechanismSavedTypes();
    Objects::RegisterSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    SequenceEntrance& e = Entered();
    ASSERT_EQ(e.GetAnimationState(), State::CLOSED);
    // Half a second into a closing of 7.2 s, so the save catches it midway.
    Frame(e, 30);
    Objects::SequenceEntranceSystem system;
    system.Add(static_cast<Engine::GameObject&>(e));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The entrance needs both worlds back: this one for its effects and saves, the creature's
    // world for the creature it holds.
    read.Provide<Objects::IMechanismWorld>(&gates);
    read.Provide<Objects::IMonsterWorld>(&world);
    // Cleared so that the last sound found after the load comes from the restored entrance and not
    // from the earlier closing.
    gates.plain.clear();
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::SequenceEntranceSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    SequenceEntrance& r = *back->entities[0];
    EXPECT_EQ(r.GetAnimationState(), State::DESTROYED);
    EXPECT_FALSE(r.ReturnDestroyed());
    EXPECT_TRUE(r.IsSavingAdhocCheckpoint());
    EXPECT_EQ(r.NextLevel(), "entrance_tooltip_b");
    EXPECT_EQ(r.Screen(), Objects::SequenceEntranceScreen::SEQUENCE1);
    ASSERT_FALSE(gates.plain.empty());
    EXPECT_EQ(gates.plain.back().path, "sounds/sequence_entrance/destruction");
    // The destruction is already the active animation before any update or frame has run.
    EXPECT_EQ(r.ActiveAnimation(), &r.Destroying());
    // Kept apart because the entrance drops its own pointer on release, and the creature is
    // checked after that.
    Zividuz::Gameplay::Objects::Zividuz* held = r.SqueezingCreature();
    ASSERT_NE(held, nullptr);

    // The refused save is not tried again.
    gates.saveResult = false;
    r.Update();
    EXPECT_EQ(gates.saves, 1);
    EXPECT_FALSE(r.IsSavingAdhocCheckpoint());
    EXPECT_TRUE(r.State()->IsOn());
    EXPECT_TRUE(r.DestroyedState()->IsOn());
    // The destruction takes 3.1 s of frames, then the creature is let out.
    bool released = false;
    // 240 rounds are 4 s of frames, enough for the 3.1 s. Only the restored entrance is updated
    // and drawn here; the world is not stepped.
    for (int i = 0; i < 240 && !released; ++i) {
        r.Update();
        r.Draw(world.clock.time);
        released = r.SqueezingCreature() == nullptr;
    }
    EXPECT_TRUE(released);
    // Undoes the target of 1 that entering had set.
    EXPECT_EQ(held->squeezing->target, 0.0f);
    // Still one attempt after all those updates, although it was refused.
    EXPECT_EQ(gates.saves, 1);
    EXPECT_EQ(r.Pose(), SequenceEntrance::destroyed);
}
