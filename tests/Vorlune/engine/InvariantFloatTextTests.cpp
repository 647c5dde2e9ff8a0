// The shortest text that reads back as the same number, shared by scripts, the log and the
// number routines: their output is what each wrote before it had the helper.
#include "engine/output/Out.h"
#include "engine/text/InvariantFloatText.h"
#include "engine/text/LowLevelText.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <limits>

using Zividuz::Engine::InvariantFloatText;
using Zividuz::Engine::LowLevelText;

namespace {

template <class F>
std::string Reference(F value)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

TEST(InvariantFloatText, WritesTheShortestRoundTripText)
{
    EXPECT_EQ(InvariantFloatText::ToString(0.1f), "0.1");
    EXPECT_EQ(InvariantFloatText::ToString(2.0f), "2");
    EXPECT_EQ(InvariantFloatText::ToString(-2.5f), "-2.5");
    EXPECT_EQ(InvariantFloatText::ToString(1e10f), "1e+10");
    EXPECT_EQ(InvariantFloatText::ToString(0.1), "0.1");
    EXPECT_EQ(InvariantFloatText::ToString(std::numeric_limits<float>::infinity()), "inf");
    for (float f : {0.1f, 1.0f / 3.0f, 16777217.0f, 3.4e38f, 1e-45f}) {
        float back = 0;
        const std::string text = InvariantFloatText::ToString(f);
        std::from_chars(text.data(), text.data() + text.size(), back);
        EXPECT_EQ(back, f) << text;
    }
}

TEST(InvariantFloatText, TheLogAndTheNumberRoutinesWriteWhatTheyWroteBefore)
{
    for (double d : {0.0, -0.0, 0.1, 1.0 / 3.0, 1e300, -2.5e-7, 123456789.125}) {
        EXPECT_EQ(Zividuz::Engine::Out::ToText(d), Reference(d)) << d;
        EXPECT_EQ(Zividuz::Engine::Out::ToText(static_cast<float>(d)), Reference(static_cast<float>(d))) << d;
    }
    // The number routines fall back on it for magnitudes no 64-bit integer holds.
    for (double d : {9223372036854775808.0, -1e300, 1.5e19}) {
        char characters[64];
        int32_t index = 0;
        int32_t count = 0;
        ASSERT_TRUE(LowLevelText::Dtoa(d, 2, characters, index, count));
        EXPECT_EQ(std::string(characters + index, static_cast<size_t>(count)), Reference(d)) << d;
    }
}
