#pragma once
// A level script's context: names reach the level's objects and markers before variables.
#include "scripting/graph/ScriptContext.h"

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Scripting {

class GameScriptContext : public ScriptContext {
public:
    explicit GameScriptContext(Engine::GameSystem& game);

    // None while the world has no level.
    Reflection::Value FindObject(std::string_view name) override;
    bool FindMarker(std::string_view name, Framework::Vector2& position) override;
    // The world's level again, by its name, with no overworld state.
    void ReloadLevelForScripts();
    Engine::GameSystem& Game() const { return game; }

private:
    Engine::GameSystem& game;
};

} // namespace Zividuz::Scripting
