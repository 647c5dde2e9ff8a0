/*
 * Builds, runs services for and tears down one loaded level. Construct makes the subsystems in
 * dependency order, then obtains the level from a saved game, from the overworld's kept record or
 * from its file, and starts the collision thread near the end. While loading, the level asks the
 * world for its managers through CreateManager or RestoreManager; players must come before
 * cocoons, which need the player manager. Physics and sound reach back through callbacks for
 * explosions and muffling. DisposeManaged stops whatever calls into the world before it takes the
 * level apart.
 */
#include "gameplay/world/GameWorld.h"
#include "engine/objects/ScriptObject.h"
#include "gameplay/world/MusicEnemies.h"
#include "gameplay/world/ExplosionTargets.h"

#include "gameplay/GameWorldData.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/ingamemenu/InGameMenuManager.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/humans/GameHumanWorld.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorldParticleWorld.h"
#include "saves/DataInstances.h"

#include "engine/camera/Camera.h"
#include "engine/content/FileWatcher.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/mods/ModConfig.h"
#include "engine/services/GameModeParams.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/services/ILevelScript.h"
#include "engine/input/GameInput.h"
#include "engine/input/MouseCaptureMode.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/StateHash.h"
#include "engine/objects/Interface.h"
#include "engine/ui/UIManager.h"
#include "gameplay/Affiliations.h"
#include "gameplay/world/GameKinds.h"
#include "sound/SoundSystem.h"
#include "physics/Body.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/HealthFeedback.h"
#include "scene/EternalFogEffect.h"
#include "saves/SaveManager.h"
#include "saves/SaveSerializer.h"
#include "scene/Level.h"
#include "scene/reader/TiledLevel.h"

#include "ContentManager.h"
#include "Texture2D.h"

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Keys;
using Framework::Vector2;

// The music state's view of the world: the same services under the names it asks for.
struct GameWorld::MusicWorld final : IMusicStateWorld {
    // Read through on every call, so physics and random must exist before the music state asks for
    // them; Construct makes both earlier.
    GameWorld& world;
    explicit MusicWorld(GameWorld& world) : world(world) {}
    Physics::PhysicsSystem& Physics() override { return *world.physics; }
    Engine::EngineRandom& Random() override { return *world.random; }
    bool IsPlayerInUltimateImpersonation() override { return false; }
    bool IsAggressiveTowardMonsters(Engine::GameObject& obj) override
    {
        return Affiliations::IsAggressive(static_cast<AffiliationType>(obj.get_Affiliation()), AffiliationType::MONSTERS);
    }
    bool GetHostilityAndThreat(Engine::GameObject& obj, int& hostility, int& threat) override
    {
        return EnemyHostilityAndThreat(obj, hostility, threat);
    }
};

GameWorld::GameWorld(Engine::IEngine& engine, Engine::GameModeParams& parameters)
    : GameSystem(engine), freeFloatReloadTimer(engine, 1.0f), gameOverTime(engine, 3.0f), startTime(engine, 4.0f),
      pauseTime(engine, 0.5f), transitionPauseTime(engine, 0.1f), titleFadeTimer(engine, 3.0f)
{
    // The skills meet the level's obstacles (and later kinds) through the game's answers.
    InstallGameKinds();
    // Begin and End must name the world by the same pointer, hence the same cast to the base class
    // in the constructor, its failure path and the destructor.
    Engine::ScriptLives::Begin(static_cast<Engine::GameSystem*>(this));
    // C++ runs no destructor for an object whose constructor threw, so the catch block repeats the
    // destructor's two steps before passing the exception on.
    try {
        Construct(parameters);
    } catch (...) {
        // The host never sees a world whose constructor threw: it must leave nothing running.
        Dispose();
        Engine::ScriptLives::End(static_cast<Engine::GameSystem*>(this));
        throw;
    }
}

GameWorld::~GameWorld()
{
    // Called here and not left to the base class, whose destructor could no longer reach this
    // class's DisposeManaged.
    Dispose();
    Engine::ScriptLives::End(static_cast<Engine::GameSystem*>(this));
}

