#pragma once
#include "engine/objects/DisposableResource.h"

namespace Zividuz::Engine {

// The same two-step disposal, for the shared graphics types (animation suites, skeletal-to-
// sprite conversion).
class InternalDisposableResource : public DisposableResource {
};

} // namespace Zividuz::Engine
