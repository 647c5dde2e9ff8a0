#pragma once
#include <string>

namespace Zividuz::Engine {

// What the engine script's functions switch in the engine and its services; the switches keep
// their values after the script ends.
class IEngineScriptHost {
public:
    virtual ~IEngineScriptHost() = default;
    // The save manager's payload: binary or text, and whether it is compressed (also for a save
    // manager made later).
    virtual void SetSaveFileBinary(bool isOn) = 0;
    virtual void SetSaveFileCompression(bool isOn) = 0;
    // Prepares recording: the cursor shows, debug information goes off, the mouse keeps its real
    // position, the HUD goes off, saving is disabled and the record flag is set.
    virtual void SetRecordMode() = 0;

    // The clock's factor on elapsed time.
    virtual void SetTimeScale(double timeScale) = 0;
    virtual void SetDebugInfo(bool value) = 0;
    virtual void SetMusicDebugInfo(bool value) = 0;
    // The performance graph is made when it is first shown.
    virtual void SetGraphVisible(bool value) = 0;
    // The window hears of it only when the visibility changes.
    virtual void SetCursor(bool visible) = 0;
    // Full screen at the display's own size, kept in the settings.
    virtual void SetNativeResolution(bool vSync) = 0;
    // `MouseCaptureMode`: REAL_POSITION 0, CAPTURED 1.
    virtual void SetMouseCaptureMode(int captureMode) = 0;
    // One console and log line.
    virtual void Print(const std::string& text) = 0;

    // Mode requests: each only schedules, and a second one in an update is refused.
    virtual void LoadLevel(const std::string& levelName) = 0;
    virtual void EditLevel(const std::string& levelName) = 0;
    virtual void Convert3DAnimations() = 0;
    virtual void LoadSandbox() = 0;
    virtual void LoadMenu() = 0;
    // A checkpoint_0 is restored at once; else the menu or the level is requested.
    virtual void LoadStateOrMenu() = 0;
    virtual void LoadStateOrLevel(const std::string& levelName) = 0;

    // Starts the engine's Lua script from its text; the chunk is named for its errors.
    virtual void InitLua(const std::string& script, const std::string& chunkName) = 0;
};

} // namespace Zividuz::Engine