void GameWorld::Construct(Engine::GameModeParams& parameters)
{
    // 1
    Probe("fields");
    canReload = true;
    scriptErrors.clear();
    isTitleDisplayed = true;
    // A flag for the length of Construct only. It skips the overworld, script, title and mouse
    // steps for a saved game. A kept level raises it later, in step 8, so such a level still gets
    // its overworld but no script, title or mouse reset. Step 21 clears it.
    isLoadingFromSave = parameters.savedGame != nullptr;
    // Without a camera position this is the origin, which free float replaces in step 8 by a
    // marker or a random chamber position.
    startPosition = parameters.cameraPosition.value_or(Vector2());
    files.contentRoot = engineSystem.Content().RootDirectory();
    // The running mod's levels, scripts and tile sets come before the game's own.
    if (engineSystem.CurrentMod().isLoaded)
        files.modRoot = engineSystem.CurrentMod().directory;
    // 2
    Probe("cells");
    if (auto* cells = engineSystem.CellsEffect())
        cells->SetLevel(0.0f);
    gameMode = parameters.gameMode;
    // 3: the title art needs the loaded sheets.
    Probe("logo");
    if (engineSystem.Sprites())
        gameLogo = std::make_unique<GameLogo>(engineSystem);
    // 4
    if (!isLoadingFromSave) {
        Probe("overworld");
        overworld = parameters.overworld;
        if (overworld)
            overworld->InitializeForLoad(this);
        else {
            // With no overworld passed in, a fresh one is made, because step 8 asks it for a kept
            // level without a null test.
            overworld = std::make_shared<OverworldState>();
            overworld->Initialize(this);
        }
    }
    // 5: weather, camera, (lighting once it exists,) random generator
    Probe("weather");
    weather = std::make_unique<Gameplay::Weather>(engineSystem);
    Probe("camera");
    camera = std::make_unique<Engine::Camera>(engineSystem);
    // Its size comes with SetPixelResolution, which the host calls right after construction.
    Probe("lighting");
    lighting = Engine::MakeOwned<Scene::Lighting>(*this);
    Probe("random");
    random = std::make_unique<Engine::EngineRandom>();
    // 6
    Probe("physics");
    physics = Engine::MakeOwned<Physics::PhysicsSystem>(*this);
    // The callback captures this world, so physics must not outlive it; DisposeManaged disposes
    // physics before the level.
    physics->explosionCallback = [this](Physics::Body& body, bool hurts, float distance, Vector2 normal,
                                        Vector2 force) { return OnExplosion(body, hurts, distance, normal, force); };
    Sounds::SoundSystem* sounds = engineSystem.GameSounds();
    if (sounds) {
        Probe("muffle test");
        // The sound system belongs to the engine and may ask before a level exists. MuffleTest
        // answers 0 until isLevelReady is set.
        sounds->muffleTest = [this](Vector2 listener, Vector2 sound) { return MuffleTest(listener, sound); };
        muffleTestInstalled = true;
    }
    // 7
    Probe("AI hearing");
    aiSoundSystem = std::make_unique<Sounds::AISoundSystem>(mainThreadBuffers.bodies, sounds, *physics, *this);
    // The music state takes both systems by reference, so it is made only when the engine has
    // both. The adapter is made first and must live as long as the music state.
    if (sounds && engineSystem.Music()) {
        Probe("music state");
        musicWorld = std::make_unique<MusicWorld>(*this);
        musicState = std::make_unique<Gameplay::MusicState>(*musicWorld, *engineSystem.Music(), *sounds, engineSystem,
                                                            mainThreadBuffers.bodies, files.contentRoot);
    }
    Probe("variant enemy");
    variantEnemy = Engine::MakeOwned<Gameplay::VariantEnemy>(*this);
    // 8: a saved game, else the overworld's kept record of the level, else its file alone.
    Probe("level");
    if (parameters.savedGame) {
        savedGame = parameters.savedGame;
        savedGame->LoadTo(*this);
    } else {
        // Null when the overworld keeps no record of this level; the level then loads from its
        // file alone.
        keptLevel = overworld->GetSavedLevel(LevelSerializer(), parameters.levelName);
        const bool restoring = keptLevel != nullptr;
        // The member is set before Load because LoadTo accepts only the level held here, and
        // CurrentChamber's neighbours such as Players read it too.
        level = Engine::MakeOwned<Scene::Level>();
        level->Initialize(*this, restoring);
        if (restoring) {
            isLoadingFromSave = true;
        } else {
            // The level's objects make their circuit nodes while it loads.
            circuit = std::make_unique<Logic::Circuit>();
            circuit->Initialize(this);
        }
        if (!level->Load(parameters.levelName, keptLevel.get()))
            throw Engine::EngineException("Unable to load level.");
    }
    // From here on MuffleTest may use the level and the camera.
    isLevelReady = true;
    // Only free float looks for a start of its own, and a camera position given by the host wins
    // over it. Otherwise the editor_start marker is used, and failing that a random chamber
    // position.
    if (gameMode == Engine::GameMode::FREE_FLOAT && !parameters.cameraPosition) {
        if (!level->FindMarker("editor_start", startPosition))
            startPosition = level->RandomizeChamberPosition();
    }
    // 9
    Probe("camera level");
    camera->SetLevel(level.get());
    // 10
    Probe(gameMode == Engine::GameMode::FREE_FLOAT ? "free floater" : "follow players");
    Engine::GameInput* input = engineSystem.Input();
    if (gameMode == Engine::GameMode::FREE_FLOAT) {
        if (input)
            input->SetCaptureMode(Engine::MouseCaptureMode::REAL_POSITION);
        engineSystem.InitLevelHotReload(parameters.levelName);
        CreateWatchers(parameters.levelName);
        freeFloater = std::make_unique<FreeFloater>(Keyboard());
        freeFloater->SetPosition(startPosition);
        // The camera is both told to follow the floater and placed on it, so the view starts at
        // startPosition.
        camera->SetFollowed(freeFloater.get());
        camera->SetCenterPosition(startPosition);
        camera->SetWorldPosition(startPosition);
    } else {
        if (input)
            input->SetCaptureMode(Engine::MouseCaptureMode::CAPTURED);
        // Null if the level's player manager is not a WorldPlayers; the camera then gets nothing
        // to follow here.
        if (WorldPlayers* players = Players()) {
            players->SetLastKnownPosition(startPosition);
            camera->SetFollowed(&players->Followable());
        }
    }
    // 11: the particle pools draw from the loaded sheets.
    if (engineSystem.Sprites()) {
        Probe("particles");
        particleWorld = std::make_unique<ParticleWorld>(*this, mainThreadBuffers.raycastResults, mainThreadBuffers.bodies);
        allParticles = std::make_unique<ParticleSystemSet>(*particleWorld);
        if (engineSystem.Batches() && engineSystem.Device())
            particleBatches = std::make_unique<BatchManagerParticleBatches>(*engineSystem.Batches(), *engineSystem.Device());
    }
    if (engineSystem.Device()) {
        Probe("eternal fog");
        eternalFogEffect = Engine::MakeOwned<Scene::EternalFogEffect>(*this);
    }
    if (auto* effects = engineSystem.PostprocessingHost()) {
        Probe("health feedback");
        healthFeedback = std::make_unique<Postprocessing::HealthFeedback>(*effects);
        healthFeedback->SetLevel(0.0f);
    }
    // 12
    Probe("reload keys");
    // A reload key that is already down while the world is being built clears canReload, which was
    // set to true at the start.
    const Framework::KeyboardState& keys = Keyboard();
    if (keys.IsKeyDown(Keys::F2) || keys.IsKeyDown(Keys::F4) || keys.IsKeyDown(Keys::F5) || keys.IsKeyDown(Keys::F9))
        canReload = false;
    // 13
    Probe("in-game menu");
    // The menu may call this long after construction, so it looks the manager up each time. It
    // does nothing while there is no level, no creature players or no adopted manager.
    inGameMenu = std::make_unique<Objects::InGameMenu::InGameMenuManager>(*this, [this] {
        if (auto* creatures = dynamic_cast<CreaturePlayers*>(level ? level->Players() : nullptr))
            if (Objects::PlayerManager* manager = creatures->ManagerIfAny())
                manager->CloseUpgradeMessage();
    });
    // 14
    if (!isLoadingFromSave) {
        Probe("level script");
        // The two fixed symbols come first and the overworld appends its own, so the script is
        // loaded with both sets.
        std::vector<std::string> symbols{"RELEASE", "LIGHT_WORLD"};
        if (overworld)
            overworld->GenerateScriptSymbols(symbols);
        levelScript = engineSystem.LoadLevelScript(*this, parameters.levelName, symbols);
    }
    // 15
    Probe("checkpoint");
    EnterCheckpoint();
    // 16
    Probe("timers");
    // Set after the level has loaded, so SecondsSinceStart does not count loading time.
    startTime.Set();
    // 17
    Probe("fade");
    if (Engine::IFadeOutEffect* fade = engineSystem.Fade())
        fade->SetLevel(gameMode == Engine::GameMode::FREE_FLOAT ? 0.0f : 1.0f);
    // 19
    Probe("markers");
    // The title needs both its marker and a fresh start: a restored level keeps the position but
    // hides the title, and a level without the marker gets the origin and no title.
    if (level->FindMarker("title_position", titlePosition)) {
        isTitleDisplayed = !isLoadingFromSave;
    } else {
        titlePosition = Vector2();
        isTitleDisplayed = false;
    }
    if (!level->FindMarker("qr_position", qrPosition))
        qrPosition = Vector2();
    // 20
    if (!isLoadingFromSave && input) {
        Probe("mouse");
        input->ResetMousePosition();
    }
    // 21
    Probe("running");
    // Loading is over. The collision thread starts only now, so it never runs alongside the
    // level's construction.
    isLoadingFromSave = false;
    physics->LaunchCollisionThread();
    if (sounds)
        sounds->SetGameSoundVolume(0.0f);
    if (Engine::UI::UIManager* ui = engineSystem.Interface())
        ui->context = Engine::UI::StylesheetContext::PAUSE_MENU;
}

