#pragma once
// The parsed form of one graph script. Running it performs the instructions once, in order,
// against a script context; every operand becomes a value node that holds text, a 32-bit
// integer, a float or any registered object. Members are found by name through the registry,
// and only those marked Reflection::ScriptCallable.
#include "scripting/graph/ScriptPosition.h"

#include "Reflection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Gameplay::Logic {
class CircuitNode;
namespace Nodes {
class Sweep;
}
} // namespace Zividuz::Gameplay::Logic

namespace Zividuz::Scripting {

class IScriptContext;

class GraphTree {
public:
    class Node;
    class Lines;
    class ResolvableToValueNode;
    class Assignment;
    class Connect;
    class Invocation;
    class TargetlessInvocation;
    class PropertyAccess;
    class CameraSweepNode;
    class IdentifierNode;
    class ValueNode;
    class ObjectNode;
    class CameraSweepTupleNode;
    class StringNode;
    class IntNode;
    class FloatNode;

    explicit GraphTree(std::shared_ptr<Lines> root);

    // Clears the context's warnings and runs the instructions; the first error ends the run.
    void Execute(IScriptContext& context);
    const Lines& Root() const { return *root; }

    // The value for a parameter, property or field of that type; NULL gives no object.
    static Reflection::Value ConvertScriptToType(const ValueNode& value, const Reflection::Type* parameterType);
    // A call's result or a member's value as a value node; none gives NULL.
    static std::shared_ptr<ValueNode> ConvertTypeToScript(Reflection::Value&& object, ScriptPosition position);
    // NULL as a value (a view of the one instance).
    static Reflection::Value NullValue();
    static bool IsNull(const Reflection::Value& value);

private:
    std::shared_ptr<Lines> root;
};

class GraphTree::Node : public std::enable_shared_from_this<GraphTree::Node> {
public:
    explicit Node(ScriptPosition position) : position(position) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Performs the node; the node standing for its result.
    virtual std::shared_ptr<Node> Execute(IScriptContext& context) = 0;
    // The class's short name, as errors name it ("StringNode").
    virtual std::string_view KindName() const = 0;
    std::string FullKindName() const { return "Zividuz.Scripting.GraphTree+" + std::string(KindName()); }
    ScriptPosition Position() const { return position; }

protected:
    ScriptPosition position;
};

class GraphTree::Lines : public Node {
public:
    using Node::Node;
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "Lines"; }
    std::vector<std::shared_ptr<Node>> lines;
};

class GraphTree::ResolvableToValueNode : public Node {
public:
    using Node::Node;
    // Runs the node and requires a value as its result.
    std::shared_ptr<ValueNode> ResolveValueNode(IScriptContext& context);
};

class GraphTree::Assignment : public ResolvableToValueNode {
public:
    Assignment(ScriptPosition position, std::shared_ptr<ResolvableToValueNode> target,
               std::shared_ptr<ResolvableToValueNode> source)
        : ResolvableToValueNode(position), target(std::move(target)), source(std::move(source))
    {
    }
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "Assignment"; }
    std::shared_ptr<ResolvableToValueNode> target;
    std::shared_ptr<ResolvableToValueNode> source;
};

class GraphTree::Connect : public ResolvableToValueNode {
public:
    Connect(ScriptPosition position, std::shared_ptr<ResolvableToValueNode> nodeFetch, std::shared_ptr<Connect> tail)
        : ResolvableToValueNode(position), nodeFetch(std::move(nodeFetch)), tail(std::move(tail))
    {
    }
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::shared_ptr<ValueNode> Execute(IScriptContext& context, bool allowForSweep);
    // Queues each link's bracketed target on the sweep node's camera sweep, in chain order.
    void ExecuteForCameraSweep(IScriptContext& context, Gameplay::Logic::Nodes::Sweep& targetSweep);
    std::string_view KindName() const override { return "Connect"; }
    std::shared_ptr<ResolvableToValueNode> nodeFetch;
    std::shared_ptr<Connect> tail;
};

