/*
 * Stores variables by name and connections by their ordered pair of ends. No method here removes
 * an entry, so scripts that run later on the same context still find what earlier ones left.
 */
#include "scripting/graph/ScriptContext.h"

#include "scripting/graph/GraphRuntimeError.h"

namespace Zividuz::Scripting {

Reflection::Value ScriptContext::API()
{
    return api ? Reflection::Value::Ref(*api) : Reflection::Value();
}

std::shared_ptr<GraphTree::ValueNode> ScriptContext::FindVariable(std::string_view name, ScriptPosition position)
{
    const auto found = variables.find(std::string(name));
    if (found == variables.end())
        throw GraphRuntimeError(position, "Variable not found: " + std::string(name) + ".");
    return found->second;
}

void ScriptContext::SetVariable(std::string_view name, std::shared_ptr<GraphTree::ValueNode> value)
{
    variables[std::string(name)] = std::move(value);
}

void ScriptContext::SetVariable(std::string_view name, Reflection::Value object)
{
    SetVariable(name, std::make_shared<GraphTree::ObjectNode>(std::move(object)));
}

std::optional<int32_t> ScriptContext::RegisterConnection(const Gameplay::Logic::CircuitNode* source,
                                                         const Gameplay::Logic::CircuitNode* destination,
                                                         ScriptPosition position)
{
    const auto [at, added] = connections.try_emplace({source, destination}, CircuitNodeConnection{source, destination, position});
    if (added)
        return std::nullopt;
    return at->second.position.line;
}

} // namespace Zividuz::Scripting
