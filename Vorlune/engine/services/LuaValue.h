#pragma once
#include <concepts>
#include <cstdint>

namespace Zividuz::Engine {

enum class LuaValueType : int32_t { INTEGER = 0, NUMBER = 1, BOOLEAN = 2, NIL = 3 };

// One plain argument of a call the program makes into a script: 16 bytes, nothing allocated.
// The all-zero value is the integer 0.
struct LuaValue {
    LuaValueType type = LuaValueType::INTEGER;
    union {
        int64_t _integer = 0;
        double _number;
        bool _bool;
    };

    static LuaValue Create(bool value)
    {
        LuaValue v;
        v.type = LuaValueType::BOOLEAN;
        v._bool = value;
        return v;
    }
    static LuaValue Create(int64_t value)
    {
        LuaValue v;
        v._integer = value;
        return v;
    }
    static LuaValue Create(double value)
    {
        LuaValue v;
        v.type = LuaValueType::NUMBER;
        v._number = value;
        return v;
    }
    static LuaValue Create(float value) { return Create(static_cast<double>(value)); }
    static LuaValue Create(int8_t value) { return Create(static_cast<int64_t>(value)); }
    static LuaValue Create(int16_t value) { return Create(static_cast<int64_t>(value)); }
    static LuaValue Create(int32_t value) { return Create(static_cast<int64_t>(value)); }
    static LuaValue Create(uint8_t value) { return Create(static_cast<int64_t>(value)); }
    static LuaValue Create(uint16_t value) { return Create(static_cast<int64_t>(value)); }
    static LuaValue Create(uint32_t value) { return Create(static_cast<int64_t>(value)); }
    // Beyond a signed integer's range: a float, as the value is unsigned.
    static LuaValue Create(uint64_t value) { return Create(static_cast<double>(value)); }
    static LuaValue Nil()
    {
        LuaValue v;
        v.type = LuaValueType::NIL;
        return v;
    }
};
static_assert(sizeof(LuaValue) == 16);

} // namespace Zividuz::Engine
