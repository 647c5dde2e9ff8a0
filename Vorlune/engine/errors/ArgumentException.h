#pragma once
#include "engine/errors/EngineException.h"

#include <string>
#include <utility>

namespace Zividuz::Engine {

// A caller passed a value the member cannot accept; ParamName names the parameter (empty
// when the message already says which).
class ArgumentException : public EngineException {
public:
    ArgumentException(std::string paramName, const std::string& message)
        : EngineException(message), paramName(std::move(paramName))
    {
    }
    const std::string& ParamName() const noexcept { return paramName; }

private:
    std::string paramName;
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

} // namespace Zividuz::Engine
