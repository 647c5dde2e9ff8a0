/*
 * Simulates, draws, pools and saves cocoons that a creature can eat and a player can possess. Each
 * is two physical points held apart by a rod, with four springy corners following them that shape
 * the drawn sprite. CocoonManager revives or builds cocoons, updates and draws the live ones and
 * takes the finished ones back. Being eaten and being left by the player both start the dying
 * timer; Update then pulls the cocoon toward a fixed point and returns it to the pool when the
 * timer ends. Loading builds bodies and timers first and copies the saved state into them.
 */
#include "gameplay/objects/hive/Cocoon.h"

#include "engine/errors/EngineException.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/CollisionMask.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/DataInstances.h"
#include "saves/SavedTypes.h"
#include "saves/Utils.h"
#include "saves/SaveRegistrations.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;
using Framework::Vector2;

namespace {
// One value per corner for the pull toward the round radius in UpdateCorners. They differ, so the
// outline does not react evenly.
constexpr std::array<float, 4> squeezeHardness{0.25f, 0.15f, 0.2f, 0.2f};
constexpr float wobble = 0.3f;
constexpr float spring = 0.07f;
constexpr float cornerDecay = 0.96f;
// Gravity falls from about 9.7 at the surface to 0.1 at the floating depth; Update blends between
// these values.
constexpr float dryGravity = 10.0f;
constexpr float floatingGravity = 0.1f;
constexpr float floatingDepth = 30.0f;

// Multiplies the two as complex numbers, so a unit dir turns v without changing its length: (1, 0)
// leaves it alone and (0, 1) turns (1, 0) into (0, 1).
Framework::Vector2 Rotate(Framework::Vector2 v, Framework::Vector2 dir)
{
    return {v.X * dir.X - v.Y * dir.Y, v.X * dir.Y + v.Y * dir.X};
}
} // namespace

// Hidden brain

Cocoon::HiddenBrain::HiddenBrain(Cocoon& owner)
    : Brain(owner, 0.0f, Engine::ControlsVariant::MONSTER), cocoon(&owner)
{
}

// Follows the midpoint between the two points, which is also where Draw centres the cocoon.
Framework::Vector2 Cocoon::HiddenBrain::_Followable_Position(float t)
{
    return (cocoon->pointA->Interpolate(t) + cocoon->pointB->Interpolate(t)) * 0.5f;
}

Framework::Vector2 Cocoon::HiddenBrain::get__Followable_Velocity() { return cocoon->pointA->Velocity(); }

// A cocoon does not outlive possession: leaving it starts the dying timer with its own period. The
// pull goes to the cocoon's own position, so it dies where it is.
void Cocoon::HiddenBrain::EndImpersonation()
{
    Brain::EndImpersonation();
    cocoon->isDying = true;
    cocoon->dyingProgress->Set(abandonedSeconds);
    cocoon->eatingPosition = cocoon->position;
}

// Cocoon

Cocoon::Cocoon() : GameObject(capabilities) {}

Cocoon::~Cocoon() = default;

// SetPosition comes last because it needs the points, bodies and default sprite that
// InitializeCore sets up.
void Cocoon::Initialize(IMonsterWorld& w, Vector2 at, CocoonManager& owner)
{
    manager = &owner;
    position = at;
    InitializeCore(w);
    SetPosition(at);
}

// Setup shared by new and loaded cocoons. It builds the bodies around the origin and leaves
// placing and activating them to the callers.
void Cocoon::InitializeCore(IMonsterWorld& w)
{
    world = &w;
    for (size_t i = 0; i < cocoonStage.size(); ++i)
        cocoonStage[i] = &w.Sprites("Monsters/cocoon_stage_" + std::to_string(i));
    defaultCocoon = &w.Sprites("Monsters/cocoon_default")[0];
    growth.emplace(w.Clock(), growthSeconds);
    dyingProgress.emplace(w.Clock(), eatenSeconds);
    isDying = false;
    CreateBody(pointA, bodyA, -bodySeparation);
    CreateBody(pointB, bodyB, bodySeparation);
    joint = std::make_unique<Physics::DistanceJoint>(&w.PhysicsWorld(), pointA.get(), pointB.get());
    joint->hardness = 1.0f;
    // Takes the rod length from the points as just created, twice bodySeparation apart.
    // SetPosition keeps that same spacing, so moving the cocoon does not strain the rod.
    joint->ComputeDistances();
    brain = Engine::MakeOwned<HiddenBrain>(*this);
}

