/*
 * Fires, flies and draws a cobweb net and holds what it catches. A skill owns one Net and reuses
 * it for each shot: Start launches two harpoons on slightly different courses, and Update moves
 * them, sweeps the line between them through the world and passes the hits to CaptureObject. After
 * a catch the same Update holds the caught body at the middle of the web. Flight and hold share
 * the netDuration timer, so code inside Net ends the net by finishing that timer, and the skill's
 * Update then calls Destroy. Destroy must run before the next shot, since it clears isUsed.
 */
#include "gameplay/objects/skills/CobwebShootingSkill.h"

#include "engine/errors/EngineException.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/CollectionsExtensions.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/Segment.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/HoldType.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastMode.h"
#include "physics/RaycastResult.h"
#include "scene/Layer.h"

#include "NumericCast.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

// Added to a free harpoon's velocity once per update. With the drag of 0.99 in NetHarpoon::Update
// the fall speed settles at 0.08 / 0.01 = 8.
constexpr Vector2 gravity(0.0f, 0.08f);

// A zero vector comes back as zero instead of being divided by zero, so an aim that falls on the
// node itself gives a shot without speed.
Vector2 Unit(Vector2 v)
{
    const float length = v.Length();
    return length > 0 ? v / length : Vector2();
}

// True when at least one bit of mask is set, not necessarily all of them.
bool Has(CollisionMask flags, uint32_t mask) { return (static_cast<uint32_t>(flags) & mask) != 0; }

// Turns v by the unit vector (c, s).
Vector2 Turn(Vector2 v, Vector2 cs) { return Vector2(v.X * cs.X - v.Y * cs.Y, v.Y * cs.X + v.X * cs.Y); }

// A rope that hangs straight between its ends, one body every 8 px; it stands in for the level's
// rope objects, which the net does not need to swing.
class StraightNetRope final : public CobwebShootingSkill::INetRope {
public:
    explicit StraightNetRope(Graphics::SpriteCollection& sprite) : sprite(&sprite) {}
    void Place(Vector2 at) override { first = second = at; }
    void SetActive(bool value) override { active = value; }
    bool IsActive() const override { return active; }
    void FixEnds(Vector2 a, Vector2 b) override
    {
        first = a;
        second = b;
    }
    void Step() override {}
    void BodyPositions(std::vector<Vector2>& into) const override
    {
        const float length = Vector2::Distance(first, second);
        // At least one piece, so the division below has no zero divisor and a rope of no length
        // still yields its two ends. A length of 20 gives ceil(2.5) = 3 pieces and 4 positions.
        const int pieces = std::max(1, static_cast<int>(std::ceil(length / segmentLength)));
        for (int i = 0; i <= pieces; ++i)
            into.push_back(Vector2::Lerp(first, second, static_cast<float>(i) / static_cast<float>(pieces)));
    }
    void Draw(Graphics::BatchManager&, Vector2 a, Vector2 b) override
    {
        const Vector2 d = b - a;
        const float length = d.Length();
        // A rope just placed has both ends at one point and so no direction to draw along.
        if (length < 1e-20f || sprite->Count() == 0)
            return;
        const Graphics::Sprite& frame = (*sprite)[0];
        // The frame is stretched to the full length of the rope and keeps its own height.
        frame.DrawRotated(a, d / length, Framework::Color::White(), Vector2(length, frame.Height()));
    }

private:
    static constexpr float segmentLength = 8.0f;
    Graphics::SpriteCollection* sprite;
    Vector2 first, second;
    bool active = false;
};

} // namespace

// Shared by all skills and null until one is installed, so CaptureObject tests it before each use.
CobwebShootingSkill::INetKinds* CobwebShootingSkill::kinds = nullptr;
const Vector2 CobwebShootingSkill::Net::angle = Vector2(20.0f, 1.0f) / std::sqrt(401.0f);

// ---- harpoon ----

void CobwebShootingSkill::NetHarpoon::Start(Vector2 at, Vector2 startVelocity)
{
    // Both positions start equal, so the drawing does not stretch from where the last shot ended.
    oldPosition = position = at;
    velocity = startVelocity;
    attachmentOffset = Vector2();
    Detach();
}

void CobwebShootingSkill::NetHarpoon::Detach()
{
    attachedBody = nullptr;
    attachedGameObject = Engine::Handle<>();
    isAttached = false;
}

