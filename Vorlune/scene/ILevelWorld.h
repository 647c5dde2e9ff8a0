#pragma once
#include "engine/objects/DisposableResource.h"
#include "engine/objects/Owned.h"
#include "scene/objects/ObjectTypeOrder.h"
#include "scene/reader/LevelFiles.h"

#include "Color.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Framework {
class Texture2D;
}
namespace Zividuz::Engine {
class EngineThreadPool;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Scene::Reader {
class TiledLevel;
}
namespace Zividuz::Saves {
class DataInstances;
}

namespace Zividuz::Scene {

class Level;
class IVisitedAreas;

// The overworld's six counters of one level.
struct OverworldLevelInfo {
    uint32_t goalsOpened = 0, goalsCount = 0, jarsSolved = 0, jarsCount = 0, optionalsSolved = 0, optionalsCount = 0;
    friend bool operator==(const OverworldLevelInfo&, const OverworldLevelInfo&) = default;
};

// The player, human and cocoon managers as the level sees them.
class LevelManager : public Engine::DisposableResource {
public:
    enum class Kind { PLAYERS, HUMANS, COCOONS };
    virtual void ReloadLocale() {}
    virtual void ReloadControls() {}
    virtual int32_t AliveCount() const { return 0; }
    // The pool's objects in use and allocated.
    virtual int32_t Count() const { return 0; }
    virtual int32_t Allocated() const { return 0; }
    virtual void PreUpdate() {}
    virtual void Update() {}
    virtual void PostPhysicsUpdate() {}
    // The level's drawing passes call these where the managers' objects belong.
    virtual void Draw(Graphics::BatchManager&) {}
    virtual void DrawBackground(Graphics::BatchManager&) {}
    virtual void DrawImpersonationBackground(Graphics::BatchManager&) {}
    virtual void DrawRegularHumans(Graphics::BatchManager&) {}
    // Humans at a prop (a computer, a game): the props' background pass draws them between its
    // back and front layers, and only when there are any.
    virtual void DrawPropsUsers(Graphics::BatchManager&) {}
    virtual int32_t PropsUsersCount() const { return 0; }
    virtual void DrawAdditive(Graphics::BatchManager&) {}
    virtual void DrawUI(Graphics::BatchManager&) {}
    // The manager's index in a save's table; −1 for a manager that is not saved.
    virtual int32_t SaveTo(Saves::DataInstances&) { return -1; }
};

// A saved progress record of a level, applied by the game world.
class ILevelProgress {
public:
    virtual ~ILevelProgress() = default;
};

// What the level needs of the game world that plays it: its content, workers and physics, and
// the services of other parts of the game (managers, class skills, lighting, overworld,
// progress records).
class ILevelWorld {
public:
    virtual ~ILevelWorld() = default;

    virtual Engine::GameSystem* Game() = 0;
    virtual const Reader::LevelFiles& Files() = 0;
    virtual Engine::EngineThreadPool& ThreadPool() = 0;
    virtual Physics::PhysicsSystem* Physics() = 0;
    // A texture the content manager owns (the level never releases it); none without graphics.
    virtual Framework::Texture2D* LoadTexture(std::string_view name) = 0;

    virtual OverworldLevelInfo GetLevelInfo(const std::string& levelName) = 0;
    // The overworld state: whether play continues from a previous level, and how a level ends
    // (the gate index is the entrance preference; the player's class goes along when asked).
    virtual bool IsContinuingFromPreviousLevel() = 0;
    virtual void SetLastLevel(Level& level, uint32_t gateIndex, bool transferMonster) = 0;
    virtual void SetCurrentLevelBeaten(Level& level, uint32_t gateIndex, bool transferMonster) = 0;
    virtual Engine::Owned<LevelManager> CreateManager(LevelManager::Kind kind, Level& level) = 0;
    // The level's manager of that kind out of a save's table at `index`; none when the world
    // restores no such manager (the level then makes an empty one).
    virtual Engine::Owned<LevelManager> RestoreManager(LevelManager::Kind, Saves::DataInstances&, int32_t index,
                                                       Level&)
    {
        (void)index;
        return {};
    }
    virtual void ReadLevelSkills(LevelManager* players, Reader::TiledLevel& reader) = 0;
    virtual void SetLightingColors(Framework::Color sky, Framework::Color ambient) = 0;
    // The overworld's visited areas; none records nothing, and every area counts as new.
    virtual IVisitedAreas* VisitedAreas() { return nullptr; }
    virtual void LoadTo(ILevelProgress& progress, Level& level, LevelObjectSaveMode mode) = 0;
    // Shown like a script's error (the engine's); without a game only logged.
    virtual void DisplayExternalScriptError(const std::string& message);
};

} // namespace Zividuz::Scene
