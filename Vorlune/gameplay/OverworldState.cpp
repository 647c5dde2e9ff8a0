/*
 * Keeps the campaign's progress in maps and sets keyed by level name or id, and turns it into
 * board texts, script symbols, achievements and save records. Beating a level records the exit,
 * then the goals, then unlocks the achievement for that level and gate. An unfinished level is
 * serialized to bytes by SaveLevel and handed back once by GetSavedLevel, while its counts stay
 * behind for the boards. Data is a detached copy of the state: OnSave fills it, and OnLoad writes
 * it back and ends in InitializeForLoad, which attaches the engine that achievements depend on.
 */
#include "gameplay/OverworldState.h"

#include "gameplay/GameWorldData.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/world/GameWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/output/CrashLog.h"
#include "engine/output/Out.h"
#include "saves/SaveSerializer.h"
#include "scene/Level.h"
#include "engine/text/AsciiCase.h"

#include "Achievements.h"
#include "JsonSerializer.h"
#include "Platform.h"
#include "PlatformEnums.h"

#include <algorithm>

namespace Zividuz::Scene {

void DescribeType(Reflection::TypeBuilder<OverworldLevelInfo>& type)
{
    // The registered name says Gameplay although the C++ type lives in the Scene namespace; the
    // string is independent of where the type is declared.
    type.Name("Zividuz.Gameplay.OverworldLevelInfo", vorluneModule);
    type.Field("goalsOpened", &OverworldLevelInfo::goalsOpened);
    type.Field("goalsCount", &OverworldLevelInfo::goalsCount);
    type.Field("jarsSolved", &OverworldLevelInfo::jarsSolved);
    type.Field("jarsCount", &OverworldLevelInfo::jarsCount);
    type.Field("optionalsSolved", &OverworldLevelInfo::optionalsSolved);
    type.Field("optionalsCount", &OverworldLevelInfo::optionalsCount);
}

} // namespace Zividuz::Scene

