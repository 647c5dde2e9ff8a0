#pragma once
// Chooses which script file runs: the running mod's when its folder holds one, else the game's
// "Content"; a mod's file replaces the game's whole.
#include "scripting/graph/EngineScriptAPI.h"
#include "scripting/graph/GameScriptFile.h"
#include "scripting/graph/GraphSymbols.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Zividuz::Engine {
class GameSystem;
class IEngine;
} // namespace Zividuz::Engine

namespace Zividuz::Scripting {

class ScriptEnvironment {
public:
    // Under General/.
    static constexpr std::string_view engineScriptName = "autoexec.vgs";

    explicit ScriptEnvironment(Engine::IEngine& engine) : engine(engine), api(engine) {}

    // "Scripts/" + level + ".vgs", run on a new context of the world.
    std::unique_ptr<GameScriptFile> LoadLevelScript(Engine::GameSystem& game, const std::string& levelName,
                                                    GraphSymbols symbols);
    // The engine script under General/, run on a new engine context, with no symbols.
    std::unique_ptr<GameScriptFile> LoadEngineScript(std::string_view fileName);
    static std::filesystem::path GetScriptFilename(const std::filesystem::path& root, const std::string& fileName)
    {
        return root / fileName;
    }
    EngineScriptAPI& Api() { return api; }

private:
    // The mod's folder when it holds the file (a refused name counts as not there).
    std::filesystem::path ChooseRoot(const std::string& name, GameScriptFile::Kind kind) const;

    Engine::IEngine& engine;
    EngineScriptAPI api;
};

} // namespace Zividuz::Scripting
