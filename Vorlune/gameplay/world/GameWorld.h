#pragma once
// The game system of a running level: it builds the level's services in a fixed order, runs
// them in a fixed order each game step and each drawn frame, and gives them to gameplay objects
// through the GameSystem accessors.
#include "engine/services/GameMode.h"
#include "engine/services/GameSystem.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/CommonBuffers.h"
#include "engine/objects/Owned.h"
#include "engine/text/GarbageFreeString.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/FreeFloater.h"
#include "gameplay/GameLogo.h"
#include "gameplay/OverworldState.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/ParticleSetAdapters.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/VariantEnemy.h"
#include "gameplay/Weather.h"
#include "sound/music/MusicState.h"
#include "sound/AISoundSystem.h"
#include "gameplay/world/IInGameMenu.h"
#include "engine/input/Controller.h"
#include "gameplay/world/WorldPlayers.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "saves/SaveManager.h"
#include "scene/ILevelWorld.h"
#include "scene/lighting/Lighting.h"
#include "scene/reader/LevelFiles.h"

#include "BlendState.h"
#include "Keyboard.h"
#include "Vector2.h"

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {
class Camera;
class FileWatcher;
class GameModeParams;
class IBatches;
class ILevelScript;
} // namespace Zividuz::Engine
namespace Zividuz::Postprocessing {
class HealthFeedback;
}
namespace Zividuz::Scene {
class EternalFogEffect;
class Level;
} // namespace Zividuz::Scene

namespace Zividuz::Saves {
class SaveSerializer;
}

