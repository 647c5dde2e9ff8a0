#pragma once
// The functions of the engine script: every public method is called by its exact name without a
// target. Each one hands its work to what the host already does (IEngineScriptHost); none keeps
// state of its own.
#include "Reflection.h"

#include <string>

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Scripting {

class EngineScriptAPI {
public:
    explicit EngineScriptAPI(Engine::IEngine& engine) : engine(engine) {}
    virtual ~EngineScriptAPI() = default;

    void SetTimeScale(float timeScale);
    void SetDebugInfo(bool isOn);
    void SetGraphVisible(bool isOn);
    void SetCursor(bool isOn);
    void SetMusicDebugInfo(bool isOn);
    void SetRecordMode();
    void SetSaveFileCompression(bool isOn);
    void SetSaveFileBinary(bool isOn);
    void TrackSoundLoading() {}
    void SetNativeResolution(bool vSync);
    void SetMouseCaptureMode(int32_t captureMode);
    void Print(std::string text);
    void LoadLevel(std::string levelName);
    // Reads the engine's Lua script from the mod's "General" folder when it is there, else from
    // the game's, and starts it; a name that leaves the folder or is found in neither fails.
    void LoadLuaScript(std::string path);
    void EditLevel(std::string levelName);
    void Convert3DAnimations();
    void LoadSandbox();
    void LoadMenu();
    void LoadStateOrMenu();
    void LoadStateOrLevel(std::string levelName);

    Engine::IEngine& Engine() const { return engine; }

    static void Describe(Reflection::TypeBuilder<EngineScriptAPI>& type);

private:
    Engine::IEngine& engine;
};

} // namespace Zividuz::Scripting