class GraphTree::Invocation : public ResolvableToValueNode {
public:
    Invocation(ScriptPosition position, std::shared_ptr<ResolvableToValueNode> target, std::string methodName,
               std::vector<std::shared_ptr<ResolvableToValueNode>> arguments)
        : ResolvableToValueNode(position), methodName(std::move(methodName)), target(std::move(target)),
          arguments(std::move(arguments)), rawArguments(this->arguments.size())
    {
    }
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "Invocation"; }

    // Resolves and converts each argument that has a parameter (anew on every run).
    static void PrepareArguments(IScriptContext& context, const std::vector<const Reflection::Type*>& parameters,
                                 const std::vector<std::shared_ptr<ResolvableToValueNode>>& arguments,
                                 std::vector<Reflection::Value>& rawArguments);
    // Calls the method; a count of arguments other than its parameters' fails in the registry.
    static std::shared_ptr<ValueNode> Invoke(void* object, const Reflection::Method& method,
                                             std::vector<Reflection::Value>& rawArguments, ScriptPosition position);

    std::string methodName;
    std::shared_ptr<ResolvableToValueNode> target;
    std::vector<std::shared_ptr<ResolvableToValueNode>> arguments;
    std::vector<Reflection::Value> rawArguments;
};

class GraphTree::TargetlessInvocation : public ResolvableToValueNode {
public:
    TargetlessInvocation(ScriptPosition position, std::shared_ptr<IdentifierNode> identifier,
                         std::vector<std::shared_ptr<ResolvableToValueNode>> arguments);
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "TargetlessInvocation"; }
    std::shared_ptr<IdentifierNode> identifier;
    std::vector<std::shared_ptr<ResolvableToValueNode>> arguments;
    std::vector<Reflection::Value> rawArguments;
    // Found on the first run and kept.
    const Reflection::Method* cachedMethod = nullptr;
    std::vector<const Reflection::Type*> parameters;
};

class GraphTree::PropertyAccess : public ResolvableToValueNode {
public:
    PropertyAccess(ScriptPosition position, std::shared_ptr<ResolvableToValueNode> target, std::string propertyName)
        : ResolvableToValueNode(position), propertyName(std::move(propertyName)), target(std::move(target))
    {
    }
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "PropertyAccess"; }
    void SetValue(IScriptContext& context, const ValueNode& value);
    std::string propertyName;
    std::shared_ptr<ResolvableToValueNode> target;
};

class GraphTree::CameraSweepNode : public ResolvableToValueNode {
public:
    CameraSweepNode(ScriptPosition position, std::shared_ptr<ResolvableToValueNode> target,
                    std::shared_ptr<ResolvableToValueNode> duration)
        : ResolvableToValueNode(position), target(std::move(target)), duration(std::move(duration))
    {
    }
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "CameraSweepNode"; }
    std::shared_ptr<ResolvableToValueNode> target;
    std::shared_ptr<ResolvableToValueNode> duration;
};

class GraphTree::IdentifierNode : public ResolvableToValueNode {
public:
    IdentifierNode(ScriptPosition position, std::string identifier)
        : ResolvableToValueNode(position), identifier(std::move(identifier))
    {
    }
    std::shared_ptr<Node> Execute(IScriptContext& context) override;
    std::string_view KindName() const override { return "IdentifierNode"; }
    std::string identifier;
};

class GraphTree::ValueNode : public ResolvableToValueNode {
public:
    using ResolvableToValueNode::ResolvableToValueNode;
    std::shared_ptr<Node> Execute(IScriptContext&) override { return shared_from_this(); }

    // The held value as expectedType (text, Int32 or Single for primitives; the object, as
    // it is, for objects); any other type fails with the held type.
    virtual Reflection::Value GetValue(const Reflection::Type* expectedType, ScriptPosition at) const = 0;
    // The held value or object, borrowed.
    virtual Reflection::Value BoxedValue() const = 0;
    virtual std::string String() const = 0;
    virtual int32_t Int() const = 0;
    virtual float Float() const = 0;
    // The short name of the held value's type.
    virtual std::string_view HeldTypeName() const = 0;

