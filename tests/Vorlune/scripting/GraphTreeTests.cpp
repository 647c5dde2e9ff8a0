// Running graph scripts against a small context: value nodes and conversions, look-ups,
// members (only those marked callable from scripts), script-interface functions, connections
// and camera sweeps, and where a run stops.
#include "ScriptTestSupport.h"

#include "engine/camera/CameraSweep.h"
#include "engine/errors/ArgumentException.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ScriptTesting;
using Gameplay::Logic::CircuitNode;

namespace {

// Collects console output for as long as it lives. Detaching in the destructor keeps the console
// from holding a pointer to a dead object.
struct ConsoleLines : Engine::IConsoleDisplay {
    ConsoleLines() { Engine::Out::AttachConsoleDisplay(this); }
    ~ConsoleLines() override { Engine::Out::DetachConsoleDisplay(this); }
    // Joins the lines into one text, so a single `find` can search all the output.
    void Parse(std::string_view text, bool) override { all += std::string(text) + "\n"; }
    std::string all;
};

// A context with a door, the API and a few circuit nodes by name.
struct ScriptScene {
    TestContext context;
    TestApi api;
    Door door;
    Door other;
    ScriptScene()
    {
        // The context works on the scene's own objects and not on copies, so tests can check
        // `scene.door` and `scene.api` after a run.
        context.UseApi(api);
        context.Name("door", door);
        context.Name("other", other);
    }
    // A missing variable throws from `at` and a value of another type from GetValueAs, so a wrong
    // name ends the test at once.
    CircuitNode* Node(const char* name) { return context.variables.at(name)->GetValueAs<CircuitNode>({}); }
    // Runs of one scene act on the same context, so changes to its doors and API carry over to the
    // next run. The result is "" on success and otherwise the error's text.
    std::string Run(std::string_view text) { return ScriptTesting::Run(text, context); }
};

bool Connected(const CircuitNode* from, const CircuitNode* to)
{
    // Looks one way only: a connection from `to` back to `from` does not count.
    return std::find(from->Destinations().begin(), from->Destinations().end(), to) != from->Destinations().end();
}

} // namespace

