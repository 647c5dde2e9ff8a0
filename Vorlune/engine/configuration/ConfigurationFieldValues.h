/*
 * Puts one interface over sets of selectable values, so that a caller can match a plain value to
 * an entry and then walk to its neighbours without knowing how the set is stored. Entries carry
 * their own position, and stepping reads that position rather than searching again. A list is
 * filled with AddToken calls and closed with one Done, whose sorting and numbering the lookups and
 * steps depend on. The pad variant keeps parallel lists and forwards each query to the one for the
 * vendor reported at that moment.
 */
#pragma once
// The values an options row steps through, each with the token of its label: an integer range,
// a sorted list, and a list per pad family whose labels follow the pad in use.
#include "engine/configuration/Comparers.h"
#include "engine/errors/EngineException.h"
#include "graphics/glyphs/ControllerVendorCode.h"
#include "engine/input/GameInput.h"
#include "engine/localization/LocToken.h"
#include "engine/localization/LocalizationTokens.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Engine {

// Match, First and Last return references into the set's own storage, so a caller that keeps an
// entry beyond the life of the set needs a copy. Next and Previous copy the entry into their
// second argument.
template <class T>
class ConfigurationFieldValues {
public:
    struct Value {
        int32_t index = -1; // -1: a probe, not an entry of a set
        T value{};
        LocToken token;

        Value() = default;
        // Leaves the index at -1. Stepping forward from such a probe gives entry 0 of a filled
        // set; stepping back gives the probe itself and false.
        explicit Value(T value) : value(std::move(value)) {}
        Value(int32_t index, T value, LocToken token) : index(index), value(std::move(value)), token(std::move(token)) {}
    };

    virtual ~ConfigurationFieldValues() = default;
    virtual bool NeedsUpdate() const { return false; }
    virtual const Value& Match(const T& value) const = 0;
    // False, with the same entry, at the end of the set.
    virtual bool Next(const Value& entry, Value& next) const = 0;
    virtual bool Previous(const Value& entry, Value& previous) const = 0;
    virtual const Value& First() const = 0;
    virtual const Value& Last() const = 0;

protected:
    // The stored index decides, not the value.
    static bool Step(const std::vector<Value>& values, const Value& entry, int32_t by, Value& result)
    {
        // Signed, so that an empty set makes count - 1 equal to -1 and even a probe counts as
        // being at the end.
        const auto count = static_cast<int64_t>(values.size());
        const bool atEnd = by > 0 ? entry.index >= count - 1 : entry.index < 1;
        const int64_t target = static_cast<int64_t>(entry.index) + by;
        // The second test covers an index from beyond this set: stepping back from index 9 in a
        // set of 3 aims at 8, which must not be read.
        if (atEnd || target >= count) {
            result = entry;
            return false;
        }
        result = values[static_cast<size_t>(target)];
        return true;
    }
    static const Value& Front(const std::vector<Value>& values)
    {
        // Calling front() on an empty vector is undefined behaviour, so an empty set is reported
        // as an exception.
        if (values.empty())
            throw EngineException("The value list is empty.");
        return values.front();
    }
    static const Value& Back(const std::vector<Value>& values)
    {
        if (values.empty())
            throw EngineException("The value list is empty.");
        return values.back();
    }
};

// Holds at least one entry once constructed, because the constructor rejects a maximum below the
// minimum; First and Last therefore always have something to return.
class ConfigurationFieldRange final : public ConfigurationFieldValues<int32_t> {
public:
    // (max − min) / step + 1 entries, labelled with their numbers.
    ConfigurationFieldRange(int32_t min, int32_t max, int32_t step);

    const Value& Match(const int32_t& value) const override;
    bool Next(const Value& entry, Value& next) const override { return Step(values, entry, 1, next); }
    bool Previous(const Value& entry, Value& previous) const override { return Step(values, entry, -1, previous); }
    const Value& First() const override { return Front(values); }
    const Value& Last() const override { return Back(values); }
    size_t Count() const { return values.size(); }

private:
    int32_t min;
    int32_t step;
    std::vector<Value> values;
};

// Keeps the entries in a vector for ordered access and the same values in a map that detects
// duplicates. The comparer defines both order and equality, so two values it ranks as equal cannot
// both be added.
template <class T>
class ConfigurationFieldValueList final : public ConfigurationFieldValues<T> {
public:
    using Value = typename ConfigurationFieldValues<T>::Value;

    // The comparer outlives the list.
    explicit ConfigurationFieldValueList(const IComparer<T>& comparer) : comparer(&comparer) {}

    ConfigurationFieldValueList& AddToken(const T& value, const LocToken& token)
    {
        // The map is tried first, so a rejected duplicate leaves the entries unchanged.
        if (!tokens.emplace(value, token).second)
            throw EngineException("The value of \"" + token.token + "\" is already in the list.");
        // This index is only the position of insertion; Done replaces it.
        valueNodes.emplace_back(static_cast<int32_t>(valueNodes.size()), value, token);
        return *this;
    }
    ConfigurationFieldValueList& AddToken(const T& value, std::string_view text)
    {
        return AddToken(value, LocToken::CreateLiteral(text));
    }
    // Sorts the entries and numbers them in that order; building ends here.
    ConfigurationFieldValueList& Done()
    {
        std::stable_sort(valueNodes.begin(), valueNodes.end(),
                         [this](const Value& a, const Value& b) { return comparer->Compare(a.value, b.value) < 0; });
        // Steps follow the stored index, so it has to be renewed after sorting. Values added as
        // 30, 10, 20 under an ascending comparer end as 10, 20, 30 with indexes 0, 1, 2.
        for (size_t i = 0; i < valueNodes.size(); ++i)
            valueNodes[i].index = static_cast<int32_t>(i);
        return *this;
    }

