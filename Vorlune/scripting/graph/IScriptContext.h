#pragma once
// What a graph tree runs against: the script interface, the level's objects and markers, the
// script's variables and the register of the connections it made.
#include "scripting/graph/GraphTree.h"
#include "scripting/graph/GraphWarning.h"
#include "scripting/graph/ScriptPosition.h"

#include "Reflection.h"
#include "Vector2.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace Zividuz::Gameplay::Logic {
class CircuitNode;
}

namespace Zividuz::Scripting {

class IScriptContext {
public:
    virtual ~IScriptContext() = default;

    // The script interface object (borrowed, with its run-time type).
    virtual Reflection::Value API() = 0;
    // A level object of that name (borrowed, with its run-time type), or no value.
    virtual Reflection::Value FindObject(std::string_view name) = 0;
    virtual bool FindMarker(std::string_view name, Framework::Vector2& position) = 0;
    // Raises "Variable not found: {0}." at position for an unknown name.
    virtual std::shared_ptr<GraphTree::ValueNode> FindVariable(std::string_view name, ScriptPosition position) = 0;
    virtual void SetVariable(std::string_view name, std::shared_ptr<GraphTree::ValueNode> value) = 0;
    // Notes that the script connected source to destination at position; the line of an
    // earlier registration of the same pair, if there was one.
    virtual std::optional<int32_t> RegisterConnection(const Gameplay::Logic::CircuitNode* source,
                                                      const Gameplay::Logic::CircuitNode* destination,
                                                      ScriptPosition position) = 0;
    virtual std::vector<GraphWarning>& Warnings() = 0;
};

} // namespace Zividuz::Scripting
