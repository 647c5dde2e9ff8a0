/*
 * Describes a few small types to the reflection registry and checks what can be read back from it:
 * members, names, type codes, enumerations, containers and methods. A type's description runs
 * through a builder, and TypeOf then returns the type's record, which the tests compare by address
 * because one type has one record. Values pass in and out of members, containers and calls wrapped
 * in Value. The registry is a single instance shared by the tests, so what one of them registers
 * is there for those that follow.
 */
#include "Reflection.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

using namespace Reflection;

namespace RegistryTestTypes {

// The version becomes part of the qualified names checked below, so changing it here means
// changing the expected text there.
inline constexpr Module testModule{"RegistryTests", "1.0.5.0"};

struct Preferred {}; // a member marker of another layer, as the preferred-name marker is

// The values are picked for the edge cases: two names share the value 1, and one value is
// negative, which shows whether sorting and lookup respect the sign of the 16-bit type.
enum class Size : int16_t { SMALL = 1, TINY = 1, LARGE = -4, HUGE_ = 9 };
// An enumeration can't have a static Describe as the classes here do, so a free function in its
// own namespace describes it.
inline void DescribeType(TypeBuilder<Size>& type)
{
    type.Name("RegistryTestTypes.Size", testModule);
    type.Enumerator("SMALL", Size::SMALL);
    // The marker belongs to the name, not to the value: SMALL has the same value and stays
    // unmarked.
    type.Enumerator("TINY", Size::TINY).Mark<Preferred>();
    type.Enumerator("LARGE", Size::LARGE);
    type.Enumerator("HUGE_", Size::HUGE_);
}

// The virtual destructor lets a pointer to this class own and delete a Cat, and makes the
// dynamic_cast in the tests possible.
class Animal {
public:
    virtual ~Animal() = default;
    int legs = 4;
    std::string Name() const { return name; }
    void SetName(std::string value) { name = std::move(value); }
    int Legs(int extra) const { return legs + extra; }
    static void Describe(TypeBuilder<Animal>& type)
    {
        type.Name("RegistryTestTypes.Animal", testModule);
        type.Field("legs", &Animal::legs);
        // The private field can be named here because Describe is itself a member. Its access is
        // recorded with the description, and the field stays readable through the registry.
        type.Field("secret", &Animal::secret).Private();
        type.Property("Name", &Animal::Name, &Animal::SetName);
        type.Method("Legs", &Animal::Legs);
    }

private:
    std::string name;
    int secret = 7;
};

class Cat : public Animal {
public:
    bool indoor = true;
    std::vector<std::unique_ptr<Cat>> kittens; // a type that holds its own type
    Size size = Size::SMALL;
    static int Count(int8_t a, double b) { return a + static_cast<int>(b); }
    static void Describe(TypeBuilder<Cat>& type)
    {
        // Naming the base is what brings the inherited fields, property and method into this
        // type's lists.
        type.Name("RegistryTestTypes.Cat", testModule).Base<Animal>();
        type.Field("indoor", &Cat::indoor).Mark<JsonIgnore>();
        type.Field("kittens", &Cat::kittens);
        type.Field("size", &Cat::size);
        // A computed property with a getter alone: it has no setter, and writing to it throws.
        type.Property("Loud", [](const Cat& cat) { return cat.legs > 3; });
        type.Method("Count", &Cat::Count);
    }
};

// Brings together the kinds of holder a field can have: an owning pointer, an optional, a general
// value, an array, and a hashed and an ordered map.
struct Shelter {
    std::unique_ptr<Animal> resident;
    std::optional<int32_t> capacity;
    Value anything;
    Array<uint8_t> codes;
    std::unordered_map<std::string, int32_t> ages;
    std::map<int32_t, std::string> names;
    static void Describe(TypeBuilder<Shelter>& type)
    {
        // The part behind the "+" is the short name, so Name() gives "Outer" while the qualified
        // name keeps both parts.
        type.Name("RegistryTestTypes.Shelter+Outer", testModule);
        type.Field("resident", &Shelter::resident);
        type.Field("capacity", &Shelter::capacity);
        type.Field("anything", &Shelter::anything);
        type.Field("codes", &Shelter::codes);
        type.Field("ages", &Shelter::ages);
        type.Field("names", &Shelter::names);
    }
};

// The two fields are different, but both are described as "a"; it is the repeated name that must
// be refused.
struct Twice {
    int a = 0;
    int b = 0;
    static void Describe(TypeBuilder<Twice>& type)
    {
        type.Name("RegistryTestTypes.Twice", testModule);
        type.Field("a", &Twice::a);
        type.Field("a", &Twice::b);
    }
};

// Its description never sets a name, which makes the type unusable: TypeOf must throw.
struct Nameless {
    static void Describe(TypeBuilder<Nameless>&) {}
};

// Registered only by name lookups' side: never asked for by C++ type before the test.
struct Unasked {
    static void Describe(TypeBuilder<Unasked>& type) { type.Name("RegistryTestTypes.Unasked", testModule); }
};

} // namespace RegistryTestTypes

