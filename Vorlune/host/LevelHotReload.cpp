/*
 * Restarts a level under the camera's present position, and keeps at most one level watcher on the
 * engine. Reload only schedules the new mode and passes level and position through its parameters.
 */
#include "host/EngineSystem.h"

#include "engine/camera/Camera.h"
#include "engine/camera/ICameraLevel.h"
#include "engine/output/Out.h"
#include "scene/Level.h"

namespace Zividuz::Engine {

// The parameter hides the member of the same name and its text is moved away, hence this-> for the
// asset name.
EngineSystem::LevelHotReload::LevelHotReload(EngineSystem& parent, HotReloadManager* manager, std::string levelName)
    : reloadManager(manager), parent(parent), levelName(std::move(levelName)),
      assetName(Scene::Level::GetLevelAssetName(this->levelName))
{
    Out::Log(assetName);
}

bool EngineSystem::LevelHotReload::Reload(EngineSystem& host, const std::string& levelName)
{
    // A second request in the same frame would only be refused by the game-mode flow.
    if (host.IsNewGameModeScheduled())
        return false;
    // Stays empty without a running system or camera; inside a chamber the position is clipped to
    // that chamber's bounds.
    std::optional<Framework::Vector2> position;
    if (GameSystem* running = host.CurrentSystem()) {
        if (const Camera* camera = running->Camera()) {
            position = camera->WorldPosition();
            if (const ICameraChamber* chamber = camera->CurrentChamber())
                position = chamber->Bounds().ClipVector(*position, 1.0f);
        }
    }
    GameModeParams& params = host.gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    params.gameMode = GameMode::FREE_FLOAT;
    params.levelName = levelName;
    params.cameraPosition = position;
    params.isReloading = true;
    return true;
}

void EngineSystem::InitLevelHotReload(const std::string& levelName)
{
    // The old watcher goes first, so two never exist side by side.
    DisposeLevelHotReload();
    levelHotReload = std::make_unique<LevelHotReload>(*this, contentHotReload.get(), levelName);
}

void EngineSystem::DisposeLevelHotReload()
{
    if (levelHotReload)
        levelHotReload->Dispose();
    levelHotReload.reset();
}

} // namespace Zividuz::Engine