// Moves the harpoon one step. A held one follows its body; a free one flies, casts a ray along its
// path and then sticks, glances off or is thrown back. The other harpoon is passed in because a
// held partner makes this one stick at any angle, and because a blade knocks both loose.
void CobwebShootingSkill::NetHarpoon::Update(NetHarpoon& other)
{
    oldPosition = position;
    if (isAttached) {
        // An object that went away leaves the harpoon where it was, like a wall.
        if (!attachedGameObject.IsValid())
            return;
        // The object lives on but this body is out of use, so the harpoon flies freely from the
        // next update.
        if (!attachedBody || !attachedBody->IsActive()) {
            Detach();
            return;
        }
        // The offset is not turned with the body, so a spinning body does not swing the harpoon
        // around.
        position = attachedBody->center->Position() + attachmentOffset;
        return;
    }
    attachedBody = nullptr;
    // The move uses the velocity from before drag and gravity; the new velocity counts from the
    // next update, though its direction already serves the hit test below.
    position += velocity;
    velocity = velocity * 0.99f + gravity;
    const Vector2 d = Unit(velocity);
    Physics::RaycastResult hit;
    // The ray starts one unit behind the old position, so a surface that the harpoon already
    // touches is still crossed.
    if (game->PhysicsWorld().Raycast(Engine::Segment(oldPosition - d, position),
                                     static_cast<CollisionMask>(netHarpoonCollisionMask), hit)) {
        // -1 is a head-on hit and 0 a path along the surface. Below -0.7 means within about 45
        // degrees of head-on.
        const float dot = Vector2::Dot(hit.normal, d);
        if (dot < -0.7f || velocity.LengthSquared() < 1.0f || other.isAttached || parent->isAttached) {
            position = hit.point;
            velocity = Vector2();
            isAttached = true;
            // A hit without a body or an owner leaves attachedBody null: the harpoon stays at the
            // hit point, and AddForce has nothing to push.
            if (hit.body && hit.body->userData) {
                // A blade cannot be held: this harpoon is set 2 units off the surface and leaves
                // along the normal at speed 5, while its partner is torn loose and pushed the same
                // way.
                if (Has(hit.body->collisionFlags, static_cast<uint32_t>(CollisionMask::DAMAGING_BLADE))) {
                    isAttached = false;
                    position += hit.normal * 2.0f;
                    velocity = hit.normal * 5.0f;
                    other.isAttached = false;
                    other.position += hit.normal * 2.0f;
                    other.velocity += hit.normal * 4.0f;
                } else {
                    attachedBody = hit.body;
                    attachmentOffset = hit.point - hit.body->center->Position();
                    attachedGameObject = Engine::Handle<>(hit.body->userData);
                }
            }
        } else {
            // A glancing hit keeps the direction but costs speed by its steepness: dot = -0.5
            // leaves 1 - 0.6 = 0.4 of it.
            position = hit.point - d;
            velocity *= 1.0f + 1.2f * dot;
        }
    }
    // Runs after the ray and overrides its result: a harpoon whose position lies in a tile that
    // matches the mask sticks there, even after a glancing hit.
    if (Scene::Layer* layer = game->ForegroundLayer()) {
        Scene::LayerTileData* tile = nullptr;
        int32_t x = 0, y = 0;
        if (layer->GetTileFromPosition(position, tile, x, y) && tile && Has(tile->mask, netHarpoonCollisionMask)) {
            isAttached = true;
            velocity = Vector2();
        }
    }
}

void CobwebShootingSkill::NetHarpoon::AttachTo(Body& body, Vector2 offset)
{
    // oldPosition is left alone, so drawing blends from the old place to the new one.
    position = body.center->Position() + offset;
    attachmentOffset = offset;
    attachedBody = &body;
    attachedGameObject = Engine::Handle<>(body.userData);
    velocity = Vector2();
    isAttached = true;
}

void CobwebShootingSkill::NetHarpoon::AddForce(Vector2 force)
{
    // A free harpoon takes a tenth of the force as a change of velocity. A held one passes the
    // full force to its body, and one stuck without a body drops it.
    if (!isAttached) {
        velocity += force * 0.1f;
        return;
    }
    if (attachedGameObject.IsValid() && attachedBody)
        attachedBody->AddForce(force);
}

