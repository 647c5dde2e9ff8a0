#pragma once
#include <vector>

#include "physics/collision/WallCollision.h"

namespace Zividuz::Physics::Bodies {

// Nearest first; equal distances keep their order, so the result never depends on the sort.
// The lists are a handful of contacts: an insertion sort, which allocates nothing.
inline void SortByDistance(std::vector<WallCollision>& records)
{
    for (std::size_t i = 1; i < records.size(); ++i) {
        WallCollision moving = records[i];
        std::size_t j = i;
        while (j > 0 && WallCollision::comparison(moving, records[j - 1])) {
            records[j] = records[j - 1];
            --j;
        }
        records[j] = moving;
    }
}

} // namespace Zividuz::Physics::Bodies
