// Growing and shrinking between classes, regrowing nodes, the jar, puzzle items, absorbing
// another creature and the start of the ultimate possession.
#include "gameplay/objects/hive/BreakableJar.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

namespace {
// The first node with exactly one neighbour, else a random one; null for an empty body.
MonsterNode* TipOrRandom(const std::vector<MonsterNode*>& nodes, Engine::EngineRandom& random)
{
    // The first match wins, so the random generator is advanced only when no node has exactly one
    // neighbour.
    for (MonsterNode* node : nodes)
        if (node->ConnectedNodes() == 1)
            return node;
    if (nodes.empty())
        return nullptr;
    return nodes[static_cast<size_t>(random.Next(0, static_cast<int32_t>(nodes.size())))];
}
} // namespace

// Grows or shrinks the body to the node count the class calls for and returns the signed change, 0
// when nothing was added or removed. It updates the flavour but leaves the skill profile to the
// caller, as ChangeClass does. NONE and ANY return before anything is touched.
int32_t Zividuz::ChangeSizeToClass(MonsterClass cls, MonsterNodeResource resource, int32_t minRemoveCount,
                                   MonsterSizeChange sizeChangeMode)
{
    Note("ChangeSizeToClass");
    if (cls == MonsterClass::NONE || cls == MonsterClass::ANY)
        return 0;
    const int32_t count = NodeCount();
    int32_t target;
    switch (sizeChangeMode) {
    case MonsterSizeChange::MAX_OUT:
        target = MonsterClassSkills::GetMaxNumberOfNodesForClass(cls);
        break;
    case MonsterSizeChange::MAINTAIN_HEALTH:
        // The health bonus shifts the default count but cannot leave the class's range: a default
        // of 6 with a bonus of 4 and a maximum of 8 gives 8.
        target = std::clamp(MonsterClassSkills::GetDefaultNumberOfNodesForClass(cls) + HealthBonus(),
                            MonsterClassSkills::GetMinNumberOfNodesForClass(cls),
                            MonsterClassSkills::GetMaxNumberOfNodesForClass(cls));
        break;
    default:
        target = MonsterClassSkills::GetDefaultNumberOfNodesForClass(cls);
        break;
    }
    classSkills->UpdateFlavor(cls);

    Engine::EngineRandom& random = world->Random();
    int32_t result = 0;
    if (count < target) {
        // An empty body has nothing to grow from.
        if (MonsterNode* anchor = TipOrRandom(allNodes, random)) {
            // All new nodes attach to the same anchor, each one unit away in a random direction.
            // The count is read again on each pass, so the loop relies on AddExistingNode raising
            // it.
            while (NodeCount() < target) {
                const Vector2 at = anchor->Position() + Engine::RandomExtensions::OnUnitCircle(random);
                AddExistingNode(manager->PendingNodes().Get(at, resource), anchor);
            }
            result = target - count;
        }
    } else if (target < count) {
        // minRemoveCount matters only when the body has to shrink, and can then take it below the
        // target. The loop bound still spares node 0: with 5 nodes and a removal of 9, indices 4,
        // 3, 2 and 1 go.
        const int32_t removal = std::max(minRemoveCount, count - target);
        nodesToDelete.clear();
        for (int32_t i = 0; i < removal && count - i > 1; ++i) {
            const int32_t index = count - 1 - i;
            MonsterNode& node = *allNodes[static_cast<size_t>(index)];
            // The neighbours are joined while the node is still linked to them; once it is freed
            // there would be nothing to join through. Its position is read before Free for the
            // same reason.
            node.ConnectAdjacentTogether();
            const Vector2 at = node.Position();
            manager->PendingNodes().Free(node);
            // Only the index is recorded here, so allNodes keeps its length while the loop
            // computes indices from count.
            nodesToDelete.push_back(index);
            if (resource == MonsterNodeResource::HIVE)
                manager->SpawnDeathWormSwarm(at);
        }
        // Recorded from the end, so each erase leaves the indices still to come in place.
        for (int32_t index : nodesToDelete)
            allNodes.erase(allNodes.begin() + index);
        // Counts the nodes really taken, which can be fewer than removal because one is kept.
        result = -static_cast<int32_t>(nodesToDelete.size());
        nodesToDelete.clear();
    }
    // The old root may be among the nodes just removed, so a root is picked again before
    // returning.
    ChangeTmpRoot();
    return result;
}

// The skill profile is switched after the resize, and splitting is put on cooldown, only if the
// node count changed. A result of 0 leaves both alone.
int32_t Zividuz::ChangeClass(MonsterClass newClass, MonsterNodeResource resource, int32_t minRemoveCount,
                             MonsterSizeChange sizeChangeMode)
{
    const int32_t result = ChangeSizeToClass(newClass, resource, minRemoveCount, sizeChangeMode);
    if (result != 0) {
        classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::NO_CHANGE);
        splitCooldown->Set();
    }
    return result;
}

void Zividuz::RegrowNode(MonsterNodeResource resource)
{
    Engine::EngineRandom& random = world->Random();
    if (MonsterNode* target = TipOrRandom(allNodes, random))
        RegrowNode(Engine::RandomExtensions::OnUnitCircle(random), target, resource);
}

