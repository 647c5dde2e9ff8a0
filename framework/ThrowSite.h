#pragma once
#include <array>
#include <span>

namespace Framework {

// The return addresses of the stack where an error was made, so that a crash log written after
// the stack has unwound still shows where the failure was raised. Errors that derive from it
// take the stack in their constructor.
class ThrowSite {
public:
    static constexpr int maxFrames = 48;

    ThrowSite() noexcept;

    // Innermost first, starting with the caller of this constructor.
    std::span<void* const> Frames() const { return {frames.data(), static_cast<std::size_t>(count)}; }

private:
    std::array<void*, maxFrames> frames{};
    int count = 0;
};

} // namespace Framework
