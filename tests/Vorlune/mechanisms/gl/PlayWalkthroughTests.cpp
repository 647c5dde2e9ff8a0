// The first level walked through as a player would, stretch by stretch: each run plays one
// stretch of the route with the player's mouse and keys only. A stretch after the first starts
// with the creature carried to where the one before it ended (and the nest it saved in done),
// so that every run stays short.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/OverworldState.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/hive/HivePlace.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/mechanisms/Door.h"
#include "gameplay/objects/mechanisms/Elevator.h"
#include "gameplay/objects/mechanisms/Goal.h"
#include "gameplay/objects/mechanisms/LevelSummary.h"
#include "gameplay/objects/mechanisms/PowerSwitch.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/world/CreaturePlayers.h"
#include "menu/MenuWorld.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
namespace Objects = Zividuz::Gameplay::Objects;
using Mind = Zividuz::Gameplay::AI::HumanController;

// The rooms of the lab, by the top-left corner of their boxes.
const std::map<std::pair<int, int>, std::string> chambers{
    {{0, 0}, "hive"},     {{672, 0}, "offices"},      {{1312, 0}, "security"}, {{1952, 0}, "lift"},
    {{2624, 832}, "reactor"}, {{3328, 832}, "exit_hall"}};

// Null while no game runs or the game has no level, as in the menu; the helpers below pass that
// null on.
Zividuz::Scene::Level* RunningLevel(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    return game ? game->Level() : nullptr;
}

// Null at each stage that isn't there yet: the level, its creature players, their manager or the
// creature itself.
Objects::Zividuz* Player(EngineSystem& host)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
    Objects::PlayerManager* manager = players ? players->ManagerIfAny() : nullptr;
    return manager ? manager->Player() : nullptr;
}

template <class T>
T* Named(EngineSystem& host, const char* name)
{
    Zividuz::Scene::Level* level = RunningLevel(host);
    return level ? dynamic_cast<T*>(level->FindObject(name)) : nullptr;
}

// Carries the whole creature by the offset that puts its centre at `to`.
void CarryTo(Objects::Zividuz& creature, Vector2 to)
{
    // The offset is worked out once, before any node moves, and each node gets the same one, so
    // the creature keeps its shape. From a centre at (100, 200) to (960, 300) every node shifts by
    // (860, 100).
    const Vector2 by = to - creature.CurrentPosition();
    for (Objects::MonsterNode* node : creature.Nodes())
        node->Body().TeleportTo(node->Body().center->Position() + by);
}

// The level's save nests end their first visit, as the creature's stay in them would.
void FinishTheNests(Zividuz::Scene::Level& level)
{
    for (Zividuz::Scene::LevelHivePlace* seam : level.allHivePlaces) {
        auto* nest = dynamic_cast<Objects::HivePlace*>(seam);
        // Entry nests are not counted, and a nest already activated is passed over so that it
        // isn't counted twice.
        if (!nest || nest->isEntry || nest->isOverworldEntry || nest->IsActivated())
            continue;
        // The count goes up before the activation is announced, so whatever reacts to the
        // announcement already finds the new number.
        ++level.activatedCheckpoints;
        nest->AssimilateImmediately();
        nest->NotifyActivation();
    }
}

// The state of the game at the end of one step's hook. Fields whose object isn't in the level keep
// their defaults, so -1 for goalOpen or car means that it was not found.
struct Seen {
    std::string level, chamber;
    Vector2 player{-1, -1};
    Objects::MonsterClass monsterClass = Objects::MonsterClass::NONE;
    int panicking = 0;
    bool eaten = false, beaten = false, labRecorded = false;
    bool switchOn = false, nestActivated = false, boardInView = false;
    float doorRise = 0, goalOpen = -1;
    bool leverOn = false;
    float car = -1;
};

// What one run is given: how it starts, where the creature is put and at which steps, the input
// script, and an optional action called at each step that has a level.
struct Stretch {
    std::vector<std::string> arguments{"-level", "lab"};
    // When set, the run starts without arguments and those above are ignored.
    bool fromTheMenu = false;
    std::map<uint64_t, Vector2> carries;
    bool nestsDone = false;
    std::string script;
    std::function<void(EngineSystem&, uint64_t)> act;
};

