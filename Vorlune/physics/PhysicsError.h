/*
 * Gives the physics code one exception type to catch, together with the fixed texts it carries
 * when a call comes at a moment the step cannot allow.
 */
#pragma once
#include <stdexcept>

namespace Zividuz::Physics {

// Base of the physics engine's errors.
class PhysicsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace PhysicsMessages {
inline constexpr const char* wrongThread = "Can't read this property in this thread.";
inline constexpr const char* removeBodyInLoop = "Can't remove a dynamic body from within the physics loop.";
inline constexpr const char* removeConstraintInLoop = "Can't remove a constraint from within the physics loop.";
// Thrown from ProcessRaycast, so every Raycast overload, and Explode too, can raise it.
inline constexpr const char* raycastInThread =
    "Can't call raycast while physics are being computed in a separate thread.";
inline constexpr const char* queryInThread =
    "Can't test for bodies while physics are being computed in a separate thread.";
} // namespace PhysicsMessages

} // namespace Zividuz::Physics
