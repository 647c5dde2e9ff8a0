/*
 * Tests of the progress kept between levels: skills, stored worms, beaten levels, secrets,
 * entrances, visited areas and saved level bytes. Most tests change an OverworldState through its
 * methods and read it back, or watch its effects on a recorded achievement list, the console or a
 * circuit node. One sends the state through its Data record: OnSave, binary form, OnLoad into a
 * new state. The last part checks how that progress decides between starting and continuing at a
 * level's checkpoint.
 */
#include "LogicTestSupport.h"

#include "engine/output/ConColor.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "gameplay/OverworldState.h"
#include "gameplay/world/GameWorld.h"
#include "scene/Level.h"
#include "vocabulary/MonsterClass.h"

#include "CLIParser.h"
#include "JsonSerializer.h"

#include <fstream>

namespace LogicTesting {
namespace {

using Gameplay::OverworldState;
using Gameplay::Objects::MonsterClass;
using PlatformAPI::PlatformAchievement;
using Scene::OverworldLevelInfo;

// Records the console's lines.
class ConsoleLines : public Engine::IConsoleDisplay {
public:
    // Only lines printed during this object's lifetime are recorded. The destructor has to detach
    // it, or the output would keep a pointer to a dead display.
    ConsoleLines() { Engine::Out::AttachConsoleDisplay(this); }
    ~ConsoleLines() override { Engine::Out::DetachConsoleDisplay(this); }
    // The text is a view, so it is copied into a string that can outlast the call.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

class Overworld : public CircuitFixture {
protected:
    // The base fixture is constructed first, so its world can be handed over here.
    Overworld() { state.Initialize(world.get()); }
    OverworldState state;
};

// The six numbers are three pairs of done and total, and progress is the mean of the pairs'
// shares, cut to a whole percent. For {2, 4, 0, 0, 1, 3} that is (50 + 33.3) / 2 = 41.67, so 41. A
// pair with a total of 0 is left out, as {3, 3, 2, 2, 0, 0} reaches 100, and with no pair left the
// result is 0 instead of a division by zero.
TEST(OverworldProgress, TotalProgressAndTokens)
{
    EXPECT_EQ(Gameplay::TotalProgress(OverworldLevelInfo{2, 4, 0, 0, 1, 3}), 41);
    EXPECT_EQ(Gameplay::TotalProgress(OverworldLevelInfo{}), 0);
    EXPECT_EQ(Gameplay::TotalProgress(OverworldLevelInfo{3, 3, 2, 2, 0, 0}), 100);
    bool untouched = false;
    EXPECT_EQ(Gameplay::GetProgressToken(OverworldLevelInfo{0, 4, 0, 1, 0, 0}, false, &untouched), "level_secure");
    EXPECT_TRUE(untouched);
    // The flag alone turns an untouched level into a breached one, with the same counts as before.
    // The last argument is optional and is written in both directions, true above and false here.
    EXPECT_EQ(Gameplay::GetProgressToken(OverworldLevelInfo{0, 4, 0, 1, 0, 0}, true, &untouched), "level_breached");
    EXPECT_FALSE(untouched);
    EXPECT_EQ(Gameplay::GetProgressToken(OverworldLevelInfo{4, 4, 1, 1, 0, 0}, false), "level_destroyed");
    EXPECT_EQ(Gameplay::GetProgressToken(OverworldLevelInfo{1, 4, 0, 0, 0, 0}, false), "level_breached");
}

// Only the light skills start with free levels; the same position on the dark side stays 0. Stored
// worms are held between 0 and a limit set by the light side's class: 100 becomes 12 for ENFORCER
// and 20 for EXTERMINATOR, and -3 becomes 0.
TEST_F(Overworld, StartsWithTheFreeLightSkillsAndHoldsTheWorms)
{
    const auto& light = state.LightBiomassSkills();
    for (int position : {5, 4, 1})
        EXPECT_EQ(light.skillLevels[static_cast<size_t>(position)], 1) << position;
    EXPECT_EQ(light.skillLevels[0], 0);
    EXPECT_EQ(state.DarkBiomassSkills().skillLevels[5], 0);
    EXPECT_EQ(state.LastMonsterSize, -1);
    EXPECT_FALSE(state.IsContinuingFromPreviousLevel());

    state.SetWormsStored(-3);
    EXPECT_EQ(state.WormsStored(), 0);
    state.LightBiomassSkills().maxClass = MonsterClass::ENFORCER;
    state.SetWormsStored(100);
    EXPECT_EQ(state.WormsStored(), 12);
    state.LightBiomassSkills().maxClass = MonsterClass::EXTERMINATOR;
    state.SetWormsStored(100);
    EXPECT_EQ(state.WormsStored(), 20);
    state.SetWormsStored(7);
    EXPECT_EQ(state.WormsStored(), 7);
}

// Leaving a level records the gate and creature size but does not complete it. A size of -1 means
// no creature is carried on.
TEST_F(Overworld, LeavingAndBeatingLevels)
{
    state.SetLastLevel("mines", 4, 11);
    EXPECT_EQ(state.LastLevel, "mines");
    EXPECT_EQ(state.LastMonsterSize, 11);
    EXPECT_EQ(state.GateIndex, 4u);
    EXPECT_TRUE(state.IsContinuingFromPreviousLevel());
    EXPECT_FALSE(state.IsLevelCompleted("mines"));

    state.SetCurrentLevelBeaten("water", 3, 1523, -1);
    EXPECT_EQ(state.LastLevel, "water");
    EXPECT_EQ(state.LastMonsterSize, -1);
    EXPECT_TRUE(state.IsLevelCompleted("water"));
    // Beaten with no goal opened: listed, but not completed.
    state.SetCurrentLevelBeaten("jungle", 256, 0, -1);
    // The count of 256 reads back as 0, which is what its low eight bits hold. Completion asks for
    // a count above 0, so being in the list is not enough.
    EXPECT_FALSE(state.IsLevelCompleted("jungle"));
    EXPECT_EQ(state.LevelsBeaten().at("jungle"), 0);

    Circuit circuitOfLevel;
    auto* node = circuitOfLevel.State(0.0f);
    // A level that is not completed leaves the node as it was, and a completed one sets it to 1.
    state.ActivateIfLevelCompleted("jungle", node);
    EXPECT_EQ(node->Value(), 0.0f);
    state.ActivateIfLevelCompleted("water", node);
    EXPECT_EQ(node->Value(), 1.0f);

    std::vector<std::string> symbols{"EXISTING"};
    state.GenerateScriptSymbols(symbols);
    // New symbols are appended after those already there, in order of level name and not of
    // beating. The listed jungle gets its symbol although IsLevelCompleted is false for it.
    EXPECT_EQ(symbols, (std::vector<std::string>{"EXISTING", "COMPLETED_LIGHT_JUNGLE", "COMPLETED_LIGHT_WATER"}));
}

// For junkyard and water the gate decides which of two achievements is given; the other levels
// here use gate 0. The pair "demo" with 1660 shows that a known gate is not enough without its
// level, and "Lab" that the name's case matters.
TEST_F(Overworld, AchievementsByLevelGateAndSecretCount)
{
    const std::tuple<const char*, uint32_t, std::optional<PlatformAchievement>> cases[] = {
        {"lab", 0, PlatformAchievement::BEAT_LAB},
        {"junkyard", 1660, PlatformAchievement::BEAT_JUNKYARD},
        {"junkyard", 1, PlatformAchievement::BEAT_JUNKYARD2},
        {"water", 1523, PlatformAchievement::BEAT_WATER},
        {"water", 1524, PlatformAchievement::BEAT_WATER2},
        {"mines", 0, PlatformAchievement::BEAT_MINES},
        {"jungle", 0, PlatformAchievement::BEAT_JUNGLE},
        {"bureau", 0, PlatformAchievement::BEAT_BUREAU},
        {"weapons", 0, PlatformAchievement::BEAT_WEAPONS},
        {"bunker", 0, PlatformAchievement::BEAT_BUNKER},
        {"nuclear", 0, PlatformAchievement::BEAT_NUCLEAR},
        {"sequence0", 0, PlatformAchievement::BEAT_SEQUENCE0},
        {"sequence1", 0, PlatformAchievement::BEAT_SEQUENCE1},
        {"sequence2", 0, PlatformAchievement::BEAT_SEQUENCE2},
        {"demo", 1660, std::nullopt},
        {"Lab", 0, std::nullopt},
    };
    for (const auto& [name, gate, expected] : cases) {
        SCOPED_TRACE(std::string(name) + " " + std::to_string(gate));
        // One state serves all cases, so the record is emptied to show only what this case
        // unlocks.
        achievements.unlocked.clear();
        state.SetCurrentLevelBeaten(name, 1, gate, -1);
        if (expected)
            EXPECT_EQ(achievements.unlocked, std::vector<PlatformAchievement>{*expected});
        else
            EXPECT_TRUE(achievements.unlocked.empty());
    }

    achievements.unlocked.clear();
    for (uint32_t id = 1; id <= 9; ++id) {
        // Every id is unlocked twice, and the repeat must neither raise the count nor report
        // again. The nine different ids give exactly four achievements, at 1, 3, 6 and 9 secrets.
        state.UnlockSecret(id);
        state.UnlockSecret(id);
    }
    EXPECT_EQ(achievements.unlocked,
              (std::vector<PlatformAchievement>{PlatformAchievement::FIND_FIRST_SECRET, PlatformAchievement::FIND_3_SECRETS,
                                                PlatformAchievement::FIND_6_SECRETS,
                                                PlatformAchievement::FIND_ALL_SECRETS}));
}

TEST_F(Overworld, NoAchievementWhileAModRuns)
{
    const std::filesystem::path mod = dir.Path() / "mod";
    std::filesystem::create_directories(mod);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the engine is built.
    std::ofstream(mod / "settings.json") << "{}";
    const std::vector<std::string> args{"-runmod", mod.string()};
    Zividuz::CLIParser::Parse(args);
    Engine::EngineOptions options;
    options.dataRoot = dir.Path() / "modded";
    options.createWindow = false;
    // The second engine's platform writes to the fixture's own achievement record, so an unlock
    // from the modded run would show up in the check below.
    options.createPlatform = [this] { return std::make_unique<AchievementPlatform>(calls, dir.Path(), achievements); };
    options.services.settings = std::make_unique<HostTest::Settings>(calls);
    Engine::EngineSystem modded(std::move(options));
    // The arguments have done their work once the engine is constructed. Parsing an empty list
    // keeps the mod option from reaching engines built later.
    Zividuz::CLIParser::Parse({});
    ASSERT_EQ(modded.RunModPath(), mod.string());
    // The engine, its world and the state are declared in the order they depend on each other, so
    // they are destroyed in reverse.
    LogicWorld moddedWorld(modded, calls);
    OverworldState inMod;
    inMod.Initialize(&moddedWorld);
    inMod.SetCurrentLevelBeaten("lab", 1, 0, -1);
    inMod.UnlockSecret(1);
    EXPECT_TRUE(achievements.unlocked.empty());
    // Only the achievements are held back; the progress itself is still recorded.
    EXPECT_TRUE(inMod.IsLevelCompleted("lab"));
}

// Entrances and areas belong to a level, so entrance 7 of one level says nothing about 7 of
// another. Level and area names are also kept apart: "lab" with "cells" is not "lab_cells" with an
// empty area.
TEST_F(Overworld, AreasEntrancesAndKeptLevels)
{
    state.ReachEntrance("mines", 7);
    EXPECT_TRUE(state.IsEntranceReached("mines", 7));
    EXPECT_FALSE(state.IsEntranceReached("lab", 7));
    state.ReachEntrance("lab", 7);
    EXPECT_TRUE(state.IsEntranceReached("lab", 7));
    state.VisitArea("lab", "cells");
    EXPECT_TRUE(state.IsAreaVisited("lab", "cells"));
    EXPECT_FALSE(state.IsAreaVisited("lab_cells", ""));

    state.StoreLevel("lab", OverworldLevelInfo{1, 2, 0, 0, 0, 0}, {1, 2, 3});
    // Storing a level again replaces both its info and its bytes. The printout below therefore
    // shows 2 bytes, not 3 or 5.
    state.StoreLevel("lab", OverworldLevelInfo{2, 2, 0, 0, 0, 0}, {4, 5});
    EXPECT_EQ(state.GetLevelInfo("lab").goalsOpened, 2u);
    EXPECT_EQ(state.GetLevelInfo("nowhere"), OverworldLevelInfo{});
    // Attached just before DebugPrint, so the first recorded line is the first line of that
    // printout.
    ConsoleLines console;
    state.DebugPrint();
    const auto& lines = console.lines;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Overworld data:");
    EXPECT_EQ(lines[1], "---------------");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "  None"), lines.end());
    EXPECT_EQ(lines.back(), "lab (2b)");
    // Each skill state prints itself in its own colour: the light one's free skills, then its
    // class; the dark one only its class.
    const std::string light = Engine::ConColor::FromCode(16 * OverworldState::lightSkillsColor);
    const std::string dark = Engine::ConColor::FromCode(16 * OverworldState::darkSkillsColor);
    const std::vector<std::string> skills{"Light biomass skills:", light + "ENERGY_UNITS = 1", light + "ECHOLOCATION = 1",
                                          light + "GRAB = 1", "", light + "Max. class: NONE", "Dark biomass skills:", "",
                                          dark + "Max. class: NONE", "Completed levels:"};
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 2 + static_cast<std::ptrdiff_t>(skills.size())),
              skills);
    // Taking hands the bytes over and removes them, so the second call finds nothing.
    EXPECT_EQ(state.TakeLevel("lab"), (std::vector<uint8_t>{4, 5}));
    EXPECT_EQ(state.TakeLevel("lab"), std::nullopt);
    EXPECT_TRUE(OverworldState::IsLevelOverworld("overworld"));
}

