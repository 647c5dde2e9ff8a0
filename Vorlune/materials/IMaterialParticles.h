#pragma once
// The particle pools a material's burst or debris goes into: the game's particle set, seen from
// below the game.
#include "particles/CPUParticleSystem.h"

namespace Zividuz::Engine::Materials {

class IMaterialParticles {
public:
    virtual ~IMaterialParticles() = default;
    virtual Particles::CPUParticleSystem& Generic() = 0;
    virtual Particles::CPUParticleSystem& Sparks() = 0;
    virtual Particles::CPUParticleSystem& Blood() = 0;
    virtual Particles::CPUParticleSystem& Rubble() = 0;
    virtual Particles::CPUParticleSystem& Smoke() = 0;
    virtual Particles::CPUParticleSystem& BulletImpactSmoke() = 0;
};

} // namespace Zividuz::Engine::Materials