void GameWorld::LoadTo(Scene::ILevelProgress& progress, Scene::Level& into, Scene::LevelObjectSaveMode mode)
{
    // The cast gives null for any other kind of record. The second test refuses a level that is
    // not this world's, since the record writes into the world as well as the level.
    auto* kept = dynamic_cast<LevelWorldData*>(&progress);
    if (kept == nullptr || &into != level.get())
        throw Engine::EngineException("The game world restores only its own level from a level world record.");
    kept->LoadTo(*this, mode);
}

std::unique_ptr<Saves::SaveRoot> GameWorld::BuildSaveData()
{
    return BuildGameData();
}

std::unique_ptr<GameWorldData> GameWorld::BuildGameData()
{
    // A save asked for between steps waits for the collision pass: the records read points
    // (a cocoon's) that the pass may be moving.
    if (physics)
        physics->SynchronizeWithMainThread();
    return std::make_unique<GameWorldData>(*this);
}

Saves::SaveSerializer& GameWorld::LevelSerializer()
{
    // Built on first use. The registrations and record set-up come before the serializer is made,
    // and later calls return the same one.
    if (!levelSerializer) {
        AddSaveRegistrations();
        Saves::SaveManager::SetUpRecords();
        levelSerializer = std::make_unique<Saves::SaveSerializer>();
    }
    return *levelSerializer;
}

