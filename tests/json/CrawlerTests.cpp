/*
 * Writes small described records with JsonSerializer and compares the result with exact text or
 * bytes, so a change in spacing, key order or type records shows up at once. A record's static
 * Describe lists its members, and the order of those calls is the member order that the binary
 * form and DONT_SORT_KEYS follow. Some tests read the data back to show that both directions
 * agree. Options go to the constructor, so a test that compares options builds a serializer for
 * each set. Fragile::fail is shared by all objects of its type and has to be false again before
 * the next normal write.
 */
#include "JsonException.h"
#include "JsonSerializer.h"
#include "ObjectCrawler.h"
#include "SerializerTestTypes.h"
#include "Vector2Formatter.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace VorluneJson;
using namespace SerializerTestTypes;
using Bytes = std::vector<uint8_t>;

namespace CrawlerTestTypes {
// The module name and version become part of a type's full name, in the pattern that circleName
// shows below.
inline constexpr Reflection::Module module{"CrawlerTests", "1.0.0.0"};

// Covers two ways for a member to hold something other than its declared type: a pointer to a base
// class and a general object. Both start out null, so a test fills in only the one it needs.
struct Holder {
    std::unique_ptr<Shape> shape;
    Reflection::Value anything;
    static void Describe(Reflection::TypeBuilder<Holder>& type)
    {
        type.Name("CrawlerTestTypes.Holder", module);
        type.Field("shape", &Holder::shape);
        type.Field("anything", &Holder::anything);
    }
};

// A getter that fails on demand, to break a write half way.
struct Fragile {
    int32_t first = 1;
    // Static, because the test writes temporaries such as Fragile{} and could not reach a flag
    // inside the object.
    static inline bool fail = false;
    int32_t Second() const
    {
        if (fail)
            throw std::runtime_error("getter failed");
        return 2;
    }
    // Gives the property the setter that Describe passes on. The value is dropped, as the getter
    // returns a constant.
    void SetSecond(int32_t) {}
    static void Describe(Reflection::TypeBuilder<Fragile>& type)
    {
        type.Name("CrawlerTestTypes.Fragile", module);
        // Described ahead of "second", so a failing write has already handled one member when the
        // getter throws.
        type.Field("first", &Fragile::first);
        type.Property("second", &Fragile::Second, &Fragile::SetSecond);
    }
};

struct Layout {
    std::vector<Point> points{Point{1}, Point{2}};
    // The empty inner list sits between filled ones to show that it opens and closes on one line
    // and still gets its comma.
    std::vector<std::vector<int32_t>> grid{{1, 2}, {}, {3}};
    Reflection::Array<Point> none;
    std::vector<std::vector<Point>> groups{{Point{3}}};
    static void Describe(Reflection::TypeBuilder<Layout>& type)
    {
        type.Name("CrawlerTestTypes.Layout", module);
        type.Field("points", &Layout::points);
        type.Field("grid", &Layout::grid);
        type.Field("none", &Layout::none);
        type.Field("groups", &Layout::groups);
    }
};

struct Located {
    // Both numbers are exact as floats, 1.5 being 0x3FC00000 and -2 being 0xC0000000, so the
    // expected bytes can be written out in full.
    Framework::Vector2 at{1.5f, -2};
    static void Describe(Reflection::TypeBuilder<Located>& type)
    {
        type.Name("CrawlerTestTypes.Located", module);
        type.Field("at", &Located::at);
    }
};
} // namespace CrawlerTestTypes

using namespace CrawlerTestTypes;

namespace {
const std::string circleName =
    "SerializerTestTypes.Circle, SerializerTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
const std::string squareName =
    "SerializerTestTypes.Square, SerializerTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
} // namespace

TEST(ObjectCrawler, WorkedExampleIndentedAndMinified)
{
    // Described in the order d, c, b: the text form sorts the keys.
    EXPECT_EQ(JsonSerializer().Serialize(Example{}), "{\n"
                                                    "  \"b\": 1,\n"
                                                    "  \"c\": [ 1, 2 ],\n"
                                                    "  \"d\": {\n"
                                                    "    \"x\": 2\n"
                                                    "  }\n"
                                                    "}");
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED).Serialize(Example{}), R"({"b":1,"c":[1,2],"d":{"x":2}})");
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED | JsonOptions::DONT_SORT_KEYS).Serialize(Example{}),
              R"({"d":{"x":2},"c":[1,2],"b":1})");
    // The binary form keeps member order: the names enter the table as d, x, c, b.
    const Bytes data = JsonSerializer().SerializeToBinary(Example{});
    // The table is a four-byte count, here 4, then for each name the token 0x20, a one-byte length
    // and the characters.
    const Bytes table{4, 0, 0, 0, 0x20, 1, 'd', 0x20, 1, 'x', 0x20, 1, 'c', 0x20, 1, 'b'};
    // Compared from the back, because the table ends the data and the place where it starts
    // depends on the length of the body.
    EXPECT_TRUE(std::equal(table.rbegin(), table.rend(), data.rbegin()));
}