// The fields get distinct values, so that one lost or swapped on the way shows up. The class is
// set before the worms because it limits how many can be stored: 9 fits under ENFORCER's 12.
TEST_F(Overworld, TheRecordCarriesEverythingThroughTheBinaryForm)
{
    state.LightBiomassSkills().skillLevels[9] = 3;
    state.LightBiomassSkills().maxClass = MonsterClass::ENFORCER;
    state.DarkBiomassSkills().charge = 5;
    state.SetWormsStored(9);
    state.SetCurrentLevelBeaten("lab", 2, 0, -1);
    state.UnlockSecret(42);
    state.ReachEntrance("lab", 3);
    state.VisitArea("lab", "yard");
    state.StoreLevel("mines", OverworldLevelInfo{1, 2, 3, 4, 5, 6}, {9, 8, 7});

    OverworldState::Data record;
    record.OnSave(state);
    // The record must own a copy of the skills, not share the object that the running state goes
    // on changing.
    EXPECT_NE(record.LightBiomassSkills.get(), &state.LightBiomassSkills());
    VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::TYPE_NAME_LOOKUP);
    const auto bytes = serializer.SerializeToBinary(record);
    const auto read = serializer.DeserializeFromBinary<OverworldState::Data>(bytes);
    OverworldState back;
    // The target state was not initialized before; OnLoad receives the world itself.
    read.OnLoad(back, world.get());
    EXPECT_EQ(back.LightBiomassSkills().skillLevels, state.LightBiomassSkills().skillLevels);
    EXPECT_EQ(back.LightBiomassSkills().maxClass, MonsterClass::ENFORCER);
    EXPECT_EQ(back.DarkBiomassSkills().charge, 5);
    EXPECT_EQ(back.WormsStored(), 9);
    EXPECT_TRUE(back.IsLevelCompleted("lab"));
    EXPECT_EQ(back.Secrets(), std::set<uint32_t>{42});
    EXPECT_TRUE(back.IsEntranceReached("lab", 3));
    EXPECT_TRUE(back.IsAreaVisited("lab", "yard"));
    EXPECT_EQ(back.GetLevelInfo("mines"), (OverworldLevelInfo{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(back.TakeLevel("mines"), (std::vector<uint8_t>{9, 8, 7}));

    // A record without its visited areas gives an empty set.
    OverworldState::Data older = read;
    older.visitedAreas.reset();
    OverworldState fromOlder;
    older.OnLoad(fromOlder, world.get());
    EXPECT_FALSE(fromOlder.IsAreaVisited("lab", "yard"));
    // A restored state has the free light skills whatever the record held.
    OverworldState::Data bare;
    OverworldState fromBare;
    bare.OnLoad(fromBare, world.get());
    EXPECT_EQ(fromBare.LightBiomassSkills().skillLevels[5], 1);
}

} // namespace
} // namespace LogicTesting

