/*
 * Tests the writing of code points as UTF-8, their reading back, and the shortening of long texts
 * for display. Encoding is checked on both sides of the points where the byte count changes, and
 * for values that are not characters at all.
 */
#include "TextExcerpt.h"
#include "Utf8.h"

#include <gtest/gtest.h>

#include <string>

using namespace Framework;

TEST(Utf8, AppendWritesTheShortestFormAtEachLengthBoundary)
{
    const struct {
        char32_t c;
        // A std::string rather than a C string, because the first case is a single zero byte that
        // a C string would take for its end.
        std::string bytes;
    } cases[] = {
        {U'\0', std::string(1, '\0')},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& k : cases) {
        // The leading "x" shows that the function appends instead of overwriting. Decoding
        // therefore starts at index 1 and must end at the string's size.
        std::string out = "x";
        AppendUtf8(out, k.c);
        EXPECT_EQ(out, "x" + k.bytes) << std::hex << static_cast<unsigned>(k.c);
        std::size_t i = 1;
        char32_t back = 0;
        ASSERT_TRUE(NextCodePoint(out, i, back));
        EXPECT_EQ(back, k.c);
        EXPECT_EQ(i, out.size());
    }
}

TEST(Utf8, AppendWritesReplacementForSurrogatesAndValuesPastTheLastCodePoint)
{
    // Both ends of the high and low surrogate ranges, then two values beyond 0x10FFFF.
    for (const char32_t c : {char32_t{0xD800}, char32_t{0xDBFF}, char32_t{0xDC00}, char32_t{0xDFFF},
                             char32_t{0x110000}, char32_t{0xFFFFFFFF}}) {
        std::string out;
        AppendUtf8(out, c);
        EXPECT_EQ(out, "\xEF\xBF\xBD") << std::hex << static_cast<unsigned>(c);
    }
}

TEST(TextExcerpt, ShortTextsWholeLongOnesCutBetweenCharacters)
{
    EXPECT_EQ(Framework::TextExcerpt(""), "");
    EXPECT_EQ(Framework::TextExcerpt(std::string(64, 'a')), std::string(64, 'a'));
    EXPECT_EQ(Framework::TextExcerpt(std::string(65, 'a')), std::string(64, 'a') + "(...)");
    // Characters, not bytes: 64 two-byte characters stay whole, the 65th is cut off.
    std::string accents;
    for (int i = 0; i < 65; ++i)
        accents += "\xC3\xA9";
    // The limit counts characters, so 64 of them at two bytes each keep 128 bytes.
    EXPECT_EQ(Framework::TextExcerpt(accents), accents.substr(0, 128) + "(...)");
    EXPECT_EQ(Framework::TextExcerpt("abcdef", 3), "abc(...)");
}
