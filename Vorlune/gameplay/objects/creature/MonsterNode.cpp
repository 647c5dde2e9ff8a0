/*
 * Runs a creature's nodes as an undirected graph held together by pooled joints. In each node
 * connectedNodes and connections are parallel lists, and Connect and Disconnect change both ends
 * together. InitializeForLoad builds the body on the centre point and subscribes to its
 * collisions, which the handlers turn into new links, skill calls on the parent, wall adhesives
 * and sounds. Damage is mostly passed to the parent creature, while a node's own death is just a
 * mark. Walks through the graph rely on isReached, which Reset clears.
 */
#include "gameplay/objects/creature/MonsterNode.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/HurtType.h"
#include "engine/time/DutyCounter.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterJointPool.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"
#include "vocabulary/MaterialType.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;
using Physics::GrabPriority;

namespace {
// Matches the exact type, so a class derived from MonsterNode is refused, as is null. The
// static_casts to MonsterNode below depend on this check.
bool IsExactlyNode(const Engine::GameObject* o) { return o && typeid(*o) == typeid(MonsterNode); }
} // namespace

MonsterNode::MonsterNode()
    : GameObject(capabilities), center(std::make_unique<Physics::PhysicalPoint>(Vector2(), Vector2(), 1.0f, velocityDecay, 1.0f))
{
    connectedNodes.reserve(10);
    connections.reserve(10);
    adhesives.reserve(maxAdhesives);
    tentacles.reserve(decorationTentacles);
    // Room for the full count, so the emplace_back calls in InitializeForLoad do not reallocate
    // and move tentacles already built.
    movementTentacles.reserve(movementTentaclesMaxAmount);
}

MonsterNode::~MonsterNode()
{
    Unsubscribe();
    // Members are destroyed in reverse order of declaration, which would free center before body.
    // The body was built on center's raw pointer, so it has to go first.
    body.reset();
}

// Radius and position are set before the shared part, which sizes the body from the one and starts
// the decoration tentacles at the other.
void MonsterNode::Initialize(IMonsterWorld& w, Vector2 position, int32_t nodeRadius)
{
    radius = nodeRadius;
    center->TeleportTo(position);
    InitializeForLoad(w);
}

void MonsterNode::InitializeForLoad(IMonsterWorld& w)
{
    world = &w;
    jointPool = &w.JointPool();
    burner.Initialize(w, this, 60);

    // On a repeated call the old body is about to be replaced, and the tokens belong to it, so
    // they are given back first.
    Unsubscribe();
    body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), center.get(), static_cast<float>(radius), 1.0f,
                                                              false, 1.0f);
    body->restitution = 0;
    body->repel = maxRepel;
    // Growth is not reset here, so a node that already has some keeps its sponge: a growth of 0.5
    // gives 0.4.
    body->sponge = growth * maxSponge;
    body->wallCollisionVelocityDecay = 1.0f;
    body->pipeVelocityChange = 2.0f;
    body->grabImportance = GrabPriority::DANGEROUS;
    body->userData = this;
    body->SetIsDynamic(true);
    body->Activate();
    width = 2 * radius;

    Engine::EngineRandom& random = w.Random();
    tentacles.clear();
    for (int i = 0; i < decorationTentacles; ++i) {
        const double a = random.Sample() * 2.0 * std::numbers::pi;
        const Vector2 dir(Engine::EngineMath::QuickCos(a), Engine::EngineMath::QuickSin(a));
        const int count = 4 + random.Next(0, 4);
        tentacles.emplace_back(count, center->Position(), dir);
    }
    animationOffset = random.Sample() * maxAnimationOffset;

    body->collideWith = movementTentaclesCollisionMask;
    biomassMask = CollisionMask::LIGHT_BIOMASS;
    body->collisionFlags = biomassMask | attribMask;

    movementTentacles.clear();
    for (int i = 0; i < movementTentaclesMaxAmount; ++i) {
        movementTentacles.emplace_back(w, *center, body->collideWith);
        movementTentacles.back().SetParent(*this);
    }

    // Comes after the movement tentacles are built, because it passes the look on to them. It also
    // ends in UpdateDeadStatus, which settles the collision masks set above.
    UpdateClassAppearance(MonsterClass::INFILTRATOR);
    touchingWalls.emplace(w.Clock(), 0.1f);
    SubscribeToBody();
    const Vector2 start = Engine::RandomExtensions::OnUnitCircle(random);
    wormDirection.emplace(w.Clock(), start, 3.0f);
}

