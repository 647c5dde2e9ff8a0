/*
 * Runs a line-shaped shield that hurts hostile objects touching it, with a hum and a sprite that
 * grows and shrinks. Initialize or a load sets the state, and InitializeForLoad builds the physics
 * segment, sound source and animation from it. Switching on starts the hum at once, but the
 * segment joins the physics with the next Move or Teleport. Collisions come back through a
 * subscription on the segment, while Draw advances the animation by its own frame time.
 */
#include "gameplay/objects/components/Shield.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "gameplay/Affiliations.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/collision/BodyCollision.h"
#include "engine/services/GameSystem.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "FrameworkTypes.h"
#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects::Components {

using Physics::CollisionMask;

Shield::Shield() = default;

Shield::~Shield()
{
    if (source)
        source->ReleaseNow();
}

// Built on first use and then shared, so it doesn't depend on static initialization order.
const Sounds::SoundPath& Shield::ShieldOnParameter()
{
    static const Sounds::SoundPath path("action");
    return path;
}

// Starts switched off. The fields are set before InitializeForLoad because the segment is built
// from them.
void Shield::Initialize(IShieldWorld& w, Engine::GameObject* shieldOwner, Vector2 at, Vector2 facing, float halfLength,
                        CollisionMask mask)
{
    owner = shieldOwner;
    position = at;
    normal = facing;
    extent = halfLength;
    enemyMask = mask;
    isOn = false;
    InitializeForLoad(w);
}

// Shared by a new and a loaded shield; position, normal, extent, enemyMask and isOn must already
// hold their values.
void Shield::InitializeForLoad(IShieldWorld& w)
{
    world = &w;
    // A random phase keeps several shields from shimmering in step.
    animation = static_cast<float>(w.Random().Sample());
    shieldSprite = &w.Sprites(spriteName)[0];
    source.reset();
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        source = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    shieldIdle = w.FindSoundDescription(idleSound);
    // Starts from 0, so a shield loaded as on still grows into view.
    turningOnAnimation.emplace(w.Clock(), 0.0f, turnOnSpeed);
    // The old segment goes first because it points at the centre that the next line replaces.
    segment.reset();
    center = std::make_unique<Physics::PhysicalPoint>(position, 1.0f, 1.0f, 1.0f);
    segment = std::make_unique<Physics::Bodies::SegmentBody>(&w.PhysicsWorld(), center.get(), extent);
    segment->collisionFlags = CollisionMask::SHIELD | CollisionMask::VERLET_OPAQUE;
    segment->collideWith = enemyMask;
    segment->grabImportance = Physics::GrabPriority::CANT_GRAB_SHIELDED;
    segment->sponge = 0.0f;
    segment->userData = nullptr;
    segment->TeleportTo(position, normal);
    // The handler captures this, so the shield must stay at the same address while the segment
    // lives.
    segment->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Segment_OnCollision(c); });
    activateOnNextMove = false;
    if (isOn)
        segment->Activate();
}

void Shield::set_Active(bool value)
{
    if (value == isOn)
        return;
    isOn = value;
    if (value) {
        if (source) {
            source->PlaySoundDelayed(shieldIdle, position, Vector2());
            // The index belongs to the event just given to the source, so it is looked up after
            // that call. Setting the parameter before StartSound lets the hum begin in its on
            // state.
            shieldOnParameterIndex = source->GetParameterIndex(ShieldOnParameter());
            if (shieldOnParameterIndex >= 0)
                source->SetParameter(shieldOnParameterIndex, 1.0f);
            source->StartSound();
        }
        // The segment may still lie where the shield was last placed, so it waits for a fresh
        // position before it can hit anything.
        activateOnNextMove = true;
        return;
    }
    if (source) {
        // The hum fades with "action"; a looping event let go would never end, so it also stops
        // with its fade.
        if (shieldOnParameterIndex >= 0)
            source->SetParameter(shieldOnParameterIndex, 0.0f);
        source->Stop();
        source->ReleaseNow();
    }
    // Cancels a pending activation when the shield goes off again before it was moved; otherwise
    // the next Move would activate it while off.
    activateOnNextMove = false;
    segment->Deactivate();
}

void Shield::Move(Vector2 at, Vector2 facing)
{
    // The first move after switching on becomes a jump, so the segment doesn't travel from its old
    // place to the new one.
    if (activateOnNextMove) {
        Teleport(at, facing);
        return;
    }
    position = at;
    normal = facing;
    segment->MoveTo(at, facing);
    if (source)
        source->Update(at);
}

void Shield::Teleport(Vector2 at, Vector2 facing)
{
    if (activateOnNextMove) {
        activateOnNextMove = false;
        segment->Activate();
    }
    position = at;
    normal = facing;
    segment->TeleportTo(at, facing);
    if (source)
        source->Update(at);
}