    // The held object as a T (a base of its type), or a type error naming T.
    template <class T>
    T* GetValueAs(ScriptPosition at) const
    {
        const Reflection::Value held = BoxedValue();
        const Reflection::Type* wanted = Reflection::TypeOf<T>();
        void* object = held.IsObject() ? held.GetType()->UpcastTo(held.Object(), wanted) : nullptr;
        if (object == nullptr)
            ThrowExpected(wanted, at);
        return static_cast<T*>(object);
    }

protected:
    [[noreturn]] void ThrowExpected(const Reflection::Type* expected, ScriptPosition at) const;
};

class GraphTree::ObjectNode : public ValueNode {
public:
    // Holds the value (owned or borrowed); no value becomes NULL.
    explicit ObjectNode(Reflection::Value value);
    std::string_view KindName() const override { return "ObjectNode"; }
    Reflection::Value GetValue(const Reflection::Type* expectedType, ScriptPosition at) const override;
    Reflection::Value BoxedValue() const override { return value.View(); }
    std::string String() const override;
    int32_t Int() const override;
    float Float() const override;
    std::string_view HeldTypeName() const override { return value.GetType()->Name(); }
    const Reflection::Type* HeldType() const { return value.GetType(); }
    bool IsNull() const { return GraphTree::IsNull(value); }

private:
    Reflection::Value value;
};

class GraphTree::CameraSweepTupleNode : public ValueNode {
public:
    CameraSweepTupleNode(std::shared_ptr<ValueNode> target, std::shared_ptr<ValueNode> duration)
        : ValueNode(ScriptPosition::Unknown()), target(std::move(target)), duration(std::move(duration))
    {
    }
    std::string_view KindName() const override { return "CameraSweepTupleNode"; }
    Reflection::Value GetValue(const Reflection::Type* expectedType, ScriptPosition at) const override
    {
        return target->GetValue(expectedType, at);
    }
    Reflection::Value BoxedValue() const override { return target->BoxedValue(); }
    std::string String() const override { return target->String(); }
    int32_t Int() const override { return target->Int(); }
    float Float() const override { return target->Float(); }
    std::string_view HeldTypeName() const override { return target->HeldTypeName(); }
    std::shared_ptr<ValueNode> target;
    std::shared_ptr<ValueNode> duration;
};

class GraphTree::StringNode : public ValueNode {
public:
    explicit StringNode(std::string value, ScriptPosition position = ScriptPosition::Unknown())
        : ValueNode(position), value(std::move(value))
    {
    }
    std::string_view KindName() const override { return "StringNode"; }
    Reflection::Value GetValue(const Reflection::Type* expectedType, ScriptPosition at) const override;
    Reflection::Value BoxedValue() const override { return Reflection::Value::TextView(value); }
    std::string String() const override { return value; }
    // 0 for text that is no integer.
    int32_t Int() const override;
    // NaN for text that is no number; ',' separates thousands.
    float Float() const override;
    std::string_view HeldTypeName() const override { return "String"; }
    const std::string value;
};

class GraphTree::IntNode : public ValueNode {
public:
    explicit IntNode(int32_t value, ScriptPosition position = ScriptPosition::Unknown()) : ValueNode(position), value(value) {}
    std::string_view KindName() const override { return "IntNode"; }
    Reflection::Value GetValue(const Reflection::Type* expectedType, ScriptPosition at) const override;
    Reflection::Value BoxedValue() const override { return Reflection::Value::From(value); }
    std::string String() const override { return std::to_string(value); }
    int32_t Int() const override { return value; }
    float Float() const override { return static_cast<float>(value); }
    std::string_view HeldTypeName() const override { return "Int32"; }
    const int32_t value;
};

class GraphTree::FloatNode : public ValueNode {
public:
    explicit FloatNode(float value, ScriptPosition position = ScriptPosition::Unknown()) : ValueNode(position), value(value) {}
    std::string_view KindName() const override { return "FloatNode"; }
    Reflection::Value GetValue(const Reflection::Type* expectedType, ScriptPosition at) const override;
    Reflection::Value BoxedValue() const override { return Reflection::Value::From(value); }
    std::string String() const override;
    // Truncated toward zero; NaN and values beyond 32 bits fail with a range error.
    int32_t Int() const override;
    float Float() const override { return value; }
    std::string_view HeldTypeName() const override { return "Single"; }
    const float value;
};

} // namespace Zividuz::Scripting