TEST(GraphTree, ValueNodesGiveTheirTextIntegerAndFloat)
{
    using S = Tree::StringNode;
    // Text read as an integer may have blanks around it but must be a whole Int32. `4.5`, a word
    // and 99999999999, which is above 2147483647, give 0, so a caller cannot tell them from the
    // text `0`.
    EXPECT_EQ(S("42").Int(), 42);
    EXPECT_EQ(S(" -7 ").Int(), -7);
    EXPECT_EQ(S("4.5").Int(), 0);
    EXPECT_EQ(S("door").Int(), 0);
    EXPECT_EQ(S("99999999999").Int(), 0);
    // Text read as a float accepts a comma between digit groups, and a failure gives NaN, unlike
    // the 0 of Int.
    EXPECT_EQ(S("1,000.5").Float(), 1000.5f);
    EXPECT_EQ(S("2.5").Float(), 2.5f);
    EXPECT_TRUE(std::isnan(S("door").Float()));
    EXPECT_TRUE(std::isnan(S("").Float()));

    EXPECT_EQ(Tree::IntNode(-12).String(), "-12");
    EXPECT_EQ(Tree::IntNode(3).Float(), 3.0f);
    // Truncates toward zero: -2.7 gives -2, where rounding down would give -3.
    EXPECT_EQ(Tree::FloatNode(-2.7f).Int(), -2);
    EXPECT_EQ(Tree::FloatNode(2.7f).Int(), 2);
    EXPECT_EQ(Tree::FloatNode(0.1f).String(), "0.1");
    EXPECT_EQ(Tree::FloatNode(2.0f).String(), "2");
    EXPECT_EQ(Tree::FloatNode(1e10f).String(), "1e+10");
    // NaN, infinity and 3 billion either way have no Int32 value, so the conversion must throw; a
    // plain cast would be undefined. The streamed value tells which one failed.
    for (float outside : {NAN, 3e9f, -3e9f, INFINITY})
        EXPECT_THROW(Tree::FloatNode(outside).Int(), Engine::ArgumentOutOfRangeException) << outside;

    Door door;
    door.label = "back";
    const Tree::ObjectNode object(Reflection::Value::Ref(door));
    EXPECT_EQ(object.String(), "Door(back)");
    // Without a text form of its own: the type's full name.
    TestApi api;
    EXPECT_EQ(Tree::ObjectNode(Reflection::Value::Ref(api)).String(), "ScriptTest.TestApi");
    const Tree::ObjectNode none{Reflection::Value()};
    EXPECT_TRUE(none.IsNull());
    EXPECT_EQ(none.HeldTypeName(), "Null");
    // ADD_FAILURE is reached when nothing was thrown; without it, a missing error would pass
    // unseen. Text() is the bare message, while what() puts `Error at` and the line in front.
    try {
        object.Int();
        ADD_FAILURE();
    } catch (const GraphRuntimeError& e) {
        EXPECT_EQ(e.Text(), "Expected type 'Int32', got 'Door'.");
    }
    try {
        object.Float();
        ADD_FAILURE();
    } catch (const GraphRuntimeError& e) {
        EXPECT_EQ(e.Text(), "Expected type 'Single', got 'Door'.");
    }
    // GetValue gives text, Int32 and Single; any other type fails with the held type.
    const Tree::IntNode seven(7);
    EXPECT_EQ(seven.GetValue(Reflection::TypeOf<std::string>(), {}).TextValue(), "7");
    EXPECT_EQ(seven.GetValue(Reflection::TypeOf<float>(), {}).Float(), 7.0f);
    EXPECT_EQ(Tree::StringNode("5").GetValue(Reflection::TypeOf<int32_t>(), {}).Int(), 5);
    try {
        // The position passed in supplies the line of the message, here 4.
        Tree::StringNode("x").GetValue(Reflection::TypeOf<double>(), ScriptPosition{4});
        ADD_FAILURE();
    } catch (const GraphRuntimeError& e) {
        EXPECT_STREQ(e.what(), "Error at 4: Expected type 'Double', got 'String'.");
    }
    try {
        Tree::FloatNode(1.5f).GetValueAs<CircuitNode>(ScriptPosition{2});
        ADD_FAILURE();
    } catch (const GraphRuntimeError& e) {
        EXPECT_STREQ(e.what(), "Error at 2: Expected type 'CircuitNode', got 'Single'.");
    }
}

TEST(GraphTree, ConvertsToParameterTypesWithRangeChecks)
{
    // 300 is too large for both eight-bit types but fits the wider ones; -1 fits the signed types
    // and no unsigned one.
    const Tree::IntNode big(300);
    const Tree::IntNode minus(-1);
    const Tree::FloatNode half(0.5f);
    using Reflection::TypeOf;
    EXPECT_EQ(Tree::ConvertScriptToType(big, TypeOf<std::string>()).TextValue(), "300");
    EXPECT_EQ(Tree::ConvertScriptToType(big, TypeOf<int16_t>()).Int(), 300);
    EXPECT_EQ(Tree::ConvertScriptToType(big, TypeOf<uint64_t>()).UInt(), 300u);
    EXPECT_EQ(Tree::ConvertScriptToType(minus, TypeOf<int8_t>()).Int(), -1);
    EXPECT_EQ(Tree::ConvertScriptToType(half, TypeOf<double>()).Double(), 0.5);
    EXPECT_EQ(Tree::ConvertScriptToType(big, TypeOf<bool>()).Bool(), true);
    EXPECT_EQ(Tree::ConvertScriptToType(Tree::IntNode(0), TypeOf<bool>()).Bool(), false);
    EXPECT_EQ(Tree::ConvertScriptToType(Tree::StringNode("12"), TypeOf<uint8_t>()).UInt(), 12u);
    for (const Reflection::Type* narrow : {TypeOf<uint8_t>(), TypeOf<int8_t>()})
        EXPECT_THROW(Tree::ConvertScriptToType(big, narrow), Engine::ArgumentOutOfRangeException);
    for (const Reflection::Type* unsignedType : {TypeOf<uint16_t>(), TypeOf<uint32_t>(), TypeOf<uint64_t>()})
        EXPECT_THROW(Tree::ConvertScriptToType(minus, unsignedType), Engine::ArgumentOutOfRangeException);
    // A float as an integer truncates; NaN fails.
    EXPECT_EQ(Tree::ConvertScriptToType(Tree::FloatNode(-2.7f), TypeOf<int32_t>()).Int(), -2);
    EXPECT_THROW(Tree::ConvertScriptToType(Tree::FloatNode(NAN), TypeOf<int64_t>()), Engine::ArgumentOutOfRangeException);
    // Anything else is passed as it is held; NULL as no object.
    Door door;
    const Tree::ObjectNode held(Reflection::Value::Ref(door));
    // Comparing addresses shows that the parameter gets the very door the node refers to.
    EXPECT_EQ(Tree::ConvertScriptToType(held, TypeOf<Door>()).Object(), &door);
    EXPECT_FALSE(Tree::ConvertScriptToType(Tree::ObjectNode(Reflection::Value()), TypeOf<Door>()));
}