WorldPlayers* GameWorld::Players() const
{
    // Null both without a level and when the level holds a plain LevelManager, so callers test the
    // result.
    return level ? dynamic_cast<WorldPlayers*>(level->Players()) : nullptr;
}

const Framework::KeyboardState& GameWorld::Keyboard() const
{
    // Static because the function returns a reference. Without an input service callers get this
    // empty state, in which no key is down.
    static const Framework::KeyboardState none;
    const Engine::GameInput* input = engineSystem.Input();
    return input ? input->KeyboardSnapshot() : none;
}

// ---------------------------------------------------------------- services

double GameWorld::SecondsSinceStart()
{
    return engineSystem.Time() - startTime.StartTime();
}

double GameWorld::Time() const
{
    return engineSystem.Time();
}

uint64_t GameWorld::CurrentPhysicsFrame() const
{
    return engineSystem.CurrentPhysicsFrame();
}

Engine::EngineThreadPool& GameWorld::ThreadPool()
{
    return engineSystem.ThreadPool();
}

Framework::Texture2D* GameWorld::LoadTexture(std::string_view name)
{
    // Without a graphics device there is no texture to make, so callers must accept null.
    if (!engineSystem.Device())
        return nullptr;
    return &engineSystem.Content().Load<Framework::Texture2D>(std::string(name));
}

