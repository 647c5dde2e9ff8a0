/*
 * Runs a level spot that the creature uses by touch or through a body it possesses. A new spot and
 * a restored one both end in InitializeForLoad, which derives the working data from the settings
 * and the two state nodes. Interact only starts a timer; Update switches the state node when that
 * timer is finished, and it also notices changes made by the circuit. The system at the end passes
 * the update and draw calls on to its spots.
 */
#include "gameplay/objects/mechanisms/GenericInteraction.h"

#include "engine/errors/EngineException.h"
#include "engine/localization/LocalizationTokens.h"
#include "engine/math/EngineMath.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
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
#include <numbers>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

// Serves both as the registered type name of the record and as the name given to the checks in
// OnLoad, so an error names the record as it was registered.
constexpr const char* spotRecord = "Zividuz.Gameplay.Objects.GenericInteraction+Data";

// An empty name gives a default token without a lookup, so a text left blank in the settings needs
// no entry in the token table.
Engine::LocToken TokenOf(const std::string& name)
{
    return name.empty() ? Engine::LocToken() : Engine::LocToken(Engine::LocalizationTokens::TokenToIndex(name), name);
}

} // namespace

// Each setting is registered under the name of its C++ member. A member added to the struct needs
// its own line here, or reflection won't know it.
void DescribeType(Reflection::TypeBuilder<GenericInteractionSettings>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GenericInteractionSettings", vorluneModule);
    type.Field("animationType", &GenericInteractionSettings::animationType);
    type.Field("interaction", &GenericInteractionSettings::interaction);
    type.Field("description", &GenericInteractionSettings::description);
    type.Field("spriteBefore", &GenericInteractionSettings::spriteBefore);
    type.Field("spriteAfter", &GenericInteractionSettings::spriteAfter);
    type.Field("activationSound", &GenericInteractionSettings::activationSound);
    type.Field("isForeground", &GenericInteractionSettings::isForeground);
    type.Field("initEnabled", &GenericInteractionSettings::initEnabled);
    type.Field("initState", &GenericInteractionSettings::initState);
    type.Field("frameDuration", &GenericInteractionSettings::frameDuration);
    type.Field("radius", &GenericInteractionSettings::radius);
    type.Field("scaleX", &GenericInteractionSettings::scaleX);
    type.Field("scaleY", &GenericInteractionSettings::scaleY);
    type.Field("angle", &GenericInteractionSettings::angle);
}

GenericInteraction::GenericInteraction() : GameObject(capabilities) {}

// The destructor body runs before the members are destroyed, so the physics body goes while a
// world held by ownedWorld still exists.
GenericInteraction::~GenericInteraction() { ReleaseBody(); }

void GenericInteraction::ReleaseBody()
{
    if (!body)
        return;
    // The handler captures this, so it is removed before the body goes. The body is reset before
    // bodyCenter because it was built with a raw pointer to that point.
    body->OnCollision.Unsubscribe(collisionToken);
    body.reset();
    bodyCenter.reset();
}

// A longer animation holds the state change back longer: PULL keeps the spot in use for 3 seconds
// before Update switches it on. Types without a case, NO_ANIMATION among them, take half a second.
float GenericInteraction::InteractionTime(InteractionAnimationType type)
{
    switch (type) {
    case InteractionAnimationType::OPEN: return 0.35f;
    case InteractionAnimationType::PICK_UP: return 1.5f;
    case InteractionAnimationType::PULL: return 3.0f;
    case InteractionAnimationType::EXAMINE: return 2.0f;
    default: return 0.5f;
    }
}

// Creates both nodes from the initial flags, then shares the rest of the setup with a restore.
// Nodes, settings and position must be stored before InitializeForLoad, which reads them.
GenericInteraction& GenericInteraction::Initialize(IMechanismWorld& w, Vector2 at, const GenericInteractionSettings& s)
{
    enabledState = &w.NewState(s.initEnabled ? 1.0f : 0.0f);
    state = &w.NewState(s.initState ? 1.0f : 0.0f);
    settings = s;
    position = at;
    InitializeForLoad(w);
    return *this;
}

