#pragma once

namespace Zividuz {

// Marks the process as aware of display scaling. Only Windows needs it; elsewhere nothing.
class DPIAwareness {
public:
    static void SetAware() {}
};

} // namespace Zividuz
