/*
 * Simulates and draws lamps that are fixed in place or hang on a verlet cord, and that can
 * flicker, tear loose and break. Initialize stores the settings and builds the cord, then
 * InitializeForLoad makes the body, light, joint, halo and sounds, which updating, drawing and
 * collisions rely on. Update reads the circuit node and settles the step's flicker and halo
 * strength; the draw methods use that flicker and set the halo position that the next Update
 * reads. Collision callbacks, hurts and TestDestroy lead to Destroy. LampSystem passes updates,
 * draw layers and chamber changes on to its lamps.
 */
#include "gameplay/objects/scenery/Lamp.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/logic/Nodes.h"
#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "scene/Chamber.h"
#include "scene/objects/ObjectSystemContainer.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

constexpr const char* cordSpriteName = "Objects/lamp_cord";
constexpr Color white{255, 255, 255, 255};

VerletObjectSettings MakeCordSettings()
{
    VerletObjectSettings s = VerletObjectSettings::defaultSettings;
    s.isWeightEquallyDistributed = true;
    s.isCatenary = false;
    return s;
}

// Rounds to whole units for the error text: (12.5, -3.2) becomes "(13, -3)".
std::string Where(Vector2 p)
{
    return "(" + std::to_string(static_cast<int>(std::lround(p.X))) + ", " +
           std::to_string(static_cast<int>(std::lround(p.Y))) + ")";
}

// Mixes each channel on its own and rounds: halfway from (255, 102, 0) to (0, 102, 255) is (128,
// 102, 128). t has to stay within 0 to 1, or a channel can leave the byte range.
Color Blend(Color a, Color b, float t)
{
    const auto mix = [t](uint8_t x, uint8_t y) {
        return static_cast<uint8_t>(std::lround(static_cast<float>(x) + (static_cast<float>(y) - x) * t));
    };
    return Color(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B), mix(a.A, b.A));
}

} // namespace

const VerletObjectSettings Lamp::cordSettings = MakeCordSettings();

// The point is made once here and Release leaves it alone, so the body and the joint can be
// rebuilt around the same point.
Lamp::Lamp()
    : GameObject(Engine::Interface::HOLDABLE | Engine::Interface::HURTABLE | Engine::Interface::CIRCUIT_OBJECT),
      lampPoint(std::make_unique<Physics::PhysicalPoint>(Vector2(0, 0), 1.0f, 0.999f, 1.0f))
{
}

Lamp::~Lamp() { Release(); }

void Lamp::DisposeManaged() { Release(); }

float Lamp::Brightness(float value)
{
    // The factor is 1 / 0.98, so a node value 0.98 above the threshold gives 1. At or below the
    // threshold the result is exactly 0.
    return value > Logic::CircuitNode::onThreshold ? (value - Logic::CircuitNode::onThreshold) * 1.0204082f : 0.0f;
}

Lamp& Lamp::Initialize(ILampWorld& w, Vector2 hook, Vector2 at, Color lightColor, float lightIntensity,
                       float lightRadius, float lightBleeding, bool castsShadows, const std::string& sprite,
                       bool hanging, float initState, float flickering)
{
    hookPosition = hook;
    position = at;
    // Kept as a reciprocal that stretches the pauses: flickering 0.5 gives 2, for pauses twice as
    // long. Zero or less gives 0, which Update takes as no flicker.
    invFlickering = flickering > 0.0f ? 1.0f / flickering : 0.0f;
    // Current and old positions are set alike, for physics and for display, so no leftover
    // difference between them reads as movement.
    lampPoint->_position = lampPoint->displayPosition = at;
    lampPoint->_oldPosition = lampPoint->oldDisplayPosition = at;
    color = lightColor;
    intensity = lightIntensity;
    radius = lightRadius;
    isCastingShadows = castsShadows;
    bleeding = lightBleeding;
    spriteName = sprite;
    isHanging = hanging;
    isDestroyed = isCordCutOff = false;
    if (isHanging) {
        ownedCord = Engine::MakeOwned<VerletObject>();
        cord = ownedCord.get();
        // The cord stops 8 units short of the lamp point: with the hook at (0, 0) and the lamp at
        // (0, 100) it ends at (0, 92). The joint made in InitializeForLoad spans the gap.
        const Vector2 end = at - Engine::VorluneVector2Extensions::SafeNormalize(at - hook) * 8.0f;
        cord->Initialize(w.Verlets(), hook, end, cordSettings);
        cord->SetCollideWith(cordCollideWith);
        cord->SetCollisionFlags(CollisionMask::NONE);
        cord->FixA(hook);
    }
    InitializeForLoad(w);
    state = &w.NewState(initState);
    return *this;
}