Scene::OverworldLevelInfo GameWorld::GetLevelInfo(const std::string& levelName)
{
    return overworld ? overworld->GetLevelInfo(levelName) : Scene::OverworldLevelInfo{};
}

Engine::Owned<Scene::LevelManager> GameWorld::CreateManager(Scene::LevelManager::Kind kind, Scene::Level& forLevel)
{
    if (kind == Scene::LevelManager::Kind::PLAYERS) {
        (void)forLevel;
        // The manager keeps to one controller for its life, so a world without controls lends its
        // own idle one.
        Engine::Controller* controller = engineSystem.Controls();
        return Engine::MakeOwned<CreaturePlayers>(*this, controller ? *controller : idleController);
    }
    // Works only if the level already has its creature players, because the cocoons need their
    // monster world and manager. Otherwise this falls through to the plain manager at the end.
    if (kind == Scene::LevelManager::Kind::COCOONS)
        if (auto* creatures = dynamic_cast<CreaturePlayers*>(forLevel.Players())) {
            auto cocoons = Engine::MakeOwned<Objects::CocoonManager>();
            cocoons->Initialize(creatures->MonsterWorld(), &creatures->Manager());
            return cocoons;
        }
    if (kind == Scene::LevelManager::Kind::HUMANS) {
        auto humans = Engine::MakeOwned<Objects::HumanManager>();
        humans->Initialize(std::make_unique<Objects::GameHumanWorld>(*this));
        return humans;
    }
    return Engine::MakeOwned<Scene::LevelManager>();
}

Engine::Owned<Scene::LevelManager> GameWorld::RestoreManager(Scene::LevelManager::Kind kind,
                                                              Saves::DataInstances& instances, int32_t index,
                                                              Scene::Level& restoredLevel)
{
    // Needs the CreaturePlayers held in restoringPlayers, whose monster world the records restore
    // into. It adopts the restored manager and is then moved out to the level.
    if (kind == Scene::LevelManager::Kind::PLAYERS && restoringPlayers) {
        const std::string where = "Zividuz.Scene.Level+Data.players";
        Reflection::Value owned = instances.TakeOwnership(index, where);
        if (!owned)
            throw Engine::EngineException("Corrupted save: " + where + " names no player manager at " +
                                          std::to_string(index) + ".");
        // The type is checked while the value still owns the object, so a cast that throws does
        // not leak it. Only then does Release give up ownership, and the Owned wrapper takes it
        // over. The cocoon and human branches keep the same order.
        auto* manager = static_cast<Objects::PlayerManager*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Objects::PlayerManager>(), where));
        owned.Release();
        restoringPlayers->Adopt(Engine::Owned<Objects::PlayerManager>(manager));
        return std::move(restoringPlayers);
    }
    auto* creatures = dynamic_cast<CreaturePlayers*>(restoredLevel.Players());
    if (kind == Scene::LevelManager::Kind::COCOONS && creatures) {
        const std::string where = "Zividuz.Scene.Level+Data.cocoons";
        // The already restored player manager is provided before the cocoon manager is taken, the
        // counterpart of passing it to Initialize for a fresh level. Players must therefore be
        // restored first.
        instances.Provide<Objects::PlayerManager>(&creatures->Manager());
        Reflection::Value owned = instances.TakeOwnership(index, where);
        if (!owned)
            throw Engine::EngineException("Corrupted save: " + where + " names no cocoon manager at " +
                                          std::to_string(index) + ".");
        auto* cocoons = static_cast<Objects::CocoonManager*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Objects::CocoonManager>(), where));
        owned.Release();
        return Engine::Owned<Scene::LevelManager>(cocoons);
    }
    if (kind == Scene::LevelManager::Kind::HUMANS) {
        const std::string where = "Zividuz.Scene.Level+Data.humans";
        Reflection::Value owned = instances.TakeOwnership(index, where);
        if (!owned)
            throw Engine::EngineException("Corrupted save: " + where + " names no human manager at " +
                                          std::to_string(index) + ".");
        auto* humans = static_cast<Objects::HumanManager*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Objects::HumanManager>(), where));
        owned.Release();
        return Engine::Owned<Scene::LevelManager>(humans);
    }
    // An empty result means that nothing was restored for this kind.
    return {};
}