void CobwebShootingSkill::NetHarpoon::Destroy()
{
    game->SpawnRubble(position, 6, velocity, 2.0f, Framework::Color::White());
    Detach();
}

// ---- net ----

CobwebShootingSkill::Net::Net(IMonsterWorld& world, Zividuz& owner, CobwebShootingSkill& netSkill)
    : game(&world), parent(&owner), skill(&netSkill), cobwebSprite(&world.Sprites("Monsters/cobweb_thread")),
      catenary(std::make_unique<StraightNetRope>(world.Sprites("Monsters/cobweb_thread_large"))), a(world, *this),
      b(world, *this), netDuration(world.Clock(), 0.5f)
{
    // Start shuffles this list in place, so it must begin with each index from 0 to 11 exactly
    // once.
    for (int32_t i = 0; i < maxNetPoints; ++i)
        netIndices[static_cast<std::size_t>(i)] = i;
    catenary->Place(Vector2());
    catenary->FixEnds(Vector2(), Vector2(160, 0));
    catenary->SetActive(false);
    // The room is kept between sweeps, so up to 64 hits need no new allocation.
    hits.reserve(64);
}

Vector2 CobwebShootingSkill::Net::NodeCentre() const
{
    const MonsterNode* node = shootingNode.Value();
    return node ? node->center->Position() : parent->currentPosition;
}

// Launches both harpoons from one point and clears what the last shot held. The skill calls it
// after IsReadyToUse has shown that no net is out.
void CobwebShootingSkill::Net::Start(Vector2 at, Vector2 startVelocity)
{
    isUsed = true;
    // At a speed of 15 each harpoon drifts sideways by 15 / sqrt(401) = 0.75 per update, so the
    // web opens by about 1.5 per update at first.
    a.Start(at, Turn(startVelocity, angle));
    b.Start(at, Turn(startVelocity, Vector2(angle.X, -angle.Y)));
    isAttached = false;
    // Chosen once per shot: the end of the web from which the sweeps start, so neither harpoon is
    // favoured over many shots.
    raycastSide = game->Random().Next(2) == 0;
    // This is the time limit of the flight; a catch sets a new one.
    netDuration.Set(0.5f);
    // A new order for each shot gives the cross threads in Draw a new pattern.
    Engine::CollectionsExtensions::Shuffle(netIndices, game->Random());
    shootingNode = MonsterSkill::GetAimingNode(*parent, parent->Controller());
    // The reset of attachedInteractive matters here, since Destroy does not clear it.
    attachedGameObject = attachedHoldable = attachedInteractive = Engine::Handle<>();
    attachedBody = nullptr;
    const MonsterNode* node = shootingNode.Value();
    const Vector2 rope = node ? node->center->Position() : at;
    catenary->Place(rope);
    catenary->FixEnds(rope, rope);
    catenary->SetActive(true);
}

