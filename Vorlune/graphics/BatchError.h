#pragma once

namespace Zividuz::Graphics {

// Misuse of the batches (unbalanced Begin/End, layer stack overflow) raises the engine's
// general error with a fixed message.
[[noreturn]] void ThrowBatchError(const char* message);

} // namespace Zividuz::Graphics
