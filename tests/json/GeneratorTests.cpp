/*
 * Reads JSON text and binary data into described records and checks the values, or the exact error
 * message when the data has to be refused. The input is either written by the serializer or put
 * together by hand, which allows data the serializer would not produce. Failure turns a refused
 * read into its message, so a whole error can be compared in one line. With TYPE_NAME_LOOKUP a
 * later type record refers to an earlier one by number, so even skipped data has to be followed
 * closely. Types named in the data are registered at the start of a test, which keeps it
 * independent of the order in which tests run.
 */
#include "JsonException.h"
#include "JsonReader.h"
#include "JsonSerializer.h"
#include "JsonSyntaxError.h"
#include "JsonTypeMismatch.h"
#include "SerializerTestTypes.h"
#include "Vector2Formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>

using namespace VorluneJson;
using namespace SerializerTestTypes;
using Bytes = std::vector<uint8_t>;

namespace GeneratorTestTypes {
// Test data names these types by this module, as in "GeneratorTestTypes.Counted, GeneratorTests",
// so a change of the module name has to be made there too.
inline constexpr Reflection::Module module{"GeneratorTests", "1.0.0.0"};

struct Item {
    int32_t n = 0;
    static void Describe(Reflection::TypeBuilder<Item>& type)
    {
        type.Name("GeneratorTestTypes.Item", module);
        type.Field("n", &Item::n);
    }
};

// A newer and an older build of one record: the newer has members the older lacks.
struct Newer {
    // The values 1 and 2 differ from the defaults 10 and 20 in Older, so a member that was not
    // read cannot pass for one that was.
    int32_t a = 1;
    std::vector<Item> extra{Item{5}, Item{6}};
    std::unique_ptr<Shape> gone;
    Framework::Vector2 spot{3, 4};
    std::vector<Framework::Vector2> spots{{1, 2}};
    int32_t b = 2;
    static void Describe(Reflection::TypeBuilder<Newer>& type)
    {
        type.Name("GeneratorTestTypes.Newer", module);
        type.Field("a", &Newer::a);
        type.Field("extra", &Newer::extra);
        type.Field("gone", &Newer::gone);
        type.Field("spot", &Newer::spot);
        type.Field("spots", &Newer::spots);
        // Described last on purpose. In binary data "b" follows the members that Older lacks, so a
        // skip that stops at the wrong byte spoils its value.
        type.Field("b", &Newer::b);
    }
};

struct Older {
    int32_t a = 10;
    int32_t b = 20;
    // Has no counterpart in Newer, so it shows that a member absent from the data keeps its
    // default.
    int32_t c = 30;
    std::unique_ptr<Shape> later;
    static void Describe(Reflection::TypeBuilder<Older>& type)
    {
        type.Name("GeneratorTestTypes.Older", module);
        type.Field("a", &Older::a);
        type.Field("b", &Older::b);
        type.Field("c", &Older::c);
        type.Field("later", &Older::later);
    }
};

// Counts default constructions, which lets a test prove that an object was not made at all. It has
// no link to Shape and therefore does not fit a member declared as one.
struct Counted {
    static inline int made = 0;
    int32_t v = 0;
    Counted() { ++made; }
    static void Describe(Reflection::TypeBuilder<Counted>& type)
    {
        type.Name("GeneratorTestTypes.Counted", module);
        type.Field("v", &Counted::v);
    }
};

// Holds one member for each kind of value that null can meet. Several defaults are neither zero
// nor empty, which keeps three outcomes apart: a value read, a null read and a member left out.
struct Slots {
    std::unique_ptr<Shape> shape;
    std::optional<int32_t> maybe = 9;
    int32_t plain = 9;
    std::string text = "x";
    Point point{4};
    std::vector<int32_t> list{1};
    std::unordered_map<std::string, int32_t> map;
    Reflection::Value anything;
    static void Describe(Reflection::TypeBuilder<Slots>& type)
    {
        type.Name("GeneratorTestTypes.Slots", module);
        type.Field("shape", &Slots::shape);
        type.Field("maybe", &Slots::maybe);
        type.Field("plain", &Slots::plain);
        type.Field("text", &Slots::text);
        type.Field("point", &Slots::point);
        type.Field("list", &Slots::list);
        type.Field("map", &Slots::map);
        type.Field("anything", &Slots::anything);
    }
};

struct Place {
    Framework::Vector2 at;
    static void Describe(Reflection::TypeBuilder<Place>& type)
    {
        type.Name("GeneratorTestTypes.Place", module);
        type.Field("at", &Place::at);
    }
};

// Its formatted data sits deeper inside a member that Older does not know.
struct Deep {
    std::vector<Place> places{Place{}};
    static void Describe(Reflection::TypeBuilder<Deep>& type)
    {
        type.Name("GeneratorTestTypes.Deep", module);
        type.Field("places", &Deep::places);
    }
};

class AbstractShape : public Shape {
public:
    // The pure virtual method makes the class abstract, so no object of it can be created from
    // data.
    virtual void Draw() = 0;
    static void Describe(Reflection::TypeBuilder<AbstractShape>& type)
    {
        // The declared base lets the type pass the check against Shape. The read then fails for
        // want of a constructor and not with a type mismatch.
        type.Name("GeneratorTestTypes.AbstractShape", module).Base<Shape>();
    }
};
} // namespace GeneratorTestTypes