// The body holds a raw pointer to the point, so the point is made first and has to stay alive as
// long as the body uses it.
void Cocoon::CreateBody(std::unique_ptr<Physics::PhysicalPoint>& point,
                        std::unique_ptr<Physics::Bodies::SinglePointBody>& body, Vector2 offset)
{
    point = std::make_unique<Physics::PhysicalPoint>(offset, Vector2(), 10.0f, 0.97f, 0.0f);
    body = std::make_unique<Physics::Bodies::SinglePointBody>(&world->PhysicsWorld(), point.get(), 12.0f, 1.0f, false,
                                                              1.0f);
    body->collisionFlags = CollisionMask::INTERACTIVE | CollisionMask::COCOON;
    body->collideWith = CollisionMask::LEVEL_ALL | CollisionMask::WATER | CollisionMask::COCOON;
    body->grabImportance = Physics::GrabPriority::USEFUL_PLUS;
    body->repel = 0.0f;
    body->sponge = 0.5f;
    body->restitution = 0.5f;
    // Leads from a body found by a physics query back to this cocoon.
    body->userData = this;
    // Buoyancy is switched off because Update makes the cocoon float by lowering its gravity with
    // depth.
    body->SetBuoyancyCoef(0.0f);
}

// Activates the bodies as OnRevive does, but leaves isDying and the timers for the saved data to
// fill in.
void Cocoon::InitializeForLoad(IMonsterWorld& w)
{
    InitializeCore(w);
    joint->Activate();
    for (auto* body : {bodyA.get(), bodyB.get()}) {
        body->Activate();
        body->SetIsDynamic(true);
    }
    velocities = {};
    // Makes the first visible update snap the corners to their target instead of springing there
    // from stale positions.
    isInvisible = true;
}

void Cocoon::SetPosition(Vector2 p)
{
    pointA->TeleportTo(p - bodySeparation);
    pointB->TeleportTo(p + bodySeparation);
    bodyA->UpdateAABB();
    bodyB->UpdateAABB();
    // Inside the physics thread only the points and boxes are moved; the drawn corners are left
    // alone. After a revive or load they are set when the cocoon is first seen.
    if (world->PhysicsWorld().IsInsideThread())
        return;
    const Vector2 a = pointA->Position(), b = pointB->Position();
    // Points on the same spot give no direction to normalise, so the cocoon then lies along the X
    // axis.
    const Vector2 dir = (b - a) == Vector2() ? Vector2(1, 0) : Engine::VorluneVector2Extensions::SafeNormalize(b - a);
    TargetCorners((a + b) * 0.5f, dir, 1.0f, corners);
    // Equal old and new corners keep Draw from sweeping the shape across from its former place.
    oldCorners = corners;
    velocities = {};
}

// Writes the corners in order around the rectangle, which Draw relies on. With a 40 by 20 sprite,
// a centred pivot and scale 1, they lie at plus or minus 20 along dir and 10 across it.
void Cocoon::TargetCorners(Vector2 centre, Vector2 dir, float scale, std::array<Vector2, 4>& into) const
{
    const float w = defaultCocoon->Width() * scale, h = defaultCocoon->Height() * scale;
    const Vector2 pivot = defaultCocoon->FractionPivot();
    const float x0 = -w * pivot.X, y0 = -h * pivot.Y, x1 = x0 + w, y1 = y0 + h;
    into[0] = centre + Rotate({x0, y0}, dir);
    into[1] = centre + Rotate({x1, y0}, dir);
    into[2] = centre + Rotate({x1, y1}, dir);
    into[3] = centre + Rotate({x0, y1}, dir);
}

// Runs from 0.1 to 1 while growing and back from 1 to 0.1 while dying, so the cocoon does not
// shrink to nothing. It sets both the size and the sprite stage.
float Cocoon::GetProgress() const
{
    return (isDying ? 1.0f - dyingProgress->Progress() : growth->Progress()) * 0.9f + 0.1f;
}

// Progress 0.1 gives stage 0, 0.25 gives 1 and 0.5 gives 2. Full progress would give 4, so the cap
// keeps the index within the four stages.
int32_t Cocoon::Stage() const { return std::min(static_cast<int32_t>(GetProgress() * 4.0f), 3); }

