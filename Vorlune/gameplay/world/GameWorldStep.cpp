/*
 * Runs one step of the game world and decides when the level ends, reloads or gives way to the
 * pause menu. Update first brings in the physics results and moves the camera, then steps the
 * level unless a menu or interface is open, and only afterwards settles freeze, pause, game over
 * and exit. Several flags therefore carry a decision from one step into the next. PhysicsUpdate is
 * a separate entry that obeys the canDrawAndSimulate flag set by Update and also polls the debug
 * keys. File watchers only raise an atomic flag, which Update later turns into a reload.
 */
#include "gameplay/world/GameWorld.h"

#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/world/CreaturePlayers.h"

#include "engine/camera/Camera.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/content/FileWatcher.h"
#include "engine/output/Out.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/display/LowResScreen.h"
#include "engine/services/IEngine.h"
#include "engine/services/ISettings.h"
#include "saves/ISaveManager.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/ui/UIManager.h"
#include "sound/SoundSystem.h"
#include "postprocessing/HealthFeedback.h"
#include "postprocessing/ScreenFreezeEffect.h"
#include "saves/SaveManager.h"
#include "scene/Chamber.h"
#include "scene/Level.h"

#include <algorithm>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Keys;
using Framework::Vector2;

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
    // Read once, before UpdatePauseMenu can enable the menu, so the branches below agree for the
    // whole step.
    const bool menuActive = inGameMenu->IsActive();
    if (!engineSystem.IsInterfaceOpen() && !menuActive) {
        Probe("game-sound volume");
        // Full volume until the fade passes one half, then a linear drop: a fade of 0.5 gives 1.0,
        // 0.75 gives 0.5 and 1.0 gives silence.
        if (sounds)
            sounds->SetGameSoundVolume(std::min(1.0f, (1.0f - camera->FadeLevel()) * 2.0f));
        Probe("humans");
        if (Scene::LevelManager* humans = level->Humans())
            humans->PostPhysicsUpdate();
        Probe("circuit");
        if (circuit)
            circuit->Update();
        // While the camera changes chambers, objects, particles and AI hearing stand still; the
        // humans and the circuit above keep stepping.
        if (!camera->IsTransition()) {
            Probe("level objects");
            level->UpdateObjects();
            // The hive places step only while their chamber is the one shown.
            if (auto* current = dynamic_cast<Scene::Chamber*>(camera->CurrentChamber()))
                current->UpdateObjects();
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
            // Puts the timer back to the progress stored at the end of the last step, so the game
            // over delay does not run on behind the open menu.
            gameOverTime.SetProgress(gameOverTime.Period(), gameOverProgress);
        }
    }

    if (camera->IsTransition()) {
        Probe("transition pause");
        // Set again in every step of a transition, so the wait before the exit key is accepted
        // counts from the transition's last step.
        transitionPauseTime.Set();
    }
    Probe("freeze");
    // Has to run before UpdatePauseMenu: a pending menu freezes the screen here first, and only
    // then is it enabled and the pending flag cleared.
    UpdateFreezeState();
    Probe("pause menu");
    UpdatePauseMenu();
    // Kept for the next step's UpdatePauseMenu, where it stops the key press that closed the menu
    // from opening it again.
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
    // With a free floater the game over test is skipped, so an empty or completed level does not
    // end.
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
        // Stored before UpdateLevelExit and in every game over step, so that an opened menu has a
        // current value to hold the timer at.
        gameOverProgress = gameOverTime.Progress();
        UpdateLevelExit();
    }
    Probe("gameplay time");
    if (meter)
        meter->gameplayTime = meter->SubElapsedSeconds();
}

// Works on changes only: canDrawAndSimulate remembers the last state, and the freeze effect is
// switched just when that state flips. A pending menu, an active menu or a camera transition each
// count as frozen.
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

// Opens the menu over two steps. The exit key only marks it as pending; the next step, already
// frozen by UpdateFreezeState, enables it. Returning right after that keeps the same key press
// from being looked at again.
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
    // Started only when the state turns to over. Setting it in every step would keep the timer
    // from finishing, and UpdateLevelExit waits for it. If the level stops being over, the next
    // time starts a fresh delay.
    if (over && !isGameOver)
        gameOverTime.Set();
    isGameOver = over;
}

// Watches the level's files in the mod folder if a mod is run, otherwise in the content root. For
// a level named "cave" the pattern is "cave.*", which takes in every extension.
void GameWorld::CreateWatchers(const std::string& levelName)
{
    const std::filesystem::path root =
        engineSystem.RunModPath().empty() ? std::filesystem::path(files.contentRoot) : std::filesystem::path(engineSystem.RunModPath());
    for (const char* sub : {"Levels", "Scripts"}) {
        const std::filesystem::path folder = std::filesystem::absolute(root / sub);
        const std::string pattern = levelName + ".*";
        try {
            // The callback holds a bare this, so a watcher must not outlive the world.
            watchers.push_back(std::make_unique<Engine::FileWatcher>(
                folder, pattern, [this](const std::string& file, const std::string& change) { FreeFloatLevelChanged(file, change); }));
            Engine::Out::Log("Watched file pattern: " + (folder / pattern).string());
        } catch (const std::exception& failure) {
            // A mod without scripts has no Scripts folder: the other watcher still works.
            Engine::Out::Log(failure.what());
        }
    }
}

// Does no more than log and raise the flag, since it may be called outside the game step; the
// reload itself belongs to UpdateFreeFloatReload.
void GameWorld::FreeFloatLevelChanged(const std::string& fileName, const std::string& change)
{
    Engine::Out::Log(fileName + " " + change);
    levelFilesChanged.store(true, std::memory_order_release);
}

