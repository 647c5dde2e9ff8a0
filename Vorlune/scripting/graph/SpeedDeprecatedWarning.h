#pragma once
#include "scripting/graph/GraphWarning.h"

namespace Zividuz::Scripting {

// A camera sweep's "speed" is read and dropped: the duration alone times a step.
class SpeedDeprecatedWarning : public GraphWarning {
public:
    explicit SpeedDeprecatedWarning(ScriptPosition position)
        : GraphWarning(position, "Camera sweep: 'speed' parameter is deprecated.")
    {
    }
};

} // namespace Zividuz::Scripting