using namespace GeneratorTestTypes;

namespace {

// The short form without version and culture is enough for reading. Its 43 characters also fit the
// one-byte length used in the binary data below.
const std::string circleName = "SerializerTestTypes.Circle, SerializerTests";

// Only a JsonException is turned into text; another exception leaves the helper and fails the
// test. The fixed "(no error)" makes an accepted read show up as a plain difference in the
// comparison.
template <class T>
std::string Failure(JsonSerializer& serializer, std::string_view text)
{
    try {
        serializer.Deserialize<T>(text);
    } catch (const JsonException& error) {
        return error.Message();
    }
    return "(no error)";
}

} // namespace

TEST(ObjectGenerator, MissingMembersKeepDefaultsAndUnknownOnesAreSkipped)
{
    JsonSerializer serializer;
    // Text: "extra", "gone", "spot" and "spots" are unknown to Older; "c" is missing.
    const std::string text = serializer.Serialize(Newer{});
    // Sorted text places "a" and "b" first, so here the unknown members follow the known ones. The
    // binary read below has them in between.
    const Older fromText = serializer.Deserialize<Older>(text);
    EXPECT_EQ(fromText.a, 1);
    EXPECT_EQ(fromText.b, 2);
    EXPECT_EQ(fromText.c, 30);

    // Binary: an unknown array of objects leaves the reader at the next key.
    JsonSerializer binary;
    Newer newer;
    newer.spots.clear(); // formatted data cannot be skipped: see below
    const Older fromBinary = binary.DeserializeFromBinary<Older>(binary.SerializeToBinary(newer));
    EXPECT_EQ(fromBinary.a, 1);
    EXPECT_EQ(fromBinary.b, 2);
    EXPECT_EQ(fromBinary.c, 30);

    // A member named twice keeps the later value.
    EXPECT_EQ(serializer.Deserialize<Older>(R"({"a": 1, "a": 2})").a, 2);
}

TEST(ObjectGenerator, AnUnknownMemberOfEveryKindIsSkippedWhole)
{
    // Each payload byte is a token no member key can start with, so a skip one byte short or
    // long fails or misreads the next member.
    constexpr uint8_t P = 0x47;
    struct Case {
        const char* name;
        Bytes head;
        // Number of P bytes between head and tail. An int32, for example, is its token 0x03
        // followed by four bytes of 0x47.
        std::size_t fill;
        Bytes tail;
    };
    // Lengths in a head count elements, not bytes: the uint32 block has a count of 2 and so 8
    // bytes of payload. In the "object" case the second key uses the token 0x02 with a two-byte
    // index, so both widths of a key are skipped.
    const Case binaryCases[] = {
        {"null", {0x00}, 0, {}},
        {"false", {0x30}, 0, {}},
        {"true", {0x31}, 0, {}},
        {"int8", {0x01}, 1, {}},
        {"uint8", {0x08}, 1, {}},
        {"int16", {0x02}, 2, {}},
        {"uint16", {0x09}, 2, {}},
        {"int32", {0x03}, 4, {}},
        {"single", {0x06}, 4, {}},
        {"uint32", {0x0A}, 4, {}},
        {"table text", {0x46}, 4, {}},
        {"int64", {0x04}, 8, {}},
        {"double", {0x07}, 8, {}},
        {"uint64", {0x0B}, 8, {}},
        {"decimal", {0x05}, 16, {}},
        {"byte block", {0x10, 3, 0, 0, 0}, 3, {}},
        {"uint32 block", {0x11, 2, 0, 0, 0}, 8, {}},
        {"text 8", {0x20, 2}, 2, {}},
        {"text 16", {0x21, 2, 0}, 2, {}},
        {"text 32", {0x22, 2, 0, 0, 0}, 2, {}},
        {"array 8", {0x40, 2, 0x02, P, P, 0x01}, 1, {}},
        {"array 16", {0x41, 1, 0, 0x04}, 8, {}},
        {"array 32", {0x42, 1, 0, 0, 0, 0x11, 1, 0, 0, 0}, 4, {}},
        {"object", {0x44, 0x01, 0x00, 0x07}, 8, {0x02, 0x01, 0x00, 0x0B, P, P, P, P, P, P, P, P, 0x45}},
        {"typed object", {0x44, 0x0C, 0x03, 0, 0, 0, 0, 0x45}, 0, {}},
    };
    JsonSerializer serializer;
    for (const Case& value : binaryCases) {
        SCOPED_TRACE(value.name);
        // Members: "u" (index 0, unknown to Point) holding the value, then "x" (index 1) = 5.
        Bytes data{0, 0, 0, 0, 0x44, 0x01, 0x00};
        data.insert(data.end(), value.head.begin(), value.head.end());
        data.insert(data.end(), value.fill, P);
        data.insert(data.end(), value.tail.begin(), value.tail.end());
        // Key index 1, the int32 value 5 and the end of the object.
        data.insert(data.end(), {0x01, 0x01, 0x03, 5, 0, 0, 0, 0x45});
        // Has to come after the body is complete and before the table is added, as the size at
        // this moment is the table's position. For "int32" that is 7 + 5 + 8 = 20. The longest
        // case gives 40, so the lowest byte of the offset is enough.
        data[0] = static_cast<uint8_t>(data.size());
        data.insert(data.end(), {2, 0, 0, 0, 0x20, 1, 'u', 0x20, 1, 'x'});
        try {
            EXPECT_EQ(serializer.DeserializeFromBinary<Point>(data).x, 5);
        } catch (const JsonException& error) {
            ADD_FAILURE() << error.Message();
        }
    }
    // Brackets, braces and quotes also appear inside strings here, so a skip that merely counts
    // brackets would stop in the wrong place.
    const char* textValues[] = {
        "null", "true", "false", "-12", "1.5e300", "18446744073709551615", R"("s\"}]")", "[]",
        R"([1, [2, {"q": [3]}], "]"])", "{}", R"({"a": {"b": [null]}, "c": "}"})",
    };
    for (const char* value : textValues) {
        SCOPED_TRACE(value);
        try {
            EXPECT_EQ(serializer.Deserialize<Point>(std::string(R"({"u": )") + value + R"(, "x": 5})").x, 5);
        } catch (const JsonException& error) {
            ADD_FAILURE() << error.Message();
        }
    }
}