TEST(ObjectCrawler, TypeRecordsOnlyWhereTheRunTimeTypeDiffers)
{
    Drawing drawing;
    for (int i = 0; i < 3; ++i)
        drawing.shapes.push_back(std::make_unique<Circle>());
    drawing.shapes.push_back(std::make_unique<Shape>());
    drawing.main = std::make_unique<Square>();

    // With the lookup the first record of each type holds its name and defines the numbers 0,
    // 1, ... in order of appearance; later records hold the number. "main" sorts before
    // "shapes", so the square is met first. A plain shape where shapes are declared gets no
    // record; the root never does.
    Reflection::Register<Circle>();
    Reflection::Register<Square>();
    const std::string lookup = JsonSerializer(JsonOptions::MINIFIED | JsonOptions::TYPE_NAME_LOOKUP).Serialize(drawing);
    EXPECT_EQ(lookup, "{\"main\":{\"\":\"" + squareName + "\",\"id\":0},\"shapes\":[{\"\":\"" + circleName +
                          "\",\"id\":0,\"radius\":1},{\"\":1,\"id\":0,\"radius\":1},{\"\":1,\"id\":0,\"radius\":1},"
                          "{\"id\":0}]}");
    // Unsorted, the shapes are met first, so the circle takes number 0 and its repeats hold 0
    // instead of 1. The square still shows its name, being the first of its type.
    const std::string ordered =
        JsonSerializer(JsonOptions::MINIFIED | JsonOptions::TYPE_NAME_LOOKUP | JsonOptions::DONT_SORT_KEYS)
            .Serialize(drawing);
    EXPECT_EQ(ordered, "{\"shapes\":[{\"\":\"" + circleName + "\",\"id\":0,\"radius\":1},{\"\":0,\"id\":0,"
                       "\"radius\":1},{\"\":0,\"id\":0,\"radius\":1},{\"id\":0}],\"main\":{\"\":\"" + squareName +
                       "\",\"id\":0}}");
    // Without it every record holds the full name.
    const std::string full = JsonSerializer(JsonOptions::MINIFIED).Serialize(drawing);
    auto occurrences = [&](const std::string& name) {
        int n = 0;
        // The search resumes one character after the last hit, so it moves forward each round and
        // ends at npos.
        for (auto at = full.find(name); at != std::string::npos; at = full.find(name, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(occurrences(circleName), 3);
    EXPECT_EQ(occurrences(squareName), 1);

    // A record whose only content is the type record has no trailing comma.
    Holder holder;
    // Create makes the object from its type description alone, and the general member keeps the
    // run-time type that the record then names.
    holder.anything = Reflection::TypeOf<Empty>()->Create();
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED).Serialize(holder),
              R"({"anything":{"":"SerializerTestTypes.Empty, SerializerTests, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null"},"shape":null})");
    EXPECT_EQ(JsonSerializer().Serialize(holder), "{\n  \"anything\": {\n    \"\": \"SerializerTestTypes.Empty, "
                                                  "SerializerTests, Version=1.0.0.0, Culture=neutral, "
                                                  "PublicKeyToken=null\"\n  },\n  \"shape\": null\n}");
}

TEST(ObjectCrawler, KeysSortAsTextNotAsBytes)
{
    std::vector<std::string> keys{"b", "B", "a", "10", "9", "_x", "Ab", "aa"};
    std::sort(keys.begin(), keys.end(),
              [](const std::string& a, const std::string& b) { return ObjectCrawler::ComparePairsAlphabetically(a, b) < 0; });
    // The underscore comes before digits and digits before letters. Case decides only between keys
    // that are otherwise equal: Ab falls between aa and b, and b goes before B. Byte order would
    // put the capitals ahead of the small letters.
    EXPECT_EQ(keys, (std::vector<std::string>{"_x", "10", "9", "a", "aa", "Ab", "b", "B"}));

    // Number keys are sorted by their text, so 10 precedes 9 because the character 1 is less than
    // 9. The unsorted form keeps the numeric order of std::map.
    std::map<int32_t, int32_t> numbers{{9, 1}, {10, 2}};
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED).Serialize(numbers), R"({"10":2,"9":1})");
    // Value 7 has no name in Mood, so it is written as a number and sorts with the digits, ahead
    // of the names.
    std::map<Mood, int32_t> moods{{Mood::ANGRY, 1}, {Mood::CALM, 2}, {static_cast<Mood>(7), 3}};
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED).Serialize(moods), R"({"7":3,"ANGRY":1,"CALM":2})");
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED | JsonOptions::DONT_SORT_KEYS).Serialize(numbers),
              R"({"9":1,"10":2})");
    EXPECT_EQ(JsonSerializer().Serialize(std::map<std::string, int32_t>{}), "{\n}");
}

