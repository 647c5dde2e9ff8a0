/*
 * Grows a nest's corruption: random walkers paint blots on the level's background and foreground
 * while fifteen rope tendrils stretch out and a growth sound plays. CreateVerlets lays the ropes
 * out and leaves them inactive; StartCorruption wakes them, seeds the walkers and starts the clock
 * `assimilationTime`. After that SpreadCorruption does one step per call, moving walkers through
 * IterateCorruptionSpread and then ropes and sounds from that same clock. The chamber hooks pause
 * and resume ropes and sound. Both clocks, `monsterSpread` and the slots of `nodes` must exist
 * beforehand, since nothing here creates them.
 */
#include "gameplay/objects/hive/HivePlace.h"

#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/CollisionMask.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

constexpr float tendrilReach = 300.0f;
constexpr float tendrilHardness = 0.7f;
constexpr float bucketReserveReach = 80.0f;
constexpr int32_t bucketReserveSpare = 64;

} // namespace

// The corruption. Its tendrils and growth sound come with its drawing.

void HivePlace::StartCorruption()
{
    PlayGrowth();
    isCorrupted = true;
    isBeingAssimilated = true;
    assimilationTime->Set();
    for (VerletObject& rope : verletObjects)
        rope.OnChamberActivate();
    Scene::Level& level = world->Level();
    const Engine::AABB box = chamber ? chamber->Bounds() : Engine::AABB{};
    const float blots = static_cast<float>(monsterSpread->Count());
    for (int32_t pass = 0; pass < spreadPasses; ++pass)
        for (Scene::Layer* layer : {level.Background(), level.Foreground()}) {
            // Each pass takes one slot per layer, so a first start fills 40 × 2 = 80 of the 250
            // slots and leaves 170 for children. The break leaves only the layer loop, but
            // `currentSpread` never falls here, so later passes add nothing either.
            if (currentSpread >= maxSpreadNodes)
                break;
            const bool background = layer == level.Background();
            SpreadNode& node = nodes[static_cast<std::size_t>(currentSpread++)];
            node.limit = box;
            node.origin = position;
            node.layer = layer;
            node.life = 1.0f;
            node.position = position;
            // The whole part of this index picks the blot's sprite and the fraction feeds the
            // probe length and blot size in Spread.
            node.spreadIndex = Engine::RandomExtensions::NextFloat(random) * blots;
            // About one walker in five takes the fixed violet of its layer; the rest blend between
            // two reds with one further draw. The number of draws therefore varies per walker, and
            // changing it shifts every later value from `random`.
            if (Engine::RandomExtensions::NextFloat(random) > 0.8f)
                node.color = background ? Framework::Color(33, 20, 46, 255) : Framework::Color(76, 51, 178, 255);
            else if (background)
                node.color = Framework::Color::Lerp(Framework::Color(7, 5, 5, 255), Framework::Color(15, 5, 5, 255),
                                                    Engine::RandomExtensions::NextFloat(random));
            else
                node.color = Framework::Color::Lerp(Framework::Color(178, 10, 10, 255), Framework::Color(255, 76, 76, 255),
                                                    Engine::RandomExtensions::NextFloat(random));
            node.bias = Engine::RandomExtensions::OnUnitCircle(random);
        }
}

// Puts the nest in its corrupted state without playing the growth out. StartCorruption must come
// first, because it restarts the clock and wakes the ropes, which would undo the later lines.
// Marking each tendril as played keeps the throw sounds silent.
void HivePlace::AssimilateImmediately()
{
    StartCorruption();
    squishySquishyBody->Activate();
    assimilationTime->SetProgress(5.0f, 0.5f);
    spreadAllAtOnce = true;
    verletPlayed.fill(true);
    for (VerletObject& rope : verletObjects)
        rope.OnChamberDeactivate();
}

void HivePlace::SpreadCorruption()
{
    // The order of the tests matters: IterateCorruptionSpread moves the walkers as a side effect,
    // so it must run only while spreading step by step. With `spreadAllAtOnce` set, no walker
    // moves here and `isBeingAssimilated` stays set. Otherwise spreading ends when no walker lives
    // or after six seconds.
    if (isBeingAssimilated && !spreadAllAtOnce &&
        (IterateCorruptionSpread() == 0 || assimilationTime->GetCustomProgress(static_cast<float>(totalSpreadSeconds)) >= 1.0f))
        isBeingAssimilated = false;
    SpreadTendrilsAndSounds();
}

float HivePlace::GetTime(double s, int32_t i)
{
    // Tendrils start 0.25 / 1.8, about 0.14 s, apart and each takes about 0.56 s. Tendril 0 is
    // full at s = 0.56; tendril 14 starts at 3.5 / 1.8 = 1.94 and is full at 2.5, which is 4.5 s
    // after the corruption began.
    return static_cast<float>(std::clamp(1.8 * s - 0.25 * i, 0.0, 1.0));
}