void Lamp::InitializeForLoad(ILampWorld& w)
{
    // Drops the body, joint and light of an earlier load, so that loading again doesn't leave old
    // callbacks subscribed.
    Release();
    // The pointer is used by later updates, drawing and callbacks, so the world must outlive the
    // lamp's use.
    world = &w;
    Graphics::SpriteCollection& cords = w.Sprites(cordSpriteName);
    cordSprite = &cords[cords.Count() - 1];
    lampSprites = &w.Sprites(spriteName);
    // Frames 0 and 1 are the lamp and its glow; a broken look needs a third.
    if (lampSprites->Count() < brokenSpriteStart + 1)
        throw Engine::EngineException("The lamp at " + Where(position) + " needs at least 3 frames in its sprite \"" +
                                      spriteName + "\", which has " + std::to_string(lampSprites->Count()) + ".");
    // Without lighting the optional stays empty, and the draw methods test it before they touch
    // the light.
    if (Scene::Lighting* lighting = w.Lighting())
        light.emplace(lighting->CreateLight(position, radius, bleeding, color, isCastingShadows, intensity,
                                            isCastingShadows ? Scene::Lighting::Light::maxInitialVertices : 6));
    cordCutOffEffect.emplace(w.Clock(), 0.1f);
    // A new lamp has no tear in progress, so the effect starts out finished; Update sets it going
    // when the cord tears.
    cordCutOffEffect->Finish();

    lamp = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), lampPoint.get(), bodyRadius, 1.0f,
                                                              false, 1.0f);
    lamp->collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
    lamp->collideWith = bodyCollideWith;
    lamp->grabImportance = Physics::GrabPriority::BACKGROUND;
    lamp->restitution = 0.1f;
    lamp->repel = 0.1f;
    lamp->userData = this;
    // Both callbacks capture this, so the tokens are kept for Release to unsubscribe with.
    collisionToken = lamp->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnCollision(c); });
    wallToken = lamp->OnWallCollision.Subscribe([this](Body&, const Physics::WallCollision& c) { OnWallCollision(c); });
    hooked = true;

    if (isHanging && cord && cord->Count() > 0) {
        // A negative cordJointDistance means none has been stored yet: the joint is given -1 and
        // the distance it then reports is kept. A later load passes that stored distance instead
        // of measuring a cord that may have stretched or swung.
        cordJoint = std::make_unique<Physics::DistanceJoint>(&w.PhysicsWorld(), cord->B(), lampPoint.get(),
                                                             cordJointDistance >= 0.0f ? cordJointDistance : -1.0f);
        cordJoint->hardness = 1.0f;
        if (cordJointDistance < 0.0f)
            cordJointDistance = cordJoint->Distance();
    }
    halo = std::make_unique<LightHalo>(w.Halos());
    haloPosition = lampPoint->_position;
    destructionSound = w.FindSoundDescription("sounds/demolition/lamp_hit");
    cablePullSound = w.FindSoundDescription("sounds/demolition/cable_pull");
    impactSound = std::make_unique<Components::ImpactSound>(w, "sounds/demolition/lamp_bounce");
    flickerCounter = 0;
    flickerMultiplier = 1.0f;
    // The first flicker is put off by a random pause. With Sample between 0 and 1 and
    // invFlickering 2, it comes 0.2 to 0.4 after the present clock time.
    if (invFlickering > 0.0f)
        nextFlicker = w.Clock().Time() + (0.1 + 0.1 * w.Random().Sample()) * invFlickering;
}

