#pragma once
#include "Member.h"
#include "Method.h"
#include "Type.h"
#include "Value.h"

namespace Reflection {

// The function and bound object of a member that holds a callable: calling `function` on
// `target.Object()` calls what the member holds. Empty (no function) when the member holds
// nothing or a value whose type is no callable.
struct BoundCall {
    const Method* function = nullptr;
    Value target;

    explicit operator bool() const { return function != nullptr; }

    static BoundCall Of(const Member& member, const void* object)
    {
        BoundCall call;
        Value held = member.Get(object);
        if (!held.IsObject() || held.GetType()->CallMethod() == nullptr)
            return call;
        call.function = held.GetType()->CallMethod();
        call.target = std::move(held);
        return call;
    }
};

} // namespace Reflection
