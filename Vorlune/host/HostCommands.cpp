/*
 * Carries out console commands by passing them to the engine and its parts, most of which may be
 * absent at a given moment. Queries and debug prints then give null, zero or nothing, while
 * changes to the display, scaling or mouse capture throw a runtime_error whose text says what is
 * missing. Loading commands go through the engine's scheduling, so the new mode starts at a later
 * update and not inside the call.
 */
#include "host/HostCommands.h"

#include "scene/look/GeneratorTextureFile.h"

#include "Program.h"
#include "desktop/PlatformDesktop.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/LowResScreen.h"
#include "host/EngineSystem.h"
#include "engine/input/GameInput.h"
#include "engine/output/Out.h"
#include "gameplay/OverworldState.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/reader/LevelFiles.h"

#include <algorithm>
#include <fstream>
#include <malloc.h>
#include <stdexcept>
#include <unistd.h>

namespace Zividuz::Engine {

namespace {

// Null both when no system runs and when the running system has no level, so callers need a single
// check.
Scene::Level* RunningLevel(EngineSystem& engine)
{
    return engine.CurrentSystem() ? engine.CurrentSystem()->Level() : nullptr;
}

// Returns a reference so that callers can use the display without a check; its absence ends the
// command with an exception.
DisplayModes& Display(EngineSystem& engine)
{
    if (!engine.Display())
        throw std::runtime_error("There is no display to change.");
    return *engine.Display();
}

// The first two numbers in statm are the total and the resident size, counted in pages. With
// 4096-byte pages, 25000 resident pages give 102400000 bytes. If the file can't be read, both stay
// 0 and so does the result.
int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * static_cast<int64_t>(sysconf(_SC_PAGESIZE));
}

} // namespace

Logger* HostCommands::Log()
{
    return engine.Log();
}

void HostCommands::SetScalingMode(PixelScalingMode mode)
{
    if (!engine.LowRes())
        throw std::runtime_error("There is no screen to filter.");
    engine.LowRes()->SetScalingMode(mode);
}

void HostCommands::SetTimeScale(double scale)
{
    engine.Clock().timeScale = scale;
}

// Prints nothing without a level. The current chamber is optional, so its part may be left out
// while the global and merged lists still appear.
void HostCommands::PrintObjects()
{
    Scene::Level* level = RunningLevel(engine);
    if (!level)
        return;
    level->DebugPrintGlobalSystems();
    if (const Scene::Chamber* chamber = level->CurrentChamber())
        chamber->DebugPrint();
    Out::Log("Merged object systems (global + chamber) currently running:");
    level->DebugPrint();
}

void HostCommands::PrintOverworld()
{
    if (engine.CurrentSystem())
        if (const Gameplay::OverworldState* overworld = engine.CurrentSystem()->Overworld())
            overworld->DebugPrint();
}

std::string HostCommands::Version()
{
    return Program::Version();
}

void HostCommands::SetResolution(int32_t width, int32_t height, bool fullScreen, bool vsync)
{
    // Without settings this is false.
    const bool hardwareModeSwitch = engine.Settings() && engine.Settings()->VideoIsFullscreenHw();
    Display(engine).SetResolution(width, height, fullScreen, vsync, hardwareModeSwitch, true);
}

void HostCommands::SetNativeResolution(bool vsync)
{
    Display(engine).SetNativeResolution(vsync);
}

void HostCommands::SetDebugInfo(bool on)
{
    engine.SetDebugInfo(on);
}

void HostCommands::SetGraphVisible(bool on)
{
    engine.SetGraphVisible(on);
}

void HostCommands::SetMusicDebugInfo(bool on)
{
    engine.SetMusicDebugInfo(on);
}

void HostCommands::SetHUDEnabled(bool on)
{
    engine.SetHUDEnabled(on);
}

void HostCommands::SetCursorVisible(bool visible)
{
    engine.SetIsMouseVisible(visible);
}

// Tests a name by resolving it as a level file, "cave" becoming "cave.json", and discards the
// result. An empty optional means the name resolves; otherwise the text says why not. Exceptions
// other than LevelException pass through to the caller.
std::optional<std::string> HostCommands::LevelNameRefusal(const std::string& name)
{
    Scene::Reader::LevelFiles files;
    files.contentRoot = engine.GameContentRoot();
    // Set only while a mod is loaded, so that its directory takes part in the lookup.
    if (engine.CurrentMod().isLoaded)
        files.modRoot = engine.CurrentMod().directory;
    try {
        (void)files.Resolve(name + ".json", Scene::Reader::LevelFiles::Kind::LEVEL, "the console");
        return std::nullopt;
    } catch (const Scene::LevelException& e) {
        return e.what();
    }
}

void HostCommands::LoadLevel(const std::string& name)
{
    engine.LoadLevel(name, nullptr);
}

void HostCommands::EditLevel(const std::string& name)
{
    engine.EditLevel(name);
}

bool HostCommands::IsLevelRunning()
{
    return RunningLevel(engine) != nullptr;
}

void HostCommands::BeatLevel(const std::string& name)
{
    // As a goal does: any entrance of the named level, the creature carried over.
    if (Scene::Level* level = RunningLevel(engine))
        level->Beat(name, 0, true);
}

void HostCommands::LoadMenu()
{
    engine.LoadMenu();
}

std::string HostCommands::LocalDataDirectory()
{
    return PlatformAPI::PlatformDesktop::GetLocalDataDirectory().string();
}

ConfigurationFile* HostCommands::Settings()
{
    return engine.Settings() ? engine.Settings()->File() : nullptr;
}

// An estimate, and 0 when there are no generator textures.
int64_t HostCommands::GeneratorCacheSize()
{
    const Scene::GeneratorTextureFile* textures = engine.GeneratorTextures();
    return textures ? textures->EstimateSize() : 0;
}

void HostCommands::SetMouseCaptureMode(MouseCaptureMode mode)
{
    if (!engine.Input())
        throw std::runtime_error("There is no input to capture the mouse.");
    engine.Input()->SetCaptureMode(mode);
}

// Returns the number of bytes by which the resident set shrank. A drop from 300 to 280 million
// gives 20 million.
int64_t HostCommands::CollectGarbage()
{
    // Memory is freed as it is released; what is left to give back are the allocator's free
    // pages, so the figure is the drop of the resident set.
    const int64_t before = ResidentBytes();
    // Has to stay between the two measurements. The argument 0 asks for no spare room to be kept
    // at the top of the heap.
    malloc_trim(0);
    // The resident set can also grow meanwhile, for instance through other threads; a rise from
    // 280 to 285 million is reported as 0, not as a negative figure.
    return std::max<int64_t>(0, before - ResidentBytes());
}

void HostCommands::Exit()
{
    engine.Exit();
}

} // namespace Zividuz::Engine
