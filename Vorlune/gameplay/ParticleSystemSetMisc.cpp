/*
 * Handles rubble, water splashes, glass shards, bubbles and a generic pool that takes the
 * fragments of broken glass and burst bubbles. Rubble bounces and may be stamped where it comes to
 * rest, while glass breaks on its first hit. Bubbles are steered by hand: the water around them
 * sets their sway and a depth factor kept in bubbleInvDepth, which the scale curve turns into
 * size. That array runs parallel to the bubble pool's slots, so the two must be reordered
 * together.
 */
#include "gameplay/ParticleSystemSet.h"

#include "engine/math/EngineMath.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/WaterBody.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using namespace Particles::Curves;

namespace {

const Vector2 g(0.0f, 0.08f);
constexpr Color lightGray(211, 211, 211);

float LastFrameWidth(const Graphics::SpriteCollection* sprites)
{
    // The fallback of 1 also keeps the index from wrapping when there are no frames.
    return sprites->Count() > 0 ? sprites->GetUnchecked(static_cast<std::size_t>(sprites->Count() - 1)).Width() : 1.0f;
}

// Integer division drops the remainder: 255 becomes 127.
uint8_t Half(uint8_t value) { return static_cast<uint8_t>(value / 2); }

} // namespace

void ParticleSystemSet::SetupMiscParticles()
{
    rubble = MakePool(5000);
    rubble->SetLifeCurve(std::make_shared<RandomFloat>(2.0f, 4.0f));
    rubble->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));
    rubble->SetAnimationCurve(std::make_shared<RandomSprites>(Collection("Particles/rubble")));
    rubble->raycastMask = CollisionMask::LEVEL_ALL;
    rubble->OnRaycast().Add([this](int32_t i, ResultList& r) { Rubble_OnRaycast(i, r); });
    rubble->OnDie().Add([this](int32_t i) { Rubble_OnDie(i); });

    waterSplash = MakePool(500);
    const Graphics::SpriteCollection* splash = Collection("Particles/water_splash");
    waterSplash->SetLifeCurve(std::make_shared<RandomFloat>(0.25f, 0.4f));
    waterSplash->SetColorCurve(std::make_shared<LerpColor>(Color(51, 51, 51), Color::Black()));
    // A tenth of the gravity rubble gets, so splashes hang in the air during their short life.
    waterSplash->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(0.1f * g));
    waterSplash->SetAnimationCurve(std::make_shared<RandomSprites>(splash));
    waterSplash->SetScaleCurve(std::make_shared<VelocityScale>(LastFrameWidth(splash), 40.0f, 0.0f, 1.0f, 1.0f));
    waterSplash->SetDirectionCurve(std::make_shared<VelocityDirection>());

    // No sprites: the pool draws its particles as lines through the pixel batch.
    generic = MakePool(1000);
    generic->SetLifeCurve(std::make_shared<RandomFloat>(0.8f, 1.2f));
    generic->SetColorCurve(std::make_shared<LerpColor>(Color::White(), Color(255, 255, 255, 0)));
    generic->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));

    glassShards = MakePool(500);
    glassShards->SetAnimationCurve(std::make_shared<RandomSprites>(Collection("Particles/glass_shards")));
    glassShards->SetLifeCurve(std::make_shared<RandomFloat>(3.2f, 4.2f));
    glassShards->SetColorCurve(std::make_shared<LerpColor>(Color(255, 255, 255, 127), Color(255, 255, 255, 0)));
    glassShards->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));
    glassShards->SetScaleCurve(std::make_shared<RandomVector2>(Vector2(0.25f, 0.25f), Vector2(1, 1)));
    glassShards->SetRotationCurve(std::make_shared<RandomIntCurves>(std::make_shared<Rotation>(-90.0f),
                                                                     std::make_shared<Rotation>(90.0f)));
    glassShards->raycastMask = static_cast<CollisionMask>(glassMask);
    glassShards->OnRaycast().Add([this](int32_t i, ResultList& r) { GlassShards_OnRaycast(i, r); });

    // A mask but no ray handler: bubbles pass through walls.
    bubbles = MakePool(bubbleCount);
    bubbles->SetLifeCurve(std::make_shared<RandomFloat>(2.0f, 4.0f));
    bubbles->SetColorCurve(std::make_shared<RandomColor>(lightGray, Color::White()));
    bubbles->SetAccelerationCurve(std::make_shared<AirResistance>(0.0f, Vector2(0, 0)));
    bubbles->SetAnimationCurve(std::make_shared<RandomSprites>(Collection("Particles/bubble")));
    // The curve reads bubbleInvDepth by slot number, so the array should cover the pool's
    // bubbleCount slots.
    bubbles->SetScaleCurve(std::make_shared<BubbleDepthScaleCurve>(bubbleInvDepth));
    bubbles->raycastMask = CollisionMask::LEVEL_ALL;
    bubbles->OnDie().Add([this](int32_t i) { Bubbles_OnDie(i); });
}

