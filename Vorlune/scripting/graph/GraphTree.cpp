/*
 * Runs a parsed script tree and converts values between the script's nodes and the reflected types
 * of the engine. Executing the tree runs its root, whose lines execute in order; nodes that need
 * an operand resolve it to a value node first. Script values are text, 32-bit integers, singles or
 * held objects, and the two Convert functions carry them across the boundary. A null is a marker
 * object inside the script and an empty Value outside it.
 */
#include "scripting/graph/GraphTree.h"

#include "scripting/graph/GraphRuntimeError.h"
#include "scripting/graph/GraphTypes.h"
#include "scripting/graph/IScriptContext.h"
#include "scripting/graph/Null.h"

#include "engine/errors/ArgumentException.h"
#include "engine/text/InvariantFloatText.h"

#include "FrameworkTypes.h"
#include "NumericCast.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace Zividuz::Scripting {

namespace {

using Reflection::Type;
using Reflection::TypeCode;
using Reflection::Value;

// Throws an argument exception, not a GraphRuntimeError, so the handler in Lines::Execute doesn't
// add a line to it.
[[noreturn]] void ThrowOutOfRange(const std::string& value, std::string_view typeName)
{
    throw Engine::ArgumentOutOfRangeException("value", "Value " + value + " is outside the range of " +
                                                           std::string(typeName) + ".");
}

// The result is a view into the argument and lives no longer than that text.
std::string_view Trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // All-white text has to leave here, since substr throws when its start is npos. For "  7 " the
    // first and last hits are both 2, giving length 1.
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

GraphTree::GraphTree(std::shared_ptr<Lines> root) : root(std::move(root)) { RegisterGraphTypes(); }

void GraphTree::Execute(IScriptContext& context)
{
    // Warnings are dropped at the start, not the end, so those of the last run stay readable even
    // if it threw.
    context.Warnings().clear();
    root->Execute(context);
}

Value GraphTree::NullValue()
{
    // Static, so it can be called before a tree exists; the types are therefore registered here as
    // well as in the constructor.
    RegisterGraphTypes();
    return Value::Borrow(Reflection::TypeOf<Null>(), &Null::Instance());
}

bool GraphTree::IsNull(const Value& value) { return value.GetType() == Reflection::TypeOf<Null>(); }

// Integers arrive as 32-bit values and are range-checked into the target's width; a float is
// a single; anything else goes as it is held.
Value GraphTree::ConvertScriptToType(const ValueNode& value, const Type* parameterType)
{
    // With no known type, or an enum, the value goes as held, without the integer conversion
    // below. The null marker becomes an empty Value, as in the default case.
    if (parameterType == nullptr || parameterType->IsEnum())
        return IsNull(value.BoxedValue()) ? Value() : value.BoxedValue();
    switch (parameterType->Code()) {
    case TypeCode::String:
        return Value::Text(value.String());
    case TypeCode::SByte:
    case TypeCode::Byte:
    case TypeCode::Int16:
    case TypeCode::UInt16:
    case TypeCode::Int32:
    case TypeCode::UInt32:
    case TypeCode::Int64:
    case TypeCode::UInt64: {
        const int32_t number = value.Int();
        // Stays true for Int32 and Int64, which hold every 32-bit value. 300 fits Int16 but throws
        // for Byte, and -1 throws for all unsigned types.
        bool fits = true;
        switch (parameterType->Code()) {
        case TypeCode::SByte: fits = std::in_range<int8_t>(number); break;
        case TypeCode::Byte: fits = std::in_range<uint8_t>(number); break;
        case TypeCode::Int16: fits = std::in_range<int16_t>(number); break;
        case TypeCode::UInt16: fits = std::in_range<uint16_t>(number); break;
        case TypeCode::UInt32:
        case TypeCode::UInt64: fits = number >= 0; break;
        default: break;
        }
        if (!fits)
            ThrowOutOfRange(std::to_string(number), parameterType->Name());
        if (Reflection::IsSignedIntegerCode(parameterType->Code()))
            return Value::Integer(parameterType, number);
        // Negative numbers were refused above, so the cast can't wrap.
        return Value::Unsigned(parameterType, static_cast<uint64_t>(number));
    }
    case TypeCode::Single:
        return Value::From(value.Float());
    case TypeCode::Double:
        return Value::From(static_cast<double>(value.Float()));
    case TypeCode::Boolean:
        return Value::From(value.Int() != 0);
    default: {
        Value boxed = value.BoxedValue();
        return IsNull(boxed) ? Value() : std::move(boxed);
    }
    }
}

std::shared_ptr<GraphTree::ValueNode> GraphTree::ConvertTypeToScript(Value&& object, ScriptPosition position)
{
    (void)position;
    // The reverse of the conversion above: an empty Value turns into the null marker, so the
    // script gets a node in either case.
    if (!object)
        return std::make_shared<ObjectNode>(NullValue());
    if (object.IsText())
        return std::make_shared<StringNode>(object.TakeText());
    const Type* type = object.GetType();
    if (type->IsEnum())
        return std::make_shared<ObjectNode>(std::move(object));
    switch (type->Code()) {
    // Booleans travel as integers: true becomes 1, and any non-zero number converts back to true.
    case TypeCode::Boolean:
        return std::make_shared<IntNode>(object.Bool() ? 1 : 0);
    case TypeCode::SByte:
    case TypeCode::Int16:
    case TypeCode::Int32:
    case TypeCode::Int64:
        // A 64-bit result too large for the script's integer, such as 3000000000, throws instead
        // of being cut to 32 bits.
        if (!std::in_range<int32_t>(object.Int()))
            ThrowOutOfRange(std::to_string(object.Int()), "Int32");
        return std::make_shared<IntNode>(static_cast<int32_t>(object.Int()));
    case TypeCode::Byte:
    case TypeCode::UInt16:
    case TypeCode::UInt32:
    case TypeCode::UInt64:
        if (!std::in_range<int32_t>(object.UInt()))
            ThrowOutOfRange(std::to_string(object.UInt()), "Int32");
        return std::make_shared<IntNode>(static_cast<int32_t>(object.UInt()));
    case TypeCode::Single:
        return std::make_shared<FloatNode>(object.Float());
    case TypeCode::Double:
        // Narrowed to a single, so digits beyond that precision are lost.
        return std::make_shared<FloatNode>(static_cast<float>(object.Double()));
    default:
        return std::make_shared<ObjectNode>(std::move(object));
    }
}

// ---------------------------------------------------------------- nodes

std::shared_ptr<GraphTree::Node> GraphTree::Lines::Execute(IScriptContext& context)
{
    for (const auto& line : lines) {
        try {
            line->Execute(context);
        } catch (const GraphRuntimeError& e) {
            // Raised by a value made at run time, which has no line: the instruction's.
            if (e.ErrorPosition().line != ScriptPosition::unknownLine)
                throw;
            throw GraphRuntimeError(line->Position(), e.Text());
        }
    }
    // Needs the node to be owned by a shared_ptr already; otherwise shared_from_this throws.
    return shared_from_this();
}

std::shared_ptr<GraphTree::ValueNode> GraphTree::ResolvableToValueNode::ResolveValueNode(IScriptContext& context)
{
    // The cast gives null both for a null result and for a node that isn't a value; either raises
    // the error at this node's own position.
    auto value = std::dynamic_pointer_cast<ValueNode>(Execute(context));
    if (value == nullptr)
        throw GraphRuntimeError::CreateUnresolvableToValue(position);
    return value;
}

std::shared_ptr<GraphTree::Node> GraphTree::Assignment::Execute(IScriptContext& context)
{
    // The source is resolved before the target is touched, so a failing source leaves the old
    // value in place. A variable shares this very node with the returned result.
    std::shared_ptr<ValueNode> value = source->ResolveValueNode(context);
    if (auto* property = dynamic_cast<PropertyAccess*>(target.get()))
        property->SetValue(context, *value);
    else if (auto* identifier = dynamic_cast<IdentifierNode*>(target.get()))
        context.SetVariable(identifier->identifier, value);
    return value;
}

std::shared_ptr<GraphTree::Node> GraphTree::CameraSweepNode::Execute(IScriptContext& context)
{
    // Target first, then duration; both are resolved on each execution, so the tuple holds
    // finished values rather than expressions.
    auto resolvedTarget = target->ResolveValueNode(context);
    auto resolvedDuration = duration->ResolveValueNode(context);
    return std::make_shared<CameraSweepTupleNode>(std::move(resolvedTarget), std::move(resolvedDuration));
}

// A marker's position wins over an object of the same name, and both over a variable.
std::shared_ptr<GraphTree::Node> GraphTree::IdentifierNode::Execute(IScriptContext& context)
{
    // Variables are asked last: after an assignment to a name that is also an object or marker,
    // reading the name still gives that object or position.
    Value found = context.FindObject(identifier);
    Framework::Vector2 marker;
    if (context.FindMarker(identifier, marker))
        found = Value::Box(marker);
    if (found)
        return std::make_shared<ObjectNode>(std::move(found));
    return context.FindVariable(identifier, position);
}

// ---------------------------------------------------------------- value nodes

void GraphTree::ValueNode::ThrowExpected(const Type* expected, ScriptPosition at) const
{
    throw GraphRuntimeError::CreateExpectedType(at, expected->Name(), HeldTypeName());
}

namespace {

// What a primitive node gives for a text, Int32 or Single request.
template <class N>
Value PrimitiveValue(const N& node, const Type* expectedType)
{
    // Types are compared by descriptor address. An empty result tells the GetValue callers that
    // the type isn't offered, and they throw.
    if (expectedType == Reflection::TypeOf<std::string>())
        return Value::Text(node.String());
    if (expectedType == Reflection::TypeOf<int32_t>())
        return Value::From(node.Int());
    if (expectedType == Reflection::TypeOf<float>())
        return Value::From(node.Float());
    return {};
}

} // namespace

Value GraphTree::StringNode::GetValue(const Type* expectedType, ScriptPosition at) const
{
    Value v = PrimitiveValue(*this, expectedType);
    if (!v)
        ThrowExpected(expectedType, at);
    return v;
}

// Text that isn't wholly an integer gives 0, not an error: " +42 " reads as 42, while "12abc",
// "4.5" and "5000000000" give 0. from_chars takes neither leading blanks nor a plus sign, so both
// are removed first.
int32_t GraphTree::StringNode::Int() const
{
    std::string_view text = Trimmed(value);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    int32_t number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return 0;
    return number;
}

// Commas are dropped as group separators, so "1,234.5" reads as 1234.5. Unreadable text gives NaN,
// where Int gives 0.
float GraphTree::StringNode::Float() const
{
    std::string digits;
    for (char c : Trimmed(value))
        if (c != ',')
            digits += c;
    // A view into digits, which must stay alive and unchanged until parsing is done.
    std::string_view text = digits;
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    float number = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || result.ec != std::errc() || result.ptr != text.data() + text.size())
        return std::numeric_limits<float>::quiet_NaN();
    return number;
}

