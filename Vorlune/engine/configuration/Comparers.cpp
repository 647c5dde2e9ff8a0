/*
 * Implements the comparisons too long for the header and defines the shared comparer objects that
 * lists and containers refer to. The comparers hold no state, so one const instance of each serves
 * all users.
 */
#include "engine/configuration/Comparers.h"

#include "engine/math/SortOrder.h"

#include <algorithm>

namespace Zividuz::Engine {

const DefaultFloatComparer Comparers::floatComparer;
const DefaultDoubleComparer Comparers::doubleComparer;
const DefaultIntComparer Comparers::intComparer;
const DefaultBoolComparer Comparers::boolComparer;
const DefaultStringComparer Comparers::stringComparer;
const DefaultDisplayResolutionComparer Comparers::displayResolutionComparer;
const DefaultKeyCombinationValueComparer Comparers::keyCombinationValueComparer;

// Plain < and > would make NaN look equal to every number, which breaks the strict order that
// sorted containers need.
int DefaultFloatComparer::Compare(const float& x, const float& y) const { return CompareOwnOrder(x, y); }
int DefaultDoubleComparer::Compare(const double& x, const double& y) const { return CompareOwnOrder(x, y); }

namespace {

// Bytes outside A to Z pass unchanged, so non-ASCII text is ordered by its byte values.
unsigned char FoldCase(unsigned char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }

} // namespace

// Case counts only as the last tie-break: "Apple" comes before "banana", "A" before "ab" by
// length, and "apple" before "Apple".
int DefaultStringComparer::Compare(const std::string& x, const std::string& y) const
{
    const size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char a = FoldCase(static_cast<unsigned char>(x[i]));
        const unsigned char b = FoldCase(static_cast<unsigned char>(y[i]));
        if (a != b)
            return a < b ? -1 : 1;
    }
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    // Equal but for case: the first case difference decides, lower case first.
    for (size_t i = 0; i < n; ++i) {
        const bool a = IsUpper(static_cast<unsigned char>(x[i]));
        const bool b = IsUpper(static_cast<unsigned char>(y[i]));
        if (a != b)
            return a ? 1 : -1;
    }
    return 0;
}

int DefaultKeyCombinationValueComparer::Compare(const KeyCombinationValue& x, const KeyCombinationValue& y) const
{
    // Differences wrap like the signed 32-bit arithmetic they stand for.
    const auto difference = [](int32_t a, int32_t b) {
        // Unsigned subtraction is defined when it wraps, whereas signed overflow is not.
        return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
    };
    // One key sorts before two, whatever the key codes are: 1 - 2 = -1.
    if (x.count != y.count)
        return static_cast<int>(x.count) - static_cast<int>(y.count);
    if (x.key0 != y.key0)
        return difference(static_cast<int32_t>(x.key0), static_cast<int32_t>(y.key0));
    if (x.key1 != y.key1)
        return difference(static_cast<int32_t>(x.key1), static_cast<int32_t>(y.key1));
    return 0;
}

} // namespace Zividuz::Engine