// What a run leaves behind: a record for each step with a running level, the order of the rooms,
// and the run's own result.
struct Walked {
    std::map<uint64_t, Seen> seen;
    std::vector<std::string> visited; // the rooms in the order they were first shown
    TestSupport::PlayResult result;

    std::string Describe() const
    {
        std::ostringstream out;
        // One line for every twentieth step keeps the text of a failed check short: at most 15
        // lines for a run of 300 steps.
        for (const auto& [step, s] : seen)
            if (step % 20 == 0)
                out << step << ": " << s.level << "/" << s.chamber << " at " << s.player.X << "," << s.player.Y
                    << " class " << static_cast<int>(s.monsterClass) << " panicking " << s.panicking << " eaten "
                    << s.eaten << " switch " << s.switchOn << " door " << s.doorRise << " nest " << s.nestActivated
                    << " goal " << s.goalOpen << " board " << s.boardInView << " beaten " << s.beaten << "\n";
        return out.str();
    }
};

Seen Look(EngineSystem& host)
{
    Seen s;
    Zividuz::Scene::Level* level = RunningLevel(host);
    if (!level)
        return s;
    s.level = level->Name();
    s.beaten = level->IsBeaten;
    s.eaten = host.FirstHumanEaten();
    // The room is recognised by the top-left corner of the camera's current chamber. A corner that
    // isn't in the table gives "?", while no camera or chamber leaves the name empty, which Walk
    // doesn't count as a visit.
    if (Zividuz::Engine::Camera* camera = host.CurrentSystem()->Camera(); camera && camera->CurrentChamber()) {
        const auto& box = camera->CurrentChamber()->Bounds();
        const auto name = chambers.find({static_cast<int>(box.minX), static_cast<int>(box.minY)});
        s.chamber = name != chambers.end() ? name->second : "?";
    }
    if (Objects::Zividuz* player = Player(host)) {
        s.player = player->CurrentPosition();
        s.monsterClass = player->ClassSkills().CurrentClass();
    }
    if (auto* humans = dynamic_cast<Objects::HumanManager*>(level->Humans()))
        for (int32_t i = 0; i < humans->Count(); ++i)
            s.panicking += (*humans)[i]->Controller().mode == Mind::BehaviorMode::PANIC ? 1 : 0;
    if (auto* lever = Named<Objects::PowerSwitch>(host, "office_switch"))
        s.switchOn = lever->StateNode()->IsOn();
    if (auto* door = Named<Objects::Door>(host, "security_door")) {
        const auto& bodies = *door->get_Bodies();
        // The resting height of the door's first body minus its present height. Y grows downwards,
        // so a raised door gives a positive number: a body resting at 300 and now at 255 has risen
        // 45.
        s.doorRise = door->doorPosition.Y + bodies.Offsets()[0].Y - bodies[0].center->Position().Y;
    }
    if (auto* lever = Named<Objects::PowerSwitch>(host, "lift_switch"))
        s.leverOn = lever->StateNode()->IsOn();
    if (auto* lift = Named<Objects::Elevator>(host, "lift"))
        s.car = lift->CurrentPosition().Y;
    // Any state past the first counts, so a nest still in the middle of its activation is already
    // reported as activated.
    if (auto* nest = Named<Objects::HivePlace>(host, "office_hive"))
        s.nestActivated = nest->activationState != Objects::HiveCheckpointActivationState::BEFORE_ACTIVATION;
    if (auto* goal = Named<Objects::Goal>(host, "lab_goal"))
        s.goalOpen = goal->openProgress->current;
    if (auto* board = Named<Objects::LevelSummary>(host, "lab_board"))
        s.boardInView = board->IsInView();
    if (Zividuz::Gameplay::OverworldState* overworld = host.CurrentSystem()->Overworld())
        s.labRecorded = overworld->LevelsBeaten().contains("lab");
    return s;
}