// The generic pool moves before glass and bubbles, so fragments their handlers add in the later
// calls take their first step in the next frame.
void ParticleSystemSet::UpdateMiscParticles()
{
    rubble->Update();
    waterSplash->Update();
    generic->Update();
    glassShards->Update();
    ProcessBubbles();
}

// Moves the pool first, then treats each bubble by whether its centre is in water. An empty pool
// returns early, before the vectors are set up.
void ParticleSystemSet::ProcessBubbles()
{
    if (bubbles->UsedParticles() == 0)
        return;
    // Two unit vectors tilted about 1.1 degrees to either side of the X axis; the sway below moves
    // between them.
    const Vector2 a = Vector2::Normalize(Vector2(1.0f, 0.02f));
    const Vector2 b = Vector2::Normalize(Vector2(1.0f, -0.02f));
    const Vector2 e(0.0f, -0.02f);
    bubbles->Update();

    const int32_t n = bubbles->UsedParticles();
    const std::span<const Vector2> positions = bubbles->Positions();
    const std::span<Vector2> velocities = bubbles->Velocities();
    const std::span<const float> times = bubbles->NormalizedTimes();
    const std::span<const float> lifeRandoms = bubbles->LifeRandoms();
    const std::span<const float> directionRandoms = bubbles->DirectionRandoms();
    Physics::PhysicsSystem* physics = game.Physics();
    const std::array<float, Engine::EngineMath::maxCosSin>& sine = Engine::EngineMath::SinTable();

    for (int32_t i = 0; i < n; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Vector2 p = positions[k];
        // Without physics no water is found, and bubbles are handled as if they were in open air.
        Physics::Body* body = physics ? physics->IsPointObscured(p, CollisionMask::WATER, nullptr) : nullptr;
        auto* water = dynamic_cast<Physics::Bodies::WaterBody*>(body);
        if (water == nullptr) {
            // Most bubbles die on leaving the water if the randoms are spread over 0 to 1. Those
            // at 0.1 or below linger: their vertical speed drops 2 percent per frame while they
            // slowly grow.
            if (lifeRandoms[k] > 0.1f) {
                bubbles->KillParticle(i);
            } else {
                velocities[k].Y *= 0.98f;
                bubbleInvDepth[k] += 0.001f;
            }
            continue;
        }
        // Converts 30 radians per lifetime into table steps of 1/256 turn, rounded to the nearest.
        // At time 0.1, 3 radians give step 122; at time 1, step 1222 wraps to 198 through the
        // mask.
        const double angle = std::floor(30.0 * times[k] * 256.0 / Engine::EngineMath::TAU + 0.5);
        const float w = sine[static_cast<std::size_t>(static_cast<int64_t>(angle) & 255)];
        const Vector2 d = a + (b - a) * w;
        // Y grows downwards, so the upper edge is the centre minus half the height.
        const float top = water->Point()->Position().Y - water->HalfHeight();
        // A bubble above the moving wave line counts as depth 0, which also keeps the divisor
        // below at 95 or more.
        const float depth = std::max(0.0f, p.Y - top - water->GetWave(p).Y);
        // Nearer the surface means larger: depth 0 gives 0.53, depth 5 gives 0.5 and depth 95
        // gives 0.26.
        const float h = 50.0f / (depth + 95.0f);
        // Splashes when the factor crosses 0.5, about 5 units below the surface. The old value
        // must still be in the array here, so storing h comes last; otherwise the crossing would
        // never be seen.
        if (h > 0.5f && bubbleInvDepth[k] <= 0.5f)
            water->Splash(p, 0.25f, 8.0f);
        ProcessSingleParticleConvection(d, e, times, velocities, directionRandoms, i);
        bubbleInvDepth[k] = h;
    }
}

