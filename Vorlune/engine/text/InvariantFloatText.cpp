/*
 * Formats through std::to_chars in the argument's own type, because widening would change the
 * text: 0.1f gives "0.1", while the same value as a double gives "0.10000000149011612".
 */
#include "engine/text/InvariantFloatText.h"

#include <charconv>

namespace Zividuz::Engine {

namespace {

template <class F>
std::size_t WriteShortest(F value, std::span<char> characters) noexcept
{
    const auto result = std::to_chars(characters.data(), characters.data() + characters.size(), value);
    // to_chars writes no terminating zero, so the length comes from the returned pointer; 0 means
    // the span was too short.
    return result.ec == std::errc() ? static_cast<std::size_t>(result.ptr - characters.data()) : 0;
}

template <class F>
std::string Shortest(F value)
{
    char text[InvariantFloatText::maxLength];
    return std::string(text, WriteShortest(value, text));
}

} // namespace

std::size_t InvariantFloatText::Write(float value, std::span<char> characters) noexcept
{
    return WriteShortest(value, characters);
}

std::size_t InvariantFloatText::Write(double value, std::span<char> characters) noexcept
{
    return WriteShortest(value, characters);
}

std::string InvariantFloatText::ToString(float value) { return Shortest(value); }

std::string InvariantFloatText::ToString(double value) { return Shortest(value); }

} // namespace Zividuz::Engine
