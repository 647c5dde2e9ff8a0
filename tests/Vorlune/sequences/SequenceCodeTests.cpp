/*
 * Tests SequenceCode, the level object that starts a sequence by number and passes the level's
 * calls on to it. Loading the test level creates one such object with a ProbeSequence as its
 * context, and the probe's log shows which calls arrived and in what order. The world counts
 * checkpoints, while its cells record levels, speeds and sounds, so the tests compare these before
 * and after stepping the clock. A sequence's registry of objects, markers and polygons behaves
 * differently on a fresh level and on a restored one, and separate tests cover the two.
 */
#include "SequenceTestSupport.h"

#include "gameplay/logic/Nodes.h"
#include "scene/LevelException.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace SequenceTesting {
namespace {

using Zividuz::Gameplay::Logic::CircuitNode;

// The message of what f throws, or "" when it throws nothing.
template <class F>
std::string ErrorOf(F&& f)
{
    // Only types derived from std::exception are caught; others go on to the test framework.
    // Comparing the result with "" asks just whether something was thrown.
    try {
        f();
    } catch (const std::exception& error) {
        return error.what();
    }
    return "";
}

TEST(SequenceCode, TheFactoryStartsTheSequenceAddsItAndNamesIt)
{
    SequenceLevel f;
    ASSERT_TRUE(f.Load());
    SequenceCodeSystem& system = f.System();
    ASSERT_EQ(system.get_EntitiesCount(), 1);
    SequenceCode& code = f.Code();
    EXPECT_EQ(f.level.FindObject("intro"), &code);
    ASSERT_EQ(f.made.size(), 1u);
    EXPECT_EQ(code.Context(), f.made[0]);
    EXPECT_EQ(f.made[0]->seq, &code);
    EXPECT_EQ(f.made[0]->game, &f.world);
    EXPECT_FALSE(f.made[0]->isLoadingFromSave);
    // The level's post-load pass reached the sequence after its start.
    EXPECT_EQ(f.made[0]->log, (std::vector<std::string>{"PreInitialize", "PostLevelLoad"}));
    // No step has run yet, so the checkpoint has been asked for but not tried.
    EXPECT_TRUE(code.IsCheckpointPending());
    EXPECT_EQ(system.mainOrder, Scene::ObjectTypeOrder::SEQUENCE_CODE);
    EXPECT_EQ(system.usedLayers, (std::vector<Scene::ObjectLayers>{Scene::ObjectLayers::UPDATE, Scene::ObjectLayers::FG2,
                                                                   Scene::ObjectLayers::UI}));
    for (auto layer : system.usedLayers)
        EXPECT_EQ(system.LayerOrder(layer), 5);
}

TEST(SequenceCode, AnUnknownNumberFailsTheLoadNamingTheObject)
{
    SceneTesting::ScratchContent content;
    std::ifstream in(SceneTesting::FixtureContent() / "Levels/sequence_room.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string from = "\"value\": 77";
    // If the text weren't found, replace would throw for a position past the end, and an unchanged
    // level would prove nothing about unknown numbers.
    ASSERT_NE(text.find(from), std::string::npos);
    text.replace(text.find(from), from.size(), "\"value\": 12");
    content.Level("unknown_sequence", text);

    SequenceLevel f;
    // The files have to be exchanged before Load. The scratch content is declared before the level
    // and so outlives it.
    f.levelWorld.files = content.Files();
    const std::string error = ErrorOf([&] { f.Load("unknown_sequence"); });
    // The error carries both the reason and the object that caused it, so a faulty level can be
    // traced to its entry.
    EXPECT_NE(error.find("Unknown sequence number: 12"), std::string::npos) << error;
    EXPECT_NE(error.find("object 2 (intro)"), std::string::npos) << error;
}

TEST(SequenceCode, KindsDecideTheCheckpointAndTheCells)
{
    struct Case {
        int32_t number;
        bool checkpoint;
        float cellsLevel;
        int fadeSounds;
    };
    // The last value serves as the expected count of both fade sounds and randomized cells: a
    // start causes one of each or none.
    for (const Case c : {Case{SequenceLevel::probeNumber, true, 1.0f, 1}, Case{SequenceLevel::quietNumber, false, 0.0f, 0}}) {
        SequenceLevel f;
        ASSERT_TRUE(f.Load());
        // Load has already started the level's own sequence, so the counters aren't zero and only
        // differences are compared.
        const int soundsBefore = f.world.cells.fadeSounds;
        // From 0, a start that sets the level to 1 can be told from one that leaves the cells
        // alone.
        f.world.cells.SetLevel(0.0f);
        const int randomizedBefore = f.world.cells.randomizedCells;
        auto made = SequenceCode::Create(f.world, Scene::SequenceCodeArguments{c.number, {}});
        auto& code = static_cast<SequenceCode&>(*made);
        EXPECT_EQ(code.IsCheckpointPending(), c.checkpoint) << c.number;
        EXPECT_FLOAT_EQ(f.world.cells.level.current, c.cellsLevel) << c.number;
        EXPECT_EQ(f.world.cells.fadeSounds - soundsBefore, c.fadeSounds) << c.number;
        EXPECT_EQ(f.world.cells.randomizedCells - randomizedBefore, c.fadeSounds) << c.number;
        if (c.checkpoint) {
            EXPECT_FLOAT_EQ(f.world.cells.level.target, 0.0f);
            // At 0.2 per second the level would need five seconds to fall from 1 to 0.
            EXPECT_FLOAT_EQ(f.world.cells.level.sweepSpeed, 0.2f);
        }
        // Neither kind drives the cells or saves when it says so.
        f.world.cells.SetAnimation(0.5f);
        const int checkpoints = f.world.checkpoints;
        // Updates the new object alone. A step of the world would also run the level's own
        // sequence, which has a checkpoint pending and drives the same cells.
        code.Update();
        EXPECT_EQ(f.world.checkpoints - checkpoints, c.checkpoint ? 1 : 0);
        EXPECT_FLOAT_EQ(f.world.cells.animation.current, c.checkpoint ? 0.0f : 0.5f);
        // Create doesn't add the object to the system, so the test disposes of it itself.
        made->Dispose();
    }
    EXPECT_EQ(ErrorOf([] {
                  TestSequenceWorld world;
                  SequenceCode().Initialize(world, 4711);
              }),
              "Unknown sequence number: 4711");
}

TEST(SequenceCode, TheCellsHoldForTwoSecondsThenReturnAndFadeTwice)
{
    SequenceLevel f;
    ASSERT_TRUE(f.Load());
    TestCells& cells = f.world.cells;
    EXPECT_EQ(cells.fadeSounds, 1);
    // 1.5 s: the animation is held at 0 and the level falls at 0.2 per second.
    f.world.Step(90);
    EXPECT_FLOAT_EQ(cells.animation.current, 0.0f);
    EXPECT_NEAR(cells.level.current, 1.0f - 0.2f * 1.5f, 0.01f);
    // Past 2 s the level turns back toward 1 at 0.5 and the animation rises at 0.2.
    f.world.Step(30);
    // The step before ended the hold at 2 s with the level near 0.6. In this further second the
    // animation gains 0.2 and the level is back at 1 after about 0.8 s.
    f.world.Step(60);
    EXPECT_NEAR(cells.animation.current, 0.2f, 0.02f);
    EXPECT_NEAR(cells.level.sweepSpeed, 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ(cells.level.target, 1.0f);
    // Ten more seconds would add 2 to the animation, so this also checks that it stops at 1.
    f.world.Step(600);
    EXPECT_FLOAT_EQ(cells.level.current, 1.0f);
    EXPECT_FLOAT_EQ(cells.animation.current, 1.0f);
    EXPECT_EQ(cells.fadeSounds, 2);
    // Two entries come from the load, then one Update for each step: 90 + 30 + 60 + 600 = 780.
    EXPECT_EQ(f.made[0]->log.size(), 2u + 780u);

    // After Finish the animation winds down at 1 per second while the sequence runs on.
    f.Code().Finish();
    EXPECT_TRUE(f.Code().IsFinished());
    EXPECT_EQ(cells.randomizedTargets, 1);
    // Half a second at 1 per second takes the animation from 1 to 0.5; the tolerance of 0.02
    // leaves room for one step of about 0.017.
    f.world.Step(30);
    EXPECT_NEAR(cells.animation.current, 0.5f, 0.02f);
    EXPECT_EQ(f.made[0]->log.back(), "Update");
    EXPECT_EQ(f.made[0]->log.size(), 2u + 810u);
}

TEST(SequenceCode, TheAdHocCheckpointIsTriedOnceInTheFirstStep)
{
    // A refused checkpoint is used up just like an accepted one; it isn't tried again in later
    // steps.
    for (const bool accepted : {true, false}) {
        SequenceLevel f;
        f.world.acceptCheckpoints = accepted;
        ASSERT_TRUE(f.Load());
        EXPECT_EQ(f.world.checkpoints, 0);
        f.world.Step();
        EXPECT_EQ(f.world.checkpoints, 1);
        EXPECT_FALSE(f.Code().IsCheckpointPending());
        f.world.Step(10);
        EXPECT_EQ(f.world.checkpoints, 1) << accepted;
        // The checkpoint comes before the sequence's own step.
        EXPECT_EQ(f.made[0]->log.at(2), "Update");
    }
}

TEST(SequenceCode, ARestoredObjectStartsAgainWithoutACheckpoint)
{
    SequenceLevel f;
    ASSERT_TRUE(f.Load());
    SequenceCode& code = f.Code();
    ProbeSequence& sequence = *f.made[0];
    sequence.isSavedInOverworld = true;
    sequence.AddMarker("kept", Vector2(1, 2));
    // The opposite of the sequence's value, so the check below shows that the restore copies the
    // sequence's flag to the level.
    f.level.isSavedInOverworld = false;
    f.world.loadingFromSave = true;
    const int randomized = f.world.cells.randomizedCells, sounds = f.world.cells.fadeSounds;
    f.world.cells.SetLevel(0.25f);

    // The sequence is restored before the object that runs it. Its cells are randomized again, but
    // the fade sound and the jump to level 1 belong to a new start and are left out.
    sequence.InitializeForLoad(f.world);
    code.InitializeForLoad(f.world);
    EXPECT_TRUE(sequence.isLoadingFromSave);
    EXPECT_EQ(f.world.cells.randomizedCells, randomized + 1);
    EXPECT_EQ(f.world.cells.fadeSounds, sounds);
    EXPECT_FLOAT_EQ(f.world.cells.level.current, 0.25f);
    EXPECT_EQ(sequence.log.back(), "PreInitialize");
    EXPECT_TRUE(f.level.isSavedInOverworld);
    // No step ran before the restore, so the first start's checkpoint was still untried. These
    // steps try it once, and the restore adds no second one.
    f.world.Step(3);
    EXPECT_EQ(f.world.checkpoints, 1) << "only the first start's checkpoint";
    // The restored registry answers.
    EXPECT_EQ(sequence.GetMarker("kept"), Vector2(1, 2));
}

TEST(SequenceCode, OnAFreshLevelTheRegistryFillsFromTheLevel)
{
    SequenceLevel f;
    // Has to be set before Load, because the probe calls it during the level's post-load pass.
    f.onPostLevelLoad = [](ProbeSequence& s) {
        EXPECT_EQ(s.GetObject("intro"), s.seq);
        EXPECT_EQ(s.GetMarker("spot"), Vector2(100, 50));
        EXPECT_EQ(s.GetPolygon("area"), (std::vector<Vector2>{{200, 40}, {232, 40}, {232, 56}}));
    };
    ASSERT_TRUE(f.Load());
    ProbeSequence& s = *f.made[0];
    // Looking a name up also enters it in the registry, which is how a later save knows what the
    // sequence uses.
    EXPECT_EQ(s.objects.size(), 1u);
    EXPECT_EQ(s.markers.size(), 1u);
    EXPECT_EQ(s.polygons.size(), 1u);

    // On a fresh level the name comes last in the message; on a restored one it comes first, so
    // the text also tells which of the two lookups failed.
    EXPECT_EQ(ErrorOf([&] { s.GetObject("nobody"); }), "Object not found: nobody");
    EXPECT_EQ(ErrorOf([&] { s.GetMarker("nowhere"); }), "Marker not found: nowhere");
    EXPECT_EQ(ErrorOf([&] { s.GetPolygon("noarea"); }), "Polygon not found: noarea");
    // A polygon is no marker and a marker no polygon.
    EXPECT_EQ(ErrorOf([&] { s.GetMarker("area"); }), "Marker not found: area");
    EXPECT_EQ(ErrorOf([&] { s.GetPolygon("spot"); }), "Polygon not found: spot");
    // Each name once.
    EXPECT_NE(ErrorOf([&] { s.GetMarker("spot"); }), "");
    EXPECT_NE(ErrorOf([&] { s.GetObject("intro"); }), "");
    // Adding by hand meets the same rule: the lookup above has already entered "area".
    EXPECT_NE(ErrorOf([&] { s.AddPolygon("area", {}); }), "");
}

TEST(SequenceCode, OnARestoredLevelOnlyTheRegistryAnswers)
{
    SequenceLevel f;
    ASSERT_TRUE(f.Load());
    ProbeSequence& s = *f.made[0];
    f.world.loadingFromSave = true;
    // Filled by hand as a save would leave it. The null entry is a name that was registered but
    // whose object no longer exists, and asking for it is an error, not a null result.
    s.objects = {{"intro", s.seq}, {"gone", nullptr}};
    // The level itself has "spot" at (100, 50), so getting (5, 6) shows that the registry answers
    // and not the level.
    s.markers = {{"spot", Vector2(5, 6)}};
    s.InitializeForLoad(f.world);

    EXPECT_EQ(s.GetObject("intro"), s.seq);
    EXPECT_EQ(s.GetMarker("spot"), Vector2(5, 6));
    EXPECT_EQ(s.GetMarker("spot"), Vector2(5, 6)) << "asking again is fine on a restored level";
    EXPECT_EQ(ErrorOf([&] { s.GetObject("gone"); }), "gone: object not found");
    // The level has "area", but the sequence never asked for it before the save.
    EXPECT_EQ(ErrorOf([&] { s.GetPolygon("area"); }), "area: polygon not found");
    EXPECT_EQ(ErrorOf([&] { s.GetMarker("other"); }), "other: marker not found");
}

TEST(SequenceCode, ASequenceNotYetInitialisedRefusesItsRegistryAndTimer)
{
    // Constructed directly, without a SequenceCode or a world, so there is nothing the four calls
    // could look things up in.
    ProbeSequence s;
    for (const auto& call : std::vector<std::function<void()>>{
             [&] { s.GetObject("a"); }, [&] { s.GetMarker("a"); }, [&] { s.GetPolygon("a"); }, [&] { s.Timer(); }}) {
        const std::string error = ErrorOf(call);
        EXPECT_NE(error.find("not initialised yet"), std::string::npos) << error;
    }
}

// An object with a circuit node of its own. Links store pointers to that node, so the object must
// stay in place while it is connected.
class CircuitObject : public Engine::GameObject {
public:
    CircuitObject() : Engine::GameObject(Engine::Interface::CIRCUIT_OBJECT) {}
    CircuitNode* get_CircuitNode() override { return &node; }
    Zividuz::Gameplay::Logic::Nodes::State node;
};

TEST(SequenceCode, ConnectObjectsChainsTheNamedObjectsNodes)
{
    SequenceLevel f;
    ASSERT_TRUE(f.Load());
    std::array<CircuitObject, 4> objects;
    const std::array<std::string, 3> names{"A", "B", "C"};
    // Only the first three get names; the fourth can be linked only by a transform that returns
    // its node.
    for (std::size_t i = 0; i < 3; ++i)
        f.level.TryAddNamedObject(names[i], &objects[i]);
    std::vector<std::string> transformed;
    const SequenceCode::NodeTransform identity = [&](const std::string& name, CircuitNode* node) {
        transformed.push_back(name);
        return node;
    };
    const auto links = [&](std::size_t i) { return objects[i].node.Destinations(); };

    f.Code().ConnectObjects(identity, names);
    EXPECT_EQ(links(0), std::vector<CircuitNode*>{&objects[1].node});
    EXPECT_EQ(links(1), std::vector<CircuitNode*>{&objects[2].node});
    EXPECT_TRUE(links(2).empty());
    EXPECT_EQ(objects[2].node.Sources(), std::vector<CircuitNode*>{&objects[1].node});
    // The transform runs for the end of each link, so A, which only begins one, isn't passed to
    // it.
    EXPECT_EQ(transformed, (std::vector<std::string>{"B", "C"}));

    // The transform picks the node a link ends in.
    const std::array<std::string, 2> pair{"C", "A"};
    // The link from C would end in A, but the transform returns the fourth object's node and the
    // link goes there instead.
    f.Code().ConnectObjects([&](const std::string&, CircuitNode*) -> CircuitNode* { return &objects[3].node; }, pair);
    EXPECT_EQ(links(2), std::vector<CircuitNode*>{&objects[3].node});

    // A chain needs two names to make a link, so one name or none changes nothing and isn't an
    // error.
    f.Code().ConnectObjects(identity, std::span(names).first(1));
    f.Code().ConnectObjects(identity, {});
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_LE(links(i).size(), 1u);
    const std::array<std::string, 2> missing{"A", "D"};
    EXPECT_EQ(ErrorOf([&] { f.Code().ConnectObjects(identity, missing); }), "Object not found: D");
    // "intro" is the sequence object itself: the name is found, but it has no node to link.
    const std::array<std::string, 2> nodeless{"A", "intro"};
    EXPECT_NE(ErrorOf([&] { f.Code().ConnectObjects(identity, nodeless); }).find("no circuit node"), std::string::npos);
}

TEST(SequenceCode, TheSystemVisitsItsObjectsInOrderAndDisposesThem)
{
    SequenceLevel f;
    ASSERT_TRUE(f.Load());
    SequenceCodeSystem& system = f.System();
    // Create also appends its probe to f.made, so made[0] belongs to the loaded object and made[1]
    // to this one.
    auto second = SequenceCode::Create(f.world, Scene::SequenceCodeArguments{SequenceLevel::quietNumber, {}});
    system.Add(*second);
    ASSERT_EQ(system.get_EntitiesCount(), 2);
    for (ProbeSequence* s : f.made)
        s->log.clear();
    std::vector<std::string> order;
    for (std::size_t i = 0; i < 2; ++i)
        f.made[i]->onPostLevelLoad = [&order, i](ProbeSequence&) { order.push_back("post " + std::to_string(i)); };

    system.Update();
    system.PostLevelLoad();
    // The draw passes hand their batches on (they need a device; here none).
    for (SequenceCode* code : system.entities) {
        code->Draw(nullptr);
        code->DrawUI(nullptr);
    }
    for (ProbeSequence* s : f.made)
        EXPECT_EQ(s->log, (std::vector<std::string>{"Update", "PostLevelLoad", "Draw", "DrawUI"}));
    // The objects are visited in the order in which they were added.
    EXPECT_EQ(order, (std::vector<std::string>{"post 0", "post 1"}));

    // Disposing the system reaches each object and, through it, its sequence. They are only
    // marked, not freed, as they can still be asked afterwards.
    system.Dispose();
    EXPECT_TRUE(f.Code(0).IsDisposed());
    EXPECT_TRUE(second->IsDisposed());
    EXPECT_TRUE(f.made[0]->IsDisposed());
    EXPECT_TRUE(f.made[1]->IsDisposed());
}

TEST(SequenceCode, ADummyFollowableIsAFixedPoint)
{
    SequenceCode::DummyFollowable dummy(Vector2(100, 50));
    EXPECT_TRUE(dummy.Is(Engine::Interface::FOLLOWABLE));
    // The box reaches 4 px from the point on each side: 100 - 4 = 96 and 50 + 4 = 54.
    const Engine::AABB box = dummy.get__Followable_AABB();
    EXPECT_EQ(Vector2(box.minX, box.minY), Vector2(96, 46));
    EXPECT_EQ(Vector2(box.maxX, box.maxY), Vector2(104, 54));
    EXPECT_EQ(dummy._Followable_Position(0.5f), Vector2(100, 50));
    EXPECT_EQ(dummy._Followable_JammerPosition(0.5f), Vector2(100, 50));
    EXPECT_EQ(dummy.get__Followable_ChamberPosition(), Vector2(100, 50));
    EXPECT_EQ(dummy.get__Followable_Velocity(), Vector2(0, 0));
}

} // namespace
} // namespace SequenceTesting
