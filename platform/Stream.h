#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace PlatformAPI {

// Bytes in and out of one storage item.
class Stream {
public:
    virtual ~Stream() = default;
    // Fills as much of buffer as it can; 0 only at the end.
    virtual std::size_t Read(std::span<std::byte> buffer) = 0;
    virtual void Write(std::span<const std::byte> data) = 0;
    virtual void Flush() = 0;
    virtual std::int64_t Length() = 0;
    virtual void Close() = 0;
};

} // namespace PlatformAPI