// Can be called repeatedly, and is, by the destructor, DisposeManaged and each load: what is
// already gone is skipped. The cord, the halo and the lamp point stay.
void Lamp::Release()
{
    if (lamp) {
        if (hooked) {
            lamp->OnCollision.Unsubscribe(collisionToken);
            lamp->OnWallCollision.Unsubscribe(wallToken);
        }
        lamp->RemoveReferences();
    }
    hooked = false;
    // The joint is taken out of the physics before it is destroyed, and goes before the body.
    if (cordJoint)
        cordJoint->Deactivate();
    cordJoint.reset();
    lamp.reset();
    light.reset();
}

Logic::CircuitNode* Lamp::get_CircuitNode() { return state; }

float Lamp::NodeValue() const { return state ? state->Value() : 0.0f; }

Engine::AABB Lamp::get_AABB() const
{
    // An inactive body isn't asked for its bounds; a square of bodyRadius around the lamp point
    // stands in.
    if (lamp && lamp->IsActive())
        return lamp->AABB();
    const Vector2 p = lampPoint->_position;
    return Engine::AABB(p.X - bodyRadius, p.Y - bodyRadius, p.X + bodyRadius, p.Y + bodyRadius);
}

Physics::PhysicalPoint* Lamp::LooseCord()
{
    if (!cord || cord->Count() == 0)
        return nullptr;
    cord->LooseA();
    return cord->A();
}

void Lamp::Update()
{
    // Taken before anything else in the step, for OnWallCollision to fall back on when a contact
    // reports no velocity.
    stepVelocity = lampPoint->Velocity();
    if (isHanging && cord) {
        cord->Update();
        // The cord tears when its point at index 1 moves faster than tearSpeed. Requiring more
        // than one point also means that LooseCord can't return null here, and isCordCutOff lets
        // this happen only once.
        if (!isCordCutOff && cord->Count() > 1 && cord->Item(1)->Velocity().Length() > tearSpeed) {
            Physics::PhysicalPoint* first = LooseCord();
            isCordCutOff = true;
            world->PlayAIOneShot(first->Position(), Vector2(0, 0), 1.0f, 1.0f, cablePullSound,
                                 Sounds::AISoundType::ENVIRONMENT);
            cordCutOffEffect->Set();
            // Once torn off, the lamp also collides with the kinds in tornCollideWith.
            lamp->collideWith |= tornCollideWith;
        }
    }
    // Each hold refills the counter, so the collision masks come back only after holdSteps updates
    // without a new hold.
    if (holdCounter > 0 && --holdCounter == 0)
        ResetHold();
    if (isCordCutOff && cord && cord->Count() > 0 && !cordCutOffEffect->IsFinished() &&
        world->CurrentPhysicsFrame() % 10 == 0) {
        // While the tear effect runs, sparks come on every tenth physics frame, 4 plus ten times
        // the progress: 9 at progress 0.5.
        const auto count = static_cast<int32_t>(cordCutOffEffect->Progress() * 10.0f + 4.0f);
        world->Sparks(cord->A()->Position(), count, 4.0f, Vector2(0, 0), white, 1.0f, 1.0f);
    }

    flickerMultiplier = 1.0f;
    const float v = NodeValue();
    if (invFlickering > 0.0f && v > Logic::CircuitNode::onThreshold) {
        const double now = world->Clock().Time();
        if (now > nextFlicker) {
            Engine::EngineRandom& random = world->Random();
            // With Sample between 0 and 1 the light loses 10 to 30 percent during the flicker.
            nextFlickerDepth = 0.1f + 0.2f * static_cast<float>(random.Sample());
            // One outcome, 2, gives the long pause that invFlickering scales; the others give a
            // short one of 0.06 to 0.15, so flickers come in bursts.
            if (random.Next(3) == 2)
                nextFlicker = now + (0.1 + 0.1 * random.Sample()) * invFlickering;
            else
                nextFlicker = now + 0.06 + 0.09 * random.Sample();
            // The block below already uses up one count in this update, so the light is dimmed for
            // this update and the next lit one.
            flickerCounter = 2;
        }
        if (flickerCounter > 0) {
            --flickerCounter;
            flickerMultiplier = 1.0f - nextFlickerDepth;
        }
    }

    // A broken lamp keeps strength 0. Only a fixed lamp scales its halo by intensity; a hanging
    // one uses the node's brightness alone.
    float h = 0.0f;
    if (!isDestroyed) {
        if (!isHanging) {
            h = intensity * Brightness(v);
        } else if (!isCordCutOff) {
            h = Brightness(v);
        } else {
            const float p = cordCutOffEffect->Progress();
            // The halo rises with the tear effect and then goes out: strength 0.5 at half of
            // cutOffEffectProgress, and 0 from cutOffEffectProgress on.
            h = p < cutOffEffectProgress ? p / cutOffEffectProgress : 0.0f;
        }
    }
    halo->Update(haloPosition, h * flickerMultiplier, nullptr);
}

