// The object generator reads the binary form through its own direct steps when the reader is
// the binary reader, and through the general reader calls otherwise. A reader that forwards
// every call to a binary reader takes the general route: both must give the same objects, the
// same conversions and the same errors.
#include "FrameworkTypes.h"
#include "JsonException.h"
#include "JsonSerializer.h"
#include "Vector2Formatter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace VorluneJson;

namespace ReadPathTypes {
inline constexpr Reflection::Module module{"ReadPathTests", "1.0.0.0"};

enum class Side : int32_t { NONE = 0, LEFT = 1, RIGHT = 2 };
// An enum cannot hold a static Describe, so its description is a free function beside it.
inline void DescribeType(Reflection::TypeBuilder<Side>& type)
{
    type.Name("ReadPathTypes.Side", module);
    type.Enumerator("NONE", Side::NONE);
    type.Enumerator("LEFT", Side::LEFT);
    type.Enumerator("RIGHT", Side::RIGHT);
}

struct Item {
    std::string item;
    int32_t count = 0;
    float condition = 1;
    // Compares memberwise and floats exactly, so a value that came back only nearly the same would
    // fail.
    bool operator==(const Item&) const = default;
    static void Describe(Reflection::TypeBuilder<Item>& t)
    {
        t.Name("ReadPathTypes.Item", module);
        t.Field("item", &Item::item);
        t.Field("count", &Item::count);
        t.Field("condition", &Item::condition);
    }
};

// Has a member for each kind of value the generator must read: numbers of several widths, an enum,
// a formatted vector, an optional, a nested object, a list and maps. Several defaults are not
// zero, so a member kept at its default and one wrongly cleared look different when compared.
struct Thing {
    int32_t id = 0;
    std::string kind = "unset";
    Side side = Side::NONE;
    Framework::Vector2 position{1, 2};
    float rotation = 0;
    double health = 100;
    uint8_t level = 0;
    int64_t score = 0;
    bool alive = true;
    std::string script;
    // Keeps apart a value that is absent and one that is 0, as MakeWorld uses both.
    std::optional<int32_t> target;
    Item best{"nothing", 1, 0.5f};
    std::vector<Item> items;
    std::map<std::string, int32_t> counters;
    std::map<std::string, std::string> notes;
    bool operator==(const Thing&) const = default;
    static void Describe(Reflection::TypeBuilder<Thing>& t)
    {
        t.Name("ReadPathTypes.Thing", module);
        t.Field("id", &Thing::id);
        t.Field("kind", &Thing::kind);
        t.Field("side", &Thing::side);
        t.Field("position", &Thing::position);
        t.Field("rotation", &Thing::rotation);
        t.Field("health", &Thing::health);
        t.Field("level", &Thing::level);
        t.Field("score", &Thing::score);
        t.Field("alive", &Thing::alive);
        t.Field("script", &Thing::script);
        t.Field("target", &Thing::target);
        t.Field("best", &Thing::best);
        t.Field("items", &Thing::items);
        t.Field("counters", &Thing::counters);
        t.Field("notes", &Thing::notes);
    }
};

struct World {
    std::string level;
    std::vector<Thing> things;
    std::map<std::string, std::string> story;
    bool operator==(const World&) const = default;
    static void Describe(Reflection::TypeBuilder<World>& t)
    {
        t.Name("ReadPathTypes.World", module);
        t.Field("level", &World::level);
        t.Field("things", &World::things);
        t.Field("story", &World::story);
    }
};

// Written under the same names with other kinds, so that the reader must convert, skip or refuse.
struct LooseThing {
    // Against Thing: a double for an int32, a number for text, an int64 for a byte, text for an
    // int64 and an int32 for a float. The names must stay equal to Thing's, or the members would
    // be skipped and not converted.
    double id = 0;
    int32_t kind = 0;
    int64_t level = 0;
    std::string score;
    int32_t rotation = 0;
    // Thing has no member of this name, so the reader must step over the value.
    std::string unknown = "skipped";
    std::map<std::string, double> counters;
    std::map<std::string, int32_t> notes;
    static void Describe(Reflection::TypeBuilder<LooseThing>& t)
    {
        t.Name("ReadPathTypes.LooseThing", module);
        t.Field("id", &LooseThing::id);
        // Described ahead of kind and the rest, so members are still to be read after the skip; a
        // skip that ended on the wrong byte would spoil them.
        t.Field("unknown", &LooseThing::unknown);
        t.Field("kind", &LooseThing::kind);
        t.Field("level", &LooseThing::level);
        t.Field("score", &LooseThing::score);
        t.Field("rotation", &LooseThing::rotation);
        t.Field("counters", &LooseThing::counters);
        t.Field("notes", &LooseThing::notes);
    }
};

// Carries no level and no story, so reading it as a World also covers members missing from the
// data.
struct LooseWorld {
    std::vector<LooseThing> things;
    static void Describe(Reflection::TypeBuilder<LooseWorld>& t)
    {
        t.Name("ReadPathTypes.LooseWorld", module);
        t.Field("things", &LooseWorld::things);
    }
};
} // namespace ReadPathTypes

