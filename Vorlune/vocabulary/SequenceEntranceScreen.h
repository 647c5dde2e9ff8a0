#pragma once
// The screen a sequence entrance shows.
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

enum class SequenceEntranceScreen : int32_t {
    SEQUENCE0 = 0,
    SEQUENCE1 = 1,
    SEQUENCE2 = 2,
};

void DescribeType(Reflection::TypeBuilder<SequenceEntranceScreen>& type);

} // namespace Zividuz::Gameplay::Objects
