#pragma once
#include <cstdint>

namespace Zividuz::Physics {

// A change made on the main thread while the collision thread works, to a body or point the
// thread may read: the world keeps it and replays it, in order, once the thread is done.
enum class HeldChange : std::uint8_t {
    PointPosition,
    PointOldPosition,
    PointVelocity,
    PointForce,
    PointAddForce,
    PointTeleport,
    PointMove,
    BodyDynamic,
    BodyAddToDynamicList,
    BodyActivate,
    BodyDeactivate,
    BodyUpdateAABB,
    // Changes of one body kind, replayed by the kind itself.
    KindChange0,
    KindChange1,
};

} // namespace Zividuz::Physics
