/*
 * Builds a forked lightning bolt from particles in one recursive call and fades a single light
 * after it. SpawnDischarge lays the whole bolt at once, and its root call also sets the light
 * state that DrawDischargeParticles reads and dims. The discharge and smoke pools must both exist
 * before a bolt is spawned.
 */
#include "gameplay/ParticleSystemSet.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Vector2;
using namespace Particles::Curves;

namespace {

constexpr Color cyan(0, 255, 255);

// The unit vector along (x, y); (0, 0) when it has no direction.
Vector2 UnitOrZero(Vector2 v)
{
    // Zero, infinite and NaN lengths give (0, 0), which keeps the division from spreading bad
    // values into positions.
    const float length = v.Length();
    return length > 0.0f && std::isfinite(length) ? v / length : Vector2(0, 0);
}

// v turned by the angle of the unit vector e.
Vector2 Turn(Vector2 v, Vector2 e) { return Vector2(v.X * e.X - v.Y * e.Y, v.Y * e.X + v.X * e.Y); }

} // namespace

void ParticleSystemSet::SetupDischargeParticles()
{
    // Bolts alive at the same time share these 500 slots, so a new one can be cut short.
    discharge = MakePool(500);
    discharge->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(0.3f));
    discharge->SetColorCurve(std::make_shared<LerpColor>(Color::White(), cyan));
    discharge->SetScaleCurve(std::make_shared<LerpVector2>(Vector2(1, 1), Vector2(0, 0)));
    discharge->SetAnimationCurve(
        std::make_shared<SpriteAnimation>(Collection("Particles/lightning"), SpriteCurveMode::FORWARD));
    discharge->SetDirectionCurve(std::make_shared<VelocityDirection>());

    ParticleLightSetup setup;
    setup.radius = 500.0f;
    setup.bleeding = 16.0f;
    setup.color = cyan;
    setup.castsShadows = true;
    setup.intensity = 2.0f;
    setup.vertices = 63;
    dischargeLight = game.CreateLight(setup);
}

void ParticleSystemSet::UpdateDischargeParticles() { discharge->Update(); }

// The root, branch 0, bends towards the target; forks wander freely. Turning keeps the length of
// direction, so that length sets the particle spacing. Forks halve the length and stop at branch
// 2: 40 gives 20, then 10.
void ParticleSystemSet::SpawnDischarge(Vector2 position, Vector2 targetPosition, Vector2 direction, Vector2 wind,
                                       int32_t length, float life, float shake, int32_t branch)
{
    // Point-blank, the target gives no heading: the bolt keeps its own.
    Vector2 toTarget = UnitOrZero(targetPosition - position);
    if (toTarget == Vector2(0, 0))
        toTarget = direction;
    if (branch == 0) {
        if (shake > 0.0f)
            game.ShakeCamera(shake * 50.0f, 0.3f);
        isLightningVisible = true;
        lightPosition = position;
        // A length of 100 gives 300, and from 167 up the radius stays at 500.
        lightRadius = std::min(3.0f * static_cast<float>(length), 500.0f);
        // There is one flash, so a new bolt restarts it and moves the light away from the previous
        // one.
        lightningFlash.current = 1.0f;
        lightningFlash.target = 0.0f;
        smoke->Explode(targetPosition, 10, 0.4f, wind, Color(76, 76, 76), 1.0f, 1.0f);
    }
    for (int32_t i = 0; i < length; ++i) {
        // A full pool drops the rest of the bolt and its forks: nothing more to draw.
        if (discharge->UsedParticles() >= discharge->MaxParticles())
            return;
        // For samples from 0 to 1, each step turns by at most about 17 degrees. The turns add up
        // in direction, while the pull to the target below changes just step.
        direction = Turn(direction, UnitOrZero(Vector2(1.0f, static_cast<float>(random.Sample()) * 0.6f - 0.3f)));
        Vector2 step = direction;
        if (branch == 0) {
            // A bolt of one particle has no way to go: it keeps its direction.
            const float t = length > 1 ? static_cast<float>(i) / static_cast<float>(length - 1) : 0.0f;
            step = direction + (toTarget - direction) * t;
        }
        const Vector2 jitter = Engine::RandomExtensions::InsideUnitCircle(random);
        discharge->AddParticle(position, wind + 0.01f * jitter, Vector2(1, 1), Color::White(), 0.0f, nullptr, life);
        position = position + step;
        // About one step in twenty forks, at roughly 27 degrees to either side.
        if (branch < 2 && random.Sample() > 0.95) {
            const float side = random.Sample() > 0.5 ? 0.5f : -0.5f;
            SpawnDischarge(position, targetPosition, Turn(step, UnitOrZero(Vector2(1.0f, side))), wind, length / 2,
                           0.5f, shake, branch + 1);
        }
    }
}

// Drawing also advances the fade, so a second call in one frame would dim the flash twice as fast.
void ParticleSystemSet::DrawDischargeParticles(IParticleSetBatches& batches)
{
    discharge->Draw(batches.Pools());
    if (!isLightningVisible)
        return;
    game.SetLightShape(dischargeLight, lightRadius, 2.0f * lightningFlash.current);
    game.ShineLight(dischargeLight, lightPosition, cyan);
    lightningFlash.ProcessLinear();
    // The test is exact: ProcessLinear has to land on 0 for the light to go out.
    if (lightningFlash.current == 0.0f)
        isLightningVisible = false;
}

} // namespace Zividuz::Gameplay
