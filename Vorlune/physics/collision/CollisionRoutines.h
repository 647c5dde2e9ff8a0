#pragma once
#include <vector>

#include "Vector2.h"
#include "engine/math/AABB.h"
#include "physics/collision/StaticWallCollider.h"
#include "physics/collision/WallCollision.h"

namespace Zividuz::Physics {

class Body;
class PhysicalPoint;

namespace Bodies {
class PlatformerBody;
class SegmentBody;
class SinglePointBody;
class WaterBody;
} // namespace Bodies

// The contact rules of the collision pass (reached as Body::CollisionRoutines). A pair routine
// finds the points at the current sub-step, corrects penetration through the two end-of-step
// positions it is given (never the sub-step positions), changes velocities in place and returns
// true when the pair touches. Only dynamic bodies are ever changed: the points of static ones
// stay with the main thread.
class CollisionRoutines {
public:
    using Vector2 = Framework::Vector2;
    using PlatformerBody = Bodies::PlatformerBody;
    using SegmentBody = Bodies::SegmentBody;
    using SinglePointBody = Bodies::SinglePointBody;
    using WaterBody = Bodies::WaterBody;

    // Picks the routine from a's kind code A ORed with b's kind code B. A body whose type is not
    // the kind its code names touches nothing.
    static bool ProcessCollision(Body& a, Body& b, Vector2& outputPositionA, Vector2& outputPositionB);
    // The wall pass of the body's kind; water and segment bodies ignore walls.
    static bool ProcessWallCollision(Body& a, const std::vector<StaticWallCollider>& walls,
                                     std::vector<WallCollision>& wallCollisions,
                                     std::vector<WallCollision>& tmpWallCollisions);

    static bool SphereCollision(SinglePointBody& sphereA, SinglePointBody& sphereB, Vector2& outputPositionA,
                                Vector2& outputPositionB);
    static bool PlatformerCollision(PlatformerBody& platformerA, PlatformerBody& platformerB,
                                    Vector2& outputPositionA, Vector2& outputPositionB);
    // outputPositionA belongs to the platformer, outputPositionB to the circle.
    static bool PlatformerSphereCollision(PlatformerBody& platformer, SinglePointBody& sphere,
                                          Vector2& outputPositionA, Vector2& outputPositionB);
    static bool SegmentSphereCollision(SegmentBody& segment, SinglePointBody& sphere, Vector2& outputPositionB);
    static bool SegmentPlatformerCollision(SegmentBody& segment, PlatformerBody& platformer, Vector2& outputPositionB);
    // The other body as a circle of the given radius on its point; the segment never moves.
    static bool SegmentBodyCollisionCore(SegmentBody& segment, Vector2& outputPositionB, float radius,
                                         float restitution, PhysicalPoint& point, bool isDynamic);
    static bool WaterCollision(SinglePointBody& a, WaterBody& b, Vector2& outputPositionA);
    static bool WaterCollision(PlatformerBody& a, WaterBody& b, Vector2& outputPositionA);
    // Buoyancy, drag, wave force, submergence and the entry splash of a body in water.
    static void ComputeHydroForces(Body& a, WaterBody& b, const Engine::AABB& submergedPart, Vector2 wave);

    // The push that separates two bodies sharing a centre: a fixed direction per pair of list places.
    static Vector2 CoincidentPush(std::int32_t dynamicIndexA, std::int32_t dynamicIndexB);
    // Gives the dynamic ones of two bodies sharing a centre that push as velocity, a forward, b back.
    static void PushCoincidentApart(Body& a, Body& b);
};

} // namespace Zividuz::Physics
