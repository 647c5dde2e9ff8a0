#pragma once
#include "engine/services/GameMode.h"
#include "Vector2.h"

#include <memory>
#include <optional>
#include <string>

namespace Zividuz::Gameplay {
class GameWorldData;
class OverworldState;
} // namespace Zividuz::Gameplay

namespace Zividuz::Engine {

class IEngine;

// The parameters of a requested game mode; one shared record owned by the mode flow.
class GameModeParams {
public:
    explicit GameModeParams(IEngine* engine) : engine(engine) {}

    void Clear()
    {
        levelName.clear();
        cameraPosition.reset();
        ClearReferences();
        isReloading = false;
        gameMode = GameMode::NORMAL;
    }
    void ClearReferences()
    {
        savedGame.reset();
        overworld.reset();
    }

    IEngine* const engine;
    std::string levelName;
    GameMode gameMode = GameMode::NORMAL;
    std::optional<Framework::Vector2> cameraPosition;
    std::shared_ptr<const Gameplay::GameWorldData> savedGame;
    std::shared_ptr<Gameplay::OverworldState> overworld;
    bool isReloading = false;
};

} // namespace Zividuz::Engine