bool GenericInteraction::IsOn() const { return state && state->IsOn(); }

// Rebuilds what the record doesn't hold, and may run again on the same spot: the old body is
// released and the flags and counters start over. A use still running at the time of a save isn't
// recorded, so that spot comes back unused and with its prompt.
void GenericInteraction::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    // With no interaction name the spot is decoration: it gets no body and no prompt, and Interact
    // refuses it, but its sprites and state node still work.
    isInteractionDefunct = settings.interaction.empty();
    interactionToken = isInteractionDefunct ? Engine::LocToken() : TokenOf(settings.interaction);
    descriptionToken = TokenOf(settings.description);

    // Zero means unscaled on that axis: scaleX 0 with scaleY 2 gives (1, 2).
    scale = Vector2(settings.scaleX == 0.0f ? 1.0f : settings.scaleX, settings.scaleY == 0.0f ? 1.0f : settings.scaleY);
    // The angle is in degrees and is kept as its cosine and sine, the form DrawRotated is given:
    // 90 becomes about (0, 1).
    const double radians = static_cast<double>(settings.angle) * std::numbers::pi / 180.0;
    rotation = Vector2(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)));

    // Both collections share one frame counter, so it runs to a common multiple of their lengths
    // and neither loop is cut short: 4 frames before and 6 after give 12. An empty collection
    // counts as 1, which keeps the modulo in Animation from dividing by zero.
    maxFrames = 1;
    spriteBefore = settings.spriteBefore.empty() ? nullptr : &w.Sprites(settings.spriteBefore);
    spriteAfter = settings.spriteAfter.empty() ? nullptr : &w.Sprites(settings.spriteAfter);
    if (spriteBefore)
        maxFrames = std::max(1, spriteBefore->Count());
    if (spriteAfter)
        maxFrames = Engine::EngineMath::LCM(maxFrames, std::max(1, spriteAfter->Count()));
    activationSound = settings.activationSound.empty() ? nullptr : w.FindSoundDescription(settings.activationSound);

    ReleaseBody();
    if (!isInteractionDefunct) {
        bodyCenter = std::make_unique<Physics::PhysicalPoint>(position, Vector2(), 1.0f, 1.0f, 0.0f);
        body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), bodyCenter.get(), settings.radius,
                                                                  1.0f, false, 1.0f);
        // The spot only wants the contact report from OnCollision, so the bounce and the other
        // response values are zero.
        body->collisionFlags = CollisionMask::INTERACTIVE;
        body->collideWith = CollisionMask::BIOMASS;
        body->restitution = 0;
        body->sponge = 0;
        body->repel = 0;
        body->userData = this;
        // Taking the current state as the previous one keeps the first Update from playing the
        // sound for a spot that starts, or is restored, switched on.
        prevState = IsOn();
        // A used spot without a description stays untouchable.
        if (!(IsOn() && settings.description.empty()))
            body->Activate();
        collisionToken = body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnCollision(c); });
    } else {
        prevState = IsOn();
    }

    // No use is running yet, so the timer is finished at once. Interact sets the real length
    // later; the 0.5 here isn't waited for.
    stateChangeTimer.emplace(w.Clock(), 0.5f);
    stateChangeTimer->Finish();
    isStateChanged = false;
    canDisplayPrompt = !isInteractionDefunct;
    frame = 0;
    frameAcc = 0;
}

void GenericInteraction::OnCollision(const Physics::BodyCollision& c)
{
    if (!enabledState || !enabledState->IsOn() || IsOn())
        return;
    // The spot may be either side of the pair, so the other side is found by comparing with its
    // own body.
    const Physics::Body* other = c.a == body.get() ? c.b : c.a;
    // The cast gives null for anything but a MonsterNode, and the node's parent then decides
    // whether it wants this interaction.
    auto* node = other ? dynamic_cast<MonsterNode*>(other->userData) : nullptr;
    Zividuz* creature = node ? node->parent : nullptr;
    if (creature && creature->WantsToPerformExternalInteraction(interactionToken.token.c_str(), nullptr))
        Interact(Vector2());
}