void HivePlace::SpreadTendrilsAndSounds()
{
    // Negative during the first two seconds, which GetTime clamps to 0, so every tendril stays
    // drawn in until then.
    const double s = world->Clock().Time() - assimilationTime->StartTime() - 2.0;
    for (int32_t i = 0; i < maxVerlets; ++i) {
        VerletObject& rope = verletObjects[static_cast<std::size_t>(i)];
        const float t = GetTime(s, i);
        rope.Update();
        if (t < 1.0f) {
            rope.Squeeze(t);
        } else if (!verletPlayed[static_cast<std::size_t>(i)]) {
            // The flag makes the throw sound play once, at the tendril's target, on the first step
            // that finds it fully extended.
            verletPlayed[static_cast<std::size_t>(i)] = true;
            world->PlayOneShot(verletTargets[static_cast<std::size_t>(i)], 1.0f, tendrilThrow);
        }
    }
    if (!chamberTime->IsFinished()) {
        // The ropes settle during the last eighth of the half second after the chamber's entry.
        const float d = std::max(0.0f, chamberTime->Progress() * 4.0f - 3.0f);
        for (VerletObject& rope : verletObjects) {
            rope.DampVelocities(d);
            rope.SpreadEquidistantially(rope.A()->Position(), rope.B()->Position(), d);
        }
    }
    if (IsLastActivated() && assimilationTime->Progress() > 0.5f) {
        // A 60-frame cycle: the first beat on frame 0, the second on frame 20, then 40 frames of
        // rest.
        const uint64_t beat = world->PhysicsFrame() % 60;
        if (beat == 0)
            Play(heartBeatA);
        else if (beat == 20)
            Play(heartBeatB);
    }
    if (isGrowthPlaying)
        world->MoveGrowthLoop(position, assimilationTime->GetCustomProgress(10.0f));
}

void HivePlace::CreateVerlets()
{
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    IVerletWorld& verlets = world->Verlets();
    raycastResults.reserve(64);
    int32_t total = 0;
    for (int32_t i = 0; i < maxVerlets; ++i) {
        const Vector2 direction = Engine::RandomExtensions::OnUnitCircle(random);
        // The root lies 5 to 15 units from the nest, in the direction of the throw.
        const Vector2 start = position + direction * (Engine::RandomExtensions::NextFloat(random) * 10.0f + 5.0f);
        Vector2 end = start + direction * tendrilReach;
        VerletObjectSettings settings = VerletObjectSettings::defaultSettings;
        settings.hardness = tendrilHardness;
        const float near = 4.0f * static_cast<float>(settings.segmentLength);
        if (physics.ProcessRaycast(Engine::Segment(start, end), CollisionMask::LEVEL_ALL, Physics::RaycastMode::NORMAL,
                                   raycastResults, false)) {
            const Vector2 hit = Physics::RaycastResult::ChooseClosest(raycastResults).point;
            // A squared distance against 32, as the walls near the root are meant to be reached.
            end = Vector2::DistanceSquared(start, hit) > near ? hit : start + direction * near;
        }
        VerletObject& rope = verletObjects[static_cast<std::size_t>(i)];
        rope.Initialize(verlets, start, end, settings);
        rope.SetCollisionFlags(CollisionMask::NONE);
        rope.SetCollideWith(CollisionMask::NONE);
        rope.limitDisplayedLength = false;
        rope.SetSprite(tendrilSprites[static_cast<std::size_t>(random.Next(2))]);
        rope.FixA(start);
        // The rope is laid out over its full throw before B is pinned back to the nest. The far
        // end survives only in `verletTargets`, which the throw sound uses.
        rope.FixB(position);
        total += rope.Count();
        verletPositions[static_cast<std::size_t>(i)] = start;
        verletTargets[static_cast<std::size_t>(i)] = end;
    }
    raycastResults.clear();
    for (VerletObject& rope : verletObjects)
        rope.OnChamberDeactivate();
    // Activating the ropes later then never grows the buckets around the nest.
    if (Scene::Layer* foreground = world->Level().Foreground()) {
        using Layer = Physics::ICollisionLayer;
        const int32_t w = foreground->BucketsW(), h = foreground->BucketsH();
        if (w > 0 && h > 0) {
            const auto bucket = [](float pixel, int32_t count) {
                return std::clamp(static_cast<int32_t>(std::floor(pixel)) >> Layer::bucketSizeBits, 0, count - 1);
            };
            // Clamping keeps a nest near the level's edge within the grid. Each bucket gets room
            // for the points of all ropes at once, plus the spare, as any one of them might hold
            // them all.
            const int32_t x0 = bucket(position.X - bucketReserveReach, w), x1 = bucket(position.X + bucketReserveReach, w);
            const int32_t y0 = bucket(position.Y - bucketReserveReach, h), y1 = bucket(position.Y + bucketReserveReach, h);
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x)
                    if (Physics::CollisionBucket* b = foreground->GetBucket(x, y))
                        b->EnsureCapacity(static_cast<std::size_t>(total + bucketReserveSpare));
        }
    }
}