// Runs one step in a fixed order: harpoons, rope, then either the search for a catch or the hold,
// and last the spring between the harpoons. The distance and the middle of the web are measured
// once, after the harpoons have moved, and used to the end.
void CobwebShootingSkill::Net::Update()
{
    // The node that fired may be gone. Another one takes over the rope, and with none left the net
    // ends.
    if (!shootingNode.IsValid()) {
        shootingNode = MonsterSkill::GetAimingNode(*parent, parent->Controller());
        if (!shootingNode.IsValid()) {
            netDuration.Finish();
            return;
        }
    }
    // b moves second and so sees whether a stuck in this same step, while a sees b as the last
    // step left it.
    a.Update(b);
    b.Update(a);
    const Vector2 d = a.position - b.position;
    const float s = d.Length();
    const Vector2 n = NodeCentre();
    const Vector2 m = (a.position + b.position) * 0.5f;
    catenary->FixEnds(n, m);
    catenary->Step();

    if (!isAttached) {
        // The web is swept in small steps so that fast harpoons do not jump over bodies. A speed
        // of 15 gives 0.25 * 15 = 3.75, rounded to k = 4, so the five sweeps lie about 4 units
        // apart.
        const double fastest = std::max(a.velocity.Length(), b.velocity.Length());
        const std::optional<int32_t> rounded = Framework::CheckedRoundHalfEven<int32_t>(0.25 * fastest);
        // A speed that does not fit an int32_t after scaling stops here instead of giving a
        // senseless number of sweeps.
        if (!rounded)
            throw Engine::EngineException("The net's harpoon speed " + std::to_string(fastest) + " is out of range.");
        // At least 1, because two stuck harpoons have no speed and t is divided by k.
        const int32_t k = std::max(1, *rounded);
        const Vector2 mean = (a.velocity + b.velocity) * 0.5f;
        std::vector<Physics::RaycastResult>& results = game->RaycastResults();
        for (int32_t i = 0; i <= k; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(k);
            const Vector2 pa = Vector2::Lerp(a.oldPosition, a.position, t);
            const Vector2 pb = Vector2::Lerp(b.oldPosition, b.position, t);
            const Engine::Segment sweep = raycastSide ? Engine::Segment(pa, pb) : Engine::Segment(pb, pa);
            const auto mask = static_cast<CollisionMask>(netMask);
            game->PhysicsWorld().Raycast(sweep, mask, Physics::RaycastMode::NORMAL, results, true);
            if (results.empty())
                game->PhysicsWorld().Raycast(Engine::Segment(sweep.end, sweep.start), mask,
                                             Physics::RaycastMode::INTERSECT_AT_START, results, true);
            // The result buffer belongs to the world, so the hits are copied before CaptureObject
            // calls into other objects, which might use that buffer too.
            hits.assign(results.begin(), results.end());
            for (const Physics::RaycastResult& hit : hits) {
                Engine::GameObject* owner = hit.body ? hit.body->userData : nullptr;
                if (owner && owner->Is(Engine::Interface::CORPSE_PART)) {
                    // Corpse parts are swept along rather than caught. Each sweep closes a fifth
                    // of the gap to the net's mean velocity, so a part hit by five sweeps keeps
                    // 0.8^5 = 0.33 of the difference.
                    const Vector2 v = hit.body->center->Velocity();
                    hit.body->center->SetVelocity(v + (mean - v) * 0.2f);
                }
            }
            for (const Physics::RaycastResult& hit : hits)
                if (CaptureObject(hit))
                    break;
        }
    } else {
        // The held object is gone, but a device may still need to be told that the interaction is
        // over.
        if (!attachedGameObject.IsValid()) {
            ReleaseNet();
        } else {
            // The result replaces attachedBody, so a holdable object decides which of its bodies
            // is held next. Without a holdable object the body itself is pulled towards m.
            if (Engine::GameObject* holdable = attachedHoldable.Value())
                attachedBody = holdable->_Holdable_Hold(attachedBody, shootingNode.Value(), m, Unit(b.position - a.position),
                                                        Engine::HoldType::COBWEB, -1.0f);
            else if (attachedBody)
                attachedBody->Hold(m, 0.1f);
            // Finishing the timer is enough: the skill's Update tests it right after this call and
            // destroys the net.
            if (!attachedBody || !attachedBody->IsActive())
                netDuration.Finish();
            if (attachedInteractive.IsValid())
                ManageInteractive(m);
        }
    }
    // No body is left, either after ReleaseNet or because the hold returned none, so the object is
    // forgotten too.
    if (isAttached && !attachedBody) {
        attachedGameObject = Engine::Handle<>();
        netDuration.Finish();
    }
    // The cross product tells on which side of the rope a lies; swapping the two keeps the web
    // from twisting. With the rope along (1, 0), d = (0, 1) gives -1 and stays, while d = (0, -1)
    // gives 1 and is swapped.
    if (!(a.isAttached && b.isAttached) && d.X * (m - n).Y - d.Y * (m - n).X > 0) {
        std::swap(a.oldPosition, b.oldPosition);
        std::swap(a.position, b.position);
        std::swap(a.velocity, b.velocity);
        std::swap(a.isAttached, b.isAttached);
    }
    // Harpoons at one point give the spring no direction, so they are left alone.
    if (s >= 1e-20f) {
        const Vector2 mean = (a.velocity + b.velocity) * 0.5f;
        const Vector2 u = d / s;
        // A spring with a rest length of 24 and a damping term. At s = 34 with equal velocities f
        // is 0.5 * 10 = 5, which AddForce turns into a change of 0.5 for a free harpoon.
        const float f = 2.8f * Vector2::Dot(u, a.velocity - mean) + 0.5f * (s - 24.0f);
        a.AddForce(u * -f);
        b.AddForce(u * f);
    }
}

