/*
 * Describes how drawing uses the depth buffer as a plain value of test switch, write switch and
 * compare function, with three shared read-only presets, each built on its first call and then
 * handed out by reference.
 */
#pragma once

namespace Framework {

enum class CompareFunction { Always, Never, Less, LessEqual, Equal, GreaterEqual, Greater, NotEqual };

struct DepthStencilState {
    bool DepthBufferEnable = true;
    bool DepthBufferWriteEnable = true;
    CompareFunction DepthBufferFunction = CompareFunction::LessEqual;

    // Test and write, nearer or equal depth wins.
    static const DepthStencilState& Default();
    // Test without writing.
    static const DepthStencilState& DepthRead();
    static const DepthStencilState& None();

    // Compares all three fields, so None() differs from a state that turns both switches off but
    // keeps LessEqual.
    friend constexpr bool operator==(const DepthStencilState&, const DepthStencilState&) = default;
};

inline const DepthStencilState& DepthStencilState::Default()
{
    static const DepthStencilState s{};
    return s;
}
inline const DepthStencilState& DepthStencilState::DepthRead()
{
    static const DepthStencilState s{true, false, CompareFunction::LessEqual};
    return s;
}
inline const DepthStencilState& DepthStencilState::None()
{
    static const DepthStencilState s{false, false, CompareFunction::Always};
    return s;
}

} // namespace Framework
