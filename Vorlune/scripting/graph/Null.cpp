/*
 * Hands out one shared Null object, built on first use.
 */
#include "scripting/graph/Null.h"

namespace Zividuz::Scripting {

const Null& Null::Instance()
{
    static const Null instance;
    return instance;
}

} // namespace Zividuz::Scripting
