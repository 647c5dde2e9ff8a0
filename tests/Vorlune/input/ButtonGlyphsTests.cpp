/*
 * Checks which picture and label stand for each key, mouse button and pad control. The suite loads
 * the button sheet once and builds one glyph table from it, which the tests share and only read. A
 * lookup takes a key code and a controller family, and returns a definition holding its animation
 * frames and, for keys, the label drawn on the cap. The tests compare frames by picture name,
 * cover codes without a glyph and codes outside the tables, and check that construction fails when
 * a picture is absent.
 */
#include "../localization/LocalizationTestSupport.h"

#include "ContentManager.h"
#include "TestSupport.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/input/ButtonGlyphs.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using Zividuz::Graphics::SpritesheetContainer;
using K = GameKeyCode;

namespace {

// The game's "Buttons" sheet from Content/, without its page.
class ButtonGlyphsTest : public testing::Test {
protected:
    // The order is needed: the sheet's reader must be registered before the content manager loads
    // the sheet, and the glyphs look their pictures up in the filled container.
    static void SetUpTestSuite()
    {
        readers = new Framework::ContentReaderRegistry();
        Zividuz::Graphics::SpritesheetFileReader::Register(*readers);
        content = new Framework::ContentManager((TestSupport::SourceDir() / "Content").string(), nullptr, readers);
        sprites = new SpritesheetContainer();
        sprites->AddSpritesheet("Buttons", Zividuz::Graphics::Spritesheet::Create(*content, "Textures/Buttons"));
        glyphs = new ButtonGlyphs(*sprites, false);
    }
    // Frees in the reverse order of creation, so nothing outlives what it was built from.
    static void TearDownTestSuite()
    {
        delete glyphs;
        delete sprites;
        delete content;
        delete readers;
    }

    static const Zividuz::Graphics::SpriteCollection* Picture(const std::string& name)
    {
        return &(*sprites)["Buttons/" + name];
    }
    // The pictures and frames of a glyph's animation, as "name:frame".
    static std::vector<std::string> Frames(const ButtonGlyphDefinition* glyph)
    {
        // A null glyph gives an empty list, so a failed lookup shows up as a mismatch instead of a
        // crash.
        std::vector<std::string> result;
        if (!glyph)
            return result;
        for (const GlyphSprite& frame : glyph->animation) {
            std::string name = "?";
            // A frame holds only a pointer to its picture, so the name is found by searching the
            // container for that pointer. The prefix "Buttons/" is 8 characters long and is cut
            // off; a picture that is not found stays "?".
            for (const auto& [key, collection] : sprites->Collections())
                if (collection == frame.sprite && key.starts_with("Buttons/"))
                    name = key.substr(8);
            result.push_back(name + ":" + std::to_string(frame.left));
        }
        return result;
    }

