#pragma once
#include "engine/errors/EngineException.h"

namespace Zividuz::Engine {

// Raised by a base capability member of GameObject that the object's class should have
// overridden: it marks a missing override, nobody catches it on purpose.
class NotImplementedException : public EngineException {
public:
    NotImplementedException() : EngineException("The method or operation is not implemented.") {}
};

} // namespace Zividuz::Engine
