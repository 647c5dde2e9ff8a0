#pragma once
// The campaign's memory across levels: levels beaten and their goals, progress counts for the
// level boards, areas and entrances reached, secrets found, both biomass skill states, the
// worms kept in the hive, where the last level was left, and the kept state of levels left
// in the middle. One per game world; saved inside every checkpoint.
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "scene/ILevelWorld.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {
class IEngine;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Gameplay::Logic {
class CircuitNode;
}
namespace Zividuz::Saves {
class SaveSerializer;
}

namespace Zividuz::Scene {
void DescribeType(Reflection::TypeBuilder<OverworldLevelInfo>& type);
}
namespace Zividuz::Gameplay::Objects {
void DescribeType(Reflection::TypeBuilder<MonsterSkillState>& type);
}

namespace Zividuz::Gameplay {

class GameWorld;
class LevelWorldData;

// Percentage of a level's counted pairs (goals, jars, optionals) solved, as level boards show it.
int32_t TotalProgress(const Scene::OverworldLevelInfo& info);
// The board's token: "level_secure" (untouched), "level_destroyed" (all solved) or
// "level_breached".
std::string_view GetProgressToken(const Scene::OverworldLevelInfo& info, bool showUntouchedAsProgress,
                                  bool* untouched = nullptr);

class OverworldState {
public:
    struct Entrance {
        std::string levelName;
        uint32_t id = 0;
        auto operator<=>(const Entrance&) const = default;

        static void Describe(Reflection::TypeBuilder<Entrance>& type);
    };

    OverworldState();

    // Fresh progress for a new game.
    void Initialize(Engine::GameSystem* world);
    // Also the restore step of a loaded state: the engine, and the light skills the first
    // level gives for free.
    void InitializeForLoad(Engine::GameSystem* world);

    int32_t WormsStored() const { return wormsStored; }
    // Held to 0 .. the largest creature of the light state's highest class.
    void SetWormsStored(int32_t value);

    bool IsContinuingFromPreviousLevel() const { return !LastLevel.empty(); }
    // `carriedSize`: the node count of the creature that leaves with its size kept, −1 for none.
    void SetLastLevel(const std::string& levelName, uint32_t gate, int32_t carriedSize);
    void SetCurrentLevelBeaten(const std::string& levelName, uint32_t goalsOpened, uint32_t gate, int32_t carriedSize);

    void SetLevelInfo(const std::string& name, const Scene::OverworldLevelInfo& info) { levelInfo[name] = info; }
    Scene::OverworldLevelInfo GetLevelInfo(const std::string& name) const;
    static bool IsLevelOverworld(std::string_view name) { return name == "overworld"; }

    void VisitArea(const std::string& level, const std::string& area) { visitedAreas.insert(level + "_" + area); }
    bool IsAreaVisited(const std::string& level, const std::string& area) const
    {
        return visitedAreas.contains(level + "_" + area);
    }
    void ReachEntrance(const std::string& levelName, uint32_t id) { entrancesReached.insert(Entrance{levelName, id}); }
    bool IsEntranceReached(const std::string& levelName, uint32_t id) const
    {
        return entrancesReached.contains(Entrance{levelName, id});
    }
    void UnlockSecret(uint32_t id);

    bool IsLevelCompleted(const std::string& name) const;
    void ActivateIfLevelCompleted(const std::string& name, Logic::CircuitNode* node) const;
    // "COMPLETED_LIGHT_" + the name upper-cased (ASCII) for every beaten level.
    void GenerateScriptSymbols(std::vector<std::string>& symbols) const;

    // A level's kept state: stored when the player leaves it, taken (and removed) when the
    // player comes back. The bytes are the level world record in the JSON library's binary form.
    void StoreLevel(const std::string& name, const Scene::OverworldLevelInfo& info, std::vector<uint8_t> bytes);
    std::optional<std::vector<uint8_t>> TakeLevel(const std::string& name);
    bool HasSavedLevel(const std::string& name) const { return levelSaves.contains(name); }
    // The world's level as kept progress (its counts, and its SAVE_PROGRESS record in binary
    // form), replacing an older one. `serializer` is used by no save job.
    void SaveLevel(Saves::SaveSerializer& serializer, GameWorld& world);
    // The level's kept record, taken out and decoded; none when there is none or it can't be
    // decoded (logged: the level then loads fresh).
    std::unique_ptr<LevelWorldData> GetSavedLevel(Saves::SaveSerializer& serializer, const std::string& levelName);

    // The console command's report; each skill state prints itself in its colour.
    void DebugPrint() const;
    static constexpr int32_t lightSkillsColor = 10;
    static constexpr int32_t darkSkillsColor = 8;

    const Objects::MonsterSkillState& LightBiomassSkills() const { return *lightBiomassSkills; }
    Objects::MonsterSkillState& LightBiomassSkills() { return *lightBiomassSkills; }
    Objects::MonsterSkillState& DarkBiomassSkills() { return *darkBiomassSkills; }
    const std::set<uint32_t>& Secrets() const { return secrets; }
    const std::map<std::string, uint8_t>& LevelsBeaten() const { return levelsBeaten; }

    std::string LastLevel;
    int32_t LastMonsterSize = -1;
    uint32_t GateIndex = 0;

    // The record: both skill states cloned, the worms, and the six collections copied by its
    // own code (maps as maps, sets as lists).
    struct Data {
        std::unique_ptr<Objects::MonsterSkillState> LightBiomassSkills;
        std::unique_ptr<Objects::MonsterSkillState> DarkBiomassSkills;
        int32_t wormsStored = 0;
        std::map<std::string, uint8_t> beaten;
        std::map<std::string, std::vector<uint8_t>> saves;
        std::map<std::string, Scene::OverworldLevelInfo> info;
        std::vector<Entrance> er;
        std::vector<uint32_t> secrets;
        std::optional<std::vector<std::string>> visitedAreas;

        Data() = default;
        Data(const Data& other);
        Data& operator=(const Data& other);
        Data(Data&&) = default;
        Data& operator=(Data&&) = default;

        void OnSave(const OverworldState& state);
        // Into a new state, which then takes the world's engine.
        void OnLoad(OverworldState& state, Engine::GameSystem* world) const;

        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

private:
    void UnlockAchievementsForLevel(const std::string& levelName, uint32_t gate);
    void Unlock(int32_t achievement);
    bool IsModRunning() const;

    int32_t wormsStored = 0;
    Engine::IEngine* engine = nullptr;
    std::unique_ptr<Objects::MonsterSkillState> lightBiomassSkills;
    std::unique_ptr<Objects::MonsterSkillState> darkBiomassSkills;
    std::set<std::string> visitedAreas;
    std::set<uint32_t> secrets;
    std::map<std::string, uint8_t> levelsBeaten;
    std::set<Entrance> entrancesReached;
    std::map<std::string, std::vector<uint8_t>> levelSaves;
    std::map<std::string, Scene::OverworldLevelInfo> levelInfo;
};

} // namespace Zividuz::Gameplay
