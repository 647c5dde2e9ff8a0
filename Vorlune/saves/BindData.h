#pragma once
// The marker on a record member that binds it to a member of the live object, and the helper
// that declares bound members so that their binding order is their declaration order.
#include "saves/LevelObjectSaveMode.h"

#include "Reflection.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zividuz::Saves {

using Scene::LevelObjectSaveMode;

enum class DataBindMode : uint8_t {
    // Copied before the object's own InitializeForLoad.
    PRE_INIT = 0,
    // Copied after it.
    POST_INIT = 1,
};

struct BindData {
    DataBindMode mode = DataBindMode::PRE_INIT;
    // The live object's field or property; empty: the record member's own name.
    std::string targetName;
    // A class-typed member may be copied by cloning it.
    bool clone = false;
    LevelObjectSaveMode saveMode = LevelObjectSaveMode::ANY;
    // Sort key inside one pass; BoundMembers numbers members in declaration order.
    int32_t order = 0;

    // Settings read as a sentence: BindData().PostInit().SaveMode(LevelObjectSaveMode::SAVE_ALL).
    BindData& PostInit()
    {
        mode = DataBindMode::POST_INIT;
        return *this;
    }
    BindData& Target(std::string_view name)
    {
        targetName = std::string(name);
        return *this;
    }
    BindData& Clone()
    {
        clone = true;
        return *this;
    }
    BindData& SaveMode(LevelObjectSaveMode value)
    {
        saveMode = value;
        return *this;
    }
};

// Declares the bound members of record R inside its Describe, in declaration order:
//     Saves::BoundMembers<Data> bound(type);
//     bound.Field("width", &Data::width, BindData().SaveMode(LevelObjectSaveMode::SAVE_ALL));
// Each bound member gets the next order number. A member declared in R before the one bound
// ahead of it fails the description, so the two orders cannot drift apart. A record that
// derives from another record passes the base record's bound-member count as `firstOrder`.
template <class R>
class BoundMembers {
public:
    explicit BoundMembers(Reflection::TypeBuilder<R>& type, int32_t firstOrder = 0) : type(type), order(firstOrder) {}

    template <class C, class M>
    Reflection::MemberBuilder Field(std::string_view name, M C::*field, BindData marker = {})
    {
        const char* at = reinterpret_cast<const char*>(&(probe.*field));
        if (last != nullptr && at <= last)
            throw Reflection::ReflectionError("Bound member " + std::string(name) +
                                              " is declared before the member bound ahead of it");
        last = at;
        marker.order = ++order;
        auto member = type.Field(name, field);
        member.Mark(std::move(marker));
        return member;
    }

    int32_t LastOrder() const { return order; }

private:
    Reflection::TypeBuilder<R>& type;
    R probe{};
    const char* last = nullptr;
    int32_t order;
};

} // namespace Zividuz::Saves