namespace Zividuz::Gameplay {

class CreaturePlayers;
class GameWorldData;
class LevelWorldData;

class GameWorld final : public Engine::GameSystem,
                        public Physics::IPhysicsHost,
                        public Scene::ILevelWorld,
                        public Sounds::IAISoundRooms,
                        public Saves::ISaveRootSource {
public:
    using Buffers = Engine::CommonBuffers<Physics::RaycastResult, Physics::Body*, Physics::StaticWallCollider*,
                                          Physics::CollisionBucket::Edge>;

    static constexpr float minDamagingSpeed = 4.0f;
    static constexpr std::string_view freeFloatHelp = "free float mode, WSAD to move, F2 to play, F4 to edit";
    // Colour: source-alpha add; alpha: the smaller of source and destination; RGB written only.
    static const Framework::BlendState shadowBlendState;

    // Throws "Unable to load level." (after disposing what it made) when the level has no file.
    GameWorld(Engine::IEngine& engine, Engine::GameModeParams& parameters);
    ~GameWorld() override;

    // GameSystem
    double SecondsSinceStart() override;
    Physics::PhysicsSystem* Physics() override { return physics.get(); }
    Scene::Lighting* Lighting() override { return lighting.get(); }
    Engine::EngineRandom* Random() override { return random.get(); }
    Gameplay::Logic::Circuit* Circuit() override { return circuit.get(); }
    Scene::Level* Level() override { return level.get(); }
    Gameplay::ParticleSystemSet* AllParticles() override { return allParticles.get(); }
    Gameplay::VariantEnemy* VariantEnemy() override { return variantEnemy.get(); }
    Gameplay::MusicState* MusicState() override { return musicState.get(); }
    Gameplay::Weather* Weather() override { return weather.get(); }
    void SetChamberWind(float wind) override
    {
        if (weather)
            weather->wind = wind;
    }
    Gameplay::OverworldState* Overworld() override { return overworld.get(); }
    void SetPixelResolution(int pixelWidth, int pixelHeight) override;
    IInGameMenu* InGameMenu() override { return inGameMenu.get(); }
    Sounds::AISoundSystem* AISoundSystem() override { return aiSoundSystem.get(); }
    Engine::Camera* Camera() override { return camera.get(); }
    void ReloadLocale() override;
    void ReloadControls() override;
    void OnFinishLoading() override;
    void OnChamberActivate(Scene::Chamber* chamber) override;
    void Update() override;
    void PhysicsUpdate() override;
    void PrepareDraw(float elapsed, float lerp) override;
    void Draw(float elapsed, float lerp) override;
    void PrepareDrawUI(float elapsed, float lerp) override;
    void DrawUI(float elapsed, float lerp) override;
    std::optional<uint64_t> StateHash() override;

    // The physics system's explosion handler; the normal is not used.
    bool OnExplosion(Physics::Body& body, bool hurts, float distance, Framework::Vector2 normal,
                     Framework::Vector2 force);
    // The pad's rumble strength of an explosion at that distance.
    static float ExplosionVibration(float distance) { return std::min(1.0f, 100.0f / (distance + 10.0f)); }
    // The collision damage rule of gameplay objects' collision handlers.
    bool SpeedHurt(bool canHurt, Framework::Vector2 normal, Framework::Vector2 velocity, Engine::GameObject* attacker,
                   Physics::Body& body, float damagePerSpeed);
    // The debug overlay's lines (figures, script errors, music state, the editing view's help),
    // below the host's own; DrawUI draws them into the host's batches.
    void DrawOverlay(Engine::IBatches& batches, bool debugInfo, bool musicInfo);
    // 1 when the sound lies in another chamber than the camera's current one; 0 until the level
    // exists.
    float MuffleTest(Framework::Vector2 listenerPosition, Framework::Vector2 soundPosition);

    Engine::GameMode Mode() const { return gameMode; }
    Gameplay::FreeFloater* Floater() const { return freeFloater.get(); }
    WorldPlayers* Players() const;
    Buffers& MainThreadBuffers() { return mainThreadBuffers; }
    Postprocessing::HealthFeedback* HealthFeedback() const { return healthFeedback.get(); }
    Scene::EternalFogEffect* EternalFog() const { return eternalFogEffect.get(); }
    bool CanDrawAndSimulate() const { return canDrawAndSimulate; }
    bool CanReload() const { return canReload; }
    bool IsGameOver() const { return isGameOver; }
    bool IsTitleDisplayed() const { return isTitleDisplayed; }
    bool IsInGameMenuPending() const { return inGameMenuPendingActivate; }
    bool IsQuittingFromMenu() const { return quittingFromMenu; }
    Framework::Vector2 TitlePosition() const { return titlePosition; }
    Framework::Vector2 QrPosition() const { return qrPosition; }
    Framework::Vector2 StartPosition() const { return startPosition; }
    const Engine::TimeTracker& StartTime() const { return startTime; }
    const Engine::TimeTracker& GameOverTime() const { return gameOverTime; }
    const Engine::TimeTracker& PauseTime() const { return pauseTime; }
    const Engine::TimeTracker& TransitionPauseTime() const { return transitionPauseTime; }
    const Engine::TimeTracker& TitleFadeTimer() const { return titleFadeTimer; }
    // The editing view's watchers of the level's files (FREE_FLOAT only).
    size_t WatcherCount() const { return watchers.size(); }
    bool NeedsToReload() const { return needsToReload; }
    // A first start (nothing carried over) starts from the level's auto-activated checkpoint;
    // arriving with a creature continues through the last activated checkpoint.
    static void EnterCheckpoint(Scene::Level& level, const OverworldState& overworld);
    // The watchers' change handler (any thread): the next step restarts the quiet time.
    void FreeFloatLevelChanged(const std::string& fileName, const std::string& change);
    std::vector<std::string> scriptErrors;
    // Told the name of each step of the construction and of Update as it starts, so that tests
    // can check their order; none in the game.
    static inline std::function<void(std::string_view step)> orderProbe;

    // Physics::IPhysicsHost
    double Time() const override;
    uint64_t CurrentPhysicsFrame() const override;

    // Scene::ILevelWorld
    Engine::GameSystem* Game() override { return this; }
    const Scene::Reader::LevelFiles& Files() override { return files; }
    Engine::EngineThreadPool& ThreadPool() override;
    Framework::Texture2D* LoadTexture(std::string_view name) override;
    Scene::OverworldLevelInfo GetLevelInfo(const std::string& levelName) override;
    bool IsContinuingFromPreviousLevel() override;
    // The creature carried to the next level is the player creature's node count when its size
    // is kept.
    void SetLastLevel(Scene::Level& left, uint32_t gateIndex, bool transferMonster) override;
    void SetCurrentLevelBeaten(Scene::Level& beaten, uint32_t gateIndex, bool transferMonster) override;
    Engine::Owned<Scene::LevelManager> CreateManager(Scene::LevelManager::Kind kind, Scene::Level& level) override;
    // A whole save's player manager, restored into the creatures' world made before reading.
    Engine::Owned<Scene::LevelManager> RestoreManager(Scene::LevelManager::Kind kind, Saves::DataInstances& instances,
                                                      int32_t index, Scene::Level& level) override;
    // The level's skill keys into the two skill states, through the creature player manager.
    void ReadLevelSkills(Scene::LevelManager* players, Scene::Reader::TiledLevel& reader) override;
    void SetLightingColors(Framework::Color sky, Framework::Color ambient) override;
    // A kept level's record, between the level file's tiles and its objects.
    void LoadTo(Scene::ILevelProgress& progress, Scene::Level& level, Scene::LevelObjectSaveMode mode) override;

    // The level script of a fresh start (none when restored from a save or with no loader).
    Engine::ILevelScript* LevelScript() const { return levelScript.get(); }
    // Saves::ISaveRootSource: the whole game as a save's root record.
    std::unique_ptr<Saves::SaveRoot> BuildSaveData() override;
    std::unique_ptr<GameWorldData> BuildGameData();
    // The serializer of kept levels, which no save job shares.
    Saves::SaveSerializer& LevelSerializer();

    // Sounds::IAISoundRooms
    const Engine::ICameraChamber* CurrentChamber() const override;
    const Engine::ICameraChamber* GetNewOrCurrentChamber(Framework::Vector2 position) override;

protected:
    void DisposeManaged() override;

private:
    friend class GameWorldData;
    friend class LevelWorldData;

    // Steers the player creature when the host has no player controls (tests, tools).
    struct IdleController final : Engine::Controller {
        void Update() override {}
        void DrawDebug() override {}
        void Reset() override {}
    };
    IdleController idleController;
    // IMusicStateWorld's two references, apart from the GameSystem pointers of the same name.
    struct MusicWorld;
    // The particle set's view of the world: the engine's part plus the world's lights and decals.
    struct ParticleWorld;

    static void Probe(std::string_view step)
    {
        if (orderProbe)
            orderProbe(step);
    }
    void Construct(Engine::GameModeParams& parameters);
    void UpdateFreezeState();
    void UpdatePauseMenu();
    void UpdateGameOver();
    // After the game-over time: the checkpoint, the menu or the next level, once nothing blocks.
    void UpdateLevelExit();
    void EnterCheckpoint();
    void CreateWatchers(const std::string& levelName);
    void UpdateFreeFloatReload();
    int32_t CarriedCreatureSize(bool transferMonster) const;
    void UpdateTitle();
    // False when a key ended the step early.
    bool DebugHotkeys();
    void DebugHurtOrGrow(bool hurt);
    void UpdateHealthFeedback(float elapsed);
    void DrawDebugLines(Engine::IBatches& batches);
    void DrawMusicLines(Engine::IBatches& batches);
    const Framework::KeyboardState& Keyboard() const;
    void DrawTitle(float lerp);

    Buffers mainThreadBuffers;
    Scene::Reader::LevelFiles files;
    Engine::GameMode gameMode = Engine::GameMode::NORMAL;
    std::unique_ptr<Engine::Camera> camera;
    Engine::Owned<Scene::Lighting> lighting;
    Engine::Owned<Physics::PhysicsSystem> physics;
    std::unique_ptr<Engine::EngineRandom> random;
    std::unique_ptr<Sounds::AISoundSystem> aiSoundSystem;
    std::unique_ptr<MusicWorld> musicWorld;
    std::unique_ptr<Gameplay::MusicState> musicState;
    Engine::Owned<Scene::Level> level;
    std::unique_ptr<Logic::Circuit> circuit;
    // Shared with the game mode that hands it on to the next level.
    std::shared_ptr<OverworldState> overworld;
    std::unique_ptr<ParticleWorld> particleWorld;
    std::unique_ptr<ParticleSystemSet> allParticles;
    std::unique_ptr<BatchManagerParticleBatches> particleBatches;
    Engine::Owned<Scene::EternalFogEffect> eternalFogEffect;
    std::unique_ptr<Postprocessing::HealthFeedback> healthFeedback;
    std::unique_ptr<IInGameMenu> inGameMenu;
    std::unique_ptr<Engine::ILevelScript> levelScript;
    std::unique_ptr<FreeFloater> freeFloater;
    std::unique_ptr<GameLogo> gameLogo;
    std::unique_ptr<Gameplay::Weather> weather;
    Engine::Owned<Gameplay::VariantEnemy> variantEnemy;
    // The records this world was restored from: their tables own the objects no member took.
    std::shared_ptr<const GameWorldData> savedGame;
    std::unique_ptr<LevelWorldData> keptLevel;
    // Made before a whole save is read, so that the saved creatures come back into its world.
    Engine::Owned<CreaturePlayers> restoringPlayers;
    std::unique_ptr<Saves::SaveSerializer> levelSerializer;
    bool muffleTestInstalled = false;
    // The level has loaded: sounds played before are never muffled.
    bool isLevelReady = false;

    Framework::Vector2 startPosition;
    bool canReload = true;
    std::vector<std::unique_ptr<Engine::FileWatcher>> watchers;
    // Set by the watcher threads, taken by the main thread's step.
    std::atomic<bool> levelFilesChanged{false};
    bool needsToReload = false;
    Engine::TimeTracker freeFloatReloadTimer;
    bool inGameMenuPendingActivate = false;
    float gameOverProgress = 0.0f;
    bool isGameOver = false;
    Engine::TimeTracker gameOverTime, startTime, pauseTime, transitionPauseTime, titleFadeTimer;
    bool canDrawAndSimulate = true;
    bool quittingFromMenu = false;
    bool isTitleDisplayed = true;
    Framework::Vector2 titlePosition, qrPosition;
    Framework::KeyboardState oldKeyboardState;
    float previousHealthTarget = 0.0f;
    Engine::GarbageFreeString debugText{256};
};

} // namespace Zividuz::Gameplay
