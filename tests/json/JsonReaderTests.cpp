/*
 * Exercises JsonReader through the calls its users make: Start, then reads of values, objects or
 * arrays, then End where the text should be used up. Read, Failure and ReadArray wrap those calls,
 * and the tests compare the values, the exact error texts and where the reader stands afterwards.
 * Types are looked up in one ReflectionCache shared by the tests, while a reader serves a single
 * text. A container is opened by a null check, walked with NextArrayValue or NextObjectValue, and
 * then closed.
 */
#include "JsonException.h"
#include "JsonReader.h"
#include "JsonSyntaxError.h"
#include "JsonUtils.h"
#include "Reflection.h"
#include "ReflectionCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VorluneJson;
using Reflection::TypeOf;
using Reflection::Value;

namespace ReaderTestTypes {
enum class Mode : uint8_t { OFF = 0, ON = 1 };
// Quoted JSON text is matched against these names, so "ON" reads as Mode::ON, while a name not
// listed here, such as "MAYBE", fails.
inline void DescribeType(Reflection::TypeBuilder<Mode>& type)
{
    type.Name("ReaderTestTypes.Mode", Reflection::Module{"ReaderTests", "1.0.0.0"});
    type.Enumerator("OFF", Mode::OFF);
    type.Enumerator("ON", Mode::ON);
}
} // namespace ReaderTestTypes

namespace {

ReflectionCache& Cache()
{
    // Built on the first call and kept until the program ends, so lookups from different tests
    // share it and no test may assume it starts empty.
    static ReflectionCache cache;
    return cache;
}

// Reads one document that is a single value of type T.
template <class T>
Value Read(std::string_view text)
{
    JsonReader reader(text);
    reader.Start();
    Value value = reader.ReadValue(Cache().FindType(TypeOf<T>()), Cache());
    // End rejects anything but blanks after the value: "  12 \n" passes, while "12 x" raises an
    // error although 12 itself was read.
    reader.End();
    return value;
}

// The message of the JsonException that reading `text` as T raises.
template <class T>
std::string Failure(std::string_view text)
{
    // Syntax errors derive from JsonException, so this one handler takes both kinds. An exception
    // of another type passes through and fails the test.
    try {
        Read<T>(text);
    } catch (const JsonException& error) {
        return error.Message();
    }
    return "(no error)";
}

// Reads an array of T the way the generator does, collecting the elements.
template <class T>
std::vector<Value> ReadArray(JsonReader& reader)
{
    std::vector<Value> values;
    int32_t count = 0;
    // A JSON null returns true here and leaves nothing to close, so callers get the same empty
    // vector for null and for [].
    if (reader.NullCheckBeginArray(count))
        return values;
    // The empty array must be caught before the loop, which reads a value first and would take the
    // ] for a malformed number. This path steps past the bracket with Proceed and does not call
    // EndArray.
    if (reader.TryEndArray()) {
        reader.Proceed();
        return values;
    }
    // NextArrayValue answers true after a comma and false at the closing bracket. For "[1, 2]" the
    // body runs twice, then EndArray closes.
    do
        values.push_back(reader.ReadValue(Cache().FindType(TypeOf<T>()), Cache()));
    while (reader.NextArrayValue());
    reader.EndArray();
    return values;
}

} // namespace

TEST(JsonReader, BooleansAreLenient)
{
    for (const char* text : {"true", "\"true\"", "1", "\"1\"", "2.5", "-1e3"})
        EXPECT_TRUE(Read<bool>(text).Bool()) << text;
    // A number counts as false only when it equals zero, which "0.0" and -0 both do.
    for (const char* text : {"false", "0", "\"0.0\"", "-0"})
        EXPECT_FALSE(Read<bool>(text).Bool()) << text;
    // The derived JsonSyntaxError has to be caught first. Behind the JsonException handler it
    // would never be reached, and the wrong kind would go unnoticed.
    try {
        Read<bool>("\"yes\"");
        FAIL();
    } catch (const JsonSyntaxError&) {
        FAIL() << "a wrong Boolean is a plain JsonException";
    } catch (const JsonException& error) {
        // The excerpt puts a backslash before quotes, and "<--" marks how far the reader got. It
        // opens with "(...)" even when it starts at the first character, and EOF stands for the
        // end of the data.
        EXPECT_EQ(error.Message(), "Wrong bool value (expected 'true', 'false' or numeric value), code: "
                                   "(...)\\\"yes\\\"<--EOF");
    }
}

