#pragma once
#include <cstdint>

namespace Zividuz::Physics {

class PhysicsSystem;
class IPhysicsDebugDraw;

// A joint between points, stepped once per step by the world, in list order, before the bodies
// integrate. A constraint joins the world's list as it is made.
class Constraint {
public:
    explicit Constraint(PhysicsSystem* system);
    virtual ~Constraint();
    Constraint(const Constraint&) = delete;
    Constraint& operator=(const Constraint&) = delete;

    std::int32_t dynamicIndex = -1;
    PhysicsSystem* parentSystem;

    virtual void Update() = 0;
    virtual void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) = 0;

    std::int32_t DynamicIndex() const { return dynamicIndex; }
    void Activate();
    // Leaves the world's list at once, or at the start of the next step while the world is
    // inside its step or its collision thread works.
    void Deactivate();
    void RemoveReferences() { Deactivate(); }
    void RemoveFromDynamic(Constraint* last);
};

} // namespace Zividuz::Physics
