#pragma once
// The name scripts see bodies by (collision listeners hand them over).
namespace Reflection {
template <class T>
class TypeBuilder;
}

namespace Zividuz::Physics {

class Body;
void DescribeType(Reflection::TypeBuilder<Body>& type);

} // namespace Zividuz::Physics
