#pragma once
// Every list of values the options rows step through, built once at start-up from the
// adapter's display modes and the known locales, and kept by the host for the program's life.
#include "engine/configuration/ConfigurationFieldValues.h"

#include "DisplayMode.h"

#include <span>
#include <string>
#include <vector>

namespace Zividuz::Engine {

class GameInput;

class AllConfigFieldValues {
public:
    // Modes of another surface format are skipped, and a size reported at several refresh
    // rates is listed once.
    AllConfigFieldValues(std::span<const Framework::DisplayMode> modes, std::span<const std::string> localeCodes,
                         const GameInput& input);
    AllConfigFieldValues(const AllConfigFieldValues&) = delete;
    AllConfigFieldValues& operator=(const AllConfigFieldValues&) = delete;

    // "language_" and the code in ASCII lower case.
    static std::string LanguageToken(std::string_view code);

    ConfigurationFieldRange volumeValues{0, 100, 1};
    ConfigurationFieldRange vibrationValues{0, 4, 1};
    ConfigurationFieldValueList<DisplayResolution> displayModeValues{Comparers::displayResolutionComparer};
    ConfigurationFieldValueList<bool> checkboxValues{Comparers::boolComparer};
    GamepadConfigurationFieldValueList<KeyCombinationValue> gamepadStickValues;
    GamepadConfigurationFieldValueList<KeyCombinationValue> gamepadDpadOrStickValues;
    ConfigurationFieldValueList<std::string> languageValues{Comparers::stringComparer};
    ConfigurationFieldValueList<int32_t> gamepadVendors{Comparers::intComparer};
};

} // namespace Zividuz::Engine
