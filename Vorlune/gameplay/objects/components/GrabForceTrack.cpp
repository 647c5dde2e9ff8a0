/*
 * Sums the creature's pull into one force vector and caps it, either along a fixed axis or by
 * length. Pulls of a step go in through TrackForce, then Update limits the sum. The cooldown of 1
 * lets the sum survive the Update of a step with a pull; the next Update without one puts the
 * force back to rest.
 */
#include "gameplay/objects/components/GrabForceTrack.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects::Components {

GrabForceTrack::GrabForceTrack()
    : axisLimit(0, 0), interactionForce(0, 0), tearoffForce(0.05f), maxInteractionForce(5.0f),
      interactionScale(0.01f), isAxisLimited(false)
{
}

// The scale shrinks as the limit grows: a limit of 5 gives 1 / (5 * 20) = 0.01. The limit must not
// be zero, since it is divided by here and in CanTearOff.
GrabForceTrack::GrabForceTrack(Vector2 axisLimit, float maxInteractionForce, float tearoffForce)
    : axisLimit(axisLimit), interactionForce(0, 0), tearoffForce(tearoffForce),
      maxInteractionForce(maxInteractionForce), interactionScale(1.0f / (maxInteractionForce * 20.0f)),
      isAxisLimited(true)
{
}

void GrabForceTrack::TrackForce(Vector2 pull)
{
    interactionForce += pull * interactionScale;
    interactionCooldown = 1;
}

void GrabForceTrack::Update(float position)
{
    if (interactionCooldown > 0) {
        --interactionCooldown;
        if (isAxisLimited) {
            // The corrections assume a unit axis: d = -2 adds 2 along it, giving 0. The sideways
            // part of the force stays.
            const float d = Vector2::Dot(axisLimit, interactionForce);
            if (d < 0)
                interactionForce -= axisLimit * d;
            if (d > maxInteractionForce)
                interactionForce += axisLimit * (maxInteractionForce - d);
        } else {
            const float length = interactionForce.Length();
            if (length > maxInteractionForce) {
                const Vector2 unit = length > 0 && std::isfinite(1.0f / length) ? interactionForce / length : Vector2(1, 0);
                // A soft cap takes off a tenth of the excess per Update: length 7 with limit 5
                // becomes 6.8.
                interactionForce += (unit * maxInteractionForce - interactionForce) * 0.1f;
            }
        }
        return;
    }
    interactionForce = isAxisLimited ? axisLimit * (position * maxInteractionForce) : Vector2(0, 0);
}

float GrabForceTrack::Force() const
{
    return isAxisLimited ? Vector2::Dot(axisLimit, interactionForce) : interactionForce.Length();
}

bool GrabForceTrack::CanTearOff() const { return std::fabs(Force() / maxInteractionForce) > tearoffForce; }

GrabForceTrack::Vector2 GrabForceTrack::GetRelativeForce2f(float position) const
{
    return isAxisLimited ? interactionForce - axisLimit * (position * maxInteractionForce) : interactionForce;
}

void GrabForceTrack::ResetToScaledForce(Vector2 v)
{
    interactionForce = v * maxInteractionForce;
    // With no cooldown left, an Update without a new pull overwrites this force.
    interactionCooldown = 0;
}

} // namespace Zividuz::Gameplay::Objects::Components