using namespace RegistryTestTypes;

namespace {

std::vector<std::string> Names(const std::vector<const Member*>& members)
{
    std::vector<std::string> names;
    for (const Member* member : members)
        names.emplace_back(member->Name());
    return names;
}

} // namespace

TEST(Registry, MembersAreListedBaseFirstWithAccessMarkersAndSetters)
{
    const Type* cat = TypeOf<Cat>();
    EXPECT_EQ(Names(cat->Fields()), (std::vector<std::string>{"legs", "secret", "indoor", "kittens", "size"}));
    EXPECT_EQ(Names(cat->Properties()), (std::vector<std::string>{"Name", "Loud"}));
    EXPECT_EQ(cat->FindField("secret")->GetAccess(), Access::Private);
    EXPECT_TRUE(cat->FindField("indoor")->Markers().Has<JsonIgnore>());
    EXPECT_FALSE(cat->FindField("legs")->Markers().Has<JsonIgnore>());
    EXPECT_TRUE(cat->FindProperty("Name")->HasSetter());
    EXPECT_FALSE(cat->FindProperty("Loud")->HasSetter());
    EXPECT_EQ(cat->FindField("legs")->DeclaringType(), TypeOf<Animal>());
    EXPECT_EQ(cat->BaseType(), TypeOf<Animal>());

    // Inherited members read and write through the derived object.
    Cat tom;
    // This also decides the check of Loud below: 3 legs are not more than 3, so it reads false,
    // where the initial 4 would give true.
    cat->FindField("legs")->Set(&tom, Value::From(3));
    cat->FindProperty("Name")->Set(&tom, Value::Text("Tom"));
    EXPECT_EQ(tom.legs, 3);
    EXPECT_EQ(tom.Name(), "Tom");
    EXPECT_EQ(cat->FindField("secret")->Get(&tom).Int(), 7);
    EXPECT_FALSE(cat->FindProperty("Loud")->Get(&tom).Bool());
    EXPECT_THROW(cat->FindProperty("Loud")->Set(&tom, Value::From(true)), ReflectionError);
}

TEST(Registry, SelfReferencingTypeResolves)
{
    const Type* cat = TypeOf<Cat>();
    // The owning pointer doesn't show in the description: the elements' type is Cat itself, and it
    // must be the very record that is still being described when this field is reached.
    const Type* kittens = cat->FindField("kittens")->DeclaredType();
    EXPECT_TRUE(kittens->IsGenericList());
    EXPECT_EQ(kittens->GenericArguments().at(0), cat);
    EXPECT_EQ(kittens->Sequence()->ElementType(), cat);
}