TEST(JsonReader, IntegersRoundHalfToEvenAndCheckTheirRange)
{
    // Ties go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Quoted numbers may also carry
    // blanks, a plus sign and group commas, so "1,234.5" is 1234.5 and rounds to 1234.
    const std::pair<const char*, int64_t> ints[] = {
        {"2.5", 2}, {"3.5", 4}, {"-2.5", -2}, {"1e3", 1000}, {"\" 42 \"", 42}, {"\"+7\"", 7},
        {"\"1,234.5\"", 1234}, {"2147483647", 2147483647}, {"-2147483648", -2147483648LL},
    };
    for (auto [text, expected] : ints)
        EXPECT_EQ(Read<int32_t>(text).Int(), expected) << text;
    EXPECT_EQ(Read<uint8_t>("255").UInt(), 255u);
    // This value and the int64_t minimum below are the limits of their types. A double cannot hold
    // 18446744073709551615 exactly, so a detour through one would lose it.
    EXPECT_EQ(Read<uint64_t>("18446744073709551615").UInt(), 18446744073709551615u);
    EXPECT_EQ(Read<int64_t>("-9223372036854775808").Int(), std::numeric_limits<int64_t>::min());

    EXPECT_EQ(Failure<uint8_t>("300"), "Syntax error: Invalid number: 300, code: (...)300<--EOF");
    // The quoted "I" parses as infinity and only then fails the integer range, so the message
    // names Infinity and not the text as written.
    EXPECT_EQ(Failure<int32_t>("\"I\""), "Syntax error: Invalid number: Infinity, code: (...)\\\"I\\\"<--EOF");
    EXPECT_EQ(Failure<int32_t>("2147483648"), "Syntax error: Invalid number: 2147483648, code: (...)2147483648<--EOF");
    EXPECT_EQ(Failure<int64_t>("1e300"), "Syntax error: Invalid number: 1e300, code: (...)1e300<--EOF");
    EXPECT_EQ(Failure<int16_t>("NaN"), "Syntax error: Invalid number: NaN, code: (...)NaN<--EOF");
    // A number of a thousand digits is not a crash but a failed conversion.
    EXPECT_NE(Failure<int32_t>(std::string(1000, '9')).find("Invalid number"), std::string::npos);
}

TEST(JsonReader, MessagesQuoteAtMost64CharactersOfTheData)
{
    const std::string nines(1'000'000, '9');
    const std::string number = Failure<int32_t>(nines);
    // rfind with position 0 finds a match only at the very start, which makes this a prefix test.
    EXPECT_EQ(number.rfind("Syntax error: Invalid number: " + nines.substr(0, 64) + "(...), code: ", 0), 0u)
        << number.substr(0, 200);
    EXPECT_LT(number.size(), 200u);
    const std::string word = Failure<ReaderTestTypes::Mode>("\"" + std::string(1'000'000, 'x') + "\"");
    EXPECT_NE(word.find("Unknown value " + std::string(64, 'x') + "(...) of enumeration"), std::string::npos)
        << word.substr(0, 200);
    EXPECT_LT(word.size(), 200u);
    // Cut between characters, never inside one.
    const std::string accents = Failure<ReaderTestTypes::Mode>("\"" + std::string(70, 'a') + "\xC3\xA9\"");
    EXPECT_NE(accents.find(std::string(64, 'a') + "(...)"), std::string::npos) << accents;
}

