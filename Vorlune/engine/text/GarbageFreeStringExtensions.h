#pragma once
// The framework's vectors, points and colours in a fixed brace form, without allocating.
#include "Color.h"
#include "engine/text/GarbageFreeString.h"
#include "Point.h"
#include "Vector2.h"
#include "Vector3.h"
#include "Vector4.h"

namespace Zividuz::Engine {

class GarbageFreeStringExtensions {
public:
    static constexpr int32_t floatPrecision = 14;

    // "{x:1, y:2}"
    static GarbageFreeString& Append(GarbageFreeString& str, Framework::Point value);
    // "{x:1.5, y:-2}"
    static GarbageFreeString& Append(GarbageFreeString& str, Framework::Vector2 value);
    static GarbageFreeString& Append(GarbageFreeString& str, Framework::Vector3 value);
    static GarbageFreeString& Append(GarbageFreeString& str, Framework::Vector4 value);
    // "{r:255, g:0, b:0, a:255}"
    static GarbageFreeString& Append(GarbageFreeString& str, Framework::Color value);
};

} // namespace Zividuz::Engine
