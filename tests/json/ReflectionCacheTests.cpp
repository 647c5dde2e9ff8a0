/*
 * Checks what the reflection cache builds from described types. The types in CacheTestTypes each
 * describe themselves through a TypeBuilder, and a test then looks them up by type or by qualified
 * name and inspects the cached entry: its members, element types, type codes and enum table. Most
 * tests work on one local cache, and repeated lookups in it must give the same entry or the same
 * failure. Pointers taken from a cache are borrowed, so they are used only while that cache is
 * alive.
 */
#include "FrameworkTypes.h"
#include "JsonException.h"
#include "ReflectionCache.h"

#include <gtest/gtest.h>

using namespace VorluneJson;
using Reflection::TypeBuilder;
using Reflection::TypeCode;
using Reflection::TypeOf;

namespace CacheTestTypes {

inline constexpr Reflection::Module testModule{"CacheTests", "1.0.0.0"};

// Describes five members that differ in visibility. Only publicField and ReadWrite should reach
// the cache; the private field, the ignored field and the property with a private setter should be
// left out.
class Mixed {
public:
    int32_t publicField = 1;
    int32_t ignored = 2;
    int32_t ReadOnlyOutside() const { return 3; }
    void SetReadOnlyOutside(int32_t) {}
    int32_t ReadWrite() const { return readWrite; }
    void SetReadWrite(int32_t value) { readWrite = value; }
    static void Describe(TypeBuilder<Mixed>& type)
    {
        type.Name("CacheTestTypes.Mixed", testModule);
        type.Field("publicField", &Mixed::publicField);
        type.Field("privateField", &Mixed::privateField).Private();
        type.Field("ignored", &Mixed::ignored).Mark<Reflection::JsonIgnore>();
        // A setter is supplied, yet it is marked private, so the property must be dropped although
        // it could technically be written.
        type.Property("ReadOnlyOutside", &Mixed::ReadOnlyOutside, &Mixed::SetReadOnlyOutside).PrivateSetter();
        type.Property("ReadWrite", &Mixed::ReadWrite, &Mixed::SetReadWrite);
    }

private:
    int32_t privateField = 0;
    int32_t readWrite = 0;
};

// Refers to itself through its list of children, so building its entry needs the entry for Tree
// while that one is still in progress.
struct Tree {
    std::vector<Tree> children;
    std::optional<int32_t> weight;
    static void Describe(TypeBuilder<Tree>& type)
    {
        type.Name("CacheTestTypes.Tree", testModule);
        type.Field("children", &Tree::children);
        type.Field("weight", &Tree::weight);
    }
};

// Two names for the number 1, so a lookup by number has two candidates while a lookup by name has
// one.
enum class Alias : int32_t { A = 1, B = 1 };
inline void DescribeType(TypeBuilder<Alias>& type)
{
    type.Name("CacheTestTypes.Alias", testModule);
    type.Enumerator("A", Alias::A);
    type.Enumerator("B", Alias::B);
}

struct Base {
    int32_t x = 0;
    virtual ~Base() = default;
    static void Describe(TypeBuilder<Base>& type)
    {
        type.Name("CacheTestTypes.Base", testModule);
        type.Field("x", &Base::x);
    }
};

// Hides the base's member of the same name: both are listed, which the cache refuses.
struct Hiding : Base {
    int32_t x = 0;
    static void Describe(TypeBuilder<Hiding>& type)
    {
        // Naming Base as the base type brings in its x; the field described next adds a second x.
        type.Name("CacheTestTypes.Hiding", testModule).Base<Base>();
        type.Field("x", &Hiding::x);
    }
};

// No other test here registers this type. The name lookup test relies on it being unknown until
// its own Register call.
struct Late {
    static void Describe(TypeBuilder<Late>& type) { type.Name("CacheTestTypes.Late", testModule); }
};

} // namespace CacheTestTypes

using namespace CacheTestTypes;

TEST(ReflectionCache, PublicFieldsFirstThenPropertiesWithPublicSetters)
{
    ReflectionCache cache;
    const CachedType* mixed = cache.FindType(TypeOf<Mixed>());
    // Five members are described and three are filtered out. The assertion is fatal because the
    // indexing below needs both remaining entries.
    ASSERT_EQ(mixed->members.size(), 2u);
    EXPECT_EQ(mixed->members[0]->name, "publicField");
    EXPECT_TRUE(mixed->members[0]->IsField());
    EXPECT_EQ(mixed->members[1]->name, "ReadWrite");
    EXPECT_FALSE(mixed->members[1]->IsField());
    // The lookup by name gives the very object the member list holds, not a copy.
    EXPECT_EQ(mixed->FindMember("ReadWrite"), mixed->members[1].get());
    EXPECT_EQ(mixed->FindMember("privateField"), nullptr);
    EXPECT_EQ(mixed->members[0]->_tmpStrId, -1);
    EXPECT_TRUE(mixed->isObject);
    EXPECT_FALSE(mixed->isPrimitive);
    // Asking again returns the same entry, so cached types can be compared by pointer.
    EXPECT_EQ(cache.FindType(TypeOf<Mixed>()), mixed);
    EXPECT_EQ(cache.stringType->typeCode, TypeCode::String);
    EXPECT_EQ(cache.intType->typeCode, TypeCode::Int32);
}