    // Static because the suite's set-up and tear-down are static; the tests borrow these and must
    // not delete or change them.
    static inline Framework::ContentReaderRegistry* readers = nullptr;
    static inline Framework::ContentManager* content = nullptr;
    static inline SpritesheetContainer* sprites = nullptr;
    static inline ButtonGlyphs* glyphs = nullptr;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(ButtonGlyphsTest, PadButtonsFollowTheFamily)
{
    // Each row gives a code, a family number and the expected animation, usually the released
    // picture followed by the pressed one. Family -1, the automatic choice, shows the same
    // pictures as family 0. Mouse rows use various families to show that the pad family does not
    // change them.
    const struct {
        K code;
        int32_t family;
        Strings frames;
    } cases[] = {
        {K::PadA, 1, {"ps_a:0", "ps_a:1"}},
        {K::PadA, -1, {"xbox_a:0", "xbox_a:1"}},
        {K::PadA, 2, {"ns_a:0", "ns_a:1"}},
        {K::PadStart, 2, {"nintendo_start:0", "nintendo_start:1"}},
        {K::PadBack, 3, {"ns_back:0", "ns_back:1"}},
        {K::PadBack, 2, {"nintendo_select:0", "nintendo_select:1"}},
        {K::DPadLeft, 1, {"ps_dpad_released:0", "ps_dpad:0"}},
        {K::DPadDown, 0, {"xbox_dpad_released:3", "xbox_dpad:3"}},
        {K::DPadRight, 3, {"ns_dpad_r:0", "ns_dpad_r:1"}},
        // The Pro controller and the older family use the cross pad's pictures for buttons...
        {K::DPadUp, 4, {"xbox_dpad_released:1", "xbox_dpad:1"}},
        // ...and the four arms for the moving pad.
        {K::DPadMove, 4, {"ns_dpad_l:0", "ns_dpad_u:0", "ns_dpad_r:0", "ns_dpad_d:0"}},
        {K::DPadMove, 0, {"xbox_dpad:1", "xbox_dpad:2", "xbox_dpad:3", "xbox_dpad:4"}},
        {K::LeftThumbstickUp, 0, {"xbox_left_stick_released:1", "xbox_left_stick:1"}},
        {K::RightThumbstickDown, 2, {"right_stick_released:3", "right_stick:3"}},
        {K::LeftStickMove, 1, {"left_stick:0", "left_stick:1", "left_stick:2", "left_stick:3"}},
        {K::MouseMove, 3, {"mouse_move:0"}},
        {K::XButton2, 0, {"mouse_b5_released:0", "mouse_b5:0"}},
        {K::LeftMouseButton, 4, {"mouse_left_released:0", "mouse_left:0"}},
    };
    for (const auto& c : cases) {
        const ButtonGlyphDefinition* glyph = glyphs->GetButtonGlyph(c.code, c.family);
        ASSERT_NE(glyph, nullptr) << GameKeyCodes::ToName(c.code) << " " << c.family;
        EXPECT_EQ(Frames(glyph), c.frames) << GameKeyCodes::ToName(c.code) << " " << c.family;
        EXPECT_EQ(glyph->key, c.code);
        // The definition reports AUTO whichever family was asked for, so callers cannot read the
        // family back from it.
        EXPECT_EQ(glyph->vendor, ControllerVendorCode::AUTO);
        EXPECT_TRUE(glyph->suffix.empty());
    }
}

TEST_F(ButtonGlyphsTest, KeysAreLabelledCaps)
{
    // A cap is cut into three pieces, left, middle and right, so that it can fit labels of
    // different lengths. Frames lists only the left piece, which is why the middle and right are
    // checked separately.
    const ButtonGlyphDefinition* q = glyphs->GetButtonGlyph(K::Q, 0);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->suffix, "Q");
    EXPECT_EQ(Frames(q), (Strings{"key_released:0", "key_pressed:0"}));
    EXPECT_EQ(q->animation[0].mid, 1);
    EXPECT_EQ(q->animation[0].right, 2);
    EXPECT_EQ(Frames(glyphs->GetButtonGlyph(K::Space, 0)), (Strings{"key_released_space:0", "key_pressed_space:0"}));

    // Every keyboard code has a label of its own.
    int keys = 0;
    // Codes below 256 are the keyboard's, and names starting with an underscore are skipped as
    // they are not keys. The exact count makes the test fail if a key is added or lost, even if
    // the loop's own checks pass.
    for (const GameKeyCodeName& entry : GameKeyCodes::All())
        if (static_cast<uint32_t>(entry.code) < 256 && !entry.name.starts_with('_')) {
            ++keys;
            const ButtonGlyphDefinition* glyph = glyphs->GetButtonGlyph(entry.code, 0);
            ASSERT_NE(glyph, nullptr);
            EXPECT_EQ(glyph->key, entry.code) << entry.name;
            EXPECT_FALSE(glyph->suffix.empty()) << entry.name;
        }
    EXPECT_EQ(keys, 160);

