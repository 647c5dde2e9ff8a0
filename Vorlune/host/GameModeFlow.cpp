// Game modes: requests are scheduled and carried out at the start of the next update.
#include "host/EngineSystem.h"
#include "engine/camera/Camera.h"

#include "engine/errors/EngineException.h"
#include "CLIParser.h"
#include "engine/output/CrashLog.h"
#include "engine/output/Out.h"

namespace Zividuz::Engine {

// ---------------------------------------------------------------- game modes

GameModeParams& EngineSystem::GameModeFlow::ScheduleNewGameMode(const GameModes::GameModeMaker& maker)
{
    // During a switch the running maker still reads the shared parameters.
    if (nextGameModeFactory || isSwitching) {
        // The caller still gets an object to write to, so it needs no check for refusal; whatever
        // it fills in there never reaches Switch.
        Out::Error("Tried to start a new game mode while another game mode was starting.");
        refusedParams.Clear();
        return refusedParams;
    }
    // Only the address is kept, so the maker must stay alive until Update has run it.
    nextGameModeFactory = &maker;
    // Clearing comes before the return, so fields left from an earlier request cannot leak into
    // this one; callers must therefore fill in the parameters after scheduling, not before.
    modeParams.Clear();
    return modeParams;
}

void EngineSystem::GameModeFlow::Update()
{
    if (!nextGameModeFactory)
        return;
    // The maker stays pending while it runs, so a request made meanwhile is refused.
    const bool started = Switch(*nextGameModeFactory, modeParams);
    // Must come before the menu request below, since ScheduleNewGameMode refuses while a maker is
    // pending.
    nextGameModeFactory = nullptr;
    engine.scheduledGCCollect = true;
    if (!started)
        engine.ScheduleMode(GameModes::createMenu);
}

// Switches at once with the caller's own parameters instead of waiting for Update, and leaves a
// pending request untouched. Only the fallback to the menu goes through scheduling.
void EngineSystem::GameModeFlow::ReloadMode(const GameModes::GameModeMaker& maker, GameModeParams& parameters)
{
    if (!Switch(maker, parameters))
        engine.ScheduleMode(GameModes::createMenu);
}

// Tears down the running mode, then builds the next one. Returns false only when a maker other
// than the menu's fails with a std::exception; the caller then requests the menu.
bool EngineSystem::GameModeFlow::Switch(const GameModes::GameModeMaker& maker, GameModeParams& parameters)
{
    // Needed besides the pending maker because ReloadMode gets here without one.
    isSwitching = true;
    ++switches;
    // The destructor lowers the flag on every way out, including an exception from the teardown,
    // which lies outside the try block. Otherwise all later requests would be refused.
    struct EndOfSwitch {
        bool& flag;
        ~EndOfSwitch() { flag = false; }
    } endOfSwitch{isSwitching};

    engine.scriptErrorsToDisplay.clear();
    if (engine.screenFreezeEffect)
        engine.screenFreezeEffect->SwitchOff();
    if (engine.screen)
        engine.screen->ClearPostprocessing();
    // The old system goes before the maker runs, so the two never coexist and currentSystem is
    // null during construction.
    if (engine.currentSystem) {
        engine.currentSystem->Dispose();
        engine.currentSystem.reset();
    }
    if (engine.soundSystem)
        engine.soundSystem->LeaveUnderwater();
    engine.modeTimeTicks = engine.clock.timeTicks;
    engine.isEditor = parameters.gameMode == GameMode::FREE_FLOAT;
    if (engine.input)
        engine.input->SetMouseCaptured(true);
    if (engine.uiManager)
        engine.uiManager->RemoveStateStack();

    // Compared by address, so a copy of the menu maker would not count as the menu.
    const bool isMenu = &maker == &GameModes::createMenu;
    bool started = true;
    try {
        // Until the menu world exists the game runs without a system.
        if (maker || !isMenu) {
            // An empty maker is an error for any mode but the menu. Throwing sends it through the
            // same cleanup and message as a maker that fails.
            if (!maker)
                throw EngineException("This game mode is not part of the game.");
            engine.currentSystem = maker(parameters);
            if (engine.currentSystem)
                engine.currentSystem->SetPixelResolution(engine.PixelWidth(), engine.PixelHeight());
        }
    } catch (const std::exception& failure) {
        // Set here only if the failure came after the maker returned, as from SetPixelResolution.
        if (engine.currentSystem) {
            engine.currentSystem->Dispose();
            engine.currentSystem.reset();
        }
        const std::string message = failure.what();
        Out::Error("Game mode failed to start:", message);
        if (engine.logger)
            engine.logger->LogLine(CrashLog::StackTraceOf(std::current_exception()));
        if (engine.uiManager)
            engine.uiManager->ShowErrorPopup("Game mode failed to start: " + message);
        // The menu is the way back, requested once the switch is over; a failing menu leaves
        // the game without a system.
        started = isMenu;
    }
    // Runs after success and failure alike, once the maker no longer needs the parameters.
    parameters.ClearReferences();
    return started;
}

void EngineSystem::LoadMenu()
{
    std::string level;
    if (CLIParser::ConsumeArgument(CLIArgument::LEVEL, level))
        LoadLevel(level, nullptr);
    else
        ScheduleMode(GameModes::createMenu);
}

void EngineSystem::LoadSandbox()
{
    ScheduleMode(GameModes::createSandbox);
}

void EngineSystem::Load3DAnimationsConverter()
{
    ScheduleMode(GameModes::create3DAnimationsConverter);
}

// Without a save manager, or when no checkpoint gets loaded, the menu is scheduled.
void EngineSystem::LoadStateOrMenu()
{
    if (saveManager && saveManager->LoadCheckpointIfExistsSync())
        return;
    ScheduleMode(GameModes::createMenu);
}

void EngineSystem::LoadStateOrLevel(const std::string& name)
{
    if (saveManager && saveManager->LoadCheckpointIfExistsSync())
        return;
    LoadLevel(name, nullptr);
}

void EngineSystem::LoadLevel(const std::string& name, std::shared_ptr<Gameplay::OverworldState> overworld)
{
    if (IsConsoleDisplayed())
        consoleDisplay->Close();
    GameModeParams& params = gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    params.levelName = name;
    params.overworld = std::move(overworld);
}

void EngineSystem::EditLevel(const std::string& name)
{
    // The editor starts where the running level's camera looks, inside its chamber.
    std::optional<Framework::Vector2> camera;
    // Without a system, camera or current chamber the position stays empty and is passed on that
    // way.
    if (currentSystem) {
        const Engine::Camera* running = currentSystem->Camera();
        if (running && running->CurrentChamber())
            camera = running->CurrentChamber()->Bounds().ClipVector(running->CenterPosition(), 1.0f);
    }
    GameModeParams& params = gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    // Switch derives isEditor from this value.
    params.gameMode = GameMode::FREE_FLOAT;
    params.levelName = name;
    params.cameraPosition = camera;
}

// Null data still closes the console but schedules nothing, so the current mode goes on.
void EngineSystem::StartSavedGame(std::shared_ptr<const Gameplay::GameWorldData> data)
{
    if (IsConsoleDisplayed())
        consoleDisplay->Close();
    if (!data)
        return;
    GameModeParams& params = gameModeFlow.ScheduleNewGameMode(GameModes::createGame);
    params.cameraPosition = Framework::Vector2(0, 0);
    params.savedGame = std::move(data);
    clock.lowFPSFrames = 2;
}

} // namespace Zividuz::Engine
