#pragma once
#include <typeindex>

namespace Zividuz::Engine {

class GameObject;

// What every kind of handle offers: the type it refers to and the object, or null when the
// handle no longer holds (or never held) a live object.
class IHandle {
public:
    virtual std::type_index ValueType() const = 0;
    virtual GameObject* BaseValue() const = 0;

protected:
    IHandle() = default;
    IHandle(const IHandle&) = default;
    IHandle& operator=(const IHandle&) = default;
    ~IHandle() = default;
};

} // namespace Zividuz::Engine