void ParticleSystemSet::DrawMiscParticles(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    rubble->Draw(pools);
    generic->Draw(pools);
    glassShards->Draw(pools);
}

void ParticleSystemSet::DrawMiscParticlesAdditive(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    waterSplash->Draw(pools);
    bubbles->Draw(pools);
}

void ParticleSystemSet::Rubble_OnRaycast(int32_t index, ResultList& results) { Bounce(*rubble, index, results); }

// Rubble that dies within reach of a surface becomes part of the foreground in its own colour; in
// mid-air it just disappears.
void ParticleSystemSet::Rubble_OnDie(int32_t index)
{
    const auto k = static_cast<std::size_t>(index);
    const Vector2 p = rubble->Positions()[k];
    const Graphics::Sprite* sprite = rubble->Animations()[k];
    if (!RestsOnSurface(p) || sprite == nullptr)
        return;
    game.StampSprite(ParticleLayer::FOREGROUND, *sprite, p - 0.5f * Vector2(sprite->Width(), sprite->Height()),
                     rubble->InherentColors()[k], LayerStampMode::NORMAL);
}

void ParticleSystemSet::GlassShards_OnRaycast(int32_t index, ResultList& results)
{
    if (results.empty())
        return;
    const Physics::RaycastResult hit = Physics::RaycastResult::ChooseClosest(results);
    const auto k = static_cast<std::size_t>(index);
    // Position and colour are read before the kill, because the slot may then hold another shard.
    // The burst starts from the shard's position and drifts along the wall's normal.
    const Vector2 p = glassShards->Positions()[k];
    const Color c = glassShards->InherentColors()[k];
    glassShards->KillParticle(index);
    generic->Explode(p, 16, 1.5f, 1.5f * hit.normal, Color(Half(c.R), Half(c.G), Half(c.B), Half(c.A)), 0.5f, 1.0f);
}

// Runs while the dying bubble is still counted, so UsedParticles() - 1 is the last slot in use.
// The swap has to come before the early return, since it is needed for bubbles that do not burst
// too. For the last bubble it swaps a value with itself.
void ParticleSystemSet::Bubbles_OnDie(int32_t index)
{
    const auto k = static_cast<std::size_t>(index);
    // The pool moves its last bubble into this slot: its depth factor goes with it.
    std::swap(bubbleInvDepth[k], bubbleInvDepth[static_cast<std::size_t>(bubbles->UsedParticles() - 1)]);
    const float l = bubbles->LifeRandoms()[k];
    // Bubbles with a low life random burst into a ring; the others vanish quietly.
    if (!(l < 0.2f))
        return;
    // With l below 0.2 this is 0 or 1: 0.15 gives 1. It turns the ring by one table step at most.
    const auto s0 = static_cast<int32_t>(std::floor(8.0f * l));
    const float scale = bubbles->Scale()[k].X;
    const Vector2 p = bubbles->Positions()[k];
    for (int32_t j = 0; j < 8; ++j) {
        // A full turn has 256 steps, so 32 steps place the eight fragments 45 degrees apart. For j
        // = 3 and s0 = 1, q is 97.
        const int32_t q = (32 * j + s0) & 255;
        const Vector2 u(Engine::EngineMath::QuickCos(q), Engine::EngineMath::QuickSin(q));
        generic->AddParticle(p + 8.0f * scale * u, 1.5f * u, Vector2(1, 1), Color(127, 127, 127, 127), 0.0f, nullptr,
                             0.15f);
    }
}

// Size is a fade-in times a random base times the depth factor, equal on both axes. The fade-in
// lasts the first fifth of life: at time 0.1 it is 0.5, and with random 0.5 and depth 0.5 the size
// is 0.5 * 0.45 * 0.5, about 0.11.
void ParticleSystemSet::BubbleDepthScaleCurve::ComputeForAll(Pool&, std::span<Vector2> property,
                                                             std::span<const float> random,
                                                             std::span<const float> normalizedTime, int32_t count)
{
    const auto n = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < n; ++i) {
        // Slots beyond the depth array use a factor of 1 instead of reading past its end.
        const float depth = i < invDepths.size() ? invDepths[i] : 1.0f;
        const float size = std::min(1.0f, 5.0f * normalizedTime[i]) * (0.3f + 0.3f * random[i]) * depth;
        property[i] = Vector2(size, size);
    }
}

} // namespace Zividuz::Gameplay
