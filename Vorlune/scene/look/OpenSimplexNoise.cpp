/*
 * Computes smooth gradient noise by summing contributions from lattice vertices near the sample
 * point. The integer tables below are expanded once, inside Shared(), into linked lists of
 * vertices, and a lookup per dimension maps a cell hash to the head of the list to walk. The
 * constructor turns a seed into a shuffled permutation plus three derived arrays of gradient
 * offsets. Each Evaluate skews the point onto the lattice, hashes its place inside the cell, walks
 * the matching list and adds a faded gradient value per vertex in range. The lists are shared by
 * every instance and do not depend on the seed; only the permutation arrays differ between
 * instances.
 */
#include "scene/look/OpenSimplexNoise.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace Zividuz::Scene {

namespace {

// The gradient sets and the base, lattice-offset and lookup-pair tables of the table-driven
// OpenSimplex noise: Kurt Spencer's OpenSimplex (2014) in the table-driven form published by
// "digitalshadow" (gist 134a3a02b67cecd72181). Both are released into the public domain.

constexpr float gradients2D[] = {
    5, 2, 2, 5, -5, 2, -2, 5, 5, -2, 2, -5, -5, -2, -2, -5,
};

// Three floats per gradient, 24 gradients in total. perm3D holds offsets to the first component
// (0, 3, ... 69), so reading i, i + 1 and i + 2 stays inside the 72 entries. Adding or removing a
// gradient means changing the modulus in the constructor as well.
constexpr float gradients3D[] = {
    -11, 4,  4,  -4, 11,  4,  -4, 4,  11,  11, 4,  4,  4, 11,  4,  4, 4,  11,
    -11, -4, 4,  -4, -11, 4,  -4, -4, 11,  11, -4, 4,  4, -11, 4,  4, -4, 11,
    -11, 4,  -4, -4, 11,  -4, -4, 4,  -11, 11, 4,  -4, 4, 11,  -4, 4, 4,  -11,
    -11, -4, -4, -4, -11, -4, -4, -4, -11, 11, -4, -4, 4, -11, -4, 4, -4, -11,
};

// Four floats per gradient, 64 gradients. The 256 entries match the 0xFC mask that builds perm4D,
// whose largest offset, 252, leaves room for the last three components.
constexpr float gradients4D[] = {
    3,  1,  1,  1,  1,  3,  1,  1,  1,  1,  3,  1,  1,  1,  1,  3,  -3, 1,  1,  1,  -1, 3,  1,  1,
    -1, 1,  3,  1,  -1, 1,  1,  3,  3,  -1, 1,  1,  1,  -3, 1,  1,  1,  -1, 3,  1,  1,  -1, 1,  3,
    -3, -1, 1,  1,  -1, -3, 1,  1,  -1, -1, 3,  1,  -1, -1, 1,  3,  3,  1,  -1, 1,  1,  3,  -1, 1,
    1,  1,  -3, 1,  1,  1,  -1, 3,  -3, 1,  -1, 1,  -1, 3,  -1, 1,  -1, 1,  -3, 1,  -1, 1,  -1, 3,
    3,  -1, -1, 1,  1,  -3, -1, 1,  1,  -1, -3, 1,  1,  -1, -1, 3,  -3, -1, -1, 1,  -1, -3, -1, 1,
    -1, -1, -3, 1,  -1, -1, -1, 3,  3,  1,  1,  -1, 1,  3,  1,  -1, 1,  1,  3,  -1, 1,  1,  1,  -3,
    -3, 1,  1,  -1, -1, 3,  1,  -1, -1, 1,  3,  -1, -1, 1,  1,  -3, 3,  -1, 1,  -1, 1,  -3, 1,  -1,
    1,  -1, 3,  -1, 1,  -1, 1,  -3, -3, -1, 1,  -1, -1, -3, 1,  -1, -1, -1, 3,  -1, -1, -1, 1,  -3,
    3,  1,  -1, -1, 1,  3,  -1, -1, 1,  1,  -3, -1, 1,  1,  -1, -3, -3, 1,  -1, -1, -1, 3,  -1, -1,
    -1, 1,  -3, -1, -1, 1,  -1, -3, 3,  -1, -1, -1, 1,  -3, -1, -1, 1,  -1, -3, -1, 1,  -1, -1, -3,
    -3, -1, -1, -1, -1, -3, -1, -1, -1, -1, -3, -1, -1, -1, -1, -3,
};

// Triples of multiplier, x offset and y offset, one per vertex. In the base sets of all three
// dimensions the multiplier equals the sum of the offsets, because a vertex is displaced by SQUISH
// once for each lattice step: (1, 1, 0) has multiplier 1, and (2, 1, 1) in the next set has 2.
constexpr int base2D0[] = {1, 1, 0, 1, 0, 1, 0, 0, 0};
constexpr int base2D1[] = {1, 1, 0, 1, 0, 1, 2, 1, 1};

// Rows of four: the index of a base set, then one extra vertex as multiplier, x, y. The first row,
// 0, 0, 1, -1, means the vertices of base2D0 followed by the vertex (1, -1). A row's position is
// the list number used by the lookup pairs.
constexpr int p2D[] = {0, 0, 1, -1, 0, 0, -1, 1, 0, 2, 1, 1, 1, 2, 2, 0, 1, 2, 0, 2, 1, 0, 0, 0};
// Pairs of cell hash and list number. Several hashes may share a list: 22 and 23 both select list
// 5. Hashes must stay below 64, the size of lookup2D, and list numbers below the row count of p2D,
// since neither is checked when the tables are built.
constexpr int lookupPairs2D[] = {0, 1, 1, 0, 4, 1, 17, 0, 20, 2, 21, 2, 22, 5, 23, 5, 26, 4, 39, 3, 42, 4, 43, 3};

// Groups of four here: multiplier, then the x, y and z offsets. This set and the next hold four
// vertices, and base3D2 holds six.
constexpr int base3D0[] = {0, 0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1};
constexpr int base3D1[] = {2, 1, 1, 0, 2, 1, 0, 1, 2, 0, 1, 1, 3, 1, 1, 1};
constexpr int base3D2[] = {1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 2, 1, 1, 0, 2, 1, 0, 1, 2, 0, 1, 1};

// Rows of nine: a base set index, then two extra vertices of four values each. The first row adds
// (1, -1, 0) and (1, 0, -1), both with multiplier 0, to base3D0.
constexpr int p3D[] = {
    0, 0, 1, -1, 0, 0, 1, 0, -1, 0, 0, -1, 1, 0, 0, 0, 1, -1, 0, 0, -1, 0, 1, 0, 0, -1, 1, 0, 2, 1, 1, 0, 1, 1, 1,
    -1, 0, 2, 1, 0, 1, 1, 1, -1, 1, 0, 2, 0, 1, 1, 1, -1, 1, 1, 1, 3, 2, 1, 0, 3, 1, 2, 0, 1, 3, 2, 0, 1, 3, 1, 0,
    2, 1, 3, 0, 2, 1, 3, 0, 1, 2, 1, 1, 1, 0, 0, 2, 2, 0, 0, 1, 1, 0, 1, 0, 2, 0, 2, 0, 1, 1, 0, 0, 1, 2, 0, 0, 2,
    2, 0, 0, 0, 0, 1, 1, -1, 1, 2, 0, 0, 0, 0, 1, -1, 1, 1, 2, 0, 0, 0, 0, 1, 1, 1, -1, 2, 3, 1, 1, 1, 2, 0, 0, 2,
    2, 3, 1, 1, 1, 2, 2, 0, 0, 2, 3, 1, 1, 1, 2, 0, 2, 0, 2, 1, 1, -1, 1, 2, 0, 0, 2, 2, 1, 1, -1, 1, 2, 2, 0, 0,
    2, 1, -1, 1, 1, 2, 0, 0, 2, 2, 1, -1, 1, 1, 2, 0, 2, 0, 2, 1, 1, 1, -1, 2, 2, 0, 0, 2, 1, 1, 1, -1, 2, 0, 2, 0,
};
// Pairs of an 11-bit cell hash and a row number of p3D.
constexpr int lookupPairs3D[] = {
    0, 2, 1, 1, 2, 2, 5, 1, 6, 0, 7, 0, 32, 2, 34, 2, 129, 1, 133, 1, 160, 5, 161, 5, 518, 0, 519, 0, 546, 4, 550,
    4, 645, 3, 647, 3, 672, 5, 673, 5, 674, 4, 677, 3, 678, 4, 679, 3, 680, 13, 681, 13, 682, 12, 685, 14, 686, 12,
    687, 14, 712, 20, 714, 18, 809, 21, 813, 23, 840, 20, 841, 21, 1198, 19, 1199, 22, 1226, 18, 1230, 19, 1325,
    23, 1327, 22, 1352, 15, 1353, 17, 1354, 15, 1357, 17, 1358, 16, 1359, 16, 1360, 11, 1361, 10, 1362, 11, 1365,
    10, 1366, 9, 1367, 9, 1392, 11, 1394, 11, 1489, 10, 1493, 10, 1520, 8, 1521, 8, 1878, 9, 1879, 9, 1906, 7,
    1910, 7, 2005, 6, 2007, 6, 2032, 8, 2033, 8, 2034, 7, 2037, 6, 2038, 7, 2039, 6,
};

// Groups of five: multiplier, then the x, y, z and w offsets. The first two sets hold five
// vertices, the last two hold ten.
constexpr int base4D0[] = {0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1};
constexpr int base4D1[] = {3, 1, 1, 1, 0, 3, 1, 1, 0, 1, 3, 1, 0, 1, 1, 3, 0, 1, 1, 1, 4, 1, 1, 1, 1};
constexpr int base4D2[] = {1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 0, 1, 2, 1, 1, 0, 0,
                           2, 1, 0, 1, 0, 2, 1, 0, 0, 1, 2, 0, 1, 1, 0, 2, 0, 1, 0, 1, 2, 0, 0, 1, 1};
constexpr int base4D3[] = {3, 1, 1, 1, 0, 3, 1, 1, 0, 1, 3, 1, 0, 1, 1, 3, 0, 1, 1, 1, 2, 1, 1, 0, 0,
                           2, 1, 0, 1, 0, 2, 1, 0, 0, 1, 2, 0, 1, 1, 0, 2, 0, 1, 0, 1, 2, 0, 0, 1, 1};

// Rows of sixteen: a base set index, then three extra vertices of five values each. The row count
// must stay at 255 or below, because lookup4D stores the row number plus one in a byte.
constexpr int p4D[] = {
    0, 0, 1, -1, 0, 0, 0, 1, 0, -1, 0, 0, 1, 0, 0, -1, 0, 0, -1, 1, 0, 0, 0, 0, 1, -1, 0, 0, 0, 1, 0, -1, 0, 0, -1, 0, 1, 0, 0, 0, -1, 1, 0, 0, 0, 0, 1, -1, 0, 0, -1, 0, 0, 1, 0, 0, -1, 0, 1, 0, 0, 0, -1, 1, 0, 2, 1, 1, 0, 0, 1, 1, 1, -1, 0, 1, 1, 1, 0, -1, 0, 2, 1, 0, 1, 0, 1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 0, 2, 0, 1, 1, 0, 1, -1, 1, 1, 0, 1, 0, 1, 1, -1, 0, 2, 1, 0, 0, 1, 1, 1, -1, 0, 1, 1, 1, 0, -1, 1, 0, 2, 0, 1, 0, 1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, 0, 2, 0, 0, 1, 1, 1, -1, 0, 1, 1, 1, 0, -1, 1, 1, 1, 4, 2, 1, 1, 0, 4, 1, 2, 1, 0, 4, 1, 1, 2, 0, 1, 4, 2, 1, 0, 1, 4, 1, 2, 0, 1, 4, 1, 1, 0, 2, 1, 4, 2, 0, 1, 1, 4, 1, 0, 2, 1, 4, 1, 0, 1, 2, 1, 4, 0, 2, 1, 1, 4, 0, 1, 2, 1, 4, 0, 1, 1, 2, 1, 2, 1, 1, 0, 0, 3, 2, 1, 0, 0, 3, 1, 2, 0, 0, 1, 2, 1, 0, 1, 0, 3, 2, 0, 1, 0, 3, 1, 0, 2, 0, 1, 2, 0, 1, 1, 0, 3, 0, 2, 1, 0, 3, 0, 1, 2, 0, 1, 2, 1, 0, 0, 1, 3, 2, 0, 0, 1, 3, 1, 0, 0, 2, 1, 2, 0, 1, 0, 1, 3, 0, 2, 0, 1, 3, 0, 1, 0, 2, 1, 2, 0, 0, 1, 1, 3, 0, 0, 2, 1, 3, 0, 0, 1, 2, 2, 3, 1, 1, 1, 0, 2, 1, 1, 1, -1, 2, 2, 0, 0, 0, 2, 3, 1, 1, 0, 1, 2, 1, 1, -1, 1, 2, 2, 0, 0, 0, 2, 3, 1, 0, 1, 1, 2, 1, -1, 1, 1, 2, 2, 0, 0, 0, 2, 3, 1, 1, 1, 0, 2, 1, 1, 1, -1, 2, 0, 2, 0, 0, 2, 3, 1, 1, 0, 1, 2, 1, 1, -1, 1, 2, 0, 2, 0, 0, 2, 3, 0, 1, 1, 1, 2, -1, 1, 1, 1, 2, 0, 2, 0, 0, 2, 3, 1, 1, 1, 0, 2, 1, 1, 1, -1, 2, 0, 0, 2, 0, 2, 3, 1, 0, 1, 1, 2, 1, -1, 1, 1, 2, 0, 0, 2, 0, 2, 3, 0, 1, 1, 1, 2, -1, 1, 1, 1, 2, 0, 0, 2, 0, 2, 3, 1, 1, 0, 1, 2, 1, 1, -1, 1, 2, 0, 0, 0, 2, 2, 3, 1, 0, 1, 1, 2, 1, -1, 1, 1, 2, 0, 0, 0, 2, 2, 3, 0, 1, 1, 1, 2, -1, 1, 1, 1, 2, 0, 0, 0, 2, 2, 1, 1, 1, -1, 0, 1, 1, 1, 0, -1, 0, 0, 0, 0, 0, 2, 1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 0, 0, 0, 0, 0, 2, 1, -1, 1, 1, 0, 1, 0, 1, 1, -1, 0, 0, 0, 0, 0, 2, 1, 1, -1, 0, 1, 1, 1, 0, -1, 1, 0, 0, 0, 0, 0, 2, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, 0, 0, 0, 0, 0, 2, 1, -1, 0, 1, 1, 1, 0, -1, 1, 1, 0, 0, 0, 0, 0, 2, 1, 1, 1, -1, 0, 1, 1, 1, 0, -1, 2, 2, 0, 0, 0, 2, 1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 2, 2, 0, 0, 0, 2, 1, 1, -1, 0, 1, 1, 1, 0, -1, 1, 2, 2, 0, 0, 0, 2, 1, 1, 1, -1, 0, 1, 1, 1, 0, -1, 2, 0, 2, 0, 0, 2, 1, -1, 1, 1, 0, 1, 0, 1, 1, -1, 2, 0, 2, 0, 0, 2, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, 2, 0, 2, 0, 0, 2, 1, 1, -1, 1, 0, 1, 1, 0, 1, -1, 2, 0, 0, 2, 0, 2, 1, -1, 1, 1, 0, 1, 0, 1, 1, -1, 2, 0, 0, 2, 0, 2, 1, -1, 0, 1, 1, 1, 0, -1, 1, 1, 2, 0, 0, 2, 0, 2, 1, 1, -1, 0, 1, 1, 1, 0, -1, 1, 2, 0, 0, 0, 2, 2, 1, -1, 1, 0, 1, 1, 0, 1, -1, 1, 2, 0, 0, 0, 2, 2, 1, -1, 0, 1, 1, 1, 0, -1, 1, 1, 2, 0, 0, 0, 2, 3, 1, 1, 0, 0, 0, 2, 2, 0, 0, 0, 2, 1, 1, 1, -1, 3, 1, 0, 1, 0, 0, 2, 0, 2, 0, 0, 2, 1, 1, 1, -1, 3, 1, 0, 0, 1, 0, 2, 0, 0, 2, 0, 2, 1, 1, 1, -1, 3, 1, 1, 0, 0, 0, 2, 2, 0, 0, 0, 2, 1, 1, -1, 1, 3, 1, 0, 1, 0, 0, 2, 0, 2, 0, 0, 2, 1, 1, -1, 1, 3, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2, 2, 1, 1, -1, 1, 3, 1, 1, 0, 0, 0, 2, 2, 0, 0, 0, 2, 1, -1, 1, 1, 3, 1, 0, 0, 1, 0, 2, 0, 0, 2, 0, 2, 1, -1, 1, 1, 3, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2, 2, 1, -1, 1, 1, 3, 1, 0, 1, 0, 0, 2, 0, 2, 0, 0, 2, -1, 1, 1, 1, 3, 1, 0, 0, 1, 0, 2, 0, 0, 2, 0, 2, -1, 1, 1, 1, 3, 1, 0, 0, 0, 1, 2, 0, 0, 0, 2, 2, -1, 1, 1, 1, 3, 3, 2, 1, 0, 0, 3, 1, 2, 0, 0, 4, 1, 1, 1, 1, 3, 3, 2, 0, 1, 0, 3, 1, 0, 2, 0, 4, 1, 1, 1, 1, 3, 3, 0, 2, 1, 0, 3, 0, 1, 2, 0, 4, 1, 1, 1, 1, 3, 3, 2, 0, 0, 1, 3, 1, 0, 0, 2, 4, 1, 1, 1, 1, 3, 3, 0, 2, 0, 1, 3, 0, 1, 0, 2, 4, 1, 1, 1, 1, 3, 3, 0, 0, 2, 1, 3, 0, 0, 1, 2, 4, 1, 1, 1, 1, 3, 3, 2, 1, 0, 0, 3, 1, 2, 0, 0, 2, 1, 1, 1, -1, 3, 3, 2, 0, 1, 0, 3, 1, 0, 2, 0, 2, 1, 1, 1, -1, 3, 3, 0, 2, 1, 0, 3, 0, 1, 2, 0, 2, 1, 1, 1, -1, 3, 3, 2, 1, 0, 0, 3, 1, 2, 0, 0, 2, 1, 1, -1, 1, 3, 3, 2, 0, 0, 1, 3, 1, 0, 0, 2, 2, 1, 1, -1, 1, 3, 3, 0, 2, 0, 1, 3, 0, 1, 0, 2, 2, 1, 1, -1, 1, 3, 3, 2, 0, 1, 0, 3, 1, 0, 2, 0, 2, 1, -1, 1, 1, 3, 3, 2, 0, 0, 1, 3, 1, 0, 0, 2, 2, 1, -1, 1, 1, 3, 3, 0, 0, 2, 1, 3, 0, 0, 1, 2, 2, 1, -1, 1, 1, 3, 3, 0, 2, 1, 0, 3, 0, 1, 2, 0, 2, -1, 1, 1, 1, 3, 3, 0, 2, 0, 1, 3, 0, 1, 0, 2, 2, -1, 1, 1, 1, 3, 3, 0, 0, 2, 1, 3, 0, 0, 1, 2, 2, -1, 1, 1, 1,
};

// Pairs of a 20-bit cell hash and a row number of p4D. The largest row number is 79, stored as 80.
constexpr int lookupPairs4D[] = {
    0, 3, 1, 2, 2, 3, 5, 2, 6, 1, 7, 1, 8, 3, 9, 2, 10, 3, 13, 2, 16, 3, 18, 3, 22, 1, 23, 1, 24, 3, 26, 3, 33, 2, 37, 2, 38, 1, 39, 1, 41, 2, 45, 2, 54, 1, 55, 1, 56, 0, 57, 0, 58, 0, 59, 0, 60, 0, 61, 0, 62, 0, 63, 0, 256, 3, 258, 3, 264, 3, 266, 3, 272, 3, 274, 3, 280, 3, 282, 3, 2049, 2, 2053, 2, 2057, 2, 2061, 2, 2081, 2, 2085, 2, 2089, 2, 2093, 2, 2304, 9, 2305, 9, 2312, 9, 2313, 9, 16390, 1, 16391, 1, 16406, 1, 16407, 1, 16422, 1, 16423, 1, 16438, 1, 16439, 1, 16642, 8, 16646, 8, 16658, 8, 16662, 8, 18437, 6, 18439, 6, 18469, 6, 18471, 6, 18688, 9, 18689, 9, 18690, 8, 18693, 6, 18694, 8, 18695, 6, 18696, 9, 18697, 9, 18706, 8, 18710, 8, 18725, 6, 18727, 6, 131128, 0, 131129, 0, 131130, 0, 131131, 0, 131132, 0, 131133, 0, 131134, 0, 131135, 0, 131352, 7, 131354, 7, 131384, 7, 131386, 7, 133161, 5, 133165, 5, 133177, 5, 133181, 5, 133376, 9, 133377, 9, 133384, 9, 133385, 9, 133400, 7, 133402, 7, 133417, 5, 133421, 5, 133432, 7, 133433, 5, 133434, 7, 133437, 5, 147510, 4, 147511, 4, 147518, 4, 147519, 4, 147714, 8, 147718, 8, 147730, 8, 147734, 8, 147736, 7, 147738, 7, 147766, 4, 147767, 4, 147768, 7, 147770, 7, 147774, 4, 147775, 4, 149509, 6, 149511, 6, 149541, 6, 149543, 6, 149545, 5, 149549, 5, 149558, 4, 149559, 4, 149561, 5, 149565, 5, 149566, 4, 149567, 4, 149760, 9, 149761, 9, 149762, 8, 149765, 6, 149766, 8, 149767, 6, 149768, 9, 149769, 9, 149778, 8, 149782, 8, 149784, 7, 149786, 7, 149797, 6, 149799, 6, 149801, 5, 149805, 5, 149814, 4, 149815, 4, 149816, 7, 149817, 5, 149818, 7, 149821, 5, 149822, 4, 149823, 4, 149824, 37, 149825, 37, 149826, 36, 149829, 34, 149830, 36, 149831, 34, 149832, 37, 149833, 37, 149842, 36, 149846, 36, 149848, 35, 149850, 35, 149861, 34, 149863, 34, 149865, 33, 149869, 33, 149878, 32, 149879, 32, 149880, 35, 149881, 33, 149882, 35, 149885, 33, 149886, 32, 149887, 32, 150080, 49, 150082, 48, 150088, 49, 150098, 48, 150104, 47, 150106, 47, 151873, 46, 151877, 45, 151881, 46, 151909, 45, 151913, 44, 151917, 44, 152128, 49, 152129, 46, 152136, 49, 152137, 46, 166214, 43, 166215, 42, 166230, 43, 166247, 42, 166262, 41, 166263, 41, 166466, 48, 166470, 43, 166482, 48, 166486, 43, 168261, 45, 168263, 42, 168293, 45, 168295, 42, 168512, 31, 168513, 28, 168514, 31, 168517, 28, 168518, 25, 168519, 25, 280952, 40, 280953, 39, 280954, 40, 280957, 39, 280958, 38, 280959, 38, 281176, 47, 281178, 47, 281208, 40, 281210, 40, 282985, 44, 282989, 44, 283001, 39, 283005, 39, 283208, 30, 283209, 27, 283224, 30, 283241, 27, 283256, 22, 283257, 22, 297334, 41, 297335, 41, 297342, 38, 297343, 38, 297554, 29, 297558, 24, 297562, 29, 297590, 24, 297594, 21, 297598, 21, 299365, 26, 299367, 23, 299373, 26, 299383, 23, 299389, 20, 299391, 20, 299584, 31, 299585, 28, 299586, 31, 299589, 28, 299590, 25, 299591, 25, 299592, 30, 299593, 27, 299602, 29, 299606, 24, 299608, 30, 299610, 29, 299621, 26, 299623, 23, 299625, 27, 299629, 26, 299638, 24, 299639, 23, 299640, 22, 299641, 22, 299642, 21, 299645, 20, 299646, 21, 299647, 20, 299648, 61, 299649, 60, 299650, 61, 299653, 60, 299654, 59, 299655, 59, 299656, 58, 299657, 57, 299666, 55, 299670, 54, 299672, 58, 299674, 55, 299685, 52, 299687, 51, 299689, 57, 299693, 52, 299702, 54, 299703, 51, 299704, 56, 299705, 56, 299706, 53, 299709, 50, 299710, 53, 299711, 50, 299904, 61, 299906, 61, 299912, 58, 299922, 55, 299928, 58, 299930, 55, 301697, 60, 301701, 60, 301705, 57, 301733, 52, 301737, 57, 301741, 52, 301952, 79, 301953, 79, 301960, 76, 301961, 76, 316038, 59, 316039, 59, 316054, 54, 316071, 51, 316086, 54, 316087, 51, 316290, 78, 316294, 78, 316306, 73, 316310, 73, 318085, 77, 318087, 77, 318117, 70, 318119, 70, 318336, 79, 318337, 79, 318338, 78, 318341, 77, 318342, 78, 318343, 77, 430776, 56, 430777, 56, 430778, 53, 430781, 50, 430782, 53, 430783, 50, 431000, 75, 431002, 72, 431032, 75, 431034, 72, 432809, 74, 432813, 69, 432825, 74, 432829, 69, 433032, 76, 433033, 76, 433048, 75, 433065, 74, 433080, 75, 433081, 74, 447158, 71, 447159, 68, 447166, 71, 447167, 68, 447378, 73, 447382, 73, 447386, 72, 447414, 71, 447418, 72, 447422, 71, 449189, 70, 449191, 70, 449197, 69, 449207, 68, 449213, 69, 449215, 68, 449408, 67, 449409, 67, 449410, 66, 449413, 64, 449414, 66, 449415, 64, 449416, 67, 449417, 67, 449426, 66, 449430, 66, 449432, 65, 449434, 65, 449445, 64, 449447, 64, 449449, 63, 449453, 63, 449462, 62, 449463, 62, 449464, 65, 449465, 63, 449466, 65, 449469, 63, 449470, 62, 449471, 62, 449472, 19, 449473, 19, 449474, 18, 449477, 16, 449478, 18, 449479, 16, 449480, 19, 449481, 19, 449490, 18, 449494, 18, 449496, 17, 449498, 17, 449509, 16, 449511, 16, 449513, 15, 449517, 15, 449526, 14, 449527, 14, 449528, 17, 449529, 15, 449530, 17, 449533, 15, 449534, 14, 449535, 14, 449728, 19, 449729, 19, 449730, 18, 449734, 18, 449736, 19, 449737, 19, 449746, 18, 449750, 18, 449752, 17, 449754, 17, 449784, 17, 449786, 17, 451520, 19, 451521, 19, 451525, 16, 451527, 16, 451528, 19, 451529, 19, 451557, 16, 451559, 16, 451561, 15, 451565, 15, 451577, 15, 451581, 15, 451776, 19, 451777, 19, 451784, 19, 451785, 19, 465858, 18, 465861, 16, 465862, 18, 465863, 16, 465874, 18, 465878, 18, 465893, 16, 465895, 16, 465910, 14, 465911, 14, 465918, 14, 465919, 14, 466114, 18, 466118, 18, 466130, 18, 466134, 18, 467909, 16, 467911, 16, 467941, 16, 467943, 16, 468160, 13, 468161, 13, 468162, 13, 468163, 13, 468164, 13, 468165, 13, 468166, 13, 468167, 13, 580568, 17, 580570, 17, 580585, 15, 580589, 15, 580598, 14, 580599, 14, 580600, 17, 580601, 15, 580602, 17, 580605, 15, 580606, 14, 580607, 14, 580824, 17, 580826, 17, 580856, 17, 580858, 17, 582633, 15, 582637, 15, 582649, 15, 582653, 15, 582856, 12, 582857, 12, 582872, 12, 582873, 12, 582888, 12, 582889, 12, 582904, 12, 582905, 12, 596982, 14, 596983, 14, 596990, 14, 596991, 14, 597202, 11, 597206, 11, 597210, 11, 597214, 11, 597234, 11, 597238, 11, 597242, 11, 597246, 11, 599013, 10, 599015, 10, 599021, 10, 599023, 10, 599029, 10, 599031, 10, 599037, 10, 599039, 10, 599232, 13, 599233, 13, 599234, 13, 599235, 13, 599236, 13, 599237, 13, 599238, 13, 599239, 13, 599240, 12, 599241, 12, 599250, 11, 599254, 11, 599256, 12, 599257, 12, 599258, 11, 599262, 11, 599269, 10, 599271, 10, 599272, 12, 599273, 12, 599277, 10, 599279, 10, 599282, 11, 599285, 10, 599286, 11, 599287, 10, 599288, 12, 599289, 12, 599290, 11, 599293, 10, 599294, 11, 599295, 10,
};

using C2 = OpenSimplexNoise::Contribution2;
using C3 = OpenSimplexNoise::Contribution3;
using C4 = OpenSimplexNoise::Contribution4;

// Precomputes what has to be added to the sample's offset from the cell origin to get its offset
// from this vertex. Make2(1, 1, 0) gives dx = -1 - 0.366 = -1.366 and dy = 0 - 0.366 = -0.366: the
// lattice step is undone, and so is the squish it brings along every axis. Next starts null and is
// filled in when the list is linked.
C2 Make2(int multiplier, int xsb, int ysb)
{
    const float m = static_cast<float>(multiplier) * OpenSimplexNoise::SQUISH_2D;
    return C2{static_cast<float>(-xsb) - m, static_cast<float>(-ysb) - m, xsb, ysb, nullptr};
}

// Make3(2, 1, 1, 0) has m = 2/3, so its distances are about -1.667, -1.667 and -0.667. The integer
// offsets are kept beside them because the gradient choice needs the vertex's lattice coordinates.
C3 Make3(int multiplier, int xsb, int ysb, int zsb)
{
    const float m = static_cast<float>(multiplier) * OpenSimplexNoise::SQUISH_3D;
    return C3{static_cast<float>(-xsb) - m, static_cast<float>(-ysb) - m, static_cast<float>(-zsb) - m, xsb, ysb, zsb,
              nullptr};
}

// With four axes, Make4(4, 1, 1, 1, 1) has m of about 1.236 and gives -2.236 on every axis.
C4 Make4(int multiplier, int xsb, int ysb, int zsb, int wsb)
{
    const float m = static_cast<float>(multiplier) * OpenSimplexNoise::SQUISH_4D;
    return C4{static_cast<float>(-xsb) - m, static_cast<float>(-ysb) - m, static_cast<float>(-zsb) - m,
              static_cast<float>(-wsb) - m, xsb, ysb, zsb, wsb, nullptr};
}

// A view of one base table, which lets sets of different lengths sit in one array. It owns
// nothing; the tables it points to have static storage.
struct BaseSet {
    const int* values;
    // Counts integers, not vertices: base2D0 has size 9 but describes 3 vertices.
    std::size_t size;
};

// Takes the length from the array type, so a base table can grow or shrink without a separate
// count to keep in step.
template <std::size_t N>
constexpr BaseSet Set(const int (&values)[N])
{
    return BaseSet{values, N};
}

// Every list lives in one pool whose nodes never move; the lookups point into it.
struct Tables {
    // The Next pointers refer to elements of these same vectors, so nothing may be appended beyond
    // the reserved capacity once linking has begun.
    std::vector<C2> nodes2;
    std::vector<C3> nodes3;
    std::vector<C4> nodes4;
    // The empty initialiser sets every slot to null. Slots that no lookup pair names stay that
    // way, and a null head makes the loop in Evaluate end at once with a sum of 0.
    std::array<const C2*, 64> lookup2D{};
    std::array<const C3*, 2048> lookup3D{};
    // Index + 1 of the list's head in heads4 (0: none), a byte per slot for the 1,048,576 slots.
    std::unique_ptr<uint8_t[]> lookup4D;
    // This vector may grow freely while it is filled, since lookup4D keeps positions in it rather
    // than addresses. One byte per slot makes that table 1 MiB, where eight-byte pointers would
    // need 8 MiB.
    std::vector<const C4*> heads4;

