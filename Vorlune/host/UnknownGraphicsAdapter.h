#pragma once
#include "engine/errors/EngineException.h"

namespace Zividuz::Engine {

// Raised when no graphics adapter can be described; the start fails.
class UnknownGraphicsAdapter : public EngineException {
public:
    UnknownGraphicsAdapter() : EngineException("Unknown Graphics Adapter") {}
};

} // namespace Zividuz::Engine
