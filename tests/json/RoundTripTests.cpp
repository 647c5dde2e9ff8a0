/*
 * Sends object graphs through the text form and the binary form and checks that the same values
 * come back. MakeGraph fills one Everything with boundary values, and ExpectSame compares it with
 * what each form returned under several option sets. Further tests cover characters, dictionary
 * keys, nesting depth and long runs of sibling containers. Where the writer cannot supply the
 * wanted input, the binary data is put together byte by byte.
 */
#include "JsonException.h"
#include "JsonSerializer.h"
#include "SerializerTestTypes.h"
#include "Vector2Formatter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

using namespace VorluneJson;
using namespace SerializerTestTypes;

namespace RoundTripTestTypes {
// Kept apart from Everything because a char16_t value is refused by the binary form and would stop
// the whole graph from being written there.
struct Letter {
    char16_t letter = u'a';
    static void Describe(Reflection::TypeBuilder<Letter>& type)
    {
        type.Name("RoundTripTestTypes.Letter", Reflection::Module{"RoundTripTests", "1.0.0.0"});
        type.Field("letter", &Letter::letter);
    }
};

// Uses characters and enum values as dictionary keys. A character key works in both forms,
// although a character as a plain value does not.
struct Keyed {
    std::map<char16_t, int32_t> byLetter;
    std::map<SerializerTestTypes::Mood, int32_t> byMood;
    static void Describe(Reflection::TypeBuilder<Keyed>& type)
    {
        type.Name("RoundTripTestTypes.Keyed", Reflection::Module{"RoundTripTests", "1.0.0.0"});
        type.Field("byLetter", &Keyed::byLetter);
        type.Field("byMood", &Keyed::byMood);
    }
};
} // namespace RoundTripTestTypes