Value GraphTree::IntNode::GetValue(const Type* expectedType, ScriptPosition at) const
{
    Value v = PrimitiveValue(*this, expectedType);
    if (!v)
        ThrowExpected(expectedType, at);
    return v;
}

Value GraphTree::FloatNode::GetValue(const Type* expectedType, ScriptPosition at) const
{
    Value v = PrimitiveValue(*this, expectedType);
    if (!v)
        ThrowExpected(expectedType, at);
    return v;
}

std::string GraphTree::FloatNode::String() const { return Engine::InvariantFloatText::ToString(value); }

int32_t GraphTree::FloatNode::Int() const
{
    // No result means the number doesn't fit; 3e9 throws a range error that shows the value as
    // text.
    const std::optional<int32_t> truncated = Framework::CheckedCast<int32_t>(value);
    if (!truncated)
        ThrowOutOfRange(String(), "Int32");
    return *truncated;
}

// An empty Value is replaced by the null marker, so the methods below can use the held type
// unchecked. The position is unknown because the node is made at run time; Lines::Execute puts the
// line's in its place.
GraphTree::ObjectNode::ObjectNode(Value held)
    : ValueNode(ScriptPosition::Unknown()), value(held ? std::move(held) : NullValue())
{
}

// The expected type is ignored and no mismatch is raised, unlike in the primitive nodes; the
// caller has to check what it gets.
Value GraphTree::ObjectNode::GetValue(const Type*, ScriptPosition) const { return value.View(); }

std::string GraphTree::ObjectNode::String() const
{
    const Type* type = value.GetType();
    // Text comes from the type's own conversion if it has one and the value is an object;
    // otherwise the full type name stands in.
    if (type->HasText() && value.IsObject())
        return type->Text(value.Object());
    return std::string(type->FullName());
}

int32_t GraphTree::ObjectNode::Int() const
{
    // A held object has no numeric form, so Int and Float throw whatever it is, the null marker
    // included.
    throw GraphRuntimeError::CreateExpectedType(position, Reflection::TypeOf<int32_t>()->Name(), HeldTypeName());
}

float GraphTree::ObjectNode::Float() const
{
    throw GraphRuntimeError::CreateExpectedType(position, Reflection::TypeOf<float>()->Name(), HeldTypeName());
}

} // namespace Zividuz::Scripting
