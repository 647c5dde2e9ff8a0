#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace Zividuz::Engine {

// Shared zero-length arrays, so code that must hand out an array never allocates an empty one.
struct EmptyArrays {
    static inline const std::vector<std::string> emptyString{};
    static inline const std::vector<int8_t> emptySbyte{};
    static inline const std::vector<uint8_t> emptyByte{};
    static inline const std::vector<int32_t> emptyInt{};
    static inline const std::vector<uint32_t> emptyUint{};
    static inline const std::vector<int64_t> emptyLong{};
    static inline const std::vector<uint64_t> emptyUlong{};
};

} // namespace Zividuz::Engine
