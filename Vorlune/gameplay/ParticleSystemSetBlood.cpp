/*
 * Simulates blood drops, the short trails they shed, and solid gibs. A drop is tested against the
 * layers after its pool has moved it: inside collision it creeps and stains, in open air it falls
 * and sheds trail particles into a second pool. Gibs bounce through the raycast handler and may be
 * stamped into the foreground when they die. SetupBloodParticles must run before updating or
 * drawing, because it creates the pools. Bounce and RestsOnSurface are general helpers that take a
 * pool or a position.
 */
#include "gameplay/ParticleSystemSet.h"

#include "engine/math/Segment.h"
#include "engine/time/DutySlots.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicsSystem.h"
#include "scene/Layer.h"
#include "vocabulary/MaterialType.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using namespace Particles::Curves;

namespace {

const Vector2 g(0.0f, 0.08f);

float LastFrameWidth(const Graphics::SpriteCollection* sprites)
{
    // An empty collection gives 1; without that test, Count() - 1 would become a huge unchecked
    // index.
    return sprites->Count() > 0 ? sprites->GetUnchecked(static_cast<std::size_t>(sprites->Count() - 1)).Width() : 1.0f;
}

// The two 255 terms cancel, so this is value times factor rounded down: 100 at 0.827451 gives 82.
// Keep factor within 0 to 1 so the result fits a byte.
uint8_t Channel(uint8_t value, float factor)
{
    return static_cast<uint8_t>(std::floor(static_cast<float>(value) * factor / 255.0f * 255.0f));
}

} // namespace

void ParticleSystemSet::SetupBloodParticles()
{
    const Graphics::SpriteCollection* airborne = Collection("Particles/blood_airborne");
    // Both blood pools share these three curve objects, so a change to one shows in both.
    const auto animation = std::make_shared<SpriteAnimation>(airborne, SpriteCurveMode::FORWARD);
    const auto direction = std::make_shared<VelocityDirection>();
    const auto scale =
        std::make_shared<VelocityScale>(LastFrameWidth(Collection("Particles/blood")), 3.0f, 0.0f, 1.0f, 1.0f);

    bloodChildren = MakePool(1000);
    bloodChildren->SetLifeCurve(std::make_shared<RandomFloat>(0.1f, 0.3f));
    bloodChildren->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(0.5f * g));
    bloodChildren->SetAnimationCurve(animation);
    bloodChildren->SetDirectionCurve(direction);
    bloodChildren->SetScaleCurve(scale);

    // This pool gets no acceleration curve: ProcessBloodParticles changes the velocities itself,
    // and a curve here would add to that.
    blood = MakePool(1000);
    blood->SetLifeCurve(std::make_shared<RandomFloat>(0.5f, 3.0f));
    blood->SetAnimationCurve(animation);
    blood->SetDirectionCurve(direction);
    blood->SetScaleCurve(scale);

    gibs = MakePool(5000);
    gibs->SetLifeCurve(std::make_shared<RandomFloat>(2.0f, 4.0f));
    gibs->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));
    gibs->SetAnimationCurve(std::make_shared<RandomSprites>(Collection("Particles/gibs")));
    gibs->raycastMask = CollisionMask::LEVEL_ALL;
    gibs->OnRaycast().Add([this](int32_t i, ResultList& r) { Gibs_OnRaycast(i, r); });
    gibs->OnDie().Add([this](int32_t i) { Gibs_OnDie(i); });
}

void ParticleSystemSet::UpdateBloodParticles()
{
    // The drops move first, so the count excludes those that died. Trail particles added by the
    // processing step still get their first update this frame.
    blood->Update();
    ProcessBloodParticles(*blood, blood->UsedParticles());
    bloodChildren->Update();
    gibs->Update();
}

