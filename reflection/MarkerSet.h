#pragma once
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace Reflection {

// Markers attached to a type, a member or an enumeration member. A marker is any class;
// one without data is a plain flag (JsonIgnore), one with data carries it (Find).
class MarkerSet {
public:
    template <class M>
    void Add(M marker)
    {
        for (auto& entry : entries)
            if (entry.first == std::type_index(typeid(M))) {
                entry.second = std::make_shared<const M>(std::move(marker));
                return;
            }
        entries.emplace_back(std::type_index(typeid(M)), std::make_shared<const M>(std::move(marker)));
    }

    template <class M>
    bool Has() const
    {
        return Find<M>() != nullptr;
    }

    template <class M>
    const M* Find() const
    {
        for (const auto& entry : entries)
            if (entry.first == std::type_index(typeid(M)))
                return static_cast<const M*>(entry.second.get());
        return nullptr;
    }

    bool Empty() const { return entries.empty(); }

private:
    std::vector<std::pair<std::type_index, std::shared_ptr<const void>>> entries;
};

} // namespace Reflection