namespace Zividuz::Gameplay::Objects {

void DescribeType(Reflection::TypeBuilder<MonsterSkillState>& type)
{
    type.Name("Zividuz.Gameplay.MonsterSkillState", vorluneModule);
    type.Property(
        "skillLevels", [](const MonsterSkillState& s) { return std::vector<int32_t>(s.skillLevels.begin(), s.skillLevels.end()); },
        [](MonsterSkillState& s, std::vector<int32_t> levels) {
            // Clearing first means a shorter list leaves the remaining skills at level 0 instead
            // of at their former levels, and the minimum below drops surplus entries rather than
            // writing past the array.
            s.skillLevels.fill(0);
            std::copy_n(levels.begin(), std::min(levels.size(), s.skillLevels.size()), s.skillLevels.begin());
        });
    type.Field("charge", &MonsterSkillState::charge);
    type.Field("maxClass", &MonsterSkillState::maxClass);
}

} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay {

namespace {

using Objects::MonsterClass;
using Objects::MonsterClassSkills;
using Objects::MonsterSkillState;
using Objects::SkillUpgradeType;
using PlatformAPI::PlatformAchievement;

// The light skills every game starts with, by their positions in the skill list.
constexpr int32_t freeLightSkills[] = {5, 4, 1};

// A record may hold no skill state; a default one takes its place, so the state's pointers are
// never null when they are dereferenced later.
std::unique_ptr<MonsterSkillState> CloneOrNew(const std::unique_ptr<MonsterSkillState>& state)
{
    return state ? state->Clone() : std::make_unique<MonsterSkillState>();
}

} // namespace

// Averages the percentages of the pairs, not the raw counts, so each pair weighs the same however
// many items it has. With goals 1 of 3, jars 2 of 2 and no optionals, the pairs give 33 and 100,
// and the result is 133 / 2 = 66. Both divisions round down.
int32_t TotalProgress(const Scene::OverworldLevelInfo& info)
{
    int64_t sum = 0;
    int32_t pairs = 0;
    const auto add = [&](uint32_t solved, uint32_t count) {
        // A pair with nothing to solve is left out of the average and can't cause a division by
        // zero; if all three are empty the result is 0.
        if (count == 0)
            return;
        // Widened before the multiplication, since a 32-bit product could overflow for large
        // counts.
        sum += static_cast<int64_t>(solved) * 100 / count;
        ++pairs;
    };
    add(info.goalsOpened, info.goalsCount);
    add(info.jarsSolved, info.jarsCount);
    add(info.optionalsSolved, info.optionalsCount);
    return pairs == 0 ? 0 : static_cast<int32_t>(sum / pairs);
}

// Compares the summed counts, so unlike TotalProgress it doesn't weigh the pairs equally. With
// nothing solved out of 5 the token is "level_secure", or "level_breached" when
// showUntouchedAsProgress is set. `untouched` is optional and reports the same decision that picks
// the token.
std::string_view GetProgressToken(const Scene::OverworldLevelInfo& info, bool showUntouchedAsProgress, bool* untouched)
{
    const uint64_t solved = uint64_t{info.goalsOpened} + info.jarsSolved + info.optionalsSolved;
    const uint64_t count = uint64_t{info.goalsCount} + info.jarsCount + info.optionalsCount;
    const bool isUntouched = solved == 0 && !showUntouchedAsProgress;
    if (untouched)
        *untouched = isUntouched;
    if (isUntouched)
        return "level_secure";
    return solved == count ? "level_destroyed" : "level_breached";
}

void OverworldState::Entrance::Describe(Reflection::TypeBuilder<Entrance>& type)
{
    type.Name("Zividuz.Gameplay.OverworldState+Entrance", vorluneModule);
    type.Field("levelName", &Entrance::levelName);
    type.Field("id", &Entrance::id);
}

OverworldState::OverworldState()
    : lightBiomassSkills(std::make_unique<MonsterSkillState>()), darkBiomassSkills(std::make_unique<MonsterSkillState>())
{
}

void OverworldState::Initialize(Engine::GameSystem* world)
{
    lightBiomassSkills = std::make_unique<MonsterSkillState>();
    darkBiomassSkills = std::make_unique<MonsterSkillState>();
    visitedAreas.clear();
    secrets.clear();
    levelsBeaten.clear();
    entrancesReached.clear();
    levelSaves.clear();
    levelInfo.clear();
    LastLevel.clear();
    LastMonsterSize = -1;
    // Must come after the skill states are replaced, because it grants the free light skills to
    // the current light state.
    InitializeForLoad(world);
}

void OverworldState::InitializeForLoad(Engine::GameSystem* world)
{
    // With no world the engine stays null, and Unlock then does nothing.
    engine = world ? &world->Engine() : nullptr;
    for (int32_t position : freeLightSkills)
        lightBiomassSkills->EnsureSkillLevel(static_cast<SkillUpgradeType>(position), 1);
}

void OverworldState::SetWormsStored(int32_t value)
{
    // The store holds at most one creature of the highest class: a node count, not a class.
    const int32_t most = MonsterClassSkills::GetMaxNumberOfNodesForClass(lightBiomassSkills->maxClass);
    wormsStored = std::clamp(value, 0, most);
}

void OverworldState::SetLastLevel(const std::string& levelName, uint32_t gate, int32_t carriedSize)
{
    LastLevel = levelName;
    // Every negative size is stored as −1, so "none" has a single representation.
    LastMonsterSize = carriedSize < 0 ? -1 : carriedSize;
    GateIndex = gate;
}

// Takes SetLastLevel's effects first, then overwrites an earlier result for the same level: the
// latest goal count is kept, not the best one.
void OverworldState::SetCurrentLevelBeaten(const std::string& levelName, uint32_t goalsOpened, uint32_t gate,
                                           int32_t carriedSize)
{
    SetLastLevel(levelName, gate, carriedSize);
    levelsBeaten[levelName] = static_cast<uint8_t>(goalsOpened);
    UnlockAchievementsForLevel(levelName, gate);
}

Scene::OverworldLevelInfo OverworldState::GetLevelInfo(const std::string& name) const
{
    const auto found = levelInfo.find(name);
    return found == levelInfo.end() ? Scene::OverworldLevelInfo{} : found->second;
}

void OverworldState::UnlockSecret(uint32_t id)
{
    // A secret found again changes nothing. As each new id raises the size by exactly one, the
    // switch meets every threshold once during play, and exact matches are enough.
    if (!secrets.insert(id).second)
        return;
    switch (secrets.size()) {
    case 1: Unlock(static_cast<int32_t>(PlatformAchievement::FIND_FIRST_SECRET)); break;
    case 3: Unlock(static_cast<int32_t>(PlatformAchievement::FIND_3_SECRETS)); break;
    case 6: Unlock(static_cast<int32_t>(PlatformAchievement::FIND_6_SECRETS)); break;
    case 9: Unlock(static_cast<int32_t>(PlatformAchievement::FIND_ALL_SECRETS)); break;
    default: break;
    }
}

// Needs an entry with a non-zero goal count; a level recorded with 0 goals doesn't count as
// completed here.
bool OverworldState::IsLevelCompleted(const std::string& name) const
{
    const auto found = levelsBeaten.find(name);
    return found != levelsBeaten.end() && found->second != 0;
}

// A null node is ignored, and a level that isn't completed leaves the node's state as it was
// rather than setting it to 0.
void OverworldState::ActivateIfLevelCompleted(const std::string& name, Logic::CircuitNode* node) const
{
    if (node != nullptr && IsLevelCompleted(name))
        node->SetState(1.0f);
}

void OverworldState::GenerateScriptSymbols(std::vector<std::string>& symbols) const
{
    for (const auto& [name, goals] : levelsBeaten) {
        std::string symbol = "COMPLETED_LIGHT_" + Engine::ToUpperAscii(name);
        // The caller's list may already hold symbols, and names that differ only in case
        // upper-case to the same one, so duplicates are skipped.
        if (std::find(symbols.begin(), symbols.end(), symbol) == symbols.end())
            symbols.push_back(std::move(symbol));
    }
}

// Both entries are replaced together, but TakeLevel removes only the bytes, so the counts remain
// available to GetLevelInfo after the player returns.
void OverworldState::StoreLevel(const std::string& name, const Scene::OverworldLevelInfo& info, std::vector<uint8_t> bytes)
{
    levelInfo[name] = info;
    levelSaves[name] = std::move(bytes);
}

std::optional<std::vector<uint8_t>> OverworldState::TakeLevel(const std::string& name)
{
    auto found = levelSaves.find(name);
    if (found == levelSaves.end())
        return std::nullopt;
    // The bytes are moved out before the erase, which destroys the map's element and would leave
    // `found` dangling.
    std::vector<uint8_t> bytes = std::move(found->second);
    levelSaves.erase(found);
    return bytes;
}

void OverworldState::SaveLevel(Saves::SaveSerializer& serializer, GameWorld& world)
{
    Scene::Level* level = world.Level();
    if (level == nullptr)
        return;
    // Captures the level at this moment; the bytes stored below don't refer to the live world.
    // Without a level nothing is stored and older progress stays in place.
    const LevelWorldData kept(world, Scene::LevelObjectSaveMode::SAVE_PROGRESS);
    StoreLevel(level->Name(), level->OverworldInfo(), serializer.Json().SerializeToBinary(kept));
}

// The bytes leave the map before decoding starts, so a record that fails to decode is gone and
// isn't tried again on the next visit. A null result covers both a missing and an undecodable
// record.
std::unique_ptr<LevelWorldData> OverworldState::GetSavedLevel(Saves::SaveSerializer& serializer,
                                                              const std::string& levelName)
{
    std::optional<std::vector<uint8_t>> bytes = TakeLevel(levelName);
    if (!bytes)
        return nullptr;
    try {
        auto kept = serializer.Json().DeserializeFromBinary<std::unique_ptr<LevelWorldData>>(*bytes);
        // An empty record can decode without an error; throwing here sends it through the same
        // logging and null result as a decoding failure.
        if (!kept)
            throw Engine::EngineException("The kept level " + levelName + " holds no record.");
        return kept;
    } catch (const std::exception& failure) {
        Engine::Out::Error(failure.what());
        Engine::Out::Log(Engine::CrashLog::StackTraceOf(std::current_exception()));
        return nullptr;
    }
}

void OverworldState::DebugPrint() const
{
    Engine::Out::Log("Overworld data:");
    Engine::Out::Log(std::string(15, '-'));
    Engine::Out::Log("Light biomass skills:");
    lightBiomassSkills->DebugPrint(lightSkillsColor);
    Engine::Out::Log("Dark biomass skills:");
    darkBiomassSkills->DebugPrint(darkSkillsColor);
    Engine::Out::Log("Completed levels:");
    if (levelsBeaten.empty())
        Engine::Out::Log("  None");
    for (const auto& [name, goals] : levelsBeaten)
        Engine::Out::Log("  " + name + " " + std::to_string(goals));
    Engine::Out::Log("Progress:");
    for (const auto& [name, info] : levelInfo)
        Engine::Out::Log("  " + name + ": goalsOpened: " + std::to_string(info.goalsOpened) +
                         " goalsCount: " + std::to_string(info.goalsCount) +
                         " optionalsSolved: " + std::to_string(info.optionalsSolved) +
                         " optionalsCount: " + std::to_string(info.optionalsCount));
    for (const auto& [name, bytes] : levelSaves)
        Engine::Out::Log(name + " (" + std::to_string(bytes.size()) + "b)");
}

void OverworldState::UnlockAchievementsForLevel(const std::string& levelName, uint32_t gate)
{
    struct ByName {
        std::string_view name;
        PlatformAchievement achievement;
    };
    static constexpr ByName byName[] = {
        {"lab", PlatformAchievement::BEAT_LAB},         {"mines", PlatformAchievement::BEAT_MINES},
        {"jungle", PlatformAchievement::BEAT_JUNGLE},   {"bureau", PlatformAchievement::BEAT_BUREAU},
        {"weapons", PlatformAchievement::BEAT_WEAPONS}, {"bunker", PlatformAchievement::BEAT_BUNKER},
        {"nuclear", PlatformAchievement::BEAT_NUCLEAR}, {"sequence0", PlatformAchievement::BEAT_SEQUENCE0},
        {"sequence1", PlatformAchievement::BEAT_SEQUENCE1}, {"sequence2", PlatformAchievement::BEAT_SEQUENCE2}};
    // Two levels have two achievements each, chosen by the exit gate. For "junkyard", gate 1660
    // gives BEAT_JUNKYARD and any other gate gives BEAT_JUNKYARD2; "water" works the same way with
    // gate 1523. Both return early because they aren't in the table.
    if (levelName == "junkyard") {
        Unlock(static_cast<int32_t>(gate == 1660 ? PlatformAchievement::BEAT_JUNKYARD : PlatformAchievement::BEAT_JUNKYARD2));
        return;
    }
    if (levelName == "water") {
        Unlock(static_cast<int32_t>(gate == 1523 ? PlatformAchievement::BEAT_WATER : PlatformAchievement::BEAT_WATER2));
        return;
    }
    // The comparison is case-sensitive, and a name that isn't in the table unlocks nothing.
    for (const ByName& entry : byName) {
        if (entry.name == levelName) {
            Unlock(static_cast<int32_t>(entry.achievement));
            return;
        }
    }
}

bool OverworldState::IsModRunning() const { return engine != nullptr && !engine->RunModPath().empty(); }

void OverworldState::Unlock(int32_t achievement)
{
    // The null test comes first so that no achievement is sent before an engine is attached; a
    // running mod earns none either.
    if (engine == nullptr || IsModRunning())
        return;
    engine->Platform().Achievements().UnlockAchievement(static_cast<PlatformAchievement>(achievement));
}

// ---------------------------------------------------------------- record

OverworldState::Data::Data(const Data& other)
    : LightBiomassSkills(other.LightBiomassSkills ? other.LightBiomassSkills->Clone() : nullptr),
      DarkBiomassSkills(other.DarkBiomassSkills ? other.DarkBiomassSkills->Clone() : nullptr),
      wormsStored(other.wormsStored), beaten(other.beaten), saves(other.saves), info(other.info), er(other.er),
      secrets(other.secrets), visitedAreas(other.visitedAreas)
{
}

OverworldState::Data& OverworldState::Data::operator=(const Data& other)
{
    // Copies into a temporary, then uses the defaulted move assignment. If a copy throws, the
    // target keeps its old contents, and the move overload keeps this from calling itself.
    if (this != &other)
        *this = Data(other);
    return *this;
}

// The skill states are cloned, so later play can't change a record already taken. LastLevel,
// LastMonsterSize and GateIndex aren't copied.
void OverworldState::Data::OnSave(const OverworldState& state)
{
    beaten = state.levelsBeaten;
    saves = state.levelSaves;
    info = state.levelInfo;
    er.assign(state.entrancesReached.begin(), state.entrancesReached.end());
    secrets.assign(state.secrets.begin(), state.secrets.end());
    visitedAreas = std::vector<std::string>(state.visitedAreas.begin(), state.visitedAreas.end());
    LightBiomassSkills = state.lightBiomassSkills->Clone();
    DarkBiomassSkills = state.darkBiomassSkills->Clone();
    wormsStored = state.wormsStored;
}

void OverworldState::Data::OnLoad(OverworldState& state, Engine::GameSystem* world) const
{
    state.levelsBeaten = beaten;
    state.levelSaves = saves;
    state.levelInfo = info;
    state.entrancesReached = std::set<Entrance>(er.begin(), er.end());
    state.secrets = std::set<uint32_t>(secrets.begin(), secrets.end());
    // The list is optional: a record without one loads as no areas visited.
    state.visitedAreas = visitedAreas ? std::set<std::string>(visitedAreas->begin(), visitedAreas->end())
                                      : std::set<std::string>{};
    state.lightBiomassSkills = CloneOrNew(LightBiomassSkills);
    state.darkBiomassSkills = CloneOrNew(DarkBiomassSkills);
    state.wormsStored = wormsStored;
    // Last, because it needs the restored light state in place; it makes sure loaded games have
    // the free skills too.
    state.InitializeForLoad(world);
}

void OverworldState::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    // These strings are the reflected names and don't follow a C++ rename by themselves.
    type.Name("Zividuz.Gameplay.OverworldState+Data", vorluneModule);
    type.Field("LightBiomassSkills", &Data::LightBiomassSkills);
    type.Field("DarkBiomassSkills", &Data::DarkBiomassSkills);
    type.Field("wormsStored", &Data::wormsStored);
    type.Field("beaten", &Data::beaten);
    type.Field("saves", &Data::saves);
    type.Field("info", &Data::info);
    type.Field("er", &Data::er);
    type.Field("secrets", &Data::secrets);
    type.Field("visitedAreas", &Data::visitedAreas);
}

} // namespace Zividuz::Gameplay