// Undoes the effect of lying in the pool and restarts growth. Create has to place the cocoon
// first, so that its bodies become active in the right spot.
void Cocoon::OnRevive()
{
    joint->Activate();
    for (auto* body : {bodyA.get(), bodyB.get()}) {
        body->Activate();
        body->SetIsDynamic(true);
    }
    isDying = false;
    velocities = {};
    isInvisible = true;
    growth->Set();
}

// The cocoon that filled the freed slot takes over this one's index, which is why that is copied
// before it is cleared. The value -1 then marks this cocoon as not live, and KillCocoon refuses
// it.
void Cocoon::OnReturnToPool(Cocoon* movedIntoSlot)
{
    if (movedIntoSlot && movedIntoSlot != this)
        movedIntoSlot->poolIndex = poolIndex;
    poolIndex = -1;
    // The object will be reused for another cocoon, so the generation moves on to tell the two
    // uses apart.
    IncrementGeneration();
    bodyA->RemoveReferences();
    bodyB->RemoveReferences();
    joint->Deactivate();
}

// Raises the eating creature by one class, or fills it up to the maximum node count if it is
// already at its highest. A cocoon that is already dying gives nothing more.
void Cocoon::Eat(MonsterNode* eatingNode)
{
    if (isDying || !eatingNode || !eatingNode->parent || !eatingNode->parent->Manager())
        return;
    Zividuz& m = *eatingNode->parent;
    // The class proper is the low four bits: a dark creature compares and keeps its flavour.
    const MonsterClass current = m.ClassSkills().CurrentClass();
    const MonsterClass flavour = FlavorBits(current);
    const int32_t next = ToInt(ClassBits(current)) + 1;
    const MonsterClass maxClass = ClassBits(m.SkillLevels()->maxClass);
    // With a highest class of 3, a creature of class 2 steps up to 3, while one of class 3 gets
    // next = 4 and is maxed out instead. The flavour bits are left out of the comparison and added
    // back for the resize.
    if (next > ToInt(maxClass)) {
        m.ChangeSizeToClass(maxClass | flavour, MonsterNodeResource::NONE, 0, Zividuz::MonsterSizeChange::MAX_OUT);
    } else if (m.ChangeSizeToClass(MonsterClass(next) | flavour, MonsterNodeResource::NONE, 0,
                                   Zividuz::MonsterSizeChange::MAINTAIN_HEALTH) != 0) {
        // The skill profile follows only if the node count changed, the same rule as in
        // ChangeClass.
        m.ClassSkills().SwitchSkillProfileToClass(MonsterSizeChangeMode::NO_CHANGE);
        m.PreventSplitting();
    }
    // The place is copied rather than the node remembered, so the node may move or disappear while
    // the cocoon is dying.
    eatingPosition = eatingNode->center->Position();
    isDying = true;
    dyingProgress->Set(eatenSeconds);
}

// Hands the player's controller to the cocoon's brain. Without a manager or a player manager
// nothing happens.
void Cocoon::Impersonate()
{
    PlayerManager* players = manager ? manager->Players() : nullptr;
    if (!players)
        return;
    players->Impersonation().Impersonate(players->playerController, nullptr, brain.get(), false, false, true);
}

