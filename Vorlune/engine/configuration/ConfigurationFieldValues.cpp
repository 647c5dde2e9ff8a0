/*
 * Builds an evenly stepped integer set once in the constructor, then finds entries by arithmetic
 * on the minimum and the step instead of searching.
 */
#include "engine/configuration/ConfigurationFieldValues.h"

#include <string>

namespace Zividuz::Engine {

ConfigurationFieldRange::ConfigurationFieldRange(int32_t min, int32_t max, int32_t step) : min(min), step(step)
{
    if (step <= 0 || max < min)
        throw EngineException("A value range needs a positive step and a maximum of at least " + std::to_string(min) +
                              ", not step " + std::to_string(step) + " and maximum " + std::to_string(max) + ".");
    // The last entry may lie below max: min 0, max 10 and step 4 give 3 entries, 0, 4 and 8.
    const int64_t count = (static_cast<int64_t>(max) - min) / step + 1;
    values.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i) {
        const auto value = static_cast<int32_t>(min + i * step);
        values.emplace_back(static_cast<int32_t>(i), value, LocToken::CreateLiteral(std::to_string(value)));
    }
}

const ConfigurationFieldRange::Value& ConfigurationFieldRange::Match(const int32_t& value) const
{
    // Division drops the remainder, so 7 in the set 0, 4, 8 matches 4.
    const int64_t entry = (static_cast<int64_t>(value) - min) / step;
    return values[static_cast<size_t>(std::clamp<int64_t>(entry, 0, static_cast<int64_t>(values.size()) - 1))];
}

} // namespace Zividuz::Engine
