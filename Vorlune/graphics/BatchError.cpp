#include "graphics/BatchError.h"
#include <stdexcept>

namespace Zividuz::Graphics {

void ThrowBatchError(const char* message)
{
    throw std::runtime_error(message);
}

} // namespace Zividuz::Graphics