// Advances the cocoon by one step. A result of false means it has gone back to the pool, and the
// manager must not move on to the next index.
bool Cocoon::Update()
{
    const Vector2 a = pointA->Position(), b = pointB->Position();
    position = (a + b) * 0.5f;
    aabb = Engine::AABB(position.X - 32, position.Y - 32, position.X + 32, position.Y + 32);
    // Only the first point is pulled; the rod drags the second along.
    if (isDying)
        pointA->AddForce((eatingPosition - a) * 0.1f);
    brain->Update();
    const bool possessed = brain->IsBeingImpersonated();
    // The player cannot steer or leave through these controls until the cocoon is fully grown.
    if (possessed && growth->IsFinished()) {
        Engine::Controller& c = *brain->Controller();
        // The normalised direction gives the same force of 2 for a slight or a full tilt of the
        // stick.
        const Vector2 move = Engine::VorluneVector2Extensions::SafeNormalize(Vector2(c.x, c.y)) * 2.0f;
        if (c.isMoving) {
            pointA->AddForce(move);
            pointB->AddForce(move);
        }
        if (c.interactionSpecial || c.interaction || c.offensiveAction) {
            // A parent impersonation is ended in preference to the player manager's own.
            if (PlayerImpersonation* imp = brain->ParentImpersonation())
                imp->EndImpersonation();
            else if (manager && manager->Players())
                manager->Players()->Impersonation().EndImpersonation();
        }
    }
    UpdateCorners();

    const float depthA = std::max(0.0f, bodyA->GetFluidSubmergence().depth);
    const float depthB = std::max(0.0f, bodyB->GetFluidSubmergence().depth);
    const float s = (depthA + depthB) * 0.5f;
    // At depth 0 this gives 9.68, and at depth 30 the formula would give 0.1, so it meets
    // floatingGravity without a jump. A possessed cocoon that is still growing gets the low
    // gravity at any depth.
    const float gravity = s < floatingDepth && (!brain->IsBeingImpersonated() || growth->IsFinished())
                              ? (s + 1.0f) / 31.0f * (-9.9f) + dryGravity
                              : floatingGravity;
    pointA->gravityMultiplier = gravity;
    pointB->gravityMultiplier = gravity;

    if (isDying && dyingProgress->IsFinished()) {
        // Copied before KillCocoon, because the cocoon belongs to the pool afterwards; the burst
        // still appears where it was.
        const Vector2 at = position;
        if (manager)
            manager->KillCocoon(*this);
        world->BurstGibs(at, gibs, 5.0f);
        return false;
    }
    return true;
}

// Moves the four corners as small damped springs around the position Update has just set. Off
// screen the work is skipped, and the corners are placed afresh when the cocoon comes back into
// view.
void Cocoon::UpdateCorners()
{
    if (!world->IsVisible(aabb)) {
        velocities = {};
        isInvisible = true;
        return;
    }
    const float g = GetProgress();
    // Before the rod's first step its normal is unset: the points give it.
    const Vector2 rod = joint->normal == Vector2() ? pointB->Position() - pointA->Position() : joint->normal;
    const Vector2 dir = Engine::VorluneVector2Extensions::SafeNormalize(rod);
    std::array<Vector2, 4> target;
    TargetCorners(position, dir, g, target);
    const bool firstSeen = isInvisible;
    if (firstSeen) {
        isInvisible = false;
        corners = target;
    }
    const double t = world->Clock().Time();
    using Engine::EngineMath;
    // Corners 1 and 3 share this push and sway together, while corners 0 and 2 each have their own
    // rhythm.
    const Vector2 wobbleB(EngineMath::QuickCos(t + 4.1), EngineMath::QuickSin(1.1 * t + 3.8));
    velocities[0] += Vector2(EngineMath::QuickCos(t), EngineMath::QuickSin(1.3 * t)) * wobble;
    velocities[1] += wobbleB * wobble;
    velocities[2] += Vector2(EngineMath::QuickCos(1.5 * t), EngineMath::QuickSin(1.1 * t)) * wobble;
    velocities[3] += wobbleB * wobble;
    const float r = g * keepRoundRadius;
    for (size_t i = 0; i < 4; ++i) {
        velocities[i] += (target[i] - corners[i]) * spring;
        // Pulls a corner outside radius r inward and pushes one inside it outward. A corner 20
        // from the centre with r = 12 and hardness 0.25 gains 2 inward per update. The minimum
        // length avoids dividing by zero at the centre.
        const Vector2 d = corners[i] - position;
        const float len = std::max(0.1f, d.Length());
        velocities[i] -= (d / len) * (len - r) * squeezeHardness[i];
    }
    // Saved before the corners move, so Draw can blend between the last two updates.
    oldCorners = corners;
    for (size_t i = 0; i < 4; ++i) {
        velocities[i] *= cornerDecay;
        corners[i] += velocities[i];
    }
    // Drops the motion gained in this first step, so the cocoon appears at rest and without a
    // sweep from its old shape.
    if (firstSeen) {
        velocities = {};
        oldCorners = corners;
    }
}

void Cocoon::Draw(Graphics::BatchManager& batches) { Draw(CreatureBatches::Of(batches)); }

