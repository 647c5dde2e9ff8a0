#pragma once
#include "engine/errors/EngineException.h"

namespace Zividuz::Engine {

// A lookup by key found nothing.
class KeyNotFoundException : public EngineException {
public:
    explicit KeyNotFoundException(const std::string& key)
        : EngineException("The given key '" + key + "' was not present in the dictionary.")
    {
    }
};

} // namespace Zividuz::Engine