// Plays a stretch and records every step that has a level. Within a step the order is fixed:
// physics is synchronized, the nests are finished, the creature is carried, the stretch's action
// runs, and only then is the state recorded.
Walked Walk(const Stretch& stretch, uint64_t steps = 300)
{
    Walked walked;
    TestSupport::PlayRun run;
    run.arguments = stretch.fromTheMenu ? std::vector<std::string>{} : stretch.arguments;
    run.menuMode = stretch.fromTheMenu;
    run.worldModes = true;
    run.script = stretch.script;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        // Steps in the menu or between levels leave no record, so reading one of them with at()
        // throws and fails the test.
        if (!RunningLevel(host))
            return;
        // Done before anything below moves or reads bodies, because the physics may be running on
        // its own thread.
        if (Zividuz::Physics::PhysicsSystem* physics = host.CurrentSystem()->Physics(); physics && physics->IsInsideThread())
            physics->SynchronizeWithMainThread();
        // At step 1, ahead of the carries at step 2, so the creature arrives with the nests
        // already counted.
        if (step == 1 && stretch.nestsDone)
            FinishTheNests(*RunningLevel(host));
        // A carry is tried at its own step only; if there is no creature at that moment it is
        // dropped.
        if (const auto carry = stretch.carries.find(step); carry != stretch.carries.end())
            if (Objects::Zividuz* player = Player(host))
                CarryTo(*player, carry->second);
        if (stretch.act)
            stretch.act(host, step);
        Seen s = Look(host);
        // A room is added only when it differs from the last one, so hive, hive, offices gives two
        // entries, and a return to the hive would add a third.
        if (!s.chamber.empty() && (walked.visited.empty() || walked.visited.back() != s.chamber))
            walked.visited.push_back(s.chamber);
        walked.seen[step] = s;
    };
    walked.result = run.Play(steps);
    return walked;
}

// A key press lasting 2 steps and 6 more of waiting, so each call moves the script on by 8 steps.
std::string Press(const std::string& key) { return "key down " + key + "\nwait 2\nkey up " + key + "\nwait 6\n"; }

void ExpectNoError(const Walked& walked)
{
    EXPECT_EQ(walked.result.log.find("ERROR"), std::string::npos) << walked.result.log;
}

} // namespace

TEST(PlayWalkthrough, NewGameOpensTheLabInItsHiveAndTheCreatureWalksIntoTheOfficesPastAPanickingScientist)
{
    Stretch s;
    s.fromTheMenu = true;
    // Enter goes down at step 150. With its 8 steps and the wait of 20, the mouse button goes down
    // at 178 and stays down, which leaves some 120 steps for the walk to the right.
    s.script = "wait 150\n" + Press("Enter") + "wait 20\nmouse move 639 290\nmouse down Left\n";
    const Walked w = Walk(s);
    const Seen& last = w.seen.at(300);
    EXPECT_EQ(last.level, "lab") << w.result.log;
    // An assertion and not an expectation, because the two lines after it index into the list.
    ASSERT_GE(w.visited.size(), 2u) << w.Describe();
    EXPECT_EQ(w.visited[0], "hive");
    EXPECT_EQ(w.visited[1], "offices") << w.Describe();
    int panicked = 0;
    // The highest count over the whole run, as the panic may be over by the last step.
    for (const auto& [step, seen] : w.seen)
        panicked = std::max(panicked, seen.panicking);
    EXPECT_GE(panicked, 1) << "the scientist in the hive saw the creature";
    ExpectNoError(w);
}

TEST(PlayWalkthrough, InTheOfficesTheCreatureEatsTheBodyByTheDeskAndGrowsByTakingInTheLostCreature)
{
    Stretch s;
    s.carries = {{2, Vector2(960, 300)}};
    // The camera shows the offices from step 50 on (its left edge at 672, its top at 8): the
    // body lies at screen (368, 304), the other creature waits beyond it. The grab pulls the
    // body to the creature, which eats it, then goes on and takes the other creature in.
    s.script = "wait 60\nmouse move 368 304\nmouse down Right\nwait 10\nmouse move 300 290\nwait 110\n"
               "mouse up Right\nwait 10\nmouse move 440 290\nmouse down Left\n";
    // In world terms the body lies at (368 + 672, 304 + 8) = (1040, 312). The right button is held
    // from step 60 to 180, and the left one from 190 to the end, so the check at 160 falls during
    // the grab and the one at 300 after the walk.
    const Walked w = Walk(s);
    EXPECT_EQ(w.seen.at(60).chamber, "offices") << w.Describe();
    EXPECT_FALSE(w.seen.at(60).eaten);
    EXPECT_TRUE(w.seen.at(160).eaten) << w.Describe();
    // Eating the body alone leaves the class as it was; the change seen at step 300 comes
    // afterwards.
    EXPECT_EQ(w.seen.at(160).monsterClass, Objects::MonsterClass::INFILTRATOR);
    EXPECT_EQ(w.seen.at(300).monsterClass, Objects::MonsterClass::ENFORCER) << w.Describe();
    ExpectNoError(w);
}

