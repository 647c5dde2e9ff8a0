// Hits, armour, shocks, burning, the removal of lost nodes, the grid and death.
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/HurtType.h"
#include "gameplay/GameplayConstants.h"
#include "sound/SoundSource.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

namespace {
// The fire tables are indexed by the fire resistance level; higher levels use the last entry.
size_t FireResistanceIndex(const MonsterSkillState& levels)
{
    const int32_t level = levels.skillLevels[static_cast<size_t>(SkillUpgradeType::FIRE_RESISTANCE)];
    // Negative levels fall to entry 0, so the index stays within 0 to 2 and each table needs three
    // entries.
    return static_cast<size_t>(std::clamp(level, 0, 2));
}
} // namespace

// isBlocked stays true until the hit has passed the death and cooldown tests, so callers can tell
// whether it counted. The vibration and the end of an impersonation come before the cooldown test
// and happen for blocked hits too.
void Zividuz::NotifyHurt(float amount, float muscleJerk, bool& isMaxedOut, bool& isBlocked, Vector2 direction)
{
    Note("NotifyHurt");
    isMaxedOut = false;
    isBlocked = true;
    if (isDead)
        return;
    world->PlayVibration(Engine::VibrationCurves::hurt, 1.0f);
    if (isImpersonating && manager->possession)
        manager->possession->EndImpersonation();
    // During the cooldown a hit passes only if it beats the last accepted one by more than the
    // threshold. That hit then becomes the new mark.
    if (!hurtCooldown->IsFinished() && amount <= theHighestDamage + GameplayConstants::hurtCooldownBreakdownThreshold)
        return;
    theHighestDamage = amount;
    hurtCooldown->Set();

    Engine::EngineRandom& random = world->Random();
    // A zero direction is a request for chaos: a fresh random direction is drawn for each node,
    // whereas a given direction moves them all alike.
    const bool randomDirection = direction.X == 0 && direction.Y == 0;
    for (MonsterNode* node : allNodes)
        node->AddForce((randomDirection ? Engine::RandomExtensions::OnUnitCircle(random) : direction) * muscleJerk);

    SetIsInvisible(false);
    world->NotifyPlayerHurt();
    if (vocalInstance && !vocalInstance->IsPlaying(hurtSound))
        vocalInstance->PlaySound(hurtSound);
    splitCooldown->Set();
    hurtFeedbackCooldown->Set();

    concussion += amount;
    isBlocked = false;
    if (concussion > GameplayConstants::maxConcussion) {
        concussion = 0;
        isMaxedOut = true;
    }
}

// For jolts without damage: the amount of 0 adds nothing to concussion, but the cooldowns still
// start if the hit is accepted. Both result flags are dropped.
void Zividuz::NotifyHurt(float muscleJerk, Vector2 direction)
{
    bool maxed = false, blocked = false;
    NotifyHurt(0, muscleJerk, maxed, blocked, direction);
}

// True means the armour took the hit, and the caller should then spare the body, as the bomb blast
// does. Force skips the short invulnerability but not the need for armour.
bool Zividuz::DamageArmorCharge(float amount, bool force)
{
    if (!isArmored)
        return false;
    if (!force && !armorBreakInvulnerability->IsFinished())
        return false;
    // At least one unit is lost per hit: an amount of 0.01 costs 1 and an amount of 2 costs 48.
    // The floor below keeps the charge from going negative.
    const float drained = static_cast<float>(skillLevels->charge) - std::max(1.0f, amount * 24.0f);
    skillLevels->charge = static_cast<int32_t>(std::max(0.0f, drained));
    armorBreakInvulnerability->Set();
    return true;
}

bool Zividuz::IsVulnerable() const { return invulnerability->IsFinished() && !world->IsMonsterInvulnerableSweep(); }

bool Zividuz::CanBeAssimilated() const
{
    return assimilationCooldown->IsFinished() && splitCooldown->IsFinished() && !isDead &&
           FlavorBits(classSkills->CurrentClass()) == MonsterClass::NONE;
}

