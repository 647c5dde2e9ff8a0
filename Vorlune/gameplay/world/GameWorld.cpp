#include "gameplay/world/GameWorld.h"
#include "gameplay/world/ExplosionTargets.h"

#include "gameplay/GameWorldData.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"
#include "gameplay/world/GameWorldParticleWorld.h"
#include "saves/DataInstances.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/content/FileWatcher.h"
#include "engine/output/Out.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/display/LowResScreen.h"
#include "engine/errors/EngineException.h"
#include "host/EngineSystem.h"
#include "graphics/IBatches.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/services/ILevelScript.h"
#include "saves/ISaveManager.h"
#include "engine/input/GameInput.h"
#include "engine/input/MouseCaptureMode.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/StateHash.h"
#include "engine/objects/Interface.h"
#include "engine/ui/UIManager.h"
#include "gameplay/Affiliations.h"
#include "sound/music/MusicSystem.h"
#include "sound/SoundSystem.h"
#include "graphics/BatchManager.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/HealthFeedback.h"
#include "postprocessing/LUT.h"
#include "postprocessing/ScreenFreezeEffect.h"
#include "scene/EternalFogEffect.h"
#include "saves/SaveManager.h"
#include "saves/SaveSerializer.h"
#include "scene/Level.h"
#include "scene/reader/TiledLevel.h"

#include "ContentManager.h"
#include "GraphicsDevice.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Keys;
using Framework::Vector2;

const Framework::BlendState GameWorld::shadowBlendState{
    Framework::Blend::SourceAlpha, Framework::Blend::InverseSourceAlpha, Framework::BlendFunction::Add,
    Framework::Blend::One,         Framework::Blend::One,                Framework::BlendFunction::Min,
    Framework::ColorWriteChannels::Red | Framework::ColorWriteChannels::Green | Framework::ColorWriteChannels::Blue};

// The music state's view of the world: the same services under the names it asks for.
struct GameWorld::MusicWorld final : IMusicStateWorld {
    GameWorld& world;
    explicit MusicWorld(GameWorld& world) : world(world) {}
    Physics::PhysicsSystem& Physics() override { return *world.physics; }
    Engine::EngineRandom& Random() override { return *world.random; }
    bool IsPlayerInUltimateImpersonation() override { return false; }
    bool IsAggressiveTowardMonsters(Engine::GameObject& obj) override
    {
        return Affiliations::IsAggressive(static_cast<AffiliationType>(obj.get_Affiliation()), AffiliationType::MONSTERS);
    }
    bool GetHostilityAndThreat(Engine::GameObject&, int&, int&) override { return false; }
};


GameWorld::GameWorld(Engine::EngineSystem& engine, Engine::GameModeParams& parameters)
    : GameSystem(engine), freeFloatReloadTimer(engine, 1.0f), gameOverTime(engine, 3.0f), startTime(engine, 4.0f),
      pauseTime(engine, 0.5f), transitionPauseTime(engine, 0.1f), titleFadeTimer(engine, 3.0f)
{
    try {
        Construct(parameters);
    } catch (...) {
        // The host never sees a world whose constructor threw: it must leave nothing running.
        Dispose();
        throw;
    }
}

GameWorld::~GameWorld()
{
    Dispose();
}

