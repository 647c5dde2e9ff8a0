/*
 * Ties a joint's listing in its physics system to its lifetime, and does nothing when there is no
 * system.
 */
#include "physics/joints/Constraint.h"

#include "physics/PhysicsSystem.h"

namespace Zividuz::Physics {

Constraint::Constraint(PhysicsSystem* system) : parentSystem(system)
{
    if (parentSystem) {
        // The derived joint is not built yet, so neither call may lead to Update or DrawDebug.
        parentSystem->RegisterConstraint(*this);
        parentSystem->AddConstraint(*this, dynamicIndex);
    }
}

Constraint::~Constraint()
{
    if (parentSystem)
        parentSystem->ForgetConstraint(*this);
}

void Constraint::Activate()
{
    if (parentSystem)
        parentSystem->AddConstraint(*this, dynamicIndex);
}

void Constraint::Deactivate()
{
    if (!parentSystem)
        return;
    if (parentSystem->IsInsideLoop() || parentSystem->IsInsideThread())
        parentSystem->DelayRemoveConstraint(*this);
    else
        parentSystem->RemoveConstraint(*this);
}

void Constraint::RemoveFromDynamic(Constraint* last)
{
    if (dynamicIndex == -1)
        return;
    // The list's last entry takes the freed slot: removing index 2 gives last index 2. If last is
    // this joint, the next line still clears it.
    if (last)
        last->dynamicIndex = dynamicIndex;
    dynamicIndex = -1;
}

} // namespace Zividuz::Physics
