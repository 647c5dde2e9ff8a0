/*
 * Grows rings of spikes on the creature's nodes, stabs impaleable bodies near them and pays for
 * the stabs with charge. Update takes the trigger, grows and moves the rings, lets AttachBodies
 * look for victims, decides whether to switch off, and last drops expired spikes. A ring is alive
 * while its entry in spikesLives is above 0. attachedSpikes holds both spikes stuck in a victim
 * and loose ones thrown off by SpawnParticles, told apart by a null body. Draw only reads this
 * state and interpolates between steps.
 */
#include "gameplay/objects/skills/SpikeArmorSkill.h"

#include "engine/input/Controller.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/CollectionsExtensions.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/time/DutyCounter.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/AABBUtils.h"
#include "physics/collision/BucketQueries.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

// May stay null; AttachBodies then treats no part as a sticky bomb.
SpikeArmorSkill::IVictimKinds* SpikeArmorSkill::kinds = nullptr;

namespace {

using Vector2 = Framework::Vector2;
using Engine::VorluneVector2Extensions;

constexpr Framework::Color smokeColor(51, 51, 51);
constexpr Framework::Color rubbleColor(204, 51, 51);
// Must agree with the factor 0.025 in DesiredRings, which is 1 / 40: a stab by one ring costs the
// charge that supports one ring.
constexpr int32_t chargePerRing = 40;

// The complex product: v turned by the direction f.
Vector2 Turn(Vector2 v, Vector2 f) { return Vector2(v.X * f.X - v.Y * f.Y, v.X * f.Y + v.Y * f.X); }

Vector2 Centre(const Physics::Body& b) { return b.center->Position(); }

} // namespace

Vector2 SpikeArmorSkill::AttachedSpike::ComputedRotation() const
{
    // With a victim, the stored direction is relative to the impalement normal and turns with it.
    // Without one, it is already a world direction.
    Engine::GameObject* o = impaledEntity.Value();
    return o ? Turn(relativeRotation, o->_Impaleable_GetImpalementNormal(body)) : relativeRotation;
}

Vector2 SpikeArmorSkill::AttachedSpike::ComputedPosition(float lerp) const
{
    Engine::GameObject* o = impaledEntity.Value();
    // Loose spikes have no victim, and their offset holds a world position.
    if (!o)
        return offset;
    return o->_Impaleable_GetImpalementPosition(lerp, body) + Turn(offset, o->_Impaleable_GetImpalementNormal(body));
}

bool SpikeArmorSkill::AttachedSpike::Equals(const AttachedSpike& other) const
{
    // Handles are compared by the object they resolve to, so two that both resolve to null count
    // as equal here. The floats must match exactly.
    return body == other.body && impaledEntity.Value() == other.impaledEntity.Value() && offset == other.offset &&
           relativeRotation == other.relativeRotation && spriteNumber == other.spriteNumber &&
           lengthMultiplier == other.lengthMultiplier && impalementTime == other.impalementTime;
}

SpikeArmorSkill::SpikeArmorSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::SPIKE_ARMOR, true)
{
    attachedSpikes.reserve(90);
    spikesToBeRemoved.reserve(90);
    shuffledNodeIndices.reserve(maxNodes);
    tmpBodies.reserve(64);
    unlockedSprite = &world.Sprites("Menu/skill_spike_armor");
    spikeArmorMonsterSprites = &world.Sprites("Monsters/spike_armor_monster");
    spikeArmorSprites = &world.Sprites("Monsters/spike_armor");
    spikeArmorNodes = &world.Sprites("Monsters/monster_spike_nodes");
    impalementSound = world.FindSoundDescription("sounds/skills/spike_armor_impalement");
    skillOnSound = world.FindSoundDescription("sounds/skills/spike_armor_on");
    skillOffSound = world.FindSoundDescription("sounds/skills/spike_armor_off");
    turnOnProcess.emplace(world.Clock(), 0.5f);
    spikeCooldown.emplace(world.Clock(), 0.2f);
    // Spreads each ring's normals evenly around the circle and turns every ring by a further
    // 1.23453 radians, so neighbouring nodes don't show the same pattern. The normals are fixed
    // from here on; the other methods only read them.
    for (int i = 0; i < maxNodes; ++i)
        for (int j = 0; j < spikesPerNode; ++j) {
            const double angle = j * 2.0 * M_PI / spikesPerNode + i * 1.23453;
            spikes[i].normals[j] = Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
        }
}

