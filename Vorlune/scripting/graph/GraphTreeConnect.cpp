// Connections between circuit nodes and camera sweeps of the tree.
#include "scripting/graph/GraphTree.h"

#include "scripting/graph/GraphRuntimeError.h"
#include "scripting/graph/IScriptContext.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"

#include "engine/camera/CameraSweep.h"
#include "engine/camera/CameraSweepEvent.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"

#include "FrameworkTypes.h"

namespace Zividuz::Scripting {

namespace {

using Gameplay::Logic::CircuitNode;
using Reflection::Value;

// The registry walks from the held run-time type to T, and the cast back from void* relies on
// UpcastTo having returned an address for T. A value that is no object, or one of an unrelated
// type, gives null, so a caller can go on to try the next type.
template <class T>
T* HeldAs(const Value& held)
{
    if (!held.IsObject())
        return nullptr;
    return static_cast<T*>(held.GetType()->UpcastTo(held.Object(), Reflection::TypeOf<T>()));
}

// The node an element stands for: a compound's output (as source) or input (as destination),
// a circuit object's own node (which it may lack), or the circuit node itself.
CircuitNode* NodeOf(const GraphTree::ValueNode& element, bool asSource, ScriptPosition position)
{
    const Value held = element.BoxedValue();
    if (auto* compound = HeldAs<Gameplay::Logic::Nodes::Compounds::Compound>(held))
        return asSource ? compound->Output : compound->Input;
    if (auto* object = HeldAs<Engine::GameObject>(held); object != nullptr && object->Is(Engine::Interface::CIRCUIT_OBJECT))
        return object->get_CircuitNode();
    // Anything else must be a circuit node: GetValueAs raises a type error at the connection's
    // position instead of returning null, so a script that links a plain number stops here.
    return element.GetValueAs<CircuitNode>(position);
}

} // namespace

std::shared_ptr<GraphTree::Node> GraphTree::Connect::Execute(IScriptContext& context) { return Execute(context, true); }

// Recursion along the chain: each link resolves its own element, lets the tail run, then connects
// itself to the value the tail returned. In A -> B -> C the elements resolve in the order A, B, C,
// but B is connected to C first and A to B afterwards. Each level returns its own element and not
// the tail's, because the link to its left needs that neighbour as its destination.
std::shared_ptr<GraphTree::ValueNode> GraphTree::Connect::Execute(IScriptContext& context, bool allowForSweep)
{
    std::shared_ptr<ValueNode> value = nodeFetch->ResolveValueNode(context);
    if (tail == nullptr)
        return value;
    // The tail runs with false, so a Sweep counts as the start of a camera sweep at the head of a
    // chain and as an ordinary circuit node further along.
    if (allowForSweep) {
        const Value held = value->BoxedValue();
        if (held.IsObject() && held.GetType() == Reflection::TypeOf<Gameplay::Logic::Nodes::Sweep>()) {
            tail->ExecuteForCameraSweep(context, *static_cast<Gameplay::Logic::Nodes::Sweep*>(held.Object()));
            return value;
        }
    }
    const std::shared_ptr<ValueNode> next = tail->Execute(context, false);
    CircuitNode* source = NodeOf(*value, true, position);
    CircuitNode* destination = NodeOf(*next, false, position);
    // A circuit object without a node connects nothing, on either side; ConnectTo is never
    // handed none (it would log an error line).
    if (source == nullptr || destination == nullptr)
        return value;
    // A repeated pair adds a warning naming the earlier line, and the call to ConnectTo below
    // still happens.
    if (const std::optional<int32_t> earlier = context.RegisterConnection(source, destination, position))
        context.Warnings().emplace_back(position, "Nodes are already connected at line: " + std::to_string(*earlier));
    source->ConnectTo(destination, -1);
    return value;
}

// Walks the links in a loop, without the recursion of Execute, and makes no circuit connections.
// Each link is checked just before it is queued, so an error at the third link leaves the first
// two on the sweep.
void GraphTree::Connect::ExecuteForCameraSweep(IScriptContext& context, Gameplay::Logic::Nodes::Sweep& targetSweep)
{
    for (Connect* link = this; link != nullptr; link = link->tail.get()) {
        const std::shared_ptr<ValueNode> element = link->nodeFetch->ResolveValueNode(context);
        const auto tuple = std::dynamic_pointer_cast<CameraSweepTupleNode>(element);
        if (tuple == nullptr)
            throw GraphRuntimeError(link->position, "One of the camera sweep's links resolved to an unexpected type: '" +
                                                        element->FullKindName() + "'.");
        Engine::CameraSweep* sweep = targetSweep.CameraSweep();
        const Value held = tuple->target->BoxedValue();
        const float duration = tuple->duration->Float();
        auto* object = HeldAs<Engine::GameObject>(held);
        if (sweep != nullptr && object != nullptr && object->Is(Engine::Interface::FOLLOWABLE))
            sweep->SweepTo(object, duration);
        else if (sweep != nullptr && held.IsObject() && held.GetType() == Reflection::TypeOf<Engine::CameraSweepEvent>())
            sweep->SweepNotify(static_cast<Engine::CameraSweepEvent*>(held.Object()), duration);
        else if (sweep != nullptr && held.IsObject() && held.GetType() == Reflection::TypeOf<Framework::Vector2>())
            sweep->SweepTo(*static_cast<const Framework::Vector2*>(held.Object()), duration);
        else
            throw GraphRuntimeError(link->position, "Camera sweep requires: Vector2, CameraSweepEvenr, or IFollowable.");
    }
}

} // namespace Zividuz::Scripting
