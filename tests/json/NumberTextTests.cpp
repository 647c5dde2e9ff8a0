/*
 * Checks that number text turns into the right value by two routes. One test gives each decimal to
 * the single and double parsers and holds the result against std::from_chars. The other sends JSON
 * arrays through a serializer into integer and Boolean vectors, where range errors must surface as
 * exceptions.
 */
#include "JsonException.h"
#include "JsonSerializer.h"
#include "NumberText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <optional>
#include <cstring>
#include <string>
#include <vector>

using namespace VorluneJson;

namespace {

template <class F>
void ExpectSameAsFromChars(const std::string& text, std::optional<F> parsed)
{
    F expected{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
    // The reference itself must accept the whole text; otherwise the comparison below would prove
    // nothing.
    ASSERT_EQ(error, std::errc()) << text;
    ASSERT_EQ(end, text.data() + text.size()) << text;
    ASSERT_TRUE(parsed.has_value()) << text;
    // Bits are compared because -0.0 == 0.0 holds, so a lost sign would pass an ordinary equality
    // check.
    EXPECT_EQ(std::memcmp(&expected, &*parsed, sizeof(F)), 0) << text << " gave " << *parsed;
}

// Short decimals take a quicker path; the bits must be those of the correctly rounded value.
TEST(NumberText, ShortDecimalsRoundAsFromChars)
{
    // 16777217 is 2^24 + 1 and 9007199254740993 is 2^53 + 1, the first positive integers that
    // float and double respectively cannot hold, so rounding is forced there.
    const std::vector<std::string> texts = {
        "0", "-0", "0.0", "-0.0", "1", "7.5", "4123.45", "-4123.45", "0.1", "0.3", "2.675", "16777216",
        "16777217", "9007199254740992", "9007199254740993", "1234567.891", "0.0000000001", "0.00000000001",
        "123456789012345678", "1234567890123456789", "12345678901234567890", "3.4028235", "0.30000000000000004",
        "000123.4500", "99999999.99", "1.0000001", "8388607.5", "8388608.5"};
    for (const std::string& text : texts) {
        ExpectSameAsFromChars(text, NumberText::ParseSingle(text));
        ExpectSameAsFromChars(text, NumberText::ParseDouble(text));
    }
}

// Plain digits read into integer and Boolean kinds give what the general conversion gives,
// including its errors past the kind's range.
TEST(NumberText, PlainDigitsIntoIntegerKinds)
{
    JsonSerializer serializer;
    EXPECT_EQ(serializer.Deserialize<std::vector<int8_t>>("[0, 007, 127 ,\n-128]"),
              (std::vector<int8_t>{0, 7, 127, -128}));
    // The second number is the largest uint64_t, which neither int64_t nor double can hold
    // exactly.
    EXPECT_EQ(serializer.Deserialize<std::vector<uint64_t>>("[999999999999999999,18446744073709551615]"),
              (std::vector<uint64_t>{999999999999999999ull, 18446744073709551615ull}));
    EXPECT_EQ(serializer.Deserialize<std::vector<bool>>("[0,1,2,00]"), (std::vector<bool>{false, true, true, false}));
    // A half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4. Truncation would give 3 for
    // the second, rounding away from zero 3 for the first.
    EXPECT_EQ(serializer.Deserialize<std::vector<int32_t>>("[2.5,3.5]"), (std::vector<int32_t>{2, 4}));
    // int8_t ends at 127. 256 would turn into 0 if only its low byte were kept, and the twenty
    // nines exceed even uint64_t.
    for (const char* text : {"[128]", "[256]", "[99999999999999999999]"})
        EXPECT_THROW(serializer.Deserialize<std::vector<int8_t>>(text), JsonException) << text;
}

} // namespace
