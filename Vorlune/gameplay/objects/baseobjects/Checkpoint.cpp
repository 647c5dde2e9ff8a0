/*
 * Tells whether a checkpoint is where play begins on entering a level, and hands save requests to
 * the save manager. A request travels from the static Save through a GameWorldCheckpointSaves,
 * made for that one call, to the manager held by the world's engine. The four fields that place a
 * checkpoint are also described for reflection.
 */
#include "gameplay/objects/baseobjects/Checkpoint.h"

#include "engine/services/IEngine.h"
#include "engine/output/Out.h"
#include "gameplay/OverworldState.h"
#include "gameplay/world/GameWorld.h"
#include "saves/SaveManager.h"

#include "saves/SaveTraits.h"

#include "VorluneModule.h"

#include <exception>

namespace Zividuz::Gameplay::Objects::BaseObjects {

bool GameWorldCheckpointSaves::CanSaveGame()
{
    const Saves::SaveManager* saves = world->Engine().SaveGames();
    return saves && saves->CanSaveGame();
}

bool GameWorldCheckpointSaves::SaveCheckpoint(bool makeBackup)
{
    Saves::SaveManager* saves = world->Engine().SaveGames();
    // The world saves once it is a record source; until then nothing is written.
    auto* source = dynamic_cast<Saves::ISaveRootSource*>(static_cast<Engine::GameSystem*>(world));
    return saves && source && saves->SaveCheckpoint(source, makeBackup);
}

Checkpoint::Checkpoint(uint32_t interfaces) : GameObject(interfaces) {}

bool Checkpoint::IsCheckpointActivatedOnStart(const OverworldState& overworld) const
{
    // The level must match in either case. GateIndex 0 then accepts any gate checkpoint leading to
    // that level, while GateIndex 3 accepts only the one whose id is 3.
    return isGateCheckpoint && nextLevel == overworld.LastLevel && (overworld.GateIndex == 0 || overworld.GateIndex == id);
}

bool Checkpoint::Save(Engine::GameSystem* game, bool makeBackup)
{
    // The cast gives null for a null game as well as for another kind of system, so both count as
    // success.
    auto* world = dynamic_cast<GameWorld*>(game);
    if (!world)
        return true;
    GameWorldCheckpointSaves saves(*world);
    return Save(&saves, makeBackup);
}

bool Checkpoint::Save(ICheckpointSaves* saves, bool makeBackup)
{
    if (!saves)
        return true;
    try {
        // The question comes first: when the manager refuses, no save is attempted and the result
        // is false.
        return saves->CanSaveGame() && saves->SaveCheckpoint(makeBackup);
    } catch (const std::exception& failure) {
        // The caller goes on without this save.
        Engine::Out::Error("Save error:", failure.what());
        return false;
    }
}

void Checkpoint::Describe(Reflection::TypeBuilder<Checkpoint>& type)
{
    type.Name("Zividuz.Gameplay.Objects.BaseObjects.Checkpoint", vorluneModule).Base<Engine::GameObject>();
    type.Field("id", &Checkpoint::id);
    type.Field("isGateCheckpoint", &Checkpoint::isGateCheckpoint);
    type.Field("nextLevel", &Checkpoint::nextLevel);
    type.Field("entrancePreference", &Checkpoint::entrancePreference);

}

namespace {
const Reflection::Registration<Checkpoint> registration;
}

} // namespace Zividuz::Gameplay::Objects::BaseObjects