// Splits the shape into four quads that meet at the interpolated centre, so each quarter bends
// with its own corner.
void Cocoon::Draw(const CreatureBatches& batches)
{
    if (!world->IsVisible(aabb))
        return;
    const float t = batches.lerp;
    const Vector2 centre = (pointA->Interpolate(t) + pointB->Interpolate(t)) * 0.5f;
    std::array<Vector2, 4> c;
    for (size_t i = 0; i < 4; ++i)
        c[i] = oldCorners[i] + (corners[i] - oldCorners[i]) * t;
    const Vector2 mAB = (c[0] + c[1]) * 0.5f, mBC = (c[1] + c[2]) * 0.5f, mCD = (c[2] + c[3]) * 0.5f,
                  mAD = (c[0] + c[3]) * 0.5f;
    const Graphics::SpriteCollection& stage = *cocoonStage[static_cast<size_t>(Stage())];
    const Framework::Color white = Framework::Color::White();
    stage[0].DrawQuad(c[0], mAB, centre, mAD, white);
    stage[1].DrawQuad(mAB, c[1], mBC, centre, white);
    // Sprites are numbered by row while the corners run around the shape, so sprite 3 belongs to
    // corner 2 and sprite 2 to corner 3.
    stage[3].DrawQuad(centre, mBC, c[2], mCD, white);
    stage[2].DrawQuad(mAD, centre, mCD, c[3], white);
}

void Cocoon::Describe(Reflection::TypeBuilder<Cocoon>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Cocoon", vorluneModule).Base<Engine::GameObject>();
}

void Cocoon::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Cocoon+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("manager", &Data::manager);
    type.Field("position", &Data::position);
    type.Field("isDying", &Data::isDying);
    type.Field("growth", &Data::growth);
    type.Field("dyingProgress", &Data::dyingProgress);
    type.Field("pointA", &Data::pointA);
    type.Field("pointB", &Data::pointB);
}

// Corners and their velocities are not stored; they are rebuilt when the loaded cocoon is first
// seen.
void Cocoon::Data::OnSave(Saves::DataInstances& instances, Cocoon& cocoon)
{
    manager = instances.SaveRef(cocoon.manager);
    position = cocoon.position;
    isDying = cocoon.isDying;
    growth.CopyFrom(*cocoon.growth);
    dyingProgress.CopyFrom(*cocoon.dyingProgress);
    pointA.CopyFrom(*cocoon.pointA);
    pointB.CopyFrom(*cocoon.pointB);
}

void Cocoon::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Cocoon& cocoon)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.Cocoon+Data";
    // Rejects a period that is infinite, not a number or negative before anything is built, so a
    // damaged save does not reach the timers.
    for (const float period : {growth.p, dyingProgress.p})
        if (!std::isfinite(period) || period < 0.0f)
            throw Engine::EngineException(std::string("Corrupted save: ") + where + " holds a timer of period " +
                                          std::to_string(period) + ".");
    // The common construction makes new points and finished timers: the saved state goes into
    // them afterwards.
    cocoon.InitializeForLoad(RestoringWorld(instances, game, where));
    cocoon.position = position;
    cocoon.isDying = isDying;
    growth.CopyTo(*cocoon.growth);
    dyingProgress.CopyTo(*cocoon.dyingProgress);
    pointA.CopyTo(*cocoon.pointA);
    pointB.CopyTo(*cocoon.pointB);
    // The points have just moved to their saved places, so the boxes are refreshed and the rod
    // length is measured again from them.
    cocoon.bodyA->UpdateAABB();
    cocoon.bodyB->UpdateAABB();
    cocoon.joint->ComputeDistances();
}

// Manager

void CocoonManager::Initialize(IMonsterWorld& w, PlayerManager* playerManager)
{
    world = &w;
    players = playerManager;
    TopUp();
}

// Fills the pool with idle cocoons up to the starting capacity. Their joints are switched off,
// since a cocoon waiting in the pool should not be simulated.
void CocoonManager::TopUp()
{
    while (cocoons.TotalCount() < initialCapacity) {
        auto made = Engine::MakeOwned<Cocoon>();
        made->Initialize(*world, Vector2(), *this);
        made->Joint().Deactivate();
        cocoons.AddDead(std::move(made));
    }
}