TEST(ReflectionCache, CollectionsNullablesAndSelfReference)
{
    ReflectionCache cache;
    const CachedType* tree = cache.FindType(TypeOf<Tree>());
    const CachedType* children = tree->FindMember("children")->memberType;
    // A vector counts as a generic list but not as an array; the byte array further down is both
    // an array and a list.
    EXPECT_TRUE(children->isList);
    EXPECT_TRUE(children->isGenericList);
    EXPECT_FALSE(children->isArray);
    // The element type leads back to the entry being inspected, which shows that the
    // self-reference ended in one shared entry instead of a second one.
    EXPECT_EQ(children->elementType1, tree);
    EXPECT_TRUE(children->members.empty());

    const CachedType* weight = tree->FindMember("weight")->memberType;
    EXPECT_TRUE(weight->isNullable);
    // A nullable type takes the type code of the value it wraps, so only isNullable tells it from
    // a plain int32_t.
    EXPECT_EQ(weight->typeCode, TypeCode::Int32);
    EXPECT_TRUE(weight->isPrimitive);

    const CachedType* bytes = cache.FindType(TypeOf<Reflection::Array<uint8_t>>());
    EXPECT_TRUE(bytes->isArray && bytes->isList);
    EXPECT_EQ(bytes->elementType1->typeCode, TypeCode::Byte);
    const CachedType* map = cache.FindType(TypeOf<std::unordered_map<int32_t, std::string>>());
    EXPECT_TRUE(map->isDictionary);
    // For a dictionary the first element type is the key and the second is the value.
    EXPECT_EQ(map->elementType1->typeCode, TypeCode::Int32);
    EXPECT_EQ(map->elementType2->typeCode, TypeCode::String);

    const CachedType* alias = cache.FindType(TypeOf<Alias>());
    EXPECT_TRUE(alias->isEnum && alias->isPrimitive);
    EXPECT_EQ(alias->typeCode, TypeCode::Int32);
    // typeCode shows the enum's underlying int32_t, while matchTypeCode stays Empty for an enum.
    EXPECT_EQ(alias->matchTypeCode, TypeCode::Empty);

    // Framework value types are records of their public fields.
    const CachedType* vector = cache.FindType(TypeOf<Framework::Vector2>());
    ASSERT_EQ(vector->members.size(), 2u);
    EXPECT_EQ(vector->members[0]->name, "X");
    EXPECT_EQ(vector->members[1]->memberType->typeCode, TypeCode::Single);
    EXPECT_EQ(cache.FindType(TypeOf<Framework::Color>())->members.size(), 4u);
}

TEST(ReflectionCache, EnumCacheWithAliases)
{
    ReflectionCache cache;
    // This reference points into the cache, so the cache has to outlive its use.
    const EnumCache& aliases = *cache.FindType(TypeOf<Alias>())->enumCache;
    // Dereferences the result without testing it, so it suits only input that is expected to
    // parse.
    auto number = [&](const Reflection::Value& stored) { return aliases.Parse(stored)->Int(); };
    EXPECT_EQ(number(Reflection::Value::From(1)), 1);     // reads as A
    EXPECT_EQ(number(Reflection::Value::Text("B")), 1);   // B (the same number)
    EXPECT_EQ(number(Reflection::Value::From(7)), 7);     // no member has 7: the value 7
    EXPECT_EQ(aliases.Parse(std::string_view("B"))->Get<Alias>(), Alias::B);
    // A and B are both 1, so this comparison would hold whichever of the two names was chosen.
    EXPECT_EQ(aliases.Parse(std::string_view("1"))->Get<Alias>(), Alias::A);
    // Spaces around the digits are skipped, and a number without a named member is kept as it is.
    EXPECT_EQ(aliases.Parse(std::string_view(" -3 "))->Int(), -3);
    EXPECT_FALSE(aliases.Parse(std::string_view("C")));
    // This is 2^32. Keeping only the low 32 bits would give 0, so it has to be refused instead of
    // cut down.
    EXPECT_FALSE(aliases.Parse(std::string_view("4294967296")));
    EXPECT_FALSE(aliases.Parse(Reflection::Value::Text("C")));
    // The same rule for a stored integer: 2^40 also has 32 zero low bits.
    EXPECT_FALSE(aliases.Parse(Reflection::Value::From(int64_t{1} << 40)));
}

TEST(ReflectionCache, NamesFromDataResolveOnceAndFailuresAreReported)
{
    ReflectionCache cache;
    const std::string mixedName = std::string(TypeOf<Mixed>()->QualifiedName());
    // Looking up by qualified name and by type must end at one shared entry.
    EXPECT_EQ(cache.FindType(mixedName), cache.FindType(TypeOf<Mixed>()));
    EXPECT_EQ(cache.FindType(std::string_view("Nowhere.Thing")), nullptr);

    // A name that did not resolve stays unresolved for the life of the cache.
    const std::string lateName = "CacheTestTypes.Late, CacheTests";
    EXPECT_EQ(cache.FindType(std::string_view(lateName)), nullptr);
    Reflection::Register<Late>();
    EXPECT_EQ(cache.FindType(std::string_view(lateName)), nullptr);
    // A second cache finds the type, so the registration did take effect and the null above comes
    // from what the first cache remembered.
    ReflectionCache fresh;
    EXPECT_NE(fresh.FindType(std::string_view(lateName)), nullptr);

    // The second pass checks that a failed build leaves no half-filled entry behind: the same
    // lookup must throw the same message again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            cache.FindType(TypeOf<Hiding>());
            FAIL() << "two members named x must be refused";
        } catch (const JsonException& error) {
            // The message gives the short name Hiding, without the namespace part used in its
            // description.
            EXPECT_EQ(error.Message(), "Type Hiding threw an exception: A member named x already exists");
        }
    }
}