TEST(ObjectGenerator, SkippingFormattedDataIsAClearError)
{
    JsonSerializer serializer;
    serializer.AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>());
    Newer newer;
    // Leaves "spot" as the first formatted data in the record, so the error has to name that
    // member.
    newer.extra.clear();
    newer.spots.clear();
    // The position is that of the formatter token. In Deep, 4 offset bytes, the object start, a
    // two-byte key, a two-byte array head, the inner object start and its key take up bytes 0 to
    // 11, so the token is at 12. The message names "places", the member Older does not know, and
    // not the inner "at".
    const std::pair<Bytes, std::string> cases[] = {
        {serializer.SerializeToBinary(newer), "Member spot of Older is unknown and holds custom formatter data, which "
                                              "cannot be skipped, code: (binary at position 21)"},
        {serializer.SerializeToBinary(Deep{}), "Member places of Older is unknown and holds custom formatter data, "
                                               "which cannot be skipped, code: (binary at position 12)"},
    };
    for (const auto& [data, message] : cases) {
        try {
            serializer.DeserializeFromBinary<Older>(data);
            ADD_FAILURE() << message;
        } catch (const JsonException& error) {
            EXPECT_EQ(error.Message(), message);
        }
    }
}

TEST(ObjectGenerator, NullsEmptiesAndNullables)
{
    JsonSerializer serializer;
    const Slots nulls = serializer.Deserialize<Slots>(
        R"({"shape": null, "maybe": null, "plain": null, "text": null, "point": null, "list": null, "map": null, "anything": null})");
    EXPECT_EQ(nulls.shape, nullptr);
    EXPECT_FALSE(nulls.maybe);
    // Null sets a plain number to 0 and not to its default 9. Leaving the member out is different:
    // the second read keeps 9 here and 4 in point.x.
    EXPECT_EQ(nulls.plain, 0);
    EXPECT_EQ(nulls.text, "");
    EXPECT_EQ(nulls.point.x, 0);
    EXPECT_TRUE(nulls.list.empty());
    EXPECT_FALSE(nulls.anything);
    const Slots values = serializer.Deserialize<Slots>(R"({"maybe": 5, "list": [], "map": {}})");
    EXPECT_EQ(values.maybe, 5);
    EXPECT_TRUE(values.list.empty());
    EXPECT_EQ(values.plain, 9);
    EXPECT_EQ(values.point.x, 4);

    EXPECT_TRUE(serializer.Deserialize<Reflection::Array<int32_t>>("[]").empty());
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<int32_t>>("[1, 2, 3]"), Reflection::Array<int32_t>({1, 2, 3}));
    EXPECT_EQ(serializer.Deserialize<std::unique_ptr<Point>>("null"), nullptr);
    EXPECT_EQ(serializer.Deserialize<std::optional<int32_t>>("null"), std::nullopt);
    // The offset is all ones, or -1, because a bare list has no member names and so no table.
    // After it come the array token and a count of 0.
    const Bytes emptyList{0xFF, 0xFF, 0xFF, 0xFF, 0x40, 0x00};
    EXPECT_TRUE(serializer.DeserializeFromBinary<std::vector<int32_t>>(emptyList).empty());
    EXPECT_TRUE(serializer.DeserializeFromBinary<Reflection::Array<Point>>(emptyList).empty());

    using Map = std::map<std::string, int32_t>;
    // The code part of a message shows up to 15 characters before the reading position, then the
    // arrow, then what follows up to EOF. Here the opening brace is the sixteenth character back
    // and drops out.
    EXPECT_EQ(Failure<Map>(serializer, R"({"k": 1, "k": 2})"),
              R"(An item with the same key has already been added. Key: k, code: (...)\"k\": 1, \"k\": 2}<--EOF)");
}

