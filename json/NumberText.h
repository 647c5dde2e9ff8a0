#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace VorluneJson {

// Number parsing in the invariant format, as the readers need it.
class NumberText {
public:
    // A decimal integer: optional white space around it and a leading sign.
    static std::optional<int64_t> ParseSigned(std::string_view text);
    static std::optional<uint64_t> ParseUnsigned(std::string_view text);
    // A floating-point number: white space around it, a leading sign, "," grouping in the
    // integer part, "." decimal point, an exponent, or the words Infinity and NaN. Values
    // beyond the range become infinities, as the format's parser gives them.
    static std::optional<double> ParseDouble(std::string_view text);
    static std::optional<float> ParseSingle(std::string_view text);
};

} // namespace VorluneJson
