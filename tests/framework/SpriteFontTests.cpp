/*
 * Tests glyph lookup, text measuring and the reading of a font's binary table. The first half
 * builds small fonts in memory with a null texture, since neither lookup nor measuring draws. The
 * second half writes tables byte by byte with ContentWriter, hands them to ReadTable and checks
 * either the resulting font or the message of the exception.
 */
#include "ContentLoadException.h"
#include "ContentWriter.h"
#include "SpriteFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace Framework;
using testing::HasSubstr;

namespace {

// The cropping width is made equal to the full advance, bearings included, so for 'a' it is 1 + 5
// + 1 = 7.
Glyph MakeGlyph(char32_t c, float lsb, float width, float rsb)
{
    Glyph g;
    g.Character = c;
    g.BoundsInTexture = {0, 0, static_cast<int>(width), 10};
    g.Cropping = {0, 2, static_cast<int>(lsb + width + rsb), 12};
    g.LeftSideBearing = lsb;
    g.Width = width;
    g.RightSideBearing = rsb;
    return g;
}

// a: 1 + 5 + 1 = 7; b: 0 + 6 + 2 = 8; ?: 1 + 4 + 0 = 5. Line spacing 12.
SpriteFont MakeFont(std::optional<char32_t> def = U'?', float spacing = 0.0f)
{
    // The glyphs are passed out of order on purpose: the lookup test expects Characters() to come
    // back sorted by code point.
    return SpriteFont(nullptr, {MakeGlyph(U'b', 0, 6, 2), MakeGlyph(U'a', 1, 5, 1), MakeGlyph(U'?', 1, 4, 0)}, 12,
                      spacing, def);
}

} // namespace

TEST(SpriteFont, TellsWhichCharactersItHas)
{
    const SpriteFont font = MakeFont();
    EXPECT_EQ(font.Characters(), (std::vector<char32_t>{U'?', U'a', U'b'}));
    EXPECT_TRUE(font.HasCharacter(U'a'));
    EXPECT_FALSE(font.HasCharacter(U'z'));
    EXPECT_EQ(font.FindGlyph(U'z'), nullptr);
    EXPECT_EQ(font.ResolveGlyph(U'z'), font.FindGlyph(U'?'));
    EXPECT_EQ(MakeFont(std::nullopt).ResolveGlyph(U'z'), nullptr);
}

TEST(SpriteFont, MeasuresLinesByBearingsWidthsAndSpacing)
{
    const SpriteFont font = MakeFont();
    struct Case { const char* text; Vector2 size; };
    // Width is that of the widest line and height is the number of lines times 12. For "b\nab"
    // that is max(8, 15) = 15 by 2 * 12 = 24, and "az" is 7 + 5 = 12 wide.
    const Case cases[] = {
        {"", {0, 0}},
        {"a", {7, 12}},
        {"ab", {15, 12}},
        {"b\nab", {15, 24}},
        {"ab\r\n", {15, 24}},   // the line break opens an empty second line
        {"az", {12, 12}},       // z is drawn as the default character
        {"\xC3", {5, 12}},      // a broken byte is a replacement character, drawn as the default
    };
    for (const Case& c : cases) {
        EXPECT_EQ(font.MeasureString(c.text).X, c.size.X) << c.text;
        EXPECT_EQ(font.MeasureString(c.text).Y, c.size.Y) << c.text;
    }
    // Spacing is added once per character.
    EXPECT_EQ(MakeFont(U'?', 1.5f).MeasureString("ab").X, 18.0f);
    // Very tall texts measure their full height instead of overflowing.
    SpriteFont tall = MakeFont();
    tall.SetLineSpacing(4096);
    // 600000 breaks make 600001 lines, or 2457604096 units, which is more than a signed 32-bit
    // integer can hold. The product is exact in a float, so plain equality works.
    EXPECT_EQ(tall.MeasureString(std::string(600000, '\n')).Y, 600001.0f * 4096.0f);
}

TEST(SpriteFont, RefusesWhatItCannotDraw)
{
    // Here 'z' has neither a glyph nor a default to stand in for it. The next two cases are
    // refused at construction: a character listed twice, and a default that has no glyph.
    EXPECT_THROW(MakeFont(std::nullopt).MeasureString("az"), std::invalid_argument);
    EXPECT_THROW(SpriteFont(nullptr, {MakeGlyph(U'a', 0, 1, 0), MakeGlyph(U'a', 0, 2, 0)}, 10, 0, std::nullopt),
                 std::invalid_argument);
    EXPECT_THROW(MakeFont(U'x'), std::invalid_argument);
}