TEST(JsonReader, FloatsTextAndCharacters)
{
    EXPECT_EQ(Read<float>("\"I\"").Float(), std::numeric_limits<float>::infinity());
    EXPECT_EQ(Read<double>("\"i\"").Double(), -std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(Read<double>("\"NaN\"").Double()));
    EXPECT_EQ(Read<float>("0.1").Float(), 0.1f);
    EXPECT_EQ(Read<double>("1E+15").Double(), 1e15);
    // Overflow gives infinity for floating types, whereas 1e300 read as an int64_t is an error.
    // Underflow gives zero.
    EXPECT_EQ(Read<double>("1e999").Double(), std::numeric_limits<double>::infinity());
    EXPECT_EQ(Read<double>("-1e-999").Double(), 0.0);
    EXPECT_EQ(Failure<float>("\"1.2.3\""), "Syntax error: Invalid number: 1.2.3, code: (...)\\\"1.2.3\\\"<--EOF");

    // The number check on unquoted text.
    EXPECT_EQ(Read<std::string>("12").TextValue(), "12");
    EXPECT_EQ(Read<std::string>("1e5").TextValue(), "1e5");
    EXPECT_EQ(Read<std::string>("-0.5E-3").TextValue(), "-0.5E-3");
    // Unquoted text has to follow the JSON number grammar even when a string is wanted. Accepted
    // numbers keep their spelling, so 1e5 stays "1e5".
    for (const char* bad : {"1.", "01", "-", "1e", ".5", "abc", "1e+"})
        EXPECT_EQ(Failure<std::string>(bad), std::string("Syntax error: Invalid number: ") + bad + ", code: (...)" + bad + "<--EOF")
            << bad;
    // Map editors write Boolean properties unquoted; text members take them as words.
    EXPECT_EQ(Read<std::string>("true").TextValue(), "true");
    EXPECT_EQ(Read<std::string>("false").TextValue(), "false");
    EXPECT_FALSE(Read<std::string>("null"));

    // Only the first character of the text is kept, and it is decoded from UTF-8: the two bytes C3
    // A9 give one char16_t.
    EXPECT_EQ(Read<char16_t>("\"\xC3\xA9t\xC3\xA9\"").Char(), u'\u00E9');
    EXPECT_EQ(Read<char16_t>("7").Char(), u'7');
    EXPECT_NE(Failure<char16_t>("\"\"").find("Invalid number: ,"), std::string::npos);

    EXPECT_EQ(Read<ReaderTestTypes::Mode>("\"ON\"").Get<ReaderTestTypes::Mode>(), ReaderTestTypes::Mode::ON);
    EXPECT_EQ(Read<ReaderTestTypes::Mode>("0").Get<ReaderTestTypes::Mode>(), ReaderTestTypes::Mode::OFF);
    // A number need not belong to an enumerator: 200 fits the uint8_t underneath and is kept as it
    // is.
    EXPECT_EQ(Read<ReaderTestTypes::Mode>("200").UInt(), 200u);
    EXPECT_NE(Failure<ReaderTestTypes::Mode>("\"MAYBE\"").find("MAYBE"), std::string::npos);
    EXPECT_NE(Failure<ReaderTestTypes::Mode>("ON").find("Invalid number: ON"), std::string::npos);
}

TEST(JsonReader, StringEscapes)
{
    // Raw literals hand the backslashes to the reader untouched. For the pair d83d de00 the
    // offsets are 3D and 200 hex, so the code point is 10000 + 3D * 400 + 200 = 1F600 hex, four
    // bytes in UTF-8. An unknown escape such as \q just loses its backslash.
    const std::pair<const char*, const char*> cases[] = {
        {R"("a\nb")", "a\nb"},
        {R"("\u0041")", "A"},
        {R"("\/\q")", "/q"},
        {R"("\"quoted\"")", "\"quoted\""},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"}, // a surrogate pair becomes one UTF-8 character
        {R"("\u00e9")", "\xC3\xA9"},
        {R"("x\ud83dy")", "x\xEF\xBF\xBDy"}, // a lone surrogate becomes U+FFFD
        {R"("\ude00")", "\xEF\xBF\xBD"},
        {R"("ab\u12")", "ab"}, // cut short by the end: adds nothing
        {"\"\xC3\xA9\xFF\"", "\xC3\xA9\xFF"}, // bytes pass through as they are
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(Read<std::string>(text).TextValue(), expected) << text;
    EXPECT_FALSE(Read<std::string>(R"("\u00G1")")); // a non-hex digit: the whole string is null
    EXPECT_EQ(JsonUtils::UnescapeString("end\\"), "end");
    EXPECT_EQ(JsonUtils::BoolToInt("true"), 1);
    EXPECT_EQ(JsonUtils::BoolToInt("false"), 0);
    EXPECT_EQ(JsonUtils::BoolToInt("True"), -1);

    // A raw line break may not stand inside quoted text. The marker sits right after it, with the
    // unread b" between the marker and EOF.
    EXPECT_EQ(Failure<std::string>("\"a\nb\""), "Syntax error: Unexpected token: \\n, code: (...)\\\"a\\n<--b\\\"EOF");
    EXPECT_EQ(Failure<std::string>("\"abc"), "Syntax error: Unexpected end of stream, code: (...)\\\"abc<--EOF");
}