TEST(Registry, QualifiedNamesRoundTrip)
{
    const Type* shelter = TypeOf<Shelter>();
    EXPECT_EQ(shelter->Name(), "Outer");
    EXPECT_EQ(shelter->QualifiedName(),
              "RegistryTestTypes.Shelter+Outer, RegistryTests, Version=1.0.5.0, Culture=neutral, PublicKeyToken=null");
    const Type* list = TypeOf<std::vector<int32_t>>();
    // The element type stands in its own brackets with its own module, so the commas inside must
    // not be taken for the end of the list's name.
    EXPECT_EQ(list->QualifiedName(), "List`1[[Int32, Reflection, Version=1.0.0.0, Culture=neutral, "
                                     "PublicKeyToken=null]], Reflection, Version=1.0.0.0, Culture=neutral, "
                                     "PublicKeyToken=null");
    EXPECT_EQ(TypeOf<Array<int32_t>>()->FullName(), "Int32[]");

    Registry& registry = Registry::Instance();
    // "Elsewhere" holds none of these types, so a match proves that the module inside the name was
    // used. The TypeOf calls in the list also register the types before they are looked up.
    for (const Type* type : {shelter, list, TypeOf<Cat>(), TypeOf<Array<int32_t>>(), TypeOf<std::optional<float>>()})
        EXPECT_EQ(registry.Resolve(type->QualifiedName(), "Elsewhere"), type) << type->QualifiedName();
    // Without a module part the default module is searched; versions are not compared.
    EXPECT_EQ(registry.Resolve("RegistryTestTypes.Cat", "RegistryTests"), TypeOf<Cat>());
    EXPECT_EQ(registry.Resolve("RegistryTestTypes.Cat, RegistryTests, Version=1.0.4.0", "x"), TypeOf<Cat>());
    EXPECT_EQ(registry.Resolve("RegistryTestTypes.Cat", "Elsewhere"), nullptr);
    EXPECT_EQ(registry.Resolve("RegistryTestTypes.Dog, RegistryTests", "x"), nullptr);
    EXPECT_EQ(registry.Resolve("", "x"), nullptr);
    // This has to come before anything registers Unasked. A name lookup finds registered types and
    // doesn't register one itself, so the same call succeeds after Register.
    EXPECT_EQ(registry.Resolve("RegistryTestTypes.Unasked, RegistryTests", "x"), nullptr);
    Register<Unasked>();
    EXPECT_EQ(registry.Resolve("RegistryTestTypes.Unasked, RegistryTests", "x"), TypeOf<Unasked>());
}

TEST(Registry, TypeCodesAndKinds)
{
    // An enumeration reports the code of its underlying type, here Int16 for Size, while classes
    // and lists both report Object.
    const std::pair<const Type*, TypeCode> codes[] = {
        {TypeOf<bool>(), TypeCode::Boolean},    {TypeOf<char16_t>(), TypeCode::Char},
        {TypeOf<int8_t>(), TypeCode::SByte},    {TypeOf<uint8_t>(), TypeCode::Byte},
        {TypeOf<int16_t>(), TypeCode::Int16},   {TypeOf<uint16_t>(), TypeCode::UInt16},
        {TypeOf<int32_t>(), TypeCode::Int32},   {TypeOf<uint32_t>(), TypeCode::UInt32},
        {TypeOf<int64_t>(), TypeCode::Int64},   {TypeOf<uint64_t>(), TypeCode::UInt64},
        {TypeOf<float>(), TypeCode::Single},    {TypeOf<double>(), TypeCode::Double},
        {TypeOf<std::string>(), TypeCode::String}, {TypeOf<Cat>(), TypeCode::Object},
        {TypeOf<Size>(), TypeCode::Int16},      {TypeOf<std::vector<int>>(), TypeCode::Object},
    };
    for (auto [type, code] : codes)
        EXPECT_EQ(type->Code(), code) << type->Name();
    // Pins the numbers behind the names, so that a change which shifts them is noticed.
    EXPECT_EQ(static_cast<int>(TypeCode::Boolean), 3);
    EXPECT_EQ(static_cast<int>(TypeCode::String), 18);

    const Type* shelter = TypeOf<Shelter>();
    const Type* capacity = shelter->FindField("capacity")->DeclaredType();
    EXPECT_TRUE(capacity->IsNullable());
    EXPECT_EQ(capacity->NullableOf(), TypeOf<int32_t>());
    // An array counts as a list but not as a generic list, so code that must tell the two apart
    // can't rely on IsList.
    EXPECT_TRUE(shelter->FindField("codes")->DeclaredType()->IsArray());
    EXPECT_FALSE(shelter->FindField("codes")->DeclaredType()->IsGenericList());
    EXPECT_TRUE(shelter->FindField("codes")->DeclaredType()->IsList());
    EXPECT_TRUE(shelter->FindField("ages")->DeclaredType()->IsDictionary());
    EXPECT_EQ(shelter->FindField("resident")->DeclaredType(), TypeOf<Animal>());
    EXPECT_TRUE(shelter->FindField("anything")->DeclaredType()->IsGeneralObject());
    // A string counts as primitive, but an enumeration doesn't, although its type code is that of
    // a number.
    EXPECT_TRUE(TypeOf<std::string>()->IsPrimitive());
    EXPECT_FALSE(TypeOf<Size>()->IsPrimitive());
}

