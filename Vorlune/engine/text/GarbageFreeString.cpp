/*
 * Collects text in one std::string that is used again and again. Appends go through the char or
 * string_view overload, which checks the length limit before the string grows. Number appends let
 * LowLevelText fill the thread's scratch array from its end, then copy the stretch that index and
 * count mark.
 */
#include "engine/text/GarbageFreeString.h"

#include "engine/errors/ArgumentException.h"
#include "engine/text/LowLevelText.h"

#include <array>

namespace Zividuz::Engine {

namespace {

// 64 binary digits and a sign: the longest number any append writes.
thread_local std::array<char, 65> numbuffer;

} // namespace

GarbageFreeString::GarbageFreeString(int32_t capacity)
{
    if (capacity < 0)
        throw ArgumentOutOfRangeException("capacity", "'capacity' must be greater than zero.");
    sb.reserve(static_cast<size_t>(capacity));
}

void GarbageFreeString::EnsureRoom(size_t extra)
{
    // Checked before sb changes, so a refused append leaves the text as it was; the limit also
    // keeps the size within the int32_t that Length returns.
    if (static_cast<int64_t>(sb.size()) + static_cast<int64_t>(extra) > maxCapacity)
        throw ArgumentOutOfRangeException("requiredLength", "Capacity exceeds maximum capacity.");
}

GarbageFreeString& GarbageFreeString::Append(char c)
{
    EnsureRoom(1);
    sb.push_back(c);
    return *this;
}

GarbageFreeString& GarbageFreeString::Append(std::span<const char> chars, int32_t index, int32_t count)
{
    // The signs are tested first, since the casts would turn a negative value into a huge one;
    // index 3 with count 2 needs at least 5 characters.
    if (index < 0 || count < 0 || static_cast<size_t>(index) + static_cast<size_t>(count) > chars.size())
        throw ArgumentOutOfRangeException("count", "Index and count must refer to a location within the buffer.");
    return Append(std::string_view(chars.data() + index, static_cast<size_t>(count)));
}

GarbageFreeString& GarbageFreeString::Append(std::string_view constString)
{
    EnsureRoom(constString.size());
    sb.append(constString);
    return *this;
}

GarbageFreeString& GarbageFreeString::AppendInteger(int64_t number, int32_t radix)
{
    int32_t index = 0, count = 0;
    // For a radix that Itoa refuses it returns false, and the text stays unchanged.
    if (LowLevelText::Itoa(number, radix, numbuffer, index, count))
        Append(std::string_view(numbuffer.data() + index, static_cast<size_t>(count)));
    return *this;
}

GarbageFreeString& GarbageFreeString::Append(double number, int32_t precision)
{
    int32_t index = 0, count = 0;
    if (LowLevelText::Dtoa(number, precision, numbuffer, index, count))
        Append(std::string_view(numbuffer.data() + index, static_cast<size_t>(count)));
    return *this;
}

GarbageFreeString& GarbageFreeString::AppendBytes(int64_t bytes)
{
    if (bytes >= (int64_t{1} << 30))
        return Append(bytes >> 30).Append(" GiB");
    if (bytes >= (int64_t{1} << 20))
        return Append(bytes >> 20).Append(" MiB");
    // Negative counts also end here, so -5 gives "-5 B"; 1536 goes on to the shift below and gives
    // "1 KiB".
    if (bytes < 1024)
        return Append(bytes).Append(" B");
    return Append(bytes >> 10).Append(" KiB");
}

} // namespace Zividuz::Engine