TEST(PlayWalkthrough, InTheOfficesNestTheCreatureSavesAndTheGoalCountsIt)
{
    Stretch s;
    s.carries = {{2, Vector2(712, 300)}};
    s.script = "wait 100\n" + Press("Space");
    const Walked w = Walk(s);
    // Step 99 is the last one before Space goes down, so being carried into the nest must not
    // activate it without the key.
    EXPECT_FALSE(w.seen.at(99).nestActivated);
    EXPECT_TRUE(w.seen.at(300).nestActivated) << w.Describe();
    // The level's start saved once; the nest saved again.
    const std::string& log = w.result.log;
    // Counts the log's "Game saved" entries; each search starts one character past the last hit,
    // so no entry is counted twice.
    size_t saves = 0;
    for (size_t at = log.find("Game saved"); at != std::string::npos; at = log.find("Game saved", at + 1))
        ++saves;
    EXPECT_EQ(saves, 2u) << log;
    ExpectNoError(w);
}

TEST(PlayWalkthrough, ThePulledSwitchOpensTheSecurityDoorAndTheCreatureGoesThrough)
{
    Stretch s;
    s.carries = {{2, Vector2(1150, 300)}};
    // The slide switch's grip (screen 544, 290) taken and pulled down step by step.
    s.script = "wait 60\nmouse move 544 290\nmouse down Right\nwait 16\n";
    // Twelve moves of 5 pixels take the grip from 290 to 350 over 24 steps, from step 76 to 100.
    // The small moves let the held grip follow the mouse.
    for (int i = 1; i <= 12; ++i)
        s.script += "mouse move 544 " + std::to_string(290 + i * 5) + "\nwait 2\n";
    // The button is let go at step 110 and the walk starts at 120, which leaves 180 steps for the
    // door to rise and the creature to pass.
    s.script += "wait 10\nmouse up Right\nwait 10\nmouse move 639 296\nmouse down Left\n";
    const Walked w = Walk(s);
    EXPECT_FALSE(w.seen.at(60).switchOn);
    EXPECT_LT(w.seen.at(60).doorRise, 1.0f);
    EXPECT_TRUE(w.seen.at(100).switchOn) << w.Describe();
    EXPECT_GT(w.seen.at(300).doorRise, 40.0f) << w.Describe();
    EXPECT_GT(w.seen.at(300).player.X, 1300.0f) << "through the doorway\n" << w.Describe();
    ExpectNoError(w);
}

TEST(PlayWalkthrough, OnTheLiftsLandingTheLeverSendsTheCarDownTheShaft)
{
    Stretch s;
    s.carries = {{2, Vector2(2200, 300)}};
    // The camera shows the lift's landing from step 60 on (left edge 1952, top near 116): the
    // lever's handle stands at screen (240, 168) and is pulled to the left.
    s.script = "wait 60\nmouse move 240 168\nmouse down Right\nwait 16\n";
    // The pull goes from x 240 to 180, again from step 76 to 100, so the check at 120 comes after
    // the release at 110.
    for (int i = 1; i <= 12; ++i)
        s.script += "mouse move " + std::to_string(240 - i * 5) + " 168\nwait 2\n";
    s.script += "wait 10\nmouse up Right\n";
    const Walked w = Walk(s);
    EXPECT_EQ(w.seen.at(60).chamber, "lift") << w.Describe();
    EXPECT_FALSE(w.seen.at(60).leverOn);
    EXPECT_EQ(w.seen.at(60).car, 304.0f) << "the car waits at the landing";
    EXPECT_TRUE(w.seen.at(120).leverOn) << w.Describe();
    // 120 px a second down the 832-px shaft.
    EXPECT_GT(w.seen.at(300).car, w.seen.at(120).car + 300.0f) << w.Describe();
    // The shaft ends at 304 + 832 = 1136. From step 120 to 300 is three seconds, about 360 pixels
    // of travel, so the car must be well on its way but not yet at the bottom.
    EXPECT_LT(w.seen.at(300).car, 1136.0f);
    ExpectNoError(w);
}

