/*
 * Checks the lists of values that the options menu can offer: number ranges, checkboxes, gamepad
 * brands, screen sizes, languages and stick choices. Each test builds the lists from made-up
 * display modes and language codes plus the fixture's input, then compares the entries' order,
 * values and tokens. A token is the text name shown for a value; its index is -1 for plain text
 * such as "37" and zero or more when the name is found in the shipped texts. The stick names also
 * depend on the brand setting, which takes effect after an input step.
 */
#include "InputTestSupport.h"

#include "engine/configuration/AllConfigFieldValues.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

namespace {

class OptionValueSets : public InputTesting::InputFixture {
protected:
    // The defaults keep each test to the list it is about: one that does not care about languages
    // gets only "EN".
    std::unique_ptr<AllConfigFieldValues> Make(std::vector<Framework::DisplayMode> modes,
                                               std::vector<std::string> codes = {"EN"})
    {
        return std::make_unique<AllConfigFieldValues>(modes, codes, *input);
    }

    // Flattens a list to its token names in entry order, so one comparison covers order,
    // duplicates and omissions.
    template <class T>
    static std::vector<std::string> Tokens(const ConfigurationFieldValueList<T>& list)
    {
        std::vector<std::string> names;
        for (const auto& entry : list.Entries())
            names.push_back(entry.token.token);
        return names;
    }
};

// The parameters put the format last because few cases change it, while the braces follow
// DisplayMode's own order, with the format before the rate.
Framework::DisplayMode Mode(int width, int height, int rate = 60,
                            Framework::SurfaceFormat format = Framework::SurfaceFormat::Color)
{
    return {width, height, format, rate};
}

} // namespace

TEST_F(OptionValueSets, RangesCheckboxesAndBrands)
{
    const auto values = Make({});
    // Volumes run from 0 to 100 inclusive, which makes 101 entries whose index equals their value.
    EXPECT_EQ(values->volumeValues.Count(), 101u);
    const auto& entry = values->volumeValues.Match(37);
    EXPECT_EQ(entry.index, 37);
    EXPECT_EQ(entry.value, 37);
    EXPECT_EQ(entry.token.token, "37");
    EXPECT_EQ(entry.token.index, -1);
    EXPECT_EQ(values->vibrationValues.Count(), 5u);
    // Five strengths, the last being 4, so the scale starts at 0 and 0 counts as a choice.
    EXPECT_EQ(values->vibrationValues.Last().value, 4);

    EXPECT_EQ(Tokens(values->checkboxValues), (std::vector<std::string>{"menu_options_disabled", "menu_options_enabled"}));
    EXPECT_FALSE(values->checkboxValues.First().value);

    std::vector<int32_t> brands;
    for (const auto& brand : values->gamepadVendors.Entries())
        brands.push_back(brand.value);
    // The automatic choice is -1 and comes first, so here an entry's position is its value plus
    // one.
    EXPECT_EQ(brands, (std::vector<int32_t>{-1, 0, 1, 2, 3, 4}));
    EXPECT_EQ(values->gamepadVendors.First().token.token, "menu_options_controls_brand_auto");
    // Every name the lists use is in the shipped texts.
    for (const auto& e : values->checkboxValues.Entries())
        EXPECT_GE(e.token.index, 0) << e.token.token;
    for (const auto& e : values->gamepadVendors.Entries())
        EXPECT_GE(e.token.index, 0) << e.token.token;
}

TEST_F(OptionValueSets, SizesSortByWidthOnceEachWithTheDesktopLast)
{
    // Eight modes leave four sizes. The two 1920x1080 modes differ only in refresh rate and merge;
    // 800x600 goes for its surface format, and 0x0 goes as well. The order is by width, not area:
    // 1280x1024 precedes 1366x768 although it has more pixels.
    const auto values =
        Make({Mode(1920, 1080, 60), Mode(1366, 768), Mode(1280, 1024), Mode(1920, 1080, 144), Mode(16384, 16384),
              Mode(800, 600, 60, Framework::SurfaceFormat::Single), Mode(65535, 65535), Mode(0, 0)});
    // 65535x65535 sorts as the desktop does and is left out rather than stop the start.
    EXPECT_EQ(Tokens(values->displayModeValues),
              (std::vector<std::string>{"1280x1024", "1366x768", "1920x1080", "16384x16384",
                                        "menu_options_video_desktop_resolution"}));
    EXPECT_EQ(values->displayModeValues.Last().value, DisplayResolution::desktop);
    EXPECT_GE(values->displayModeValues.Last().token.index, 0);
    EXPECT_EQ(values->displayModeValues.Match({1920, 1080}).token.token, "1920x1080");
}

TEST_F(OptionValueSets, LanguagesInAFixedOrderNamedInLowerCase)
{
    // The codes go in unsorted, so the expected order, alphabetical by code, can only come from
    // the list itself.
    const auto values = Make({}, {"EN", "PL", "GER", "SP", "FR", "PTBR", "RU", "JP", "KO", "TCH", "SCH"});
    std::vector<std::string> codes;
    for (const auto& e : values->languageValues.Entries()) {
        codes.push_back(e.value);
        EXPECT_GE(e.token.index, 0) << e.token.token;
    }
    EXPECT_EQ(codes, (std::vector<std::string>{"EN", "FR", "GER", "JP", "KO", "PL", "PTBR", "RU", "SCH", "SP", "TCH"}));
    EXPECT_EQ(values->languageValues.Match("PTBR").token.token, "language_ptbr");
    // Only letters change; the digit and the hyphen pass through.
    EXPECT_EQ(AllConfigFieldValues::LanguageToken("Ab-Z9"), "language_ab-z9");
}

TEST_F(OptionValueSets, SticksInKeyOrderNamedByTheCurrentBrand)
{
    const auto values = Make({});
    const KeyCombinationValue left(GameKeyCode::LeftStickMove), right(GameKeyCode::RightStickMove),
        dpad(GameKeyCode::DPadMove);
    // Held by reference across the brand change below, so the test also shows that the existing
    // list is renamed in place.
    const auto& pad = values->gamepadDpadOrStickValues;
    EXPECT_EQ(pad.First().value, left);
    EXPECT_EQ(pad.Last().value, dpad);
    EXPECT_EQ(pad.Match(right).index, 1);
    EXPECT_EQ(pad.Match(right).token.token, "analog2d_right_stick_xbox");
    EXPECT_EQ(values->gamepadStickValues.Last().value, right);

    // The new brand reaches the names with the next step. Only the tokens change: the values stay
    // the same key combinations, so a stored choice still matches.
    settings->controllerVendor.SetValue(static_cast<int>(ControllerVendorCode::PLAYSTATION));
    Step();
    EXPECT_EQ(pad.Match(right).token.token, "analog2d_right_stick_ps");
    EXPECT_EQ(pad.Match(right).value, right);
    EXPECT_EQ(values->gamepadStickValues.First().token.token, "analog2d_left_stick_ps");
}
