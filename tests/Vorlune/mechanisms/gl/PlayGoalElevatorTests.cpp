// The goal's hall played through the real game: its five nests activated, the six-wing goal
// bursts open and a bulb breaks, the lift rides up to its second floor, and the creature that
// squeezes into the open goal beats the level and climbs out of the next level's entry; a quick
// save keeps all of it.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/hive/HivePlace.h"
#include "gameplay/objects/mechanisms/Elevator.h"
#include "gameplay/objects/mechanisms/Goal.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/objects/ObjectSystemContainer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::Elevator;
using Zividuz::Gameplay::Objects::Goal;
using Zividuz::Gameplay::Objects::HivePlace;
namespace Objects = Zividuz::Gameplay::Objects;

// The level is asked for anew on each call, as a load or the passage to the next level replaces it
// during a run.
Zividuz::Scene::Level* RunningLevel(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    return game ? game->Level() : nullptr;
}

// Works on a level started from its own file, where objects have names; the result is null for an
// unknown name or another type. Code that also runs after a load uses First instead.
template <class T>
T* Named(EngineSystem& host, const char* name)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

// The hall's one object of a kind; found by its system, as a level restored from a save names
// none of its objects.
template <class System, class T>
T* First(EngineSystem& host)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    // One point is enough to reach the hall's chamber. Without a chamber there the level's global
    // systems are not searched either.
    Zividuz::Scene::Chamber* chamber = level ? level->GetChamber(Vector2(200, 180)) : nullptr;
    if (!chamber)
        return nullptr;
    // The casts give both containers one pointer type, which the braced list needs. The chamber is
    // searched first, then the level's global systems.
    for (const Zividuz::Scene::ObjectSystemContainer* container :
         {static_cast<const Zividuz::Scene::ObjectSystemContainer*>(chamber),
          static_cast<const Zividuz::Scene::ObjectSystemContainer*>(level->GlobalSystems())}) {
        if (!container)
            continue;
        // A matching system with no objects does not end the search; it goes on to the next one.
        for (const auto& system : container->AllSystems())
            if (auto* typed = dynamic_cast<System*>(system.get()))
                for (T* object : typed->entities)
                    return object;
    }
    return nullptr;
}

Objects::PlayerManager* Players(EngineSystem& host)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    auto* creatures = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    return creatures ? creatures->ManagerIfAny() : nullptr;
}

// The nests of the goal complete their activation, as the creature's visit would end it.
int ActivateNestsOf(EngineSystem& host, uint32_t goal)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    int activated = 0;
    for (Zividuz::Scene::LevelHivePlace* seam : level->allHivePlaces) {
        auto* nest = dynamic_cast<HivePlace*>(seam);
        // Nests of other goals and those already activated are passed over, so the result counts
        // only new activations and a second call gives 0. The level is not tested for null: call
        // this only while one is running.
        if (!nest || nest->UnlockedGoalID() != goal || nest->IsActivated())
            continue;
        // The counter goes up before the nest notifies, so whatever the notification sets off
        // reads a count that includes this nest.
        ++level->activatedCheckpoints;
        nest->AssimilateImmediately();
        nest->NotifyActivation();
        ++activated;
    }
    return activated;
}

// The -1 defaults cannot be taken for real progress or output, which the tests expect between 0
// and 1. The found flag speaks for the goal only, not for the lift or the player.
struct Seen {
    bool found = false;
    float target = -1, current = -1, output = -1;
    uint32_t opened = 0, total = 0;
    float car = 0;
    Vector2 screen;
    std::string level;
    bool beaten = false;
    Vector2 player{-1, -1};
};

// Finds the goal and the lift by kind, so the same look works before and after a load. With no
// level it returns the defaults and an empty level name.
Seen Look(EngineSystem& host)
{
    Seen s;
    Zividuz::Scene::Level* level = RunningLevel(host);
    if (!level)
        return s;
    s.level = level->Name();
    s.beaten = level->IsBeaten;
    s.opened = level->GoalsOpened();
    s.total = level->TotalGoals();
    s.screen = host.CurrentSystem()->Camera() ? host.CurrentSystem()->Camera()->DisplayPositionFloat() : Vector2();
    if (Objects::PlayerManager* players = Players(host); players && players->Player())
        s.player = players->Player()->CurrentPosition();
    if (Goal* goal = First<Objects::GoalSystem, Goal>(host)) {
        s.found = true;
        // The target jumps to 1 when the goal is told to open, while current follows it over the
        // next steps. The tests read target for the moment of opening and current for the finished
        // movement.
        s.target = goal->openProgress->target;
        s.current = goal->openProgress->current;
        s.output = goal->output->Value();
    }
    if (Elevator* lift = First<Objects::ElevatorSystem, Elevator>(host))
        s.car = lift->position;
    return s;
}