int SpikeArmorSkill::DesiredRings(int32_t charge)
{
    // Rounds to the nearest ring, and under the default rounding mode halves go to the even
    // number: a charge of 100 gives 2.5 and so 2 rings, 300 gives 7.5 and so 8.
    return static_cast<int>(std::nearbyint(static_cast<float>(charge) * 0.025f));
}

// Nodes past maxNodes carry no ring, which keeps slot indices inside the per-ring arrays.
int SpikeArmorSkill::SlotCount() const { return std::min(parent->NodeCount(), maxNodes); }

int SpikeArmorSkill::AliveRings() const
{
    int alive = 0;
    for (int i = 0, n = SlotCount(); i < n; ++i)
        alive += spikesLives[i] > 0 ? 1 : 0;
    return alive;
}

void SpikeArmorSkill::Update(Engine::Controller* controller, bool trigger, bool)
{
    MonsterSkillState& state = *parent->skillLevels;
    if (state.GetSkillLevel(upgradeType) == 0) {
        if (isBeingUsed) {
            // SpawnParticles reads spikesLives, so it has to run while the rings still count as
            // alive.
            SpawnParticles();
            StopUsing();
        }
        return;
    }
    if (IsCameraSweep())
        trigger = oldTrigger;

    // Only the step from released to pressed starts the armour; holding the trigger does not
    // restart it.
    if (trigger && !oldTrigger && !isBeingUsed) {
        if (state.charge > 0) {
            turnOnProcess->Set();
            UseSuccessfully();
            // Counted down once per Update in use; until it reaches 0 the rings are visible but
            // can't stab.
            spikesFeasibleTimeout = spikesFeasibleTimeoutFrames;
            const int count = SlotCount();
            // When the charge supports fewer rings than there are slots, the shuffle below picks
            // which nodes get one.
            const int n = std::min(count, DesiredRings(state.charge));
            shuffledNodeIndices.clear();
            for (int i = 0; i < count; ++i)
                shuffledNodeIndices.push_back(i);
            Engine::CollectionsExtensions::Shuffle(shuffledNodeIndices, world->Random());
            for (int i = 0; i < n; ++i)
                GrowSpikes(shuffledNodeIndices[i]);
            shuffledNodeIndices.clear();
            world->PlayVibration(Engine::VibrationCurves::spikeArmor, 1.0f);
        } else {
            UseUnsuccessfullyNoAmmo();
        }
    }

    if (isBeingUsed) {
        const int desired = DesiredRings(state.charge);
        const int count = SlotCount();
        const bool grabbing = controller && controller->interaction;
        const Vector2 aim = VorluneVector2Extensions::SafeNormalize(parent->grabAim->position);
        int alive = 0;
        for (int i = 0; i < count; ++i) {
            const Vector2 p = parent->allNodes[i]->center->Position();
            if (spikesLives[i] <= 0)
                continue;
            ++alive;
            // A new ring starts at 0.0001 and needs about 100 Updates to reach full life, which
            // Draw uses as its scale.
            spikesLives[i] = std::min(1.0f, spikesLives[i] + 0.01f);
            Spikes& ring = spikes[i];
            for (int j = 0; j < spikesPerNode; ++j) {
                // The previous position is kept so that Draw can interpolate between two steps.
                ring.oldPositions[j] = ring.positions[j];
                // While grabbing, each spike leans halfway towards the aim: an aim of (1, 0) and a
                // normal of (0, 1) give about (0.71, 0.71).
                const Vector2 d = grabbing ? VorluneVector2Extensions::SafeNormalize(aim * 0.5f + ring.normals[j] * 0.5f)
                                           : ring.normals[j];
                // Covers 13% of the remaining distance per Update, so the tips trail behind a
                // moving node: 10 units off becomes 8.7.
                ring.positions[j] += (p + d * spikeLength - ring.positions[j]) * 0.13f;
            }
        }
        // Charge gained during use adds rings. Going from 160 to 240 raises the desired count from
        // 4 to 6, so two bare slots, chosen at random, grow a ring. Surplus rings are not removed
        // here.
        if (desired > alive) {
            shuffledNodeIndices.clear();
            for (int i = 0; i < count; ++i)
                if (spikesLives[i] <= 0)
                    shuffledNodeIndices.push_back(i);
            Engine::CollectionsExtensions::Shuffle(shuffledNodeIndices, world->Random());
            // Limited by the bare slots found, so the loop can't run past the list.
            const int grow = std::min(desired - alive, static_cast<int>(shuffledNodeIndices.size()));
            for (int k = 0; k < grow; ++k)
                GrowSpikes(shuffledNodeIndices[k]);
            shuffledNodeIndices.clear();
            alive += grow;
        }
        if (spikeCooldown->IsFinished() && alive > 0 && spikesFeasibleTimeout == 0) {
            Engine::DutyCounter& duty = world->SpikeArmorUpdate();
            // Bare slots are passed too, because a victim that uses the whole armour can be
            // stabbed from an unarmoured node. The duty counter decides which slots search in this
            // Update.
            for (int i = 0; i < count; ++i)
                if (duty.IsOnDuty())
                    AttachBodies(i, spikesPerNode * count, spikesLives[i] > 0, alive, grabbing, aim);
            // Stabs clear rings, so the count is taken again before the switch-off test below.
            alive = AliveRings();
        }
        if (spikesFeasibleTimeout > 0)
            --spikesFeasibleTimeout;
        // After a short tap the armour stays until turnOnProcess has finished. Running out of
        // charge or rings ends it at once, even with the trigger held.
        if (state.charge <= 0 || (!trigger && turnOnProcess->IsFinished()) || alive == 0) {
            world->PlayVibration(Engine::VibrationCurves::spikeArmorOff, 1.0f);
            SpawnParticles();
            StopUsing();
        }
    }

    // Runs whether or not the armour is on, since spikes outlive the use that made them.
    RemoveExpiredSpikes();
    oldTrigger = trigger;
}

