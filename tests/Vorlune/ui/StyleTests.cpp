/*
 * Checks how style rules turn into rectangles and how a stylesheet finds, creates and localises
 * its styles. Single measures and box rules come first, then the text box, which takes the
 * caption's measured size where its rule leaves one undefined. The later tests compare the
 * addresses that lookups return, because the sheet hands out references to the styles it holds.
 * The last test follows a font from its token through the host's current language to the caption's
 * final size.
 */
#include "UITestSupport.h"

#include "../localization/LocalizationTestSupport.h"

#include "engine/localization/FontLocalization.h"
#include "engine/localization/Localization.h"

#include <gtest/gtest.h>

using namespace UITesting;
using Framework::Rectangle;

TEST(StyleValue, IntegerFactorTimesTheValueTruncated)
{
    // A ratio is multiplied by the container's length, 0.5 × 320 = 160, while a pixel measure
    // ignores that length and stays 12 even for a length of 0.
    EXPECT_EQ(StyleValue::Create(0.5f, StyleUnit::RATIO).ComputeValue(320), 160);
    EXPECT_EQ(StyleValue::Create(12, StyleUnit::PIXELS).ComputeValue(320), 12);
    EXPECT_EQ(StyleValue::Create(12, StyleUnit::PIXELS).ComputeValue(0), 12);
    EXPECT_EQ(StyleValue::Create(0.333f, StyleUnit::RATIO).ComputeValue(100), 33);
    // −0.25 × 10 is −2.5; rounding down would give −3, so this case tells truncation from floor.
    EXPECT_EQ(StyleValue::Create(-0.25f, StyleUnit::RATIO).ComputeValue(10), -2); // toward zero
    EXPECT_EQ(StyleValue::ZERO.ComputeValue(400), 0);
}

TEST(StyleRect, RulesPlaceTheBoxInItsContainer)
{
    struct Case {
        const char* what;
        StyleRect rule;
        Rectangle container;
        Rectangle before;
        Rectangle expected;
    };
    // With no horizontal alignment set, X has to stay at its earlier 17. Vertically the top margin
    // is 0.1 × 200 = 20 and the bottom one adds nothing, which leaves a height of 180.
    StyleRect unalignedX;
    unalignedX.align = AlignMode::TOP | AlignMode::BOTTOM;
    unalignedX.width = StyleValue::Create(30, StyleUnit::PIXELS);
    unalignedX.top = StyleValue::Create(0.1f, StyleUnit::RATIO);
    // Worked from the numbers: "centre" gives (360 − 100) / 2 = 130 and (200 − 20) / 2 = 90.
    // "table keeps Y" runs from 0.25 × 400 = 100 to 0.75 × 400 = 300, so it is 200 wide. "right"
    // gives 300 − 10 − 50 = 240 across and (40 − 16) / 2 = 12 down.
    const Case cases[] = {
        {"centre", StyleRect::CreateCenter(100, 20), {0, 0, 360, 200}, {}, {130, 90, 100, 20}},
        {"full client", StyleRect::CreateFullClient(4, 4, 4, 4, StyleUnit::PIXELS), {0, 0, 200, 100}, {},
         {4, 4, 192, 92}},
        // The container's own position plays no part.
        {"full client, offset container", StyleRect::CreateFullClient(4, 4, 4, 4, StyleUnit::PIXELS),
         {50, 60, 200, 100}, {}, {4, 4, 192, 92}},
        {"table keeps Y", StyleRect::CreateHorizTable(0.25f, 0.75f, 20, AlignMode::LEFT | AlignMode::RIGHT),
         {0, 0, 400, 50}, {7, 33, 1, 1}, {100, 33, 200, 20}},
        {"right", StyleRect::CreateRight(10, 50, 16), {0, 0, 300, 40}, {}, {240, 12, 50, 16}},
        {"left", StyleRect::CreateLeft(-25, 16, 16), {0, 0, 300, 40}, {}, {-25, 12, 16, 16}},
        {"span", StyleRect::CreateHorizSpan(120, 120, 18, StyleUnit::PIXELS), {0, 0, 360, 100}, {0, 44, 0, 0},
         {120, 44, 120, 18}},
        {"centre vertical", StyleRect::CreateCenterVertical(0, 0, 80), {0, 0, 360, 200}, {}, {0, 60, 360, 80}},
        // (−5) >> 1 is −3: the box starts 3 pixels left of the left margin.
        {"too wide", StyleRect::CreateCenter(105, 10), {0, 0, 100, 10}, {}, {-3, 0, 105, 10}},
        {"x unaligned", unalignedX, {0, 0, 300, 200}, {17, 0, 0, 0}, {17, 20, 30, 180}},
        {"text centred by nothing", StyleRect::CreateCenter(), {0, 0, 100, 20}, {}, {50, 10, 0, 0}},
    };
    for (const Case& c : cases) {
        // The rectangle is both input and output: an axis the rule does not align keeps what was
        // in it, so each case starts from its own earlier box.
        Rectangle r = c.before;
        c.rule.ComputeRect(r, c.container);
        EXPECT_EQ(r, c.expected) << c.what;
    }
}

