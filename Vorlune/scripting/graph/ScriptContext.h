#pragma once
// What both kinds of script run against: the script interface it owns, the variables, the
// register of the connections its scripts made and the warnings of the current run.
#include "scripting/graph/EngineScriptAPI.h"
#include "scripting/graph/IScriptContext.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>

namespace Zividuz::Scripting {

class ScriptContext : public IScriptContext {
public:
    struct CircuitNodeConnection {
        const Gameplay::Logic::CircuitNode* nodeA = nullptr;
        const Gameplay::Logic::CircuitNode* nodeB = nullptr;
        ScriptPosition position;
    };

    Reflection::Value API() override;
    EngineScriptAPI* Api() const { return api.get(); }
    std::shared_ptr<GraphTree::ValueNode> FindVariable(std::string_view name, ScriptPosition position) override;
    void SetVariable(std::string_view name, std::shared_ptr<GraphTree::ValueNode> value) override;
    // The object (borrowed) wrapped in a new object node.
    void SetVariable(std::string_view name, Reflection::Value object);
    std::optional<int32_t> RegisterConnection(const Gameplay::Logic::CircuitNode* source,
                                              const Gameplay::Logic::CircuitNode* destination,
                                              ScriptPosition position) override;
    std::vector<GraphWarning>& Warnings() override { return warnings; }
    size_t ConnectionCount() const { return connections.size(); }

protected:
    explicit ScriptContext(std::unique_ptr<EngineScriptAPI> api) : api(std::move(api)) {}

private:
    std::unique_ptr<EngineScriptAPI> api;
    // Pairs by identity, order significant.
    std::map<std::pair<const void*, const void*>, CircuitNodeConnection> connections;
    std::vector<GraphWarning> warnings;
    std::unordered_map<std::string, std::shared_ptr<GraphTree::ValueNode>> variables;
};

} // namespace Zividuz::Scripting
