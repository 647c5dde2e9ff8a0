#pragma once
// The creature's pull on something it can tear away (an obstacle, a door wing), summed step by
// step while the pull lasts and dropped one step after it stops.
#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects::Components {

class GrabForceTrack {
public:
    using Vector2 = Framework::Vector2;

    // Free in every direction: saturates at 5, takes 0.01 of each pull, tears above 0.05.
    GrabForceTrack();
    // Measured along axisLimit only (a door's opening direction).
    GrabForceTrack(Vector2 axisLimit, float maxInteractionForce, float tearoffForce);

    // Once per step while the creature pulls.
    void TrackForce(Vector2 pull);
    // Once per step after the step's pulls; position is the owner's rest position on the axis.
    void Update(float position);

    float Force() const;
    float ScaledForce() const { return Force() / maxInteractionForce; }
    bool CanTearOff() const;
    Vector2 Force2f() const { return interactionForce; }
    Vector2 GetRelativeForce2f(float position) const;
    Vector2 NormalizeExternalForce(Vector2 v) const { return v * (1.0f / maxInteractionForce); }
    void ResetToScaledForce(Vector2 v);

    float TearoffForce() const { return tearoffForce; }
    float MaxInteractionForce() const { return maxInteractionForce; }
    float InteractionScale() const { return interactionScale; }
    bool IsAxisLimited() const { return isAxisLimited; }

    Vector2 axisLimit;
    Vector2 interactionForce;
    int32_t interactionCooldown = 0;

private:
    float tearoffForce;
    float maxInteractionForce;
    float interactionScale;
    bool isAxisLimited;
};

} // namespace Zividuz::Gameplay::Objects::Components
