/*
 * Carries the creature from one portal to another: a sensor body reports contacts, the manual or
 * the automatic test decides whether the creature means to enter, and TraverseMonster then
 * squeezes it in here and gives it the target's centre to unfold at. Fresh and restored portals
 * both go through InitializeForLoad, which derives sprites, centre and sensor from the position,
 * mode and direction, so these must be set before it runs. The link is made by name with ConnectTo
 * after creation, or comes back from the saved reference. Drawing is split over three passes, of
 * which a manual portal uses only the first.
 */
#include "gameplay/objects/mechanisms/Portal.h"

#include "engine/errors/EngineException.h"
#include "engine/math/Vector2Extensions.h"
#include "engine/output/Out.h"
#include "engine/services/GameSystem.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

// Serves both the type description and the load errors, so the two cannot drift apart.
constexpr const char* portalRecord = "Zividuz.Gameplay.Objects.Portal+Data";

// Throws when the sprite cannot be found, so a portal fails at set-up and the draw methods can use
// their pointers without a test.
const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    if (!sprite)
        throw Engine::EngineException(std::string("A portal needs the sprite \"") + name + "\".");
    return sprite;
}

// The creature whose part touched the portal's body, if any.
Zividuz* CreatureOf(const Physics::BodyCollision& c, const Physics::Body* own)
{
    // The portal's body may stand on either side of the collision, so the other one is found by
    // comparison.
    const Physics::Body* other = c.a == own ? c.b : c.a;
    // A body that belongs to something other than a creature's node fails the cast, and one
    // without user data is null already; both end as no creature.
    auto* node = other ? dynamic_cast<MonsterNode*>(other->userData) : nullptr;
    return node ? node->parent : nullptr;
}

} // namespace

Portal::Portal() : GameObject(0) {}

Portal::~Portal() { ReleaseBody(); }

// Does nothing without a body, so it serves the destructor as well as a repeated initialization.
void Portal::ReleaseBody()
{
    if (!body)
        return;
    // The callback captures this portal, so it is taken off first. The body then goes before the
    // point it was built on.
    body->OnCollision.Unsubscribe(static_cast<uint32_t>(collisionToken));
    body.reset();
    bodyCenter.reset();
}

Portal& Portal::Initialize(IMechanismWorld& w, Vector2 at, Vector2 direction, bool automatic, Color color)
{
    position = at;
    isAutomatic = automatic;
    // The direction scales both the entry offset and the push test, so it is limited to 1 here and
    // again on load.
    automaticDirection = Engine::Vector2Extensions::Clamp(direction, 1.0f);
    lightColor = color;
    InitializeForLoad(w);
    return *this;
}

// Can be called again: the previous body and its subscription are released before new ones are
// made.
void Portal::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    portalDoor = Frame(w, isAutomatic ? "Objects/portal_side_bg" : "Objects/portal");
    portalClosed = Frame(w, "Objects/portal_closed");
    portalDoorForeground = Frame(w, "Objects/portal_side");
    portalDoorIllumination = Frame(w, "Objects/portal_side_illumination");
    // The centre is 0.4 of the door's height off the position: with a door 100 high at Y 200 it
    // lies at Y 160.
    centerPosition = position - Vector2(0.0f, squeezeHeight * portalDoor->Height());

    ReleaseBody();
    bodyCenter = std::make_unique<Physics::PhysicalPoint>(centerPosition, Vector2(), 1.0f, 1.0f, 0.0f);
    body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), bodyCenter.get(), bodyRadius, 1.0f,
                                                              false, 1.0f);
    // Asks for contacts with BIOMASS only. The response values below are zero because the body is
    // there to notice the creature, not to push it about.
    body->collisionFlags = CollisionMask::INTERACTIVE;
    body->collideWith = CollisionMask::BIOMASS;
    body->restitution = 0;
    body->sponge = 0;
    body->repel = 0;
    body->userData = this;
    body->Activate();
    // The side opening takes the creature in beside its frame; the sensor stays on the frame.
    if (isAutomatic)
        centerPosition += automaticDirection * automaticOffset;
    // The mode is read at each contact and not fixed here. The token is kept because the lambda
    // captures this and has to be removed before the portal goes.
    collisionToken = body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) {
        if (isAutomatic)
            Body_OnCollisionAutomatic(c);
        else
            Body_OnCollision(c);
    });
}

