/*
 * Holds a set of names that can be filled at construction or later and asked for membership. Each
 * constructor that takes names goes through Add, which copies them, so the caller's text need not
 * outlive the set.
 */
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_set>

namespace Zividuz::Scripting {

// The symbols an "ifdef" directive tests; names are compared exactly.
class GraphSymbols {
public:
    GraphSymbols() = default;
    GraphSymbols(std::initializer_list<std::string_view> names)
    {
        for (std::string_view name : names)
            Add(name);
    }
    template <class Range>
    explicit GraphSymbols(const Range& names)
    {
        for (const auto& name : names)
            Add(name);
    }

    // Adding a name twice leaves a single entry.
    void Add(std::string_view name) { symbols.emplace(name); }
    // The set is keyed by std::string, so the view is copied into a temporary for the lookup.
    bool Contains(std::string_view name) const { return symbols.find(std::string(name)) != symbols.end(); }

private:
    std::unordered_set<std::string> symbols;
};

} // namespace Zividuz::Scripting