    // Runs three similar passes, one per dimension: append a row's base vertices, append its extra
    // vertices, link them, remember the head, then spread the heads over the hash slots.
    Tables()
    {
        // The order of these arrays matters, because the first number of every p2D, p3D and p4D
        // row indexes them.
        const BaseSet base2D[] = {Set(base2D0), Set(base2D1)};
        const BaseSet base3D[] = {Set(base3D0), Set(base3D1), Set(base3D2)};
        const BaseSet base4D[] = {Set(base4D0), Set(base4D1), Set(base4D2), Set(base4D3)};

        // Sizes first, so the pools are never reallocated while lists are linked.
        std::size_t count2 = 0, count3 = 0, count4 = 0;
        // The counts must match what the loops below append. A 2D row yields 9 / 3 base vertices
        // plus 1 extra, so 4 nodes, and the six rows need 24. The 3D and 4D formulas add 2 and 3
        // for their extra vertices.
        for (std::size_t i = 0; i < std::size(p2D); i += 4)
            count2 += base2D[p2D[i]].size / 3 + 1;
        for (std::size_t i = 0; i < std::size(p3D); i += 9)
            count3 += base3D[p3D[i]].size / 4 + 2;
        for (std::size_t i = 0; i < std::size(p4D); i += 16)
            count4 += base4D[p4D[i]].size / 5 + 3;
        // A reservation that is too small would let push_back move the nodes and leave earlier
        // Next pointers and list heads dangling.
        nodes2.reserve(count2);
        nodes3.reserve(count3);
        nodes4.reserve(count4);

        std::vector<const C2*> heads2;
        // One list per row. The heads are pushed in row order, so the index into heads2 is the row
        // number that the lookup pairs refer to.
        for (std::size_t i = 0; i < std::size(p2D); i += 4) {
            const BaseSet& set = base2D[p2D[i]];
            const std::size_t first = nodes2.size();
            for (std::size_t k = 0; k < set.size; k += 3)
                nodes2.push_back(Make2(set.values[k], set.values[k + 1], set.values[k + 2]));
            nodes2.push_back(Make2(p2D[i + 1], p2D[i + 2], p2D[i + 3]));
            // Links only the nodes added for this row. Stopping one short leaves the last node's
            // Next null, which ends the list and keeps it from running into the next row's nodes.
            for (std::size_t n = first; n + 1 < nodes2.size(); ++n)
                nodes2[n].Next = &nodes2[n + 1];
            heads2.push_back(&nodes2[first]);
        }
        // Copies the pointers out, so heads2 can be discarded when the constructor ends while the
        // nodes live on in the pool.
        for (std::size_t i = 0; i < std::size(lookupPairs2D); i += 2)
            lookup2D[static_cast<std::size_t>(lookupPairs2D[i])] = heads2[static_cast<std::size_t>(lookupPairs2D[i + 1])];

        std::vector<const C3*> heads3;
        // Node order within a list sets the order of the float additions in Evaluate, so
        // rearranging vertices can change the last bits of a result even though the set of
        // vertices is the same.
        for (std::size_t i = 0; i < std::size(p3D); i += 9) {
            const BaseSet& set = base3D[p3D[i]];
            const std::size_t first = nodes3.size();
            for (std::size_t k = 0; k < set.size; k += 4)
                nodes3.push_back(Make3(set.values[k], set.values[k + 1], set.values[k + 2], set.values[k + 3]));
            nodes3.push_back(Make3(p3D[i + 1], p3D[i + 2], p3D[i + 3], p3D[i + 4]));
            nodes3.push_back(Make3(p3D[i + 5], p3D[i + 6], p3D[i + 7], p3D[i + 8]));
            for (std::size_t n = first; n + 1 < nodes3.size(); ++n)
                nodes3[n].Next = &nodes3[n + 1];
            heads3.push_back(&nodes3[first]);
        }
        for (std::size_t i = 0; i < std::size(lookupPairs3D); i += 2)
            lookup3D[static_cast<std::size_t>(lookupPairs3D[i])] = heads3[static_cast<std::size_t>(lookupPairs3D[i + 1])];

        for (std::size_t i = 0; i < std::size(p4D); i += 16) {
            const BaseSet& set = base4D[p4D[i]];
            const std::size_t first = nodes4.size();
            for (std::size_t k = 0; k < set.size; k += 5)
                nodes4.push_back(Make4(set.values[k], set.values[k + 1], set.values[k + 2], set.values[k + 3], set.values[k + 4]));
            // k takes the values 1, 6 and 11, the starts of the three extra vertices after the
            // base set index at position 0.
            for (std::size_t k = 1; k < 16; k += 5)
                nodes4.push_back(Make4(p4D[i + k], p4D[i + k + 1], p4D[i + k + 2], p4D[i + k + 3], p4D[i + k + 4]));
            for (std::size_t n = first; n + 1 < nodes4.size(); ++n)
                nodes4[n].Next = &nodes4[n + 1];
            heads4.push_back(&nodes4[first]);
        }
        // make_unique value-initialises the array, so every slot starts at 0, the mark for a hash
        // without a list.
        lookup4D = std::make_unique<uint8_t[]>(std::size_t{1} << 20);
        // The shift by one keeps list 0 distinct from an empty slot. The first pair, 0 and 3,
        // stores 4, and Evaluate subtracts 1 again to reach heads4[3].
        for (std::size_t i = 0; i < std::size(lookupPairs4D); i += 2)
            lookup4D[static_cast<std::size_t>(lookupPairs4D[i])] = static_cast<uint8_t>(lookupPairs4D[i + 1] + 1);
    }
};

// Built once, on first use, by whichever thread comes first.
const Tables& Shared()
{
    // Initialisation of a local static is synchronised by the language: threads that arrive during
    // construction wait for it to finish. After that the tables are only read, so no lock is
    // needed.
    static const Tables tables;
    return tables;
}

// Constants of the generator s = s * multiplier + increment, taken modulo 2^64. Changing either
// one changes the noise that an existing seed produces.
constexpr uint64_t multiplier = 6364136223846793005ull;
constexpr uint64_t increment = 1442695040888963407ull;

} // namespace

