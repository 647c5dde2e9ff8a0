/*
 * Gives the reflection registry the names and fields of the framework's value types. The overload
 * is chosen by the type in the TypeBuilder argument, and each one names its type first and then
 * ties a field name to a member pointer.
 */
#include "FrameworkTypes.h"

namespace Framework {

void DescribeType(Reflection::TypeBuilder<Vector2>& type)
{
    type.Name("Framework.Vector2", frameworkModule);
    // The string is the name the registry gets, separate from the C++ one: renaming the C++ field
    // leaves it as it is.
    type.Field("X", &Vector2::X);
    type.Field("Y", &Vector2::Y);
}

void DescribeType(Reflection::TypeBuilder<Vector3>& type)
{
    type.Name("Framework.Vector3", frameworkModule);
    type.Field("X", &Vector3::X);
    type.Field("Y", &Vector3::Y);
    type.Field("Z", &Vector3::Z);
}

void DescribeType(Reflection::TypeBuilder<Color>& type)
{
    type.Name("Framework.Color", frameworkModule);
    // The four channels are separate fields here, whereas ColorFormatter packs them into four
    // bytes.
    type.Field("R", &Color::R);
    type.Field("G", &Color::G);
    type.Field("B", &Color::B);
    type.Field("A", &Color::A);
}

void DescribeType(Reflection::TypeBuilder<Rectangle>& type)
{
    type.Name("Framework.Rectangle", frameworkModule);
    type.Field("X", &Rectangle::X);
    type.Field("Y", &Rectangle::Y);
    type.Field("Width", &Rectangle::Width);
    type.Field("Height", &Rectangle::Height);
}

void DescribeType(Reflection::TypeBuilder<Point>& type)
{
    type.Name("Framework.Point", frameworkModule);
    type.Field("X", &Point::X);
    type.Field("Y", &Point::Y);
}

void DescribeType(Reflection::TypeBuilder<Vector4>& type)
{
    type.Name("Framework.Vector4", frameworkModule);
    type.Field("X", &Vector4::X);
    type.Field("Y", &Vector4::Y);
    type.Field("Z", &Vector4::Z);
    type.Field("W", &Vector4::W);
}

} // namespace Framework