namespace {

// Writes one table entry: the code point, four integers of texture bounds, four of cropping, then
// the left bearing, width and right bearing as floats. The order must match what ReadTable reads.
void WriteGlyph(ContentWriter& w, std::int32_t c, Rectangle bounds)
{
    w.WriteInt32(c);
    for (int v : {bounds.X, bounds.Y, bounds.Width, bounds.Height, 0, 3, 8, 12})
        w.WriteInt32(v);
    w.WriteSingle(1.0f);
    w.WriteSingle(static_cast<float>(bounds.Width));
    w.WriteSingle(1.0f);
}

// The count is only what the header claims. The caller writes the glyphs afterwards, so a test can
// make the two disagree.
ContentWriter Header(std::int32_t count, std::int32_t defaultCharacter = 'A')
{
    ContentWriter w;
    w.WriteBytes(SpriteFont::FileMagic);
    w.WriteInt32(SpriteFont::FileVersion);
    w.WriteInt32(12);
    w.WriteSingle(0.5f);
    w.WriteInt32(defaultCharacter);
    w.WriteInt32(count);
    return w;
}

} // namespace

TEST(SpriteFont, ReadsItsTable)
{
    ContentWriter w = Header(2);
    WriteGlyph(w, 'A', {0, 0, 6, 10});
    // This glyph spans x from 6 to 16 and so touches the page's edge exactly, which is still
    // allowed. Its advance is 1 + 10 + 1 = 12.
    WriteGlyph(w, 0x416, {6, 0, 10, 10}); // Ж
    ContentReader input(w.Data(), "Fonts/Test");
    auto font = SpriteFont::ReadTable(input, nullptr, 16, 16);
    EXPECT_EQ(font->LineSpacing(), 12);
    EXPECT_EQ(font->Spacing(), 0.5f);
    EXPECT_EQ(font->DefaultCharacter(), U'A');
    ASSERT_TRUE(font->HasCharacter(U'\u0416'));
    const Glyph& g = *font->FindGlyph(U'\u0416');
    EXPECT_EQ(g.BoundsInTexture, Rectangle(6, 0, 10, 10));
    EXPECT_EQ(g.Cropping, Rectangle(0, 3, 8, 12));
    EXPECT_EQ(g.WidthIncludingBearings(), 12.0f);
}

TEST(SpriteFont, DamagedTablesFailNamingTheAsset)
{
    struct Case { const char* what; ContentWriter data; const char* message; };
    std::vector<Case> cases;
    {
        ContentWriter w = Header(1000); // far more glyphs than bytes
        WriteGlyph(w, 'A', {0, 0, 1, 1});
        cases.push_back({"count", std::move(w), "count 1000"});
    }
    {
        ContentWriter w = Header(1);
        WriteGlyph(w, 'A', {10, 0, 7, 10}); // 10 + 7 > 16
        cases.push_back({"outside", std::move(w), "outside the 16x16 page"});
    }
    {
        ContentWriter w = Header(1);
        WriteGlyph(w, 'A', {0x7FFFFFFF, 0, 1, 1}); // would overflow a 32-bit sum
        cases.push_back({"overflow", std::move(w), "outside"});
    }
    {
        // The default is 'B' but the only glyph is 'A'.
        ContentWriter w = Header(1, 'B');
        WriteGlyph(w, 'A', {0, 0, 1, 1});
        cases.push_back({"default", std::move(w), "default character"});
    }
    {
        ContentWriter w = Header(1);
        // 0x110000 is one past the last Unicode code point.
        WriteGlyph(w, 0x110000, {0, 0, 1, 1});
        cases.push_back({"code point", std::move(w), "not a code point"});
    }
    {
        ContentWriter w;
        w.WriteBytes(std::vector<std::uint8_t>{'P', 'N', 'G', 0});
        cases.push_back({"magic", std::move(w), "bad magic"});
    }
    for (Case& c : cases) {
        ContentReader input(c.data.Data(), "Fonts/Broken");
        try {
            SpriteFont::ReadTable(input, nullptr, 16, 16);
            // Reached only if the damaged table was accepted. An exception of another type is not
            // caught here and fails the test as well.
            ADD_FAILURE() << c.what;
        } catch (const ContentLoadException& e) {
            EXPECT_THAT(e.what(), HasSubstr("\"Fonts/Broken\"")) << c.what;
            EXPECT_THAT(e.what(), HasSubstr(c.message)) << c.what;
        }
    }
}