TEST(GraphTree, ConvertsResultsToValueNodes)
{
    auto convert = [](Reflection::Value v) { return Tree::ConvertTypeToScript(std::move(v), {}); };
    EXPECT_EQ(dynamic_cast<Tree::StringNode&>(*convert(Reflection::Value::Text("t"))).value, "t");
    // A boolean result reaches the script as an integer node: true becomes 1 and false 0.
    EXPECT_EQ(dynamic_cast<Tree::IntNode&>(*convert(Reflection::Value::From(true))).value, 1);
    EXPECT_EQ(dynamic_cast<Tree::IntNode&>(*convert(Reflection::Value::From(false))).value, 0);
    EXPECT_EQ(dynamic_cast<Tree::IntNode&>(*convert(Reflection::Value::From(uint8_t(200)))).value, 200);
    EXPECT_EQ(dynamic_cast<Tree::IntNode&>(*convert(Reflection::Value::From(int64_t(-5)))).value, -5);
    EXPECT_EQ(dynamic_cast<Tree::FloatNode&>(*convert(Reflection::Value::From(0.25))).value, 0.25f);
    // Integer results end up in an Int32 node, so wider ones have to fit. 3000000000 fits its
    // uint32_t but not Int32 and must throw, not turn negative; 2 to the power of 40 fails
    // likewise.
    EXPECT_THROW(convert(Reflection::Value::From(int64_t(1) << 40)), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(convert(Reflection::Value::From(uint32_t(3000000000u))), Engine::ArgumentOutOfRangeException);
    EXPECT_TRUE(dynamic_cast<Tree::ObjectNode&>(*convert(Reflection::Value())).IsNull());
    Door door;
    EXPECT_EQ(dynamic_cast<Tree::ObjectNode&>(*convert(Reflection::Value::Ref(door))).BoxedValue().Object(), &door);
}

TEST(GraphTree, LooksNamesUpAsMarkersObjectsThenVariables)
{
    ScriptScene scene;
    EXPECT_EQ(scene.Run("x = 5; y = x;"), "");
    // Equal pointers show that assignment shares the value node and makes no copy.
    EXPECT_EQ(scene.context.variables.at("x"), scene.context.variables.at("y"));
    EXPECT_EQ(dynamic_cast<Tree::IntNode&>(*scene.context.variables.at("y")).value, 5);

    // An object and a marker of one name: the marker's position; both hide a variable.
    scene.context.markers["door"] = {3, 4};
    // Assigning to `door` is allowed, but reading the name finds the marker first, so `p` gets the
    // position (3, 4).
    EXPECT_EQ(scene.Run("door = 1; p = door;"), "");
    const Reflection::Value p = scene.context.variables.at("p")->BoxedValue();
    ASSERT_EQ(p.GetType(), Reflection::TypeOf<Framework::Vector2>());
    EXPECT_EQ(p.As<Framework::Vector2>(), Framework::Vector2(3, 4));
    scene.context.markers.clear();
    // With the marker gone, the object of that name is found, and `q` refers to `scene.door`
    // itself.
    EXPECT_EQ(scene.Run("q = door;"), "");
    EXPECT_EQ(scene.context.variables.at("q")->BoxedValue().Object(), &scene.door);

    EXPECT_EQ(scene.Run("x = 1;\n\ny = nowhere;"), "Error at 3: Variable not found: nowhere.");
}

TEST(GraphTree, ReadsAndWritesMarkedMembers)
{
    ScriptScene scene;
    EXPECT_EQ(scene.Run("door.IsOpen = 1;"), "");
    EXPECT_TRUE(scene.door.isOpen);
    EXPECT_EQ(scene.Run("door.IsOpen = 0;"), "");
    EXPECT_FALSE(scene.door.isOpen);
    // Assignment converts to the member's type: 200 still fits Level, and the number 2.5 becomes
    // text for Label. `Created` is static, so its value belongs to the class and not to this door.
    EXPECT_EQ(scene.Run("door.Level = 200; door.Label = 2.5; n = door.Count; v = door.Version; door.Created = 9;"), "");
    EXPECT_EQ(scene.door.level, 200);
    EXPECT_EQ(scene.door.label, "2.5");
    EXPECT_EQ(scene.context.variables.at("n")->Int(), 3);
    EXPECT_EQ(scene.context.variables.at("v")->Int(), 5);
    EXPECT_EQ(Door::created, 9);
    scene.door.partner = &scene.other;
    EXPECT_EQ(scene.Run("door.Partner.Label = \"twin\";"), "");
    EXPECT_EQ(scene.other.label, "twin");

    // A value that cannot be converted is reported as not settable, so `door.Level = 300` fails
    // with the same wording as writing to `Count`. A dot reads a property and a colon calls a
    // method: `door.Secret()` fails because a property access stands before the parentheses,
    // `door:Secret()` because the look-up finds no such method.
    const std::pair<const char*, const char*> failures[] = {
        {"door.Nothing = 1;", "Error at 1: Property or field 'Nothing' doesn't exist in an object of type 'Door'."},
        {"x = door.Nothing;", "Error at 1: Property or field 'Nothing' doesn't exist in an object of type 'Door'."},
        // Public, but not marked callable from scripts.
        {"x = door.Hidden;", "Error at 1: Property or field 'Hidden' doesn't exist in an object of type 'Door'."},
        {"door.Hidden = 1;", "Error at 1: Property or field 'Hidden' doesn't exist in an object of type 'Door'."},
        {"door.Secret();", "Error at 1: Unexpected expression type: 'PropertyAccess'"},
        {"door:Secret();", "Error at 1: Method 'Secret' doesn't exist in an object of type 'Door'."},
        {"door:Nothing();", "Error at 1: Method 'Nothing' doesn't exist in an object of type 'Door'."},
        {"door.Count = 2;", "Error at 1: Property or field 'Count' in type 'Door' is not settable/writable."},
        {"door.LockedLabel = 2;", "Error at 1: Property or field 'LockedLabel' in type 'Door' is not settable/writable."},
        {"door.Level = 300;", "Error at 1: Property or field 'Level' in type 'Door' is not settable/writable."},
        {"door.IsOpen = door;", "Error at 1: Property or field 'IsOpen' in type 'Door' is not settable/writable."},
        {"x = door.Broken;", "Error at 1: Property or field 'Broken' in type 'Door' is not gettable/readable."},
        {"x = door.Partner;", "Error at 1: Property or field 'Partner' in type 'Door' is not gettable/readable."},
        {"x = door.Big;", "Error at 1: Property or field 'Big' in type 'Door' is not gettable/readable."},
        {"x = 5; y = x.Count;", "Error at 1: Property or field 'Count' doesn't exist in an object of type 'Int32'."},
        // The result of a void call is NULL.
        {"r = door:Close(); r:Open();", "Error at 1: Method 'Open' doesn't exist in an object of type 'Null'."},
        {"r = door:Close(); x = r.IsOpen;", "Error at 1: Property or field 'IsOpen' doesn't exist in an object of type 'Null'."},
        {"r = door:Close(); r -> door;", "Error at 1: Expected type 'CircuitNode', got 'Null'."},
    };
    for (const auto& [text, message] : failures) {
        // A new scene for each case keeps the effects of one out of the next. The partner is null
        // so that reading `door.Partner` fails; with a partner set, the same property could be
        // followed above.
        ScriptScene fresh;
        fresh.door.partner = nullptr;
        EXPECT_EQ(fresh.Run(text), message) << text;
    }
}

TEST(GraphTree, CallsMarkedMethodsAndConvertsTheirResults)
{
    ScriptScene scene;
    int pinged = 0;
    // Stores and returns the doubled argument, so 21 must show up as 42 both in `pinged` and in
    // the script's `p`.
    scene.door.onPing.function = [&pinged](int32_t x) { return pinged = x * 2; };
    EXPECT_EQ(scene.Run("s = door:Add(2, \"3\"); b = door:Small(); f = door:Precise(); t = door:Flag(); "
                        "g = door:Greeting(); me = door:Self(); me:Close(); r = door:Close(); "
                        "none = door:IsNone(r); some = door:IsNone(me); p = door:OnPing(21);"),
              "");
    auto& vars = scene.context.variables;
    // The text argument "3" is converted for the call, so adding it to 2 gives 5.
    EXPECT_EQ(vars.at("s")->Int(), 5);
    EXPECT_EQ(vars.at("b")->Int(), 200);
    EXPECT_EQ(vars.at("f")->Float(), 0.25f);
    EXPECT_EQ(vars.at("t")->Int(), 1);
    EXPECT_EQ(vars.at("g")->String(), "hi front");
    // Two calls: `me:Close()` reaches the same door as `door:Close()`, because Self gives back the
    // object and not a copy.
    EXPECT_EQ(scene.door.closes, 2);
    // NULL passed on to an object parameter is no object.
    EXPECT_EQ(vars.at("none")->Int(), 1);
    EXPECT_EQ(vars.at("some")->Int(), 0);
    EXPECT_EQ(pinged, 42);
    EXPECT_EQ(vars.at("p")->Int(), 42);

    // Errors of the registry and of the conversion end the run with their own messages.
    ScriptScene ambiguous;
    EXPECT_EQ(ambiguous.Run("door:Twice(1);"),
              "Error at 1: Ambiguous match: more than one method 'Twice' in an object of type 'Door'.");
    ScriptScene count;
    // No line prefix here, nor in the two range cases: the text comes through as it was thrown,
    // without a script position.
    EXPECT_EQ(count.Run("door:Add(1);"), "Method Add takes 2 arguments, not 1");
    ScriptScene range;
    EXPECT_EQ(range.Run("door:SetLevel(300);"), "Value 300 is outside the range of Byte.");
    ScriptScene wide;
    EXPECT_EQ(wide.Run("x = door:Big();"), "Value 1099511627776 is outside the range of Int32.");
    ScriptScene unsuitable;
    // Checks that the call fails and leaves the wording open.
    EXPECT_NE(unsuitable.Run("door:IsNone(5);"), "");
}

TEST(GraphTree, CallsScriptInterfaceFunctionsFoundOnTheApisOwnType)
{
    ScriptScene scene;
    EXPECT_EQ(scene.Run("PING(); SET(\"a\", 1); PING();"), "");
    EXPECT_EQ(scene.api.calls, 2);
    EXPECT_EQ(scene.api.called, std::vector<std::string>{"a=1"});

    EXPECT_EQ(scene.Run("\nNOPE();"), "Error at 2: Can't find the method 'NOPE' in the API provided.");
    // One argument too few or too many fails; what ran before stays.
    EXPECT_NE(scene.Run("SET(\"b\", 2); SET(\"c\");"), "");
    EXPECT_NE(scene.Run("SET(\"d\", 3); SET(\"e\", 4, 5);"), "");
    // `b` and `d` were set before the faulty call in their texts, while `c` and `e` are absent: a
    // call with the wrong number of arguments fails before the function records anything.
    EXPECT_EQ(scene.api.called, (std::vector<std::string>{"a=1", "b=2", "d=3"}));

    // The function found in the first run is kept for the next ones.
    GraphTree tree = Parse("PING();");
    // One parsed tree is executed twice, because the method found is cached in the tree's own
    // node; a newly parsed text would start with a new node.
    tree.Execute(scene.context);
    const auto& call = dynamic_cast<const Tree::TargetlessInvocation&>(*tree.Root().lines.at(0));
    const Reflection::Method* found = call.cachedMethod;
    // The first execution must have filled the cache, or comparing null with null further down
    // would pass.
    ASSERT_NE(found, nullptr);
    tree.Execute(scene.context);
    EXPECT_EQ(call.cachedMethod, found);
    // Two calls from the first run and one from each execution of the tree.
    EXPECT_EQ(scene.api.calls, 4);
}

TEST(GraphTree, ConnectsNodesCompoundsAndCircuitObjects)
{
    ScriptScene scene;
    Device device;
    Device bare;
    scene.context.Name("device", device);
    scene.context.Name("bare", bare);
    // `device` gets a node to connect with, while `bare` is left without one.
    device.node = scene.api.circuit.Switch(0.0f);
    // Attached before the run, so that messages logged while connecting are caught.
    ConsoleLines console;
    // Afterwards `a` has three destinations: `b` from the first chain, the latch's input, and `b`
    // again from `x = a -> b`. The connection `a -> bare` adds none.
    EXPECT_EQ(scene.Run("a = AND(); b = AND(); c = AND(); a -> b -> c;\nlatch = SRLATCH(0); a -> latch; latch -> c;\n"
                        "device -> a; bare -> a; a -> bare; x = a -> b;"),
              "");
    CircuitNode* a = scene.Node("a");
    CircuitNode* b = scene.Node("b");
    CircuitNode* c = scene.Node("c");
    auto* latch = scene.context.variables.at("latch")->GetValueAs<Gameplay::Logic::Nodes::Compounds::Compound>({});
    EXPECT_TRUE(Connected(a, b));
    EXPECT_TRUE(Connected(b, c));
    // A chain links neighbours and skips nobody, so `a -> b -> c` makes no direct link from `a` to
    // `c`.
    EXPECT_FALSE(Connected(a, c));
    EXPECT_FALSE(Connected(b, a));
    // A compound is entered through its Input node and left through its Output node, so one name
    // serves on both sides of an arrow.
    EXPECT_TRUE(Connected(a, latch->Input));
    EXPECT_TRUE(Connected(latch->Output, c));
    EXPECT_TRUE(Connected(device.node, a));
    // A circuit object without a node connects nothing on either side, and logs nothing.
    EXPECT_EQ(a->Destinations().size(), 3u);
    EXPECT_EQ(console.all.find("ERROR"), std::string::npos) << console.all;
    // The chain's value is its first element.
    EXPECT_EQ(scene.Node("x"), a);
}

TEST(GraphTree, ConnectingAPairTwiceConnectsTwiceAndWarnsOnce)
{
    ScriptScene scene;
    EXPECT_EQ(scene.Run("a = AND(); b = AND();\na -> b;\nb -> a;\n\na -> b;"), "");
    CircuitNode* a = scene.Node("a");
    CircuitNode* b = scene.Node("b");
    EXPECT_EQ(std::count(a->Destinations().begin(), a->Destinations().end(), b), 2);
    ASSERT_EQ(scene.context.warnings.size(), 1u);
    EXPECT_EQ(scene.context.warnings[0].ToString(), "[Warning at 5]: Nodes are already connected at line: 2");
}

TEST(GraphTree, AConnectionElementMustBeACircuitNode)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a = AND(); s = \"x\"; a -> s;", "Error at 1: Expected type 'CircuitNode', got 'String'."},
        {"a = AND(); a -> door;", "Error at 1: Expected type 'CircuitNode', got 'Door'."},
        {"a = AND(); door -> a;", "Error at 1: Expected type 'CircuitNode', got 'Door'."},
        {"a = AND(); m -> a;", "Error at 1: Expected type 'CircuitNode', got 'Vector2'."},
    };
    for (const auto& [text, message] : cases) {
        ScriptScene scene;
        // A marker reads as a Vector2, which gives the last case a value that exists but is no
        // node.
        scene.context.markers["m"] = {1, 1};
        EXPECT_EQ(scene.Run(text), message) << text;
        // The type error must come before a link is made, so `a` is left without connections in
        // both directions.
        EXPECT_TRUE(scene.Node("a")->Destinations().empty());
        EXPECT_TRUE(scene.Node("a")->Sources().empty());
    }
}

