#pragma once
#include <cstdint>

namespace Zividuz {

// Asks for the process's working-set limits. Only Windows has them; elsewhere nothing, and a
// refused request leaves the process as it was anyway.
class WorkingSetSize {
public:
    static void SetWorkingSetSize(uint64_t minimumBytes, uint64_t maximumBytes)
    {
        (void)minimumBytes;
        (void)maximumBytes;
    }
};

} // namespace Zividuz
