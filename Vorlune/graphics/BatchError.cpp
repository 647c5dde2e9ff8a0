/*
 * Turns a batch's fixed message into an EngineException and never returns.
 */
#include "graphics/BatchError.h"
#include "engine/errors/EngineException.h"

namespace Zividuz::Graphics {

void ThrowBatchError(const char* message)
{
    throw Engine::EngineException(message);
}

} // namespace Zividuz::Graphics