namespace {

// Builds the graph that ExpectSame knows. Integers sit at the ends of their ranges, so a wrong
// width or a lost sign shows up as a different number.
Everything MakeGraph()
{
    Everything e;
    e.flag = true;
    e.i8 = -128;
    e.u8 = 255;
    e.i16 = -32768;
    e.u16 = 65535;
    e.i32 = std::numeric_limits<int32_t>::min();
    e.u32 = 4294967295u;
    e.i64 = std::numeric_limits<int64_t>::min();
    e.u64 = std::numeric_limits<uint64_t>::max();
    e.single = 0.1f;
    // Far below the smallest float, so passing through single precision would turn it into zero.
    e.dbl = -1e-300;
    // The tab and the quotes need escaping in JSON, and the two-byte letter makes the byte count
    // differ from the character count.
    e.text = "tab\t\"quote\" \xC3\xA9 " + std::string(70, 'l');
    e.mood = Mood::FURIOUS;
    // A present zero, while never stays unset; the two must not be confused.
    e.maybe = 0;
    e.bytes = {0, 1, 255};
    e.words = {7, 4000000000u};
    e.byteList = {9, 8};
    e.nested = {{1, 2}, {}, {3}};
    // 77 has no enumerator, so it has to survive as a bare number.
    e.moods = {Mood::ANGRY, static_cast<Mood>(77)};
    e.byName = {{"one", Point{1}}, {"two", Point{2}}};
    e.byNumber = {{10, "ten"}, {9, "nine"}};
    e.byMood = {{Mood::CALM, 1}, {Mood::ANGRY, 2}};
    auto circle = std::make_unique<Circle>();
    circle->radius = 2.5f;
    circle->id = 4;
    // The member is a Shape pointer, so the data must also carry the fact that the object is a
    // Circle.
    e.shape = std::move(circle);
    // The static type says nothing about the content, so the Point type has to travel with the
    // value.
    e.anything = Reflection::Value::Box(Point{11});
    e.position = {1.5f, -0.25f};
    e.path = {{1, 2}, {3, 4}};
    e.corners = {{5, 6}};
    e.child = std::make_unique<Everything>();
    e.child->text = "child";
    // JSON has no number literal for infinity or NaN. They sit in the child because ExpectSame
    // compares the outer numbers with plain equality, which NaN would fail even against itself.
    e.child->dbl = std::numeric_limits<double>::infinity();
    e.child->single = std::numeric_limits<float>::quiet_NaN();
    return e;
}

// Compares field by field, but several checks use the literal values from MakeGraph, so it fits
// only graphs built there. A change to that graph has to be repeated here.
void ExpectSame(const Everything& a, const Everything& b, const std::string& form)
{
    SCOPED_TRACE(form);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.i8, b.i8);
    EXPECT_EQ(a.u8, b.u8);
    EXPECT_EQ(a.i16, b.i16);
    EXPECT_EQ(a.u16, b.u16);
    EXPECT_EQ(a.i32, b.i32);
    EXPECT_EQ(a.u32, b.u32);
    EXPECT_EQ(a.i64, b.i64);
    EXPECT_EQ(a.u64, b.u64);
    // Exact equality is intended: the written digits must be enough to restore the same float, not
    // merely a near one.
    EXPECT_EQ(a.single, b.single);
    EXPECT_EQ(a.dbl, b.dbl);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.mood, b.mood);
    EXPECT_EQ(a.maybe, b.maybe);
    EXPECT_EQ(a.never, b.never);
    EXPECT_EQ(a.bytes, b.bytes);
    EXPECT_EQ(a.words, b.words);
    EXPECT_EQ(a.byteList, b.byteList);
    EXPECT_EQ(a.nested, b.nested);
    EXPECT_EQ(a.moods, b.moods);
    // Point has no equality operator, so the entries are compared by x. Checking the size first
    // catches extra keys in b, which the loop over a would miss.
    ASSERT_EQ(a.byName.size(), b.byName.size());
    for (const auto& [key, point] : a.byName)
        EXPECT_EQ(b.byName.at(key).x, point.x);
    EXPECT_EQ(a.byNumber, b.byNumber);
    EXPECT_EQ(a.byMood, b.byMood);
    const auto* circle = dynamic_cast<const Circle*>(b.shape.get());
    // A fatal assertion leaves only this function; the calling test continues with its next step.
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius, 2.5f);
    EXPECT_EQ(circle->id, 4);
    ASSERT_EQ(b.anything.GetType(), Reflection::TypeOf<Point>());
    EXPECT_EQ(b.anything.As<Point>().x, 11);
    EXPECT_EQ(a.position.X, b.position.X);
    EXPECT_EQ(a.position.Y, b.position.Y);
    ASSERT_EQ(b.path.size(), 2u);
    EXPECT_EQ(b.path[1].Y, 4.0f);
    ASSERT_EQ(b.corners.size(), 1u);
    EXPECT_EQ(b.corners[0].X, 5.0f);
    ASSERT_NE(b.child, nullptr);
    EXPECT_EQ(b.child->text, "child");
    EXPECT_EQ(b.child->dbl, std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(b.child->single));
    EXPECT_EQ(b.child->child, nullptr);
    EXPECT_EQ(b.child->shape, nullptr);
}

} // namespace

TEST(RoundTrip, EveryKindThroughBothForms)
{
    // The graph mentions Circle only through a Shape pointer. Registering it lets its name be
    // resolved when the data is read.
    Reflection::Register<Circle>();
    const Everything graph = MakeGraph();
    for (JsonOptions options : {JsonOptions::NONE, JsonOptions::MINIFIED,
                                JsonOptions::MINIFIED | JsonOptions::TYPE_NAME_LOOKUP | JsonOptions::DONT_SORT_KEYS}) {
        JsonSerializer serializer(options);
        // Each pass creates a new serializer, so the formatter has to be added again every time.
        serializer.AddFormatter<Framework::Vector2>(std::make_unique<Vector2Formatter>());
        const std::string text = serializer.Serialize(graph);
        ExpectSame(graph, serializer.Deserialize<Everything>(text), text);
        const auto binary = serializer.SerializeToBinary(graph);
        ExpectSame(graph, serializer.DeserializeFromBinary<Everything>(binary), "binary");
        // Writing what was read gives the same output again (an unordered dictionary in its own
        // order may not).
        if (HasOption(options, JsonOptions::DONT_SORT_KEYS))
            continue;
        // Comparing the complete output also covers differences that ExpectSame does not look at.
        EXPECT_EQ(serializer.Serialize(serializer.Deserialize<Everything>(text)), text);
        EXPECT_EQ(serializer.SerializeToBinary(serializer.DeserializeFromBinary<Everything>(binary)), binary);
    }
}