TEST(JsonReader, DocumentBoundaries)
{
    // A root that is a bare value reads back, as the writer writes it.
    EXPECT_EQ(Read<int32_t>("12").Int(), 12);
    EXPECT_EQ(Read<int32_t>("  12 \n").Int(), 12);
    EXPECT_TRUE(Read<bool>("true").Bool());
    EXPECT_FALSE(Read<int32_t>("null"));
    EXPECT_EQ(Failure<int32_t>("12 x"), "Syntax error: Unexpected data before the EOF., code: (...)12 x<--EOF");
    EXPECT_EQ(Failure<int32_t>(""), "Syntax error: Unexpected end of stream, code: (...)<--EOF");

    {
        // Besides the ASCII blanks, the no-break space (C2 A0) and the line separator (E2 80 A8)
        // count as white space after the document.
        JsonReader reader("{} \r\n\t\xC2\xA0\xE2\x80\xA8 ");
        reader.Start();
        EXPECT_FALSE(reader.NullCheckBeginObject());
        // The empty object goes the same way as the empty array: Proceed follows the successful
        // test, and EndObject is not called.
        EXPECT_TRUE(reader.TryEndObject());
        reader.Proceed();
        EXPECT_NO_THROW(reader.End());
    }
    {
        JsonReader reader("null");
        reader.Start();
        EXPECT_TRUE(reader.NullCheckBeginObject());
    }
    try {
        JsonReader reader("");
        reader.Start();
        reader.NullCheckBeginObject();
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.Message(), "Syntax error: Unexpected end of stream, code: (...)<--EOF");
    }
    // A truncated array still reports the end of the stream.
    try {
        JsonReader reader("[1, 2");
        reader.Start();
        ReadArray<int32_t>(reader);
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.Message(), "Syntax error: Unexpected end of stream, code: (...)[1, 2<--EOF");
    }
}

TEST(JsonReader, ArraysTrailingCommasAndExcerpts)
{
    {
        JsonReader reader("[]");
        reader.Start();
        EXPECT_TRUE(ReadArray<int32_t>(reader).empty());
        reader.End();
    }
    {
        JsonReader reader(" [ 1 ,2,\t3 ] ");
        reader.Start();
        const auto values = ReadArray<int32_t>(reader);
        ASSERT_EQ(values.size(), 3u);
        EXPECT_EQ(values[2].Int(), 3);
        reader.End();
    }
    try {
        // The trailing comma makes NextArrayValue promise another element. The next read then
        // meets the ] with no digits before it, hence the empty number in the message.
        JsonReader reader("[1, 2,]");
        reader.Start();
        ReadArray<int32_t>(reader);
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.Message(), "Syntax error: Invalid number: , code: (...)[1, 2,]<--EOF");
    }
    try {
        // For an object the same mistake shows up one call later: NextObjectValue accepts the
        // comma, and ReadMemberName fails on the brace.
        JsonReader reader("{\"a\": 1,}");
        reader.Start();
        reader.NullCheckBeginObject();
        EXPECT_EQ(reader.ReadMemberName(), "a");
        reader.ReadValue(Cache().intType, Cache());
        EXPECT_TRUE(reader.NextObjectValue());
        reader.ReadMemberName();
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.Message(), "Syntax error: Unexpected token: }, code: (...){\\\"a\\\": 1,}<--EOF");
    }
    // Up to 15 characters before, 24 after, "(...)" when the text goes on.
    try {
        // Reading x also takes the comma after it, so the marker follows that comma. Before it
        // stand the 15 characters " 5, 6, 7, 8, x,". The 24 after it run exactly to the closing
        // bracket, and the expected text still ends in "(...)" and not in EOF.
        JsonReader reader("[1, 2, 3, 4, 5, 6, 7, 8, x, 10, 11, 12, 13, 14, 15]");
        reader.Start();
        ReadArray<int32_t>(reader);
        FAIL();
    } catch (const JsonSyntaxError& error) {
        EXPECT_EQ(error.Message(),
                  "Syntax error: Invalid number: x, code: (...) 5, 6, 7, 8, x,<-- 10, 11, 12, 13, 14, 15](...)");
    }
}