void SpikeArmorSkill::RemoveExpiredSpikes()
{
    const double now = Now();
    const int n = static_cast<int>(attachedSpikes.size());
    for (int i = 0; i < n; ++i) {
        const AttachedSpike& s = attachedSpikes[i];
        bool remove;
        if (!s.body) {
            // A loose spike has no victim to check, so only its age counts.
            remove = now >= s.impalementTime + spikeDetachedLife;
        } else {
            Engine::GameObject* o = s.impaledEntity.Value();
            bool removeExisting = false;
            // The victim is resolved first, so body is read only while its owner still exists. A
            // part that has merely stopped being impalable keeps its spikes unless the victim also
            // sets removeExisting.
            remove = !o || (!o->_Impaleable_IsBodyPartImpalable(s.body, removeExisting) && removeExisting) ||
                     !s.body->IsActive() || now >= s.impalementTime + spikeLife;
        }
        if (remove)
            spikesToBeRemoved.push_back(i);
    }
    // The indices were collected in rising order, and erasing from the back keeps the remaining
    // ones valid: with 2 and 5 marked, 5 goes first and 2 still names the same spike.
    for (auto it = spikesToBeRemoved.rbegin(); it != spikesToBeRemoved.rend(); ++it)
        attachedSpikes.erase(attachedSpikes.begin() + *it);
    spikesToBeRemoved.clear();
}

