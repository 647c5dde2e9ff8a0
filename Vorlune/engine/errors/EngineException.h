#pragma once
#include "ThrowSite.h"

#include <stdexcept>
#include <string>

namespace Zividuz::Engine {

// The engine core's general error; every failure the engine raises with one of its own
// messages is of this type (or derives from it). It keeps the stack where it was raised, for
// the crash log.
class EngineException : public std::runtime_error, public Framework::ThrowSite {
public:
    explicit EngineException(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Zividuz::Engine
