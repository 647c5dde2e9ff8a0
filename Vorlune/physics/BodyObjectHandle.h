#pragma once
#include <typeindex>

#include "engine/objects/Handle.h"
#include "engine/objects/IHandle.h"

namespace Zividuz::Physics {

class Body;

// A body together with the gameplay object that owns it. Both read as none once the owner is
// gone or recycled, so a body that went back to a pool with its owner is never reached through
// an old handle.
class BodyObjectHandle final : public Engine::IHandle {
public:
    BodyObjectHandle() = default;
    // None unless the body and its owner are both present.
    explicit BodyObjectHandle(Physics::Body* body);
    static BodyObjectHandle Null() { return {}; }

    Engine::GameObject* Object() const { return bodyObject.Value(); }
    Engine::GameObject* BaseValue() const override { return bodyObject.BaseValue(); }
    Physics::Body* Body() const { return bodyObject.IsValid() ? body : nullptr; }
    std::type_index ValueType() const override { return typeid(Engine::GameObject); }

    bool Equals(const BodyObjectHandle& other) const { return bodyObject.Equals(other.bodyObject) && body == other.body; }
    bool Equals(const Engine::Handle<>& other) const { return bodyObject.Equals(other); }
    bool operator==(const BodyObjectHandle& other) const { return Equals(other); }

    Engine::Handle<> bodyObject;
    Physics::Body* body = nullptr;
};

} // namespace Zividuz::Physics
