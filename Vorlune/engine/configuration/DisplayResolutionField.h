#pragma once
// A window size setting: "desktop" for the desktop's own size, else width "x" height.
#include "ConfigurationField.h"

#include "engine/display/DisplayResolution.h"

namespace Zividuz::Engine {

class DisplayResolutionField final : public ConfigurationField<DisplayResolution> {
public:
    using ConfigurationField<DisplayResolution>::ConfigurationField;

    // The current value's text.
    std::string ToString() const override;
    // Sets both values without notifying; a text of another form fails and changes nothing.
    bool FromString(std::optional<std::string_view> text) override;
};

} // namespace Zividuz::Engine