TEST(JsonReader, SkipsUnknownValuesCompactAndIndented)
{
    // The strings "]" and "}" hold closing brackets on purpose: a skip that counted brackets
    // without regard to quotes would stop too early.
    const char* documents[] = {
        R"({"tags":["a","b"],"k":{"s":"v"},"n":[[1,"]"],{}],"e":[],"o":{},"x":"}","last":5})",
        "{\n  \"tags\": [ \"a\", \"b\" ],\n  \"k\": {\n    \"s\": \"v\"\n  },\n  \"n\": [ [ 1, \"]\" ], {} ],\n"
        "  \"e\": [],\n  \"o\": {},\n  \"x\": \"}\",\n  \"last\": 5\n}",
    };
    for (const char* document : documents) {
        JsonReader reader(document);
        reader.Start();
        ASSERT_FALSE(reader.NullCheckBeginObject());
        std::vector<std::string> names;
        Value last;
        do {
            names.push_back(reader.ReadMemberName());
            // SkipEntity must stop right behind the value, where NextObjectValue expects the comma
            // or the brace. A skip one character off would spoil the names collected after it.
            if (names.back() == "last")
                last = reader.ReadValue(Cache().intType, Cache());
            else
                reader.SkipEntity();
        } while (reader.NextObjectValue());
        reader.EndObject();
        reader.End();
        EXPECT_EQ(names, (std::vector<std::string>{"tags", "k", "n", "e", "o", "x", "last"})) << document;
        EXPECT_EQ(last.Int(), 5);
    }
}

TEST(JsonReader, TypeRecordsAndCustomData)
{
    JsonReader reader(R"({"": "A.B, M", "v": [1, 2, 255], "w": null} {"": 3} {"first": 1})");
    reader.Start();
    reader.NullCheckBeginObject();
    ObjectTypeRecord record;
    // A first member with an empty key is the type record. Its value fills typeName when it is a
    // string, as here, and typeNumber when it is a number, as in the second object.
    EXPECT_TRUE(reader.ReadObjectsType(record));
    EXPECT_EQ(record.typeName, "A.B, M");
    EXPECT_TRUE(reader.NextObjectValue());
    EXPECT_EQ(reader.ReadMemberName(), "v");
    auto data = reader.ReadCustomData(3);
    ASSERT_TRUE(data);
    EXPECT_EQ(std::vector<uint8_t>(data->begin(), data->end()), (std::vector<uint8_t>{1, 2, 255}));
    reader.NextObjectValue();
    reader.ReadMemberName();
    // A null in place of the byte array gives an empty result, not an error.
    EXPECT_FALSE(reader.ReadCustomData(3));
    reader.EndObject();

    reader.NullCheckBeginObject();
    ObjectTypeRecord numbered;
    EXPECT_TRUE(reader.ReadObjectsType(numbered));
    EXPECT_FALSE(numbered.typeName);
    EXPECT_EQ(numbered.typeNumber, 3);
    reader.EndObject();

    reader.NullCheckBeginObject();
    ObjectTypeRecord plain;
    // Without an empty key there is no type record, and the name found instead is returned through
    // firstMemberName.
    EXPECT_FALSE(reader.ReadObjectsType(plain));
    EXPECT_EQ(plain.firstMemberName, "first");
}

