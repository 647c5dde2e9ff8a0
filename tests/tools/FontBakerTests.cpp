/*
 * Bakes TrueType fonts into a PNG page and a glyph table and checks both. The game's fonts are
 * compared with the stored files; a small bake is then read back through SpriteFont and stb_image,
 * so that table and page are checked against each other and not just against earlier output.
 */
#include "ContentReader.h"
#include "FontBaker.h"
#include "SpriteFont.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>

using namespace FontBaker;

// The same font bytes are baked twice before the stored files are consulted, so an unstable bake
// can be told apart from content that is merely out of date.
TEST(FontBaker, GameFontsMatchTheCheckedInContentAndRebakeIdentically)
{
    const auto characters = GameCharacters();
    for (const FontRecipe& recipe : GameFonts()) {
        const auto ttf = ReadFile(recipe.ttf);
        const BakedFont first = Bake(ttf, recipe.pixelHeight, characters);
        const BakedFont second = Bake(ttf, recipe.pixelHeight, characters);
        EXPECT_EQ(first.png, second.png) << recipe.assetName;
        EXPECT_EQ(first.table, second.table) << recipe.assetName;
        const auto content = TestSupport::SourceDir() / "Content";
        EXPECT_EQ(first.png, ReadFile(content / (recipe.assetName + ".png")))
            << recipe.assetName << ": re-run scripts/bake-fonts";
        EXPECT_EQ(first.table, ReadFile(content / (recipe.assetName + ".font")))
            << recipe.assetName << ": re-run scripts/bake-fonts";
    }
}

TEST(FontBaker, TableAndPageAgree)
{
    const FontRecipe recipe = GameFonts().front();
    const auto ttf = ReadFile(recipe.ttf);
    // The characters are given out of order and one has no glyph: the table must come out sorted
    // by code point and without it, not with an empty entry.
    const std::vector<char32_t> wanted = {U'?', U'H', U'i', U' ', U'\u4E00'}; // the font has no CJK
    const BakedFont baked = Bake(ttf, recipe.pixelHeight, wanted);

    Framework::ContentReader input(baked.table, recipe.assetName);
    const auto font = Framework::SpriteFont::ReadTable(input, nullptr, baked.pageWidth, baked.pageHeight);
    // Bytes left over would mean that writer and reader disagree about the table's layout.
    EXPECT_EQ(input.Remaining(), 0u);
    EXPECT_EQ(font->Characters(), (std::vector<char32_t>{U' ', U'?', U'H', U'i'}));
    EXPECT_EQ(font->DefaultCharacter(), U'?');
    // The font's ascent and descent span exactly the pixel height, and it has no line gap.
    EXPECT_EQ(font->LineSpacing(), recipe.pixelHeight);

    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load_from_memory(baked.png.data(), static_cast<int>(baked.png.size()), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, baked.pageWidth);
    EXPECT_EQ(h, baked.pageHeight);
    long painted = 0;
    for (int i = 0; i < w * h; ++i) {
        const stbi_uc* p = pixels + i * 4;
        // Colour is white even where nothing is drawn; the glyph shapes live in alpha alone.
        EXPECT_TRUE(p[0] == 255 && p[1] == 255 && p[2] == 255) << "pixel " << i << " is not white";
        painted += p[3] != 0;
    }
    // Every painted pixel belongs to some glyph's bounds.
    long inside = 0;
    for (char32_t c : font->Characters()) {
        const auto b = font->FindGlyph(c)->BoundsInTexture;
        for (int y = b.Top(); y < b.Bottom(); ++y)
            for (int x = b.Left(); x < b.Right(); ++x)
                inside += pixels[(y * w + x) * 4 + 3] != 0;
    }
    // A painted pixel outside all bounds makes inside too small, and one shared by two glyphs is
    // counted twice and makes it too large.
    EXPECT_EQ(inside, painted);
    EXPECT_GT(painted, 0);
    stbi_image_free(pixels);

    const Framework::Glyph& space = *font->FindGlyph(U' ');
    // A space takes up no room on the page, yet it must still move the text onward.
    EXPECT_EQ(space.BoundsInTexture.Width, 0);
    EXPECT_GT(space.WidthIncludingBearings(), 0.0f);
}

TEST(FontBaker, RefusesWhatIsNotAFont)
{
    // Not a font signature, so nothing past the header is read (the rasteriser trusts its input).
    const std::vector<std::uint8_t> junk(64, 0x00);
    const std::vector<char32_t> chars = {U'?'};
    EXPECT_THROW(Bake(junk, 12, chars), std::runtime_error);
}
