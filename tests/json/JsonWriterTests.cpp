/*
 * Checks the text JsonWriter produces, both indented and minified, by making its calls one at a
 * time and comparing the whole output. The writer keeps track of the indentation depth, but the
 * caller decides on commas, line breaks and the spaces between array elements, so the order and
 * flags of the calls shape the result. The fixture collects output in a StringSink, while the
 * number tests use the static Append functions and need no writer.
 */
#include "JsonUtils.h"
#include "JsonWriter.h"
#include "Reflection.h"
#include "ReflectionCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace VorluneJson;
using Reflection::Value;

namespace {

// Drives the writer with the calls the crawler makes for a record, a list of numbers, a
// nested record and an array of records.
class WriterTest : public ::testing::Test {
protected:
    // The comma flag puts a comma after the value, not before it, so the caller must know whether
    // another element or member follows.
    void Integer(int32_t value, bool comma, bool minified)
    {
        writer.WriteValue(Value::From(value), cache.intType, comma, minified);
    }

    std::string Text()
    {
        // Flush hands over what the writer still holds back. Without it the sink could lack the
        // end of the text.
        writer.Flush();
        return sink.Text();
    }

    ReflectionCache cache;
    // Members are built in the order they are declared, so the sink has to stand before the writer
    // that is constructed on it.
    StringSink sink;
    JsonWriter writer{sink};
};

std::string Single(float value)
{
    std::string out;
    JsonWriter::AppendSingle(out, value);
    return out;
}

std::string Double(double value)
{
    std::string out;
    JsonWriter::AppendDouble(out, value);
    return out;
}

} // namespace

TEST_F(WriterTest, IndentedRecordTakesSevenLines)
{
    writer.BeginObject(false, true);
    writer.WriteKey("b", true);
    Integer(1, true, false);
    writer.WriteLine();
    writer.WriteKey("c", true);
    // The second argument asks for the space after the bracket. The matching flag of EndArray puts
    // one before the closing bracket, and its last flag adds the comma, giving "[ 1, 2 ],".
    writer.BeginArray(2, true, false);
    Integer(1, true, false);
    writer.WriteSpace();
    Integer(2, false, false);
    writer.EndArray(true, false, true);
    writer.WriteLine();
    writer.WriteKey("d", true);
    writer.BeginObject(false, true);
    writer.WriteKey("x", true);
    Integer(2, false, false);
    // EndObject indents its brace but does not start a new line, so the line of the last member
    // has to be ended first.
    writer.WriteLine();
    writer.EndObject(false, true);
    writer.WriteLine();
    writer.EndObject(false, true);
    EXPECT_EQ(Text(), "{\n"
                      "  \"b\": 1,\n"
                      "  \"c\": [ 1, 2 ],\n"
                      "  \"d\": {\n"
                      "    \"x\": 2\n"
                      "  }\n"
                      "}");
}

TEST_F(WriterTest, MinifiedRecordIsOneLine)
{
    writer.BeginObject(false, false);
    writer.WriteKey("b", false);
    Integer(1, true, true);
    writer.WriteKey("c", false);
    writer.BeginArray(2, false, false);
    Integer(1, true, true);
    Integer(2, false, true);
    writer.EndArray(false, false, true);
    writer.WriteKey("d", false);
    writer.BeginObject(false, false);
    writer.WriteKey("x", false);
    Integer(2, false, true);
    writer.EndObject(false, false);
    writer.EndObject(false, false);
    EXPECT_EQ(Text(), "{\"b\":1,\"c\":[1,2],\"d\":{\"x\":2}}");
}

TEST_F(WriterTest, ArrayOfRecordsAndEmptyArray)
{
    writer.BeginObject(false, true);
    writer.WriteKey("items", true);
    writer.BeginArray(2, false, true);
    for (int i = 0; i < 2; ++i) {
        writer.BeginObject(true, true);
        writer.WriteKey("v", true);
        Integer(i, false, false);
        writer.WriteLine();
        // Only the first of the two records is followed by a comma, hence the flag i == 0.
        writer.EndObject(i == 0, true);
    }
    // The second flag puts the closing bracket on a line of its own, since EndObject left the last
    // brace without a line break.
    writer.EndArray(false, true, true);
    writer.WriteLine();
    writer.WriteKey("none", true);
    writer.BeginArray(0, false, false);
    writer.EndArray(false, false, false);
    writer.WriteLine();
    writer.EndObject(false, true);
    EXPECT_EQ(Text(), "{\n"
                      "  \"items\": [\n"
                      "    {\n"
                      "      \"v\": 0\n"
                      "    },\n"
                      "    {\n"
                      "      \"v\": 1\n"
                      "    }\n"
                      "  ],\n"
                      "  \"none\": []\n"
                      "}");
}

