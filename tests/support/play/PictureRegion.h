#pragma once
// A rectangle of a captured picture and how many of its pixels differ between two pictures.
#include "PlayRun.h"

namespace TestSupport {

struct Region {
    int x, y, width, height;
};

inline int Changed(const Image& a, const Image& b, Region r)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x)
            n += a.At(x, y) != b.At(x, y) ? 1 : 0;
    return n;
}

} // namespace TestSupport
