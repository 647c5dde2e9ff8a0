/*
 * Fills the frame array with the call stack at construction.
 */
#include "ThrowSite.h"

#include <execinfo.h>

namespace Framework {

ThrowSite::ThrowSite() noexcept
{
    // The spare slot makes up for dropping frame 0.
    void* captured[maxFrames + 1];
    const int taken = ::backtrace(captured, maxFrames + 1);
    // Frame 0 is this constructor.
    for (int i = 1; i < taken; ++i)
        frames[static_cast<std::size_t>(count++)] = captured[i];
}

} // namespace Framework
