#pragma once
// Names one text: a token's index in the token table, or a literal text (index -1) that is
// shown as it is.
#include <cstdint>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

struct LocToken {
    int32_t index = -1;
    std::string token;

    LocToken() = default;
    LocToken(int32_t index, std::string text) : index(index), token(std::move(text)) {}

    // The name's index in the token table (-1 when the table lacks it); the text is the name.
    static LocToken Create(std::string_view name);
    static LocToken CreateLiteral(std::string_view text) { return LocToken(-1, std::string(text)); }
    static const LocToken EMPTY;

    // Tokens with the same index of 0 or more are equal whatever their texts; tokens with
    // a negative index are equal when the indices and the texts are.
    bool Equals(const LocToken& other) const
    {
        if (index != other.index)
            return false;
        return index >= 0 || token == other.token;
    }
    bool operator==(const LocToken& other) const { return Equals(other); }
};

} // namespace Zividuz::Engine
