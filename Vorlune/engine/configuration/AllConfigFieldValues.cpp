/*
 * Builds the lists of choices for the options rows, pairing each value with a localized token or a
 * literal label. All the work happens in the constructor, which fills one list after another and
 * closes each with Done once its last value is in. Nothing is kept of the modes and locale codes
 * beyond the entries made from them.
 */
#include "engine/configuration/AllConfigFieldValues.h"

#include <array>
#include <set>
#include <cstdint>
#include <utility>

namespace Zividuz::Engine {

namespace {

// Looks the index up once, here, and keeps the name beside it.
LocToken Token(std::string_view name)
{
    return LocToken(LocalizationTokens::TokenToIndex(name), std::string(name));
}

} // namespace

// Only A to Z are folded, independent of the C locale: "PT-BR" gives "language_pt-br".
std::string AllConfigFieldValues::LanguageToken(std::string_view code)
{
    std::string name = "language_";
    for (const char c : code)
        name += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return name;
}

AllConfigFieldValues::AllConfigFieldValues(std::span<const Framework::DisplayMode> modes,
                                           std::span<const std::string> localeCodes, const GameInput& input)
    : gamepadStickValues(input, Comparers::keyCombinationValueComparer),
      gamepadDpadOrStickValues(input, Comparers::keyCombinationValueComparer)
{
    checkboxValues.AddToken(true, Token("menu_options_enabled"));
    checkboxValues.AddToken(false, Token("menu_options_disabled"));
    checkboxValues.Done();

    // Adapters list one size once per refresh rate, and the list may hold each size once. Sizes
    // are told apart by their sort key, so one whose key is the desktop's is left out too.
    std::set<uint32_t> seen{DisplayResolution::desktop.SortKey()};
    for (const Framework::DisplayMode& mode : modes) {
        // Skipped before the size is recorded, so a mode in another format cannot block a later
        // Color mode of the same size.
        if (mode.Format != Framework::SurfaceFormat::Color)
            continue;
        const DisplayResolution size{mode.Width, mode.Height};
        if (!seen.insert(size.SortKey()).second)
            continue;
        displayModeValues.AddToken(size, std::to_string(size.width) + "x" + std::to_string(size.height));
    }
    // Added outside the loop, so the list has an entry even when no mode qualifies.
    displayModeValues.AddToken(DisplayResolution::desktop, Token("menu_options_video_desktop_resolution"));
    displayModeValues.Done();

    for (const std::string& code : localeCodes)
        languageValues.AddToken(code, Token(LanguageToken(code)));
    languageValues.Done();

    // The number is the value stored in the list and the string its label; -1 stands for automatic
    // choice.
    static constexpr std::array<std::pair<int32_t, std::string_view>, 6> brands{{
        {0, "menu_options_controls_brand_xbox"},
        {1, "menu_options_controls_brand_playstation"},
        {2, "menu_options_controls_brand_nintendo"},
        {3, "menu_options_controls_brand_nswitch"},
        {4, "menu_options_controls_brand_nswitch_pro"},
        {-1, "menu_options_controls_brand_auto"},
    }};
    for (const auto& [code, name] : brands)
        gamepadVendors.AddToken(code, Token(name));
    gamepadVendors.Done();

    const KeyCombinationValue leftStick(GameKeyCode::LeftStickMove);
    const KeyCombinationValue rightStick(GameKeyCode::RightStickMove);
    const KeyCombinationValue dpad(GameKeyCode::DPadMove);
    gamepadStickValues.AddToken(leftStick, "analog2d_left_stick").AddToken(rightStick, "analog2d_right_stick").Done();
    gamepadDpadOrStickValues.AddToken(dpad, "analog2d_dpad")
        .AddToken(leftStick, "analog2d_left_stick")
        .AddToken(rightStick, "analog2d_right_stick")
        .Done();
}

} // namespace Zividuz::Engine
