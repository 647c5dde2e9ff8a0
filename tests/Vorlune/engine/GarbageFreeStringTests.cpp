/*
 * Checks the text builder that formats numbers into a reusable buffer, along with the low-level
 * routines that write digits backwards into a character array. Tables of inputs pin the exact text
 * for integers, fractions and byte counts, including the extremes of each type. Other tests cover
 * chaining, clearing and the brace form of framework values. One test counts heap allocations to
 * show that a builder with enough room formats a whole frame's text without any.
 */
#include "alloc/AllocationCounter.h"
#include "engine/errors/ArgumentException.h"
#include "engine/text/GarbageFreeString.h"
#include "engine/text/GarbageFreeStringExtensions.h"
#include "engine/text/LowLevelText.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

using namespace Zividuz::Engine;

namespace {

std::string Text(int64_t number, int32_t radix)
{
    // Starts with little room, so longer results, up to 65 characters in radix 2, also exercise
    // the growth of the buffer.
    GarbageFreeString s(8);
    s.Append(number, radix);
    return s.ToString();
}

// Chosen over the integer helper by the type of the table's number field. A plain int literal
// would make the call ambiguous.
std::string Text(double number, int32_t places)
{
    GarbageFreeString s(8);
    s.Append(number, places);
    return s.ToString();
}

} // namespace

TEST(GarbageFreeString, IntegersInAnyRadix)
{
    // The smallest int64_t is the delicate case: its magnitude, 2^63, does not fit the signed
    // type, so it cannot simply be negated before its digits are taken. Digits above 9 are
    // lowercase letters, which makes 35 in radix 36 a z.
    const struct {
        int64_t number;
        int32_t radix;
        const char* text;
    } cases[] = {
        {0, 10, "0"}, {42, 10, "42"}, {-255, 16, "-ff"}, {35, 36, "z"}, {-36, 36, "-10"}, {5, 2, "101"},
        {std::numeric_limits<int64_t>::min(), 10, "-9223372036854775808"},
        {std::numeric_limits<int64_t>::max(), 10, "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), 2, "-1000000000000000000000000000000000000000000000000000000000000000"},
        // Unsupported radixes append nothing; radix 1 has no finite form.
        {42, 0, ""}, {42, 37, ""}, {42, 1, ""}, {0, 1, ""}, {42, -10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.number, c.radix), c.text) << c.number << " radix " << c.radix;
}

TEST(GarbageFreeString, FloatsWithAFixedNumberOfPlaces)
{
    const double inf = std::numeric_limits<double>::infinity();
    // The number of places is a maximum: trailing zeros are dropped, so 3.5 with two places stays
    // 3.5. The halves used here, such as 0.125 and 0.375, are exact in binary, so the tie rule
    // decides them and not a representation error. A minus sign survives rounding to zero, as -0.4
    // shows.
    const struct {
        double number;
        int32_t places;
        const char* text;
    } cases[] = {
        {3.25, 2, "3.25"}, {3.5, 2, "3.5"}, {-0.5, 2, "-0.5"}, {12.0, 2, "12"}, {-0.0, 2, "-0"},
        {0.125, 2, "0.12"},  // halves to even
        {0.375, 2, "0.38"},
        {1.05, 3, "1.05"},   // trailing zero dropped, inner zero kept
        // A fraction that rounds up carries into the whole part.
        {0.999, 2, "1"}, {99.999, 2, "100"}, {-0.999, 2, "-1"}, {3.001, 2, "3"}, {1.9999, 3, "2"},
        {0.1234567890123456, 20, "0.12345678901235"}, // more than 14 places count as 14
        // With no places the fraction's half rounds to even on its own (0), a larger part carries.
        {2.5, 0, "2"}, {3.5, 0, "3"}, {3.7, 0, "4"}, {-0.7, 0, "-1"}, {-7.25, 0, "-7"}, {-0.4, 0, "-0"},
        {2.5, -3, "2"}, {3.5, -1, "3"}, {3.7, -1, "4"}, // negative places count as 0
        {inf, 2, "Infinity"}, {-inf, 2, "-Infinity"}, {std::nan(""), 2, "NaN"},
        {9223372036854775808.0, 2, "9223372036854775808"}, {-1e300, 2, "-1e+300"},
        {-9223372036854774784.0, 1, "-9223372036854774784"}, // the largest magnitude below 2^63
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text(c.number, c.places), c.text) << c.number << " places " << c.places;
}

TEST(GarbageFreeString, ByteCountsInPowersOf1024)
{
    // The count is cut down to whole units, not rounded: 1048575 is one byte short of 1 MiB and
    // reads 1023 KiB, and 2040109465, about 1.9 GiB, reads 1 GiB. A negative count stays in bytes.
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {0, "0 B"}, {1023, "1023 B"}, {1024, "1 KiB"}, {1048575, "1023 KiB"}, {1048576, "1 MiB"},
        {1073741823, "1023 MiB"}, {3LL * 1073741824 + 5, "3 GiB"}, {2040109465, "1 GiB"}, {-5, "-5 B"},
    };
    for (const auto& c : cases) {
        GarbageFreeString s;
        EXPECT_EQ(s.AppendBytes(c.bytes).ToString(), c.text) << c.bytes;
    }
}

