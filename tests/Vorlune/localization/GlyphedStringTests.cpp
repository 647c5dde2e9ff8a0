/*
 * Builds lines of words and button glyphs with a GlyphedString and checks their layout, their link
 * to translated texts and their drawing. A fake host supplies the font, the glyph definitions and
 * the physics frame that selects the animation picture. Begin starts a text over, each Append adds
 * parts at the running offset, and Draw sends the parts to a batch, which here writes every call
 * down as a string. The expected numbers follow from a font 6 wide and 10 high and from key caps
 * 20 high.
 */
#include "LocalizationTestSupport.h"
#include "engine/errors/EngineException.h"
#include "graphics/GlyphedString.h"
#include "engine/input/GlyphedStringTranslationContext.h"
#include "graphics/sprites/SpriteCollection.h"

#include <gtest/gtest.h>

#include <map>

using namespace Zividuz::Engine;
using Framework::Color;
using Framework::Vector2;
using Zividuz::Graphics::Sprite;
using Zividuz::Graphics::SpriteCollection;

namespace {

// Frames side by side on one page, each pivoted at its top-left corner.
SpriteCollection Frames(std::vector<Vector2> sizes)
{
    SpriteCollection collection;
    // The sum of the widths so far. Widths 9, 4, 1, 4 give x = 0, 9, 13, 14, so a recorded x tells
    // which frame was drawn.
    float x = 0;
    for (Vector2 size : sizes) {
        collection.AddSprite(FloatRect(x, 0, size.X, size.Y), Zividuz::Scene::MaterialType::METAL,
                             Zividuz::Graphics::SpriteAttachment::Default(), std::nullopt, Vector2(0, 0));
        x += size.X;
    }
    return collection;
}

// Stands in for the game: tests change its font, glyphs and step directly. It does not own the
// font.
struct GlyphHost : IGlyphedStringHost {
    const Framework::SpriteFont* font = nullptr;
    std::map<GameKeyCode, ButtonGlyphDefinition> glyphs;
    uint64_t step = 0;
    const Framework::SpriteFont* DefaultFont() const override { return font; }
    const ButtonGlyphDefinition* GetButtonGlyph(GameKeyCode code) const override
    {
        const auto it = glyphs.find(code);
        // Null means that there is no glyph for this code. A found pointer stays valid while other
        // codes are added, as map entries do not move.
        return it == glyphs.end() ? nullptr : &it->second;
    }
    uint64_t CurrentPhysicsFrame() const override { return step; }
};

struct RecordingGlyphBatches : IGlyphBatches {
    std::vector<std::string> calls;
    // Cuts coordinates to whole numbers to keep the expected strings short.
    static std::string V(Vector2 v) { return "(" + std::to_string(int(v.X)) + "," + std::to_string(int(v.Y)) + ")"; }
    void DrawSprite(const Sprite& sprite, Vector2 position, Vector2 size, Color) override
    {
        calls.push_back("sprite x" + std::to_string(int(sprite.Rect().position.X)) + " at " + V(position) + " size " +
                        V(size));
    }
    void DrawText(const Framework::SpriteFont&, std::string_view text, Vector2 position, Color colour) override
    {
        calls.push_back("text '" + std::string(text) + "' at " + V(position) +
                        (colour == Color::Black() ? " black" : colour == Color::White() ? " white" : " other"));
    }
};

class GlyphedStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.font = font.get();
        // Key caps: left 4 wide, middle stretched under the label, right 4 wide; 20 high.
        // The pressed picture lies further right on the page.
        ButtonGlyphDefinition q;
        q.key = GameKeyCode::Q;
        q.suffix = "Q";
        // Each picture names a collection and its left, middle and right frames. The pressed one
        // starts at frame 1, skipping the 9-wide frame 0, so its first x is 9.
        q.animation = {{&released, 0, 1, 2}, {&pressed, 1, 2, 3}};
        host.glyphs[GameKeyCode::Q] = q;
        ButtonGlyphDefinition a;
        a.key = GameKeyCode::PadA;
        // A single frame without middle or right part: -1 marks the absent ones.
        a.animation = {{&small, 0, -1, -1}};
        host.glyphs[GameKeyCode::PadA] = a;
    }

    std::unique_ptr<Framework::SpriteFont> font = TestSupport::MakeFixedFont();
    SpriteCollection released = Frames({{4, 20}, {1, 20}, {4, 20}});
    SpriteCollection pressed = Frames({{9, 20}, {4, 20}, {1, 20}, {4, 20}});
    SpriteCollection small = Frames({{8, 6}});
    // Must come before the text, which is constructed from it.
    GlyphHost host;
    GlyphedString text{host, 4};
};

} // namespace