TEST(StyleDescription, TextRectTakesTheMeasuredSizeForAnUndefinedMeasure)
{
    // The text rule is BoxStyle's default, centred with no size. The measured 30 × 10 fills in,
    // giving (100 − 30) / 2 = 35 and (40 − 10) / 2 = 15.
    auto style = BoxStyle(StyleRect::CreateFullClient(0, 0, 0, 0, StyleUnit::PIXELS));
    const Rectangle client{0, 0, 100, 40};
    EXPECT_EQ(style->ComputeTextRect({}, client, {30, 10}), Rectangle(35, 15, 30, 10));

    // A left-aligned rule takes the measured width; the unaligned axis keeps its Y.
    style->textRect = StyleRect::CreateHorizTable(0, 0.5f, 0, AlignMode::LEFT);
    // ZERO carries the UNDEFINED unit, so the measured height of 10 replaces it, just as the
    // measured 30 is taken instead of the half width of 50.
    style->textRect.height = StyleValue::ZERO;
    EXPECT_EQ(style->ComputeTextRect({0, 3, 0, 0}, client, {30, 10}), Rectangle(0, 3, 30, 10));
    // The style's own rule is left as it was.
    EXPECT_EQ(style->textRect.height.Unit(), StyleUnit::UNDEFINED);
}

TEST(Stylesheet, VariantsServeTheirContextAndAMissMakesADefaultStyle)
{
    TestHost host;
    Stylesheet sheet(host);
    auto mainMenu = BoxStyle(StyleRect::CreateCenter(1, 1));
    mainMenu->context = StylesheetContext::MAIN_MENU;
    StyleDescription& first = sheet.AddStyle("menu_panel", std::move(mainMenu));
    // BoxStyle sets no context, so this variant stays at ANY. It therefore serves PAUSE_MENU,
    // which has no variant of its own, while a lookup with ANY takes the variant added first.
    StyleDescription& second = sheet.AddStyle("menu_panel", BoxStyle(StyleRect::CreateCenter(2, 2)));
    EXPECT_EQ(&sheet.GetStyle("menu_panel", StylesheetContext::MAIN_MENU), &first);
    EXPECT_EQ(&sheet.GetStyle("menu_panel", StylesheetContext::PAUSE_MENU), &second);
    EXPECT_EQ(&sheet.GetStyle("menu_panel", StylesheetContext::ANY), &first);

    auto only = BoxStyle(StyleRect::CreateCenter(1, 1));
    only->context = StylesheetContext::MAIN_MENU;
    sheet.AddStyle("main_only", std::move(only));
    // The name exists, but only for MAIN_MENU, so this counts as a miss just like the unknown name
    // on the next line.
    StyleDescription& miss = sheet.GetStyle("main_only", StylesheetContext::PAUSE_MENU);
    StyleDescription& otherMiss = sheet.GetStyle("nothing", StylesheetContext::ANY);
    EXPECT_NE(&miss, &otherMiss); // a new default per failed lookup
    EXPECT_NE(dynamic_cast<TransparentStyle*>(&miss), nullptr);
    EXPECT_EQ(miss.context, StylesheetContext::ANY);
    EXPECT_TRUE(miss.font == FontLocalization::FONT_DEFAULT());
    EXPECT_EQ(miss.font.token, "font_default");
    EXPECT_EQ(miss.spriteFont, nullptr);

    Rectangle box, client;
    miss.ComputeStyle(box, client, {0, 0, 320, 100});
    EXPECT_EQ(box, Rectangle(0, 0, 320, 100));
    EXPECT_EQ(client, Rectangle(0, 0, 320, 100));
    // Without a font the caption measures nothing, and the 1 × 1 text box is centred.
    Rectangle text;
    // Centring shifts right by one bit, so the odd remainders round down: (320 − 1) >> 1 = 159 and
    // (100 − 1) >> 1 = 49.
    EXPECT_NO_THROW(miss.ComputeFontStyle("Caption", text, client));
    EXPECT_EQ(text, Rectangle(159, 49, 1, 1));
}