namespace LogicTesting {
namespace {

// Notes which of the two entry calls the level code made, and how often, in place of placing a
// creature.
struct RecordingCheckpoint : Scene::LevelCheckpoint {
    std::vector<std::string> calls;
    void StartFromMe() override { calls.push_back("start"); }
    void ContinueFromMe() override { calls.push_back("continue"); }
};

// Continuing needs both a last level and a creature size other than -1, and then ignores the
// automatic flag: {"mines", 11, false, true} continues. Otherwise the checkpoint starts only if
// the flag is set, so {"mines", -1, true, true} starts afresh. Without a checkpoint neither call
// is made.
TEST(OverworldCheckpoint, AFirstStartStartsFromTheAutoCheckpointAndACarriedCreatureContinues)
{
    struct Case {
        std::string lastLevel;
        int32_t lastSize;
        bool autoFirst;
        bool hasCheckpoint;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"", -1, true, true, {"start"}},
        {"", -1, false, true, {}},
        {"", -1, true, false, {}},
        {"mines", -1, true, true, {"start"}},
        {"mines", 11, true, true, {"continue"}},
        {"mines", 11, false, true, {"continue"}},
        {"mines", 11, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastLevel + " " + std::to_string(c.lastSize) + (c.autoFirst ? " auto" : "") +
                     (c.hasCheckpoint ? " checkpoint" : ""));
        Gameplay::OverworldState progress;
        // These rules need only the stored level name and size, so no world is given.
        progress.Initialize(nullptr);
        if (!c.lastLevel.empty())
            progress.SetLastLevel(c.lastLevel, 0, c.lastSize);
        // Level and checkpoint are new for every case, so calls from an earlier one cannot add up.
        Scene::Level level;
        RecordingCheckpoint checkpoint;
        level.isAutoFirstTimeCheckpoint = c.autoFirst;
        level.lastActivatedCheckpoint = c.hasCheckpoint ? &checkpoint : nullptr;
        Gameplay::GameWorld::EnterCheckpoint(level, progress);
        EXPECT_EQ(checkpoint.calls, c.expected);
    }
}

} // namespace
} // namespace LogicTesting
