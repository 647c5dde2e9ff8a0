// Graph scripts on arbitrary bytes, as mods ship them: the parser either builds a tree or
// raises a script error, and the tree then runs against a context with an empty script
// interface, no level objects and markers under every name of one letter, ending in a
// script error or cleanly; nothing else may come out of either.
#include "scripting/graph/GraphException.h"
#include "scripting/graph/GraphParser.h"
#include "scripting/graph/GraphRuntimeError.h"
#include "scripting/graph/IScriptContext.h"
#include "scripting/graph/StringCharacterReader.h"

#include "engine/errors/EngineException.h"

#include "ReflectionError.h"
#include "VorluneModule.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace {

using namespace Zividuz::Scripting;

struct EmptyApi {
    static void Describe(Reflection::TypeBuilder<EmptyApi>& type) { type.Name("Fuzz.EmptyApi", Zividuz::vorluneModule); }
};

class Context : public IScriptContext {
public:
    Reflection::Value API() override { return Reflection::Value::Ref(api); }
    Reflection::Value FindObject(std::string_view) override { return {}; }
    bool FindMarker(std::string_view name, Framework::Vector2& position) override
    {
        position = {static_cast<float>(name.size()), 1.0f};
        return name.size() == 1;
    }
    std::shared_ptr<GraphTree::ValueNode> FindVariable(std::string_view name, ScriptPosition position) override
    {
        const auto found = variables.find(std::string(name));
        if (found == variables.end())
            throw GraphRuntimeError(position, "Variable not found: " + std::string(name) + ".");
        return found->second;
    }
    void SetVariable(std::string_view name, std::shared_ptr<GraphTree::ValueNode> value) override
    {
        variables[std::string(name)] = std::move(value);
    }
    std::optional<int32_t> RegisterConnection(const Zividuz::Gameplay::Logic::CircuitNode*,
                                              const Zividuz::Gameplay::Logic::CircuitNode*, ScriptPosition) override
    {
        return std::nullopt;
    }
    std::vector<GraphWarning>& Warnings() override { return warnings; }

    EmptyApi api;
    std::map<std::string, std::shared_ptr<GraphTree::ValueNode>> variables;
    std::vector<GraphWarning> warnings;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    static GraphParser parser;
    StringCharacterReader reader(text);
    const GraphSymbols symbols{"RELEASE", "LIGHT_WORLD"};
    try {
        GraphTree tree = parser.Parse(reader, &symbols);
        if (tree.Root().Position().line != 1 || parser.Position().line < 1)
            __builtin_trap();
        Context context;
        try {
            tree.Execute(context);
        } catch (const GraphException&) {
        } catch (const Reflection::ReflectionError&) {
        } catch (const Zividuz::Engine::EngineException&) {
        }
    } catch (const GraphException& e) {
        if (e.ErrorPosition().line < 1 || std::string_view(e.what()).substr(0, 9) != "Error at ")
            __builtin_trap();
    }
    return 0;
}