TEST(GarbageFreeString, AppendsChainAndClearKeepsTheCapacity)
{
    GarbageFreeString s(4);
    const std::array<char, 5> chars = {'a', 'b', 'c', 'd', 'e'};
    // The array form takes a start and a count, so 1 and 3 pick b, c and d.
    s.Append("x=").Append(int64_t{7}, 10).Append(' ').Append(chars, 1, 3);
    EXPECT_EQ(s.ToString(), "x=7 bcd");
    EXPECT_EQ(std::string_view(s), "x=7 bcd");
    const int64_t capacity = s.Capacity();
    s.Clear();
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Capacity(), capacity);
    // Start 3 and count 3 would need six characters, and the array has five.
    EXPECT_THROW(s.Append(chars, 3, 3), ArgumentOutOfRangeException);
}

TEST(GarbageFreeString, FrameworkValuesInBraceForm)
{
    GarbageFreeString s;
    GarbageFreeStringExtensions::Append(s, Framework::Vector2(1.5f, -2.0f));
    EXPECT_EQ(s.ToString(), "{x:1.5, y:-2}");
    s.Clear();
    // Appended one after another without clearing, which shows that no separator is put between
    // values. Whole components lose their decimal point.
    GarbageFreeStringExtensions::Append(s, Framework::Point(3, -4));
    GarbageFreeStringExtensions::Append(s, Framework::Vector3(0.25f, 0, 8));
    GarbageFreeStringExtensions::Append(s, Framework::Vector4(1, 2, 3, -0.5f));
    GarbageFreeStringExtensions::Append(s, Framework::Color(255, 128, 0, 64));
    EXPECT_EQ(s.ToString(), "{x:3, y:-4}{x:0.25, y:0, z:8}{x:1, y:2, z:3, w:-0.5}{r:255, g:128, b:0, a:64}");
}

TEST(GarbageFreeString, NothingAllocatesOnceTheBufferIsLargeEnough)
{
    GarbageFreeString s(256);
    // Created after the builder, so the initial buffer is not counted.
    TestSupport::AllocationCounter counter;
    // Repeats the same text to show that clearing and refilling stays free of allocations too.
    for (int frame = 0; frame < 3; ++frame) {
        s.Clear();
        s.Append("fps ").Append(int64_t{60}, 10).Append(' ').Append(16.6667, 2).Append(' ');
        s.AppendBytes(1536LL * 1048576).Append(' ').Append(std::numeric_limits<int64_t>::min(), 2);
        GarbageFreeStringExtensions::Append(s, Framework::Vector2(1.5f, -2.0f));
        GarbageFreeStringExtensions::Append(s, Framework::Color(1, 2, 3, 4));
        // Too large for a 64-bit integer, so it takes the exponent form, which must not allocate
        // either.
        s.Append(1e300, 2);
    }
    EXPECT_EQ(counter.Allocations(), 0);
    // The pieces of one frame: "fps 60 16.67 " is 13, "1 GiB " 6, the radix 2 number 65, the
    // vector 13, the colour 20 and "1e+300" 6.
    EXPECT_EQ(s.Length(), 13 + 6 + 65 + 13 + 20 + 6);
    // The counter itself sees allocations.
    const std::string made = s.ToString();
    EXPECT_EQ(counter.Allocations(), 1);
}

TEST(LowLevelText, RoutinesWriteInFrontOfWhatIsThere)
{
    std::array<char, 16> buffer{};
    // Updated by each call: the text starts at index and is count characters long. Passing both on
    // unchanged is what lets the next routine put its text in front.
    int32_t index = 0, count = 0;
    ASSERT_TRUE(LowLevelText::Itoa(-42, 10, buffer, index, count));
    EXPECT_EQ(std::string(buffer.data() + index, static_cast<size_t>(count)), "-42");
    ASSERT_TRUE(LowLevelText::StrToBuffer("n=", buffer, index, count));
    EXPECT_EQ(std::string(buffer.data() + index, static_cast<size_t>(count)), "n=-42");
    ASSERT_TRUE(LowLevelText::ItoaBase(7, 10, buffer, index, count));
    EXPECT_EQ(std::string(buffer.data() + index, static_cast<size_t>(count)), "7n=-42");
    // An array too short for the text refuses it instead of writing past its start.
    std::array<char, 3> tiny{};
    EXPECT_FALSE(LowLevelText::Itoa(-420, 10, tiny, index, count));
    // After a refusal the position is the end of the array and the length is 0, which describes an
    // empty text.
    EXPECT_EQ(index, 3);
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(LowLevelText::Dtoa(-1.25, 2, tiny, index, count));
}
