#pragma once
// What the console commands reach in the running game. The engine host fills it; tests record.
// An operation the running game can't do right now (no display, no input) throws with a message
// the console shows.
#include "engine/display/PixelScalingMode.h"
#include "engine/input/MouseCaptureMode.h"

#include <cstdint>
#include <optional>
#include <string>

namespace Zividuz::Engine {

class ConfigurationFile;
class Logger;

class IGameCommandsHost {
public:
    virtual ~IGameCommandsHost() = default;

    virtual Logger* Log() = 0;
    // Writes "Screen filter mode:" and the mode.
    virtual void SetScalingMode(PixelScalingMode mode) = 0;
    virtual void SetTimeScale(double scale) = 0;
    // Each writes nothing without a running level (or overworld).
    virtual void PrintObjects() = 0;
    virtual void PrintOverworld() = 0;
    virtual std::string Version() = 0;
    // Both store the new display settings and write them.
    virtual void SetResolution(int32_t width, int32_t height, bool fullScreen, bool vsync) = 0;
    virtual void SetNativeResolution(bool vsync) = 0;
    virtual void SetDebugInfo(bool on) = 0;
    virtual void SetGraphVisible(bool on) = 0;
    virtual void SetMusicDebugInfo(bool on) = 0;
    virtual void SetHUDEnabled(bool on) = 0;
    virtual void SetCursorVisible(bool visible) = 0;
    // Why a level name may not be loaded (it leads out of the content's and the running mod's
    // levels folders); none when it may.
    virtual std::optional<std::string> LevelNameRefusal(const std::string& name) = 0;
    virtual void LoadLevel(const std::string& name) = 0;
    virtual void EditLevel(const std::string& name) = 0;
    virtual bool IsLevelRunning() = 0;
    // Ends the running level towards the named one, taking the player's monster along.
    virtual void BeatLevel(const std::string& nextLevel) = 0;
    virtual void LoadMenu() = 0;
    virtual std::string LocalDataDirectory() = 0;
    // Null when the running game has no settings file.
    virtual ConfigurationFile* Settings() = 0;
    virtual int64_t GeneratorCacheSize() = 0;
    virtual void SetMouseCaptureMode(MouseCaptureMode mode) = 0;
    // Bytes released.
    virtual int64_t CollectGarbage() = 0;
    // Quits after the current frame.
    virtual void Exit() = 0;
};

} // namespace Zividuz::Engine