TEST(GraphTree, ASweepNodeFirstInAChainQueuesItsSteps)
{
    ScriptScene scene;
    Drone drone;
    scene.context.Name("drone", drone);
    scene.context.markers["m1"] = {10, 20};
    scene.context.markers["m2"] = {30, 40};
    // The chain begins with a sweep node, so the bracketed steps are queued on it and not
    // connected. A step's target can be a marker position, an object to follow or a sweep event,
    // and its duration a number or a variable such as `d`.
    EXPECT_EQ(scene.Run("s = SWEEP(); e = SWEEP_EVENT(); d = 1;\n"
                        "s -> [m1, duration 2] -> [m2, duration 1.5] -> [drone, duration d] -> [e, duration 3];"),
              "");
    auto* sweep = scene.context.variables.at("s")->GetValueAs<Gameplay::Logic::Nodes::Sweep>({});
    const auto& points = sweep->CameraSweep()->Points();
    ASSERT_EQ(points.size(), 4u);
    EXPECT_EQ(points[0].target, Framework::Vector2(10, 20));
    EXPECT_EQ(points[0].time, 2.0f);
    EXPECT_EQ(points[1].target, Framework::Vector2(30, 40));
    EXPECT_EQ(points[1].time, 1.5f);
    // The drone is kept as an object and not as a position, so the pointer is compared. The cast
    // gives the address of its GameObject part, which can differ from that of the whole Drone.
    EXPECT_EQ(points[2].dynamicTarget.BaseValue(), static_cast<Engine::GameObject*>(&drone));
    EXPECT_EQ(points[3].sweepEvent, &scene.api.event);
    EXPECT_EQ(points[3].time, 3.0f);
    // Only queued: the sweep does not run.
    EXPECT_FALSE(sweep->IsSweeping());
    EXPECT_FALSE(sweep->CameraSweep()->IsSweeping());

    // Messages are compared in full. A marker and an AND node both come wrapped in an object node,
    // so a link without brackets gives the same text for either.
    const std::pair<const char*, const char*> failures[] = {
        {"s = SWEEP(); s -> [5, duration 1];", "Error at 1: Camera sweep requires: Vector2, CameraSweepEvenr, or IFollowable."},
        {"s = SWEEP(); s -> [door, duration 1];", "Error at 1: Camera sweep requires: Vector2, CameraSweepEvenr, or IFollowable."},
        {"s = SWEEP(); s -> m1;",
         "Error at 1: One of the camera sweep's links resolved to an unexpected type: 'Zividuz.Scripting.GraphTree+ObjectNode'."},
        {"s = SWEEP(); t = AND(); s -> t;",
         "Error at 1: One of the camera sweep's links resolved to an unexpected type: 'Zividuz.Scripting.GraphTree+ObjectNode'."},
        {"s = SWEEP(); s -> [m1, duration door];", "Error at 1: Expected type 'Single', got 'Door'."},
    };
    for (const auto& [text, message] : failures) {
        ScriptScene fresh;
        fresh.context.markers["m1"] = {1, 2};
        EXPECT_EQ(fresh.Run(text), message) << text;
    }
}

