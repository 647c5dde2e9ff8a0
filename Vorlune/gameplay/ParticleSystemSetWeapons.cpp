/*
 * Sets up, updates and draws the particle pools of gunfire, and decides what happens when a tracer
 * or casing hits something or a casing dies. SetupWeaponParticles must run first: it creates the
 * pools, which the update and draw methods dereference without a check, and binds the handlers.
 * Bullets and buckshot share RaycastBullets, which walks the sorted hits, hurts targets and kills
 * the particle where it stops. Casings and shells share CasingHit, which bounces them, and
 * CasingDeath, which may leave a decal. The flame cones and impact smoke get no handlers here.
 */
#include "gameplay/ParticleSystemSet.h"

#include "engine/math/Segment.h"
#include "engine/objects/GameObject.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "vocabulary/MaterialType.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using namespace Particles::Curves;

namespace {

constexpr auto startAndBox = static_cast<Physics::RaycastMode>(3);
constexpr auto tracerMask = static_cast<CollisionMask>(0x1C92CF);
constexpr auto casingMask = static_cast<CollisionMask>(0x81041);
constexpr Color darkGray(169, 169, 169);

// An empty collection gives 1 so that the index Count() - 1 is never formed below zero for
// GetUnchecked. The pointer itself must not be null.
float LastFrameWidth(const Graphics::SpriteCollection* sprites)
{
    return sprites->Count() > 0 ? sprites->GetUnchecked(static_cast<std::size_t>(sprites->Count() - 1)).Width() : 1.0f;
}

} // namespace

void ParticleSystemSet::SetupWeaponParticles()
{
    // Positive y points down, so this pulls casings and shells to the floor.
    const Vector2 g(0.0f, 0.08f);

    bullets = MakePool(500);
    const Graphics::SpriteCollection* bullet = Collection("Particles/bullet");
    bullets->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(1.0f));
    bullets->SetColorCurve(std::make_shared<RandomColor>(darkGray, Color::White()));
    bullets->SetAnimationCurve(std::make_shared<SpriteAnimation>(bullet, SpriteCurveMode::FORWARD));
    bullets->SetScaleCurve(std::make_shared<VelocityScale>(LastFrameWidth(bullet), 1.2f, 90.0f, 1.0f, 1.0f));
    bullets->SetDirectionCurve(std::make_shared<VelocityDirection>());
    bullets->raycastMask = tracerMask;
    bullets->raycastMode = startAndBox;
    // The handler keeps this, so the set must stay at its address for as long as the pool can
    // raise the event.
    bullets->OnRaycast().Add([this](int32_t i, ResultList& r) { Bullets_OnRaycast(i, r); });

    buckshot = MakePool(500);
    buckshot->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(1.0f));
    buckshot->SetColorCurve(std::make_shared<RandomColor>(darkGray, Color::White()));
    buckshot->SetAnimationCurve(
        std::make_shared<SpriteAnimation>(Collection("Particles/buckshot"), SpriteCurveMode::FORWARD));
    buckshot->SetScaleCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(Vector2(1, 1)));
    buckshot->SetDirectionCurve(std::make_shared<VelocityDirection>());
    buckshot->raycastMask = tracerMask;
    buckshot->raycastMode = startAndBox;
    buckshot->OnRaycast().Add([this](int32_t i, ResultList& r) { Buckshot_OnRaycast(i, r); });

    Engine::ISoundSystem* sounds = game.Sounds();
    // Without a sound system the description keeps the value it had; the pools are still built and
    // work the same.
    if (sounds)
        casingSound = sounds->FindSoundDescription("sounds/particles/brass_case");
    casings = MakePool(500);
    // The animation is made for 500 particles, the capacity of the pool above; change both numbers
    // together. The set keeps a second shared pointer to it beside the pool's.
    casingAnimation = std::make_shared<CasingAnimation>(Collection("Particles/casings"), 500);
    casings->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(4.0f));
    casings->SetAnimationCurve(casingAnimation);
    casings->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));
    casings->raycastMask = casingMask;
    casings->raycastMode = startAndBox;
    casings->OnRaycast().Add([this](int32_t i, ResultList& r) { Casings_OnRaycast(i, r); });
    casings->OnDie().Add([this](int32_t i) { Casings_OnDie(i); });

    if (sounds)
        shellSound = sounds->FindSoundDescription("sounds/particles/12gauge");
    shotgunShells = MakePool(500);
    shellAnimation = std::make_shared<CasingAnimation>(Collection("Particles/shotgun_shell"), 500);
    shotgunShells->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(4.0f));
    shotgunShells->SetAnimationCurve(shellAnimation);
    shotgunShells->SetAccelerationCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(g));
    shotgunShells->raycastMask = casingMask;
    shotgunShells->raycastMode = startAndBox;
    shotgunShells->OnRaycast().Add([this](int32_t i, ResultList& r) { Shells_OnRaycast(i, r); });
    shotgunShells->OnDie().Add([this](int32_t i) { Shells_OnDie(i); });

    // The three flame cones differ only in their sprites: a small pool, a very short life and a
    // random sprite instead of an animation that runs with age.
    auto cone = [this](const char* sprites) {
        std::unique_ptr<Pool> pool = MakePool(50);
        pool->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(0.03f));
        pool->SetAnimationCurve(std::make_shared<RandomSprites>(Collection(sprites)));
        pool->SetColorCurve(std::make_shared<Particles::Curves::Constant<Color>>(Color::White()));
        return pool;
    };
    minigunFlameCone = cone("Particles/minigun_flame_cone");

    bulletImpactSmoke = MakePool(200);
    bulletImpactSmoke->SetLifeCurve(std::make_shared<Particles::Curves::Constant<float>>(0.8f));
    bulletImpactSmoke->SetAnimationCurve(
        std::make_shared<SpriteAnimation>(Collection("Particles/bullet_impact_smoke"), SpriteCurveMode::FORWARD));
    bulletImpactSmoke->SetColorCurve(std::make_shared<Particles::Curves::Constant<Color>>(Color::White()));
    bulletImpactSmoke->SetScaleCurve(std::make_shared<Particles::Curves::Constant<Vector2>>(Vector2(2, 2)));

    machineGunFlameCone = cone("Particles/flame_cone");
    pistolFlameCone = cone("Particles/pistol_flame_cone");
}