void CocoonManager::InitializeForLoad(IMonsterWorld& w, PlayerManager* playerManager)
{
    world = &w;
    players = playerManager;
    for (int32_t i = 0; i < cocoons.TotalCount(); ++i) {
        // Live cocoons come first in the pool, so an index below Count is the cocoon's own slot
        // and the rest get -1. The owner is set here because Cocoon::Data::OnLoad does not restore
        // it.
        cocoons[i]->poolIndex = i < cocoons.Count() ? i : -1;
        cocoons[i]->manager = this;
    }
    TopUp();
}

// Reuses an idle cocoon if there is one and builds another otherwise. Both paths end in the same
// placing and revival.
Cocoon& CocoonManager::Create(Vector2 position)
{
    Cocoon* cocoon = nullptr;
    int32_t index = -1;
    if (!cocoons.GetFree(cocoon, index)) {
        auto made = Engine::MakeOwned<Cocoon>();
        made->Initialize(*world, position, *this);
        cocoon = cocoons.Add(std::move(made));
        index = cocoons.Count() - 1;
    }
    cocoon->SetPosition(position);
    // Set directly because Update would not derive it from the points until its first run, and
    // saving reads this field.
    cocoon->position = position;
    cocoon->poolIndex = index;
    cocoon->OnRevive();
    return *cocoon;
}

void CocoonManager::KillCocoon(Cocoon& cocoon)
{
    Cocoon* moved = nullptr;
    // Checks that the slot still holds this very cocoon, so a second kill or a stale index does
    // not remove another one.
    if (cocoon.poolIndex < 0 || cocoon.poolIndex >= cocoons.Count() || cocoons[cocoon.poolIndex] != &cocoon)
        return;
    if (cocoons.ReturnToPool(cocoon.poolIndex, moved))
        cocoon.OnReturnToPool(moved);
}

void CocoonManager::Update()
{
    for (int32_t i = 0; i < cocoons.Count();) {
        // The index stays put after a death because another live cocoon may have moved into that
        // slot; advancing would skip its update.
        if (cocoons[i]->Update())
            ++i;
    }
}

void CocoonManager::DrawBackground(Graphics::BatchManager& batches) { Draw(CreatureBatches::Of(batches)); }

void CocoonManager::Draw(const CreatureBatches& batches)
{
    for (int32_t i = 0; i < cocoons.Count(); ++i)
        cocoons[i]->Draw(batches);
}

void CocoonManager::Describe(Reflection::TypeBuilder<CocoonManager>& type)
{
    type.Name("Zividuz.Gameplay.Objects.CocoonManager", vorluneModule);
}

int32_t CocoonManager::SaveTo(Saves::DataInstances& instances) { return instances.Save(this); }

void CocoonManager::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.CocoonManager+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("cocoons", &Data::cocoons);
}

// Saves live cocoons only; TopUp makes idle ones again after loading.
void CocoonManager::Data::OnSave(Saves::DataInstances& instances, CocoonManager& manager)
{
    cocoons.clear();
    for (int32_t i = 0; i < manager.cocoons.Count(); ++i)
        cocoons.push_back(instances.SaveRef(manager.cocoons[i]));
}

void CocoonManager::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, CocoonManager& manager)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.CocoonManager+Data";
    IMonsterWorld& w = RestoringWorld(instances, game, where);
    std::vector<int32_t> indices;
    indices.reserve(cocoons.size());
    for (const Saves::Ref ref : cocoons)
        indices.push_back(ref.i);
    Saves::CopiedData::Utils::Load(instances, indices, manager.cocoons);
    // Has to follow the loading of the list, because it walks the restored cocoons to give them
    // their slots and owner before topping up the pool.
    manager.InitializeForLoad(w, instances.Service<PlayerManager>());
}

namespace {
const Reflection::Registration<Cocoon> cocoonRegistration;
const Reflection::Registration<Cocoon::Data> cocoonDataRegistration;
const Reflection::Registration<CocoonManager> managerRegistration;
const Reflection::Registration<CocoonManager::Data> managerDataRegistration;
} // namespace

void RegisterCocoonSavedTypes()
{
    Saves::SavedTypes::Add("Cocoon", Reflection::TypeOf<Cocoon::Data>());
    Saves::SavedTypes::Add("CocoonManager", Reflection::TypeOf<CocoonManager::Data>());
}

namespace {
// Runs the registration through a static object, so no other code here has to call it.
const Saves::SaveRegistration saveRecords(&RegisterCocoonSavedTypes);
}

} // namespace Zividuz::Gameplay::Objects