TEST(Stylesheet, SoundStylesAnswerNoneOnAMiss)
{
    TestHost host;
    Stylesheet sheet(host);
    auto sounds = std::make_unique<SoundStyleDescription>();
    sounds->context = StylesheetContext::PAUSE_MENU;
    const SoundStyleDescription& pause = sheet.AddSoundStyle("item_sounds", std::move(sounds));
    // Unlike GetStyle, the sound lookup returns a pointer and makes no default, so callers have to
    // expect null.
    EXPECT_EQ(sheet.GetSoundStyle("item_sounds", StylesheetContext::PAUSE_MENU), &pause);
    EXPECT_EQ(sheet.GetSoundStyle("item_sounds", StylesheetContext::MAIN_MENU), nullptr);
    EXPECT_EQ(sheet.GetSoundStyle("missing", StylesheetContext::ANY), nullptr);
}

TEST(Stylesheet, ReloadLocaleResolvesTheFontOfEveryRegisteredStyle)
{
    TestSupport::LocaleContent locale;
    locale.UseTokens({"font_default", "font_small", "hello"}, 0, 2);
    locale.AddFont("Fonts/Big");
    locale.AddFont("Fonts/Little");
    std::vector<LocaleEntry> entries;
    // The sources follow the order of the tokens: index 0 leads to Fonts/Big, index 1 to
    // Fonts/Little and index 2 to the text.
    entries.emplace_back("EN", TestSupport::Sources{{"Fonts/Big"}, {"Fonts/Little"}, {"Hello"}});
    Localization localization(std::move(entries));
    localization.SelectLocale(locale.Content(), "EN");

    TestHost host;
    Stylesheet sheet(host);
    StyleDescription& big = sheet.AddStyle("a", BoxStyle(StyleRect::CreateCenter()));
    big.font = LocToken(0, "font_default");
    // A second variant under the same name: the reload has to reach every variant, not just the
    // first one a lookup would find.
    StyleDescription& little = sheet.AddStyle("a", BoxStyle(StyleRect::CreateCenter()));
    little.font = LocToken(1, "font_small");
    StyleDescription& other = sheet.AddStyle("b", BoxStyle(StyleRect::CreateCenter()));
    other.font = LocToken(1, "font_small");

    sheet.ReloadLocale(); // no language yet: nothing to resolve
    EXPECT_EQ(big.spriteFont, nullptr);

    // The host only borrows the language. The sheet asks for it at the time of the reload, so
    // setting the pointer changes nothing until ReloadLocale runs again.
    host.localization = &localization;
    sheet.ReloadLocale();
    EXPECT_EQ(big.spriteFont, &locale.Content().Load<Framework::SpriteFont>("Fonts/Big"));
    EXPECT_EQ(little.spriteFont, &locale.Content().Load<Framework::SpriteFont>("Fonts/Little"));
    EXPECT_EQ(other.spriteFont, little.spriteFont);

    // Measured with its font (6 × 10 per character), a caption gets its own size.
    Rectangle text;
    // Three characters make 3 × 6 = 18 by 10, centred at (100 − 18) / 2 = 41 and (40 − 10) / 2 =
    // 15.
    big.ComputeFontStyle("Hi!", text, {0, 0, 100, 40});
    EXPECT_EQ(text, Rectangle(41, 15, 18, 10));
}
