#pragma once
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace Zividuz::Engine {

// The square roots of v[0] to v[n - 1], n a multiple of four and v 16-byte aligned: correctly
// rounded, as std::sqrt's, so the wide and the scalar forms give the same bits.
inline void SquareRoots(float* v, int n)
{
#if defined(__SSE__)
    for (int k = 0; k < n; k += 4)
        _mm_store_ps(v + k, _mm_sqrt_ps(_mm_load_ps(v + k)));
#else
    for (int k = 0; k < n; ++k)
        v[k] = std::sqrt(v[k]);
#endif
}

} // namespace Zividuz::Engine