void SpikeArmorSkill::GrowSpikes(int slot)
{
    // Just above 0, which marks the ring alive while it is still almost invisible.
    spikesLives[slot] = 0.0001f;
    const Vector2 p = parent->allNodes[slot]->center->Position();
    Spikes& ring = spikes[slot];
    // Both positions get the same value, so the first drawn frame doesn't sweep in from where the
    // ring last was.
    for (int j = 0; j < spikesPerNode; ++j)
        ring.positions[j] = ring.oldPositions[j] = p + ring.normals[j] * spikeLength;
}

// Finds at most one victim for one node, sticks spikes into its closest part, hurts it and spends
// rings and charge. The early returns come before any of this, so a failed search costs nothing.
void SpikeArmorSkill::AttachBodies(int node, int spriteNumber, bool isNodeArmored, int aliveCount, bool, Vector2)
{
    MonsterNode& monsterNode = *parent->allNodes[node];
    const Vector2 p = monsterNode.center->Position();
    const Engine::AABB box(p.X - spikeLength, p.Y - spikeLength, p.X + spikeLength, p.Y + spikeLength);
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    tmpBodies.clear();
    // Without an active layer the list stays empty and the method ends at the null test below.
    if (const Physics::ICollisionLayer* layer = physics.ActiveLayer()) {
        const int32_t w = layer->BucketsW(), h = layer->BucketsH();
        // A box near the level's edge can reach outside the grid, so the span is clamped before
        // the query.
        const Physics::BucketSpan span =
            Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(box, w, h), w, h);
        physics.QueryBucketUnique(span, parent->alienBiomass | Physics::CollisionMask::CHARACTER |
                                            Physics::CollisionMask::RAGDOLL,
                                  tmpBodies);
    }
    Physics::Body* found = nullptr;
    for (Physics::Body* b : tmpBodies) {
        const Engine::AABB& a = b->AABB();
        // Buckets are coarser than the box, so each body is tested again; boxes that just touch
        // count as a hit.
        if (a.maxX < box.minX || a.minX > box.maxX || a.maxY < box.minY || a.minY > box.maxY)
            continue;
        Engine::GameObject* o = b->userData;
        if (!o || !o->Is(Engine::Interface::IMPALEABLE))
            continue;
        if (o->Is(Engine::Interface::HURTABLE) && o->get__Hurtable_IsDead())
            continue;
        // The first match wins, in the order the query returned the bodies. An ordinary victim
        // needs a living ring on this very node.
        if (o->get__Impaleable_UsesTheWholeArmor() || isNodeArmored) {
            found = b;
            break;
        }
    }
    tmpBodies.clear();
    if (!found)
        return;

    Engine::GameObject& victim = *found->userData;
    const bool whole = victim.get__Impaleable_UsesTheWholeArmor();
    // A whole-armour victim takes the spikes of up to four rings: with 6 alive it gets 4 *
    // spikesPerNode.
    const int count = whole ? std::min(aliveCount, 4) * spikesPerNode : spikesPerNode;
    Physics::Body* part = victim._Impaleable_GetClosestPart(p);
    bool removeExisting = false;
    if (!part || !victim._Impaleable_IsBodyPartImpalable(part, removeExisting))
        return;

    Engine::EngineRandom& random = world->Random();
    const Vector2 n = victim._Impaleable_GetImpalementNormal(part);
    // A sticky bomb gets longer spikes, from 1 to 2 instead of 0.5 to 1.
    const bool stickyBomb = part->userData && kinds && kinds->IsStickyBomb(*part->userData);
    const double now = Now();
    for (int k = 0; k < count; ++k) {
        const Vector2 d = Engine::RandomExtensions::OnUnitCircle(random);
        // Scatters the spikes around the impalement point: a random value of 0.75 gives 0.75 * 8 -
        // 4 = 2 units.
        const float r = Engine::RandomExtensions::NextFloat(random) * 8.0f - 4.0f;
        AttachedSpike s;
        s.body = part;
        s.impaledEntity = Engine::Handle<>(&victim);
        s.offset = Vector2(-d.X, d.Y) * r;
        // Stored relative to the current normal, so ComputedRotation can turn the spike with the
        // victim later.
        s.relativeRotation = Engine::EngineMath::GetRelativeNormal(n, d);
        s.spriteNumber = spriteNumber + k;
        s.lengthMultiplier = stickyBomb ? Engine::RandomExtensions::NextFloatRange(random, 1.0f, 2.0f)
                                        : Engine::RandomExtensions::NextFloatRange(random, 0.5f, 1.0f);
        s.impalementTime = now;
        attachedSpikes.push_back(s);
    }
    const Vector2 partCentre = Centre(*part);
    world->PlayOneShot(partCentre, 1.0f, impalementSound);
    const Vector2 foundCentre = Centre(*found);
    world->Explode(IMonsterWorld::ParticleBurst::SMOKE, foundCentre, 8, 0.6f, Vector2(), smokeColor);
    world->Explode(IMonsterWorld::ParticleBurst::SPARKS, foundCentre, 40, 8.0f, Vector2(), Framework::Color::Red());
    // Impaleable things that can't be hurt still collect spikes and use up the ring.
    if (victim.Is(Engine::Interface::HURTABLE)) {
        const Vector2 dir = VorluneVector2Extensions::SafeNormalize(partCentre - p);
        victim._Hurtable_Hurt(Engine::HurtType::SPIKE_ARMOR, &monsterNode, 6.0f, dir * 2.5f, partCentre, nullptr);
    }
    // Checked in Update before the next search, which spaces the stabs out.
    spikeCooldown->Set();
    world->PlayVibration(Engine::VibrationCurves::spikeArmorImpale, 1.0f);

    if (whole) {
        world->Explode(IMonsterWorld::ParticleBurst::SPARKS,
                       partCentre + Engine::RandomExtensions::InsideUnitCircle(random) * 16.0f, 140, 8.0f, Vector2(),
                       Framework::Color::Red());
        const int slots = SlotCount();
        for (int i = 0; i < slots; ++i)
            spikesLives[i] = -2.0f;
        // The cost covers every slot, bare ones included: with 5 slots it is 200.
        UseCharge(chargePerRing * slots);
        SpawnParticles();
    } else {
        // Any value of 0 or less reads as bare, so the slot is open for regrowth if the charge
        // allows it.
        spikesLives[node] = -2.0f;
        UseCharge(chargePerRing);
    }
}