void MonsterNode::SubscribeToBody()
{
    collisionToken = body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnCollision(c); });
    wallCollisionToken =
        body->OnWallCollision.Subscribe([this](Physics::Body& b, const Physics::WallCollision& w) { OnWallCollision(b, w); });
}

void MonsterNode::Unsubscribe()
{
    // There is no body before the first InitializeForLoad, hence nothing to unsubscribe from.
    if (!body)
        return;
    body->OnCollision.Unsubscribe(collisionToken);
    body->OnWallCollision.Unsubscribe(wallCollisionToken);
}

// Needs the body, so InitializeForLoad must have run once. The parent, cleared by OnReturnToPool,
// is not set here.
void MonsterNode::OnRevive()
{
    growth = 0;
    ResetAllTentacles();
    body->SetIsDynamic(true);
    body->Activate();
    body->sponge = 0;
    // Never relied upon: every caller gives the node its class look and masks next.
    body->collisionFlags = collisionMask;
    body->collideWith = biomassMask;
    isDead = false;
    dashing = 0;
    for (MovementTentacle& t : movementTentacles)
        t.SetParent(*this);
}

// Cuts every link first, so that no neighbour keeps a pointer to a pooled node, and clears the
// parent, without which the collision and hurt handlers do nothing.
void MonsterNode::OnReturnToPool()
{
    IncrementGeneration();
    DisconnectAll();
    center->SetForce({});
    center->SetVelocity({});
    body->RemoveReferences();
    burner.Reset();
    parent = nullptr;
}

void MonsterNode::UpdateClassAppearance(MonsterClass c)
{
    for (MovementTentacle& t : movementTentacles)
        t.UpdateClassAppearance(c);
    mouthBackground = &world->Sprites("Monsters/mouth_background")[0];
    mouthTeeth = &world->Sprites("Monsters/mouth_teeth")[0];
    // The dark flavour wins over the class: a dark ENFORCER gets the dark sprites, not the
    // enforcer ones.
    if (IsDark(c)) {
        biomassMask = CollisionMask::DARK_BIOMASS;
        body->collisionFlags = CollisionMask::DARK_BIOMASS | attribMask;
        partsSprites = &world->Sprites("Monsters/monster_node_dark");
        jointSprites = &world->Sprites("Monsters/monster_joint_dark");
        underwaterWorms = &world->Sprites("Monsters/dark_biomass_flies");
        biomassBounceSound = world->FindSoundDescription("sounds/dark_biomass/db_biomass_bounce");
    } else {
        biomassBounceSound = world->FindSoundDescription("sounds/monster/biomass_bounce");
        biomassMask = CollisionMask::LIGHT_BIOMASS;
        body->collisionFlags = CollisionMask::LIGHT_BIOMASS | attribMask;
        switch (ClassBits(c)) {
        case MonsterClass::ENFORCER:
            partsSprites = &world->Sprites("Monsters/monster_node_enforcer");
            jointSprites = &world->Sprites("Monsters/monster_joint_enforcer");
            break;
        case MonsterClass::EXTERMINATOR:
            partsSprites = &world->Sprites("Monsters/monster_node_exterminator");
            jointSprites = &world->Sprites("Monsters/monster_joint_exterminator");
            break;
        default:
            partsSprites = &world->Sprites("Monsters/monster_node");
            jointSprites = &world->Sprites("Monsters/monster_joint");
            break;
        }
        underwaterWorms = &world->Sprites("Monsters/underwater_worms");
    }
    // Has to come last, since a dead parent's cocoon look and masks replace those just chosen.
    UpdateDeadStatus();
}