void GameWorld::ReadLevelSkills(Scene::LevelManager* players, Scene::Reader::TiledLevel& reader)
{
    // The cast also gives null for a null argument, so a level without creature players reads no
    // skills.
    if (auto* creatures = dynamic_cast<CreaturePlayers*>(players))
        Objects::MonsterClassSkills::ReadLevelSkills(creatures->Manager(), reader);
}

const Engine::ICameraChamber* GameWorld::CurrentChamber() const
{
    return camera ? camera->CurrentChamber() : nullptr;
}

const Engine::ICameraChamber* GameWorld::GetNewOrCurrentChamber(Vector2 position)
{
    return level ? level->GetNewOrCurrentChamber(position) : nullptr;
}

void GameWorld::SetPixelResolution(int pixelWidth, int pixelHeight)
{
    if (camera)
        camera->SetFrustum(Framework::Rectangle(0, 0, pixelWidth, pixelHeight));
    if (lighting)
        lighting->SetPixelResolution(pixelWidth, pixelHeight);
}

void GameWorld::SetLightingColors(Color sky, Color ambient)
{
    if (lighting) {
        lighting->skyColor = sky;
        lighting->ambientColor = ambient;
    }
}

void GameWorld::ReloadLocale()
{
    if (level)
        level->ReloadLocale();
}

void GameWorld::ReloadControls()
{
    if (level)
        level->ReloadControls();
}

void GameWorld::OnFinishLoading()
{
    if (gameMode == Engine::GameMode::FREE_FLOAT)
        if (Engine::IFadeOutEffect* fade = engineSystem.Fade())
            fade->SetLevel(0.0f);
}

void GameWorld::OnChamberActivate(Scene::Chamber*)
{
    if (WorldPlayers* players = Players())
        players->OnChamberActivate();
}

std::optional<uint64_t> GameWorld::StateHash()
{
    // Covers the physics state and the camera centre only; a difference elsewhere shows once it
    // affects one of these. Physics and camera must exist.
    Engine::StateHash hash;
    hash.Add(physics->StateHash());
    hash.Add(camera->CenterPosition().X);
    hash.Add(camera->CenterPosition().Y);
    return hash.Value();
}

bool GameWorld::OnExplosion(Physics::Body& body, bool hurts, float distance, Vector2, Vector2 force)
{
    // The vibration comes before the owner test, so a blast is felt even when the body belongs to
    // nobody. Its strength depends on the distance.
    if (Engine::GameInput* input = engineSystem.Input())
        input->PlayVibration(Engine::VibrationCurves::explosion, 0.1f, 0.0f, ExplosionVibration(distance));
    Engine::GameObject* owner = body.userData;
    if (!owner)
        return true;
    // These casts are independent, so an owner that implements several interfaces gets several
    // effects. Tearing off, spinning and breaking ignore the hurts flag; only armor loss and
    // damage depend on it.
    if (auto* obstacle = dynamic_cast<IExplodingObstacle*>(owner))
        obstacle->Unattach(force, body, 3.0f, 1.2f);
    if (auto* container = dynamic_cast<ISpinningContainer*>(owner))
        container->AddSpin(force.X);
    // For a node of an armored creature the blast goes to the armor charge and the node itself is
    // not hurt. Any other hurtable owner takes ten times the force's length: a force of (3, 4) has
    // length 5 and does 50 damage.
    auto* node = dynamic_cast<Objects::MonsterNode*>(owner);
    if (hurts && node && node->parent && node->parent->IsArmored())
        node->parent->DamageArmorCharge(10000.0f, false);
    else if (hurts && owner->Is(Engine::Interface::HURTABLE))
        owner->_Hurtable_Hurt(Engine::HurtType::EXPLOSION, nullptr, force.Length() * 10.0f, force,
                              body.center->Position(), &body);
    if (auto* prop = dynamic_cast<IDestructibleProp*>(owner))
        prop->Destroy(force, body.center->Position());
    return true;
}

