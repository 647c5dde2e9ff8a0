#pragma once
#include "Reflection.h"

#include <cstdint>

namespace Zividuz::Scene {

// Whether a level fresh or rebuilt from the progress the overworld kept for it; in the save
// binding, the kinds of save in which a bound member is copied (a bit set).
enum class LevelObjectSaveMode : int32_t {
    SAVE_ALL = 1,
    SAVE_PROGRESS = 2,
    ANY = 3,
};

void DescribeType(Reflection::TypeBuilder<LevelObjectSaveMode>& type);

constexpr bool SharesSaveMode(LevelObjectSaveMode a, LevelObjectSaveMode b)
{
    return (static_cast<int32_t>(a) & static_cast<int32_t>(b)) != 0;
}

} // namespace Zividuz::Scene