void ParticleSystemSet::ProcessBloodParticles(Pool& system, int32_t count)
{
    const std::span<const Vector2> positions = system.Positions();
    const std::span<Vector2> velocities = system.Velocities();
    const std::span<const Color> colors = system.InherentColors();
    const std::span<const float> velocityRandoms = system.VelocityRandoms();
    const std::span<const float> colorRandoms = system.ColorRandoms();
    const std::span<const float> directionRandoms = system.DirectionRandoms();
    const std::span<const Graphics::Sprite*> sprites = system.Animations();
    Engine::DutyCounter& duty = game.Duties().bloodStain;
    // True on frames 0, 8, 16 and so on, which spaces out the trail particles.
    const bool trailFrame = (game.FrameCounter() & 7) == 0;

    for (int32_t i = 0; i < count; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const Vector2 p = positions[k];
        const Vector2 v = velocities[k];
        const Color c = colors[k];
        // The layer follows from the drop's own random value and is not stored, so the drop keeps
        // its layer while that value stands.
        const bool background = velocityRandoms[k] > 0.7f;
        const ParticleLayer layer = background ? ParticleLayer::BACKGROUND : ParticleLayer::FOREGROUND;
        const float factor = background ? 0.15f : 0.827451f;
        // The foreground stain takes its green from the red channel.
        const Color stain(Channel(c.R, factor), Channel(background ? c.G : c.R, factor), Channel(c.B, factor), 255);
        const float drag = background ? 0.2f : 1.0f;

        Vector2 dv;
        if (game.IsInsideCollision(layer, p)) {
            // Gravity and drag balance at a slow creep. With both randoms at 0.5, the pull is
            // 0.044; foreground drag of 0.2 settles at speed 0.22, background drag of 0.08 at
            // 0.55.
            dv = g * (0.4f + 0.3f * directionRandoms[k]) - v * (0.05f + 0.3f * colorRandoms[k] * drag);
            const Graphics::Sprite* sprite = sprites[k];
            // The duty counter limits stamping and filth, while the motion above runs on each
            // frame.
            if (duty.IsOnDuty() && sprite != nullptr) {
                game.StampSprite(layer, *sprite, p - 0.5f * Vector2(sprite->Width(), sprite->Height()), stain,
                                 LayerStampMode::MASK_BY_ALPHA);
                if (Scene::LayerTileData* tile = game.TileAt(layer, p)) {
                    // A hit on a tile already at maxFilth turns it to blood and restarts the
                    // counter at 1, since that hit counts too.
                    if (tile->filthCounter < Scene::LayerTileData::maxFilth) {
                        ++tile->filthCounter;
                    } else {
                        tile->filthCounter = 1;
                        tile->material = Scene::MaterialType::BLOOD;
                    }
                }
            }
        } else {
            // Drag of 0.002 against a pull of 0.04 caps the falling speed near 20.
            dv = 0.5f * g - 0.002f * v;
            if (trailFrame)
                bloodChildren->AddParticle(p, 0.3f * v, Vector2(1, 1), stain, 0.0f, nullptr, 1.0f);
        }
        velocities[k] = v + dv;
    }
}

void ParticleSystemSet::DrawBloodParticles(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    blood->Draw(pools);
    bloodChildren->Draw(pools);
    gibs->Draw(pools);
}

// Puts the particle on the nearest hit and reflects it with loss. For a unit normal, a head-on
// speed of 10 becomes 8, then 2.4 away from the wall; a speed of 10 along the wall becomes 8.
void ParticleSystemSet::Bounce(Pool& system, int32_t index, ResultList& results)
{
    if (results.empty())
        return;
    const Physics::RaycastResult hit = Physics::RaycastResult::ChooseClosest(results);
    const auto k = static_cast<std::size_t>(index);
    system.Positions()[k] = hit.point;
    Vector2 v = 0.8f * system.Velocities()[k];
    v = v - 1.3f * Vector2::Dot(v, hit.normal) * hit.normal;
    system.Velocities()[k] = v;
}

// Casts 4 units down, as Y grows downwards. It borrows the game's result list and clears it before
// and after, so a caller must not still be reading that list.
bool ParticleSystemSet::RestsOnSurface(Vector2 position)
{
    std::vector<Physics::RaycastResult>& results = game.RaycastResults();
    results.clear();
    const bool hit = poolGame.ProcessRaycast(Engine::Segment(position, position + Vector2(0, 4)),
                                             CollisionMask::LEVEL_ALL, Physics::RaycastMode::NORMAL, results);
    results.clear();
    return hit;
}

void ParticleSystemSet::Gibs_OnRaycast(int32_t index, ResultList& results) { Bounce(*gibs, index, results); }

void ParticleSystemSet::Gibs_OnDie(int32_t index)
{
    const auto k = static_cast<std::size_t>(index);
    const Vector2 p = gibs->Positions()[k];
    const Graphics::Sprite* sprite = gibs->Animations()[k];
    // A gib that dies in mid-air leaves no mark.
    if (!RestsOnSurface(p) || sprite == nullptr)
        return;
    game.StampSprite(ParticleLayer::FOREGROUND, *sprite, p - 0.5f * Vector2(sprite->Width(), sprite->Height()),
                     Color::White(), LayerStampMode::NORMAL);
    game.AddFilth(p, Scene::MaterialType::BLOOD, 16);
}

} // namespace Zividuz::Gameplay
