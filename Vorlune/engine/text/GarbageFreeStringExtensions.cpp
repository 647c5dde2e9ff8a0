/*
 * Writes a value as labelled components between braces, in one chain of calls on the caller's
 * builder, and returns that same builder so the caller can go on appending. Points and colours
 * pass 10 with each component, the vectors pass floatPrecision.
 */
#include "engine/text/GarbageFreeStringExtensions.h"

namespace Zividuz::Engine {

GarbageFreeString& GarbageFreeStringExtensions::Append(GarbageFreeString& str, Framework::Point value)
{
    // For an integer component the 10 is the radix, not a number of places.
    return str.Append("{x:").Append(value.X, 10).Append(", y:").Append(value.Y, 10).Append('}');
}

GarbageFreeString& GarbageFreeStringExtensions::Append(GarbageFreeString& str, Framework::Vector2 value)
{
    // At most 14 places, with trailing zeros left out: 1.5 stays "1.5", but a float 0.1f, widened
    // to double, shows as "0.10000000149012".
    return str.Append("{x:").Append(static_cast<double>(value.X), floatPrecision)
        .Append(", y:").Append(static_cast<double>(value.Y), floatPrecision).Append('}');
}

GarbageFreeString& GarbageFreeStringExtensions::Append(GarbageFreeString& str, Framework::Vector3 value)
{
    return str.Append("{x:").Append(static_cast<double>(value.X), floatPrecision)
        .Append(", y:").Append(static_cast<double>(value.Y), floatPrecision)
        .Append(", z:").Append(static_cast<double>(value.Z), floatPrecision).Append('}');
}

GarbageFreeString& GarbageFreeStringExtensions::Append(GarbageFreeString& str, Framework::Vector4 value)
{
    return str.Append("{x:").Append(static_cast<double>(value.X), floatPrecision)
        .Append(", y:").Append(static_cast<double>(value.Y), floatPrecision)
        .Append(", z:").Append(static_cast<double>(value.Z), floatPrecision)
        .Append(", w:").Append(static_cast<double>(value.W), floatPrecision).Append('}');
}

GarbageFreeString& GarbageFreeStringExtensions::Append(GarbageFreeString& str, Framework::Color value)
{
    return str.Append("{r:").Append(value.R, 10).Append(", g:").Append(value.G, 10)
        .Append(", b:").Append(value.B, 10).Append(", a:").Append(value.A, 10).Append('}');
}

} // namespace Zividuz::Engine