// Serves shields and devices, where both harpoons are fixed to the body at once. The other catches
// in CaptureObject leave the harpoons as they are.
void CobwebShootingSkill::Net::Attach(Engine::GameObject* owner, Body& body, float seconds)
{
    isAttached = true;
    attachedGameObject = Engine::Handle<>(owner);
    attachedBody = &body;
    AttachBothHarpoons(body);
    netDuration.Set(seconds);
}

// Decides what one hit means, testing for a shield, then a device, then a character or another
// holdable object. True means caught; false lets the caller try the next hit.
bool CobwebShootingSkill::Net::CaptureObject(const Physics::RaycastResult& hit)
{
    Body* body = hit.body;
    if (!body)
        return false;
    Engine::GameObject* owner = body->userData;
    if (!Affiliations::CanInflictDamage(parent, owner) || (owner && owner->Is(Engine::Interface::CORPSE_PART)))
        return false;
    if (Has(body->collisionFlags, static_cast<uint32_t>(CollisionMask::SHIELD))) {
        parent->ShieldHurt(hit.point, NodeCentre());
        Attach(owner, *body, 0.5f);
        return true;
    }
    if (Has(body->collisionFlags, static_cast<uint32_t>(CollisionMask::INTERACTIVE))) {
        attachedInteractive = Engine::Handle<>(owner, Engine::Interface::INTERACTIVE);
        Engine::GameObject* device = attachedInteractive.Value();
        if (!device || !device->get__Interactive_CanInteractWithCobweb())
            return false;
        device->_Interactive_OnStartInteraction(shootingNode.Value(), attachedBody);
        Attach(owner, *body, 0.5f);
        game->PlayVibration(Engine::VibrationCurves::cobwebCapture, 1.0f);
        return true;
    }
    // Null marks that no corpse part has been chosen yet, so the body that was hit can fill in
    // below.
    attachedBody = nullptr;
    if (owner && owner->Is(Engine::Interface::CHARACTER) && owner->get__Character_HasCorpse()) {
        // The fall comes first because the corpse is asked for as it is after the fall. Its part
        // nearest to the hit is then held instead of the body that was hit.
        owner->_Character_FallDown(Engine::HurtType::MELEE, Vector2());
        Engine::GameObject* corpse = kinds ? kinds->CorpseObject(*owner) : nullptr;
        attachedHoldable = Engine::Handle<>(corpse, Engine::Interface::HOLDABLE);
        if (corpse)
            attachedBody = corpse->_Impaleable_GetClosestPart(hit.point);
    } else {
        attachedHoldable = Engine::Handle<>(owner, Engine::Interface::HOLDABLE);
    }
    bool armored = false;
    Vector2 at;
    if (owner && kinds && kinds->IsHuman(*owner, armored, at))
        game->PlayOneShot(at, 1.0f, armored ? skill->catchArmoredHuman : skill->catchHuman);
    // Biomass needs no holdable object, since Update can pull its body directly.
    if (!attachedHoldable.IsValid() && !Has(body->collisionFlags, static_cast<uint32_t>(CollisionMask::BIOMASS)))
        return false;
    if (!attachedBody)
        attachedBody = body;
    // The handle keeps the character and not its corpse, so the net lets go once the character is
    // gone.
    attachedGameObject = Engine::Handle<>(owner);
    isAttached = true;
    // Six seconds of holding replace the half second of flight.
    netDuration.Set(6.0f);
    game->PlayVibration(Engine::VibrationCurves::cobwebCapture, 1.0f);
    return true;
}

// Sets the harpoons 3 units to either side of the body's centre along their present line, 6 apart.
// Harpoons at one point both land on the centre.
void CobwebShootingSkill::Net::AttachBothHarpoons(Body& body)
{
    const Vector2 e = Unit(a.position - b.position) * 3.0f;
    a.AttachTo(body, e);
    b.AttachTo(body, -e);
}