void GameWorld::UpdateFreeFloatReload()
{
    if (gameMode != Engine::GameMode::FREE_FLOAT)
        return;
    // Reads and clears in one atomic operation, so a change reported in between is not lost. Each
    // new change restarts the timer, which gathers a burst of file writes into one reload once
    // they have been quiet for its period.
    if (levelFilesChanged.exchange(false, std::memory_order_acq_rel)) {
        needsToReload = true;
        freeFloatReloadTimer.Set();
    }
    // Started once, and only when no other game mode is on its way.
    if (needsToReload && freeFloatReloadTimer.IsFinished() &&
        engineSystem.ReloadLevel(level->Name()))
        needsToReload = false;
}

// Leaves a finished level once the game over delay has run out, and only in normal mode. A lost
// level goes back to its checkpoint, a completed one goes to the next level, or to the menu if
// none is named.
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
    // Must come before LoadLevel, which is handed the same overworld: the state of this level has
    // to be in it by then.
    if (level->isSavedInOverworld && overworld)
        overworld->SaveLevel(LevelSerializer(), *this);
    engineSystem.LoadLevel(level->NextLevel, overworld);
}

void GameWorld::EnterCheckpoint()
{
    if (overworld && level)
        EnterCheckpoint(*level, *overworld);
}

// Places the player at the last activated checkpoint, if there is one. A creature carried over
// from the previous level continues from it; otherwise the checkpoint starts a new one, but only
// in levels that ask for it.
void GameWorld::EnterCheckpoint(Scene::Level& entered, const OverworldState& progress)
{
    Scene::LevelCheckpoint* checkpoint = entered.lastActivatedCheckpoint;
    if (checkpoint == nullptr)
        return;
    // The same -1 that CarriedCreatureSize gives when no creature goes along.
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
    // -1 means nothing is carried and differs from 0, which is a real node count.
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

// Steps the physics unless the world is frozen. The debug keys are read here too, so they do
// nothing behind the pause menu or during a transition.
void GameWorld::PhysicsUpdate()
{
    if (!canDrawAndSimulate)
        return;
    const Engine::ConfigurationFile* file = engineSystem.Settings() ? engineSystem.Settings()->File() : nullptr;
    // False means a key has just asked for another level, so this world's physics is not stepped
    // again.
    if (file && file->debugHotkeysEnabled.Value() && !DebugHotkeys())
        return;
    Engine::IPerformanceMeter* meter = engineSystem.Meter();
    if (meter)
        meter->SubStartMeasuring();
    physics->Update();
    if (meter)
        meter->physicsTime = meter->SubElapsedSeconds();
}

// Page Down hurts a random node of the player's creature, Page Up grows it one node.
void GameWorld::DebugHurtOrGrow(bool hurt)
{
    // The cast gives null for other kinds of players as well as for none, and the keys then do
    // nothing.
    auto* creatures = dynamic_cast<CreaturePlayers*>(Players());
    Objects::Zividuz* monster = creatures ? creatures->Manager().Player() : nullptr;
    if (monster == nullptr)
        return;
    // The last node is spared, so a creature of one node is not hurt. Growth stops at 20: one of
    // 19 may still gain a node.
    if (hurt && monster->NodeCount() > 1) {
        Objects::MonsterNode* node = monster->Nodes()[static_cast<size_t>(random->Next(monster->NodeCount()))];
        node->_Hurtable_Hurt(Engine::HurtType::MACHINE_GUN, nullptr, 100.0f, Vector2(0, 0), monster->Position(1.0f),
                             nullptr);
    } else if (!hurt && monster->NodeCount() < 20) {
        monster->RegrowNode(Objects::MonsterNodeResource::NONE);
    }
}

// Returns false when a load, edit or quick load was requested and the caller must stop. Most keys
// act only when the keyboard state changes, so holding one does not repeat it until another key
// moves.
bool GameWorld::DebugHotkeys()
{
    const Framework::KeyboardState keys = Keyboard();
    const auto down = [&keys](Keys key) { return keys.IsKeyDown(key); };
    if (keys != oldKeyboardState) {
        if (down(Keys::P) && engineSystem.IsRecordMode())
            camera->isLocked = !camera->isLocked;
        // With both keys down Page Down wins, as its state is the argument.
        if (down(Keys::PageDown) || down(Keys::PageUp))
            DebugHurtOrGrow(down(Keys::PageDown));
        const bool oneSecond = startTime.GetCustomProgress(1.0f) >= 1.0f;
        if (down(Keys::F2) && canReload && oneSecond) {
            engineSystem.LoadLevel(level->Name(), nullptr);
            return false;
        }
        // Alt is excluded because Alt+F4 is the usual shortcut for closing the window.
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
    // Loading, editing and quick saving all wait for canReload, which is raised here only in a
    // step where none of the four keys is down.
    if (!down(Keys::F2) && !down(Keys::F4) && !down(Keys::F5) && !down(Keys::F9))
        canReload = true;
    if (Engine::LowResScreen* screen = engineSystem.LowRes()) {
        // The position in the array is the scaling mode: F6 is 0, F7 is 1 and F8 is 2. These are
        // checked in every call, but a mode already set is not set again.
        constexpr Keys modeKeys[] = {Keys::F6, Keys::F7, Keys::F8};
        for (int mode = 0; mode < 3; ++mode)
            if (down(modeKeys[mode]) && screen->ScalingMode() != static_cast<Engine::PixelScalingMode>(mode))
                screen->SetScalingMode(static_cast<Engine::PixelScalingMode>(mode));
    }
    return true;
}

} // namespace Zividuz::Gameplay
