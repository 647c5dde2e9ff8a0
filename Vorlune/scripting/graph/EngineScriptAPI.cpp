/*
 * Publishes the functions an engine script may call and passes each call on to the engine's script
 * host. Describe ties script names to member functions, and the registration object instantiates
 * the reflection hook for this class. The bodies are single forwards apart from LoadLuaScript,
 * which resolves the path, checks the size and reads the whole file before the host sees anything.
 * The failures it detects itself leave as EngineException, so a script that can't be loaded never
 * reaches InitLua.
 */
#include "scripting/graph/EngineScriptAPI.h"

#include "engine/errors/EngineException.h"
#include "engine/mods/ModConfig.h"
#include "engine/services/IEngine.h"
#include "engine/services/IEngineScriptHost.h"
#include "scene/LevelException.h"
#include "scene/reader/LevelFiles.h"
#include "VorluneModule.h"

#include "ContentManager.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Zividuz::Scripting {

namespace {

const Reflection::Registration<EngineScriptAPI> registration;

// A Lua source is text a person wrote; anything larger is not one.
constexpr std::uintmax_t maxLuaBytes = 16u << 20;

} // namespace

// The strings are the names scripts call, so changing one breaks the scripts that use it, while a
// C++ method can be renamed freely. TrackSoundLoading is listed although its body is empty: a
// script that calls it still runs, and nothing happens.
void EngineScriptAPI::Describe(Reflection::TypeBuilder<EngineScriptAPI>& type)
{
    type.Name("Zividuz.Scripting.EngineScriptAPI", vorluneModule).Mark<Reflection::ScriptCallable>();
    type.Method("SetTimeScale", &EngineScriptAPI::SetTimeScale);
    type.Method("SetDebugInfo", &EngineScriptAPI::SetDebugInfo);
    type.Method("SetGraphVisible", &EngineScriptAPI::SetGraphVisible);
    type.Method("SetCursor", &EngineScriptAPI::SetCursor);
    type.Method("SetMusicDebugInfo", &EngineScriptAPI::SetMusicDebugInfo);
    type.Method("SetRecordMode", &EngineScriptAPI::SetRecordMode);
    type.Method("SetSaveFileCompression", &EngineScriptAPI::SetSaveFileCompression);
    type.Method("SetSaveFileBinary", &EngineScriptAPI::SetSaveFileBinary);
    type.Method("TrackSoundLoading", &EngineScriptAPI::TrackSoundLoading);
    type.Method("SetNativeResolution", &EngineScriptAPI::SetNativeResolution);
    type.Method("SetMouseCaptureMode", &EngineScriptAPI::SetMouseCaptureMode);
    type.Method("Print", &EngineScriptAPI::Print);
    type.Method("LoadLevel", &EngineScriptAPI::LoadLevel);
    type.Method("LoadLuaScript", &EngineScriptAPI::LoadLuaScript);
    type.Method("EditLevel", &EngineScriptAPI::EditLevel);
    type.Method("Convert3DAnimations", &EngineScriptAPI::Convert3DAnimations);
    type.Method("LoadSandbox", &EngineScriptAPI::LoadSandbox);
    type.Method("LoadMenu", &EngineScriptAPI::LoadMenu);
    type.Method("LoadStateOrMenu", &EngineScriptAPI::LoadStateOrMenu);
    type.Method("LoadStateOrLevel", &EngineScriptAPI::LoadStateOrLevel);
}

