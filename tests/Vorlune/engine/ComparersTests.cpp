/*
 * Pins down the orders that the comparers give, as both sign and, for key combinations, exact
 * value. Several of them are also handed to std::sort, which needs a consistent order even for
 * awkward values such as NaN or the desktop resolution. The last test covers the ready-made
 * ascending and descending functions.
 */
#include "engine/configuration/Comparers.h"
#include "engine/math/SortOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace Zividuz::Engine;

TEST(Comparers, NumbersAndFlags)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(Comparers::floatComparer.Compare(1.0f, 2.0f), -1);
    EXPECT_EQ(Comparers::floatComparer.Compare(2.0f, 1.0f), 1);
    EXPECT_EQ(Comparers::floatComparer.Compare(-0.0f, 0.0f), 0);
    // NaN sorts below even negative infinity and equals itself, so floats containing it still have
    // one consistent order.
    EXPECT_EQ(Comparers::floatComparer.Compare(nan, -std::numeric_limits<float>::infinity()), -1);
    EXPECT_EQ(Comparers::floatComparer.Compare(1.0f, nan), 1);
    EXPECT_EQ(Comparers::floatComparer.Compare(nan, nan), 0);
    EXPECT_EQ(Comparers::doubleComparer.Compare(std::nan(""), 0.0), -1);
    EXPECT_EQ(Comparers::intComparer.Compare(-5, 3), -1);
    // The extreme values rule out comparing by subtraction, which would overflow here.
    EXPECT_EQ(Comparers::intComparer.Compare(std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()), 1);
    EXPECT_EQ(Comparers::boolComparer.Compare(false, true), -1);
    EXPECT_EQ(Comparers::boolComparer.Compare(true, false), 1);
    EXPECT_EQ(Comparers::boolComparer.Compare(true, true), 0);
}

TEST(Comparers, StringsIgnoreCaseFirstThenPutLowerCaseFirst)
{
    std::vector<std::string> words = {"banana", "Apple", "apple", "Banana", "ab", "a"};
    // The comparer is passed as the predicate itself, so it works as a less-than test as well as
    // through Compare.
    std::sort(words.begin(), words.end(), Comparers::stringComparer);
    // Case matters only between words that are otherwise equal: "apple" comes before "Apple", the
    // reverse of their byte order.
    EXPECT_EQ(words, (std::vector<std::string>{"a", "ab", "apple", "Apple", "banana", "Banana"}));
    EXPECT_EQ(Comparers::stringComparer.Compare("same", "same"), 0);
}

TEST(Comparers, DesktopResolutionSortsLast)
{
    std::vector<DisplayResolution> sizes = {{0, 0}, {2560, 1440}, {1920, 1200}, {7680, 4320}, {1920, 1080}};
    std::sort(sizes.begin(), sizes.end(), Comparers::displayResolutionComparer);
    EXPECT_EQ(sizes, (std::vector<DisplayResolution>{{1920, 1080}, {1920, 1200}, {2560, 1440}, {7680, 4320}, {0, 0}}));
    // The key packs 16 bits each, so only the largest possible size ties with the desktop.
    EXPECT_EQ(Comparers::displayResolutionComparer.Compare({65535, 65535}, DisplayResolution::desktop), 0);
    // The width fills the upper 16 bits, so it decides first, and the height separates 1920 × 1080
    // from 1920 × 1200.
    EXPECT_EQ(DisplayResolution({1920, 1080}).SortKey(), (1920u << 16) + 1080u);
    EXPECT_EQ(DisplayResolution::desktop.SortKey(), 0xFFFFFFFFu);
}

TEST(Comparers, KeyCombinationsByCountThenKeys)
{
    const auto& c = Comparers::keyCombinationValueComparer;
    const auto K = [](uint32_t key0, uint32_t key1, uint8_t count) {
        KeyCombinationValue v;
        v.key0 = static_cast<GameKeyCode>(key0);
        v.key1 = static_cast<GameKeyCode>(key1);
        v.count = count;
        return v;
    };
    // The count outranks the keys, and a difference there gives plain 1 or -1.
    EXPECT_EQ(c.Compare(K(70, 0, 2), K(10, 0, 1)), 1);
    EXPECT_EQ(c.Compare(K(10, 0, 1), K(70, 0, 2)), -1);
    // With equal counts the result is the difference of the first keys that differ, 5 - 9 = -4, so
    // callers should test the sign and not for -1.
    EXPECT_EQ(c.Compare(K(5, 1, 2), K(9, 0, 2)), -4);
    EXPECT_EQ(c.Compare(K(5, 12, 2), K(5, 2, 2)), 10);
    EXPECT_EQ(c.Compare(K(5, 12, 2), K(5, 12, 2)), 0);
}

TEST(SortOrder, AscendingAndDescending)
{
    std::vector<int> values = {3, 1, 2};
    // The order functions return a three-way number, and comparing it with 0 turns it into the
    // predicate std::sort expects.
    std::sort(values.begin(), values.end(), [](int a, int b) { return SortOrder<int>::ascending(a, b) < 0; });
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3}));
    std::sort(values.begin(), values.end(), [](int a, int b) { return SortOrder<int>::descending(a, b) < 0; });
    EXPECT_EQ(values, (std::vector<int>{3, 2, 1}));
    // {0, 0} stands for the desktop and ranks as the largest, so it comes first in descending
    // order.
    EXPECT_EQ(SortOrder<DisplayResolution>::descending({0, 0}, {800, 600}), -1);
}
