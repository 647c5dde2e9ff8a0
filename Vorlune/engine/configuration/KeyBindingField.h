#pragma once
// A key binding setting: key names joined by " + ".
#include "ConfigurationField.h"

#include "engine/input/combinations/KeyCombinationValue.h"

#include <array>

namespace Zividuz::Engine {

class KeyBindingField final : public ConfigurationField<KeyCombinationValue> {
public:
    using ConfigurationField<KeyCombinationValue>::ConfigurationField;

    // The current value's key names (decimal for a code without one); empty for no key.
    std::string ToString() const override;
    // The first two parts split at "+", read up to the first that names no key; notifies
    // on a change even while the settings load.
    bool FromString(std::optional<std::string_view> text) override;

    static std::string ToText(const KeyCombinationValue& value);
    static std::optional<GameKeyCode> ReadCode(std::string_view part);

private:
    std::array<GameKeyCode, KeyCombinationValue::maxSize> tmpCodes{};
};

} // namespace Zividuz::Engine