TEST(JsonWriterNumbers, ShortestRoundTripText)
{
    // The text is the shortest that reads back as the same float. Exponents have a sign and at
    // least two digits, and negative zero keeps its minus.
    const std::pair<float, const char*> singles[] = {
        {0.1f, "0.1"}, {1e7f, "10000000"}, {1e9f, "1E+09"}, {1e-4f, "0.0001"}, {1e-5f, "1E-05"},
        {-0.0f, "-0"}, {0.0f, "0"}, {123456.7f, "123456.7"}, {-1.5e-7f, "-1.5E-07"},
        {3.4028235e38f, "3.4028235E+38"}, {16777216.0f, "16777216"},
    };
    for (auto [value, text] : singles)
        EXPECT_EQ(Single(value), text) << text;
    // Size alone does not decide the form: 1e15 gets an exponent, while 12345678901234567.0 is
    // larger and is written out. It ends in 8 because that is the nearest double.
    const std::pair<double, const char*> doubles[] = {
        {0.1, "0.1"}, {1e14, "100000000000000"}, {1e15, "1E+15"}, {1e-4, "0.0001"}, {1e-5, "1E-05"},
        {-0.0, "-0"}, {1e20, "1E+20"}, {12345678901234567.0, "12345678901234568"}, {0.30000000000000004, "0.30000000000000004"},
        {1.7976931348623157e308, "1.7976931348623157E+308"}, {5e-324, "5E-324"},
    };
    for (auto [value, text] : doubles)
        EXPECT_EQ(Double(value), text) << text;
}

TEST_F(WriterTest, SpecialFloatsBooleansAndEscapes)
{
    const double inf = std::numeric_limits<double>::infinity();
    writer.WriteValue(Value::From(std::nan("")), nullptr, true, false);
    writer.WriteValue(Value::From(inf), nullptr, true, false);
    writer.WriteValue(Value::From(-inf), nullptr, true, false);
    writer.WriteValue(Value::From(std::numeric_limits<float>::quiet_NaN()), nullptr, true, true);
    writer.WriteValue(Value::From(static_cast<float>(inf)), nullptr, true, true);
    writer.WriteValue(Value::From(static_cast<float>(-inf)), nullptr, true, true);
    writer.WriteValue(Value::From(true), nullptr, true, true);
    writer.WriteValue(Value::From(false), nullptr, true, true);
    writer.WriteValue(Value::From(true), nullptr, true, false);
    writer.WriteValue(Value(), nullptr, true, false);
    writer.WriteValue(Value::From(uint64_t{18446744073709551615u}), nullptr, true, false);
    writer.WriteValue(Value::From(int8_t{-128}), nullptr, true, false);
    writer.WriteValue(Value::From(u'Q'), nullptr, false, false);
    EXPECT_EQ(Text(), "\"NaN\",\"Infinity\",\"-Infinity\",\"N\",\"I\",\"i\",1,0,true,null,"
                      "18446744073709551615,-128,\"Q\"");

    // Only the seven escapes; other control characters, "/" and non-ASCII text stay as they are.
    EXPECT_EQ(JsonUtils::EscapeString("a\tb\"c\\d\n\r\b\f/\x01\xC3\xA9"), "a\\tb\\\"c\\\\d\\n\\r\\b\\f/\x01\xC3\xA9");
}

TEST_F(WriterTest, TypeRecordIsTheEmptyKey)
{
    // The first record has a comma and a space after the colon, the second neither. The pieces are
    // checked one after another and do not form a complete document.
    writer.WriteType(Value::Text("A.B, M"), cache.stringType, true, false);
    writer.WriteType(Value::From(3), cache.intType, false, true);
    // The temporary array lives until the end of this statement, so the pointer is valid during
    // the call but not after it.
    writer.WriteCustomData(std::array<uint8_t, 3>{0, 7, 255}.data(), 3, false);
    EXPECT_EQ(Text(), "\"\": \"A.B, M\",\"\":3[0,7,255]");
}
