#pragma once
// Ready comparison objects for the value lists and sorted containers. Compare returns a
// negative number, zero or a positive number; operator() is the matching "less than".
#include "engine/display/DisplayResolution.h"
#include "engine/input/combinations/KeyCombinationValue.h"

#include <string>

namespace Zividuz::Engine {

template <class T>
class IComparer {
public:
    virtual ~IComparer() = default;
    virtual int Compare(const T& x, const T& y) const = 0;
    bool operator()(const T& x, const T& y) const { return Compare(x, y) < 0; }
};

// Total order: NaN below every number and equal to NaN.
class DefaultFloatComparer final : public IComparer<float> {
public:
    int Compare(const float& x, const float& y) const override;
};

class DefaultDoubleComparer final : public IComparer<double> {
public:
    int Compare(const double& x, const double& y) const override;
};

class DefaultIntComparer final : public IComparer<int32_t> {
public:
    int Compare(const int32_t& x, const int32_t& y) const override { return x < y ? -1 : (x > y ? 1 : 0); }
};

class DefaultBoolComparer final : public IComparer<bool> {
public:
    int Compare(const bool& x, const bool& y) const override { return x == y ? 0 : (x ? 1 : -1); }
};

// Culture-style, case-sensitive order of the invariant culture the engine runs under: letters
// compare without regard to case first, then lower case before upper case, then by code.
class DefaultStringComparer final : public IComparer<std::string> {
public:
    int Compare(const std::string& x, const std::string& y) const override;
};

// The desktop size (0, 0) sorts last.
class DefaultDisplayResolutionComparer final : public IComparer<DisplayResolution> {
public:
    int Compare(const DisplayResolution& x, const DisplayResolution& y) const override { return x.CompareTo(y); }
};

// By key count, then by the first differing key code.
class DefaultKeyCombinationValueComparer final : public IComparer<KeyCombinationValue> {
public:
    int Compare(const KeyCombinationValue& x, const KeyCombinationValue& y) const override;
};

class Comparers {
public:
    static const DefaultFloatComparer floatComparer;
    static const DefaultDoubleComparer doubleComparer;
    static const DefaultIntComparer intComparer;
    static const DefaultBoolComparer boolComparer;
    static const DefaultStringComparer stringComparer;
    static const DefaultDisplayResolutionComparer displayResolutionComparer;
    static const DefaultKeyCombinationValueComparer keyCombinationValueComparer;
};

} // namespace Zividuz::Engine
