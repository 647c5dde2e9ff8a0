// Property, field and method access of the tree's nodes.
#include "scripting/graph/GraphTree.h"

#include "scripting/graph/GraphRuntimeError.h"
#include "scripting/graph/IScriptContext.h"
#include "scripting/graph/ScriptMembers.h"

namespace Zividuz::Scripting {

namespace {

using Reflection::Value;

// Static members need no object; an instance member needs an object held.
bool Reachable(const Value& held, bool isStatic) { return isStatic || held.IsObject(); }

// Arguments play no part in choosing between methods of the same name, so two matches are an error
// even when their parameter counts differ.
[[noreturn]] void ThrowAmbiguous(ScriptPosition position, std::string_view typeName, std::string_view name)
{
    throw GraphRuntimeError(position, "Ambiguous match: more than one method '" + std::string(name) +
                                          "' in an object of type '" + std::string(typeName) + "'.");
}

} // namespace

// A failed read (a throwing getter, no value, a value that does not convert) is "not gettable".
std::shared_ptr<GraphTree::Node> GraphTree::PropertyAccess::Execute(IScriptContext& context)
{
    // The owner stays in a local for the whole read because held is a view into it; letting the
    // node go earlier could leave the object pointer dangling.
    const std::shared_ptr<ValueNode> owner = target->ResolveValueNode(context);
    const Value held = owner->BoxedValue();
    const Reflection::Member* member = ScriptMembers::FindMember(held.GetType(), propertyName);
    if (member == nullptr)
        throw GraphRuntimeError::CreatePropertyNotFound(position, owner->HeldTypeName(), propertyName);
    try {
        if (!Reachable(held, member->IsStatic()))
            throw GraphRuntimeError::CreatePropertyIsNotGettable(position, owner->HeldTypeName(), propertyName);
        Value read = member->Get(member->IsStatic() ? nullptr : held.Object());
        // An empty read has to be caught here, since ConvertTypeToScript would turn it into NULL
        // and the script could not tell it from a member that really holds NULL.
        if (!read)
            throw GraphRuntimeError::CreatePropertyIsNotGettable(position, owner->HeldTypeName(), propertyName);
        // A borrowed text or object may live in the owner only: the node keeps its own copy of text.
        return ConvertTypeToScript(read.IsText() ? Value::Text(std::string(read.TextValue())) : std::move(read), position);
    } catch (const GraphRuntimeError&) {
        // Errors that already carry a script position, including the two thrown inside the try,
        // pass through unchanged; the handler below rewords the other exceptions.
        throw;
    } catch (const std::exception&) {
        throw GraphRuntimeError::CreatePropertyIsNotGettable(position, owner->HeldTypeName(), propertyName);
    }
}

// Resolves the target itself and does not go through Execute, so assigning to a property never
// calls its getter. The value arrives already resolved.
void GraphTree::PropertyAccess::SetValue(IScriptContext& context, const ValueNode& value)
{
    const std::shared_ptr<ValueNode> owner = target->ResolveValueNode(context);
    const Value held = owner->BoxedValue();
    const Reflection::Member* member = ScriptMembers::FindMember(held.GetType(), propertyName);
    if (member == nullptr)
        throw GraphRuntimeError::CreatePropertyNotFound(position, owner->HeldTypeName(), propertyName);
    // The order matters: access is asked for once a setter is known to exist. A setter that is not
    // public counts as none, and an instance member also needs an object to be set on.
    if (!member->HasSetter() || member->SetterAccess() != Reflection::Access::Public ||
        !Reachable(held, member->IsStatic()))
        throw GraphRuntimeError::CreatePropertyIsNotSettable(position, owner->HeldTypeName(), propertyName);
    // Conversion shares the try with the setter, so a value of the wrong type is reported as a
    // property that is not settable, at this node's position.
    try {
        Value converted = ConvertScriptToType(value, member->DeclaredType());
        member->Set(member->IsStatic() ? nullptr : held.Object(), std::move(converted));
    } catch (const std::exception&) {
        throw GraphRuntimeError::CreatePropertyIsNotSettable(position, owner->HeldTypeName(), propertyName);
    }
}

// One method of the name; failing that, a property or field that holds a callable.
std::shared_ptr<GraphTree::Node> GraphTree::Invocation::Execute(IScriptContext& context)
{
    // The target is resolved before any argument, and the method is found and checked before
    // PrepareArguments runs. A call to an unknown method therefore fails without the effects its
    // arguments would have had.
    const std::shared_ptr<ValueNode> owner = target->ResolveValueNode(context);
    const Value held = owner->BoxedValue();
    const std::vector<const Reflection::Method*> methods = ScriptMembers::FindMethods(held.GetType(), methodName);
    if (methods.size() > 1)
        ThrowAmbiguous(position, owner->HeldTypeName(), methodName);
    if (methods.size() == 1) {
        const Reflection::Method& method = *methods.front();
        if (!Reachable(held, method.IsStatic()))
            throw GraphRuntimeError::CreateMethodNotFound(position, owner->HeldTypeName(), methodName);
        PrepareArguments(context, method.Parameters(), arguments, rawArguments);
        return Invoke(method.IsStatic() ? nullptr : held.Object(), method, rawArguments, position);
    }
    const Reflection::Member* member = ScriptMembers::FindMember(held.GetType(), methodName);
    Reflection::BoundCall call;
    if (member != nullptr && Reachable(held, member->IsStatic())) {
        try {
            call = Reflection::BoundCall::Of(*member, member->IsStatic() ? nullptr : held.Object());
        } catch (const std::exception&) {
            // A member that cannot be bound leaves the call empty, which joins the path of a
            // missing member and ends in the same method-not-found error.
            call = {};
        }
    }
    if (!call)
        throw GraphRuntimeError::CreateMethodNotFound(position, owner->HeldTypeName(), methodName);
    PrepareArguments(context, call.function->Parameters(), arguments, rawArguments);
    return Invoke(call.target.Object(), *call.function, rawArguments, position);
}

GraphTree::TargetlessInvocation::TargetlessInvocation(ScriptPosition position, std::shared_ptr<IdentifierNode> identifier,
                                                      std::vector<std::shared_ptr<ResolvableToValueNode>> arguments)
    : ResolvableToValueNode(position), identifier(std::move(identifier)), arguments(std::move(arguments)),
      rawArguments(this->arguments.size())
{
}

// Looks the name up in the API object's type on the first run and reuses the method and its
// parameter types afterwards. Later contexts must therefore supply an API of the same type as the
// first one.
std::shared_ptr<GraphTree::Node> GraphTree::TargetlessInvocation::Execute(IScriptContext& context)
{
    const Value api = context.API();
    const std::string& name = identifier->identifier;
    if (cachedMethod == nullptr) {
        const std::vector<const Reflection::Method*> methods = ScriptMembers::FindMethods(api.GetType(), name);
        if (methods.empty())
            throw GraphRuntimeError(position, "Can't find the method '" + name + "' in the API provided.");
        if (methods.size() > 1)
            ThrowAmbiguous(position, api.GetType()->Name(), name);
        // Stored after both checks, so a failed lookup leaves the cache null and the next run
        // searches again.
        cachedMethod = methods.front();
        parameters = cachedMethod->Parameters();
    }
    Invocation::PrepareArguments(context, parameters, arguments, rawArguments);
    return Invocation::Invoke(api.IsObject() ? api.Object() : nullptr, *cachedMethod, rawArguments, position);
}

// Requires rawArguments to be as long as arguments, which the constructors of both invocation
// nodes ensure. With three arguments and two parameters, slots 0 and 1 are filled, the third
// argument is never resolved and its slot stays empty; the vector still has three entries, so the
// registry sees the wrong count.
void GraphTree::Invocation::PrepareArguments(IScriptContext& context, const std::vector<const Reflection::Type*>& parameters,
                                             const std::vector<std::shared_ptr<ResolvableToValueNode>>& arguments,
                                             std::vector<Value>& rawArguments)
{
    // Values may remain from a run that threw before Invoke could clear them; emptying every slot
    // first keeps them out of this call.
    for (Value& raw : rawArguments)
        raw = Value();
    const size_t count = std::min(arguments.size(), parameters.size());
    for (size_t i = 0; i < count; ++i) {
        const std::shared_ptr<ValueNode> argument = arguments[i]->ResolveValueNode(context);
        rawArguments[i] = ConvertScriptToType(*argument, parameters[i]);
        // Text viewed from a node that may go away is copied.
        if (rawArguments[i].IsText() && !rawArguments[i].IsOwnedText())
            rawArguments[i] = Value::Text(std::string(rawArguments[i].TextValue()));
    }
}

// Expects rawArguments as PrepareArguments left them and empties the slots after a successful
// call, so the tree does not hold on to argument values between runs. The vector keeps its length
// for the next run.
std::shared_ptr<GraphTree::ValueNode> GraphTree::Invocation::Invoke(void* object, const Reflection::Method& method,
                                                                    std::vector<Value>& rawArguments,
                                                                    ScriptPosition position)
{
    Value result = method.Invoke(object, rawArguments);
    for (Value& raw : rawArguments)
        raw = Value();
    return ConvertTypeToScript(std::move(result), position);
}

} // namespace Zividuz::Scripting
