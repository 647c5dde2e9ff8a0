/*
 * Builds script files from a root folder, a name and a factory for the context they run on. The
 * root is settled first; the context is made when the factory is called. The factories refer to
 * the game or the engine, which must therefore still exist at that moment.
 */
#include "scripting/graph/ScriptEnvironment.h"

#include "scripting/graph/EngineScriptContext.h"
#include "scripting/graph/GameScriptContext.h"

#include "engine/mods/ModConfig.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "scene/LevelException.h"

#include "ContentManager.h"

namespace Zividuz::Scripting {

namespace fs = std::filesystem;

fs::path ScriptEnvironment::ChooseRoot(const std::string& name, GameScriptFile::Kind kind) const
{
    const fs::path content = engine.Content().RootDirectory();
    const Engine::ModConfig& mod = engine.CurrentMod();
    if (!mod.isLoaded)
        return content;
    // A LevelException ends the same way as a file that is not found: the game's own content is
    // used and the load goes on.
    try {
        Scene::Reader::LevelFiles modFiles;
        modFiles.contentRoot = mod.directory;
        if (modFiles.Find(name, kind, "a script"))
            return mod.directory;
    } catch (const Scene::LevelException&) {
    }
    return content;
}

std::unique_ptr<GameScriptFile> ScriptEnvironment::LoadLevelScript(Engine::GameSystem& game, const std::string& levelName,
                                                                   GraphSymbols symbols)
{
    const std::string name = levelName + ".vgs";
    return std::make_unique<GameScriptFile>([&game] { return std::make_unique<GameScriptContext>(game); },
                                            ChooseRoot(name, GameScriptFile::Kind::SCRIPT), GameScriptFile::Kind::SCRIPT,
                                            name, std::move(symbols));
}

std::unique_ptr<GameScriptFile> ScriptEnvironment::LoadEngineScript(std::string_view fileName)
{
    const std::string name(fileName);
    // Capturing this local instead of `this` ties the factory to the engine alone, so it still
    // works after the ScriptEnvironment is gone.
    Engine::IEngine& host = engine;
    return std::make_unique<GameScriptFile>([&host] { return std::make_unique<EngineScriptContext>(host); },
                                            ChooseRoot(name, GameScriptFile::Kind::GENERAL), GameScriptFile::Kind::GENERAL,
                                            name, std::nullopt);
}

} // namespace Zividuz::Scripting