TEST(ObjectGenerator, TypeRecordsFromDataAreChecked)
{
    Reflection::Register<Circle>();
    Reflection::Register<Counted>();
    Reflection::Register<AbstractShape>();
    JsonSerializer serializer;
    const auto drawing = serializer.Deserialize<Drawing>(
        R"({"main": {"": "SerializerTestTypes.Circle, SerializerTests", "radius": 2.5, "id": 3}})");
    // The cast shows that the object really is a Circle and not a Shape with the same id. In the
    // data "radius" comes before "id", so the order of keys after the type record does not matter.
    const auto* circle = dynamic_cast<const Circle*>(drawing.main.get());
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 2.5f);
    EXPECT_EQ(circle->id, 3);

    EXPECT_EQ(Failure<Drawing>(serializer, R"({"main": {"": "Nowhere.\tThing"}})"),
              R"(Unknown type: Nowhere.\\tThing, code: (...)where.\\tThing\"}<--}EOF)");
    // A long name is quoted whole; bytes that are not printable UTF-8 are shown, not written.
    const std::string longName = "Zividuz.Gameplay.Objects." + std::string(200, 'N');
    const std::string longFailure = Failure<Drawing>(serializer, R"({"main": {"": ")" + longName + R"("}})");
    // Only the part before the code excerpt is compared, as the excerpt is cut to a fixed length
    // and the name is not.
    EXPECT_EQ(longFailure.substr(0, longFailure.find(", code:")), "Unknown type: " + longName);
    const std::string damaged = Failure<Drawing>(serializer, "{\"main\": {\"\": \"Zividuz.Gam\xFF\xFE\xC3\xA9\"}}");
    // 0xFF and 0xFE cannot occur in UTF-8 and are shown as escapes, while 0xC3 0xA9 is a valid
    // two-byte character and stays as it is.
    EXPECT_EQ(damaged.substr(0, damaged.find(", code:")), "Unknown type: Zividuz.Gam\\xFF\\xFE\xC3\xA9");
    EXPECT_EQ(damaged.find('\xFF'), std::string::npos) << damaged;
    // A registered type that does not fit is refused before it is made.
    Counted::made = 0;
    EXPECT_EQ(Failure<Drawing>(serializer, R"({"main": {"": "GeneratorTestTypes.Counted, GeneratorTests"}})"),
              R"(Type mismatch error: Shape Counted, code: (...)eneratorTests\"}<--}EOF)");
    // Still 0, so the check against the declared type comes before the constructor call.
    EXPECT_EQ(Counted::made, 0);
    // A list type is named where the data holds an object. Even a general member, which takes any
    // record, has to refuse that. The name is asked of the type itself, so it matches the
    // registered one exactly.
    const std::string list = Reflection::TypeOf<std::vector<int32_t>>()->QualifiedName();
    EXPECT_THROW(serializer.Deserialize<Slots>(R"({"anything": {"": ")" + list + R"("}})"), JsonTypeMismatch);
    EXPECT_EQ(Failure<Drawing>(serializer, R"({"main": {"": "GeneratorTestTypes.AbstractShape, GeneratorTests"}})"),
              R"(No parameterless constructor defined for type GeneratorTestTypes.AbstractShape Type: AbstractShape, )"
              R"(code: (...)eneratorTests\"}<--}EOF)");
    // A nullable record takes a record of its own type only.
    const auto point = serializer.Deserialize<std::optional<Point>>(R"({"": "SerializerTestTypes.Point, SerializerTests", "x": 4})");
    ASSERT_TRUE(point);
    EXPECT_EQ(point->x, 4);
    EXPECT_THROW(serializer.Deserialize<std::optional<Point>>(R"({"": "SerializerTestTypes.Circle, SerializerTests"})"),
                 JsonTypeMismatch);
    // An object without a type record says nothing of what to make for a general object.
    EXPECT_EQ(Failure<Slots>(serializer, R"({"anything": {}})"),
              R"-(Member anything of Slots of type Object holds an object without a type record, code: (...){\"anything\": {}<--}EOF)-");
    EXPECT_EQ(Failure<Slots>(serializer, R"({"anything": {"x": 1}})"),
              R"-(Member anything of Slots of type Object holds an object without a type record, code: (...)ything\": {\"x\": <--1}}EOF)-");
    EXPECT_THROW(serializer.Deserialize<Reflection::Value>("{}"), JsonException);
    Slots withPoint;
    // Boxing keeps Point as the run-time type, so the write adds a type record and the read knows
    // what to make. This is the counterpart to the refused objects above.
    withPoint.anything = Reflection::Value::Box(Point{2});
    EXPECT_EQ(serializer.DeserializeFromBinary<Slots>(serializer.SerializeToBinary(withPoint)).anything.As<Point>().x, 2);
    // The general object type takes any registered record.
    const Slots slots = serializer.Deserialize<Slots>(R"({"anything": {"": "SerializerTestTypes.Circle, SerializerTests"}})");
    EXPECT_EQ(slots.anything.GetType(), Reflection::TypeOf<Circle>());

    // Number 0 refers to the first type name in the same data. Nothing has been named yet, so the
    // number has no meaning and is refused.
    JsonSerializer lookup(JsonOptions::TYPE_NAME_LOOKUP);
    EXPECT_EQ(Failure<Drawing>(lookup, R"({"main": {"": 0}})"),
              R"(Wrong type lookup format: 0, code: (...)\"main\": {\"\": 0}<--}EOF)");
}