// Without a base node the new one is placed relative to currentPosition. If the added node moves
// the creature into another class, the body is then resized to that class's default count, which
// can add or remove further nodes.
void Zividuz::RegrowNode(Vector2 direction, MonsterNode* baseNode, MonsterNodeResource resource)
{
    const Vector2 at = (baseNode ? baseNode->Position() : currentPosition) + direction;
    AddExistingNode(manager->PendingNodes().Get(at, resource), baseNode);
    bool changed = false;
    classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::GROWTH, changed);
    if (changed)
        ChangeSizeToClass(classSkills->CurrentClass(), resource, 0, MonsterSizeChange::DEFAULT);
}

// Blends from the single-node value toward the full value, reached at three nodes. With value 10
// and singleNoderValue 4, one node gives 6, two give 8 and three or more give 10.
float Zividuz::ScaleValueBySize(float value, float singleNoderValue) const
{
    const int32_t n = NodeCount();
    if (n >= 3)
        return value;
    return (value - singleNoderValue) * (static_cast<float>(n) / 3.0f) + singleNoderValue;
}

// Returns true when no jar is in the way, so a caller can treat that like a jar that has broken. A
// jar that needs more blows returns false.
bool Zividuz::BreakJar()
{
    Physics::Body* body =
        world->PhysicsWorld().IsPointObscured(currentPosition, Physics::CollisionMask::INTERACTIVE, nullptr);
    auto* jar = body ? dynamic_cast<BreakableJar*>(body->userData) : nullptr;
    return jar ? jar->SpawnBreak() : true;
}

// Holds one item at a time: a null item, or a second one while the first is held, is ignored.
void Zividuz::EatPuzzleItem(PuzzleItem* item)
{
    if (!item || IsHoldingPuzzleItem())
        return;
    item->BeEaten(*this);
    heldPuzzleItem = item;
}

void Zividuz::ThrowUpPuzzleItem(Vector2 position, Vector2 direction)
{
    PuzzleItem* item = heldPuzzleItem.Value();
    if (!item)
        return;
    // The item is told first and the reference cleared afterwards, so during BeThrownUp the
    // creature still counts as holding it.
    item->BeThrownUp(*this, position, direction);
    heldPuzzleItem = {};
}

// Moves this creature's nodes into the other one and then kills this one. The other survives,
// takes over the player role if this creature had it, and may change class because of its new
// size.
void Zividuz::Assimilate(Zividuz& other)
{
    if (isDead)
        return;
    // Bowels are removed on both sides before any node changes parent, while each grab skill still
    // matches its own body.
    if (GrabSkill* grab = classSkills->GetGrabSkill())
        grab->RemoveAllBowels();
    if (GrabSkill* grab = other.classSkills->GetGrabSkill())
        grab->RemoveAllBowels();
    for (MonsterNode* node : allNodes) {
        // A node that already belongs to the other creature is skipped, so it is not added to its
        // list twice.
        if (node->parent == &other)
            continue;
        node->parent = &other;
        node->UpdateDeadStatus();
        other.allNodes.push_back(node);
    }
    if (IsPlayer())
        manager->SetPlayer(&other);
    // The list is emptied and the root dropped before KillMe, so that killing this creature cannot
    // reach the nodes it has handed over.
    allNodes.clear();
    tmpRoot = nullptr;
    bool changed = false;
    other.classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::GROWTH, changed);
    // Absorption costs and gives no stored worms.
    if (changed)
        other.ChangeSizeToClass(other.classSkills->CurrentClass(), MonsterNodeResource::NONE, 0,
                                MonsterSizeChange::DEFAULT);
    other.assimilationCooldown->Set();
    KillMe(false);
}

void Zividuz::UltimateImpersonation()
{
    const Vector2 origin = tmpRoot ? tmpRoot->Position() : currentPosition;
    Vector2 offset;
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    Physics::RaycastResult hit;
    const Vector2 up(0, 16);
    // Two casts cover the same 32 units in opposite directions. A hit in one direction moves the
    // spot 16 units toward that cast's start; hits in both cancel out and the spot stays at the
    // origin.
    if (physics.Raycast(Engine::Segment(origin - up, origin + up), Physics::CollisionMask::LEVEL_ALL, hit))
        offset.Y -= 16;
    if (physics.Raycast(Engine::Segment(origin + up, origin - up), Physics::CollisionMask::LEVEL_ALL, hit))
        offset.Y += 16;
    const Vector2 spot = origin + offset;
    Engine::GameObject* human = world->GetNewDisabledHuman(spot + up);
    if (human && manager->possession)
        manager->possession->Control(*human);
    // Only the place and speed of the squeeze are prepared here; its target value is left as it
    // is.
    squeezingTargetPosition = spot;
    squeezing->sweepSpeed = 0.2f;
    if (manager->possession)
        manager->possession->UltimateImpersonationMorph(spot);
}

} // namespace Zividuz::Gameplay::Objects