void HivePlace::PlayGrowth()
{
    world->StartGrowthLoop(position, 1.0f, 0.0f);
    isGrowthPlaying = true;
}

void HivePlace::StopGrowth()
{
    // Leaving a chamber calls this for uncorrupted nests too, so without a running loop it must do
    // nothing.
    if (!isGrowthPlaying)
        return;
    world->StopGrowthLoop();
    isGrowthPlaying = false;
}

int32_t HivePlace::IterateCorruptionSpread()
{
    int32_t count = currentSpread;
    int32_t alive = 0;
    const float blots = static_cast<float>(monsterSpread->Count());
    // Fixed before the loop, so children born in this step first move in the next. `nodes` is
    // never resized here, which keeps the references to parent and child valid.
    const int32_t walkers = currentSpread;
    for (int32_t j = 0; j < walkers; ++j) {
        SpreadNode& node = nodes[static_cast<std::size_t>(j)];
        if (node.life <= 0)
            continue;
        ++alive;
        // Spread must stay first, since it moves and paints the walker whatever the other tests
        // say. A child then needs a free slot and every fourth iteration (3, 7, 11 and so on). It
        // inherits the parent's remaining life, so branching never renews it.
        if (node.Spread(random, *monsterSpread, j, growthIteration) && count < maxSpreadNodes && (growthIteration & 3) == 3) {
            SpreadNode& child = nodes[static_cast<std::size_t>(count++)];
            child.limit = chamber ? chamber->Bounds() : Engine::AABB{};
            child.origin = position;
            child.color = node.color;
            child.layer = node.layer;
            child.life = node.life;
            child.position = node.position;
            child.spreadIndex = Engine::RandomExtensions::NextFloat(random) * blots;
            child.bias = node.bias * 0.6f + Engine::RandomExtensions::OnUnitCircle(random) * 0.4f;
        }
    }
    // Slots of dead walkers are not reused one by one; they all become free once none is left.
    if (alive == 0)
        count = 0;
    currentSpread = count;
    ++growthIteration;
    return alive;
}

bool HivePlace::SpreadNode::Spread(Engine::EngineRandom& random, const Graphics::SpriteCollection& sprites,
                                   int32_t index, int32_t iteration)
{
    // Leaving the chamber's box kills a walker at once; otherwise a life of 1 lasts about 10,000
    // steps.
    if (!limit.Contains(position))
        life = 0;
    if (life <= 0)
        return false;
    spreadIndex += 0.01f;
    const Graphics::Sprite& sprite = sprites[static_cast<int32_t>(spreadIndex)];
    const Vector2 step = bias * (std::fmod(spreadIndex, 2.0f) + 3.0f);
    // The probe reaches 3 to 5 times the bias. Ahead is tried only on alternate steps, with
    // neighbouring walkers taking turns; behind is tried whenever ahead finds nothing. The blot
    // lands on the walker itself, not on the probed point.
    const bool forward = ((index + iteration) & 1) == 0 && layer && layer->IsInsideCollision(position + step);
    if (forward || (layer && layer->IsInsideCollision(position - step))) {
        float scale = life * 0.4f;
        // The index grows by 0.01 a step, so about 5 steps in every 300 paint a double-sized blot.
        if (std::fmod(spreadIndex, 3.0f) < 0.05f)
            scale *= 2.0f;
        const Vector2 size(sprite.Width(), sprite.Height());
        layer->DrawSprite(sprite, position - size * 0.5f * scale, scale, color, Scene::SpriteLayerDrawMode::NORMAL);
    }
    life -= dyingRate;
    // The random part is larger in a single step but mostly cancels out: over 100 steps a bias of
    // length 1 carries the walker 40 units, the jitter typically about 6.
    position += bias * 0.4f + Engine::RandomExtensions::OnUnitCircle(random) * 0.6f;
    return static_cast<float>(random.Sample()) > 0.98f;
}

void HivePlace::OnChamberActivate()
{
    if (!isCorrupted)
        return;
    // Restarts the settling of the ropes; `assimilationTime` is left alone, so tendrils already
    // thrown stay extended.
    chamberTime->Set();
    // Graphics rebuilt on entry lost the earlier blots: the vein picture paints them again.
    const Scene::ChamberTextureGraphics* graphics = chamber ? chamber->foregroundGraphics.get() : nullptr;
    if (!graphics || !graphics->IsAllocated()) {
        isBeingAssimilated = true;
        spreadAllAtOnce = true;
    }
    for (VerletObject& rope : verletObjects)
        rope.OnChamberActivate();
    PlayGrowth();
}

void HivePlace::OnChamberDeactivate()
{
    if (isCorrupted)
        for (VerletObject& rope : verletObjects)
            rope.OnChamberDeactivate();
    StopGrowth();
}

} // namespace Zividuz::Gameplay::Objects