// One serializer is used throughout, because a leftover index would sit in its own type records
// and show only in a later write.
TEST(ObjectCrawler, MemberIndicesAreResetAfterAFailedWrite)
{
    JsonSerializer serializer;
    const Bytes before = serializer.SerializeToBinary(Fragile{});
    Fragile::fail = true;
    // EXPECT_THROW does not leave the test when it fails, so the flag is cleared in either case.
    EXPECT_THROW(serializer.SerializeToBinary(Fragile{}), std::runtime_error);
    Fragile::fail = false;
    // -1 marks a member without an index in the name table. An index left by the broken write
    // would belong to a table that no longer exists.
    for (const auto* member : {"first", "second"})
        EXPECT_EQ(serializer.AddType(Reflection::TypeOf<Fragile>())->FindMember(member)->_tmpStrId, -1);
    EXPECT_EQ(serializer.SerializeToBinary(Fragile{}), before);
}

TEST(ObjectCrawler, FormattedValueTypes)
{
    JsonSerializer serializer;
    // Added before the first write, because a type that was already met without a formatter stays
    // without one.
    serializer.AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>());
    const Bytes data = serializer.SerializeToBinary(Located{});
    // The body takes 4 offset bytes, 1 for the object start, 2 for the key, 1 for the formatter
    // token 0x0D, 8 for the two floats and 1 for the object end. That makes 17, or 0x11, which is
    // the offset of the name table.
    const Bytes expected{0x11, 0, 0, 0, 0x44, 0x01, 0x00, 0x0D, 0x00, 0x00, 0xC0, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x45,
                         1, 0, 0, 0, 0x20, 2, 'a', 't'};
    EXPECT_EQ(data, expected);
    EXPECT_EQ(serializer.Serialize(Located{}), "{\n  \"at\": {\n    \"X\": 1.5,\n    \"Y\": -2\n  }\n}");
    const Located back = serializer.DeserializeFromBinary<Located>(data);
    EXPECT_EQ(back.at.X, 1.5f);
    EXPECT_EQ(back.at.Y, -2.0f);
}

// A general object is read back through its type record, which is an entry inside an object. A
// number, text, enum value or list has no place for one, so the write is refused in both forms
// instead of losing the type.
TEST(ObjectCrawler, AGeneralObjectHoldingAPlainValueIsRefused)
{
    struct Case {
        Reflection::Value value;
        const char* type;
    };
    Case cases[] = {{Reflection::Value::From(5), "Int32"},
                    {Reflection::Value::Text("five"), "String"},
                    {Reflection::Value::From(Mood::ANGRY), "Mood"},
                    {Reflection::Value::Box(std::vector<int32_t>{1}), "List`1"}};
    for (Case& c : cases) {
        Holder holder;
        holder.anything = std::move(c.value);
        for (bool binary : {false, true}) {
            try {
                JsonSerializer serializer;
                // Both arms are cast to void because the two calls return different types, which
                // the conditional operator could not join.
                binary ? (void)serializer.SerializeToBinary(holder) : (void)serializer.Serialize(holder);
                ADD_FAILURE() << c.type;
            } catch (const JsonException& error) {
                EXPECT_EQ(error.Message(), std::string("Member anything of Holder is declared as Object and holds a "
                                                       "value of type ") + c.type + ", which cannot be read back");
            }
        }
    }
}

TEST(ObjectCrawler, ArraysOfRecordsAndNestedListsLayOutOnePerLine)
{
    // A list inside a list starts right after the bracket before it; a record in a list starts on
    // a line of its own, one level deeper.
    EXPECT_EQ(JsonSerializer().Serialize(Layout{}), "{\n"
                                                   "  \"grid\": [[ 1, 2 ],[],[ 3 ]\n"
                                                   "  ],\n"
                                                   "  \"groups\": [[\n"
                                                   "      {\n"
                                                   "        \"x\": 3\n"
                                                   "      }\n"
                                                   "    ]\n"
                                                   "  ],\n"
                                                   "  \"none\": [],\n"
                                                   "  \"points\": [\n"
                                                   "    {\n"
                                                   "      \"x\": 1\n"
                                                   "    },\n"
                                                   "    {\n"
                                                   "      \"x\": 2\n"
                                                   "    }\n"
                                                   "  ]\n"
                                                   "}");
    EXPECT_EQ(JsonSerializer(JsonOptions::MINIFIED).Serialize(Layout{}),
              R"({"grid":[[1,2],[],[3]],"groups":[[{"x":3}]],"none":[],"points":[{"x":1},{"x":2}]})");
    // The binary form lists the same elements in the same order.
    JsonSerializer binary;
    const Layout back = binary.DeserializeFromBinary<Layout>(binary.SerializeToBinary(Layout{}));
    EXPECT_EQ(back.grid, Layout{}.grid);
    // Sizes are asserted before indexing, since reading past the end of a vector is undefined.
    ASSERT_EQ(back.points.size(), 2u);
    EXPECT_EQ(back.points[1].x, 2);
    ASSERT_EQ(back.groups.size(), 1u);
    ASSERT_EQ(back.groups[0].size(), 1u);
    EXPECT_EQ(back.groups[0][0].x, 3);
}