// Turns each living ring into loose spikes that fly outwards. Their body and victim stay unset,
// which is why offset takes a world position here. The rings themselves are left alone; switching
// off is the caller's step.
void SpikeArmorSkill::SpawnParticles()
{
    const double now = Now();
    int k = 0;
    for (int i = 0, n = SlotCount(); i < n; ++i) {
        if (spikesLives[i] <= 0)
            continue;
        const Vector2 p = parent->allNodes[i]->center->Position();
        for (int j = 0; j < spikesPerNode; ++j) {
            const float c = Engine::EngineMath::QuickCos(now * 2.1 + k * 1.3);
            AttachedSpike s;
            // The cosine varies where a spike starts and how long it is: 0.5 puts it 6 units from
            // the node with a length factor of 1.75.
            s.offset = p + spikes[i].normals[j] * (c * 4.0f + 4.0f);
            s.relativeRotation = spikes[i].normals[j];
            s.spriteNumber = k;
            s.lengthMultiplier = c * 0.5f + 1.5f;
            s.impalementTime = now;
            attachedSpikes.push_back(s);
            ++k;
        }
        world->Explode(IMonsterWorld::ParticleBurst::RUBBLE, p, 12, 4.5f, Vector2(), rubbleColor);
        world->Explode(IMonsterWorld::ParticleBurst::SMOKE, p, 4, 0.5f, Vector2(), smokeColor);
    }
}

void SpikeArmorSkill::Reset()
{
    if (isBeingUsed)
        StopUsing();
    // Each spike bursts into rubble where it is now, so the positions must be computed before the
    // list is cleared.
    for (const AttachedSpike& s : attachedSpikes)
        world->Explode(IMonsterWorld::ParticleBurst::RUBBLE, s.ComputedPosition(0.0f), 12, 4.5f, Vector2(),
                       rubbleColor);
    attachedSpikes.clear();
}