TEST_F(GlyphedStringTest, WordsAndGlyphsFollowOneAnother)
{
    text.Begin().Append("Press ", false).Append(GameKeyCode::Q).Append(" now", false);
    const auto parts = text.Parts();
    ASSERT_EQ(parts.size(), 3u);
    // "Press " is 6 characters × 6 = 36, the cap adds 14 to reach 50, and " now" adds 24 for a
    // total of 74.
    EXPECT_EQ(parts[0].offset, Vector2(0, 0));
    EXPECT_EQ(parts[1].offset, Vector2(36, 0));
    EXPECT_FALSE(parts[1].isText);
    EXPECT_EQ(parts[1].glyphWidth, 14); // 4 + the label's 6 + 4
    EXPECT_EQ(parts[1].textWidth, 6);
    EXPECT_EQ(parts[2].offset, Vector2(50, 0));
    EXPECT_EQ(text.Measurement(), Vector2(74, 22)); // the cap's 20 + 2

    // A short glyph still leaves a text line its 16 pixels.
    text.Begin().Append("ab", false).Append(GameKeyCode::PadA);
    // Width 2 × 6 + 8 = 20. The glyph's 6 + 2 = 8 is less than 16, so 16 is the height.
    EXPECT_EQ(text.Measurement(), Vector2(20, 16));
    EXPECT_EQ(text.Font(), font.get());
}

TEST_F(GlyphedStringTest, LineFeedsStartLinesAtLeastSixteenHigh)
{
    text.Begin().AppendParseNL("a\nb");
    auto parts = text.Parts();
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].text, "a");
    EXPECT_EQ(parts[1].text, "b");
    EXPECT_EQ(parts[1].offset, Vector2(0, 16));
    // The first line advances by 16, but the last line, being text alone, counts its own 10: 16 +
    // 10 = 26.
    EXPECT_EQ(text.Measurement(), Vector2(6, 26));

    // Empty pieces are parts too; a glyph line is as high as its glyph.
    text.Begin().Append(GameKeyCode::Q).AppendParseNL("\n\nc");
    parts = text.Parts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[2].offset, Vector2(0, 22));
    EXPECT_EQ(parts[3].offset, Vector2(0, 38));
}

TEST_F(GlyphedStringTest, UnknownAndMissingCodes)
{
    text.Begin().Append(GameKeyCode::_UNKNOWN);
    ASSERT_EQ(text.Parts().size(), 1u);
    EXPECT_EQ(text.Parts()[0].text, "???");
    EXPECT_EQ(text.Measurement(), Vector2(18, 10));

    // Unlike _UNKNOWN, a code without a glyph adds no part and leaves the measurement alone.
    text.Append(GameKeyCode::PadB); // no glyph for this family
    EXPECT_EQ(text.Parts().size(), 1u);
    EXPECT_EQ(text.Measurement(), Vector2(18, 10));

    GlyphedString noFont(host, 1);
    // Removed after construction: the font is asked for while a text is built, and a missing one
    // throws.
    host.font = nullptr;
    EXPECT_THROW(noFont.Begin().Append("x", false), EngineException);
}

TEST_F(GlyphedStringTest, TranslationParametersBecomeBindingGlyphs)
{
    const KeyCombinationEntryVariants jump{
        {InputType::KEYBOARD, KeyCombinationValue(GameKeyCode::Q), KeyPollMode::IS_DOWN},
        {InputType::GAMEPAD, KeyCombinationValue(GameKeyCode::PadA), KeyPollMode::IS_DOWN},
    };
    GlyphedStringTranslationContext context(text);
    context.Clear().AddParameter(jump);
    const auto feed = [&] {
        context.BeginTranslation();
        context.AppendString("Jump ");
        context.AppendParameter(0);
        context.AppendString(" or ");
        context.AppendParameter(1);
        context.FinalizeTranslation();
    };
    feed();
    auto parts = text.Parts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].glyph, text.Parts()[1].glyph);
    EXPECT_EQ(parts[1].glyph->key, GameKeyCode::Q);
    EXPECT_EQ(parts[3].text, "???");

    context.isGamepad = true;
    // The same parameters serve again without Clear. Four parts, not eight, show that
    // BeginTranslation starts the text over.
    feed();
    parts = text.Parts();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[1].glyph->key, GameKeyCode::PadA);
}

TEST_F(GlyphedStringTest, LabelsRiseTwoPixelsOnTheFirstFrameAndOneInBlackOnOthers)
{
    text.Begin().Append("x", false).Append(GameKeyCode::Q);
    RecordingGlyphBatches even;
    host.step = 32; // animation frame 2
    // Halves round to the even number, so 10.5 becomes 10 and 3.5 becomes 4. The "x" takes 6
    // pixels, which puts the cap at 16 and its label at 16 + 4 = 20.
    text.Draw(even, Vector2(10.5f, 3.5f), Color::White()); // rounds to (10, 4)
    // Sprites come before the texts, so the label lands on top of its cap. The middle frame, 1
    // wide, is stretched to the label's 6.
    EXPECT_EQ(even.calls, (std::vector<std::string>{
                              "sprite x0 at (16,4) size (4,20)",
                              "sprite x4 at (20,4) size (6,20)",
                              "sprite x5 at (26,4) size (4,20)",
                              "text 'x' at (10,4) white",
                              "text 'Q' at (20,2) white",
                          }));

    RecordingGlyphBatches odd;
    // A picture lasts 16 steps: step 16 shows the second, and step 32 is back at the first of the
    // two.
    host.step = 16; // animation frame 1: the pressed picture
    text.Draw(odd, Vector2(10.5f, 3.5f), Color::White());
    EXPECT_EQ(odd.calls, (std::vector<std::string>{
                             "sprite x9 at (16,4) size (4,20)",
                             "sprite x13 at (20,4) size (6,20)",
                             "sprite x14 at (26,4) size (4,20)",
                             "text 'x' at (10,4) white",
                             "text 'Q' at (20,3) black",
                         }));
}
