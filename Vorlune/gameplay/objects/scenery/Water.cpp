/*
 * Runs a pool whose wave heights live in the physics body and whose rest level follows a circuit
 * signal. InitializeCore, reached through Initialize or InitializeForLoad, must run first, because
 * it builds the body, vertex strip and level sweep that Update relies on. Update pushes wind and
 * tentacles into the body's wave arrays, sweeps the level, throws spray and then steps the waves,
 * while Draw blends old and new heights into the strip. Collisions come in through a callback on
 * the body and become splash sounds. Y grows downwards, so a negative wave height stands above the
 * rest surface.
 */
#include "gameplay/objects/scenery/Water.h"

#include "engine/content/HotReloadManager.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/scenery/ISceneryWorld.h"
#include "graphics/BatchManager.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/WaterBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/objects/LayerObjectCreators.h"
#include "saves/SaveTraits.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundPath.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "VorluneModule.h"

#include "BlendState.h"
#include "DepthStencilState.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "Matrix.h"
#include "NumericCast.h"
#include "PrimitiveType.h"
#include "SamplerState.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace Zividuz::Gameplay::Objects {

namespace {

// Dividing a 32-bit sample by this gives a fraction from 0 up to, but not including, 1.
constexpr double twoTo32 = 4294967296.0;

// One step of a 32-bit xorshift generator; 1 becomes 270369, for example. Zero maps to zero for
// ever, so a seed must not be zero.
uint32_t XorShift(uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

// Swaps a zero sample for 1, because XorShift could never leave zero.
uint32_t NonZeroSample(Engine::EngineRandom& random)
{
    const auto sample = static_cast<uint32_t>(random.Next());
    return sample == 0 ? 1u : sample;
}

const Sounds::SoundPath& ActionPath()
{
    static const Sounds::SoundPath path("action");
    return path;
}

} // namespace

const Framework::VertexDeclaration& WaterVertex::Declaration()
{
    using Framework::VertexElementFormat;
    using Framework::VertexElementUsage;
    // The stride of 32 bytes and the offsets 0, 12 and 24 mirror the member order of WaterVertex,
    // so a change to that struct must be made here too.
    static const Framework::VertexDeclaration declaration(
        32, {{0, VertexElementFormat::Vector3, VertexElementUsage::Position, 0},
             {12, VertexElementFormat::Vector3, VertexElementUsage::Normal, 0},
             {24, VertexElementFormat::Vector2, VertexElementUsage::TextureCoordinate, 0}});
    return declaration;
}

Water::Water() : GameObject(Engine::Interface::CIRCUIT_OBJECT | Engine::Interface::HAS_BODY) {}

Water::~Water() { ReleaseAssets(); }

// Stores the level's settings before InitializeCore, which reads them. The signal state is made
// last and starts at 0, which matches the starting level, so a new pool stands still.
Water& Water::Initialize(ISceneryWorld& w, Vector2 position, float width, float height, float change, float speed,
                         bool hotSpring, float wind)
{
    world = &w;
    initPosition = position;
    initWidth = width;
    initHeight = height;
    levelChange = change;
    levelChangeSpeed = speed;
    isHotSpring = hotSpring;
    windMultiplier = wind;
    InitializeCore();
    oldLevel = level->current;
    state = &w.NewState(0.0f);
    return *this;
}

// Builds from the init fields as they stand, so position, size, level settings and the hot spring
// flag must be in place before the call. Unlike Initialize, it makes no signal state; while state
// is null, Update aims the level at 0.
void Water::InitializeForLoad(ISceneryWorld& w)
{
    world = &w;
    InitializeCore();
}

int32_t Water::SurfacePoints() const { return static_cast<int32_t>(body->wavePoints.size()); }

void Water::InitializeCore()
{
    // A repeated call first drops the former body, sounds and effect subscription, so none of them
    // is left registered twice.
    ReleaseAssets();
    // The body hangs on its centre point, so the top-left position is shifted by half the size.
    point = std::make_unique<Physics::PhysicalPoint>(initPosition + Vector2(initWidth / 2, initHeight / 2), Vector2(),
                                                     1.0f, 1.0f, 1.0f);
    body = std::make_unique<Physics::Bodies::WaterBody>(&world->PhysicsWorld(), point.get(), initWidth, initHeight);
    body->collisionFlags = Physics::CollisionMask::WATER | Physics::CollisionMask::VERLET_OPAQUE;
    body->collideWith = Physics::CollisionMask::ALL;
    body->SetIsDynamic(false);
    body->userData = this;
    // The callback and userData both hold this pool's address, so the pool must not move in memory
    // while the body exists.
    body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
    body->Activate();
    aabb = body->AABB();
    // Headroom above the surface keeps the pool counted as on screen while only its crests or
    // tentacles show; tentacles rise up to 24.
    aabb.minY -= 32;

    const int32_t n = SurfacePoints();
    // A triangle strip of 2n vertices holds 2n - 2 triangles, and this is the triangle count. With
    // 50 surface points there are 100 vertices and 98 triangles.
    pointCount = 2 * n - 2;
    waterPoints.assign(static_cast<std::size_t>(std::max(0, 2 * n)), WaterVertex{});

    if (Sounds::SoundSystem* sounds = world->SoundSystem())
        waterLevelSource = std::make_unique<Sounds::SoundSource>(*sounds, world->AISound());
    // The texture is loaded before WriteStrip, which divides by its size; the lower bound of 1
    // keeps that division valid. Without a reload manager the size stays 1 and Draw returns early.
    if (Engine::HotReloadManager* reload = world->HotReload()) {
        lightEffects = reload->LoadWatched<Framework::Texture2D>(isHotSpring ? "Textures/Goo" : "Textures/Water");
        textureWidth = static_cast<float>(std::max(1, lightEffects->Asset().Width()));
        textureHeight = static_cast<float>(std::max(1, lightEffects->Asset().Height()));
    }
    rect = Engine::FloatRect(initPosition.X, initPosition.Y, initWidth, initHeight);
    WriteStrip(initHeight);
    if (Engine::HotReloadManager* reload = world->HotReload()) {
        waterEffect = reload->LoadWatched<Framework::Effect>("Effects/Objects/Water");
        // A reload can replace the effect's parameters, so the cached pointers are read again each
        // time.
        effectToken = waterEffect->SubscribeOnHotReload([this](auto&) { ReadEffectParameters(); });
        ReadEffectParameters();
    }

    // Without a distance to move, the level has nowhere to go.
    const float speed = levelChange == 0.0f ? 0.0f : std::abs(levelChangeSpeed / levelChange);
    // The sweep runs on the 0 to 1 signal, not on distance, hence the division: a change of 64 at
    // speed 32 gives a rate of 0.5. An overflowing quotient falls back to 0.
    level.emplace(world->Clock(), 0.0f, std::isfinite(speed) ? speed : 0.0f);
    tentacleTracker.emplace(world->Clock(), 1.0f);
    tentacleTracker->Reset();
    // UpdateWaterSize measures from these resting values, so rounding errors don't build up as the
    // level moves back and forth.
    startingPositionY = rect.position.Y;
    startingSizeY = rect.size.Y;

    waterSplash = world->FindSoundDescription("sounds/water/water_splash");
    waterIn = world->FindSoundDescription("sounds/water/water_in");
    waterOut = world->FindSoundDescription("sounds/water/water_out");
    strongSplashStrong = world->FindSoundDescription("sounds/water/water_splash_strong");
    waterLevelChangeSound = world->FindSoundDescription("sounds/water/water_fill_in");

    tentaclePosition = -1;
    if (isHotSpring) {
        body->waveDissipation = 0.95f;
        body->waveSpeed = 0.05f;
        body->viscosity = 3.0f;
        body->fluidType = Physics::FluidType::GOO;
        // The first tentacle waits 120 to 359 steps: a seed halfway through the 32-bit range gives
        // 120 + 120 = 240.
        tentacleSeed = XorShift(NonZeroSample(world->Random()));
        nextTentacle = world->StepCounter() + 120 + static_cast<uint64_t>(std::floor(tentacleSeed / twoTo32 * 240.0));
    }
    colorV4 = isHotSpring ? hotSpringColor : waterColor;
}

// Lays out a zigzag strip: odd vertices lie on the surface and even ones on the pool floor. Vertex
// 2k + 1 sits at x0 + 4k, right at surface point k, and the floor vertex after it 2 further on.
// The height argument only sets how often the texture repeats downwards, so the texture isn't
// squeezed when the level changes; Draw sets the true surface Y.
void Water::WriteStrip(float height)
{
    if (waterPoints.empty())
        return;
    const auto n = static_cast<float>(SurfacePoints());
    const float u = 4.0f * n / textureWidth, v = height / textureHeight;
    const float x0 = initPosition.X, y0 = initPosition.Y;
    const auto count = static_cast<float>(pointCount);
    using Framework::Vector3;
    // The first floor corner and the last surface corner fall outside the pairs of the loop and
    // square off both ends of the strip.
    waterPoints[0] = {Vector3(x0, y0 + initHeight, 0), Vector3(0, v, 0), Vector2(0, v)};
    for (int32_t i = 1; i <= pointCount; i += 2) {
        const auto fi = static_cast<float>(i);
        waterPoints[static_cast<std::size_t>(i)] = {Vector3(x0 + 2 * (fi - 1), y0, 0),
                                                    Vector3(u * (fi - 1) / count, 0, 0), Vector2(u * fi / count, 0)};
        waterPoints[static_cast<std::size_t>(i + 1)] = {Vector3(x0 + 2 * fi, y0 + initHeight, 0),
                                                        Vector3(u * fi / count, v, 0),
                                                        Vector2(u * (fi + 1) / count, v)};
    }
    waterPoints[static_cast<std::size_t>(pointCount + 1)] = {Vector3(x0 + 2 * count, y0, 0), Vector3(u, 0, 0),
                                                             Vector2(u, 0)};
}

void Water::ReadEffectParameters()
{
    const Framework::EffectParameterCollection& parameters = waterEffect->Asset().Parameters();
    matrixParameter = parameters["WorldViewProjection"];
    textureParameter = parameters["Texture"];
    colorParameter = parameters["Color"];
    colorHighlightParameter = parameters["ColorHighlight"];
    timeParameter = parameters["Time"];
}

Framework::Effect* Water::WaterEffect() const { return waterEffect ? &waterEffect->Asset() : nullptr; }

// Drives one column near the windward end with a slow sine and damps both ends so waves fade
// there. It must run once per wave step, since each call advances swellTime.
void Water::ProcessSwells(double time)
{
    const std::optional<float> wind = world->Wind();
    const int32_t n = SurfacePoints();
    if (windMultiplier == 0.0f || !wind || *wind == 0.0f || n < minSwellPoints)
        return;
    // The factor swings between about 3 and 7, changing both the strength and the pace of the
    // swell. At 5 the phase moves 5 / 60 per call, or roughly 75 calls for a full cycle.
    const float e = 2.0f * Engine::EngineMath::QuickSin(1.2 * time) + 5.0f;
    swellTime += e / 60.0;
    const float swell = std::abs(*wind) * windMultiplier * 100.0f * e * Engine::EngineMath::QuickSin(swellTime) +
                        0.2f * Engine::EngineMath::QuickSin(20.0 * time);
    // Wind to the right pushes column 15, wind to the left column n - 16. The minimum of 32 points
    // keeps both inside the array and on their own halves.
    body->waveVelocities[static_cast<std::size_t>(*wind > 0.0f ? 15 : n - 16)] += swell;
    for (int32_t i = 0; i < std::min(n, 16); ++i) {
        // Damping runs from 0.5 at the outermost column to 1.0 at the sixteenth, so the driven
        // column keeps its whole push.
        const float damping = 0.5f + static_cast<float>(i) / 30.0f;
        for (const int32_t at : {i, n - 1 - i}) {
            body->waveVelocities[static_cast<std::size_t>(at)] *= damping;
            body->wavePoints[static_cast<std::size_t>(at)] *= damping;
        }
    }
}

// Plays 180 steps of 1/60, the three seconds leading up to now, so that a windy pool on screen
// starts with waves already formed. swellTime is carried on, so the next Update continues the same
// phase. Without wind, existing waves are left alone.
void Water::PrecomputeSwells()
{
    const std::optional<float> wind = world->Wind();
    if (windMultiplier == 0.0f || !wind || *wind == 0.0f || !world->IsOnScreen(body->AABB()))
        return;
    body->ClearWaves();
    double t = world->Clock().Time() - 3.0;
    for (int32_t round = 0; round < 180; ++round, t += 1.0 / 60.0) {
        ProcessSwells(t);
        body->UpdateWaves();
    }
}

// Signal and level are handled even off screen, so a distant pool still fills or drains; swells,
// tentacles, spray and wave steps run only on screen.
void Water::Update()
{
    level->target = state ? state->Value() : 0.0f;
    aabb = body->AABB();
    aabb.minY -= 32;
    oldLevel = level->current;
    const bool onScreen = world->IsOnScreen(aabb);
    const int32_t n = SurfacePoints();

    if (onScreen) {
        ProcessSwells(world->Clock().Time());
        // A tentacle goes through three stages: waiting for nextTentacle, rising while the tracker
        // runs, then scheduling the next one. All of this pauses off screen.
        if (isHotSpring && world->StepCounter() > nextTentacle) {
            if (tentaclePosition == -1) {
                tentacleTracker->Set();
                tentacleSeed = XorShift(tentacleSeed);
                // For 50 surface points the fraction spans 40 places, giving 4 to 43, clear of
                // both ends.
                tentaclePosition = static_cast<int32_t>(tentacleSeed / twoTo32 * (n - 10)) + 4;
            }
            if (!tentacleTracker->IsFinished()) {
                // In a very narrow pool the computed place can fall outside this range; the cycle
                // then runs its course without touching the wave array.
                if (tentaclePosition >= 4 && tentaclePosition <= n - 6) {
                    const float p = tentacleTracker->Progress();
                    // A parabola over the tracker's progress: 0 at the start, 1 halfway, 0 at the
                    // end. The pull on the two columns therefore swells and dies away smoothly, by
                    // at most 2 per step.
                    const float w = 1.0f - ((p - 0.5f) * 2.0f) * ((p - 0.5f) * 2.0f);
                    for (const int32_t at : {tentaclePosition, tentaclePosition + 1}) {
                        float& h = body->wavePoints[static_cast<std::size_t>(at)];
                        // Up is negative, so max is what stops the column from rising past
                        // tentacleHeight.
                        h = std::max(tentacleHeight, h - 2.0f * w);
                    }
                }
            } else {
                tentacleSeed = XorShift(tentacleSeed);
                nextTentacle =
                    world->StepCounter() + 120 + static_cast<uint64_t>(std::floor(tentacleSeed / twoTo32 * 240.0));
                tentaclePosition = -1;
            }
        }
    }

    // A pool with no distance to move never changes, whatever its signal.
    if (levelChange != 0.0f && level->current != level->target) {
        level->ProcessLinearInUpdate();
        world->ShakeCamera(20.0f, 0.3f);
        UpdateWaterSize();
        if (waterLevelSource) {
            waterLevelSource->Update();
            // The filling sound is started once and then kept alive by Update while the level
            // moves.
            if (!waterLevelSource->IsPlaying()) {
                waterLevelSource->PlaySound(waterLevelChangeSound, initPosition, Vector2());
                waterLevelSource->SetParameter(ActionPath(), 1.0f);
            }
        }
    }
    // Checked after the sweep, so the sound is let go in the same step in which the level arrives.
    if (level->current == level->target && waterLevelSource && waterLevelSource->IsPlaying()) {
        waterLevelSource->SetParameter(ActionPath(), 0.0f);
        waterLevelSource->ReleaseNow();
    }

    if (onScreen) {
        const std::optional<float> wind = world->Wind();
        if (windMultiplier != 0.0f && wind && *wind != 0.0f) {
            // One draw from the world's generator seeds a local sequence, so the number of crests
            // doesn't affect how far the shared generator advances.
            uint32_t x = NonZeroSample(world->Random());
            const std::vector<float>& heights = body->wavePoints;
            for (int32_t i = 1; i < n - 1; ++i) {
                const float h = heights[static_cast<std::size_t>(i)];
                const float left = heights[static_cast<std::size_t>(i - 1)], right = heights[static_cast<std::size_t>(i + 1)];
                // A crest is higher than both neighbours, meaning a smaller value, and sharper
                // than 0.2 against their mean. A height of -3 between two of -2 differs by 1 and
                // sprays.
                if (!(h < left && h < right && std::abs(h - (left + right) * 0.5f) > 0.2f))
                    continue;
                x = XorShift(x);
                const auto r = static_cast<float>(x / twoTo32);
                // Surface points lie 4 apart, as in the strip. The random factor of 0.5 to 1
                // starts the drop between half the crest's height and its tip.
                const Vector2 at(initPosition.X + 4.0f * static_cast<float>(i), initPosition.Y + h * (0.5f + 0.5f * r));
                x = XorShift(x);
                // The wind's sign carries into vx, with a strength of 1500 to 5000 times the wind;
                // the angle below turns leftward spray round by half a circle.
                const float vx = (1500.0f + 3500.0f * static_cast<float>(x / twoTo32)) * *wind;
                world->AddWaterSplash(at, Vector2(vx, -1.0f), sprayColor, vx < 0.0f ? Engine::EngineMath::fPI : 0.0f);
            }
        }
        body->UpdateWaves();
    }
}

// Moves the surface while the floor stays put. With a top of 100, a height of 200, a change of 40
// and a level of 0.5, the top becomes 120, the height 180 and the centre 210, so the floor remains
// at 300.
void Water::UpdateWaterSize()
{
    const float d = levelChange * level->current;
    rect.position.Y = startingPositionY + d;
    rect.size.Y = startingSizeY - d;
    body->SetHeight(rect.size.Y);
    body->UpdateDimensions();
    point->TeleportTo(Vector2(point->Position().X, rect.position.Y + rect.size.Y / 2));
    // The box and then the bucket are refreshed only after both height and centre have changed, so
    // neither is worked out from a half-updated body.
    body->UpdateAABB();
    body->UpdateBucketIfActive();
    WriteStrip(rect.size.Y);
}

// Turns a body entering or leaving the water into one sound. The early returns leave the body's
// last submerged time alone, so a touch too weak to be heard doesn't start the cooldown.
void Water::Body_OnCollision(const Physics::BodyCollision& collision)
{
    if (world->TicksSinceModeStart() < quietStartTicks)
        return;
    const bool waterIsA = collision.a == body.get();
    Physics::Body* other = waterIsA ? collision.b : collision.a;
    if (!other)
        return;
    const Vector2 otherPosition = other->center->Position();
    const int64_t now = Framework::SaturatingCast<int64_t>(world->Clock().Time() * 1e7);
    const int64_t last = other->LastTimeSubmerged();
    // The minimum value marks a body with no recorded time; testing it first also avoids an
    // overflow in the subtraction.
    if (last != std::numeric_limits<int64_t>::min() && now - last < splashCooldown)
        return;
    if (body->Height() < 5.0f || other->GetFluidSubmergence().depth >= 20.0f)
        return;
    // The sign is turned so that vy means the same whichever side of the collision the water is
    // on: positive for entering, otherwise leaving.
    float vy = waterIsA ? collision.velocityDifference.Y : -collision.velocityDifference.Y;
    if (level->current != level->target)
        vy += level->sweepSpeed;
    // Kinetic energy of the vertical motion alone: mass 2 at speed 3 gives 9.
    const float energy = vy * vy * other->center->mass * 0.5f;
    if (energy <= 0.1f)
        return;
    const float top = body->AABB().minY;
    // If the spot 24 above the surface is covered under the WATER mask, no sound is made.
    if (world->PhysicsWorld().IsPointObscured(Vector2(otherPosition.X, top - 24.0f), Physics::CollisionMask::WATER,
                                              nullptr))
        return;
    Sounds::SoundDescription* sound = nullptr;
    float volume = 0;
    if (vy > 0.0f) {
        if (energy <= 4.0f)
            return;
        // Entry is silent up to energy 4 and reaches full volume at 14; an energy of 9 gives 0.5
        // and picks waterIn.
        volume = std::min(1.0f, (energy - 4.0f) * 0.1f);
        sound = energy < 20.0f ? waterIn : (energy < 40.0f ? waterSplash : strongSplashStrong);
    } else {
        // Leaving is heard from much lower energies and is already at full volume by 4.1.
        volume = std::min(1.0f, (energy - 0.1f) * 0.25f);
        sound = waterOut;
    }
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(Vector2(otherPosition.X, top), Vector2(), volume, volume, sound, Sounds::AISoundType::ENVIRONMENT,
                        false, nullptr);
    other->SetLastTimeSubmerged(now);
}

// Rewrites only the surface vertices; floor vertices and texture steps stay as WriteStrip left
// them. With no effect, texture or strip it draws nothing.
void Water::Draw(Graphics::BatchManager& batches)
{
    if (!waterEffect || !lightEffects || waterPoints.empty())
        return;
    const int32_t n = SurfacePoints();
    const float lerp = batches.lerp;
    for (int32_t k = 0; k < n; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const float old = body->oldWavePoints.size() > at ? body->oldWavePoints[at] : body->wavePoints[at];
        // Blends between two wave steps: from -2 to -4 at a lerp of 0.25 gives -2.5. If no old
        // height exists, the current one is used unblended.
        const float h = old + (body->wavePoints[at] - old) * lerp;
        WaterVertex& top = waterPoints[static_cast<std::size_t>(2 * k + 1)];
        top.Position.Y = rect.position.Y + h;
        top.Normal.Y = h / textureHeight;
    }
    const float depth = batches.Layers().GetDepth(batches.Layers().waterID);
    // Strip vertices have Z = 0, so the water layer's depth is added through the matrix for the
    // depth state set below.
    const Framework::Matrix projection = Framework::Matrix::CreateTranslation(0, 0, depth) * batches.Matrix();
    if (matrixParameter)
        matrixParameter->SetValue(projection);
    if (colorParameter)
        colorParameter->SetValue(colorV4);
    if (colorHighlightParameter)
        colorHighlightParameter->SetValue(highlightColor);
    if (timeParameter)
        timeParameter->SetValue(static_cast<float>(batches.time * 0.02));
    if (textureParameter)
        textureParameter->SetValue(lightEffects->Asset());

    Framework::GraphicsDevice& device = batches.Device();
    // Only the rasterizer state is put back afterwards; the blend, sampler and depth states set
    // here stay on the device.
    const Framework::RasterizerState previous = device.RasterizerState();
    device.SetRasterizerState(Graphics::BatchManager::CullNoneRasterizerState());
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    device.SamplerStates()[0] = Framework::SamplerState::LinearWrap();
    device.SetDepthStencilState(Framework::DepthStencilState::Default());
    for (Framework::EffectPass& pass : waterEffect->Asset().CurrentTechnique().Passes()) {
        pass.Apply();
        device.DrawUserPrimitives(Framework::PrimitiveType::TriangleStrip, std::span<const WaterVertex>(waterPoints), 0,
                                  pointCount, WaterVertex::Declaration());
    }
    device.SetRasterizerState(previous);
}

Physics::Body* Water::get__HasBody_OwnBody() { return body.get(); }

Logic::CircuitNode* Water::get_CircuitNode() { return state; }

Framework::Color Water::get_Color() const
{
    // The fraction is cut off, not rounded: the plain water colour reads back as 0, 12, 25, 76.
    const auto channel = [](float v) { return static_cast<uint8_t>(Framework::SaturatingCast<int32_t>(v * 255.0f)); };
    return Framework::Color(channel(colorV4.X), channel(colorV4.Y), channel(colorV4.Z), channel(colorV4.W));
}

void Water::set_Color(Framework::Color value)
{
    colorV4 = Framework::Vector4(value.R / 255.0f, value.G / 255.0f, value.B / 255.0f, value.A / 255.0f);
}

// Can be called repeatedly, since each member is reset once released. InitializeCore,
// DisposeManaged and the destructor all rely on that.
void Water::ReleaseAssets()
{
    if (waterEffect) {
        // The reload callback captures this pool, so it is removed before the effect goes.
        waterEffect->UnsubscribeOnHotReload(effectToken);
        waterEffect->Dispose();
        waterEffect.reset();
    }
    if (lightEffects) {
        lightEffects->Dispose();
        lightEffects.reset();
    }
    // These point into the effect just released and must not outlive it.
    matrixParameter = textureParameter = colorParameter = colorHighlightParameter = timeParameter = nullptr;
    if (waterLevelSource) {
        waterLevelSource->StopNow();
        waterLevelSource->ReleaseNow();
        waterLevelSource.reset();
    }
    // The body leaves the world while its point still exists.
    body.reset();
    point.reset();
}

// Leaves body and point null, so Update must not be called afterwards unless the pool is
// initialized again.
void Water::DisposeManaged() { ReleaseAssets(); }

void Water::Describe(Reflection::TypeBuilder<Water>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Water", vorluneModule).Base<Engine::GameObject>();
}

namespace {

const Reflection::Registration<Water> waterRegistration;

const Scene::ObjectCreatorRegistration<Scene::WaterArguments> creator(
    [](Engine::GameSystem* game, const Scene::WaterArguments& a) {
        if (!game)
            throw Engine::EngineException("A water pool needs a running game.");
        auto water = Engine::MakeOwned<Water>();
        // The pool owns its world, and Initialize receives a reference to that same object, so it
        // has to be stored first.
        water->ownedWorld = MakeGameSceneryWorld(*game);
        water->Initialize(*water->ownedWorld, a.position, a.width, a.height, a.levelChangeOnReceive,
                          a.levelChangeSpeed, a.hotSpring, a.windMultiplier);
        return Engine::Owned<Engine::GameObject>(std::move(water));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
