#pragma once
// Descriptions of the framework's value types for the registry. Include this header wherever
// Reflection::TypeOf<Framework::Vector2>() or a member of such a type is described.
#include "Color.h"
#include "Point.h"
#include "Rectangle.h"
#include "Reflection.h"
#include "Vector2.h"
#include "Vector3.h"
#include "Vector4.h"

namespace Framework {

inline constexpr Reflection::Module frameworkModule{"Framework", "1.0.0.0"};

void DescribeType(Reflection::TypeBuilder<Vector2>& type);
void DescribeType(Reflection::TypeBuilder<Vector3>& type);
void DescribeType(Reflection::TypeBuilder<Color>& type);
void DescribeType(Reflection::TypeBuilder<Rectangle>& type);
void DescribeType(Reflection::TypeBuilder<Point>& type);
void DescribeType(Reflection::TypeBuilder<Vector4>& type);

} // namespace Framework