using namespace ReadPathTypes;

namespace {

// Every call handed to a binary reader, which the generator then cannot tell for one.
class ForwardingReader final : public SerializerReader {
public:
    explicit ForwardingReader(std::span<const uint8_t> data) : inner(data) {}
    void SetStringCache(StringCache& cache) override { inner.SetStringCache(cache); }
    void ReadMemberCache() override { inner.ReadMemberCache(); }
    int32_t ReadMemberKey() override { return inner.ReadMemberKey(); }
    void Dispose() override { inner.Dispose(); }
    void End() override { inner.End(); }
    void EndArray() override { inner.EndArray(); }
    void EndObject() override { inner.EndObject(); }
    std::string GetAdjacentCodeForError() const override { return inner.GetAdjacentCodeForError(); }
    bool NextArrayValue() override { return inner.NextArrayValue(); }
    bool NextObjectValue() override { return inner.NextObjectValue(); }
    bool NullCheckBeginArray(int32_t& count) override { return inner.NullCheckBeginArray(count); }
    bool NullCheckBeginObject() override { return inner.NullCheckBeginObject(); }
    void Proceed() override { inner.Proceed(); }
    Reflection::Value ReadDictionaryKey(const CachedType* kind, ReflectionCache& cache) override
    {
        return inner.ReadDictionaryKey(kind, cache);
    }
    std::string_view ReadMemberNameView() override { return inner.ReadMemberNameView(); }
    std::optional<std::string> ReadStringEntity(bool unescape) override { return inner.ReadStringEntity(unescape); }
    bool IsPrimitiveArray(const CachedType* kind) override { return inner.IsPrimitiveArray(kind); }
    Reflection::Value ReadPrimitiveArray(const CachedType* kind) override { return inner.ReadPrimitiveArray(kind); }
    std::optional<std::span<const uint8_t>> ReadCustomData(int32_t size) override { return inner.ReadCustomData(size); }
    bool ReadObjectsType(ObjectTypeRecord& record) override { return inner.ReadObjectsType(record); }
    Reflection::Value ReadValue(const CachedType* kind, ReflectionCache& cache) override
    {
        return inner.ReadValue(kind, cache);
    }
    bool TryReadNumberInto(const CachedType* kind, void* field) override { return inner.TryReadNumberInto(kind, field); }
    // The names are set on this outer reader, the only one the serializer knows, and must be
    // handed on before each skip or the inner reader would skip without them.
    void SkipEntity() override
    {
        inner.SetSkippedTypeNames(skippedTypeNames);
        inner.SkipEntity();
    }
    void Start() override { inner.Start(); }
    bool TryEndArray() override { return inner.TryEndArray(); }
    bool TryEndObject() override { return inner.TryEndObject(); }
    int64_t Remaining() const override { return inner.Remaining(); }

private:
    // Holds the position in the data; the wrapper keeps none of its own, so a call not handed on
    // would leave the two routes out of step.
    VsonReader inner;
};

// A serializer that writes and reads vectors through their formatter.
struct Serializer : JsonSerializer {
    Serializer() { AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>()); }
};

// The reader's own type, VsonReader, is what lets the generator take its direct steps. Each call
// makes a new reader, while the serializer and its caches are shared between calls.
template <class T>
T ReadDirect(JsonSerializer& serializer, const std::vector<uint8_t>& data)
{
    VsonReader reader(data);
    Reflection::Value value = serializer.Deserialize(reader, Reflection::TypeOf<T>());
    return value.Get<T>();
}