void Portal::ConnectTo(const std::string& portalName)
{
    if (portalName.empty())
        return;
    Engine::GameObject* found = world ? world->FindObject(portalName) : nullptr;
    // The cast gives null both for a name that was not found and for an object of another type, so
    // one test covers both.
    target = dynamic_cast<Portal*>(found);
    if (!target)
        Engine::Out::Error("The target " + portalName + " is null or not a portal.");
}

void Portal::Body_OnCollision(const Physics::BodyCollision& c)
{
    Zividuz* creature = CreatureOf(c, body.get());
    // An unlinked portal returns before the creature is asked about the interaction.
    if (!creature || !target)
        return;
    if (creature->WantsToPerformExternalInteraction(PlayerLocalization::INTERACTION_PORTAL().token.c_str(), nullptr))
        TraverseMonster(*creature);
}

void Portal::Body_OnCollisionAutomatic(const Physics::BodyCollision& c)
{
    Zividuz* creature = CreatureOf(c, body.get());
    if (!creature || !target)
        return;
    const Vector2 push = creature->GetPropelDirection();
    // The push must go clearly against the portal's direction. With direction (1, 0), a push of
    // (-1, 0) gives -1 and passes, while (0, 1) gives 0 and is refused; for unit vectors the limit
    // is 60 degrees either side of straight in.
    if (Vector2::Dot(automaticDirection, push) >= -0.5f)
        return;
    // The creature must still be on the frame's side of the entry point. For a portal at X 500
    // facing X 1 the centre is at 532: a creature at 520 gives -12 and goes on, one at 540 gives 8
    // and is refused. Multiplying by the direction mirrors the test for the other side; a
    // direction with no X part gives 0 and never passes.
    if ((creature->CurrentPosition().X - centerPosition.X) * automaticDirection.X >= 0.0f)
        return;
    // A traverse starts the squeeze, so this keeps later contacts during the same passage from
    // starting it again.
    if (creature->squeezing->current != 0.0f)
        return;
    TraverseMonster(*creature);
}

// Public, so it tests the target again instead of relying on the collision handlers.
void Portal::TraverseMonster(Zividuz& creature)
{
    if (!target)
        return;
    // A manual entry keeps the squeeze the creature already has: it may have started folding.
    creature.SqueezeTo(centerPosition, isAutomatic ? automaticStart : creature.squeezing->current, squeezeSpeed, false);
    // The exit is the target's centre, which for an automatic target already includes the 32-unit
    // offset, so the creature comes out beside that frame.
    creature.AutoUnsqueeze(target->centerPosition, isAutomatic ? automaticWaitSteps : manualWaitSteps);
}

void Portal::Draw()
{
    // The X part of the direction stands where the manual door passes 1, so a direction of -1
    // mirrors the sprite.
    if (isAutomatic)
        portalDoor->Draw(position, lightColor, automaticDirection.X, 1.0f);
    else
        portalDoor->Draw(position, Color::White(), 1.0f, 1.0f);
    if (!isAutomatic && !target)
        portalClosed->Draw(position, Color::White());
}

void Portal::DrawForeground()
{
    if (isAutomatic)
        portalDoorForeground->Draw(position, Color::White(), automaticDirection.X, 1.0f);
}

void Portal::DrawAdditive()
{
    if (isAutomatic)
        portalDoorIllumination->Draw(position, lightColor, automaticDirection.X, 1.0f);
}

Scene::ObjectSystem* Portal::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new PortalSystem(subtype);
}

// ---------------------------------------------------------------- the record

void Portal::Describe(Reflection::TypeBuilder<Portal>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Portal", vorluneModule).Base<Engine::GameObject>();
}