TEST(GraphTree, ASweepNodeThatDoesNotStandFirstIsNoSweep)
{
    ScriptScene scene;
    scene.context.markers["m"] = {1, 2};
    // `t` comes first, so this is an ordinary connection chain: the brackets yield the marker's
    // Vector2, and that is no circuit node.
    EXPECT_EQ(scene.Run("t = AND(); s = SWEEP(); t -> s -> [m, duration 1];"),
              "Error at 1: Expected type 'CircuitNode', got 'Vector2'.");
    auto* sweep = scene.context.variables.at("s")->GetValueAs<Gameplay::Logic::Nodes::Sweep>({});
    // The failing last element also leaves `t -> s` unmade, although both are nodes: the rest of a
    // chain is resolved before its head is linked.
    EXPECT_TRUE(sweep->CameraSweep()->Points().empty());
    EXPECT_TRUE(scene.Node("t")->Destinations().empty());
    EXPECT_TRUE(sweep->Destinations().empty());
}

TEST(GraphTree, TheFirstErrorEndsTheRunAndWhatRanBeforeStays)
{
    ScriptScene scene;
    EXPECT_EQ(scene.Run("a = AND(); b = AND(); a -> b;\ndoor.IsOpen = 1;\nmissing -> a;\ndoor.Level = 3;"),
              "Error at 3: Variable not found: missing.");
    EXPECT_TRUE(Connected(scene.Node("a"), scene.Node("b")));
    EXPECT_TRUE(scene.door.isOpen);
    EXPECT_EQ(scene.door.level, 0);
    // Each run starts with no warnings.
    scene.context.warnings.emplace_back(ScriptPosition{1}, "old");
    // The old warning was put in by hand, so an empty list after a run that gives none shows that
    // the run cleared it.
    EXPECT_EQ(scene.Run("x = 1;"), "");
    EXPECT_TRUE(scene.context.warnings.empty());
}