// Differs from ReadDirect in the reader's type alone, so a difference in result comes from the
// route taken.
template <class T>
T ReadGeneral(JsonSerializer& serializer, const std::vector<uint8_t>& data)
{
    ForwardingReader reader(data);
    Reflection::Value value = serializer.Deserialize(reader, Reflection::TypeOf<T>());
    return value.Get<T>();
}

// The error message a read gives, or nothing.
template <class Read>
std::optional<std::string> ErrorOf(Read read)
{
    try {
        read();
    } catch (const JsonException& error) {
        return error.Message();
    } catch (const std::exception& error) {
        // The prefix keeps an error from outside the JSON library from passing for a JSON error
        // with the same text.
        return std::string("other: ") + error.what();
    }
    return std::nullopt;
}

// Builds the same world on each call, with values picked by remainders of the index so that empty,
// default and filled members meet in many combinations.
World MakeWorld()
{
    World world;
    world.level = "harbour";
    for (int i = 0; i < 40; ++i) {
        Thing thing;
        // Runs from -7000 through 0 at index 7 up to 32000.
        thing.id = i * 1000 - 7000; // negative, small and wide integers
        thing.kind = i % 3 == 0 ? "Human" : i % 3 == 1 ? "Turret" : "";
        thing.side = static_cast<Side>(i % 3);
        thing.position = {static_cast<float>(i) * 1.5f, -static_cast<float>(i)};
        // Sevenths have no exact float, so this shows that the binary form keeps the stored value
        // and does not round it again.
        thing.rotation = static_cast<float>(i) / 7.0f;
        thing.health = i * 0.1;
        // The highest is 39 * 6 = 234, which still fits a byte.
        thing.level = static_cast<uint8_t>(i * 6);
        // From index 31 on the value is past the int32 range, up to 2^39 at index 39.
        thing.score = int64_t{1} << (i % 50);
        thing.alive = i % 4 != 0;
        // Long texts stay out of the string table.
        thing.script = i % 5 == 0 ? std::string(100 + i, 'x') : "scripts/s" + std::to_string(i) + ".lua";
        // Odd things keep no target; thing 0 has a target of 0, which must not be read as none.
        if (i % 2 == 0)
            thing.target = i;
        // The others keep the default item, whose name is not empty.
        if (i % 3 == 0)
            thing.best = {"best" + std::to_string(i), i, 2.0f};
        // Gives zero to three items, so every fourth thing has an empty list.
        for (int n = 0; n < i % 4; ++n)
            thing.items.push_back({"item" + std::to_string(n), n * 3, static_cast<float>(n) / 4.0f});
        // Includes an empty key and negative counts; every third thing keeps an empty map.
        if (i % 3 != 0)
            thing.counters = {{"kills", i}, {"alerts", -i}, {"", 0}};
        thing.notes = {{"seen", i % 2 ? "yes" : ""}};
        world.things.push_back(std::move(thing));
    }
    // 300 letters are too long for the string table and also for a one-byte length, so this text
    // takes the two-byte header.
    world.story = {{"quest_1", "done"}, {"quest_2", std::string(300, 'q')}};
    return world;
}

} // namespace

TEST(BinaryReadPath, SaveShapedDocumentReadsTheSameBothWays)
{
    Serializer serializer;
    const World world = MakeWorld();
    const auto data = serializer.SerializeToBinary(world);
    const World direct = ReadDirect<World>(serializer, data);
    EXPECT_EQ(direct, ReadGeneral<World>(serializer, data));
    // Together with the comparison above this ties both routes to the source, so they cannot agree
    // on a wrong result.
    EXPECT_EQ(direct, world);
    // A second document reuses the records the first filled in.
    World other = world;
    // Fewer things, and the second loses its one item: whatever was left over from the longer
    // document would show here.
    other.things.resize(3);
    other.things[1].items.clear();
    const auto otherData = serializer.SerializeToBinary(other);
    EXPECT_EQ(ReadDirect<World>(serializer, otherData), other);
    // Reads the long document again after the short one, so the reuse is tried in both directions.
    EXPECT_EQ(ReadDirect<World>(serializer, data), world);
}

