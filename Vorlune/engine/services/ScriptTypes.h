#pragma once
// The names scripts see the engine and its game worlds by. Include before handing one to a
// script (ScriptObject::Of).
namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace Zividuz::Engine {

class IEngine;
class GameSystem;

void DescribeType(Reflection::TypeBuilder<IEngine>& type);
void DescribeType(Reflection::TypeBuilder<GameSystem>& type);

} // namespace Zividuz::Engine