void ParticleSystemSet::UpdateWeaponParticles()
{
    bullets->Update();
    buckshot->Update();
    casings->Update();
    shotgunShells->Update();
    machineGunFlameCone->Update();
    pistolFlameCone->Update();
    minigunFlameCone->Update();
    bulletImpactSmoke->Update();
}

// Drawing is split into three methods so that the caller can give casings, smoke and glowing
// tracers their own pass; a new pool must be added to one of them as well as to the update.
void ParticleSystemSet::DrawWeaponParticles(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    casings->Draw(pools);
    shotgunShells->Draw(pools);
}

void ParticleSystemSet::DrawWeaponParticlesSmoke(IParticleSetBatches& batches)
{
    bulletImpactSmoke->Draw(batches.Pools());
}

void ParticleSystemSet::DrawWeaponParticlesAdditive(IParticleSetBatches& batches)
{
    const Particles::ParticleBatches pools = batches.Pools();
    bullets->Draw(pools);
    buckshot->Draw(pools);
    machineGunFlameCone->Draw(pools);
    pistolFlameCone->Draw(pools);
    minigunFlameCone->Draw(pools);
}

void ParticleSystemSet::Bullets_OnRaycast(int32_t index, ResultList& results)
{
    // With multiplier 1 a bullet pushes with a force of 0.4, and it does not go through
    // SplitTarget.
    RaycastBullets(*bullets, index, results, 3.0f, 1.0f, false);
}

void ParticleSystemSet::Buckshot_OnRaycast(int32_t index, ResultList& results)
{
    // A pellet hurts by 7 and pushes with 0.4 * 1.5 = 0.6. The last argument lets it break
    // obstacles, doors and corpses through SplitTarget.
    RaycastBullets(*buckshot, index, results, 7.0f, 1.5f, true);
}

void ParticleSystemSet::BulletImpact(Vector2 position, Vector2 normal, Scene::MaterialType material)
{
    game.PlayBulletImpactSound(position, material);
    game.SpawnBulletImpactParticles(position, normal, material);
}