void Portal::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(portalRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("target", &Data::target);
    type.Field("isAutomatic", &Data::isAutomatic);
    type.Field("automaticDirection", &Data::automaticDirection);
    type.Field("lightColor", &Data::lightColor);
}

void Portal::Data::OnSave(Saves::DataInstances& instances, Portal& portal)
{
    position = portal.position;
    // The link is saved as a reference and not as a name, so a load does not need ConnectTo.
    target = instances.SaveRef(portal.target);
    isAutomatic = portal.isAutomatic;
    automaticDirection = portal.automaticDirection;
    lightColor = portal.lightColor;
}

void Portal::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Portal& portal)
{
    // Checked before the portal is touched, since the sprites, centre and sensor are all placed
    // from these numbers.
    for (const float v : {position.X, position.Y})
        MechanismRecords::CheckFinite(portalRecord, "position", v);
    for (const float v : {automaticDirection.X, automaticDirection.Y})
        MechanismRecords::CheckFinite(portalRecord, "automaticDirection", v);
    portal.position = position;
    portal.target = instances.Load<Portal>(target);
    portal.isAutomatic = isAutomatic;
    portal.automaticDirection = Engine::Vector2Extensions::Clamp(automaticDirection, 1.0f);
    portal.lightColor = lightColor;
    // Must come last: it reads the position, mode and direction restored above.
    portal.InitializeForLoad(RestoringWorld(instances, game, portal.ownedWorld, portalRecord));
}

// ---------------------------------------------------------------- the system

PortalSystem::PortalSystem(uint32_t subtype) : Scene::ObjectSystemOf<Portal>(Scene::ObjectTypeOrder::PORTAL, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
    // The lips get an order of their own, apart from the one the system has for its other layers.
    SetLayer(Scene::ObjectLayers::CUSTOM_FG2, static_cast<int32_t>(Scene::ObjectTypeOrder::PORTAL_FOREGROUND));
    SetLayer(Scene::ObjectLayers::ADDITIVE);
}

void PortalSystem::Update()
{
    for (Portal* portal : entities)
        portal->Update();
}

void PortalSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (Portal* portal : entities)
        portal->Draw();
}

void PortalSystem::DrawCustomEffectForeground2(Graphics::BatchManager& batches)
{
    // This pass sets up its own batch, so the begin and end calls must stay paired around the
    // loop.
    batches.BeginFastSpritePixel();
    for (Portal* portal : entities)
        portal->DrawForeground();
    batches.EndFastSpritePixel();
}

void PortalSystem::DrawAdditive(Graphics::BatchManager&)
{
    for (Portal* portal : entities)
        portal->DrawAdditive();
}

void PortalSystem::Describe(Reflection::TypeBuilder<PortalSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PortalSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void PortalSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PortalSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// Nothing refers to these constants by name; constructing them at program start is what registers
// the types.
const Reflection::Registration<Portal> portalRegistration;
const Reflection::Registration<Portal::Data> portalDataRegistration;
const Reflection::Registration<PortalSystem> systemRegistration;
const Reflection::Registration<PortalSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::PortalArguments> creator(
    [](Engine::GameSystem* game, const Scene::PortalArguments& a) {
        if (!game)
            throw Engine::EngineException("A portal needs a running game.");
        for (const float v : {a.position.X, a.position.Y, a.automaticDirection.X, a.automaticDirection.Y})
            if (!std::isfinite(v))
                throw Scene::ObjectArgumentsException("its position and direction must be numbers.");
        auto portal = Engine::MakeOwned<Portal>();
        // Stored in the portal before Initialize, because the portal itself keeps only a raw
        // pointer to the world. The target is still unset when the portal is returned.
        portal->ownedWorld = MakeGameMechanismWorld(*game);
        portal->Initialize(*portal->ownedWorld, a.position, a.automaticDirection, a.isAutomatic, a.lightColor);
        return Engine::Owned<Engine::GameObject>(std::move(portal));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
