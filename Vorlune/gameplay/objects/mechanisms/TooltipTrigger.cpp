/*
 * Shows a tooltip while a circuit state is on, either on each update or when the player touches an
 * invisible physics body. Control placeholders in the texts are replaced by glyphs, and four
 * versions are built ahead: keyboard or gamepad, each for creature controls and for impersonation.
 * Initialize and the record's OnLoad fill the fields, then both end in InitializeForLoad, which
 * makes the body and the strings. From then on Update switches the body with the state, follows
 * the input device and turns the state off after use. Static registrations at the end make the
 * types and the creator known to the engine.
 */
#include "gameplay/objects/mechanisms/TooltipTrigger.h"

#include "engine/errors/EngineException.h"
#include "engine/input/layouts/ControlsLayout.h"
#include "engine/localization/LocalizationTokens.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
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

using Framework::Vector2;
using Physics::CollisionMask;

// Serves both as the registered type name and in reports of corrupt fields, so the two agree.
constexpr const char* triggerRecord = "Zividuz.Gameplay.Objects.TooltipTrigger+Data";

Engine::LocToken TokenOf(const std::string& text)
{
    return Engine::LocToken(Engine::LocalizationTokens::TokenToIndex(text), text);
}

} // namespace

// Returns byte offsets in ascending order without overlaps, which Build relies on. In "Press
// [[controls:Jump]]!" the opening is at 6 and is 11 long, the name ends at 21, and so the match
// has position 6, length 17 and name Jump.
std::vector<TooltipTrigger::Placeholder> TooltipTrigger::FindPlaceholders(std::string_view text)
{
    static constexpr std::string_view open = "[[controls:", close = "]]";
    // Plain ASCII letters and digits only: a space, hyphen or accented letter ends the name, and
    // the placeholder then stays in the text as written.
    const auto isNameChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
    };
    std::vector<Placeholder> found;
    size_t from = 0;
    while ((from = text.find(open, from)) != std::string_view::npos) {
        size_t end = from + open.size();
        while (end < text.size() && isNameChar(text[end]))
            ++end;
        // Demands at least one name character, so "[[controls:]]" is no match. Since end never
        // passes the size, substr cannot throw; near the end it returns a shorter piece that fails
        // the comparison.
        if (end > from + open.size() && text.substr(end, close.size()) == close) {
            const size_t length = end + close.size() - from;
            found.push_back({from, length, std::string(text.substr(from + open.size(), end - from - open.size()))});
            from += length;
        } else {
            // Steps on by one character rather than past the failed opening, so in
            // "[[controls:[[controls:Jump]]" the second opening, at 11, is still found.
            ++from;
        }
    }
    return found;
}

TooltipTrigger::TooltipTrigger() : GameObject(capabilities) {}

TooltipTrigger::~TooltipTrigger() { ReleaseBody(); }

// May be called repeatedly, as it does nothing without a body. The handler captures this, so it is
// unsubscribed first; the body goes before bodyCenter because it was given that point's address.
void TooltipTrigger::ReleaseBody()
{
    if (!body)
        return;
    body->OnCollision.Unsubscribe(static_cast<uint32_t>(collisionToken));
    body.reset();
    bodyCenter.reset();
}

TooltipTrigger& TooltipTrigger::Initialize(IMechanismWorld& w, Vector2 at, int32_t r, Engine::LocToken kb,
                                           Engine::LocToken gamepad, bool byPhysics, float initState, bool disable,
                                           bool byImpersonation)
{
    // The state and the messages must be set before InitializeForLoad, which reads the state to
    // decide whether the body starts active and builds the strings from the messages.
    state = &w.NewState(initState);
    position = at;
    radius = r;
    msgKB = std::move(kb);
    msgGamepad = std::move(gamepad);
    isTriggeredByPhysics = byPhysics;
    disableAfterUse = disable;
    isTriggeredByImpersonation = byImpersonation;
    IsTriggered = false;
    InitializeForLoad(w);
    return *this;
}