// Starts a use and leaves the state node to Update. It refuses only a defunct spot, so callers
// must check first that the spot is enabled and still off.
void GenericInteraction::Interact(Vector2)
{
    if (isInteractionDefunct)
        return;
    isStateChanged = true;
    canDisplayPrompt = false;
    stateChangeTimer->Set(GetInteractionTime());
    // Without a description a used spot has nothing left to offer, so its body is withdrawn as
    // soon as the use starts. InitializeForLoad keeps the same rule by not activating the body of
    // such a spot when it is already on.
    if (settings.description.empty() && body)
        body->RemoveReferences();
}

bool GenericInteraction::get__ImpersonationInteractive_CanDisplayPrompt()
{
    return canDisplayPrompt && enabledState && enabledState->IsOn();
}

// Once the spot is on, the prompt carries the description instead of the action. It is only text
// by then: the animation becomes NO_ANIMATION and an interaction is ignored.
const Engine::LocToken& GenericInteraction::get__ImpersonationInteractive_InteractionToken()
{
    return IsOn() ? descriptionToken : interactionToken;
}

InteractionAnimationType GenericInteraction::get__ImpersonationInteractive_Animation()
{
    return IsOn() ? InteractionAnimationType::NO_ANIMATION : settings.animationType;
}

bool GenericInteraction::RecognizesInteraction() const { return enabledState && enabledState->IsOn(); }

void GenericInteraction::_ImpersonationInteractive_OnImpersonationInteraction(GameObject*, Vector2 direction)
{
    if (enabledState && enabledState->IsOn() && !IsOn())
        Interact(direction);
}

// Changes are found by comparing with prevState, so a switch by the circuit, in either direction,
// gets the same sound and frame reset as a use. For PULL, Interact sets 3 seconds, the first
// Update after that sets the node to 1, and the comparison sees off turn to on.
void GenericInteraction::Update()
{
    if (!IsOn() && isStateChanged && stateChangeTimer->IsFinished()) {
        // The use is over: without this a circuit's later "off" would be undone at once.
        isStateChanged = false;
        state->SetState(1.0f);
        canDisplayPrompt = !isInteractionDefunct;
    }
    if (IsOn() != prevState) {
        if (activationSound)
            world->PlayOneShot(position, 1.0f, activationSound);
        prevState = IsOn();
        frameAcc = 0;
        frame = 0;
    }
    if (spriteBefore || spriteAfter)
        Animation();
}

// Counts updates, not seconds: with frameDuration 5 the frame advances on every fifth call, and
// after maxFrames - 1 it returns to 0.
void GenericInteraction::Animation()
{
    ++frameAcc;
    if (frameAcc >= settings.frameDuration) {
        frame = (frame + 1) % maxFrames;
        frameAcc = 0;
    }
}

// The state picks the look, so a spot with only one of the two sprites set shows nothing in the
// other state.
void GenericInteraction::DrawSprites()
{
    const Graphics::SpriteCollection* collection = IsOn() ? spriteAfter : spriteBefore;
    if (!collection || collection->Count() <= 0)
        return;
    const Graphics::Sprite& sprite = (*collection)[frame];
    if (settings.angle != 0)
        sprite.DrawRotated(position, rotation, Color::White(), scale.X, scale.Y);
    else
        sprite.Draw(position, Color::White(), scale.X, scale.Y);
}

// The system calls Draw and DrawForeground on each spot, and isForeground lets exactly one of them
// draw.
void GenericInteraction::Draw()
{
    if (!settings.isForeground)
        DrawSprites();
}

void GenericInteraction::DrawForeground()
{
    if (settings.isForeground)
        DrawSprites();
}

Scene::ObjectSystem* GenericInteraction::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new GenericInteractionSystem(subtype);
}

// Circuits connect to the used state; the enabling node is reached through get_EnabledState.
Logic::CircuitNode* GenericInteraction::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void GenericInteraction::Describe(Reflection::TypeBuilder<GenericInteraction>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GenericInteraction", vorluneModule).Base<Engine::GameObject>();
}