TEST(BinaryReadPath, ConversionsSkipsAndRefusalsMatchTheGeneralRead)
{
    Serializer serializer;
    LooseWorld loose;
    LooseThing fits;
    // 7 and 8 are equally near, and the even one is 8.
    fits.id = 7.5;     // rounds half to even
    fits.kind = 42;    // text from a number
    fits.level = 200;  // fits a byte
    fits.score = "-12"; // a number from text
    fits.rotation = 3;  // a float from an integer
    fits.counters = {{"a", 2.0}, {"b", -3.0}};
    fits.notes = {{"n", 5}};
    loose.things.push_back(fits);
    const auto data = serializer.SerializeToBinary(loose);
    const World direct = ReadDirect<World>(serializer, data);
    EXPECT_EQ(direct, ReadGeneral<World>(serializer, data));
    // Stops the test here if the list is not of one thing, as the checks below index its first
    // element.
    ASSERT_EQ(direct.things.size(), 1u);
    EXPECT_EQ(direct.things[0].id, 8);
    EXPECT_EQ(direct.things[0].kind, "42");
    EXPECT_EQ(direct.things[0].level, 200);
    EXPECT_EQ(direct.things[0].score, -12);
    EXPECT_EQ(direct.things[0].rotation, 3.0f);
    EXPECT_EQ(direct.things[0].counters, (std::map<std::string, int32_t>{{"a", 2}, {"b", -3}}));
    EXPECT_EQ(direct.things[0].notes, (std::map<std::string, std::string>{{"n", "5"}}));

    // Values that do not fit: the same message, naming the same place, either way.
    const auto refused = [&](LooseThing thing) {
        LooseWorld world;
        world.things.push_back(std::move(thing));
        const auto bytes = serializer.SerializeToBinary(world);
        const auto direct = ErrorOf([&] { ReadDirect<World>(serializer, bytes); });
        // Needed besides the comparison: if neither route failed, both results would be empty and
        // would compare equal.
        EXPECT_TRUE(direct.has_value());
        EXPECT_EQ(direct, ErrorOf([&] { ReadGeneral<World>(serializer, bytes); }));
    };
    LooseThing wide;
    // A byte ends at 255, so unlike the 200 above this cannot be narrowed.
    wide.level = 300;
    refused(wide);
    LooseThing text;
    text.score = "many";
    refused(text);
    LooseThing fraction;
    fraction.counters = {{"half", 1e300}};
    refused(fraction);
}

TEST(BinaryReadPath, DamagedDocumentsReadOrFailAlike)
{
    // One serializer serves all the reads, so a read that failed halfway must leave it fit for the
    // next.
    Serializer serializer;
    World world = MakeWorld();
    // Six things keep the run short, as each body byte costs 14 documents read twice, and still
    // include long scripts, absent targets, and empty and filled lists.
    world.things.resize(6);
    const auto data = serializer.SerializeToBinary(world);
    int32_t table = 0;
    // The document's first four bytes are the offset of the string table, which is also where the
    // body ends. The copy takes them in the machine's byte order, so it relies on a little-endian
    // one.
    std::memcpy(&table, data.data(), sizeof table);
    // Guards the loop bound too: the -1 of a document without a table would turn into a huge
    // number in the cast.
    ASSERT_GT(table, 4);
    // Every byte of the body in turn replaced by a token of each kind (or a length byte).
    for (std::size_t at = 4; at < static_cast<std::size_t>(table); ++at) {
        for (const uint8_t token : {0x00, 0x01, 0x03, 0x06, 0x07, 0x0D, 0x20, 0x22, 0x31, 0x40, 0x44, 0x45, 0x46, 0xFF}) {
            // A new copy each time, so only one byte differs. Where the token equals the byte
            // already there, the document stays intact and must simply read.
            auto damaged = data;
            damaged[at] = token;
            std::optional<World> direct, general;
            const auto directError = ErrorOf([&] { direct = ReadDirect<World>(serializer, damaged); });
            const auto generalError = ErrorOf([&] { general = ReadGeneral<World>(serializer, damaged); });
            // The token is printed as an int, since a uint8_t would come out as a character.
            ASSERT_EQ(directError, generalError) << at << " " << int{token};
            // Compared as written: a damaged float may be NaN, which equals nothing.
            ASSERT_EQ(direct.has_value(), general.has_value());
            // Both routes were just shown to agree on success, so checking one is enough before
            // both are used.
            if (direct) {
                ASSERT_EQ(serializer.SerializeToBinary(*direct), serializer.SerializeToBinary(*general))
                    << at << " " << int{token};
            }
        }
    }
}