// The host is fetched from the engine on every call rather than kept, so these forwards hold no
// reference to it between calls.
void EngineScriptAPI::SetTimeScale(float timeScale) { engine.ScriptHost().SetTimeScale(timeScale); }
void EngineScriptAPI::SetDebugInfo(bool isOn) { engine.ScriptHost().SetDebugInfo(isOn); }
void EngineScriptAPI::SetGraphVisible(bool isOn) { engine.ScriptHost().SetGraphVisible(isOn); }
void EngineScriptAPI::SetCursor(bool isOn) { engine.ScriptHost().SetCursor(isOn); }
void EngineScriptAPI::SetMusicDebugInfo(bool isOn) { engine.ScriptHost().SetMusicDebugInfo(isOn); }
void EngineScriptAPI::SetRecordMode() { engine.ScriptHost().SetRecordMode(); }
void EngineScriptAPI::SetSaveFileCompression(bool isOn) { engine.ScriptHost().SetSaveFileCompression(isOn); }
void EngineScriptAPI::SetSaveFileBinary(bool isOn) { engine.ScriptHost().SetSaveFileBinary(isOn); }
void EngineScriptAPI::SetNativeResolution(bool vSync) { engine.ScriptHost().SetNativeResolution(vSync); }
void EngineScriptAPI::SetMouseCaptureMode(int32_t captureMode) { engine.ScriptHost().SetMouseCaptureMode(captureMode); }
void EngineScriptAPI::Print(std::string text) { engine.ScriptHost().Print(text); }
void EngineScriptAPI::LoadLevel(std::string levelName) { engine.ScriptHost().LoadLevel(levelName); }
void EngineScriptAPI::EditLevel(std::string levelName) { engine.ScriptHost().EditLevel(levelName); }
void EngineScriptAPI::Convert3DAnimations() { engine.ScriptHost().Convert3DAnimations(); }
void EngineScriptAPI::LoadSandbox() { engine.ScriptHost().LoadSandbox(); }
void EngineScriptAPI::LoadMenu() { engine.ScriptHost().LoadMenu(); }
void EngineScriptAPI::LoadStateOrMenu() { engine.ScriptHost().LoadStateOrMenu(); }
void EngineScriptAPI::LoadStateOrLevel(std::string levelName) { engine.ScriptHost().LoadStateOrLevel(levelName); }

void EngineScriptAPI::LoadLuaScript(std::string path)
{
    namespace fs = std::filesystem;
    Scene::Reader::LevelFiles files;
    files.contentRoot = engine.Content().RootDirectory();
    // modRoot is filled in only for a loaded mod; otherwise it keeps its default and the game's
    // own root is the one set here.
    if (engine.CurrentMod().isLoaded)
        files.modRoot = engine.CurrentMod().directory;
    std::optional<fs::path> found;
    // Find reports failure in two ways: it throws LevelException for a name it refuses, and
    // returns an empty optional for a file it can't find. The refusal is rethrown as
    // EngineException with the same words.
    try {
        found = files.Find(path, Scene::Reader::LevelFiles::Kind::GENERAL, "LoadLuaScript");
    } catch (const Scene::LevelException& refused) {
        throw Engine::EngineException(refused.what());
    }
    // Used for the message only, and built on the game's root even when a mod is loaded.
    // Normalising removes dot segments, so "a/../b.lua" is shown as "b.lua" under the General
    // folder.
    const fs::path shown = fs::absolute(Scene::Reader::LevelFiles::BaseOf(files.contentRoot, Scene::Reader::LevelFiles::Kind::GENERAL) / path).lexically_normal();
    if (!found)
        throw Engine::EngineException("Could not find file '" + shown.generic_string() + "'.");
    // The error_code overload reports a failed size query through error instead of throwing, which
    // lets the message below carry the system's reason.
    std::error_code error;
    const std::uintmax_t size = fs::file_size(*found, error);
    // The limit is inclusive: 16777216 bytes pass and 16777217 are refused. It is tested before
    // reading, so an oversized file is never pulled into memory.
    if (error || size > maxLuaBytes)
        throw Engine::EngineException("The Lua script " + found->generic_string() + " can't be read" +
                                      (error ? ": " + error.message() : " (larger than 16 MiB)."));
    // Binary mode hands over the bytes as stored, with no line-end translation.
    std::ifstream in(*found, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Engine::EngineException("The Lua script " + found->generic_string() + " can't be read.");
    // The host gets the path as the script wrote it, not the resolved location.
    engine.ScriptHost().InitLua(text, path);
}

} // namespace Zividuz::Scripting