void MonsterNode::UpdateDeadStatus()
{
    if (parent && parent->IsDead()) {
        biomassMask = CollisionMask::COCOON;
        body->collisionFlags = CollisionMask::COCOON | attribMask;
        // Differs from the living mask only in lacking bit 0x4.
        body->collideWith = movementTentaclesSolidCollisionMask;
        partsSprites = &world->Sprites("Monsters/monster_cocoon");
        cocoonSpritesStride = 4;
        // Whole groups of four only: 12 sprites give 3 variants, and a remainder is left out.
        cocoonSpritesVariants = partsSprites->Count() / 4;
        jointSprites = &world->Sprites("Monsters/monster_cocoon_connection");
    } else {
        // Restores the masks from biomassMask but no sprites. A node that was a cocoon still has
        // COCOON in biomassMask, so bringing it back takes UpdateClassAppearance, which sets both
        // before calling here.
        body->collisionFlags = biomassMask | attribMask;
        body->collideWith = movementTentaclesCollisionMask;
    }
}

// Drops the tentacles' state at once, unlike ReleaseAllTentaclesAndAdhesives, which has the active
// ones pull back.
void MonsterNode::ResetAllTentacles()
{
    for (MovementTentacle& t : movementTentacles) {
        t.Reset();
        t.isGrabbed = false;
    }
    for (DecorationTentacle& t : tentacles)
        t.Reset();
    adhesives.clear();
}

void MonsterNode::ReleaseAllTentaclesAndAdhesives(bool prepareForShoot)
{
    adhesives.clear();
    for (MovementTentacle& t : movementTentacles)
        if (t.IsActive())
            t.PullBack(prepareForShoot);
}

// The match is by user data, so passing null would pull back tentacles on bodies that have none.
void MonsterNode::UngrabWithUserData(const Engine::GameObject* o)
{
    for (MovementTentacle& t : movementTentacles)
        if (t.bodyTarget && t.bodyTarget->userData == o)
            t.PullBack(false);
}

void MonsterNode::SetPosition(Vector2 value)
{
    center->SetPosition(value);
    center->SetOldPosition(value);
}

Framework::Vector2 MonsterNode::Interpolate(float t) const { return center->Interpolate(t); }

Framework::Vector2 MonsterNode::ConnectionNormal() const
{
    // A node without links still gives a unit vector, so callers need not check for one; otherwise
    // the oldest remaining link decides.
    return connections.empty() ? Vector2(1, 0) : connections.front()->joint.Normal();
}

void MonsterNode::AddForce(Vector2 f)
{
    // Scaling by mass makes f act as an acceleration: 0.1 on a mass of 2 adds a force of 0.2, and
    // light and heavy nodes respond alike.
    if (body->IsDynamic() || body->receiveForcesWhenStatic)
        center->SetForce(center->Force() + f * center->mass);
}

// Returns the squared distance, 25 for an offset of (3, 4), so limits must be squared too. The
// raycast argument is written only when performRaycast is set and otherwise keeps the caller's
// value.
float MonsterNode::GetSqrDistanceFromPos(Vector2 pos, bool performRaycast, bool& raycast)
{
    const Vector2 c = Position();
    if (performRaycast) {
        Physics::RaycastResult hit;
        raycast = world->PhysicsWorld().Raycast(Engine::Segment(c, pos), CollisionMask::LEVEL_BLOCK, hit);
    }
    return Vector2::DistanceSquared(c, pos);
}

bool MonsterNode::IsDamaging(const Physics::BodyCollision& c, float minimumSpeed) const
{
    return parent && parent->ClassSkills().IsSkillDamaging() && c.velocityDifference.Length() > minimumSpeed;
}