// Follows one tracer through its hits of this step. A hit ends in one of three ways: it is
// ignored, it hurts the target and lets the tracer go on, or it stops the tracer. Only the last
// sets stop, and without it the particle is left as it is.
void ParticleSystemSet::RaycastBullets(Pool& system, int32_t index, ResultList& results, float hurt,
                                       float forceMultiplier, bool splitCorpses)
{
    const auto k = static_cast<std::size_t>(index);
    Engine::GameObject* owner = system.UserData()[k].Value();
    // A tracer without an owner counts as affiliation 0; the null owner is also what the target's
    // hurt method then receives.
    const uint32_t aggressor = owner ? owner->get_Affiliation() : 0;
    const Vector2 v = system.Velocities()[k];
    const float age = system.NormalizedTimes()[k];
    // The loop ends at the first hit that blocks, so this order decides who is hurt: unsorted, a
    // target behind a wall could be reached before the wall.
    std::sort(results.begin(), results.end(), Physics::RaycastResult::comparison);

    // Points into results, as the loop's reference does, so nothing called from the loop may
    // change that list.
    const Physics::RaycastResult* stop = nullptr;
    for (const Physics::RaycastResult& r : results) {
        Physics::Body* body = r.body;
        Engine::GameObject* target = body ? body->userData : nullptr;
        // Targets that the shooter may not damage are passed through without any effect. This
        // comes before the level test, so it also holds for a level body that has such an owner.
        if (target && !game.CanInflictDamage(aggressor, target->get_Affiliation()))
            continue;
        if (!body || Physics::Meets(body->collisionFlags, CollisionMask::LEVEL_ALL)) {
            Scene::MaterialType material{};
            // The hit point lies on the surface, so the material is read 4 units inside it: a
            // floor hit at (10, 20) with normal (0, -1) samples (10, 24). If no material is found
            // there, the tracer still stops but makes no impact.
            if (game.GetForegroundMaterial(r.point - 4.0f * r.normal, material))
                BulletImpact(r.point, r.normal, material);
            stop = &r;
            break;
        }
        // Something solid that cannot be hurt stops the tracer. The target may be null here, and
        // then, as for a target without a material, the impact is that of concrete.
        if (!target || !target->Is(Engine::Interface::HURTABLE)) {
            const Scene::MaterialType material = target && target->Is(Engine::Interface::MATERIAL)
                                                     ? target->get__Material_GetMaterial()
                                                     : Scene::MaterialType::CONCRETE;
            BulletImpact(r.point, r.normal, material);
            stop = &r;
            break;
        }
        // Along the tracer's push into the surface; a grazing hit pushes nothing.
        const Vector2 push = r.normal * Vector2::Dot(r.normal, v);
        const float length = push.Length();
        // Only the direction of the push is kept, so speed does not matter: normal (0, -1) and
        // velocity (3, 4) give a push of (0, 4) and a bullet force of (0, 0.4). The finite test
        // keeps an infinite length from turning the division into NaN.
        const Vector2 force =
            length > 0.0f && std::isfinite(length) ? push / length * (0.4f * forceMultiplier) : Vector2(0, 0);
        target->_Hurtable_Hurt(Engine::HurtType::MACHINE_GUN, owner, hurt, force, r.point, body);
        if (splitCorpses)
            SplitTarget(*target, body, r.point, force, age);
        // Asked after the damage is done: a target that does not absorb is hurt, shows no impact,
        // and the tracer goes on to the next hit.
        if (!target->_Hurtable_AbsorbsDamage(Engine::HurtType::MACHINE_GUN, body))
            continue;
        if (target->Is(Engine::Interface::MATERIAL))
            BulletImpact(r.point, r.normal, target->get__Material_GetMaterial());
        stop = &r;
        break;
    }
    if (stop) {
        // Moved back to the surface before the kill, so that the particle ends at the hit and not
        // beyond it.
        system.Positions()[k] = stop->point;
        system.KillParticle(index);
    }
}