Framework::Color Lamp::LitColor(float lightIntensity) const
{
    Color c = light ? light->color : color;
    // Below full strength the intensity becomes the alpha, cut down to a whole number: 0.5 gives
    // 127. The clamp keeps a negative intensity from wrapping round in the byte.
    if (lightIntensity < 1.0f)
        c.A = static_cast<uint8_t>(std::clamp(lightIntensity, 0.0f, 1.0f) * 255.0f);
    return c;
}

void Lamp::DrawLevelBackground(Graphics::BatchManager&)
{
    // Fixed lamps are drawn here and hanging ones in Draw, so a lamp never appears in both layers.
    if (isHanging)
        return;
    const Vector2 at = lampPoint->displayPosition;
    const Vector2 down(0, 1);
    if (isDestroyed) {
        (*lampSprites)[brokenSprite].DrawRotated(at, down, white);
        return;
    }
    (*lampSprites)[normalSprite].DrawRotated(at, down, white);
    const float v = NodeValue();
    if (v <= Logic::CircuitNode::onThreshold)
        return;
    haloPosition = at;
    // The flicker multiplier from the last Update dims the glow sprite and the light together.
    const float lit = Brightness(v) * intensity * flickerMultiplier;
    const Color c = LitColor(lit);
    (*lampSprites)[illuminationSprite].DrawRotated(at, down, c);
    if (light) {
        light->intensity = lit;
        light->color = c;
        light->SetPosition(at);
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*light);
    }
}

void Lamp::Draw(Graphics::BatchManager& batches)
{
    if (!isHanging || !cord || cord->Count() == 0)
        return;
    cord->Draw(batches, cordSprite);
    // The sprite is placed at cord->B() and turned towards the lamp point, both interpolated
    // between steps, so it stays joined to the cord as it swings.
    const Vector2 a = cord->B()->Interpolate(batches.lerp);
    const Vector2 l = lampPoint->Interpolate(batches.lerp);
    const Vector2 d = Engine::VorluneVector2Extensions::SafeNormalize(l - a);
    // The halo sits one sprite height along that direction, measured on the last frame of the set.
    haloPosition = a + d * (*lampSprites)[lampSprites->Count() - 1].Height();
    if (isDestroyed) {
        (*lampSprites)[brokenSprite].DrawRotated(a, d, white);
        return;
    }
    (*lampSprites)[normalSprite].DrawRotated(a, d, white);
    Scene::Lighting* lighting = world->Lighting();
    if (isCordCutOff) {
        const float p = cordCutOffEffect->Progress();
        // Past the flash a torn lamp gives no light, whatever its node says. The limit is the one
        // Update uses for the halo, so both go out together.
        if (p >= cutOffEffectProgress || !light)
            return;
        // t runs from 0 to 1 over the flash: the light goes from orange to blue and its intensity
        // from 1 to 4, with 2.5 halfway.
        const float t = p / cutOffEffectProgress;
        light->SetPosition(a);
        light->intensity = 1.0f + 3.0f * t;
        light->color = Blend(Color(255, 102, 0, 255), Color(0, 102, 255, 255), t);
        if (lighting)
            lighting->DrawLight(*light);
        return;
    }
    const float v = NodeValue();
    if (v <= Logic::CircuitNode::onThreshold)
        return;
    // Unlike a fixed lamp, a hanging one leaves its own intensity out here.
    const float lit = Brightness(v) * flickerMultiplier;
    const Color c = LitColor(lit);
    (*lampSprites)[illuminationSprite].DrawRotated(a, d, c);
    if (light) {
        light->intensity = lit;
        light->color = c;
        light->SetPosition(l);
        if (lighting)
            lighting->DrawLight(*light);
    }
}