    // The entry of the value, else the first greater one, else the last.
    const Value& Match(const T& value) const override
    {
        // The binary search needs the order made by Done. With 10, 20, 30, a value of 15 gives 20
        // and 40 gives 30, whereas the integer range rounds down between entries. An empty list
        // throws through Back.
        const auto it = std::lower_bound(valueNodes.begin(), valueNodes.end(), value,
                                         [this](const Value& a, const T& v) { return comparer->Compare(a.value, v) < 0; });
        return it == valueNodes.end() ? this->Back(valueNodes) : *it;
    }
    bool Next(const Value& entry, Value& next) const override { return this->Step(valueNodes, entry, 1, next); }
    bool Previous(const Value& entry, Value& previous) const override
    {
        return this->Step(valueNodes, entry, -1, previous);
    }
    const Value& First() const override { return this->Front(valueNodes); }
    const Value& Last() const override { return this->Back(valueNodes); }
    const std::vector<Value>& Entries() const { return valueNodes; }

private:
    struct Less {
        const IComparer<T>* comparer;
        bool operator()(const T& a, const T& b) const { return comparer->Compare(a, b) < 0; }
    };

    // Declared before the map because the map's ordering object is initialised from this pointer.
    const IComparer<T>* comparer;
    std::vector<Value> valueNodes;
    std::map<T, LocToken, Less> tokens{Less{comparer}};
};

// The lists receive the same values in the same calls and share one comparer, so after Done an
// index stands for the same value in each of them. An entry fetched under one vendor can still be
// stepped after the pad changes; just the label differs.
template <class T>
class GamepadConfigurationFieldValueList final : public ConfigurationFieldValues<T> {
public:
    using Value = typename ConfigurationFieldValues<T>::Value;
    // The position of a suffix is the numeric vendor code it belongs to, since the same number
    // selects the list. Reordering one without the other would show the wrong labels.
    static constexpr std::array<std::string_view, 5> suffixes{"_xbox", "_ps", "_nintendo", "_nswitch", "_nspro"};

    GamepadConfigurationFieldValueList(const GameInput& input, const IComparer<T>& comparer)
        : input(input), valueLists{ConfigurationFieldValueList<T>(comparer), ConfigurationFieldValueList<T>(comparer),
                                   ConfigurationFieldValueList<T>(comparer), ConfigurationFieldValueList<T>(comparer),
                                   ConfigurationFieldValueList<T>(comparer)}
    {
    }

    // One entry per family, labelled with the prefix and the family's suffix.
    GamepadConfigurationFieldValueList& AddToken(const T& value, std::string_view prefix)
    {
        for (size_t i = 0; i < valueLists.size(); ++i) {
            std::string name(prefix);
            name += suffixes[i];
            valueLists[i].AddToken(value, LocToken(LocalizationTokens::TokenToIndex(name), name));
        }
        return *this;
    }
    GamepadConfigurationFieldValueList& Done()
    {
        for (auto& list : valueLists)
            list.Done();
        return *this;
    }

    ControllerVendorCode GetCurrentVendor() const
    {
        // A negative code selects no list, so it is read as XBOX.
        const ControllerVendorCode vendor = input.GamepadVendor();
        return static_cast<int32_t>(vendor) < 0 ? ControllerVendorCode::XBOX : vendor;
    }
    bool NeedsUpdate() const override { return static_cast<int32_t>(input.GamepadVendor()) != upToDateForVendor; }
    const Value& Match(const T& value) const override { return Current().Match(value); }
    bool Next(const Value& entry, Value& next) const override { return Current().Next(entry, next); }
    bool Previous(const Value& entry, Value& previous) const override { return Current().Previous(entry, previous); }
    const Value& First() const override { return Current().First(); }
    const Value& Last() const override { return Current().Last(); }
    // Uses the code directly as an index, so it has to be from 0 to 4; the fallbacks of
    // GetCurrentVendor and Current do not apply here.
    const ConfigurationFieldValueList<T>& ListFor(ControllerVendorCode vendor) const
    {
        return valueLists[static_cast<size_t>(vendor)];
    }

private:
    const ConfigurationFieldValueList<T>& Current() const
    {
        // The vendor is asked anew for each query, so a change of pad shows in the next lookup
        // without rebuilding the lists.
        const auto vendor = static_cast<size_t>(GetCurrentVendor());
        // A family the table does not know reads as the first.
        return valueLists[vendor < valueLists.size() ? vendor : 0];
    }

    // Held by reference, so the input object has to outlive this set.
    const GameInput& input;
    int32_t upToDateForVendor = -1;
    std::array<ConfigurationFieldValueList<T>, 5> valueLists;
};

} // namespace Zividuz::Engine
