/*
 * Keeps a level's progress: what has been solved, which checkpoints match a goal and how the level
 * ended. The three state setters go through SetTrackedState, which stores a flag by id and
 * recomputes the totals in overworldInfo. Goal markers and jammer receivers are registered first
 * and looked up later. CompleteWithoutBeating and Beat end the level at most once and need world
 * to be set.
 */
#include "scene/Level.h"

#include "scene/LevelException.h"

#include <algorithm>

namespace Zividuz::Scene {

// Both totals are recounted from the whole table, so a repeated id is not counted twice: with {1:
// true, 2: false}, setting 2 to true gives solved 2 of count 2, however often it is done.
void Level::SetTrackedState(TrackedStates& container, uint32_t id, bool state, uint32_t& solved, uint32_t& count)
{
    container[id] = state;
    count = static_cast<uint32_t>(container.size());
    solved = static_cast<uint32_t>(
        std::count_if(container.begin(), container.end(), [](const auto& entry) { return entry.second; }));
}

void Level::SetGoalState(uint32_t goalId, bool isUnlocked)
{
    SetTrackedState(goalsStates, goalId, isUnlocked, overworldInfo.goalsOpened, overworldInfo.goalsCount);
}

void Level::SetJarState(uint32_t jarId, bool isSolved)
{
    SetTrackedState(jarsStates, jarId, isSolved, overworldInfo.jarsSolved, overworldInfo.jarsCount);
}

void Level::SetOptionalState(uint32_t optionalId, bool isSolved)
{
    SetTrackedState(optionalsStates, optionalId, isSolved, overworldInfo.optionalsSolved, overworldInfo.optionalsCount);
}

bool Level::GetGoalState(uint32_t goalId) const
{
    // Using find keeps an unknown id out of the table; it reads as locked.
    const auto it = goalsStates.find(goalId);
    return it != goalsStates.end() && it->second;
}

void Level::AddGoalMarker(uint32_t id, Framework::Vector2 position)
{
    const auto known = std::find_if(idMarkers.begin(), idMarkers.end(), [id](const auto& entry) { return entry.first == id; });
    if (known == idMarkers.end())
        idMarkers.emplace_back(id, position);
    overworldInfo.goalsCount = static_cast<uint32_t>(idMarkers.size());
}

bool Level::GetGoalMarker(uint32_t id, Framework::Vector2& position) const
{
    position = Framework::Vector2(0, 0);
    if (idMarkers.empty())
        return false;
    // Id 0 asks for the marker added first, whatever its own id.
    if (id == 0) {
        position = idMarkers.front().second;
        return true;
    }
    const auto it = std::find_if(idMarkers.begin(), idMarkers.end(), [id](const auto& entry) { return entry.first == id; });
    if (it == idMarkers.end())
        return false;
    position = it->second;
    return true;
}

void Level::AddJammerReceiver(int32_t mode, LevelJammerReceiver* receiver)
{
    // The range check comes before the cast because a negative mode would turn into a huge index.
    if (mode >= 0 && mode < jammerModeCount)
        jammerReceivers[static_cast<std::size_t>(mode)].push_back(receiver);
}

void Level::GetJammerReceivers(int32_t mode, std::vector<LevelJammerReceiver*>& receivers) const
{
    if (mode < 0 || mode >= jammerModeCount)
        return;
    receivers.clear();
    for (LevelJammerReceiver* receiver : jammerReceivers[static_cast<std::size_t>(mode)])
        if (!receiver->IsBypassed() && receiver->FilterInput() > 0.02f)
            receivers.push_back(receiver);
}

// A place with unlockedGoalID 0 matches whatever goal is asked for: places with goals 0, 3 and 5
// give 2 for goalID 3. With countActivated, places still before activation are left out.
int32_t Level::CountMatchingCheckpoints(uint32_t goalID, bool countActivated) const
{
    using State = Gameplay::Objects::HiveCheckpointActivationState;
    int32_t count = 0;
    for (const LevelHivePlace* place : allHivePlaces) {
        if (place->isEntry || place->isOverworldEntry)
            continue;
        if (place->unlockedGoalID != 0 && place->unlockedGoalID != goalID)
            continue;
        if (countActivated &&
            (place->activationState == State::BEFORE_ACTIVATION || place->activationState == State::BEFORE_ACTIVATION_SWEEP))
            continue;
        ++count;
    }
    return count;
}

void Level::CompleteWithoutBeating(const std::string& nextLevel, uint32_t entrancePreference, bool transferMonster)
{
    if (IsCompleted)
        return;
    if (!world)
        throw LevelException("The level " + name + " ended before it was initialized.");
    // The world is told before the flags change, so if this throws, the level still counts as
    // running and can be ended again.
    world->SetLastLevel(*this, entrancePreference, transferMonster);
    IsCompleted = true;
    IsBeaten = false;
    NextLevel = nextLevel;
}

void Level::Beat(const std::string& nextLevel, uint32_t entrancePreference, bool transferMonster)
{
    if (IsCompleted)
        return;
    if (!world)
        throw LevelException("The level " + name + " ended before it was initialized.");
    // Same order as in CompleteWithoutBeating; whichever of the two succeeds first decides
    // IsBeaten and NextLevel.
    world->SetCurrentLevelBeaten(*this, entrancePreference, transferMonster);
    IsCompleted = true;
    IsBeaten = true;
    NextLevel = nextLevel;
}

} // namespace Zividuz::Scene