void Shield::Segment_OnCollision(const Physics::BodyCollision& collision)
{
    // The segment can be either side of the pair, so the other body is whichever one is not it.
    Physics::Body* other = collision.a == segment.get() ? collision.b : collision.a;
    if (!other || !owner)
        return;
    Engine::GameObject* target = other->userData;
    if (target == owner)
        return;
    // Tests the other body's own flags, so a body sharing no bit with enemyMask is ignored even if
    // the physics reports it.
    if ((static_cast<uint64_t>(other->collisionFlags) & static_cast<uint64_t>(enemyMask)) == 0)
        return;
    // A body without a user has no affiliation to ask and nothing to hurt, so this must come
    // before the next check.
    if (!target)
        return;
    if (!Affiliations::IsAggressive(static_cast<AffiliationType>(owner->get_Affiliation()),
                                    static_cast<AffiliationType>(target->get_Affiliation())))
        return;
    if (!target->Is(Engine::Interface::HURTABLE))
        return;
    const Vector2 contact = center->Position() + collision.positionDifference;
    // The push is 10 along the segment's normal, and the owner is passed as the source of the
    // damage.
    target->_Hurtable_Hurt(Engine::HurtType::SHIELD, owner, damage, segment->normal * 10.0f, contact, other);
    world->SpawnSparks(contact, sparks, Vector2(), 4.0f, Framework::Color::White());
}

void Shield::Draw(Graphics::BatchManager& batches)
{
    Engine::SweepFloat& sweep = *turningOnAnimation;
    // The sweep runs on after switching off, so the sprite shrinks away although the segment has
    // already left the physics.
    sweep.target = isOn ? 1.0f : 0.0f;
    const double elapsed = static_cast<double>(batches.deltaTime.Ticks()) / Framework::TimeSpan::TicksPerSecond;
    Engine::SweepFloat::ComputeLinearSweep(sweep.current, sweep.target, sweep.sweepSpeed, elapsed);
    animation += static_cast<float>(shimmerSpeed * elapsed);
    // Keeps the phase in 0 to 1, so 1.2 becomes 0.2 and the value doesn't grow and lose precision.
    animation -= std::floor(animation);
    if (sweep.current <= 0.0f || !shieldSprite)
        return;
    const Engine::Segment s = segment->InterpolateSegment(batches.lerp);
    const Vector2 middle = (s.start + s.end) * 0.5f;
    // Shrinks the line about its middle: with extent 20 and a sweep of 0.5, it starts 10 from the
    // middle and is 20 long.
    const Vector2 start = middle + (s.start - middle) * sweep.current;
    // The normal turned by a quarter: (0, 1) gives (1, 0).
    const Vector2 along(normal.Y, -normal.X);
    // The last argument is the visible length in sprite widths: extent 20, width 10 and a full
    // sweep give 4.
    shieldSprite->DrawChain(start, along, Framework::Color::White(), animation,
                            2.0f * extent / shieldSprite->Width() * sweep.current);
}

void Shield::Describe(Reflection::TypeBuilder<Shield>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.Shield", vorluneModule);
}

void Shield::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Components.Shield+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("owner", &Data::owner);
    type.Field("position", &Data::position);
    type.Field("normal", &Data::normal);
    type.Field("extent", &Data::extent);
    type.Field("isOn", &Data::isOn);
    type.Field("enemyMask", &Data::enemyMask);
}

// Sweep and shimmer are left out because InitializeForLoad starts them afresh.
void Shield::Data::OnSave(Saves::DataInstances& instances, Shield& shield)
{
    owner = instances.SaveRef(shield.owner);
    position = shield.position;
    normal = shield.normal;
    extent = shield.extent;
    isOn = shield.isOn;
    enemyMask = static_cast<uint64_t>(shield.enemyMask);
}

void Shield::Data::OnLoad(Saves::DataInstances& instances, Saves::World* world, Shield& shield)
{
    constexpr const char* where = "Zividuz.Gameplay.Objects.Components.Shield+Data";
    // Checked before the shield is touched, so a bad record leaves it unchanged. An extent of zero
    // passes.
    if (!std::isfinite(extent) || extent < 0.0f || !std::isfinite(position.X) || !std::isfinite(position.Y))
        throw Engine::EngineException(std::string("Corrupted save: ") + where + " holds a shield of extent " +
                                      std::to_string(extent) + ".");
    IShieldWorld* w = instances.Service<IShieldWorld>();
    if (!w)
        w = dynamic_cast<IShieldWorld*>(world);
    // Unlike a missing sound system, a missing world is an error, since the segment and sprite
    // come from it.
    if (!w)
        throw Engine::EngineException(std::string(where) + ": no shield world to restore into.");
    shield.owner = instances.Load<Engine::GameObject>(owner);
    shield.position = position;
    shield.normal = normal;
    shield.extent = extent;
    shield.isOn = isOn;
    shield.enemyMask = static_cast<CollisionMask>(enemyMask);
    // Comes last because it builds the segment from the fields just restored and activates it at
    // once if the shield was on.
    shield.InitializeForLoad(*w);
}

namespace {
const Reflection::Registration<Shield> registration;
const Reflection::Registration<Shield::Data> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects::Components
