/*
 * Fills the handle's two fields together or not at all; a body without userData leaves both at
 * their defaults.
 */
#include "physics/BodyObjectHandle.h"

#include "physics/Body.h"

namespace Zividuz::Physics {

BodyObjectHandle::BodyObjectHandle(Physics::Body* b)
{
    if (b && b->userData) {
        bodyObject = Engine::Handle<>(b->userData);
        body = b;
    }
}

} // namespace Zividuz::Physics