void CobwebShootingSkill::Net::ManageInteractive(Vector2 centre)
{
    Engine::GameObject* device = attachedInteractive.Value();
    if (!device)
        return;
    const Vector2 u = Unit(centre - NodeCentre());
    // The vector handed to the device shrinks as the progress p grows: p = 0.25 gives a length of
    // 40 * 0.75 = 30.
    const float p = netDuration.GetCustomProgress(0.2f);
    bool release = false;
    Body* returned = device->_Interactive_OnContinueInteraction(shootingNode.Value(), attachedBody, u * (40.0f * (1.0f - p)),
                                                                release);
    if (returned && returned != attachedBody) {
        Engine::GameObject* owner = returned->userData;
        attachedGameObject = Engine::Handle<>(owner);
        attachedHoldable = Engine::Handle<>(owner, Engine::Interface::HOLDABLE);
        // Another device has taken over. The old one is stopped before the new one starts, and
        // both calls still get the former body, because attachedBody changes after them.
        if (owner && owner != device && owner->Is(Engine::Interface::INTERACTIVE)) {
            device->_Interactive_OnStopInteraction(shootingNode.Value(), attachedBody);
            owner->_Interactive_OnStartInteraction(shootingNode.Value(), attachedBody);
            attachedInteractive = Engine::Handle<>(owner);
        }
        attachedBody = returned;
        AttachBothHarpoons(*returned);
    }
    // Acted on last, so ReleaseNet stops the device that holds the net after a handover.
    if (release)
        ReleaseNet();
}

// Ends the hold but leaves the harpoons and isAttached to Destroy. The device is stopped before
// its handle is cleared, since it is reached through that handle.
void CobwebShootingSkill::Net::ReleaseNet()
{
    attachedBody = nullptr;
    attachedHoldable = Engine::Handle<>();
    if (Engine::GameObject* device = attachedInteractive.Value())
        device->_Interactive_OnStopInteraction(shootingNode.Value(), nullptr);
    attachedInteractive = Engine::Handle<>();
    netDuration.Finish();
}

void CobwebShootingSkill::Net::Destroy()
{
    // Reset calls this with no net out as well, and no rubble must fall then.
    if (!isUsed)
        return;
    a.Destroy();
    b.Destroy();
    attachedGameObject = attachedHoldable = Engine::Handle<>();
    shootingNode = Engine::Handle<MonsterNode>();
    attachedBody = nullptr;
    isAttached = false;
    std::vector<Vector2> bodies;
    catenary->BodyPositions(bodies);
    // A straight rope of length 160 has 160 / 8 = 20 pieces and 21 positions, and so asks for 42
    // bits of rubble.
    for (Vector2 p : bodies)
        game->SpawnRubble(p, 2, Vector2(), 1.5f, Framework::Color::White());
    catenary->SetActive(false);
    // From here on IsReadyToUse allows the next shot.
    isUsed = false;
}

// Draw passes frames 0 to 12, so the cobweb sprite needs at least 13 of them.
void CobwebShootingSkill::Net::DrawWebThread(Vector2 from, Vector2 to, int32_t frame) const
{
    const Vector2 d = to - from;
    const float length = d.Length();
    if (length < 1e-20f)
        return;
    const Graphics::Sprite& sprite = (*cobwebSprite)[frame];
    sprite.DrawRotated(from, d / length, Framework::Color::White(), Vector2(length, sprite.Height()));
}

