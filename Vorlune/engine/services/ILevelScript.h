#pragma once
#include "engine/services/ScriptErrorInfo.h"

#include <vector>

namespace Zividuz::Engine {

// A level's graph script as the game world keeps it.
class ILevelScript {
public:
    virtual ~ILevelScript() = default;
    // False after a failed or missing file; the host then shows the entries.
    virtual bool IsLoaded() const { return true; }
    virtual std::vector<ScriptErrorInfo> GetErrors() const { return {}; }
};

} // namespace Zividuz::Engine
