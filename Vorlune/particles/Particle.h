#pragma once
#include "Vector2.h"
#include "Vector4.h"
#include "engine/objects/Handle.h"

#include <cstdint>

namespace Zividuz::Particles {

// One particle as a plain record, for scripts that keep their own; the pools do not use it.
struct Particle {
    Engine::Handle<> userData;
    int32_t id = 0;
    Framework::Vector2 startPosition;
    Framework::Vector2 oldPosition;
    Framework::Vector2 position;
    Framework::Vector2 velocity;
    Framework::Vector4 color;
    uint8_t rotation = 0;
    double timeStart = 0.0;
    double life = 0.0;
    float bounceTimeOffset = 0.0f;
    float lifeMul = 0.0f;
    float lifeRandom = 0.0f;
    float colorRandom = 0.0f;
    float velocityRandom = 0.0f;
    float scaleRandom = 0.0f;
    float directionRandom = 0.0f;
    float animationRandom = 0.0f;

    // Ends the particle's life at once.
    void Die() { timeStart = -life; }
};

} // namespace Zividuz::Particles
