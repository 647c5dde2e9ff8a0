#pragma once
// One binding's keys: up to two key codes, of which the first count are meaningful.
#include <cstdint>

namespace Zividuz::Engine {

struct KeyCombinationValue {
    static constexpr int32_t maxSize = 2;

    int32_t key0 = 0;
    int32_t key1 = 0;
    uint8_t count = 0;
};

} // namespace Zividuz::Engine