void GenericInteraction::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(spotRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("settings", &Data::settings);
    type.Field("position", &Data::position);
    type.Field("enabledState", &Data::enabledState);
    type.Field("state", &Data::state);
}

// The two nodes are saved as references. Tokens, scale, rotation and the timer are left out
// because InitializeForLoad derives them again.
void GenericInteraction::Data::OnSave(Saves::DataInstances& instances, GenericInteraction& spot)
{
    settings = spot.settings;
    position = spot.position;
    enabledState = instances.SaveRef(spot.enabledState);
    state = instances.SaveRef(spot.state);
}

void GenericInteraction::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, GenericInteraction& spot)
{
    MechanismRecords::CheckRange(spotRecord, "settings.animationType", static_cast<int64_t>(settings.animationType),
                                 0, static_cast<int64_t>(InteractionAnimationType::NO_ANIMATION));
    for (const float v : {position.X, position.Y, settings.radius, settings.scaleX, settings.scaleY})
        MechanismRecords::CheckFinite(spotRecord, "position", v);
    spot.settings = settings;
    spot.position = position;
    spot.enabledState = instances.Load<Logic::Nodes::State>(enabledState);
    spot.state = instances.Load<Logic::Nodes::State>(state);
    // Both nodes are required: Update writes through state without a null check, and a spot
    // without enabledState would count as disabled for good.
    if (!spot.enabledState)
        MechanismRecords::Corrupted(spotRecord, "enabledState", "no state node");
    if (!spot.state)
        MechanismRecords::Corrupted(spotRecord, "state", "no state node");
    spot.InitializeForLoad(RestoringWorld(instances, game, spot.ownedWorld, spotRecord));
}

// ---------------------------------------------------------------- the system

GenericInteractionSystem::GenericInteractionSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<GenericInteraction>(Scene::ObjectTypeOrder::GENERIC_INTERACTION, subtype)
{
    // Registered for a background and a foreground pass, because the choice between them is made
    // per spot and not per system.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
    SetLayer(Scene::ObjectLayers::FG2, static_cast<int32_t>(Scene::ObjectTypeOrder::GENERIC_INTERACTION_ZOOMED_IN));
}

void GenericInteractionSystem::Update()
{
    for (GenericInteraction* spot : entities)
        spot->Update();
}

void GenericInteractionSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (GenericInteraction* spot : entities)
        spot->Draw();
}

void GenericInteractionSystem::DrawForeground2(Graphics::BatchManager&)
{
    for (GenericInteraction* spot : entities)
        spot->DrawForeground();
}

void GenericInteractionSystem::Describe(Reflection::TypeBuilder<GenericInteractionSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GenericInteractionSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void GenericInteractionSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GenericInteractionSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects do their work in their constructors, which run during static initialization, so
// nothing needs to call them by name.
const Reflection::Registration<GenericInteractionSettings> settingsRegistration;
const Reflection::Registration<GenericInteraction> spotRegistration;
const Reflection::Registration<GenericInteraction::Data> spotDataRegistration;
const Reflection::Registration<GenericInteractionSystem> systemRegistration;
const Reflection::Registration<GenericInteractionSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::GenericInteractionArguments> creator(
    [](Engine::GameSystem* game, const Scene::GenericInteractionArguments& a) {
        if (!game)
            throw Engine::EngineException("An interaction spot needs a running game.");
        // Checked before the spot is built, so an infinite or NaN value fails here with a message
        // and doesn't reach physics or drawing.
        for (const float v : {a.position.X, a.position.Y, a.settings.radius, a.settings.scaleX, a.settings.scaleY})
            if (!std::isfinite(v))
                throw Scene::ObjectArgumentsException("its position, radius and scale must be numbers.");
        auto spot = Engine::MakeOwned<GenericInteraction>();
        // Initialize keeps only a raw pointer to the world, so the spot must own it before the
        // call.
        spot->ownedWorld = MakeGameMechanismWorld(*game);
        spot->Initialize(*spot->ownedWorld, a.position, a.settings);
        return Engine::Owned<Engine::GameObject>(std::move(spot));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
