#pragma once
// A reusable text builder for text that changes every frame. Numbers are formatted into a
// scratch buffer and copied in, so once the builder has reached its working capacity nothing
// but ToString allocates. Keep one per text field and Clear it each frame. Number appends
// use one scratch buffer per thread (callers are on the main thread).
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

class GarbageFreeString {
public:
    static constexpr int64_t maxCapacity = 2147483647;

    explicit GarbageFreeString(int32_t capacity = 16);

    // Keeps the capacity.
    void Clear() noexcept { sb.clear(); }

    GarbageFreeString& Append(char c);
    GarbageFreeString& Append(std::span<const char> chars, int32_t index, int32_t count);
    GarbageFreeString& Append(std::string_view constString);
    GarbageFreeString& Append(const char* constString) { return Append(std::string_view(constString)); }
    // In radix 2..36 (lower-case digits); any other radix appends nothing.
    template <std::integral I>
        requires(!std::same_as<I, char> && !std::same_as<I, bool>)
    GarbageFreeString& Append(I number, int32_t radix = 10)
    {
        return AppendInteger(static_cast<int64_t>(number), radix);
    }
    // At most precision (0..14) fraction digits.
    GarbageFreeString& Append(double number, int32_t precision);
    // A byte count in B, KiB, MiB or GiB (whole units, truncated).
    GarbageFreeString& AppendBytes(int64_t bytes);

    // The builder itself, for drawing code that reads the characters directly.
    const std::string& Builder() const noexcept { return sb; }
    operator std::string_view() const noexcept { return sb; }
    std::string ToString() const { return sb; }
    int32_t Length() const noexcept { return static_cast<int32_t>(sb.size()); }
    int64_t Capacity() const noexcept { return static_cast<int64_t>(sb.capacity()); }

private:
    GarbageFreeString& AppendInteger(int64_t number, int32_t radix);
    void EnsureRoom(size_t extra);

    std::string sb;
};

} // namespace Zividuz::Engine