// Draws the web as a curve from one harpoon to the other, with cross threads to the straight line
// between them, and then the rope. Positions are blended between the last two steps.
void CobwebShootingSkill::Net::Draw(Graphics::BatchManager& batches)
{
    const float lerp = batches.lerp;
    const Vector2 pa = Vector2::Lerp(a.oldPosition, a.position, lerp);
    const Vector2 pb = Vector2::Lerp(b.oldPosition, b.position, lerp);
    const Vector2 m = (pa + pb) * 0.5f;
    const Vector2 u = Unit(pa - pb);
    // q stands at right angles to the web and is 12 long. For a shot to the right u is (0, 1) and
    // q is (-12, 0), so an empty web bulges back towards the creature.
    const Vector2 q = Vector2(-u.Y, u.X) * 12.0f;
    Vector2 control = m + q * 1.5f;
    const bool owned = attachedGameObject.IsValid();
    // With a body held, the curve bends around it. At its middle the curve goes three quarters of
    // the way to the control point, so the factor 1.5 puts it at 1.125 times the offset.
    if (isAttached && owned && attachedBody)
        control = m + (attachedBody->center->Interpolate(lerp) - m + q) * 1.5f;
    const double t = batches.time;
    Vector2 previous = pa;
    for (int32_t i = 0; i < maxNetPoints; ++i) {
        // The web trembles while its object exists. w stays within about -2 to 2, which moves the
        // control point by up to 0.4 * 12 = 4.8, and the terms in i put the points out of step
        // with each other.
        const float w = owned ? Engine::EngineMath::QuickCos(44.5 * t + 4.0 * i) + Engine::EngineMath::QuickSin(29.05 * t + 7.1 * i)
                              : 0.0f;
        const Vector2 di = control + q * (0.2f * w);
        const float s = static_cast<float>(i) * invMaxNetPoints, r = 1.0f - s;
        // The cubic Bezier (A, D, D, B).
        const Vector2 ri = pa * (r * r * r) + di * (3.0f * r * r * s + 3.0f * r * s * s) + pb * (s * s * s);
        // Ties the curve point to a shuffled point of the straight line, which makes the threads
        // cross.
        DrawWebThread(ri, pa + (pb - pa) * (static_cast<float>(netIndices[static_cast<std::size_t>(i)]) * invMaxNetPoints),
                      maxNetPoints - i);
        // In the first pass previous and ri are both at pa, and DrawWebThread skips that empty
        // thread.
        DrawWebThread(previous, ri, i);
        previous = ri;
    }
    // The loop ends at s = 11 / 12, so this thread closes the curve at b.
    DrawWebThread(previous, pb, maxNetPoints);
    const MonsterNode* node = shootingNode.Value();
    catenary->Draw(batches, node ? node->center->Interpolate(lerp) : parent->Position(lerp), m);
}

// ---- skill ----

CobwebShootingSkill::CobwebShootingSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::COBWEB_SHOOTING, false),
      net(std::make_unique<Net>(world, parent, *this)),
      catchHuman(world.FindSoundDescription("sounds/humans/cobweb_catch")),
      catchArmoredHuman(world.FindSoundDescription("sounds/humans/cobweb_armor_catch"))
{
    unlockedSprite = &world.Sprites("Menu/skill_net_shooting");
    skillOnSound = world.FindSoundDescription("sounds/monster/cobweb");
}

// Defined here because destroying the Net destroys a vector of RaycastResult, a type that the
// header only declares.
CobwebShootingSkill::~CobwebShootingSkill() = default;

// A press acts once until the button is let go: it fires if no net is out and otherwise ends the
// net in use. A net in use is updated below whether or not the button is held.
void CobwebShootingSkill::Update(Engine::Controller* controller, bool pressed, bool)
{
    if (pressed) {
        // isTriggered stays false without the upgrade, so a button held while the skill is gained
        // fires on the next update.
        if (parent->SkillLevels()->GetSkillLevel(upgradeType) < 1) {
            isTriggered = false;
        } else if (!isTriggered) {
            isTriggered = true;
            if (isBeingUsed) {
                net->Destroy();
                StopUsing();
            } else if (net->IsReadyToUse()) {
                const Engine::Handle<MonsterNode> aiming = GetAimingNode(*parent, controller);
                if (const MonsterNode* node = aiming.Value()) {
                    const Vector2 aim = GetStandardAim(*parent, controller, -1.0f);
                    const Vector2 from = node->center->Position();
                    net->Start(from, Unit(aim - from) * 15.0f);
                    world->PlayVibration(Engine::VibrationCurves::cobweb, 1.0f);
                    UseSuccessfully();
                } else {
                    UseUnsuccessfully();
                }
            }
        }
    } else {
        isTriggered = false;
    }
    if (isBeingUsed) {
        net->Update();
        if (net->IsFinished()) {
            net->Destroy();
            StopUsing();
        }
    }
}

void CobwebShootingSkill::Draw(Engine::Controller*, Graphics::BatchManager& batches)
{
    if (!isBeingUsed)
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::FOREGROUND_0));
    net->Draw(batches);
    batches.EndLayer();
}

void CobwebShootingSkill::Reset()
{
    net->Destroy();
    StopUsing();
    // Counts as a press already dealt with, so Update waits for a release.
    isTriggered = true;
}

} // namespace Zividuz::Gameplay::Objects