TEST(ObjectGenerator, SkippedTypeRecordsStillNumberTheTypes)
{
    Reflection::Register<Circle>();
    Reflection::Register<Square>();
    // The newer record held a circle in a member the older one lacks; the later square and
    // circle records refer to the skipped name by number.
    Older older;
    {
        JsonSerializer text(JsonOptions::TYPE_NAME_LOOKUP | JsonOptions::DONT_SORT_KEYS);
        // The circle in "gone" is skipped, yet its name has to take number 0, or the record in
        // "later" would refer to nothing.
        const std::string data = R"({"gone": {"": "SerializerTestTypes.Circle, SerializerTests", "id": 1},)"
                                 R"( "later": {"": 0, "id": 2}})";
        older = text.Deserialize<Older>(data);
        ASSERT_NE(dynamic_cast<Circle*>(older.later.get()), nullptr);
        EXPECT_EQ(older.later->id, 2);
        // An empty key that is not an object's first key (a dictionary entry) names no type.
        const std::string withEntry = R"({"map": {"k": {"a": 1, "": "Not.A.Type"}, "l": [{"x": "", "": "Nope"}]},)"
                                      R"( "gone": {"": "SerializerTestTypes.Circle, SerializerTests", "id": 1},)"
                                      R"( "later": {"": 0, "id": 2}})";
        older = text.Deserialize<Older>(withEntry);
        EXPECT_NE(dynamic_cast<Circle*>(older.later.get()), nullptr);
    }
    {
        struct Source {
            std::unique_ptr<Shape> gone = std::make_unique<Circle>();
            std::unique_ptr<Shape> later = std::make_unique<Circle>();
        };
        // Written by hand: offset, {, gone: circle record, later: record number 0, }, table.
        JsonSerializer binary(JsonOptions::TYPE_NAME_LOOKUP | JsonOptions::MINIFIED | JsonOptions::DONT_SORT_KEYS);
        // After the offset come the root object, key index 0, the inner object and its type
        // record: the token 0x0C and then a text with a one-byte length.
        Bytes data{0, 0, 0, 0, 0x44, 0x01, 0x00, 0x44, 0x0C, 0x20, static_cast<uint8_t>(circleName.size())};
        data.insert(data.end(), circleName.begin(), circleName.end());
        // The first byte closes "gone". Key index 1 opens "later", whose type record is the int32
        // number 0 instead of a name. The last two bytes close the inner object and the root.
        const Bytes rest{0x45, 0x01, 0x01, 0x44, 0x0C, 0x03, 0, 0, 0, 0, 0x45, 0x45};
        data.insert(data.end(), rest.begin(), rest.end());
        // Taken before the table is added: 11 bytes of start, 43 of name and 12 of rest make 66,
        // which fits in one byte.
        const auto offset = static_cast<uint8_t>(data.size());
        data[0] = offset;
        const Bytes table{2, 0, 0, 0, 0x20, 4, 'g', 'o', 'n', 'e', 0x20, 5, 'l', 'a', 't', 'e', 'r'};
        data.insert(data.end(), table.begin(), table.end());
        const Older fromBinary = binary.DeserializeFromBinary<Older>(data);
        EXPECT_NE(dynamic_cast<Circle*>(fromBinary.later.get()), nullptr);
    }
}