// The goal counts the offices' nest: done, the goal opens, its board shows, and the creature
// squeezed into it beats the level, which the surface's record keeps.
Walked PlayTheGoal()
{
    // The left button is held from step 100 to 180 to bring the creature to the goal, and Space
    // goes down at 185. It is a function of its own because the test below plays it twice.
    Stretch s;
    s.nestsDone = true;
    s.carries = {{2, Vector2(3880, 1136)}};
    s.script = "wait 100\nmouse move 540 280\nmouse down Left\nwait 80\nmouse up Left\nwait 5\n" + Press("Space");
    return Walk(s);
}

TEST(PlayWalkthrough, AtTheExitTheBoardShowsTheOpenGoalTakesTheCreatureAndTheLabIsRecordedBeaten)
{
    const Walked w = PlayTheGoal();
    EXPECT_EQ(w.seen.at(100).chamber, "exit_hall") << w.Describe();
    EXPECT_TRUE(w.seen.at(100).boardInView);
    EXPECT_FALSE(w.seen.at(100).beaten);
    // Fully open at the very step the mouse button is let go, five steps before Space is pressed.
    EXPECT_EQ(w.seen.at(180).goalOpen, 1.0f) << w.Describe();
    EXPECT_TRUE(w.seen.at(300).beaten) << w.Describe();
    EXPECT_TRUE(w.seen.at(300).labRecorded);
    ExpectNoError(w);

    // The same stretch is played again and the two final state hashes are compared, so anything
    // that varies between runs and reaches the hashed state fails the test.
    const Walked again = PlayTheGoal();
    // Both hashes are optional, so they are checked before being dereferenced.
    ASSERT_TRUE(w.result.stateHash && again.result.stateHash);
    EXPECT_EQ(*w.result.stateHash, *again.result.stateHash) << "the same input gives the same game";
}

TEST(PlayWalkthrough, TheBeatenLabLeadsToTheSurfaceWhereTheCreatureComesOutOfTheLabsEntry)
{
    Stretch s;
    // Beats the level directly with the goal's own destination and entrance, so this run tests
    // only the change of level. The name is checked so that nothing but the lab is beaten.
    s.act = [](EngineSystem& host, uint64_t step) {
        if (step == 20)
            if (auto* goal = Named<Objects::Goal>(host, "lab_goal"); goal && RunningLevel(host)->Name() == "lab")
                RunningLevel(host)->Beat(goal->nextLevel, goal->entrancePreference, true);
    };
    const Walked w = Walk(s);
    const Seen& last = w.seen.at(300);
    EXPECT_EQ(last.level, "overworld") << w.result.log;
    EXPECT_TRUE(last.labRecorded);
    EXPECT_LT(Vector2::Distance(last.player, Vector2(96, 296)), 96.0f) << "out of the lab's entry\n" << w.Describe();
    ExpectNoError(w);
}

// A level beaten toward a name outside the levels' folder leads nowhere: the load fails as for a
// missing level and the game goes back to its menu.
TEST(PlayWalkthrough, ANextLevelOutsideTheFolderFailsLikeAMissingOneAndTheMenuReturns)
{
    // Uses PlayRun directly, since Walk skips its hook while no level is running, and here the
    // menu is what has to be seen.
    TestSupport::PlayRun run;
    run.arguments = {"-level", "lab"};
    run.worldModes = true;
    run.menuMode = true;
    bool menu = false;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        if (step == 20)
            if (auto* goal = Named<Objects::Goal>(host, "lab_goal"))
                RunningLevel(host)->Beat("../../x", goal->entrancePreference, true);
        // Set again at every step, so after the run it tells what the last step showed; a menu
        // that appeared only for a while would not pass.
        menu = dynamic_cast<Zividuz::Menu::MenuWorld*>(host.CurrentSystem()) != nullptr;
    };
    const std::string log = run.Play(300).log;
    // This error is the expected outcome, so the usual check for a log without errors isn't made
    // here.
    EXPECT_NE(log.find("ERROR: Level doesn't exist: ../../x"), std::string::npos) << log;
    EXPECT_TRUE(menu) << "the host fell back to the menu";
}