TEST(JsonReader, DeepNestingIsRefused)
{
    const std::string deep(100000, '[');
    JsonReader reader(deep);
    reader.Start();
    int32_t count = 0;
    try {
        // The arrays are opened one inside the other and not closed, so the depth grows by one per
        // pass until the limit of 256 raises the error.
        for (int i = 0; i < 100000; ++i)
            reader.NullCheckBeginArray(count);
        FAIL();
    } catch (const JsonSyntaxError&) {
        FAIL() << "nesting is not a syntax error";
    } catch (const JsonException& error) {
        EXPECT_EQ(error.Message().rfind("Nesting deeper than 256 levels, code: ", 0), 0u) << error.Message();
    }
    // Skipping does not recurse: a deep unknown value is stepped over.
    const std::string skipped = "{\"x\": " + std::string(5000, '[') + std::string(5000, ']') + ", \"y\": 1}";
    // The 5000 levels in this text are far beyond the 256 that opening arrays allows, so that
    // limit does not apply to SkipEntity.
    JsonReader skipper(skipped);
    skipper.Start();
    skipper.NullCheckBeginObject();
    skipper.ReadMemberName();
    skipper.SkipEntity();
    EXPECT_TRUE(skipper.NextObjectValue());
    EXPECT_EQ(skipper.ReadMemberName(), "y");
}

TEST(JsonReader, MemberNamesMatchOnlyWhenEveryCharacterAgrees)
{
    // Names of every length up to past two words, each compared with the same name changed at
    // every position in turn and with its shorter and longer neighbours.
    for (std::size_t length = 1; length <= 20; ++length) {
        std::string name;
        for (std::size_t i = 0; i < length; ++i)
            name += static_cast<char>('a' + i);
        for (const char* layout : {"{\"%s\":1}", "{ \"%s\" :\n 1}"}) {
            std::string document = layout;
            document.replace(document.find("%s"), 2, name);
            // Builds a new reader for each comparison, so every attempt starts at the same name.
            // The value is read on both paths, which shows that the colon was dealt with too.
            const auto matches = [&](std::string_view expected) {
                JsonReader reader(document);
                reader.Start();
                EXPECT_FALSE(reader.NullCheckBeginObject());
                const bool matched = reader.TryReadMemberName(expected);
                // Nothing consumed on a miss: the general read finds the same name.
                if (!matched) {
                    EXPECT_EQ(reader.ReadMemberNameView(), name);
                }
                EXPECT_EQ(reader.ReadValue(Cache().FindType(TypeOf<int32_t>()), Cache()).Int(), 1);
                return matched;
            };
            EXPECT_TRUE(matches(name)) << document;
            for (std::size_t i = 0; i < length; ++i) {
                std::string changed = name;
                changed[i] = 'Z';
                EXPECT_FALSE(matches(changed)) << document << " against " << changed;
            }
            // At length 1 the shorter neighbour is the empty string, which must not match either.
            EXPECT_FALSE(matches(name.substr(0, length - 1))) << document;
            EXPECT_FALSE(matches(name + "x")) << document;
        }
    }
}

TEST(JsonReader, PlainTextGoesStraightIntoItsFieldAndEscapedTextIsLeft)
{
    struct Case {
        std::string_view document;
        bool taken;
        std::string_view field; // after the attempt
        std::string_view rest;  // what ReadValue then gives, for a case not taken
    };
    // Only quoted text without escapes is taken. For an escape, a null or a bare number the call
    // returns false, leaves the field at "old" and consumes nothing, so ReadValue can still read
    // the whole value.
    const Case cases[] = {
        {R"("plain")", true, "plain", ""},
        {R"(  "")", true, "", ""},
        {R"("a\"b")", false, "old", "a\"b"},
        {R"("\u00e9t\u00e9")", false, "old", "\xC3\xA9t\xC3\xA9"},
        {"null", false, "old", ""},
        {"12", false, "old", "12"},
    };
    for (const Case& c : cases) {
        JsonReader reader(c.document);
        reader.Start();
        std::string field = "old";
        EXPECT_EQ(reader.TryReadTextInto(field), c.taken) << c.document;
        EXPECT_EQ(field, c.field) << c.document;
        if (!c.taken) {
            const Value value = reader.ReadValue(Cache().FindType(TypeOf<std::string>()), Cache());
            // A null gives an empty Value, which has no text to ask for, so it is compared as an
            // empty string.
            EXPECT_EQ(value ? std::string(value.TextValue()) : std::string(), c.rest) << c.document;
        }
        reader.End();
    }
    // A line break inside the text is the same error either way.
    JsonReader broken("\"ab\ncd\"");
    broken.Start();
    std::string field;
    // A line break is not a case to leave for ReadValue: the call throws and does not return
    // false.
    EXPECT_THROW(broken.TryReadTextInto(field), JsonSyntaxError);
}