TEST(JsonSerializer, RepeatableOutputAndLateFormatters)
{
    Reflection::Register<Circle>();
    Drawing drawing;
    drawing.main = std::make_unique<Circle>();
    JsonSerializer serializer(JsonOptions::TYPE_NAME_LOOKUP);
    // With the lookup, a type number left over from this write would replace the name in the next
    // one and change its bytes.
    const Bytes first = serializer.SerializeToBinary(drawing);
    EXPECT_EQ(serializer.SerializeToBinary(drawing), first);
    JsonSerializer fresh(JsonOptions::TYPE_NAME_LOOKUP);
    // A serializer that has been used and a new one have to agree, so output does not depend on
    // earlier calls.
    EXPECT_EQ(serializer.SerializeToBinary(drawing), fresh.SerializeToBinary(drawing));
    EXPECT_EQ(serializer.Serialize(drawing), serializer.Serialize(drawing));

    // The record of Vector2 was made without a formatter; one added later is not used.
    JsonSerializer late;
    const Bytes plain = late.SerializeToBinary(Place{});
    late.AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>());
    EXPECT_EQ(late.SerializeToBinary(Place{}), plain);
    // A type takes one formatter. A second one is an error and does not replace the first.
    EXPECT_THROW(late.AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>()), JsonException);
    JsonSerializer early;
    early.AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>());
    EXPECT_NE(early.SerializeToBinary(Place{}), plain);

    // Only the given length is read, whatever the array holds.
    Point point{7};
    const Bytes data = serializer.SerializeToBinary(point);
    EXPECT_EQ(serializer.DeserializeFromBinary<Point>(data, data.size()).x, 7);
    try {
        // One byte less cuts the last character of the name table, so the body is whole and the
        // read still has to fail.
        serializer.DeserializeFromBinary<Point>(data, data.size() - 1);
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.Message().rfind("Syntax error: Unexpected end of stream, code: (binary at position", 0), 0u);
    }
    // Eight bytes end inside the body, well before the name table that the offset points to.
    EXPECT_THROW(serializer.DeserializeFromBinary<Point>(data, 8), JsonSyntaxError);
}

namespace {

bool HasControlCharacter(std::string_view text)
{
    // The cast is needed where char is signed: a byte such as 0xC3 would be negative there, fall
    // below 0x20 and count as a control character.
    return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; });
}

} // namespace

TEST(ObjectGenerator, TextCutShortEndsTheStreamAtAnyDepth)
{
    Reflection::Register<Circle>();
    // Nested objects, arrays, a type record, escapes, numbers and the three words.
    const std::string document =
        R"({"flag": true, "i32": -12, "dbl": 2.5e-3, "text": "a\"b\u00e9\\", "maybe": null,)"
        R"( "nested": [[1, 2], []], "byName": {"k": {"x": 3}}, "byNumber": {"7": "seven"},)"
        R"( "shape": {"": ")" + circleName + R"(", "id": 4, "radius": 1.5}, "child": {"flag": false, "child": null}})";
    JsonSerializer plain;
    JsonSerializer lookup(JsonOptions::TYPE_NAME_LOOKUP);
    // Reading the whole document first proves that it is valid, so each failure below comes from
    // the cut alone.
    const Everything whole = plain.Deserialize<Everything>(document);
    ASSERT_EQ(whole.text, "a\"b\xC3\xA9\\");
    ASSERT_EQ(whole.child->flag, false);

    // Read into the record, skipped as unknown members, and skipped by the reader alone.
    const std::function<void(std::string_view)> reads[] = {
        [&](std::string_view text) { plain.Deserialize<Everything>(text); },
        [&](std::string_view text) { lookup.Deserialize<Everything>(text); },
        [&](std::string_view text) { lookup.Deserialize<Older>(text); },
        [&](std::string_view text) {
            // Walks the text without any target type, which separates faults in the reader from
            // faults in filling a record.
            JsonReader reader(text);
            reader.Start();
            reader.SkipEntity();
            reader.End();
        },
    };
    // Starts with empty text and stops one short of the full document. The root's closing brace is
    // the last character, so each of these prefixes is incomplete and has to be refused.
    for (std::size_t length = 0; length < document.size(); ++length) {
        // The view has no terminator, and the rest of the document lies right behind it. A reader
        // that looked past the given length would find real characters instead of an end.
        const std::string_view prefix = std::string_view(document).substr(0, length);
        for (std::size_t way = 0; way < std::size(reads); ++way) {
            try {
                reads[way](prefix);
                ADD_FAILURE() << "read " << way << ": " << prefix;
            } catch (const JsonSyntaxError& error) {
                EXPECT_EQ(error.Message().rfind("Syntax error: Unexpected end of stream, code: (...)", 0), 0u)
                    << "read " << way << ": " << error.Message();
                // Nothing stands between the arrow and EOF, so the error is reported at the cut
                // and not at some earlier token.
                EXPECT_TRUE(error.Message().ends_with("<--EOF")) << error.Message();
                EXPECT_FALSE(HasControlCharacter(error.Message())) << error.Message();
            } catch (const JsonException& error) {
                // Another kind of error would blame the content, although the only thing wrong
                // with the text is that it ends early.
                ADD_FAILURE() << "read " << way << ": " << error.Message();
            }
        }
    }
}