void Lamp::DrawAdditive(Graphics::BatchManager&)
{
    if (halo)
        halo->DrawAdditive(haloPosition, light ? light->color : color);
}

void Lamp::DrawCordJoint(Graphics::BatchManager& batches, Vector2 targetPoint)
{
    if (!isHanging || !cord || cord->Count() == 0 || !cordSprite || !cordSprite->spriteSheet)
        return;
    const Vector2 first = cord->A()->Interpolate(batches.lerp);
    const Vector2 along = first - targetPoint;
    // Stretches one cord sprite from targetPoint to the cord's first point: the origin is the
    // middle of its left edge and its width is the distance between the two.
    Graphics::FastSpriteBatch::DrawSprite(*cordSprite->spriteSheet, cordSprite->Rect(), targetPoint,
                                          Vector2(0.0f, 0.5f), Engine::VorluneVector2Extensions::SafeNormalize(along), white,
                                          Vector2(along.Length(), cordSprite->Height()));
}

void Lamp::TestDestroy(Vector2 velocity)
{
    if (velocity.Length() > breakSpeed)
        Destroy();
}

// Changes the look and the light only; the body stays in the physics and goes on colliding. It
// needs the world and sprites that InitializeForLoad sets.
void Lamp::Destroy()
{
    isDestroyed = true;
    // The frame count was checked at load, so there is at least one broken frame to pick from.
    brokenSprite = world->Random().Next(brokenSpriteStart, lampSprites->Count());
    const Vector2 at = lampPoint->Position();
    world->Sparks(at, 40, 3.0f, Vector2(0, 0), white, 1.0f, 1.0f);
    world->PlayAIOneShot(at, Vector2(0, 0), 1.0f, 1.0f, destructionSound, Sounds::AISoundType::ENVIRONMENT);
}

Physics::Body* Lamp::_Holdable_Hold(Body*, Engine::GameObject*, Vector2 at, Vector2, Engine::HoldType, float smoothness)
{
    // A negative smoothness asks for the default, 0.025.
    lamp->Hold(at, smoothness < 0.0f ? 0.025f : smoothness);
    holdCounter = holdSteps;
    // The masks are changed only while BIOMASS is still set, so repeated holds skip this. A held
    // lamp and its cord then no longer collide with BIOMASS until ResetHold.
    if ((lamp->collideWith & CollisionMask::BIOMASS) != CollisionMask::NONE) {
        lamp->collisionFlags = CollisionMask::NONE;
        lamp->collideWith &= ~CollisionMask::BIOMASS;
        if (cord)
            cord->SetCollideWith(cord->CollideWith() & ~CollisionMask::BIOMASS);
    }
    return lamp.get();
}

// Undoes the mask changes of _Holdable_Hold, for the lamp and the cord alike.
void Lamp::ResetHold()
{
    lamp->collisionFlags = CollisionMask::DYNAMIC_OBSTACLE;
    lamp->collideWith |= CollisionMask::BIOMASS;
    if (cord)
        cord->SetCollideWith(cord->CollideWith() | CollisionMask::BIOMASS);
}

void Lamp::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject*, float, Vector2, Vector2, Body*)
{
    if (type == Engine::HurtType::MACHINE_GUN && !isDestroyed)
        Destroy();
}

bool Lamp::_Hurtable_AbsorbsDamage(Engine::HurtType type, Body*)
{
    // The same test as in _Hurtable_Hurt, so the answer turns false as soon as a hurt has broken
    // the lamp.
    return type == Engine::HurtType::MACHINE_GUN && !isDestroyed;
}

void Lamp::OnWallCollision(const Physics::WallCollision& collision)
{
    // The physics leaves a wall contact's velocity at zero; the lamp's own speed into the step
    // stands in for it then.
    const float speed = collision.velocity != Vector2(0, 0) ? collision.velocity.Length() : stepVelocity.Length();
    if (!isDestroyed && speed > breakSpeed)
        Destroy();
    impactSound->TryPlayImpact(nullptr, lampPoint->Position(), Vector2(0, 0), speed);
}