// Delegates to the seeded constructor. The mask clears the top two bits, so the seed is never
// negative. Two instances made at the same clock reading get the same seed and therefore identical
// noise.
OpenSimplexNoise::OpenSimplexNoise()
    : OpenSimplexNoise(static_cast<int64_t>(
          static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::duration<int64_t, std::ratio<1, 10000000>>>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count()) &
          0x3FFFFFFFFFFFFFFFull))
{
}

// Shuffles the values 0 to 255 into perm, so the same seed gives the same noise in every
// dimension.
OpenSimplexNoise::OpenSimplexNoise(int64_t seed)
{
    // Builds the shared lists here if they do not exist yet, so that the cost does not fall on the
    // first Evaluate call.
    Shared();
    std::array<uint8_t, 256> source{};
    for (int i = 0; i < 256; ++i)
        source[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    // The arithmetic is unsigned because the products are meant to wrap; overflow in a signed type
    // would be undefined.
    uint64_t s = static_cast<uint64_t>(seed);
    // Three steps are run and discarded before the first draw. They are part of the mapping from
    // seed to noise, so dropping one would change every result.
    s = s * multiplier + increment;
    s = s * multiplier + increment;
    s = s * multiplier + increment;
    // Goes downwards because entries 0 to i of source are the values not yet used, and the draw
    // below is limited to that range.
    for (int i = 255; i >= 0; --i) {
        s = s * multiplier + increment;
        // The signed view matters: the remainder of a negative value differs from that of the same
        // bits read as unsigned, so removing the cast would change the permutation.
        const auto shifted = static_cast<int64_t>(s + 31);
        auto r = static_cast<int32_t>(shifted % (i + 1));
        // In C++ the remainder takes the sign of the dividend. With i = 255, a shifted value of -5
        // gives -5, and adding 256 moves it to 251, a valid index.
        if (r < 0)
            r += i + 1;
        const auto at = static_cast<std::size_t>(i);
        perm[at] = source[static_cast<std::size_t>(r)];
        // Keeps bits 1 to 3, which gives an even offset from 0 to 14: the start of one of the 8
        // gradient pairs in gradients2D. The three derived arrays store offsets into the gradient
        // tables, not gradient numbers.
        perm2D[at] = static_cast<uint8_t>(perm[at] & 0x0E);
        perm3D[at] = static_cast<uint8_t>((perm[at] % 24) * 3);
        perm4D[at] = static_cast<uint8_t>(perm[at] & 0xFC);
        // Fills the hole left by the drawn value with the last unused one. If r is 10 when i is
        // 255, perm[255] becomes 10 and source[10] becomes 255, so entries 0 to 254 again hold
        // exactly the unused values and none can be drawn twice.
        source[static_cast<std::size_t>(r)] = source[at];
    }
}

// Checks the range itself, so any integer may be passed, whereas Evaluate masks its hash instead.
// The returned node belongs to the shared tables: the caller must not free it, and it stays valid
// until static objects are destroyed.
const OpenSimplexNoise::Contribution2* OpenSimplexNoise::Lookup2D(int32_t hash)
{
    return hash >= 0 && hash < 64 ? Shared().lookup2D[static_cast<std::size_t>(hash)] : nullptr;
}

float OpenSimplexNoise::Evaluate(float x, float y) const
{
    // Skews the plane so that lattice vertices land on integer coordinates. STRETCH_2D and
    // SQUISH_2D undo each other: (1 - 2 * 0.2113) * (1 + 2 * 0.3660) is about 1.
    const float stretch = (x + y) * STRETCH_2D;
    const float xs = x + stretch, ys = y + stretch;
    // The stretched coordinates have to fit an int32_t. A plain cast would round towards zero and
    // put negative points in the wrong cell, so FastFloor steps down: -0.394 becomes -1, not 0.
    const int32_t xsb = FastFloor(xs), ysb = FastFloor(ys);
    // Maps the cell origin back to unskewed space, where distances are measured. For the point
    // (-0.5, 0) the origin is (-1, 0) on the lattice and squish is -0.366, so dx0 = -0.5 + 1.366 =
    // 0.866 and dy0 = 0.366.
    const float squish = static_cast<float>(xsb + ysb) * SQUISH_2D;
    const float dx0 = x - (static_cast<float>(xsb) + squish), dy0 = y - (static_cast<float>(ysb) + squish);
    const float xins = xs - static_cast<float>(xsb), yins = ys - static_cast<float>(ysb);
    const float inSum = xins + yins;
    // Packs comparisons into 6 bits: bit 0 tells whether xins >= yins, bit 1 is the whole part of
    // inSum, and two fields of two bits hold the whole parts of inSum + yins and inSum + xins.
    // With xins = 0.7 and yins = 0.2 the terms are 1, 0, 4 and 16, so the hash is 21, which
    // selects list 2.
    const int32_t hash = static_cast<int32_t>(xins - yins + 1) | static_cast<int32_t>(inSum) << 1 |
                         static_cast<int32_t>(inSum + yins) << 2 | static_cast<int32_t>(inSum + xins) << 4;
    float value = 0;
    // The mask keeps the index inside the table whatever rounding does to the fractions.
    for (const Contribution2* c = Shared().lookup2D[static_cast<std::size_t>(hash & 63)]; c; c = c->Next) {
        const float dx = dx0 + c->dx, dy = dy0 + c->dy;
        // Falls from 2 at the vertex to 0 at a distance of sqrt(2). Vertices farther away are
        // skipped; without the test, the even power below would turn their negative values into
        // positive contributions.
        float attn = 2 - dx * dx - dy * dy;
        if (attn > 0) {
            // The vertex's absolute lattice position picks the gradient, so neighbouring cells
            // that share a vertex agree on it and the noise joins across cell borders. Masking
            // with 0xFF also handles negatives, -1 becoming 255, and makes the pattern repeat
            // every 256 lattice steps.
            const int32_t px = xsb + c->xsb, py = ysb + c->ysb;
            const uint8_t i = perm2D[static_cast<std::size_t>((perm[static_cast<std::size_t>(px & 0xFF)] + py) & 0xFF)];
            const float part = gradients2D[i] * dx + gradients2D[i + 1] * dy;
            // Squared here and again in the next line, giving the fourth power, so a contribution
            // and its slope fade to zero at the edge of its range. At the vertex itself dx and dy
            // are 0, so part, and with it the contribution, is 0.
            attn *= attn;
            value += attn * attn * part;
        }
    }
    return value * NORM_2D;
}

float OpenSimplexNoise::Evaluate(float x, float y, float z) const
{
    // The 3D constants cancel in the same way: (1 - 3/6) * (1 + 3/3) = 1.
    const float stretch = (x + y + z) * STRETCH_3D;
    const float xs = x + stretch, ys = y + stretch, zs = z + stretch;
    const int32_t xsb = FastFloor(xs), ysb = FastFloor(ys), zsb = FastFloor(zs);
    const float squish = static_cast<float>(xsb + ysb + zsb) * SQUISH_3D;
    const float dx0 = x - (static_cast<float>(xsb) + squish), dy0 = y - (static_cast<float>(ysb) + squish),
                dz0 = z - (static_cast<float>(zsb) + squish);
    const float xins = xs - static_cast<float>(xsb), yins = ys - static_cast<float>(ysb), zins = zs - static_cast<float>(zsb);
    const float inSum = xins + yins + zins;
    // Three comparison bits, then four fields of two bits, 11 bits in all. With fractions 0.6, 0.4
    // and 0.2 the comparisons give 7, inSum = 1.2 adds 8, and the sums 1.4, 1.6 and 1.8 add 32,
    // 128 and 512. The total, 687, selects list 14.
    const int32_t hash = static_cast<int32_t>(yins - zins + 1) | static_cast<int32_t>(xins - yins + 1) << 1 |
                         static_cast<int32_t>(xins - zins + 1) << 2 | static_cast<int32_t>(inSum) << 3 |
                         static_cast<int32_t>(inSum + zins) << 5 | static_cast<int32_t>(inSum + yins) << 7 |
                         static_cast<int32_t>(inSum + xins) << 9;
    float value = 0;
    for (const Contribution3* c = Shared().lookup3D[static_cast<std::size_t>(hash & 2047)]; c; c = c->Next) {
        const float dx = dx0 + c->dx, dy = dy0 + c->dy, dz = dz0 + c->dz;
        float attn = 2 - dx * dx - dy * dy - dz * dz;
        if (attn > 0) {
            const int32_t px = xsb + c->xsb, py = ysb + c->ysb, pz = zsb + c->zsb;
            // Folds the coordinates in one at a time, each through another lookup in perm. The
            // last step reads perm3D, which yields the gradient offset directly.
            const uint8_t i = perm3D[static_cast<std::size_t>(
                (perm[static_cast<std::size_t>((perm[static_cast<std::size_t>(px & 0xFF)] + py) & 0xFF)] + pz) & 0xFF)];
            const float part = gradients3D[i] * dx + gradients3D[i + 1] * dy + gradients3D[i + 2] * dz;
            attn *= attn;
            value += attn * attn * part;
        }
    }
    return value * NORM_3D;
}

float OpenSimplexNoise::Evaluate(float x, float y, float z, float w) const
{
    const float stretch = (x + y + z + w) * STRETCH_4D;
    const float xs = x + stretch, ys = y + stretch, zs = z + stretch, ws = w + stretch;
    const int32_t xsb = FastFloor(xs), ysb = FastFloor(ys), zsb = FastFloor(zs), wsb = FastFloor(ws);
    const float squish = static_cast<float>(xsb + ysb + zsb + wsb) * SQUISH_4D;
    const float dx0 = x - (static_cast<float>(xsb) + squish), dy0 = y - (static_cast<float>(ysb) + squish),
                dz0 = z - (static_cast<float>(zsb) + squish), dw0 = w - (static_cast<float>(wsb) + squish);
    const float xins = xs - static_cast<float>(xsb), yins = ys - static_cast<float>(ysb),
                zins = zs - static_cast<float>(zsb), wins = ws - static_cast<float>(wsb);
    const float inSum = xins + yins + zins + wins;
    // Six comparison bits for the axis pairs come first. inSum is below 4 and takes two bits,
    // while the sums that count one axis twice can reach 4 and take three bits each, which
    // explains the shifts 6, 8, 11, 14 and 17 and the total of 20 bits. Field widths and shifts
    // must match the keys in lookupPairs4D.
    const int32_t hash = static_cast<int32_t>(zins - wins + 1) | static_cast<int32_t>(yins - zins + 1) << 1 |
                         static_cast<int32_t>(yins - wins + 1) << 2 | static_cast<int32_t>(xins - yins + 1) << 3 |
                         static_cast<int32_t>(xins - zins + 1) << 4 | static_cast<int32_t>(xins - wins + 1) << 5 |
                         static_cast<int32_t>(inSum) << 6 | static_cast<int32_t>(inSum + wins) << 8 |
                         static_cast<int32_t>(inSum + zins) << 11 | static_cast<int32_t>(inSum + yins) << 14 |
                         static_cast<int32_t>(inSum + xins) << 17;
    const Tables& tables = Shared();
    // At the origin all fractions are 0, so the six comparisons give 1 and the sums give 0. The
    // hash is 63, its slot holds 1, and the walk starts at heads4[0].
    const uint8_t head = tables.lookup4D[static_cast<std::size_t>(hash & 0xFFFFF)];
    float value = 0;
    // A zero byte has to be tested before the subtraction, as head - 1u would otherwise wrap to a
    // huge index.
    for (const Contribution4* c = head ? tables.heads4[head - 1u] : nullptr; c; c = c->Next) {
        const float dx = dx0 + c->dx, dy = dy0 + c->dy, dz = dz0 + c->dz, dw = dw0 + c->dw;
        float attn = 2 - dx * dx - dy * dy - dz * dz - dw * dw;
        if (attn > 0) {
            const int32_t px = xsb + c->xsb, py = ysb + c->ysb, pz = zsb + c->zsb, pw = wsb + c->wsb;
            // a and b are the intermediate results of the chained lookup, covering x with y and
            // then z. Every sum is masked again because a perm value plus a coordinate can leave
            // the range 0 to 255.
            const std::size_t a = static_cast<std::size_t>((perm[static_cast<std::size_t>(px & 0xFF)] + py) & 0xFF);
            const std::size_t b = static_cast<std::size_t>((perm[a] + pz) & 0xFF);
            const uint8_t i = perm4D[static_cast<std::size_t>((perm[b] + pw) & 0xFF)];
            const float part =
                gradients4D[i] * dx + gradients4D[i + 1] * dy + gradients4D[i + 2] * dz + gradients4D[i + 3] * dw;
            attn *= attn;
            value += attn * attn * part;
        }
    }
    // The gradient vectors are not of unit length, so the raw sum is scaled down by a constant
    // specific to the dimension. Changing a gradient table calls for a new NORM value.
    return value * NORM_4D;
}

} // namespace Zividuz::Scene