void GameWorld::Construct(Engine::GameModeParams& parameters)
{
    // 1
    Probe("fields");
    canReload = true;
    scriptErrors.clear();
    isTitleDisplayed = true;
    isLoadingFromSave = parameters.savedGame != nullptr;
    startPosition = parameters.cameraPosition.value_or(Vector2());
    files.contentRoot = engineSystem.Content().RootDirectory();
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
    physics->explosionCallback = [this](Physics::Body& body, bool hurts, float distance, Vector2 normal,
                                        Vector2 force) { return OnExplosion(body, hurts, distance, normal, force); };
    Sounds::SoundSystem* sounds = engineSystem.GameSounds();
    if (sounds) {
        Probe("muffle test");
        sounds->muffleTest = [this](Vector2 listener, Vector2 sound) { return MuffleTest(listener, sound); };
        muffleTestInstalled = true;
    }
    // 7
    Probe("AI hearing");
    aiSoundSystem = std::make_unique<Sounds::AISoundSystem>(mainThreadBuffers.bodies, sounds, *physics, *this);
    if (sounds && engineSystem.Music()) {
        Probe("music state");
        musicWorld = std::make_unique<MusicWorld>(*this);
        musicState = std::make_unique<Gameplay::MusicState>(*musicWorld, *engineSystem.Music(), *sounds, engineSystem,
                                                            mainThreadBuffers.bodies, files.contentRoot);
    }
    // The variant enemy waits for its shader "Effects/Enemies/MultichannelVariant" in the content.
    // 8: a saved game, else the overworld's kept record of the level, else its file alone.
    Probe("level");
    if (parameters.savedGame) {
        savedGame = parameters.savedGame;
        savedGame->LoadTo(*this);
    } else {
        keptLevel = overworld->GetSavedLevel(LevelSerializer(), parameters.levelName);
        const bool restoring = keptLevel != nullptr;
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
    isLevelReady = true;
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
        camera->SetFollowed(freeFloater.get());
        camera->SetCenterPosition(startPosition);
        camera->SetWorldPosition(startPosition);
    } else {
        if (input)
            input->SetCaptureMode(Engine::MouseCaptureMode::CAPTURED);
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
    const Framework::KeyboardState& keys = Keyboard();
    if (keys.IsKeyDown(Keys::F2) || keys.IsKeyDown(Keys::F4) || keys.IsKeyDown(Keys::F5) || keys.IsKeyDown(Keys::F9))
        canReload = false;
    // 13
    Probe("in-game menu");
    inGameMenu = std::make_unique<StandInInGameMenu>(engineSystem);
    // 14
    if (!isLoadingFromSave) {
        Probe("level script");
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
    startTime.Set();
    // 17
    Probe("fade");
    if (Engine::IFadeOutEffect* fade = engineSystem.Fade())
        fade->SetLevel(gameMode == Engine::GameMode::FREE_FLOAT ? 0.0f : 1.0f);
    // 19
    Probe("markers");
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
    isLoadingFromSave = false;
    physics->LaunchCollisionThread();
    if (sounds)
        sounds->SetGameSoundVolume(0.0f);
    if (Engine::UI::UIManager* ui = engineSystem.Interface())
        ui->context = Engine::UI::StylesheetContext::PAUSE_MENU;
}

void GameWorld::LoadTo(Scene::ILevelProgress& progress, Scene::Level& into, Scene::LevelObjectSaveMode mode)
{
    auto* kept = dynamic_cast<LevelWorldData*>(&progress);
    if (kept == nullptr || &into != level.get())
        throw Engine::EngineException("The game world restores only its own level from a level world record.");
    kept->LoadTo(*this, mode);
}

std::unique_ptr<GameWorldData> GameWorld::BuildSaveData()
{
    // A save asked for between steps waits for the collision pass: the records read points
    // (a cocoon's) that the pass may be moving.
    if (physics)
        physics->SynchronizeWithMainThread();
    return std::make_unique<GameWorldData>(*this);
}

Saves::SaveSerializer& GameWorld::LevelSerializer()
{
    if (!levelSerializer) {
        Saves::SaveManager::SetUpRecords();
        levelSerializer = std::make_unique<Saves::SaveSerializer>();
    }
    return *levelSerializer;
}

WorldPlayers* GameWorld::Players() const
{
    return level ? dynamic_cast<WorldPlayers*>(level->Players()) : nullptr;
}

const Framework::KeyboardState& GameWorld::Keyboard() const
{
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
        Engine::Controller* controller = engineSystem.Controls();
        return Engine::MakeOwned<CreaturePlayers>(*this, controller ? *controller : idleController);
    }
    if (kind == Scene::LevelManager::Kind::COCOONS)
        if (auto* creatures = dynamic_cast<CreaturePlayers*>(forLevel.Players())) {
            auto cocoons = Engine::MakeOwned<Objects::CocoonManager>();
            cocoons->Initialize(creatures->MonsterWorld(), &creatures->Manager());
            return cocoons;
        }
    return Engine::MakeOwned<Scene::LevelManager>();
}

Engine::Owned<Scene::LevelManager> GameWorld::RestoreManager(Scene::LevelManager::Kind kind,
                                                              Saves::DataInstances& instances, int32_t index,
                                                              Scene::Level& restoredLevel)
{
    if (kind == Scene::LevelManager::Kind::PLAYERS && restoringPlayers) {
        const std::string where = "Zividuz.Scene.Level+Data.players";
        Reflection::Value owned = instances.TakeOwnership(index, where);
        if (!owned)
            throw Engine::EngineException("Corrupted save: " + where + " names no player manager at " +
                                          std::to_string(index) + ".");
        auto* manager = static_cast<Objects::PlayerManager*>(
            Saves::DataInstances::CheckedCast(owned, Reflection::TypeOf<Objects::PlayerManager>(), where));
        owned.Release();
        restoringPlayers->Adopt(Engine::Owned<Objects::PlayerManager>(manager));
        return std::move(restoringPlayers);
    }
    auto* creatures = dynamic_cast<CreaturePlayers*>(restoredLevel.Players());
    if (kind == Scene::LevelManager::Kind::COCOONS && creatures) {
        const std::string where = "Zividuz.Scene.Level+Data.cocoons";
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
    return {};
}

void GameWorld::ReadLevelSkills(Scene::LevelManager* players, Scene::Reader::TiledLevel& reader)
{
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
    Engine::StateHash hash;
    hash.Add(physics->StateHash());
    hash.Add(camera->CenterPosition().X);
    hash.Add(camera->CenterPosition().Y);
    return hash.Value();
}

bool GameWorld::OnExplosion(Physics::Body& body, bool hurts, float distance, Vector2, Vector2 force)
{
    if (Engine::GameInput* input = engineSystem.Input())
        input->PlayVibration(Engine::VibrationCurves::explosion, 0.1f, 0.0f, ExplosionVibration(distance));
    Engine::GameObject* owner = body.userData;
    if (!owner)
        return true;
    if (auto* obstacle = dynamic_cast<IExplodingObstacle*>(owner))
        obstacle->Unattach(force, body, 3.0f, 1.2f);
    if (auto* container = dynamic_cast<ISpinningContainer*>(owner))
        container->AddSpin(force.X);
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
    const float speed = velocity.Length();
    if (!(speed > minDamagingSpeed) || Vector2::Dot(normal, velocity) >= 0.0f)
        return false;
    if (!owner->_Hurtable_AbsorbsDamage(Engine::HurtType::COLLISION, &body))
        return false;
    owner->_Hurtable_Hurt(Engine::HurtType::COLLISION, attacker, (speed - minDamagingSpeed) * damagePerSpeed + 1.0f,
                          -velocity / speed, body.center->Position() - normal, &body);
    return true;
}

float GameWorld::MuffleTest(Vector2, Vector2 soundPosition)
{
    if (!isLevelReady)
        return 0.0f;
    const Engine::ICameraChamber* chamber = level->GetNewOrCurrentChamber(soundPosition);
    return chamber != camera->CurrentChamber() ? 1.0f : 0.0f;
}

// ---------------------------------------------------------------- the game step

void GameWorld::Update()
{
    Engine::IPerformanceMeter* meter = engineSystem.Meter();
    if (meter)
        meter->SubStartMeasuring();
    Probe("physics sync");
    physics->SynchronizeWithMainThread();
    Probe("camera");
    camera->Update();
    Probe("free-float reload");
    UpdateFreeFloatReload();

    Sounds::SoundSystem* sounds = engineSystem.GameSounds();
    const bool menuActive = inGameMenu->IsActive();
    if (!engineSystem.IsInterfaceOpen() && !menuActive) {
        Probe("game-sound volume");
        if (sounds)
            sounds->SetGameSoundVolume(std::min(1.0f, (1.0f - camera->FadeLevel()) * 2.0f));
        Probe("humans");
        if (Scene::LevelManager* humans = level->Humans())
            humans->PostPhysicsUpdate();
        Probe("circuit");
        if (circuit)
            circuit->Update();
        if (!camera->IsTransition()) {
            Probe("level objects");
            level->UpdateObjects();
            Probe("particles");
            if (allParticles)
                allParticles->Update();
            Probe("AI hearing");
            aiSoundSystem->Update();
        }
    } else if (menuActive) {
        Probe("menu sound");
        if (sounds)
            sounds->SetGameSoundVolume(0.0f);
        inGameMenu->UpdateSoundSource(Vector2(), Vector2());
        if (isGameOver) {
            Probe("game over held");
            gameOverTime.SetProgress(gameOverTime.Period(), gameOverProgress);
        }
    }

    if (camera->IsTransition()) {
        Probe("transition pause");
        transitionPauseTime.Set();
    }
    Probe("freeze");
    UpdateFreezeState();
    Probe("pause menu");
    UpdatePauseMenu();
    quittingFromMenu = inGameMenu->IsActive();

    Probe("block keys");
    if (Engine::PlayerControls* controls = engineSystem.Controls())
        controls->blockNonMenuKeys = quittingFromMenu ||
                                     camera->sweep.IsFlagSetAndSweeping(Engine::CameraSweepFlag::CONTROLS_DISABLED) ||
                                     engineSystem.IsConsoleDisplayed() || isGameOver;
    Probe("health feedback");
    if (healthFeedback)
        healthFeedback->Update();
    Probe(freeFloater ? "free floater" : "game over test");
    if (freeFloater)
        freeFloater->Update();
    else
        UpdateGameOver();

    Probe("listener");
    if (sounds) {
        sounds->SetListenerPosition(camera->CenterPosition());
        // With nothing followed the last muffling position stays.
        if (Engine::GameObject* followed = camera->Followed())
            sounds->mufflingPosition = followed->_Followable_Position(1.0f);
    }
    Probe("music");
    if (musicState)
        musicState->Update();
    Probe("light meshes");
    lighting->UpdateMeshes();
    Probe("camera post-update");
    camera->PostUpdate();
    Probe("title");
    UpdateTitle();

    if (isGameOver) {
        Probe("level exit");
        gameOverProgress = gameOverTime.Progress();
        UpdateLevelExit();
    }
    Probe("gameplay time");
    if (meter)
        meter->gameplayTime = meter->SubElapsedSeconds();
}

void GameWorld::UpdateFreezeState()
{
    if (!inGameMenuPendingActivate && !inGameMenu->IsActive() && !camera->IsTransition()) {
        if (!canDrawAndSimulate)
            if (auto* freeze = engineSystem.ScreenFreezeEffect())
                freeze->SwitchOff();
        canDrawAndSimulate = true;
    } else {
        if (canDrawAndSimulate)
            if (auto* freeze = engineSystem.ScreenFreezeEffect())
                freeze->SetIsActive(true);
        canDrawAndSimulate = false;
    }
}

void GameWorld::UpdatePauseMenu()
{
    if (inGameMenuPendingActivate) {
        pauseTime.Set();
        if (Engine::ISoundSystem* sounds = engineSystem.SoundSystem())
            sounds->LeaveUnderwater();
        inGameMenu->SetEnabled(true);
        inGameMenuPendingActivate = false;
        return;
    }
    const Engine::UIControlsLayout* keys = engineSystem.UIControls();
    if (transitionPauseTime.IsFinished() && keys && keys->uiExit.IsTriggered() && !inGameMenu->IsActive() &&
        !quittingFromMenu)
        inGameMenuPendingActivate = !isCredits;
}

void GameWorld::UpdateGameOver()
{
    const bool over = level->AliveCount() == 0 || level->IsCompleted;
    if (over && !isGameOver)
        gameOverTime.Set();
    isGameOver = over;
}

void GameWorld::CreateWatchers(const std::string& levelName)
{
    const std::filesystem::path root =
        engineSystem.RunModPath().empty() ? std::filesystem::path(files.contentRoot) : std::filesystem::path(engineSystem.RunModPath());
    for (const char* sub : {"Levels", "Scripts"}) {
        const std::filesystem::path folder = std::filesystem::absolute(root / sub);
        const std::string pattern = levelName + ".*";
        try {
            watchers.push_back(std::make_unique<Engine::FileWatcher>(
                folder, pattern, [this](const std::string& file, const std::string& change) { FreeFloatLevelChanged(file, change); }));
            Engine::Out::Log("Watched file pattern: " + (folder / pattern).string());
        } catch (const std::exception& failure) {
            // A mod without scripts has no Scripts folder: the other watcher still works.
            Engine::Out::Log(failure.what());
        }
    }
}

void GameWorld::FreeFloatLevelChanged(const std::string& fileName, const std::string& change)
{
    Engine::Out::Log(fileName + " " + change);
    levelFilesChanged.store(true, std::memory_order_release);
}

void GameWorld::UpdateFreeFloatReload()
{
    if (gameMode != Engine::GameMode::FREE_FLOAT)
        return;
    if (levelFilesChanged.exchange(false, std::memory_order_acq_rel)) {
        needsToReload = true;
        freeFloatReloadTimer.Set();
    }
    // Started once, and only when no other game mode is on its way.
    if (needsToReload && freeFloatReloadTimer.IsFinished() &&
        Engine::EngineSystem::LevelHotReload::Reload(engineSystem, level->Name()))
        needsToReload = false;
}

void GameWorld::UpdateLevelExit()
{
    if (gameMode != Engine::GameMode::NORMAL || !gameOverTime.IsFinished())
        return;
    // Blocked transitions are tried again every step until one starts.
    Saves::SaveManager* saves = engineSystem.SaveGames();
    if ((saves && saves->IsProcessing()) || engineSystem.IsNewGameModeScheduled() || engineSystem.IsInterfaceOpen())
        return;
    if (!level->IsCompleted) {
        if (saves)
            saves->LoadCheckpointIfExists();
        else if (Engine::ISaveManager* standIn = engineSystem.Save())
            standIn->LoadCheckpointIfExistsSync();
        return;
    }
    if (level->NextLevel.empty()) {
        engineSystem.LoadMenu();
        return;
    }
    if (level->isSavedInOverworld && overworld)
        overworld->SaveLevel(LevelSerializer(), *this);
    engineSystem.LoadLevel(level->NextLevel, overworld);
}

void GameWorld::EnterCheckpoint()
{
    if (overworld && level)
        EnterCheckpoint(*level, *overworld);
}

void GameWorld::EnterCheckpoint(Scene::Level& entered, const OverworldState& progress)
{
    Scene::LevelCheckpoint* checkpoint = entered.lastActivatedCheckpoint;
    if (checkpoint == nullptr)
        return;
    if (!progress.IsContinuingFromPreviousLevel() || progress.LastMonsterSize == -1) {
        if (entered.isAutoFirstTimeCheckpoint)
            checkpoint->StartFromMe();
    } else {
        checkpoint->ContinueFromMe();
    }
}

int32_t GameWorld::CarriedCreatureSize(bool transferMonster) const
{
    const WorldPlayers* players = Players();
    return transferMonster && players ? players->PlayerNodeCount() : -1;
}

bool GameWorld::IsContinuingFromPreviousLevel()
{
    return overworld && overworld->IsContinuingFromPreviousLevel();
}

void GameWorld::SetLastLevel(Scene::Level& left, uint32_t gateIndex, bool transferMonster)
{
    if (overworld)
        overworld->SetLastLevel(left.Name(), gateIndex, CarriedCreatureSize(transferMonster));
}

void GameWorld::SetCurrentLevelBeaten(Scene::Level& beaten, uint32_t gateIndex, bool transferMonster)
{
    if (overworld)
        overworld->SetCurrentLevelBeaten(beaten.Name(), beaten.GoalsOpened(), gateIndex,
                                         CarriedCreatureSize(transferMonster));
}

void GameWorld::UpdateTitle()
{
    WorldPlayers* players = Players();
    if (players)
        players->SetTitleDisplayed(isTitleDisplayed);
    const Engine::PlayerControls* controls = engineSystem.Controls();
    if (isTitleDisplayed && controls && controls->isActiveWithoutAiming) {
        isTitleDisplayed = false;
        titleFadeTimer.Set();
    }
}

void GameWorld::PhysicsUpdate()
{
    if (!canDrawAndSimulate)
        return;
    const Engine::ConfigurationFile* file = engineSystem.Settings() ? engineSystem.Settings()->File() : nullptr;
    if (file && file->debugHotkeysEnabled.Value() && !DebugHotkeys())
        return;
    Engine::IPerformanceMeter* meter = engineSystem.Meter();
    if (meter)
        meter->SubStartMeasuring();
    physics->Update();
    if (meter)
        meter->physicsTime = meter->SubElapsedSeconds();
}

bool GameWorld::DebugHotkeys()
{
    const Framework::KeyboardState keys = Keyboard();
    const auto down = [&keys](Keys key) { return keys.IsKeyDown(key); };
    if (keys != oldKeyboardState) {
        if (down(Keys::P) && engineSystem.IsRecordMode())
            camera->isLocked = !camera->isLocked;
        const bool oneSecond = startTime.GetCustomProgress(1.0f) >= 1.0f;
        if (down(Keys::F2) && canReload && oneSecond) {
            engineSystem.LoadLevel(level->Name(), nullptr);
            return false;
        }
        if (down(Keys::F4) && !down(Keys::F2) && !down(Keys::LeftAlt) && !down(Keys::RightAlt) && canReload &&
            oneSecond) {
            engineSystem.EditLevel(level->Name());
            return false;
        }
        Engine::ISaveManager* saves = engineSystem.Save();
        if (down(Keys::F5) && canReload) {
            if (Saves::SaveManager* manager = engineSystem.SaveGames())
                manager->DebugQuickSave(this);
            else if (saves)
                saves->DebugQuickSave();
        }
        if (down(Keys::F9) && !down(Keys::F5) && canReload && saves) {
            saves->DebugQuickLoad();
            return false;
        }
        oldKeyboardState = keys;
    }
    if (!down(Keys::F2) && !down(Keys::F4) && !down(Keys::F5) && !down(Keys::F9))
        canReload = true;
    if (Engine::LowResScreen* screen = engineSystem.LowRes()) {
        constexpr Keys modeKeys[] = {Keys::F6, Keys::F7, Keys::F8};
        for (int mode = 0; mode < 3; ++mode)
            if (down(modeKeys[mode]) && screen->ScalingMode() != static_cast<Engine::PixelScalingMode>(mode))
                screen->SetScalingMode(static_cast<Engine::PixelScalingMode>(mode));
    }
    return true;
}

// ---------------------------------------------------------------- drawing

void GameWorld::PrepareDraw(float elapsed, float lerp)
{
    Engine::LowResScreen* screen = engineSystem.LowRes();
    auto* freeze = engineSystem.ScreenFreezeEffect();
    if (!canDrawAndSimulate) {
        if (freeze)
            freeze->CaptureScreenshotIfNeeded();
        if (!inGameMenu->IsActive() && screen) {
            if (freeze)
                screen->SchedulePostprocessingEffect(*freeze);
            screen->SchedulePostprocessingEffect(camera->FadeOut());
        }
        return;
    }
    if (auto* chamber = dynamic_cast<Scene::Chamber*>(camera->CurrentChamber()); chamber && eternalFogEffect) {
        eternalFogEffect->eternalFogsRenderer = chamber->eternalFogsRenderer.get();
        if (screen)
            screen->SchedulePostprocessingEffect(*eternalFogEffect);
    }
    camera->UpdateInDraw(lerp, static_cast<int64_t>(static_cast<double>(elapsed) * 10'000'000.0));
    level->PrepareChamber(*camera);
    Engine::IBatches* batches = engineSystem.Batches();
    if (batches) {
        batches->UpdateRenderData(*camera, lerp, engineSystem.Time(),
                                  Framework::TimeSpan::FromSeconds(static_cast<double>(elapsed)));
        batches->SetViewport(camera->Viewport());
    }
    Engine::DisplayModes* display = engineSystem.Display();
    Framework::GraphicsDevice* device = engineSystem.Device();
    if (display && device && display->FullScreenFogBuffer()) {
        device->SetRenderTarget(display->FullScreenFogBuffer());
        device->Clear(Color::Black());
        if (batches)
            batches->UpdateRenderTargetMatrix();
        device->SetBlendState(Framework::BlendState::Additive());
        if (Graphics::BatchManager* manager = engineSystem.Batches())
            level->DrawFogLayer(*manager);
        if (allParticles && particleBatches)
            allParticles->DrawSmoke(*particleBatches);
        device->SetBlendState(Framework::BlendState::AlphaBlend());
        level->DrawPendingSprites();
        device->SetRenderTarget(nullptr);
    }
}

void GameWorld::Draw(float elapsed, float lerp)
{
    (void)elapsed;
    float fade = startTime.IsFinished() ? 0.0f : 1.0f - std::max(0.0f, startTime.Progress() / 0.7f - 0.3f);
    if (isGameOver)
        fade = std::max(fade, std::min(1.0f, (gameOverTime.Progress() - 0.1f) * 2.2222223f - 1.0f));
    if (gameMode == Engine::GameMode::FREE_FLOAT)
        fade = 0.0f;
    Engine::IFadeOutEffect* fadeOut = engineSystem.Fade();
    if (fadeOut && (fade > 0.0f || fadeOut->Level() > 0.0f) && !engineSystem.IsEditor())
        fadeOut->SetLevel(std::clamp(fade, 0.0f, 1.0f));

    Engine::LowResScreen* screen = engineSystem.LowRes();
    Graphics::BatchManager* batches = engineSystem.Batches();
    if (!canDrawAndSimulate) {
        auto* freeze = engineSystem.ScreenFreezeEffect();
        if (inGameMenu->IsActive() && freeze && batches)
            freeze->ManualRender(*batches, Color::Lerp(Color::White(), Color(51, 0, 0), pauseTime.Progress()));
        return;
    }
    if (batches)
        batches->UpdateRenderTargetMatrix();

    // The foreground picture goes into the current buffer, the background into the other; the
    // foreground then lies over the background twice: as a drop shadow and as itself.
    auto* chamber = dynamic_cast<Scene::Chamber*>(camera->CurrentChamber());
    if (batches) {
        level->DrawBackgroundObjectLayer(*batches, chamber);
        level->DrawMonsterLayer(*batches);
        level->DrawEnemiesLayer(*batches);
    }
    if (allParticles && particleBatches)
        allParticles->Draw(*particleBatches);
    level->DrawForeground(*camera);
    if (batches)
        level->DrawForegroundObjectLayer(*batches, chamber);
    if (screen && screen->CurrentBuffer()) {
        Framework::RenderTarget2D* foreground = screen->CurrentBuffer();
        screen->SwitchBuffer();
        level->DrawBackground(*camera);
        if (batches)
            level->DrawLevelBackgroundObjectLayer(*batches, chamber);
        screen->DrawInactiveBuffer(*foreground, Framework::Point(3, 3), Color(0, 0, 0, 180), nullptr,
                                   shadowBlendState, std::nullopt);
        screen->DrawInactiveBuffer(*foreground, Framework::Point(0, 0), Color::White(), nullptr,
                                   Framework::BlendState::AlphaBlend(), std::nullopt);
    }

    lighting->ApplyLight(*camera);
    if (allParticles && particleBatches)
        allParticles->DrawAdditive(*particleBatches);
    if (batches)
        level->DrawAdditive(*batches);
    UpdateHealthFeedback(elapsed);
    if (screen) {
        if (auto* cells = engineSystem.CellsEffect())
            screen->SchedulePostprocessingEffect(*cells);
        if (auto* bloom = engineSystem.BloomFog())
            screen->SchedulePostprocessingEffect(*bloom);
        if (healthFeedback)
            screen->SchedulePostprocessingEffect(*healthFeedback);
    }
    DrawTitle(lerp);
    if (auto* lut = engineSystem.LUTEffect())
        lut->SetCameraOffset(camera->DisplayPosition(), 0.0f);
    if (eternalFogEffect)
        eternalFogEffect->SetCameraOffset(camera->DisplayPosition());
}

void GameWorld::DrawTitle(float)
{
    Graphics::BatchManager* batches = engineSystem.Batches();
    if (!gameLogo || !batches || !batches->FastSprites() || (!isTitleDisplayed && titleFadeTimer.IsFinished()))
        return;
    const float pulse =
        std::max(-1.0f, static_cast<float>(std::sin(engineSystem.Time() * std::numbers::pi / 28.0)) * 4.0f - 3.0f);
    const float alpha = isTitleDisplayed ? 1.0f : 1.0f - titleFadeTimer.Progress();
    batches->BeginFastSprite();
    gameLogo->Draw(*batches->FastSprites(), titlePosition, pulse, alpha);
    batches->EndFastSprite();
}

void GameWorld::UpdateHealthFeedback(float elapsed)
{
    if (!healthFeedback)
        return;
    if (gameMode == Engine::GameMode::FREE_FLOAT) {
        healthFeedback->SetLevel(0.0f);
        return;
    }
    const WorldPlayers* players = Players();
    const bool hurt = players && players->IsPlayerRecentlyHurt();
    const bool armored = players && players->IsPlayerArmored();
    healthFeedback->SetLevel((armored ? 0.3f : 0.0f) + (hurt ? 0.4f : 0.0f));
    healthFeedback->Armor = armored ? 1.0f : 0.0f;
    if (level->AliveCount() > 0 || gameOverTime.TimeDifference() <= 0.1)
        healthFeedback->Dead = 0.0f;
    else
        healthFeedback->Dead += elapsed * (1.0f - healthFeedback->Dead) * 5.0f;
}

void GameWorld::PrepareDrawUI(float, float)
{
    if (canDrawAndSimulate)
        lighting->DrawPostChamberShadow(*camera);
}

void GameWorld::DrawUI(float, float)
{
    if (!canDrawAndSimulate || inGameMenuPendingActivate)
        return;
    Engine::IBatches* batches = engineSystem.Batches();
    if (!batches)
        return;
    const bool debugInfo = engineSystem.IsDebugInfo();
    const bool musicInfo = engineSystem.IsMusicDebugInfo() && musicState;
    if (debugInfo || musicInfo)
        DrawOverlay(*batches, debugInfo, musicInfo);
    if (!isTitleDisplayed && !inGameMenu->IsActive())
        if (Graphics::BatchManager* manager = engineSystem.Batches())
            level->DrawUI(*manager);
}

void GameWorld::DrawOverlay(Engine::IBatches& batches, bool debugInfo, bool musicInfo)
{
    batches.BeginText();
    if (debugInfo)
        DrawDebugLines(batches);
    if (musicInfo)
        DrawMusicLines(batches);
    if (gameMode == Engine::GameMode::FREE_FLOAT && debugInfo)
        if (const Framework::SpriteFont* font = engineSystem.DefaultFont())
            batches.DrawText(*font, freeFloatHelp, Vector2(2, 346), Color::White());
    batches.EndText();
}

void GameWorld::DrawDebugLines(Engine::IBatches& batches)
{
    const Engine::IPerformanceMeter* meter = engineSystem.Meter();
    const auto line = [&](std::string_view label, double value, int precision) {
        debugText.Clear();
        debugText.Append(label).Append(value, precision);
        engineSystem.DrawDebugInfoLine(batches, debugText);
    };
    const auto pair = [&](std::string_view label, int64_t a, int64_t b) {
        debugText.Clear();
        debugText.Append(label).Append(a).Append('/').Append(b);
        engineSystem.DrawDebugInfoLine(batches, debugText);
    };
    line("game logic [ms] = ", meter ? meter->gameplayTime * 1000.0 : 0.0, 14);
    line("physics [ms] = ", meter ? meter->physicsTime * 1000.0 : 0.0, 14);
    line("physics collision [ms] = ", physics->CollisionLogicMS(), 14);
    debugText.Clear();
    debugText.Append("collisions = ").Append(physics->Collisions());
    engineSystem.DrawDebugInfoLine(batches, debugText);
    debugText.Clear();
    debugText.Append("raycasts = ").Append(physics->Raycasts());
    engineSystem.DrawDebugInfoLine(batches, debugText);
    const WorldPlayers* players = Players();
    debugText.Clear();
    debugText.Append("monsters = ")
        .Append(players ? players->AliveCount() : 0)
        .Append('/')
        .Append(players ? players->Count() : 0)
        .Append('/')
        .Append(players ? players->Allocated() : 0);
    engineSystem.DrawDebugInfoLine(batches, debugText);
    const Scene::LevelManager* humans = level->Humans();
    pair("humans = ", humans ? humans->Count() : 0, humans ? humans->Allocated() : 0);
    const Sounds::SoundSystem* sounds = engineSystem.GameSounds();
    pair("sounds = ", sounds ? sounds->ActiveSounds() : 0, sounds ? sounds->AllocatedSounds() : 0);
    if (Graphics::BatchManager* manager = engineSystem.Batches())
        pair("sublayers = ", manager->Layers().MostSublayers(), Graphics::BatchConstants::layerSize);
    for (const std::string& error : scriptErrors)
        engineSystem.DrawDebugInfoLine(batches, error, Color::Red());
}

void GameWorld::DrawMusicLines(Engine::IBatches& batches)
{
    const auto flag = [&](std::string_view label, bool running) {
        debugText.Clear();
        debugText.Append(label).Append(running ? 1 : 0);
        engineSystem.DrawDebugInfoLine(batches, debugText);
    };
    const Gameplay::MusicState& music = *musicState;
    engineSystem.DrawDebugInfoLine(batches, "Music state:");
    flag("kill = ", music.IsKillRunning());
    flag("player_hurt = ", music.IsPlayerHurtRunning());
    flag("enemies = ", music.IsEnemiesRunning());
    debugText.Clear();
    debugText.Append("hostile_count = ").Append(music.HostileCount());
    engineSystem.DrawDebugInfoLine(batches, debugText);
    flag("alert = ", music.IsAlertRunning());
    flag("hostile_alert = ", music.IsHostileAlert());
    flag("upgrade = ", music.IsUpgradeRunning());
    flag("progress = ", music.IsProgressRunning());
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
    if (camera)
        camera->SetLevel(nullptr);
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
