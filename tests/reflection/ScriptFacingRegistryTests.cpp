// What the registry offers scripts: overload counts, static members, callables held by a
// member, a type's text form and the mark that makes a member callable from scripts.
#include "Reflection.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Reflection;

namespace ScriptFacingTypes {

inline constexpr Module testModule{"RegistryTests", "1.0.5.0"};

// Registered as callable through Invoke, which is what lets a member of this type be called
// without naming the method. Invoke forwards to the std::function, so that must be set first: an
// empty one throws std::bad_function_call.
struct Doubler {
    std::function<int(int)> function;
    int Invoke(int x) { return function(x); }
    static void Describe(TypeBuilder<Doubler>& type)
    {
        type.Name("ScriptFacingTypes.Doubler", testModule).Callable(&Doubler::Invoke);
    }
};

class Lamp {
public:
    static int count;
    static int Limit() { return limit; }
    static void SetLimit(int value) { limit = value; }
    static int limit;
    std::string label = "hall";
    Doubler onSwitch;
    void Switch(int) {}
    void SwitchText(std::string) {}
    void Dim() {}
    static std::string Text(const Lamp& lamp) { return "Lamp " + lamp.label; }
    static void Describe(TypeBuilder<Lamp>& type)
    {
        // The text form belongs to Lamp alone; a derived type doesn't take it over, as the last
        // test checks with Spot.
        type.Name("ScriptFacingTypes.Lamp", testModule).Text<&Lamp::Text>();
        type.StaticField("count", &Lamp::count).Mark<ScriptCallable>();
        type.StaticProperty("Limit", &Lamp::Limit, &Lamp::SetLimit);
        // Shares its getter with Limit but passes no setter, so HasSetter is false and Set throws
        // ReflectionError.
        type.StaticProperty("ReadLimit", &Lamp::Limit);
        type.Field("onSwitch", &Lamp::onSwitch);
        type.Field("label", &Lamp::label);
        // Two functions are registered under one name to form an overload set. Their order
        // matters: the tests expect the int version at index 0 and the string version at index 1.
        // The mark applies to this overload only, not to the name.
        type.Method("Switch", &Lamp::Switch).Mark<ScriptCallable>();
        type.Method("Switch", &Lamp::SwitchText);
        type.Method("Dim", &Lamp::Dim);
    }
};
int Lamp::count = 2;
int Lamp::limit = 10;

// Describes nothing but its name and base, so whatever member a lookup on Spot finds comes from
// Lamp's registration.
class Spot : public Lamp {
public:
    static void Describe(TypeBuilder<Spot>& type) { type.Name("ScriptFacingTypes.Spot", testModule).Base<Lamp>(); }
};

} // namespace ScriptFacingTypes

using namespace ScriptFacingTypes;

TEST(ScriptFacingRegistry, CountsTheOverloadsOfAMethodNameAlsoThroughABase)
{
    // Running the same checks on both types shows that a base's overloads are counted once, in the
    // same order and with their marks. An unknown name gives 0 rather than an error.
    for (const Type* type : {TypeOf<Lamp>(), TypeOf<Spot>()}) {
        EXPECT_EQ(type->MethodCount("Switch"), 2u);
        EXPECT_EQ(type->MethodCount("Dim"), 1u);
        EXPECT_EQ(type->MethodCount("Nothing"), 0u);
        const auto found = type->FindMethods("Switch");
        ASSERT_EQ(found.size(), 2u);
        EXPECT_EQ(found[0]->Parameters().at(0), TypeOf<int>());
        EXPECT_EQ(found[1]->Parameters().at(0), TypeOf<std::string>());
        EXPECT_TRUE(found[0]->Markers().Has<ScriptCallable>());
        EXPECT_FALSE(found[1]->Markers().Has<ScriptCallable>());
    }
}

TEST(ScriptFacingRegistry, StaticMembersAreReadAndWrittenWithoutAnObject)
{
    const Type* type = TypeOf<Spot>();
    const Member* count = type->FindField("count");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->IsStatic());
    EXPECT_TRUE(count->Markers().Has<ScriptCallable>());
    // A static member needs no instance, so null stands for the object in Get and Set. The 2 is
    // the value from the definition of Lamp::count, and the write of 7 is then read back from the
    // C++ variable itself.
    EXPECT_EQ(count->Get(nullptr).Int(), 2);
    count->Set(nullptr, Value::From(7));
    EXPECT_EQ(Lamp::count, 7);

    const Member* limit = type->FindProperty("Limit");
    ASSERT_NE(limit, nullptr);
    EXPECT_TRUE(limit->IsStatic());
    EXPECT_TRUE(limit->HasSetter());
    limit->Set(nullptr, Value::From(12));
    EXPECT_EQ(limit->Get(nullptr).Int(), 12);
    const Member* readOnly = type->FindProperty("ReadLimit");
    EXPECT_FALSE(readOnly->HasSetter());
    EXPECT_THROW(readOnly->Set(nullptr, Value::From(1)), ReflectionError);
    EXPECT_FALSE(type->FindField("label")->IsStatic());
}

TEST(ScriptFacingRegistry, AMemberHoldingACallableGivesItsFunctionAndBoundObject)
{
    Spot spot;
    spot.onSwitch.function = [](int x) { return 2 * x; };
    const Member* member = TypeOf<Spot>()->FindField("onSwitch");
    BoundCall call = BoundCall::Of(*member, &spot);
    ASSERT_TRUE(call);
    // The target is the address of the member inside spot, not of a copy, so Invoke runs the
    // lambda stored above: 21 gives 2 * 21 = 42.
    EXPECT_EQ(call.target.Object(), &spot.onSwitch);
    Value arguments[] = {Value::From(21)};
    EXPECT_EQ(call.function->Invoke(call.target.Object(), arguments).Int(), 42);
    // A member of another type holds no callable.
    EXPECT_FALSE(BoundCall::Of(*TypeOf<Spot>()->FindField("label"), &spot));
    // Holding a callable member doesn't make the owner callable; Lamp itself registered no call
    // method.
    EXPECT_EQ(TypeOf<Lamp>()->CallMethod(), nullptr);
}

TEST(ScriptFacingRegistry, ATypeMayHaveATextFormOfItsOwn)
{
    Spot spot;
    spot.label = "porch";
    EXPECT_TRUE(TypeOf<Lamp>()->HasText());
    // The cast hands over the address of the Lamp part, matching the type whose text function
    // runs.
    EXPECT_EQ(TypeOf<Lamp>()->Text(static_cast<const Lamp*>(&spot)), "Lamp porch");
    EXPECT_FALSE(TypeOf<Spot>()->HasText());
    EXPECT_THROW(TypeOf<Spot>()->Text(&spot), ReflectionError);
}