// Common last step of creation and restoring. It drops the earlier strings and body first, so it
// can run again on the same trigger.
void TooltipTrigger::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    parsedMessageForKB.reset();
    parsedMessageForGamepad.reset();
    parsedMessageForKBImpersonation.reset();
    parsedMessageForGamepadImpersonation.reset();
    // Without a glyph host the four strings stay empty, Built returns null and Show quietly does
    // nothing.
    if (Engine::IGlyphedStringHost* host = w.GlyphHost()) {
        parsedMessageForKB.emplace(*host, textParts);
        parsedMessageForGamepad.emplace(*host, textParts);
        parsedMessageForKBImpersonation.emplace(*host, textParts);
        parsedMessageForGamepadImpersonation.emplace(*host, textParts);
    }
    ReleaseBody();
    if (isTriggeredByPhysics) {
        bodyCenter = std::make_unique<Physics::PhysicalPoint>(position, Vector2(), 1.0f, 1.0f, 1.0f);
        body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), bodyCenter.get(),
                                                                  static_cast<float>(radius), 1.0f, false, 1.0f);
        body->restitution = 0;
        body->sponge = 0;
        body->repel = 0;
        body->collisionFlags = CollisionMask::NONE;
        // Selects which kind of body is noticed; whether it really is the player is checked later,
        // in Body_OnCollision.
        body->collideWith = isTriggeredByImpersonation ? CollisionMask::CHARACTER : CollisionMask::BIOMASS;
        body->userData = this;
        collisionToken = static_cast<int32_t>(
            body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Body_OnCollision(c); }));
        // If the state is off now, Update activates the body once it comes on.
        if (state && state->IsOn())
            body->Activate();
    }
    // Must follow the emplacing above, since Build skips strings that do not exist.
    ReloadLocale();
}

// The pointer leads into one of the optionals, so it is good only until InitializeForLoad resets
// them; SelectMessages has to run after that.
const Engine::GlyphedString* TooltipTrigger::Built(bool gamepad, bool impersonation) const
{
    const std::optional<Engine::GlyphedString>& built =
        gamepad ? (impersonation ? parsedMessageForGamepadImpersonation : parsedMessageForGamepad)
                : (impersonation ? parsedMessageForKBImpersonation : parsedMessageForKB);
    return built ? &*built : nullptr;
}

void TooltipTrigger::ReloadLocale()
{
    // The system forwards locale changes to all its triggers, including one that has no world yet.
    if (!world)
        return;
    // Update compares against this value; if it were not stored, a vendor change would rebuild the
    // strings on every update.
    initializedForVendor = world->GamepadVendor();
    ParseMessage(world->TokenText(msgGamepad), true);
    ParseMessage(world->TokenText(msgKB), false);
    SelectMessages();
}

void TooltipTrigger::SelectMessages()
{
    message = Built(initializedForGamepad, false);
    messageImpersonation = Built(initializedForGamepad, true);
}

void TooltipTrigger::ParseMessage(const std::string& text, bool gamepad)
{
    const std::vector<Placeholder> matches = FindPlaceholders(text);
    // The cast is sound because the strings are non-const members of this non-const object; Built
    // returns const only for its readers. The matches hold offsets into this very text and serve
    // both layouts.
    Build(const_cast<Engine::GlyphedString*>(Built(gamepad, true)), text, matches, gamepad, world->Layout(true));
    Build(const_cast<Engine::GlyphedString*>(Built(gamepad, false)), text, matches, gamepad, world->Layout(false));
}

// Alternates literal pieces and glyphs. For a 24-character text with one match at 6 of length 17,
// it appends characters 0 to 5, then the glyphs, then the last character from 23.
void TooltipTrigger::Build(Engine::GlyphedString* target, const std::string& text,
                           const std::vector<Placeholder>& matches, bool gamepad, const Engine::ControlsLayout* layout)
{
    if (!target)
        return;
    target->Begin(world->DefaultFont());
    size_t from = 0;
    for (const Placeholder& match : matches) {
        // Skips the empty piece when a placeholder starts the text or directly follows another.
        if (match.position > from)
            target->AppendParseNL(std::string_view(text).substr(from, match.position - from));
        // Without a layout the placeholder is dropped, not shown in its raw form.
        if (layout)
            layout->GetCodeToGlyphedString(match.name, target->Sink(), gamepad);
        from = match.position + match.length;
    }
    if (from < text.size())
        target->AppendParseNL(std::string_view(text).substr(from));
}