TEST(ObjectGenerator, ControlCharactersInTheDataStayOutOfMessages)
{
    JsonSerializer serializer;
    // The first text is built with a length of 1, because a zero byte would otherwise end the
    // string and leave it empty. In the second, the control character directly after the digit is
    // read as part of the number and appears escaped in both halves of the message.
    const std::pair<std::string, std::string> cases[] = {
        {std::string("\0", 1), "Syntax error: Unexpected token: \\u0000, code: (...)\\u0000<--EOF"},
        {"{\"b\": 1\x01}", "Syntax error: Invalid number: 1\\u0001, code: (...){\\\"b\\\": 1\\u0001}<--EOF"},
        {"{\"b\": 1}\x1B", "Syntax error: Unexpected data before the EOF., code: (...){\\\"b\\\": 1}\\u001B<--EOF"},
    };
    for (const auto& [text, message] : cases) {
        const std::string failure = Failure<Older>(serializer, text);
        EXPECT_EQ(failure, message);
        EXPECT_FALSE(HasControlCharacter(failure)) << failure;
    }
}


TEST(ObjectGenerator, ARootWrittenAsItsBaseNamesItsTypeInBothForms)
{
    Reflection::Register<Circle>();
    JsonSerializer serializer(JsonOptions::MINIFIED | JsonOptions::TYPE_NAME_LOOKUP);
    std::unique_ptr<Shape> circle = std::make_unique<Circle>();
    circle->id = 4;
    static_cast<Circle&>(*circle).radius = 2.5f;
    // Wraps the pointer in a value, which carries no declared type. The base has to be passed
    // along separately for the writer to see that Circle differs from it.
    const auto value = Reflection::Slot<std::unique_ptr<Shape>>::Get(circle);
    // A failed ASSERT_NE returns from this lambda only, which is enough to keep the null pointer
    // from being used.
    const auto check = [](const std::unique_ptr<Shape>& read) {
        const auto* back = dynamic_cast<const Circle*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->id, 4);
        EXPECT_EQ(back->radius, 2.5f);
    };
    check(serializer.Deserialize<std::unique_ptr<Shape>>(serializer.SerializeValue(value, Reflection::TypeOf<Shape>())));
    check(serializer.DeserializeFromBinary<std::unique_ptr<Shape>>(
        serializer.SerializeValueToBinary(value, Reflection::TypeOf<Shape>())));
    // Without the declared base the root is written as it is and read as the base.
    EXPECT_EQ(dynamic_cast<const Circle*>(serializer.Deserialize<std::unique_ptr<Shape>>(serializer.SerializeValue(value)).get()),
              nullptr);
    // A circle is not a square, so the declared type does not fit and the write is refused.
    EXPECT_THROW(serializer.SerializeValue(value, Reflection::TypeOf<Square>()), JsonException);
}

TEST(ObjectGenerator, ReadListsAndDictionariesReplaceWhatTheConstructorFilledIn)
{
    // The map is listed as pairs, because the order of an unordered_map is not fixed; the check
    // compares sizes and then looks up each key.
    struct Case {
        const char* text;
        std::vector<int32_t> list;
        std::vector<std::pair<std::string, int32_t>> map;
        int32_t plain;
    };
    const Case cases[] = {
        {R"({"list": [7, 8], "map": {"b": 2}, "plain": 3})", {7, 8}, {{"b", 2}}, 3},
        {R"({"list": null, "map": null, "plain": null})", {}, {}, 0},
        {R"({"list": [], "map": {}})", {}, {}, 9},
    };
    JsonSerializer serializer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Slots fromText = serializer.Deserialize<Slots>(c.text);
        // Slots starts with a list of one element.
        const Slots fromBinary = serializer.DeserializeFromBinary<Slots>(serializer.SerializeToBinary(fromText));
        for (const Slots* read : {&fromText, &fromBinary}) {
            EXPECT_EQ(read->list, c.list);
            EXPECT_EQ(read->map.size(), c.map.size());
            for (const auto& [key, value] : c.map)
                EXPECT_EQ(read->map.at(key), value);
            EXPECT_EQ(read->plain, c.plain);
        }
    }
    // Stored straight into the field, a number out of its range is still refused.
    EXPECT_NE(Failure<Slots>(serializer, R"({"plain": 3000000000})"), "(no error)");
}

