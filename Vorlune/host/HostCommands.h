/*
 * Joins the engine to its console commands: one object implements the interface the commands call
 * and also owns the GameCommands that call it. Calls made on that interface arrive at the
 * overrides declared here, with the engine reference at hand. The engine is borrowed, so it must
 * outlive this object.
 */
#pragma once
// The console commands as they reach the running host.
#include "engine/console/GameCommands.h"

namespace Zividuz::Engine {

class EngineSystem;

class HostCommands final : public IGameCommandsHost {
public:
    // The commands receive *this while this object is still being built, so their constructor can
    // keep the reference but must not count on a finished host.
    HostCommands(EngineSystem& engine, CommandLine& commandLine) : engine(engine), commands(*this, commandLine) {}

    GameCommands& Commands() { return commands; }

    Logger* Log() override;
    void SetScalingMode(PixelScalingMode mode) override;
    void SetTimeScale(double scale) override;
    void PrintObjects() override;
    void PrintOverworld() override;
    std::string Version() override;
    void SetResolution(int32_t width, int32_t height, bool fullScreen, bool vsync) override;
    void SetNativeResolution(bool vsync) override;
    void SetDebugInfo(bool on) override;
    void SetGraphVisible(bool on) override;
    void SetMusicDebugInfo(bool on) override;
    void SetHUDEnabled(bool on) override;
    void SetCursorVisible(bool visible) override;
    std::optional<std::string> LevelNameRefusal(const std::string& name) override;
    void LoadLevel(const std::string& name) override;
    void EditLevel(const std::string& name) override;
    bool IsLevelRunning() override;
    void BeatLevel(const std::string& nextLevel) override;
    void LoadMenu() override;
    std::string LocalDataDirectory() override;
    ConfigurationFile* Settings() override;
    int64_t GeneratorCacheSize() override;
    void SetMouseCaptureMode(MouseCaptureMode mode) override;
    int64_t CollectGarbage() override;
    void Exit() override;

private:
    EngineSystem& engine;
    // Stays declared after engine: members are built in declaration order, so the engine reference
    // is already bound when GameCommands receives the host.
    GameCommands commands;
};

} // namespace Zividuz::Engine
