/*
 * Gives graph script tests a way to parse and run a text against in-memory state and to see what
 * it did. A test fills a TestContext with objects, markers and an API object, then hands it to
 * Run, which parses the text and executes the tree against that context. The tree's look-ups come
 * back through the context's overrides, and calls reach the C++ objects through what their
 * Describe functions register. Objects are borrowed, so they must outlive their use by the
 * context; variables, connections and warnings stay in the context from one run to the next.
 */
#pragma once
// A small script context (variables, named objects and markers, the connection register) and
// registered types that scripts call, for the graph script tests.
#include "scripting/graph/GraphParser.h"
#include "scripting/graph/GraphRuntimeError.h"
#include "scripting/graph/GraphTree.h"
#include "scripting/graph/IScriptContext.h"
#include "scripting/graph/StringCharacterReader.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Compounds.h"
#include "gameplay/logic/Nodes.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"

#include "Reflection.h"
#include "VorluneModule.h"

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace ScriptTesting {

using namespace Zividuz;
using namespace Zividuz::Scripting;
using Reflection::ScriptCallable;
using Tree = GraphTree;

// Look-ups fail in different ways: a missing API or object gives an empty Value, a missing marker
// gives false, and a missing variable throws. The maps are keyed by std::string, so each
// string_view is copied into a string before the search.
class TestContext : public IScriptContext {
public:
    Reflection::Value API() override { return api ? api() : Reflection::Value(); }
    Reflection::Value FindObject(std::string_view name) override
    {
        const auto found = objects.find(std::string(name));
        // The stored function is called at each look-up, so the reference is made anew from the
        // borrowed object.
        return found == objects.end() ? Reflection::Value() : found->second();
    }
    bool FindMarker(std::string_view name, Framework::Vector2& position) override
    {
        const auto found = markers.find(std::string(name));
        if (found == markers.end())
            return false;
        // Written on success only; after a miss the caller's position is unchanged.
        position = found->second;
        return true;
    }
    std::shared_ptr<Tree::ValueNode> FindVariable(std::string_view name, ScriptPosition position) override
    {
        const auto found = variables.find(std::string(name));
        if (found == variables.end())
            throw GraphRuntimeError(position, "Variable not found: " + std::string(name) + ".");
        return found->second;
    }
    void SetVariable(std::string_view name, std::shared_ptr<Tree::ValueNode> value) override
    {
        variables[std::string(name)] = std::move(value);
    }
    std::optional<int32_t> RegisterConnection(const Gameplay::Logic::CircuitNode* source,
                                              const Gameplay::Logic::CircuitNode* destination,
                                              ScriptPosition position) override
    {
        const auto [at, added] = connections.try_emplace({source, destination}, position.line);
        if (added)
            return std::nullopt;
        return at->second;
    }
    std::vector<GraphWarning>& Warnings() override { return warnings; }

    // A borrowed object under a name, with its run-time type.
    template <class T>
    void Name(const std::string& name, T& object)
    {
        // The lambda holds a reference, not a copy: the object must live as long as scripts can
        // look it up. Naming a second object the same replaces the first.
        objects[name] = [&object] { return Reflection::Value::Ref(object); };
    }
    template <class T>
    void UseApi(T& object)
    {
        api = [&object] { return Reflection::Value::Ref(object); };
    }

    std::function<Reflection::Value()> api;
    std::map<std::string, std::function<Reflection::Value()>> objects;
    std::map<std::string, Framework::Vector2> markers;
    std::map<std::string, std::shared_ptr<Tree::ValueNode>> variables;
    // Keyed by address alone; the nodes are not read through these pointers.
    std::map<std::pair<const void*, const void*>, int32_t> connections;
    std::vector<GraphWarning> warnings;
};

inline GraphTree Parse(std::string_view text, const GraphSymbols* symbols = nullptr)
{
    GraphParser parser;
    StringCharacterReader reader(text);
    return parser.Parse(reader, symbols);
}

// Parses and runs; the message of the first error, empty when none.
inline std::string Run(std::string_view text, TestContext& context)
{
    // Parse errors and run-time errors both end up here as text. What the script did before the
    // error is not undone, so a test can still check the context and its objects afterwards.
    try {
        GraphTree tree = Parse(text);
        tree.Execute(context);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// Calls like a method when a member holds one.
struct Callback {
    std::function<int32_t(int32_t)> function;
    // An empty function throws std::bad_function_call, so a test sets it before a script calls the
    // member.
    int32_t Invoke(int32_t x) { return function(x); }
    static void Describe(Reflection::TypeBuilder<Callback>& type)
    {
        type.Name("ScriptTest.Callback", vorluneModule).Callable(&Callback::Invoke);
    }
};

// Offers scripts one member of each sort: fields, properties and methods, static or not, with and
// without the ScriptCallable mark. State such as closes, lastSum and isOpen lets a test see from
// C++ that a call arrived.
class Door {
public:
    bool isOpen = false;
    uint8_t level = 0;
    int32_t hidden = 7;
    std::string label = "front";
    Door* partner = nullptr;
    Callback onPing;
    int32_t closes = 0;
    int32_t lastSum = 0;
    static int32_t created;

    bool IsOpen() const { return isOpen; }
    void SetIsOpen(bool open) { isOpen = open; }
    int32_t Count() const { return 3; }
    int32_t Broken() const { throw std::runtime_error("broken getter"); }
    Door* Partner() const { return partner; }
    void Close() { ++closes; }
    void Open() { isOpen = true; }
    // Keeps the sum as well as returning it, so a test can check the arguments even when the
    // script drops the result.
    int32_t Add(int32_t a, int32_t b) { return lastSum = a + b; }
    void Twice(int32_t) {}
    void TwiceText(std::string) {}
    // The cast comes before the shift because a 32-bit int cannot be shifted by 40; the result,
    // 1099511627776, does not fit in int32_t.
    int64_t Big() const { return int64_t(1) << 40; }
    uint8_t Small() const { return 200; }
    double Precise() const { return 0.25; }
    bool Flag() const { return true; }
    std::string Greeting() const { return "hi " + label; }
    Door* Self() { return this; }
    bool IsNone(Door* other) const { return other == nullptr; }
    void SetLevel(uint8_t value) { level = value; }
    void Secret() {}
    static int32_t Version() { return 5; }
    static std::string Text(const Door& door) { return "Door(" + door.label + ")"; }

    static void Describe(Reflection::TypeBuilder<Door>& type)
    {
        type.Name("ScriptTest.Door", vorluneModule).Text<&Door::Text>();
        type.Field("Level", &Door::level).Mark<ScriptCallable>();
        type.Field("Hidden", &Door::hidden); // public, but not for scripts
        type.Field("Label", &Door::label).Mark<ScriptCallable>();
        type.Field("OnPing", &Door::onPing).Mark<ScriptCallable>();
        // Shares its storage with "Label": a change made through that name shows here, while this
        // name has a private setter.
        type.Field("LockedLabel", &Door::label).Mark<ScriptCallable>().PrivateSetter();
        type.StaticField("Created", &Door::created).Mark<ScriptCallable>();
        type.Property("IsOpen", &Door::IsOpen, &Door::SetIsOpen).Mark<ScriptCallable>();
        type.Property("Count", &Door::Count).Mark<ScriptCallable>();
        type.Property("Broken", &Door::Broken).Mark<ScriptCallable>();
        type.Property("Partner", &Door::Partner).Mark<ScriptCallable>();
        // "Big" is registered as a property here and as a method further down, so one name stands
        // for both.
        type.Property("Big", &Door::Big).Mark<ScriptCallable>();
        type.StaticProperty("Version", &Door::Version).Mark<ScriptCallable>();
        type.Method("Close", &Door::Close).Mark<ScriptCallable>();
        type.Method("Open", &Door::Open).Mark<ScriptCallable>();
        type.Method("Add", &Door::Add).Mark<ScriptCallable>();
        // Two overloads under one name, told apart by their int32_t or std::string parameter.
        type.Method("Twice", &Door::Twice).Mark<ScriptCallable>();
        type.Method("Twice", &Door::TwiceText).Mark<ScriptCallable>();
        type.Method("Big", &Door::Big).Mark<ScriptCallable>();
        type.Method("Small", &Door::Small).Mark<ScriptCallable>();
        type.Method("Precise", &Door::Precise).Mark<ScriptCallable>();
        type.Method("Flag", &Door::Flag).Mark<ScriptCallable>();
        type.Method("Greeting", &Door::Greeting).Mark<ScriptCallable>();
        type.Method("Self", &Door::Self).Mark<ScriptCallable>();
        type.Method("IsNone", &Door::IsNone).Mark<ScriptCallable>();
        type.Method("SetLevel", &Door::SetLevel).Mark<ScriptCallable>();
        type.Method("Secret", &Door::Secret); // public, but not for scripts
    }
};
// Defined inline so that several test sources can include this header and still share one counter.
inline int32_t Door::created = 0;

// A level object with a node of its own (or none).
class Device : public Engine::GameObject {
public:
    Device() : GameObject(Engine::Interface::CIRCUIT_OBJECT) {}
    Gameplay::Logic::CircuitNode* get_CircuitNode() override { return node; }
    // Borrowed and null by default, which is the case of a device without a node.
    Gameplay::Logic::CircuitNode* node = nullptr;
    static void Describe(Reflection::TypeBuilder<Device>& type)
    {
        type.Name("ScriptTest.Device", vorluneModule).Base<Engine::GameObject>();
    }
};

// Unlike Device, it does not override get_CircuitNode, so it keeps whatever the base gives.
class Drone : public Engine::GameObject {
public:
    Drone() : GameObject(Engine::Interface::FOLLOWABLE) {}
    static void Describe(Reflection::TypeBuilder<Drone>& type)
    {
        type.Name("ScriptTest.Drone", vorluneModule).Base<Engine::GameObject>();
    }
};

// Every method of the base is callable from scripts (the mark is on the type).
class BaseApi {
public:
    virtual ~BaseApi() = default;
    int32_t calls = 0;
    void PING() { ++calls; }
    static void Describe(Reflection::TypeBuilder<BaseApi>& type)
    {
        type.Name("ScriptTest.BaseApi", vorluneModule).Mark<ScriptCallable>();
        type.Method("PING", &BaseApi::PING);
    }
};

// Makes nodes in a circuit of its own.
class TestApi : public BaseApi {
public:
    Gameplay::Logic::Circuit circuit;
    std::vector<std::string> called;

    Gameplay::Logic::CircuitNode* AND() { return circuit.And(); }
    Gameplay::Logic::CircuitNode* SWITCH(float state) { return circuit.Switch(state); }
    Gameplay::Logic::CircuitNode* SWEEP() { return circuit.Sweep(); }
    Gameplay::Logic::Nodes::Compounds::Compound* SRLATCH(float state) { return circuit.SRLatch(state); }
    // Records the call as text: SET("lamp", 3) appends "lamp=3", so both arguments and the order
    // of calls can be checked.
    void SET(std::string name, int32_t value) { called.push_back(name + "=" + std::to_string(value)); }
    // Hands out the address of the member, so repeated calls give the same event. Scripts know it
    // as SWEEP_EVENT.
    Engine::CameraSweepEvent* EVENT() { return &event; }
    Engine::CameraSweepEvent event;

    static void Describe(Reflection::TypeBuilder<TestApi>& type)
    {
        // Naming BaseApi as the base ties the inherited PING to this type.
        type.Name("ScriptTest.TestApi", vorluneModule).Base<BaseApi>().Mark<ScriptCallable>();
        type.Method("AND", &TestApi::AND);
        type.Method("SWITCH", &TestApi::SWITCH);
        type.Method("SWEEP", &TestApi::SWEEP);
        type.Method("SRLATCH", &TestApi::SRLATCH);
        type.Method("SET", &TestApi::SET);
        type.Method("SWEEP_EVENT", &TestApi::EVENT);
    }
};

// Being inline, each registration is one object for the whole program, however many sources
// include the header.
inline const Reflection::Registration<Door> doorRegistration;
inline const Reflection::Registration<Device> deviceRegistration;
inline const Reflection::Registration<Drone> droneRegistration;
inline const Reflection::Registration<TestApi> apiRegistration;

} // namespace ScriptTesting