TEST(ObjectGenerator, TextKeyedDictionariesFromText)
{
    JsonSerializer serializer;
    using Numbers = std::map<std::string, int32_t>;
    using Reals = std::map<std::string, double>;
    using Texts = std::map<std::string, std::string>;
    // Escaped keys, quoted and rounded numbers, nulls and keys out of order all land as written.
    EXPECT_EQ(serializer.Deserialize<Numbers>(R"({"b": 2, "a\u0062": "7", "": null, "a": 2.5, "c\"": -4})"),
              (Numbers{{"b", 2}, {"ab", 7}, {"", 0}, {"a", 2}, {"c\"", -4}}));
    // Quoted "I" is read as infinity into a double, and null becomes 0 as it does for a plain
    // member.
    EXPECT_EQ(serializer.Deserialize<Reals>(R"({"x":1.25,"y":"I","z":-3e2,"w":null})"),
              (Reals{{"x", 1.25}, {"y", std::numeric_limits<double>::infinity()}, {"z", -300.0}, {"w", 0.0}}));
    // A text value also accepts true and 12 and keeps them as written, while null becomes empty
    // text.
    EXPECT_EQ(serializer.Deserialize<Texts>(R"({"k": "v", "e": "a\nb", "n": null, "t": true, "d": 12})"),
              (Texts{{"k", "v"}, {"e", "a\nb"}, {"n", ""}, {"t", "true"}, {"d", "12"}}));
    // A key given twice is refused however it is spelt, and after its value is read.
    EXPECT_EQ(Failure<Numbers>(serializer, R"({"a": 1, "\u0061": 2})"),
              R"(An item with the same key has already been added. Key: a, code: (...)1, \"\\u0061\": 2}<--EOF)");
    // Null is no exception: the second entry is still a repeated key.
    EXPECT_EQ(Failure<Texts>(serializer, R"({"a":"x","a":null})"),
              R"(An item with the same key has already been added. Key: a, code: (...)\":\"x\",\"a\":null}<--EOF)");
    // The entry has two faults, a repeated key and a bad number. The number is reported, because
    // the value is read before the key is checked.
    EXPECT_EQ(Failure<Numbers>(serializer, R"({"a": 1, "a": x})"), R"(Syntax error: Invalid number: x, code: (...)\"a\": 1, \"a\": x}<--EOF)");
    // 3000000000 is above the int32 limit of 2147483647 and is refused, not wrapped.
    EXPECT_EQ(Failure<Numbers>(serializer, R"({"a": 1, "b": 3000000000})"),
              R"(Syntax error: Invalid number: 3000000000, code: (...)b\": 3000000000}<--EOF)");
}

TEST(ObjectGenerator, NumberArraysFromText)
{
    JsonSerializer serializer;
    // Plain numbers, quoted ones, nulls, rounding and the widths of every element kind.
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<uint8_t>>(R"([1, 255,null, "7", 2.5, 0])"),
              Reflection::Array<uint8_t>({1, 255, 0, 7, 2, 0}));
    // An exponent is allowed for an integer element, so 1e2 gives 100, and 32767 is the largest
    // int16.
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<int16_t>>("[-3,32767,1e2,0,1,2,3,4,5,6,7,8,9]"),
              Reflection::Array<int16_t>({-3, 32767, 100, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The first number is the largest uint64. The second has more digits than a double can hold,
    // so a detour through double would change it.
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<uint64_t>>("[18446744073709551615, 123456789012345678]"),
              Reflection::Array<uint64_t>({18446744073709551615ull, 123456789012345678ull}));
    // 16777217 is 2 to the power of 24 plus 1, which a float cannot hold, so it is rounded to
    // 16777216.
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<float>>("[1.5, -0.1, 3, null, 16777217]"),
              Reflection::Array<float>({1.5f, -0.1f, 3.0f, 0.0f, 16777216.0f}));
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<double>>("[0.1,-2.5e-3,\"N\"]").size(), 3u);
    // A number counts as true unless it is 0, so 2 is true, and numbers and words may be mixed.
    EXPECT_EQ(serializer.Deserialize<Reflection::Array<bool>>("[1, 0, true, 2, false]"),
              Reflection::Array<bool>({true, false, true, true, false}));
    // 256 is one above the uint8 limit. The text is shorter than the excerpt, so it appears whole.
    EXPECT_EQ(Failure<Reflection::Array<uint8_t>>(serializer, "[1, 256]"),
              R"(Syntax error: Invalid number: 256, code: (...)[1, 256]<--EOF)");
    EXPECT_EQ(Failure<Reflection::Array<int32_t>>(serializer, "[1, -]"), R"(Syntax error: Invalid number: -, code: (...)[1, -]<--EOF)");
}