// The low-resolution pixels of a world box in a captured frame.
std::vector<Framework::Color> Pixels(const TestSupport::PlayResult& result, uint64_t step, Vector2 origin, int x0,
                                     int y0, int x1, int y1)
{
    const TestSupport::Image& image = result.Frame(step).lowRes;
    std::vector<Framework::Color> pixels;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Rounding down keeps one direction for negative origins too: -0.5 becomes -1, where a
            // plain cast would give 0. The far edges are excluded, so 126 to 174 is 48 pixels.
            const int sx = x - static_cast<int>(std::floor(origin.X)), sy = y - static_cast<int>(std::floor(origin.Y));
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

size_t Changed(const std::vector<Framework::Color>& a, const std::vector<Framework::Color>& b)
{
    size_t n = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        n += a[i] != b[i];
    return n;
}

} // namespace

TEST(PlayGoalElevator, TheGoalBurstsOpenHalfASecondAfterItsLastNestAndTheLiftRidesUp)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "goal_elevator"};
    run.worldModes = true;
    constexpr uint64_t activation = 10;
    // The captures bracket two moments. At sixty steps a second, half a second after step 10 is
    // step 40, looked at from 38 and 43; a full second is step 70, looked at from 68 and 73.
    run.capture = {activation, activation + 28, activation + 33, activation + 58, activation + 63, 130, 200};
    std::map<uint64_t, Seen> seen;
    int activated = 0;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        // Looked at before the nests are activated, so the record of step 10 is the sealed goal
        // and the lift at its start.
        seen[step] = Look(host);
        if (step == activation) {
            activated = ActivateNestsOf(host, 5);
            // A missing lift is passed over here and shows up later, when its position is not 124.
            if (Elevator* lift = Named<Elevator>(host, "lift"))
                lift->StateNode()->SetState(1.0f);
        }
    };
    // Played on to 600 steps: the level runs without an error line.
    const TestSupport::PlayResult result = run.Play(600);
    const Seen& start = seen[activation];
    ASSERT_TRUE(start.found) << result.log;
    EXPECT_EQ(activated, 5);
    EXPECT_EQ(start.target, 0.0f);
    EXPECT_EQ(start.output, 1.0f) << "sealed";
    EXPECT_EQ(start.total, 1u);
    EXPECT_EQ(seen[activation + 28].target, 0.0f) << "not yet half a second after";
    EXPECT_EQ(seen[activation + 33].target, 1.0f) << "opened";
    EXPECT_EQ(seen[activation + 58].opened, 0u);
    EXPECT_EQ(seen[activation + 63].opened, 1u) << "the bulb breaks a second after the activation";
    EXPECT_EQ(seen[130].current, 1.0f);
    EXPECT_EQ(seen[130].output, 0.0f);
    EXPECT_EQ(seen[130].car, 124.0f) << "on lift_floor_1";

    // The goal (centre 150, 200) shows its opening; the car has left floor 0.
    const auto sealed = Pixels(result, activation, start.screen, 126, 176, 174, 224);
    const auto open = Pixels(result, 130, seen[130].screen, 126, 176, 174, 224);
    // The full 48 x 48 box gives 2304 pixels, so more than 576 must differ.
    ASSERT_EQ(sealed.size(), 48u * 48u) << "the goal is in view";
    EXPECT_GT(Changed(sealed, open), sealed.size() / 4);
    const auto carBefore = Pixels(result, activation, start.screen, 446, 160, 494, 224);
    const auto carAfter = Pixels(result, 130, seen[130].screen, 446, 160, 494, 224);
    // The lift's box may be cut by the edge of the picture, so it need only be non-empty; a
    // quarter of what is visible must change.
    ASSERT_FALSE(carBefore.empty()) << "the lift is in view";
    EXPECT_GT(Changed(carBefore, carAfter), carBefore.size() / 4);
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayGoalElevator, TheCreatureSqueezedIntoTheOpenGoalBeatsTheLevelAndClimbsOutOfTheNextOnesEntry)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "goal_elevator"};
    run.worldModes = true;
    // By step 110 more than a second has passed since the activation, so the goal is fully open
    // before Space is pressed at 140.
    constexpr uint64_t activation = 1, opened = 110, press = 140;
    run.script = "wait " + std::to_string(press) + "\nkey down Space\nwait 4\nkey up Space\n";
    run.capture = {activation, opened, press + 10, 380};
    std::map<uint64_t, Seen> seen;
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        seen[step] = Look(host);
        if (step == activation)
            ActivateNestsOf(host, 5);
    };
    const TestSupport::PlayResult result = run.Play(380);
    ASSERT_TRUE(seen[opened].found) << result.log;
    EXPECT_EQ(seen[opened].current, 1.0f) << "open";
    EXPECT_TRUE(seen[press + 10].beaten) << result.log;
    // Ten steps after the press the level is already beaten but not yet left; the change of level
    // comes between this step and 380.
    EXPECT_EQ(seen[press + 10].level, "goal_elevator");
    const Seen& next = seen[380];
    EXPECT_EQ(next.level, "goal_elevator_b") << result.log;
    // A missing player cannot pass: the default (-1, -1) is about 223 from this point.
    EXPECT_LT(Vector2::Distance(next.player, Vector2(96, 200)), 80.0f) << "out of the overworld entry";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}