// Extra damage of buckshot at close range, where age is the pellet's normalized time and stands
// for distance. The tests are independent, so one target can pass several of them. The force
// arrives already scaled to length 0.6, or zero for a grazing hit.
void ParticleSystemSet::SplitTarget(Engine::GameObject& target, Physics::Body* body, Vector2 position, Vector2 force,
                                    float age)
{
    // The force grows with the obstacle's count: 0.6 with a count of 3 becomes 0.6 * 3 * 2 = 3.6.
    // Obstacles stronger than 1 ignore buckshot here.
    if (auto* obstacle = dynamic_cast<IShotgunObstacle*>(&target); obstacle && obstacle->Strength() <= 1.0f)
        obstacle->ShotgunImpact(position, force * static_cast<float>(obstacle->Count()) * 2.0f, age < 0.04f);
    if (age < 0.04f)
        if (auto* door = dynamic_cast<IBreakableDoor*>(&target); door && door->Strength() <= 1.0f)
            door->Destroy(body, force * 16.0f);
    // Written as a negation so that a NaN age also leaves.
    if (!(age < 0.06f))
        return;
    if (target.Is(Engine::Interface::CORPSE_PART))
        if (auto* part = dynamic_cast<ICorpsePart*>(&target)) {
            ISplittableCorpse* corpse = part->ParentCorpse();
            if (corpse && corpse->IsDevourable()) {
                // RaycastBullets stops at a null body before it gets here, so a missing part, if
                // reported as null, cannot match by accident. The order matters little, but each
                // cut is made once: a lower or middle body already cut in half falls through and
                // does nothing.
                if (body == corpse->SeveredHead()) {
                    corpse->SevereAndDestroyHead(force * 6.0f);
                } else if ((body == corpse->LowerBody() || body == corpse->MiddleBody()) && !corpse->IsCutInHalf()) {
                    corpse->CutInHalf();
                    corpse->AddForce(force * 2.0f);
                } else if (!corpse->IsHeadSevered() && body == corpse->UpperBody()) {
                    corpse->SevereAndDestroyHead(force * 6.0f);
                }
            }
        }
    // Any character hit this close falls, whatever health the earlier hurt call left it.
    if (target.Is(Engine::Interface::CHARACTER))
        target._Character_FallDown(Engine::HurtType::MACHINE_GUN, force * 2.0f);
}

void ParticleSystemSet::Casings_OnRaycast(int32_t index, ResultList& results)
{
    CasingHit(*casings, casingSound, index, results);
}

void ParticleSystemSet::Shells_OnRaycast(int32_t index, ResultList& results)
{
    CasingHit(*shotgunShells, shellSound, index, results);
}

// Bounces a casing or shell off the closest surface and plays its sound if it was fast enough.
void ParticleSystemSet::CasingHit(Pool& system, Engine::SoundDescription sound, int32_t index, ResultList& results)
{
    // The closest hit can only be chosen from a list that has one.
    if (results.empty())
        return;
    const Physics::RaycastResult hit = Physics::RaycastResult::ChooseClosest(results);
    const auto k = static_cast<std::size_t>(index);
    Vector2 v = system.Velocities()[k];
    const float s = v.Length();
    // Slow contacts are silent, so a casing at rest does not rattle. Above the threshold volume
    // starts at 0.5 and rises with speed: 3.2 gives 2 * 0.1 + 0.5 = 0.7. The sound uses the old
    // position because the next line replaces it.
    if (s > 1.2f) {
        PlaySound(system.Positions()[k], (s - 1.2f) * 0.1f + 0.5f, sound);
        system.Positions()[k] = hit.point + hit.normal;
    } else {
        system.Positions()[k] = hit.point;
    }
    v = 0.9f * v;
    // Removing 1.6 times the normal part reverses it at 60 percent. Falling straight down at 2,
    // the casing is first slowed to 1.8 and then leaves upward at 1.08; motion along the surface
    // keeps 90 percent.
    v = v - 1.6f * Vector2::Dot(v, hit.normal) * hit.normal;
    system.Velocities()[k] = v;
}

void ParticleSystemSet::Casings_OnDie(int32_t index) { CasingDeath(*casings, index); }

void ParticleSystemSet::Shells_OnDie(int32_t index) { CasingDeath(*shotgunShells, index); }

void ParticleSystemSet::CasingDeath(Pool& system, int32_t index)
{
    const auto k = static_cast<std::size_t>(index);
    const Graphics::Sprite* sprite = system.Animations()[k];
    // A particle without a sprite has nothing to leave behind.
    if (sprite == nullptr)
        return;
    const Vector2 p = system.Positions()[k];
    // This list belongs to the game and is shared, so it is emptied before the raycast and again
    // after it; only the returned flag is used.
    std::vector<Physics::RaycastResult>& results = game.RaycastResults();
    results.clear();
    // Looks 2 units down, so a casing that dies in the air leaves no decal.
    const bool onFloor = poolGame.ProcessRaycast(Engine::Segment(p, p + Vector2(0, 2)), CollisionMask::LEVEL_ALL,
                                                 Physics::RaycastMode::NORMAL, results);
    results.clear();
    // Shifted by half the sprite's size to centre it: an 8 by 4 sprite at (100, 50) is drawn at
    // (96, 48).
    if (onFloor)
        game.DrawDecal(*sprite, p - 0.5f * Vector2(sprite->Width(), sprite->Height()));
}

} // namespace Zividuz::Gameplay
