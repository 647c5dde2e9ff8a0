#pragma once
#include "Vector2.h"

#include <bit>
#include <cstdint>

namespace Zividuz::Engine {

// FNV-1a over the exact bit patterns of the values added, to tell whether two runs reached the
// same state.
class StateHash {
public:
    StateHash& Add(uint64_t value)
    {
        for (int i = 0; i < 8; ++i)
            hash = (hash ^ ((value >> (8 * i)) & 0xFF)) * prime;
        return *this;
    }
    StateHash& Add(float value) { return Add(uint64_t{std::bit_cast<uint32_t>(value)}); }
    StateHash& Add(Framework::Vector2 value) { return Add(value.X).Add(value.Y); }
    uint64_t Value() const { return hash; }

private:
    static constexpr uint64_t prime = 1099511628211ull;
    uint64_t hash = 1469598103934665603ull;
};

} // namespace Zividuz::Engine
