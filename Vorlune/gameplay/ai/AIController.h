#pragma once
// The common base of every mind (human, biomass, mech, tank, drones, turret): the actor it
// steers and the rule that keeps it awake only near the chamber the camera shows.
#include "engine/input/Controller.h"
#include "engine/math/AABB.h"

#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Gameplay::AI {

template <class T>
class AIController : public Engine::Controller {
public:
    // Steps a mind stays awake after its actor left the current chamber.
    static constexpr int32_t activeFrames = 240;

    // `chamber` is the camera's current chamber box, null without one (counts as outside).
    void UpdateActiveState(const Engine::AABB* chamber, Framework::Vector2 position)
    {
        isInChamber = chamber && chamber->Contains(position);
        UpdateActiveState();
    }
    void UpdateActiveState(const Engine::AABB* chamber, const Engine::AABB& box)
    {
        isInChamber = chamber && chamber->Overlaps(box);
        UpdateActiveState();
    }
    // A refill is not spent in the step that made it, so the window after leaving is the whole
    // 240 steps.
    void UpdateActiveState()
    {
        if (isInChamber) {
            visibilityFrames = activeFrames;
            isActive = true;
        } else if (visibilityFrames > 0) {
            --visibilityFrames;
            isActive = true;
        } else {
            isActive = false;
        }
    }

    T* controllee = nullptr;
    int32_t visibilityFrames = 0;
    bool isActive = false;
    bool isInChamber = false;
};

} // namespace Zividuz::Gameplay::AI