TEST(RoundTrip, ACharacterHasATextFormOnly)
{
    JsonSerializer serializer;
    RoundTripTestTypes::Letter letter;
    // One UTF-16 unit but two bytes in UTF-8, so copying single bytes would not restore it.
    letter.letter = u'\u00E9';
    EXPECT_EQ(serializer.Deserialize<RoundTripTestTypes::Letter>(serializer.Serialize(letter)).letter, u'\u00E9');
    try {
        serializer.SerializeToBinary(letter);
        FAIL();
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Message(), "A value of type Char cannot be written in the binary form");
    }
}

// Builds a chain of 300 children and an equally deep text, and expects both directions to throw.
// The final loop moves each grandchild up before the old child is destroyed, so every destructor
// it triggers has no chain below it.
TEST(RoundTrip, DeepGraphsAreBoundedBothWays)
{
    // Writing: a chain deeper than the bound fails cleanly instead of exhausting the stack.
    Everything root;
    // Walks down to the newest node without owning it; each node is owned by its parent's child
    // pointer.
    Everything* at = &root;
    for (int i = 0; i < 300; ++i) {
        at->child = std::make_unique<Everything>();
        at = at->child.get();
    }
    JsonSerializer serializer(JsonOptions::MINIFIED);
    EXPECT_THROW(serializer.Serialize(root), JsonException);
    std::string deep;
    for (int i = 0; i < 300; ++i)
        deep += R"({"child":)";
    // The braces balance, so the text is well-formed JSON and only its depth gives a reason to
    // reject it.
    deep += "null" + std::string(300, '}');
    EXPECT_THROW(serializer.Deserialize<Everything>(deep), JsonException);
    // Tear the chain down iteratively: its own destructors would recurse as deep as it goes.
    while (root.child)
        root.child = std::move(root.child->child);
}