void Zividuz::ShieldHurt(Vector2 hurtPosition, Vector2 nodePosition)
{
    Note("ShieldHurt");
    if (!shieldCooldown->IsFinished())
        return;
    world->PlayOneShot(nodePosition, 1.0f, electricShock);
    const Vector2 dir = Engine::VorluneVector2Extensions::SafeNormalize(nodePosition - hurtPosition);
    for (MonsterNode* node : allNodes)
        node->AddForce(dir * 4.0f);
    world->SpawnDischarge(hurtPosition, nodePosition, dir, Vector2(0.1f, 0), 100, 1, 1, 0);
    // This picks the two-argument overload, so 5 is the muscle jerk and not damage. With a zero
    // direction each node jerks its own way, on top of the shared push above.
    NotifyHurt(5.0f, Vector2());
    shieldCooldown->Set();
}

bool Zividuz::TryBurning()
{
    const float rate = GameplayConstants::monsterBurnBuildupResistancePerLevel[FireResistanceIndex(*skillLevels)];
    fireCooldown->Set();
    // The flag lets build-up grow once until ProcessBurning clears it, so many nodes touching
    // flame in between count as one. The cooldown is renewed on each call regardless.
    if (!isFlameDeflected) {
        burnBuildup += rate * GameplayConstants::monsterBurnBuildupRate;
        isFlameDeflected = true;
    }
    return burnBuildup >= GameplayConstants::monsterMaxBurnBuildup;
}

// While something burns, the meter rises at a rate set by fire resistance, not by burningCount.
// Each time it passes the limit, the fire spreads and one node dies.
void Zividuz::ProcessBurning(int32_t burningCount)
{
    Note("ProcessBurning");
    isBurning = burningCount > 0;
    isFlameDeflected = false;
    if (fireCooldown->IsFinished())
        burnBuildup = 0;
    if (burningCount < 1) {
        burning = 0;
        return;
    }
    burning += GameplayConstants::monsterBurnResistancePerLevel[FireResistanceIndex(*skillLevels)] *
               GameplayConstants::monsterBaseBurnRate;
    if (burning <= GameplayConstants::monsterMaxBurning)
        return;
    burning = 0;
    tmpNodes.clear();
    for (MonsterNode* node : allNodes)
        if (node->IsBurning())
            tmpNodes.push_back(node);
    // The burning nodes are listed before the fire spreads, so nodes lit here cannot be the one
    // that dies below. With the whole body alight there is nothing to spread to.
    if (tmpNodes.size() != allNodes.size())
        for (MonsterNode* node : tmpNodes)
            node->SpreadFire();
    MonsterNode* earliest = nullptr;
    for (MonsterNode* node : tmpNodes)
        if (!earliest || node->burner.lastBurnTime < earliest->burner.lastBurnTime)
            earliest = node;
    if (earliest)
        earliest->Die();
    tmpNodes.clear();
}

void Zividuz::PutOutFire()
{
    for (MonsterNode* node : allNodes)
        node->PutOutFire();
}