// Linking an existing neighbour again does nothing, so there is at most one joint per pair made
// here. A node passed to itself is not caught; callers have to rule that out.
void MonsterNode::Connect(MonsterNode& other)
{
    for (MonsterNode* n : connectedNodes)
        if (n == &other)
            return;
    // The rest length is 5% more than the two radii together: radii of 10 and 12 give 23.1.
    JointWrapper* joint = jointPool->CreateJoint(this, &other, 0.3f,
                                                 static_cast<float>(body->radius + other.body->radius) * 1.05f,
                                                 CollisionMask::LEVEL_BLOCK | CollisionMask::STATIC_OBSTACLE);
    joint->joint.stressFrames = 0;
    connectedNodes.push_back(&other);
    other.connectedNodes.push_back(this);
    connections.push_back(joint);
    other.connections.push_back(joint);
}

// An index out of range is ignored. Later links move down by one slot, which loops over the
// indices must allow for.
void MonsterNode::Disconnect(int index, bool push)
{
    if (index < 0 || index >= ConnectedNodes())
        return;
    // Both pointers are copied before the erasures, as the neighbour's side is still to be undone.
    // The joint is back in its pool by then and is only compared by address.
    JointWrapper* joint = connections[static_cast<size_t>(index)];
    MonsterNode* neighbour = connectedNodes[static_cast<size_t>(index)];
    joint->KillMe();
    connections.erase(connections.begin() + index);
    connectedNodes.erase(connectedNodes.begin() + index);
    // The link sits at a different index on the neighbour's side, so it is looked up by node.
    for (size_t i = 0; i < neighbour->connectedNodes.size(); ++i) {
        if (neighbour->connectedNodes[i] != this)
            continue;
        if (neighbour->connections[i] != joint)
            neighbour->connections[i]->KillMe();
        neighbour->connectedNodes.erase(neighbour->connectedNodes.begin() + static_cast<std::ptrdiff_t>(i));
        neighbour->connections.erase(neighbour->connections.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    // Pushes the two apart with equal and opposite accelerations of 0.1, each scaled by its own
    // mass in AddForce.
    if (push) {
        const Vector2 d = Engine::VorluneVector2Extensions::SafeNormalize(Position() - neighbour->Position()) * 0.1f;
        AddForce(d);
        neighbour->AddForce(-d);
    }
}

void MonsterNode::Disconnect(MonsterNode& node, bool push)
{
    for (int i = 0; i < ConnectedNodes(); ++i)
        if (connectedNodes[static_cast<size_t>(i)] == &node) {
            Disconnect(i, push);
            return;
        }
}

void MonsterNode::DisconnectAlienNodes()
{
    // Goes backwards because Disconnect erases slot i; the slots still to be visited keep their
    // indices.
    for (int i = ConnectedNodes() - 1; i >= 0; --i)
        if (connectedNodes[static_cast<size_t>(i)]->parent != parent)
            Disconnect(i, false);
}

void MonsterNode::DisconnectAll()
{
    // Each pass removes the last link, so the loop ends as long as the two lists have equal
    // length.
    while (!connections.empty())
        Disconnect(ConnectedNodes() - 1, false);
}

// Links one random neighbour to all the others as a star: with neighbours A, B and C and B picked,
// B gets joined to A and to C. They then hold together even if this node is taken out.
void MonsterNode::ConnectAdjacentTogether()
{
    if (connectedNodes.empty())
        return;
    MonsterNode* r = connectedNodes[static_cast<size_t>(world->Random().Next(0, ConnectedNodes()))];
    for (size_t i = 0; i < connectedNodes.size(); ++i)
        if (connectedNodes[i] != r)
            r->Connect(*connectedNodes[i]);
}

MonsterNode* MonsterNode::GetRandomConnected()
{
    if (connectedNodes.empty())
        return nullptr;
    return connectedNodes[static_cast<size_t>(world->Random().Next(0, ConnectedNodes()))];
}

void MonsterNode::MakeUnbreakableUntil(double time)
{
    for (JointWrapper* j : connections)
        j->joint.unbreakableUntil = time;
}

// Cuts a broken link, or reroutes a long one through a node of the same creature lying across it.
// True means the slot at index was removed, so the caller must look at the same index again.
bool MonsterNode::OptimizeConnection(int index)
{
    Physics::StretchableJoint& j = connections[static_cast<size_t>(index)]->joint;
    if (!(world->PhysicsWorld().Time() > j.unbreakableUntil))
        return false;
    if (j.isBroken) {
        Disconnect(index, false);
        return true;
    }
    MonsterNode* n = connectedNodes[static_cast<size_t>(index)];
    // Short links are left alone: two radii of 10 give a limit of 30, against a rest length of 21
    // from Connect.
    if (Vector2::Distance(Position(), n->Position()) < static_cast<float>(radius + n->radius) * 1.5f)
        return false;
    Physics::RaycastResult hit;
    const Engine::Segment ray(j.a->Position() + j.currentOffset, j.b->Position() + j.currentOffset);
    if (!world->PhysicsWorld().Raycast(ray, biomassMask, hit) || !hit.body)
        return false;
    Engine::GameObject* user = hit.body->userData;
    if (!IsExactlyNode(user))
        return false;
    MonsterNode* e = static_cast<MonsterNode*>(user);
    // Only a third node of the same creature will do as a stopover; a ray that hits either end or
    // an alien node changes nothing.
    if (e->parent != parent || e == n || e == this)
        return false;
    // The direct link becomes two, this node to e and e to n, so the way between the ends remains.
    // Connect skips a half that already exists.
    Disconnect(index, false);
    Connect(*e);
    e->Connect(*n);
    return true;
}

void MonsterNode::Reset()
{
    if (world->MonsterStructureCheck().IsOnDuty() && parent && !parent->IsSqueezing()) {
        int i = 0;
        // The index advances only when the link stayed, since a removed one lets the next slide
        // into its place. Links added on the way land at the end and are checked in the same pass.
        while (i < ConnectedNodes())
            if (!OptimizeConnection(i))
                ++i;
    }
    // Cleared even when the joint check is skipped; a mark left over would stop the next walk at
    // this node.
    isReached = false;
}

// Recurses through the graph, with isReached keeping it from going round cycles, so the marks must
// be clear before the first call.
void MonsterNode::ReachDelaySwitchingClass(MonsterClass c, float delay)
{
    if (isReached)
        return;
    isReached = true;
    isSwitchingClass = true;
    targetClass = c;
    switchClassTime = world->Clock().Time() + delay;
    // Each neighbour draws its own delay, counted from the current time and not added to this
    // node's: a sample of 0.4 gives 0.55.
    for (MonsterNode* n : connectedNodes)
        n->ReachDelaySwitchingClass(c, static_cast<float>(world->Random().Sample() * 0.75 + 0.25));
}

// The cases run from most to least specific: shields, bodies that are no nodes, alien biomass,
// nodes of the same creature, and lastly another creature's node that is not alien.
void MonsterNode::OnCollision(const Physics::BodyCollision& c)
{
    if (!parent)
        return;
    Physics::Body& other = *c.b;
    // EXCLUSIVE is masked out so that a shield is recognised with or without that bit.
    const auto importance = static_cast<int32_t>(other.grabImportance) & ~static_cast<int32_t>(GrabPriority::EXCLUSIVE);
    if (importance == static_cast<int32_t>(GrabPriority::CANT_GRAB_SHIELDED)) {
        parent->ShieldHurt(other.center->Position(), c.a->center->Position());
        return;
    }
    if (!IsExactlyNode(other.userData)) {
        parent->ClassSkills().OnBodyCollision(*c.a, other);
        return;
    }
    MonsterNode& otherNode = *static_cast<MonsterNode*>(other.userData);
    if (Physics::Meets(other.collisionFlags, parent->AlienBiomass())) {
        if (otherNode.parent && otherNode.parent->IsDead())
            return;
        if (parent->ClassSkills().IsSkillDamaging())
            parent->ClassSkills().OnBodyCollision(*c.a, other);
        return;
    }
    if (!otherNode.parent)
        return;
    if (otherNode.parent == parent) {
        // Two end nodes hanging on the same neighbour join when they touch, which closes a
        // triangle. Squeezing creatures are left as they are.
        if (!parent->IsSqueezing() && ConnectedNodes() == 1 && otherNode.ConnectedNodes() == 1 &&
            connectedNodes.front() == otherNode.connectedNodes.front())
            Connect(otherNode);
        return;
    }
    // The player's creature takes the other one in and stays the player.
    Zividuz& otherMonster = *otherNode.parent;
    if (parent->CanBeAssimilated() && parent->IsPlayer() && otherMonster.CanBeAssimilated()) {
        otherMonster.Assimilate(*parent);
        Connect(otherNode);
    }
}

void MonsterNode::SpreadFire()
{
    Engine::GameObject* cause = burner.lastBurnedBy.Value();
    // Reaches direct neighbours only, so the fire moves one link per call.
    for (size_t i = 0; i < connections.size() && i < connectedNodes.size(); ++i)
        if (!connectedNodes[i]->burner.isBurning)
            connectedNodes[i]->burner.Burn(cause);
}

void MonsterNode::_Hurtable_Hurt(Engine::HurtType type, GameObject* source, float damage, Vector2 force,
                                 Vector2 position, Physics::Body*)
{
    if (!parent)
        return;
    Zividuz& monster = *parent;
    // Handled before the vulnerability check, so being invulnerable does not stop it.
    if (type == Engine::HurtType::INSTAKILL_GRID) {
        monster.InstakillGrid();
        world->SpawnSparks(Position(), 2, Vector2(), 15, Framework::Color::White());
        return;
    }
    if (!monster.IsVulnerable())
        return;
    bool maxed = false, blocked = false;
    if (type == Engine::HurtType::DEATH_RAY) {
        monster.NotifyHurt(0, 7, maxed, blocked, Vector2());
        // The damage is a number of nodes, cut to a whole number and capped at the creature's
        // size: 3.7 marks 3 nodes, or 2 if there are just 2. They are taken from the front of
        // allNodes, whichever node was hit.
        const int32_t n = std::min(monster.NodeCount(), static_cast<int32_t>(damage));
        for (int32_t i = 0; i < n; ++i)
            monster.allNodes[static_cast<size_t>(i)]->Die();
        monster.NotifyHurt(0, 1.2f, maxed, blocked, Vector2());
        return;
    }
    // Armour ends the hit here whether or not DamageArmorCharge returns true, so neither the push
    // nor the damage below is applied.
    if (monster.IsArmored()) {
        if (monster.DamageArmorCharge(damage, false))
            world->SpawnRubble(position, 6, -force * 2.5f, 5, Framework::Color(255, 204, 204));
        return;
    }
    center->AddForce(force * 0.2f);
    for (MonsterNode* neighbour : connectedNodes)
        neighbour->AddForce(force * 0.2f);
    if (type == Engine::HurtType::FLAME) {
        if (monster.TryBurning()) {
            // In water the hit is still reported, but the node does not catch fire.
            if (waterDepth <= 0) {
                burner.Burn(source);
                monster.NotifyHurt(0, 7, maxed, blocked, Vector2());
            } else {
                monster.NotifyHurt(0, 0, maxed, blocked, Vector2());
            }
        }
        return;
    }
    // The creature decides the outcome through the two flags: blocked ends the hit without blood,
    // and maxed marks this node as dead.
    monster.NotifyHurt(damage * 5, 7, maxed, blocked, Vector2());
    if (blocked)
        return;
    if (maxed)
        Die();
    world->BloodBurst(Position(), 20, 3, center->Velocity());
    monster.NotifyHurt(0, 7, maxed, blocked, Vector2());
}

void MonsterNode::OnWallCollision(Physics::Body&, const Physics::WallCollision& w)
{
    if (!parent)
        return;
    // Restarts the 0.1 timer behind IsTouchingWalls, so the contact counts for a while after the
    // last collision.
    touchingWalls->Set();
    // The normal turned by a quarter, which runs along the wall: (0, -1) becomes (-1, 0).
    wallDirection = Vector2(w.normal.Y, -w.normal.X);
    parent->ClassSkills().OnWallCollision(*body, w);
    if (!parent->IsSqueezing() && static_cast<int>(adhesives.size()) < maxAdhesives) {
        Adhesive a;
        a.maxDistance = Adhesive::ComputeMaxDistance(world->Random());
        a.direction = w.normal;
        // Leads from the centre to the surface against the normal: a radius of 10 and a normal of
        // (0, -1) give (0, 10).
        a.offset = -w.normal * static_cast<float>(radius);
        a.targetPoint = Position() - w.normal * static_cast<float>(radius) - w.offset;
        adhesives.push_back(a);
    }
    const double now = world->Clock().Time();
    // The time is kept on the parent, so all its nodes share one limit. It is stamped before the
    // impact is known, so a contact too weak to be heard also starts the wait.
    if (center->Velocity().Length() > 0.5f && now > parent->lastBounceSoundTime + 0.1) {
        parent->lastBounceSoundTime = now;
        // Speed into the wall counts in full and total speed by a quarter. Velocity (0, 2) against
        // normal (0, -1) gives 2 + 0.5 = 2.5, hence a volume of 0.5; from 3 upwards it is 1.
        const float impact = std::abs(Vector2::Dot(w.normal, w.velocity)) + w.velocity.Length() * 0.25f;
        if (impact > 2.0f && parent->invisibility->current <= 0.7f) {
            world->PlayOneShot(Position(), std::min(1.0f, impact - 2.0f), biomassBounceSound);
            if (!world->IsInsideForegroundCollision(Position())) {
                const float blood = parent->bloodColor;
                world->SpawnBlood(Position(), 0.2f, Framework::Color(blood, blood, blood, 1.0f));
            }
        }
    }
}

uint32_t MonsterNode::get_Affiliation() { return parent ? parent->get_Affiliation() : 0; }

bool MonsterNode::get__BombTarget_IsTeleporting() { return parent && parent->squeezing->current != 0; }

// Names the whole creature as the target, so its nodes all give the same object, or null for a
// node without a parent.
Engine::GameObject* MonsterNode::get__BombTarget_TargetObject() { return parent; }

bool MonsterNode::get__Camouflage_IsInvisible() { return parent && parent->invisibility->current > 0.7f; }

void MonsterNode::_Camouflage_BypassInvisibility(bool hard)
{
    if (parent)
        parent->BypassInvisibility(hard);
}

Engine::AABB MonsterNode::get__Followable_AABB() { return body->AABB(); }

Framework::Vector2 MonsterNode::get__Followable_Velocity() { return center->Velocity(); }

Physics::Body* MonsterNode::get__HasBody_OwnBody() { return body.get(); }

bool MonsterNode::get__Hurtable_IsStunned() { return parent && !parent->hurtCooldown->IsFinished(); }

bool MonsterNode::_Impaleable_IsBodyPartImpalable(Physics::Body* b, bool& removeExistingSpikes)
{
    // Set even when the answer is false, so it says nothing about whether the part belongs to this
    // node.
    removeExistingSpikes = true;
    return b == body.get();
}

Physics::Body* MonsterNode::_Impaleable_GetClosestPart(Vector2) { return body.get(); }

Framework::Vector2 MonsterNode::_Impaleable_GetImpalementPosition(float lerp, Physics::Body* b)
{
    // Without a body the node's own centre serves as the position.
    return b ? b->center->Interpolate(lerp) : Interpolate(lerp);
}

Scene::MaterialType MonsterNode::get__Material_GetMaterial() { return Scene::MaterialType::BLOOD_MONSTER; }

} // namespace Zividuz::Gameplay::Objects