TEST(Registry, PolymorphicMembersKeepTheirRunTimeType)
{
    const Type* animal = TypeOf<Animal>();
    const Type* cat = TypeOf<Cat>();
    EXPECT_TRUE(animal->IsAssignableFrom(cat));
    EXPECT_FALSE(cat->IsAssignableFrom(animal));
    EXPECT_TRUE(TypeOf<Value>()->IsAssignableFrom(TypeOf<Shelter>()));
    EXPECT_TRUE(TypeOf<std::optional<int32_t>>()->IsAssignableFrom(TypeOf<int32_t>()));
    // Assignability doesn't convert between number types, not even where a value would fit; method
    // arguments, tested further down, are more lenient.
    EXPECT_FALSE(TypeOf<std::optional<int32_t>>()->IsAssignableFrom(TypeOf<int64_t>()));

    Shelter shelter;
    const Member* resident = TypeOf<Shelter>()->FindField("resident");
    resident->Set(&shelter, cat->Create());
    // Shows that the field holds a whole Cat and not just its Animal part.
    ASSERT_NE(dynamic_cast<Cat*>(shelter.resident.get()), nullptr);
    Value read = resident->Get(&shelter);
    EXPECT_EQ(read.GetType(), cat);
    // Equal addresses prove that reading the member gives access to the object in the field, not
    // to a copy of it.
    EXPECT_EQ(&read.As<Cat>(), shelter.resident.get());
    EXPECT_EQ(&read.As<Animal>(), shelter.resident.get());

    // A type that is not the declared one nor derived from it is refused; so is null into
    // nothing at all but a holder.
    EXPECT_THROW(resident->Set(&shelter, TypeOf<Shelter>()->Create()), ReflectionError);
    // An empty Value is null and clears the pointer. The Cat is gone after this, so `read` must
    // not be used any more.
    resident->Set(&shelter, Value());
    EXPECT_EQ(shelter.resident, nullptr);

    const Member* anything = TypeOf<Shelter>()->FindField("anything");
    anything->Set(&shelter, cat->Create());
    // A general value reports the type of its content, not Value itself.
    EXPECT_EQ(anything->Get(&shelter).GetType(), cat);
    anything->Set(&shelter, Value::From(2.5));
    EXPECT_EQ(anything->Get(&shelter).Double(), 2.5);
}

TEST(Registry, EnumerationsKeepDeclarationOrderAndMarkers)
{
    const EnumInfo* info = TypeOf<Size>()->Enum();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->Underlying(), TypeCode::Int16);
    std::vector<std::string> declared, sorted;
    for (const EnumMember& member : info->Members())
        declared.push_back(member.name);
    for (const EnumMember* member : info->SortedByValue())
        sorted.push_back(member->name);
    EXPECT_EQ(declared, (std::vector<std::string>{"SMALL", "TINY", "LARGE", "HUGE_"}));
    // Sorting is by signed value: -4, 1, 1, 9. SMALL stays before TINY because equal values keep
    // the order of declaration.
    EXPECT_EQ(sorted, (std::vector<std::string>{"LARGE", "SMALL", "TINY", "HUGE_"}));
    EXPECT_TRUE(info->FindName("TINY")->markers.Has<Preferred>());
    EXPECT_FALSE(info->FindName("SMALL")->markers.Has<Preferred>());
    // With two names for one value, the first declared wins.
    EXPECT_EQ(info->FindValue(1)->name, "SMALL");
    // The lookup takes 64 bits, so a negative value must be passed sign-extended, as this cast
    // does.
    EXPECT_EQ(info->FindValue(static_cast<uint64_t>(-4))->name, "LARGE");
    // Any number makes a value, named or not, truncated to the underlying width.
    EXPECT_EQ(info->FromBits(77).Get<Size>(), static_cast<Size>(77));
    // Of 0x10005 the low 16 bits remain, which is 5. In the same way 0xFFFF below fills the 16-bit
    // type and reads as -1.
    EXPECT_EQ(info->FromBits(0x10005).Get<Size>(), static_cast<Size>(5));
    EXPECT_EQ(info->FromBits(0xFFFF).Int(), -1);
}