bool GameWorld::SpeedHurt(bool canHurt, Vector2 normal, Vector2 velocity, Engine::GameObject* attacker,
                          Physics::Body& body, float damagePerSpeed)
{
    Engine::GameObject* owner = body.userData;
    if (!owner || !owner->Is(Engine::Interface::HURTABLE) || !canHurt)
        return false;
    // Damage needs a speed above the threshold and a velocity against the normal. With normal (0,
    // -1), velocity (0, 8) gives a dot product of -8 and goes on, while (0, -8) gives 8 and is
    // ignored. Written as a negated comparison, the speed test also rejects NaN.
    const float speed = velocity.Length();
    if (!(speed > minDamagingSpeed) || Vector2::Dot(normal, velocity) >= 0.0f)
        return false;
    // The creature's nodes take their knocks through the creature's own rules.
    if (dynamic_cast<Objects::MonsterNode*>(owner))
        return false;
    // The owner may still decline this kind of damage for this body, and false then tells the
    // caller that no hurt was dealt.
    if (!owner->_Hurtable_AbsorbsDamage(Engine::HurtType::COLLISION, &body))
        return false;
    // Damage grows from just over 1 at the threshold: 2 units above it at 5 damage per speed gives
    // 2 * 5 + 1 = 11. The direction is the velocity reversed and scaled to length 1, and the hit
    // point lies one normal back from the body's centre.
    owner->_Hurtable_Hurt(Engine::HurtType::COLLISION, attacker, (speed - minDamagingSpeed) * damagePerSpeed + 1.0f,
                          -velocity / speed, body.center->Position() - normal, &body);
    return true;
}

float GameWorld::MuffleTest(Vector2, Vector2 soundPosition)
{
    // Guards both pointers below: the flag is set only after the level has loaded and is cleared
    // before the level is disposed.
    if (!isLevelReady)
        return 0.0f;
    const Engine::ICameraChamber* chamber = level->GetNewOrCurrentChamber(soundPosition);
    // All or nothing: 1 when the sound lies in another chamber than the camera's current one, 0
    // when it is the same. The listener's position plays no part.
    return chamber != camera->CurrentChamber() ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------- disposal

void GameWorld::DisposeManaged()
{
    // The watcher threads call into this world: they stop first.
    watchers.clear();
    if (gameMode == Engine::GameMode::FREE_FLOAT)
        engineSystem.DisposeLevelHotReload();
    // The collision thread goes first: it reads the level's walls. Its last step is taken back
    // first, so the level's objects may still let go of their bodies.
    if (physics) {
        physics->SynchronizeWithMainThread();
        physics->Dispose();
    }
    // The camera lets go of the level before the level is disposed. The null tests here matter
    // because the constructor's failure path also comes this way, with later members not yet made.
    if (camera)
        camera->SetLevel(nullptr);
    // Cleared before the level goes, because the muffle test stays installed until further down
    // and would otherwise ask a disposed level.
    isLevelReady = false;
    if (level)
        level->Dispose();
    keptLevel.reset();
    savedGame.reset();
    if (camera)
        camera->Dispose();
    if (healthFeedback)
        healthFeedback->Dispose();
    if (variantEnemy)
        variantEnemy->Dispose();
    if (musicState)
        musicState->Dispose();
    if (eternalFogEffect)
        eternalFogEffect->Dispose();
    // The sound system outlives the world, so its sounds are released and the callback that
    // captures this world is removed. The flag limits that to a world that installed one, so a
    // constructor that failed earlier leaves the callback alone.
    if (Sounds::SoundSystem* sounds = engineSystem.GameSounds()) {
        sounds->ReleaseAllSounds();
        if (muffleTestInstalled)
            sounds->muffleTest = nullptr;
        muffleTestInstalled = false;
    }
    if (lighting)
        lighting->Dispose();
}

} // namespace Zividuz::Gameplay
