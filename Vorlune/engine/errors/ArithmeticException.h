#pragma once
#include "engine/errors/EngineException.h"

namespace Zividuz::Engine {

// Integer arithmetic without a defined result (division by zero, a negation or quotient that
// does not fit), reported instead of being left to the hardware.
class ArithmeticException : public EngineException {
public:
    using EngineException::EngineException;
};

class DivideByZeroException : public ArithmeticException {
public:
    DivideByZeroException() : ArithmeticException("Attempted to divide by zero.") {}
};

class OverflowException : public ArithmeticException {
public:
    OverflowException() : ArithmeticException("Arithmetic operation resulted in an overflow.") {}
};

} // namespace Zividuz::Engine