TEST(RoundTrip, CharacterAndEnumerationKeysThroughBothForms)
{
    RoundTripTestTypes::Keyed keyed;
    // The three keys take one, two and three bytes in UTF-8.
    keyed.byLetter = {{u'a', 1}, {u'\u00E9', 2}, {u'\u4E2D', 3}};
    keyed.byMood = {{Mood::ANGRY, 4}, {static_cast<Mood>(7), 5}, {static_cast<Mood>(-9), 6}};
    JsonSerializer serializer(JsonOptions::MINIFIED);
    const std::string text = serializer.Serialize(keyed);
    // Keys are sorted by their text: "-9", "7", "ANGRY". The map's own order is by number, -9, 3,
    // 7, and would put ANGRY in the middle. Values without an enumerator are written as digits.
    EXPECT_EQ(text, "{\"byLetter\":{\"a\":1,\"\xC3\xA9\":2,\"\xE4\xB8\xAD\":3},"
                    "\"byMood\":{\"-9\":6,\"7\":5,\"ANGRY\":4}}");
    const auto fromText = serializer.Deserialize<RoundTripTestTypes::Keyed>(text);
    EXPECT_EQ(fromText.byLetter, keyed.byLetter);
    EXPECT_EQ(fromText.byMood, keyed.byMood);
    const auto fromBinary = serializer.DeserializeFromBinary<RoundTripTestTypes::Keyed>(serializer.SerializeToBinary(keyed));
    EXPECT_EQ(fromBinary.byLetter, keyed.byLetter);
    EXPECT_EQ(fromBinary.byMood, keyed.byMood);
    // A character no single UTF-16 unit holds, or a malformed sequence, reads as U+FFFD in both
    // forms: its first unit alone could not be written back.
    for (const char* key : {"\xF0\x9F\x98\x80", "\xF2\xF2\xF2\xF2", "\xE4"}) {
        SCOPED_TRACE(key);
        // The last key is the lead byte of a three-byte sequence, which the closing quote cuts
        // short.
        const auto read = serializer.Deserialize<RoundTripTestTypes::Keyed>(R"({"byLetter":{")" + std::string(key) + R"(":1}})");
        EXPECT_EQ(read.byLetter, (std::map<char16_t, int32_t>{{u'\uFFFD', 1}}));
        // Built by hand because a char16_t key cannot hold a character such as the first one,
        // which needs two UTF-16 units. The last byte here is the key's length in bytes, not in
        // characters.
        std::vector<uint8_t> data{0, 0, 0, 0, 0x44, 0x01, 0x00, 0x44, 0x20, static_cast<uint8_t>(std::strlen(key))};
        data.insert(data.end(), key, key + std::strlen(key));
        data.insert(data.end(), {0x03, 1, 0, 0, 0, 0x45, 0x45});
        // Filled in once the body is complete: it records where the name block appended next
        // begins. With a four-byte key that is 10 + 4 + 7 = 21, which fits in one byte.
        data[0] = static_cast<uint8_t>(data.size());
        // One name follows, eight bytes long.
        data.insert(data.end(), {1, 0, 0, 0, 0x20, 8});
        data.insert(data.end(), {'b', 'y', 'L', 'e', 't', 't', 'e', 'r'});
        // Binary: a key of exactly one character; four malformed bytes are four characters.
        if (std::strlen(key) == 4 && key[1] == '\xF2')
            EXPECT_THROW(serializer.DeserializeFromBinary<RoundTripTestTypes::Keyed>(data), JsonException);
        else
            EXPECT_EQ(serializer.DeserializeFromBinary<RoundTripTestTypes::Keyed>(data).byLetter, read.byLetter);
    }
    // A binary character key is exactly one character.
    for (const char* key : {"", "ab", "\xC3\xA9x"}) {
        // The same layout as above with keys of zero, two and two characters. The last key is
        // three bytes long, since its first letter takes two.
        std::vector<uint8_t> data{0, 0, 0, 0, 0x44, 0x01, 0x00, 0x44, 0x20, static_cast<uint8_t>(std::strlen(key))};
        data.insert(data.end(), key, key + std::strlen(key));
        data.insert(data.end(), {0x03, 1, 0, 0, 0, 0x45, 0x45});
        data[0] = static_cast<uint8_t>(data.size());
        data.insert(data.end(), {1, 0, 0, 0, 0x20, 8});
        data.insert(data.end(), {'b', 'y', 'L', 'e', 't', 't', 'e', 'r'});
        EXPECT_THROW(serializer.DeserializeFromBinary<RoundTripTestTypes::Keyed>(data), JsonException) << key;
    }
}

TEST(RoundTrip, SiblingContainersAreNotNesting)
{
    // More empty dictionaries side by side than the nesting bound: each one is left again.
    using Maps = std::vector<std::map<std::string, int32_t>>;
    using Lists = std::vector<std::vector<int32_t>>;
    // The same count as the nested chain that must throw above, so a depth counter that is not
    // lowered after each sibling would fail here.
    const Maps maps(300);
    const Lists lists(300);
    JsonSerializer serializer(JsonOptions::MINIFIED);
    EXPECT_EQ(serializer.DeserializeFromBinary<Maps>(serializer.SerializeToBinary(maps)), maps);
    EXPECT_EQ(serializer.Deserialize<Maps>(serializer.Serialize(maps)), maps);
    EXPECT_EQ(serializer.DeserializeFromBinary<Lists>(serializer.SerializeToBinary(lists)), lists);
    EXPECT_EQ(serializer.Deserialize<Lists>(serializer.Serialize(lists)), lists);
}
