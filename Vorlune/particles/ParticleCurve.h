#pragma once
#include <cstdint>
#include <span>

namespace Zividuz::Particles {

class CPUParticleSystem;

// Computes one property for all live particles of a pool at once: element i of the output
// from particle i's random number for this property, its normalized age (age / life, in
// [0, 1]) and, for some curves, the pool's own arrays at i. Curves without buffers may be
// shared by several pools and properties.
template <class T>
class ParticleCurve {
public:
    virtual ~ParticleCurve() = default;

    // Called when the curve is set on a pool of that capacity.
    virtual void SetupBuffers(int32_t maxParticles) { (void)maxParticles; }
    // Writes property[0, count).
    virtual void ComputeForAll(CPUParticleSystem& system, std::span<T> property, std::span<const float> random,
                               std::span<const float> normalizedTime, int32_t count) = 0;

    // Raises the error of a curve with buffers given to a second pool when o is set.
    static void AssertNull(const void* o);
};

// Out of line so that every curve raises the same error type and message.
[[noreturn]] void ThrowCurveAlreadyAssigned();

template <class T>
void ParticleCurve<T>::AssertNull(const void* o)
{
    if (o != nullptr)
        ThrowCurveAlreadyAssigned();
}

namespace Curves {

// The same value for every particle: the default life, colour and scale curve.
template <class T>
class Constant : public ParticleCurve<T> {
public:
    explicit Constant(T constant) : constant(constant) {}
    void ComputeForAll(CPUParticleSystem&, std::span<T> property, std::span<const float>, std::span<const float>,
                       int32_t count) override
    {
        for (int32_t i = 0; i < count; ++i)
            property[static_cast<std::size_t>(i)] = constant;
    }
    const T constant;
};

} // namespace Curves
} // namespace Zividuz::Particles
