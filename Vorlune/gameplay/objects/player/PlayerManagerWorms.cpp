// The worms that run away from lost biomass: to the nearest corrupted hive place, or to the
// creature that pulls a cut-off part back.
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/hive/WormHive.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/errors/EngineException.h"
#include "engine/math/AABB.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/objects/LevelObjectSeams.h"

namespace Zividuz::Gameplay::Objects {

namespace {
constexpr const char* desynchronized = "Something desynchronized in the MonsterManager.";
// Speed is straight-line distance per update: over a distance of 400, full speed advances the
// curve by 4 / 400 = 0.01 each time. From rest, steps of 0.1 reach it in about 40 updates.
constexpr float maxSpeed = 4.0f;
constexpr float acceleration = 0.1f;
} // namespace

void PlayerManager::WormRunningAway::Start(Framework::Vector2 at, Zividuz& targetMonster)
{
    regrowingMonster = &targetMonster;
    // Worms are reused and Destination looks at both targets, so each Start overload clears the
    // one it does not use.
    targetHivePlace = nullptr;
    StartCore(at, targetMonster.Position(0));
}

void PlayerManager::WormRunningAway::Start(Framework::Vector2 at, WormHive& targetHive)
{
    regrowingMonster = {};
    targetHivePlace = &targetHive;
    StartCore(at, targetHive.WormTarget());
}

// Lays out the curve but leaves time and speed alone, so those must be ready beforehand; GetWorm
// revives the worm before Start is called.
void PlayerManager::WormRunningAway::StartCore(Framework::Vector2 at, Framework::Vector2 destination)
{
    position = oldPosition = startPosition = at;
    // A worm whose destination is its start gets an infinite step and ends in its first update.
    const float d = Framework::Vector2::Distance(at, destination);
    invDistance = 1.0f / d;
    Engine::EngineRandom& random = manager->World().Random();
    // The sample gets its own statement because C++ does not fix the order in which operands are
    // evaluated, and the order of draws from the shared generator would then be open.
    const float u1 = static_cast<float>(random.Sample());
    // Puts the first control point on a ring around the start: at distance 200 a sample of 0.5
    // gives a radius of 0.375 * 200 = 75.
    bezierPosition1 = startPosition + Engine::RandomExtensions::OnUnitCircle(random) * ((0.25f + 0.25f * u1) * d);
    const float u2 = static_cast<float>(random.Sample());
    // Kept as an offset, unlike the first control point, because Update adds it to a destination
    // that may have moved.
    bezierPosition2 = Engine::RandomExtensions::OnUnitCircle(random) * ((0.25f + 0.25f * u2) * d);
    spriteOffset = static_cast<float>(random.Sample());
}

// Asked again on each update, so the curve's end follows a moving creature. A creature takes
// precedence over a hive, and with neither the result is the zero vector.
Framework::Vector2 PlayerManager::WormRunningAway::Destination() const
{
    if (auto* monster = static_cast<Zividuz*>(regrowingMonster.Value()))
        return monster->Position(0);
    if (targetHivePlace)
        return targetHivePlace->WormTarget();
    return {};
}

void PlayerManager::WormRunningAway::Update()
{
    // Written as a negated range so that a NaN time also counts as finished.
    if (!(time >= 0 && time < 1))
        return;
    if (speed < maxSpeed)
        speed = std::min(speed + acceleration, maxSpeed);
    time += speed * invDistance;
    const Framework::Vector2 destination = Destination();
    oldPosition = position;
    position = Engine::EngineMath::CubicBezierCurve(startPosition, bezierPosition1, destination + bezierPosition2,
                                                    destination, time);
    direction = Engine::VorluneVector2Extensions::SafeNormalize(position - oldPosition);
    const Engine::AABB box(position.X - 16, position.Y - 16, position.X + 16, position.Y + 16);
    // A NaN position (a worm already at its destination) overlaps nothing and ends here too.
    if (!manager->World().IsVisible(box) || time >= 1) {
        // A worm that leaves the view counts as arrived, so the hive gets it whether or not the
        // player watched. This must precede KillMe, which clears targetHivePlace on the way back
        // to the pool.
        if (targetHivePlace)
            targetHivePlace->AddWorm();
        KillMe();
    }
}

void PlayerManager::WormRunningAway::Draw(Graphics::SpriteCollection& sprite, Graphics::BatchManager& batches) const
{
    if (!(time >= 0 && time < 1))
        return;
    // Blends the last two update positions so that motion stays smooth when drawing and updating
    // run at different rates.
    const Framework::Vector2 at = oldPosition + (position - oldPosition) * batches.lerp;
    // The random offset shifts the animation by up to 400 frames, which keeps the worms of one
    // swarm out of step. It also picks each worm's shade between grey and white.
    const auto frame = static_cast<int32_t>((batches.time + static_cast<double>(spriteOffset) * 10.0) * 40.0);
    const Framework::Color colour = Framework::Color::Lerp(Framework::Color::Gray(), Framework::Color::White(), spriteOffset);
    sprite[frame].DrawRotated(at, direction, colour);
}

void PlayerManager::WormRunningAway::KillMe() { manager->KillWorm(*this); }

void PlayerManager::WormRunningAway::OnReturnToPool(WormRunningAway* takingPlace)
{
    IncrementGeneration();
    // The worm that moves into the freed slot takes over this index, so it has to be handed on
    // before being cleared to -1.
    if (takingPlace)
        takingPlace->poolIndex = poolIndex;
    poolIndex = -1;
    regrowingMonster = {};
    targetHivePlace = nullptr;
}

PlayerManager::WormRunningAway& PlayerManager::GetWorm()
{
    WormRunningAway* worm = nullptr;
    int index = 0;
    if (!wormsRunningAway.GetFree(worm, index)) {
        // Taken before Add, since the old count is the index the appended worm will have.
        index = wormsRunningAway.Count();
        worm = wormsRunningAway.Add(Engine::MakeOwned<WormRunningAway>(*this));
    }
    worm->poolIndex = index;
    worm->OnRevive();
    return *worm;
}

void PlayerManager::KillWorm(WormRunningAway& killed)
{
    // An index of -1 means the worm is already back in the pool, so a second kill does nothing.
    if (killed.poolIndex == -1)
        return;
    WormRunningAway* takingPlace = nullptr;
    if (!wormsRunningAway.ReturnToPool(killed.poolIndex, takingPlace))
        throw Engine::EngineException(desynchronized);
    killed.OnReturnToPool(takingPlace);
}

void PlayerManager::SpawnDeathWormSwarm(Framework::Vector2 deathPosition)
{
    WormHive* nearest = nullptr;
    float best = 0;
    for (Scene::LevelHivePlace* place : world->HivePlaces()) {
        auto* hive = dynamic_cast<WormHive*>(place);
        if (!hive || !hive->IsCorrupted())
            continue;
        // Squared distances rank the hives just as well without a square root. On a tie the
        // earlier hive stays.
        const float d = Framework::Vector2::DistanceSquared(hive->WormTarget(), deathPosition);
        if (!nearest || d < best) {
            nearest = hive;
            best = d;
        }
    }
    // Counts one per call rather than one per worm, and does so even when no corrupted hive exists
    // and no worm is shown.
    world->SetWormsStored(world->WormsStored() + 1);
    if (nearest)
        for (int i = 0; i < 4; ++i)
            GetWorm().Start(deathPosition, *nearest);
}

// Leaves the stored count alone, and as these worms have no target hive, their arrival adds
// nothing to one either.
void PlayerManager::SpawnDeathWormSwarm(Framework::Vector2 startPosition, Zividuz& targetMonster)
{
    for (int i = 0; i < 4; ++i)
        GetWorm().Start(startPosition, targetMonster);
}

} // namespace Zividuz::Gameplay::Objects