    const std::pair<K, const char*> labels[] = {
        {K::D7, "7"},         {K::F13, "F13"},      {K::NumPad4, "Num4"},  {K::Back, "Backspace"},
        {K::Left, "\u2190"},  {K::OemQuotes, "\""}, {K::Space, "     "},   {K::BrowserHome, "Home"},
        {K::OemClear, "Clear"}, {K::LeftWindows, "LWin"}, {K::RightAlt, "RAlt"}, {K::None, "None"}};
    for (const auto& [code, label] : labels)
        EXPECT_EQ(glyphs->GetButtonGlyph(code, 0)->suffix, label) << GameKeyCodes::ToName(code);
    // With the second argument true, the Windows and Alt keys are labelled Cmd and Opt; the shared
    // table was built with false and says LWin and RAlt.
    EXPECT_EQ(ButtonGlyphs::KeyLabel(K::LeftWindows, true), "LCmd");
    EXPECT_EQ(ButtonGlyphs::KeyLabel(K::RightWindows, true), "RCmd");
    EXPECT_EQ(ButtonGlyphs::KeyLabel(K::LeftAlt, true), "LOpt");
    EXPECT_EQ(ButtonGlyphs::KeyLabel(K::RightAlt, true), "ROpt");
}

TEST_F(ButtonGlyphsTest, CodesWithoutAGlyphOfTheirOwn)
{
    // The glyph for None doubles as the fallback for codes that lie inside a table but have no
    // glyph of their own. The comparison is by pointer, so they must share the one definition.
    const ButtonGlyphDefinition* none = glyphs->GetButtonGlyph(K::None, 0);
    ASSERT_NE(none, nullptr);
    for (K code : {static_cast<K>(0x07), static_cast<K>(255), K::_MOUSE, K::_GAMEPAD, K::_ANALOG2D})
        EXPECT_EQ(glyphs->GetButtonGlyph(code, 0), none) << static_cast<uint32_t>(code);

    // Out of every table, or a family past the last: nothing, never a read past a table.
    for (K code : {static_cast<K>(256), static_cast<K>(0x3FFFFFFF), K::_UNKNOWN, static_cast<K>(0x40000006),
                   static_cast<K>(0x7FFFFFFF), static_cast<K>(0x8000001A), static_cast<K>(0xBFFFFFFF),
                   static_cast<K>(0xC0000005), K::_BUTTONS_HIGH_BYTES, K::_GAMEPAD_HIGH_BYTES, K::_MASK,
                   static_cast<K>(0xFFFFFFFF)})
        EXPECT_EQ(glyphs->GetButtonGlyph(code, 0), nullptr) << static_cast<uint32_t>(code);
    // Families end at 4, so 5 is the first one refused. The limit holds for keys and mouse buttons
    // too, although their pictures do not vary by family.
    for (K code : {K::PadA, K::DPadMove, K::Q, K::LeftMouseButton})
        EXPECT_EQ(glyphs->GetButtonGlyph(code, 5), nullptr) << GameKeyCodes::ToName(code);
    EXPECT_NE(glyphs->GetButtonGlyph(K::PadA, 4), nullptr);
}

TEST_F(ButtonGlyphsTest, MeasuringSpaceTakesFiveBlanksBetweenTheCaps)
{
    // In the fixed font the label's five blanks measure 30 px, 6 px each. The total is the left
    // piece, the text and the right piece; the middle piece adds no width of its own.
    const auto font = TestSupport::MakeFixedFont();
    const GlyphSprite::Measurement space = glyphs->GetButtonGlyph(K::Space, 0)->Measure(*font);
    const auto& caps = *Picture("key_released_space");
    EXPECT_EQ(space.textWidth, 30.0f);
    EXPECT_EQ(space.size.X, caps[0].Width() + 30.0f + caps[2].Width());
}

TEST(ButtonGlyphs, AMissingPictureStopsTheConstruction)
{
    SpritesheetContainer empty;
    try {
        ButtonGlyphs glyphs(empty, false);
        // Reached only if nothing was thrown; without it, a construction that succeeded would pass
        // the test unnoticed.
        ADD_FAILURE() << "built without pictures";
    } catch (const KeyNotFoundException& e) {
        // The first picture asked for is the first family's first button.
        EXPECT_STREQ(e.what(), "The given key 'Buttons/xbox_rb' was not present in the dictionary.");
    }
}