void TooltipTrigger::Show(const Engine::GlyphedString* text)
{
    if (text)
        world->ShowTooltip(*text, tooltipSeconds);
}

void TooltipTrigger::Body_OnCollision(const Physics::BodyCollision& c)
{
    // The trigger's own body can be on either side of the collision, so the other one is picked by
    // comparison.
    const Physics::Body* other = c.a == body.get() ? c.b : c.a;
    if (!other || !world->IsPlayer(other->userData))
        return;
    IsTriggered = true;
    if (disableAfterUse) {
        // Each new touch sets the countdown back to its full length, so the state goes off only
        // after the touches stop.
        hasCollided = true;
        collisionFrames = framesAfterUse;
    }
    Show(world->AreCreatureControls() ? message : messageImpersonation);
}

void TooltipTrigger::Update()
{
    // The state must exist by now: Initialize takes it from a reference and OnLoad reports a
    // record without one as corrupt. While it is off, nothing below runs, so the countdown pauses
    // and device changes are picked up when it comes on again.
    if (!state->IsOn()) {
        if (body && body->IsActive())
            body->Deactivate();
        return;
    }
    if (body && !body->IsActive() && isTriggeredByPhysics)
        body->Activate();
    const bool gamepad = world->IsGamepadInput();
    if (initializedForVendor != world->GamepadVendor())
        ReloadLocale();
    // A change of device only swaps two pointers, because both versions were built beforehand; a
    // new vendor needs the full rebuild above.
    if (initializedForGamepad != gamepad) {
        initializedForGamepad = gamepad;
        SelectMessages();
    }
    // Without physics there is no touch to wait for, so the text is handed over on each update,
    // and in the creature version whatever the current controls.
    if (!isTriggeredByPhysics)
        Show(message);
    if (hasCollided) {
        IsTriggered = true;
        // With 2 left, the first update makes it 1 and the second 0, which turns the state off
        // once. The test for more than zero keeps it from going negative, so a state switched on
        // again stays on until another touch.
        if (collisionFrames > 0 && --collisionFrames == 0)
            state->SetState(0.0f);
    }
}

Scene::ObjectSystem* TooltipTrigger::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new TooltipTriggerSystem(subtype);
}

Logic::CircuitNode* TooltipTrigger::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void TooltipTrigger::Describe(Reflection::TypeBuilder<TooltipTrigger>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TooltipTrigger", vorluneModule).Base<Engine::GameObject>();
}

void TooltipTrigger::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(triggerRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("radius", &Data::radius);
    type.Field("position", &Data::position);
    type.Field("isTriggeredByPhysics", &Data::isTriggeredByPhysics);
    type.Field("isTriggeredByImpersonation", &Data::isTriggeredByImpersonation);
    type.Field("initializedForGamepad", &Data::initializedForGamepad);
    type.Field("disableAfterUse", &Data::disableAfterUse);
    type.Field("collisionFrames", &Data::collisionFrames);
    type.Field("state", &Data::state);
    type.Field("msgKB", &Data::msgKB);
    type.Field("msgGamepad", &Data::msgGamepad);
}

// The body and the built strings are not saved, because OnLoad has InitializeForLoad make them
// anew from these fields.
void TooltipTrigger::Data::OnSave(Saves::DataInstances& instances, TooltipTrigger& trigger)
{
    radius = trigger.radius;
    position = trigger.position;
    isTriggeredByPhysics = trigger.isTriggeredByPhysics;
    isTriggeredByImpersonation = trigger.isTriggeredByImpersonation;
    initializedForGamepad = trigger.initializedForGamepad;
    disableAfterUse = trigger.disableAfterUse;
    collisionFrames = trigger.collisionFrames;
    state = instances.SaveRef(trigger.state);
    msgKB = trigger.msgKB.token;
    msgGamepad = trigger.msgGamepad.token;
}