void Lamp::OnCollision(const Physics::BodyCollision& collision)
{
    // The lamp may be either side of the contact, so the other body is whichever one isn't its
    // own.
    Body* other = collision.a == lamp.get() ? collision.b : collision.a;
    if (!other)
        return;
    const float speed = collision.velocityDifference.Length();
    if (!isDestroyed) {
        if (speed > breakSpeed)
            Destroy();
        // Only a lamp that has torn loose hurts what it hits. It was whole when the contact began,
        // so the hit that breaks it still does damage.
        if (isCordCutOff)
            world->SpeedHurt(true, collision.positionDifference, collision.velocityDifference, this, *other, 1.0f);
    }
    impactSound->TryPlayImpact(other, lampPoint->Position(), Vector2(0, 0), speed);
}

void Lamp::OnChamberActivate()
{
    // Fixed lamps take no part in chamber switching, here or in OnChamberDeactivate.
    if (!isHanging)
        return;
    if (cord)
        cord->OnChamberActivate();
    if (cordJoint)
        cordJoint->Activate();
    lamp->Activate();
    lamp->SetIsDynamic(true);
}

void Lamp::OnChamberDeactivate()
{
    if (!isHanging)
        return;
    if (cord)
        cord->OnChamberDeactivate();
    if (cordJoint)
        cordJoint->Deactivate();
    // Only takes the body out of the physics; unlike Release it keeps the body, joint and
    // subscriptions for the next activation.
    lamp->RemoveReferences();
}

Scene::ObjectSystem* Lamp::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new LampSystem(subtype);
}

// Signs up for the update and for the three draw layers whose methods are overridden below, all at
// the lamps' place in the object order.
LampSystem::LampSystem(uint32_t subtype) : Scene::ObjectSystemOf<Lamp>(Scene::ObjectTypeOrder::LAMP, subtype)
{
    const auto order = static_cast<int32_t>(Scene::ObjectTypeOrder::LAMP);
    SetLayer(Scene::ObjectLayers::UPDATE, order);
    SetLayer(Scene::ObjectLayers::LEVEL_BG, order);
    SetLayer(Scene::ObjectLayers::BG1, order);
    SetLayer(Scene::ObjectLayers::ADDITIVE, order);
}

void LampSystem::OnChamberActivate()
{
    for (Lamp* lamp : entities)
        lamp->OnChamberActivate();
}

void LampSystem::OnChamberDeactivate()
{
    for (Lamp* lamp : entities)
        lamp->OnChamberDeactivate();
}

void LampSystem::Update()
{
    for (Lamp* lamp : entities)
        lamp->Update();
}

void LampSystem::DrawLevelBackground(BatchManager& batches)
{
    for (Lamp* lamp : entities)
        lamp->DrawLevelBackground(batches);
}

void LampSystem::DrawBackground1(BatchManager& batches)
{
    for (Lamp* lamp : entities)
        lamp->Draw(batches);
}

void LampSystem::DrawAdditive(BatchManager& batches)
{
    for (Lamp* lamp : entities)
        lamp->DrawAdditive(batches);
}

void LampSystem::TakeOverIntersectingObjects(Scene::Chamber&, Scene::Chamber& to)
{
    // The index moves on only when a lamp stays, as erasing shifts the next one into its place:
    // with B taken from A, B, C, index 1 is then C.
    for (std::size_t i = 0; i < entities.size();) {
        Lamp* lamp = entities[i];
        if (lamp->get_AABB().Overlaps(to.Bounds())) {
            entities.erase(entities.begin() + static_cast<std::ptrdiff_t>(i));
            // The lamp leaves this list before the other chamber gets it, and the subtype goes
            // along so that it is filed under the same kind there.
            to.AddObject(*lamp, Scene::ObjectSystemContainer::sortedInsertion, objectType.subtype);
        } else {
            ++i;
        }
    }
}

} // namespace Zividuz::Gameplay::Objects