TEST(PlayGoalElevator, AQuickSaveBringsBackTheOpenGoalItsBrokenBulbAndTheLiftUpstairs)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "goal_elevator"};
    run.worldModes = true;
    run.configure = [](Zividuz::Engine::ConfigurationFile& file) { file.debugHotkeysEnabled.SetValue(true); };
    // The lift is sent down ten steps after the save. Otherwise it would still be upstairs at the
    // end and its position would not show that the save was loaded.
    constexpr uint64_t activation = 1, saveStep = 140, sendDown = 150, loadStep = 200, end = 280;
    run.script = "wait " + std::to_string(saveStep) + "\nkey down F5\nwait 2\nkey up F5\nwait " +
                 std::to_string(loadStep - saveStep - 2) + "\nkey down F9\nwait 2\nkey up F9\n";
    std::map<uint64_t, Seen> seen;
    std::map<uint64_t, const void*> goals;
    // Looks at each step, so the assertions may read steps such as 198 that are not captured as
    // pictures.
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        seen[step] = Look(host);
        goals[step] = First<Objects::GoalSystem, Goal>(host);
        if (step == activation) {
            ActivateNestsOf(host, 5);
            if (Elevator* lift = Named<Elevator>(host, "lift"))
                lift->StateNode()->SetState(1.0f);
        }
        // The lookup by name still works here, as the save is loaded only from step 200.
        if (step == sendDown)
            if (Elevator* lift = Named<Elevator>(host, "lift"))
                lift->StateNode()->SetState(0.0f);
    };
    const TestSupport::PlayResult result = run.Play(end);
    const Seen& saved = seen[saveStep];
    ASSERT_TRUE(saved.found) << result.log;
    EXPECT_EQ(saved.current, 1.0f);
    EXPECT_EQ(saved.opened, 1u);
    EXPECT_EQ(saved.car, 124.0f);
    // Step 198 is the last look before F9 goes down that is asserted on; the lift has then been on
    // its way for 48 steps.
    EXPECT_GT(seen[loadStep - 2].car, 124.0f) << "the lift was on its way down when the save was loaded";
    const Seen& back = seen[end];
    ASSERT_TRUE(back.found) << result.log;
    // Only the addresses are compared; the saved goal may no longer exist by then.
    EXPECT_NE(goals[end], goals[saveStep]) << "the level came from the save";
    EXPECT_EQ(back.level, "goal_elevator");
    EXPECT_EQ(back.current, 1.0f) << "still open";
    EXPECT_EQ(back.output, 0.0f);
    EXPECT_EQ(back.opened, 1u) << "the bulb stays broken";
    EXPECT_EQ(back.car, 124.0f) << "upstairs, where it was saved";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}