void TooltipTrigger::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, TooltipTrigger& trigger)
{
    // The token table may have changed since the save: the texts find their indices again.
    trigger.msgKB = TokenOf(msgKB);
    trigger.msgGamepad = TokenOf(msgGamepad);
    // A NaN or infinite coordinate must not reach the physics point built below.
    for (const float v : {position.X, position.Y})
        MechanismRecords::CheckFinite(triggerRecord, "position", v);
    // Zero is allowed, as it is in the creator at the end.
    if (radius < 0)
        MechanismRecords::Corrupted(triggerRecord, "radius", std::to_string(radius));
    // Touches set the count to framesAfterUse and Update only lowers it to zero, so a value
    // outside that range cannot come from a normal save.
    if (collisionFrames < 0 || collisionFrames > framesAfterUse)
        MechanismRecords::Corrupted(triggerRecord, "collisionFrames", std::to_string(collisionFrames));
    trigger.radius = radius;
    trigger.position = position;
    trigger.isTriggeredByPhysics = isTriggeredByPhysics;
    trigger.isTriggeredByImpersonation = isTriggeredByImpersonation;
    trigger.initializedForGamepad = initializedForGamepad;
    trigger.disableAfterUse = disableAfterUse;
    trigger.collisionFrames = collisionFrames;
    trigger.state = instances.Load<Logic::Nodes::State>(state);
    if (!trigger.state)
        MechanismRecords::Corrupted(triggerRecord, "state", "no state node");
    // Comes last because it reads the fields and the state node restored above.
    trigger.InitializeForLoad(RestoringWorld(instances, game, trigger.ownedWorld, triggerRecord));
}

// ---------------------------------------------------------------- the system

TooltipTriggerSystem::TooltipTriggerSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<TooltipTrigger>(Scene::ObjectTypeOrder::TOOLTIP_TRIGGER, subtype)
{
    // Only the update layer is requested: triggers draw nothing themselves and pass their text to
    // the world.
    SetLayer(Scene::ObjectLayers::UPDATE);
}

void TooltipTriggerSystem::Update()
{
    // The loop runs directly over the list, so a trigger's Update must not add or remove entries.
    for (TooltipTrigger* trigger : entities)
        trigger->Update();
}

// Also rebuilds triggers whose state is off, whereas a changed gamepad vendor waits until Update
// finds the state on.
void TooltipTriggerSystem::ReloadLocale()
{
    for (TooltipTrigger* trigger : entities)
        trigger->ReloadLocale();
}

void TooltipTriggerSystem::Describe(Reflection::TypeBuilder<TooltipTriggerSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TooltipTriggerSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void TooltipTriggerSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TooltipTriggerSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects exist for what their constructors do during static initialization, so they look
// unused but must stay linked into the program.
const Reflection::Registration<TooltipTrigger> triggerRegistration;
const Reflection::Registration<TooltipTrigger::Data> triggerDataRegistration;
const Reflection::Registration<TooltipTriggerSystem> systemRegistration;
const Reflection::Registration<TooltipTriggerSystem::Data> systemDataRegistration;

// Arguments are checked before anything is created, so a refused trigger leaves no state node or
// body behind.
const Scene::ObjectCreatorRegistration<Scene::TooltipTriggerArguments> creator(
    [](Engine::GameSystem* game, const Scene::TooltipTriggerArguments& a) {
        if (!game)
            throw Engine::EngineException("A tooltip trigger needs a running game.");
        if (!std::isfinite(a.position.X) || !std::isfinite(a.position.Y))
            throw Scene::ObjectArgumentsException("its position must be numbers.");
        if (a.radius < 0)
            throw Scene::ObjectArgumentsException("its radius must not be negative.");
        if (!std::isfinite(a.initState))
            throw Scene::ObjectArgumentsException("its \"InitState\" must be a number.");
        auto trigger = Engine::MakeOwned<TooltipTrigger>();
        // The world is stored in the trigger before Initialize borrows it by reference, so it
        // lives as long as the trigger that uses it.
        trigger->ownedWorld = MakeGameMechanismWorld(*game);
        trigger->Initialize(*trigger->ownedWorld, a.position, a.radius, a.messageForKB, a.messageForGamepad,
                            a.isTriggeredByPhysics, a.initState, a.disableAfterUse, a.isTriggeredByImpersonation);
        // Only ownership moves to the base type; the trigger keeps its address, which the body's
        // userData and collision handler hold.
        return Engine::Owned<Engine::GameObject>(std::move(trigger));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
