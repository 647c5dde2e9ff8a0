#pragma once
// The engine script's context: no level, so no objects or markers; names are variables.
#include "scripting/graph/ScriptContext.h"

namespace Zividuz::Scripting {

class EngineScriptContext : public ScriptContext {
public:
    explicit EngineScriptContext(Engine::IEngine& engine) : ScriptContext(std::make_unique<EngineScriptAPI>(engine)) {}

    Reflection::Value FindObject(std::string_view) override { return {}; }
    bool FindMarker(std::string_view, Framework::Vector2& position) override
    {
        position = Framework::Vector2(0, 0);
        return false;
    }
};

} // namespace Zividuz::Scripting