TEST(Registry, ContainerAdapters)
{
    Shelter shelter;
    const Type* type = TypeOf<Shelter>();

    const SequenceAdapter* codes = type->FindField("codes")->DeclaredType()->Sequence();
    // The new elements are zero; after index 2 is set the array is 0, 0, 9.
    codes->Resize(&shelter.codes, 3);
    codes->Set(&shelter.codes, 2, Value::From(uint8_t{9}));
    EXPECT_EQ(shelter.codes, (Array<uint8_t>{0, 0, 9}));
    // An array's length changes through Resize alone; appending is refused.
    EXPECT_THROW(codes->Add(&shelter.codes, Value::From(uint8_t{1})), ReflectionError);
    EXPECT_EQ(static_cast<const uint8_t*>(codes->Data(&shelter.codes))[2], 9);

    std::vector<bool> flags;
    const SequenceAdapter* list = TypeOf<std::vector<bool>>()->Sequence();
    list->Add(&flags, Value::From(true));
    list->Add(&flags, Value::From(false));
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    EXPECT_TRUE(list->Get(&flags, 0).Bool());
    // std::vector<bool> packs its elements into bits, so there is no plain element storage to
    // point to. Callers of Data must be ready for null.
    EXPECT_EQ(list->Data(&flags), nullptr);
    // A number is not turned into a bool here, not even 1.
    EXPECT_THROW(list->Add(&flags, Value::From(1)), ReflectionError);

    const DictionaryAdapter* ages = type->FindField("ages")->DeclaredType()->Dictionary();
    EXPECT_EQ(ages->KeyType(), TypeOf<std::string>());
    EXPECT_TRUE(ages->Add(&shelter.ages, Value::Text("tom"), Value::From(3)));
    // A key that is already there is reported with false and keeps its old value, 3.
    EXPECT_FALSE(ages->Add(&shelter.ages, Value::Text("tom"), Value::From(4)));
    EXPECT_EQ(shelter.ages.at("tom"), 3);
    const DictionaryAdapter* names = type->FindField("names")->DeclaredType()->Dictionary();
    names->Add(&shelter.names, Value::From(2), Value::Text("b"));
    names->Add(&shelter.names, Value::From(1), Value::Text("a"));
    std::string visited;
    names->ForEach(&shelter.names, [&](Value&& key, Value&& value) {
        visited += std::to_string(key.Int()) + std::string(value.TextValue());
    });
    // The keys went in as 2 and 1 but are visited as 1 and 2, the order of std::map. The hashed
    // map gives no such order, so this check needs the ordered one.
    EXPECT_EQ(visited, "1a2b");
}

TEST(Registry, MethodsConvertArgumentsAndResults)
{
    Cat tom;
    tom.legs = 4;
    const Method* legs = TypeOf<Cat>()->FindMethod("Legs"); // inherited
    ASSERT_NE(legs, nullptr);
    EXPECT_EQ(legs->Parameters(), std::vector<const Type*>{TypeOf<int>()});
    EXPECT_EQ(legs->ResultType(), TypeOf<int>());
    Value wide[] = {Value::From(int64_t{2})};
    // A wider number is accepted as long as its value fits the parameter: 4 legs and 2 extra make
    // 6.
    EXPECT_EQ(legs->Invoke(&tom, wide).Int(), 6);
    Value tooWide[] = {Value::From(int64_t{1} << 40)};
    // 2 to the power of 40 doesn't fit an int, and 2.5 would lose its fraction. Both throw instead
    // of being cut down, and so does a wrong number of arguments.
    EXPECT_THROW(legs->Invoke(&tom, tooWide), ReflectionError);
    Value fractional[] = {Value::From(2.5)};
    EXPECT_THROW(legs->Invoke(&tom, fractional), ReflectionError);
    EXPECT_THROW(legs->Invoke(&tom, {}), ReflectionError);

    const Method* count = TypeOf<Cat>()->FindMethod("Count");
    EXPECT_TRUE(count->IsStatic());
    Value arguments[] = {Value::From(int8_t{3}), Value::From(4)};
    // A static method needs no object, hence the null. The int 4 is converted to the double
    // parameter, and 3 + 4 gives 7.
    EXPECT_EQ(count->Invoke(nullptr, arguments).Int(), 7);
}

TEST(Registry, DescriptionFaultsAreReported)
{
    // Caught by hand because the message matters too: it must name both the member and the type.
    try {
        TypeOf<Twice>();
        FAIL() << "a duplicated member must be refused";
    } catch (const ReflectionError& error) {
        EXPECT_NE(std::string(error.what()).find("Duplicate member a in RegistryTestTypes.Twice"), std::string::npos)
            << error.what();
    }
    EXPECT_THROW(TypeOf<Twice>(), ReflectionError); // and stays refused
    EXPECT_THROW(TypeOf<Nameless>(), ReflectionError);
}
