#pragma once
// One graph script file, read, parsed and run on its context when it is made. The entries of
// every run (errors, and the warnings of a successful one) stay for the host's display; no
// error leaves the file.
#include "scripting/graph/GraphSymbols.h"
#include "scripting/graph/ScriptContext.h"

#include "engine/content/IHotReloadable.h"
#include "engine/services/ILevelScript.h"
#include "scene/reader/LevelFiles.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Scripting {

class GameScriptFile final : public Engine::ILevelScript, public Engine::IHotReloadable {
public:
    using Kind = Scene::Reader::LevelFiles::Kind;
    // Makes a fresh context of the file's kind, on the world or engine it was made for.
    using ContextMaker = std::function<std::unique_ptr<ScriptContext>()>;
    // A script file is text a person wrote; anything larger is refused.
    static constexpr std::uintmax_t maxScriptBytes = 4u << 20;

    // name: relative to the kind's folder (Scripts/ or General/) under the root.
    GameScriptFile(ContextMaker makeContext, std::filesystem::path rootDirectory, Kind kind, std::string name,
                   std::optional<GraphSymbols> symbols);

    std::vector<Engine::ScriptErrorInfo> GetErrors() const override { return errors; }
    // The path relative to the root ("Scripts/demo.vgs").
    std::string GetAssetFileName() const override { return fileName; }
    const std::filesystem::path& RootDirectory() const { return rootDirectory; }
    void Update() {}
    // Runs again; a file whose last run failed gets a new context first, so a mended script
    // can be reloaded. A level's file then asks for its level again.
    void Reload() override;
    bool IsLoaded() const override { return isLoaded; }
    // None after a failed run.
    ScriptContext* Context() const { return context.get(); }

private:
    void Reinitialize();
    void Fail(std::string message, std::string stackTrace);

    ContextMaker makeContext;
    std::filesystem::path rootDirectory;
    Kind kind;
    std::string name;
    std::string fileName;
    std::optional<GraphSymbols> symbols;
    std::unique_ptr<ScriptContext> context;
    std::vector<Engine::ScriptErrorInfo> errors;
    bool isLoaded = false;
};

} // namespace Zividuz::Scripting