void SpikeArmorSkill::Draw(Engine::Controller*, Graphics::BatchManager& batches)
{
    const float lerp = batches.lerp;
    const double time = batches.time;
    if (isBeingUsed) {
        batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::MIDGROUND_0));
        // Advances by spikesPerNode + 1 per slot, living or bare, so a spike keeps its sprite and
        // its wobble when other rings die.
        int k = 0;
        for (int j = 0, n = SlotCount(); j < n; ++j) {
            const MonsterNode& node = *parent->allNodes[j];
            const Vector2 d = node.center->Interpolate(lerp);
            const float life = spikesLives[j];
            if (life > 0) {
                (*spikeArmorNodes)[j].DrawRotated(d, node.ConnectionNormal(), Framework::Color::White(), life);
                const Spikes& ring = spikes[j];
                for (int s = 0; s < spikesPerNode; ++s) {
                    const float c = Engine::EngineMath::QuickCos(time * 2.1 + k * 1.3);
                    const Vector2 base = d + ring.normals[s] * (c * 4.0f + 4.0f);
                    // Only the tip uses the eased positions; the base follows the interpolated
                    // node, so the sprite tilts as the tip lags.
                    const Vector2 tip = ring.oldPositions[s] + (ring.positions[s] - ring.oldPositions[s]) * lerp;
                    (*spikeArmorMonsterSprites)[k + 1].DrawRotated(base, VorluneVector2Extensions::SafeNormalize(tip - base),
                                                                   Framework::Color::White(), (c * 0.5f + 1.5f) * life,
                                                                   1.0f);
                    ++k;
                }
            } else {
                k += spikesPerNode;
            }
            ++k;
        }
        batches.EndLayer();
    }
    // Outside the test above, because stuck and loose spikes go on fading after the armour is off.
    if (!attachedSpikes.empty()) {
        batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::FOREGROUND_0));
        for (const AttachedSpike& s : attachedSpikes) {
            const bool stuck = s.body != nullptr;
            const float rate = stuck ? invSpikeLife : invSpikeDetachedLife;
            // Falls from 1 to 0 over the spike's lifetime; the clamp covers a spike past its time
            // that Update hasn't removed yet.
            const float f = std::clamp(1.0f - static_cast<float>(time - s.impalementTime) * rate, 0.0f, 1.0f);
            const Vector2 r = s.ComputedRotation();
            const Vector2 q = s.ComputedPosition(lerp);
            // Stuck spikes shrink in place. Loose ones also slide along their direction, up to 64
            // units: at f = 0.25 they are 48 units out.
            if (stuck)
                (*spikeArmorSprites)[s.spriteNumber].DrawRotated(q, r, Framework::Color::White(),
                                                                 f * s.lengthMultiplier, 1.0f);
            else
                (*spikeArmorMonsterSprites)[s.spriteNumber].DrawRotated(q + r * 64.0f * (1.0f - f), r,
                                                                        Framework::Color::White(),
                                                                        f * s.lengthMultiplier, 1.0f);
        }
        batches.EndLayer();
    }
}

SpikeArmorSkillData SpikeArmorSkill::Save() const
{
    SpikeArmorSkillData data;
    // Only slots backed by a current node are written, so the saved length follows the creature's
    // size.
    data.spikesLives.assign(spikesLives.begin(), spikesLives.begin() + SlotCount());
    data.isBeingUsed = isBeingUsed;
    return data;
}

void SpikeArmorSkill::Load(const SpikeArmorSkillData& data)
{
    isBeingUsed = data.isBeingUsed;
    // Copies no more than both sides hold; lives beyond the saved count keep their present values.
    const size_t n = std::min(data.spikesLives.size(), spikesLives.size());
    std::copy_n(data.spikesLives.begin(), n, spikesLives.begin());
}

} // namespace Zividuz::Gameplay::Objects