// Removes dead nodes and those not reached, then joins back the unreached ones that still belong
// to this body. It uses tmpNodes as scratch space, as ProcessBurning does, so the two must not be
// nested.
void Zividuz::SplitByDamage()
{
    Note("SplitByDamage");
    if (classSkills->MustPreventSizeReduction())
        return;
    const Vector2 reference = tmpRoot ? tmpRoot->Position() : currentPosition;
    const int32_t startCount = NodeCount();
    bool rootLost = false, hasIgniter = false;
    Engine::Handle<> igniter;
    nodesToDelete.clear();
    tmpNodes.clear();
    // Walking from the end puts the indices in falling order, for example 7, 4, 2. Erasing them in
    // that order leaves the positions of the remaining ones unchanged.
    for (int32_t i = startCount - 1; i >= 0; --i) {
        MonsterNode* node = allNodes[static_cast<size_t>(i)];
        // The igniter is noted before any node is freed, because the burning node may itself be
        // one of those removed.
        if (!hasIgniter && node->IsBurning()) {
            hasIgniter = true;
            igniter = node->burner.lastBurnedBy;
        }
        if (node->isDead) {
            if (node == tmpRoot)
                rootLost = true;
            nodesToDelete.push_back(i);
            // Neighbours are linked to each other before the node is freed, so the body does not
            // come apart where it was.
            node->ConnectAdjacentTogether();
            if (!isDead)
                manager->SpawnDeathWormSwarm(node->Position());
            manager->PendingNodes().Free(*node);
        } else if (!node->isReached) {
            if (node == tmpRoot)
                rootLost = true;
            nodesToDelete.push_back(i);
            if (node->parent == this)
                tmpNodes.push_back(node);
        }
    }
    for (int32_t index : nodesToDelete) {
        if (allNodes[static_cast<size_t>(index)] == tmpRoot)
            tmpRoot = nullptr;
        allNodes.erase(allNodes.begin() + index);
    }
    if (rootLost)
        ChangeTmpRoot();

    Engine::EngineRandom& random = world->Random();
    const Vector2 gather = tmpRoot ? tmpRoot->Position() : reference;
    MonsterNode* attachTo = tmpRoot;
    for (MonsterNode* node : tmpNodes) {
        manager->SpawnDeathWormSwarm(node->Position(), *this);
        node->DisconnectAll();
        // The tiny random offset gathers the nodes at the root without putting them all on exactly
        // the same point.
        node->center->TeleportTo(gather + Engine::RandomExtensions::OnUnitCircle(random) * 0.001f);
        node->Body().UpdateAABB();
        node->OnRevive();
        AddExistingNode(*node, attachTo);
        if (!tmpRoot)
            tmpRoot = node;
        // Each returned node hangs on the one before it, forming a chain from the root. If no root
        // survived, the first returned node becomes it.
        attachTo = node;
    }

    // Counted after the rejoining: of 20 nodes with 3 dead and 4 rejoined, 17 remain and the class
    // is checked again. If all came back, nothing changes.
    if (NodeCount() < startCount) {
        bool changed = false;
        classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::DAMAGE, changed);
        if (changed)
            ChangeSizeToClass(classSkills->CurrentClass(), MonsterNodeResource::HIVE, 0, MonsterSizeChange::DEFAULT);
        // A random survivor is lit on behalf of the noted igniter, so losing the burning nodes
        // does not end the fire.
        if (hasIgniter && !allNodes.empty())
            allNodes[static_cast<size_t>(random.Next(0, NodeCount()))]->burner.Burn(igniter.Value());
    }
    nodesToDelete.clear();
    tmpNodes.clear();
}

void Zividuz::InstakillGrid()
{
    // Repeated contact does not restart the count. While the value is above zero, Control skips
    // normal steering.
    if (isElectrocutedByGrid != 0)
        return;
    // The impersonation skill keeps the node positions once it can.
    if (manager->possession)
        manager->possession->SavePositions(*this);
    isElectrocutedByGrid = 120;
}

void Zividuz::_BombTarget_ReceiveFullBlast()
{
    if (!DamageArmorCharge(10000, true))
        KillMe(true);
}

void Zividuz::KillMe(bool spawnWorms)
{
    if (spawnWorms) {
        for (size_t i = 0; i < allNodes.size(); ++i) {
            MonsterNode& node = *allNodes[i];
            // The position is copied before the hurt call, since that call may change the node.
            const Vector2 at = node.Position();
            manager->SpawnDeathWormSwarm(at);
            node._Hurtable_Hurt(Engine::HurtType::EXPLOSION, nullptr, 1000, Vector2(), at, nullptr);
        }
    }
    manager->KillMonster(*this);
}

void Zividuz::Die()
{
    isDead = true;
    cocoonCounter = 0;
    // Both biomass masks are set, so a dead body treats dark and light biomass alike as alien.
    // isDead is already true when the nodes refresh their dead status.
    alienBiomass = Physics::CollisionMask::DARK_BIOMASS | Physics::CollisionMask::LIGHT_BIOMASS;
    for (MonsterNode* node : allNodes) {
        node->ResetAllTentacles();
        node->UpdateDeadStatus();
    }
}

} // namespace Zividuz::Gameplay::Objects
