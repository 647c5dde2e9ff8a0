/*
 * Carries a receiver from creation or restore through updating to drawing. Both ways in set the
 * mode, position and filter first, then meet in InitializeForLoad, which rebuilds what a save does
 * not hold. While the filter's input is on, Update drops dead guards from the list; when the last
 * one goes it plays a sweep, whose event calls BypassJammer, after which Update raises the
 * filter's output. The draw methods read that state to choose frames, colours and links. The
 * system at the end holds plain pointers to its receivers and passes the update and draw passes on
 * to them.
 */
#include "gameplay/objects/mechanisms/JammerReceiver.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/objects/Interface.h"
#include "engine/output/Out.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/Jammer.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

// Shared by the type registration and the corrupted-save errors, so both use the same name.
constexpr const char* receiverRecord = "Zividuz.Gameplay.Objects.JammerReceiver+Data";
constexpr Color black{0, 0, 0, 255};

// Takes the last sprite of the named collection and throws, with the name in the message, when
// there is none. The stored pointers are therefore not null, and the draw methods use them
// unchecked.
const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    if (!sprite)
        throw Engine::EngineException(std::string("A jammer receiver needs the sprite \"") + name + "\".");
    return sprite;
}

} // namespace

JammerReceiver::JammerReceiver() : GameObject(capabilities) {}

JammerReceiver::~JammerReceiver() = default;

// Sets all that InitializeForLoad reads before calling it. The channel is not checked here; the
// creator below validates it beforehand.
JammerReceiver& JammerReceiver::Initialize(IMechanismWorld& w, Vector2 at, int32_t channel, bool initInputState)
{
    mode = channel;
    position = at;
    observedObjects.clear();
    isObserving = false;
    isBypassed = false;
    // Only the filter's address is kept, so the filter must live at least as long as the receiver
    // uses it.
    filter = &w.NewFilter(initInputState ? 1.0f : 0.0f, 0.0f);
    InitializeForLoad(w);
    return *this;
}

// The last step for both a new and a restored receiver. The mode must already be set, since it
// picks the light's colour and the level's list, and so must the position, which places the box,
// light and sweep. The world is kept by address and must stay alive as well.
void JammerReceiver::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    // The box reaches 64 units each way: at (200, 100) it runs from (136, 36) to (264, 164).
    aabb = Engine::AABB(position.X - halfBox, position.Y - halfBox, position.X + halfBox, position.Y + halfBox);
    device = &w.Sprites("Objects/jammer_receiver");
    // DeviceFrame caps its result at the count minus 1, which would be -1 for an empty collection.
    if (device->Count() < 1)
        throw Engine::EngineException("A jammer receiver needs the sprite \"Objects/jammer_receiver\".");
    jammerLink = Frame(w, "Objects/jammer_link");
    jammerAntenna = Frame(w, "Objects/jammer_receiver_antenna");
    controlLight = Frame(w, "Objects/jammer_receiver_control_light");
    controlLightGlow = Frame(w, "Objects/jammer_receiver_control_light_glow");
    destructionSound = w.FindSoundDescription("sounds/demolition/lamp_hit");
    bypassAnimation.emplace(w.Clock(), bypassSeconds);
    bypassAnimation->Reset();
    // In a world without lighting the light stays empty, and Draw returns before its lighting
    // step.
    light.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        light.emplace(lighting->CreateLight(position, 64, 16, Jammer::ModeColor(mode), false, 0.7f, 63));
    // The lambda captures this and the sweep is given the address of sweepEvent, so the receiver
    // must not change address. The creator moves only the owning pointer, not the object.
    sweepEvent.OnNotify.Subscribe([this] { BypassJammer(); });
    // The sweep is only prepared here; it starts when Update calls Sweep.
    sweep.Initialize(w.Clock(), static_cast<int32_t>(Engine::CameraSweepFlag::DEFAULT));
    sweep.Clear();
    sweep.SweepTo(position, 1.0f).SweepNotify(&sweepEvent, 1.0f);
    // The level's lists are not saved: a restored receiver joins them again here.
    if (Scene::Level* level = w.Level())
        level->AddJammerReceiver(mode, this);
}

// Gives 0 before a filter is assigned, so an uninitialized receiver reads as unpowered.
float JammerReceiver::FilterInput() const { return filter ? filter->Input() : 0.0f; }

float JammerReceiver::Output() const { return filter ? filter->Output() : 0.0f; }

bool JammerReceiver::get_IsActive() const { return !isBypassed && FilterInput() > Jammer::activeInput; }

// Duplicates are not filtered out: an object passed twice gets two entries, and both are dropped
// once it dies. An accepted object also turns observing back on after an earlier list has run
// empty.
void JammerReceiver::Observe(Engine::GameObject* gameObject)
{
    if (!gameObject || !gameObject->Is(requiredInterfaces)) {
        Engine::Out::Error("JammerReceiver: object doesn't implement required interfaces");
        return;
    }
    observedObjects.emplace_back(gameObject);
    isObserving = true;
}

// Needs an assigned filter. Guards are checked only while power is on, so a death during an outage
// is noticed by the first powered Update, which may then start the sweep.
void JammerReceiver::Update()
{
    const bool powered = FilterInput() > Jammer::activeInput;
    if (powered && isObserving) {
        for (std::size_t i = 0; i < observedObjects.size();) {
            Engine::GameObject* observed = observedObjects[i].Value();
            if (observed && !observed->get__Hurtable_IsDead()) {
                ++i;
                continue;
            }
            // The last entry fills the gap and i stays put, so the moved entry is tested next.
            // With [A, B, C] and A dead, the list becomes [C, B] and index 0 now tests C.
            observedObjects[i] = observedObjects.back();
            observedObjects.pop_back();
        }
        if (observedObjects.empty()) {
            // Cleared along with the empty list, so the next Update does not start the sweep
            // again.
            isObserving = false;
            Sweep();
        }
    }
    // Worked out afresh on each Update: a bypassed receiver falls to 0 when its power goes and
    // returns to 1 when the power does.
    filter->SetOutput(powered && isBypassed ? 1.0f : 0.0f);
}

// Changes the state and plays the effects but does not touch the filter; Update turns isBypassed
// into an output.
void JammerReceiver::BypassJammer()
{
    isBypassed = true;
    bypassAnimation->Set();
    world->Burst(IMechanismWorld::Particles::SPARKS, position, 40, 2.0f, Color::White());
    world->Burst(IMechanismWorld::Particles::SMOKE, position, 4, 0.1f, Color(51, 51, 51, 255));
    world->PlayOneShot(position, 1.0f, destructionSound);
}

void JammerReceiver::Sweep() { world->PlaySweep(sweep); }

int32_t JammerReceiver::DeviceFrame() const
{
    if (!isBypassed)
        return 0;
    const int32_t count = device->Count();
    // With 4 frames, a progress of 0.6 gives 2.4 and so frame 2, while a progress of 1 gives 4,
    // which is capped to the last frame, 3.
    return std::min(count - 1, static_cast<int32_t>(bypassAnimation->Progress() * static_cast<float>(count)));
}

void JammerReceiver::Draw()
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    (*device)[DeviceFrame()].Draw(position, Color::White());
    // The flash outranks the other conditions: a receiver that was just bypassed keeps its light
    // until the timer ends and then goes dark.
    const bool flashing = !bypassAnimation->IsFinished();
    if ((isBypassed || FilterInput() <= Jammer::activeInput) && !flashing)
        return;
    Color c = Jammer::ModeColor(mode);
    if (flashing)
        c = Color::Lerp(c, Color::White(), bypassAnimation->Progress());
    controlLight->Draw(position, c);
    controlLightGlow->Draw(position, c);
    Scene::Lighting* lighting = world->Lighting();
    if (!light || !lighting)
        return;
    light->color = c;
    lighting->DrawLight(*light);
}

void JammerReceiver::DrawAdditive(float lerp, double time)
{
    // There is no camera test here, because a link can cross the view while the receiver's own box
    // lies outside it.
    if (!(FilterInput() > Jammer::activeInput && isObserving))
        return;
    const Color c = Jammer::ModeColor(mode);
    // The sine moves the blend between 0 and 0.4, so a link never goes more than 40 percent of the
    // way to black.
    const Color link = Color::Lerp(c, black, 0.2f + 0.2f * Engine::EngineMath::QuickSin(20.0 * time));
    // Runs from 0 to 1 twice per unit of time: at 0.75 it is the remainder of 1.5, which is 0.5.
    const float phase = static_cast<float>(std::fmod(2.0 * time, 1.0));
    // At phase 0 the blend is 1 and the antenna is black. From phase 0.25 to 0.75 the cosine is
    // not positive, so the blend is held at 0 and the channel colour shows in full.
    const Color antennaColor = Color::Lerp(
        c, black, std::max(0.0f, Engine::EngineMath::QuickCos(2.0 * std::numbers::pi * static_cast<double>(phase))));
    for (const Engine::Handle<>& handle : observedObjects) {
        Engine::GameObject* observed = handle.Value();
        if (!observed)
            continue;
        const Vector2 p = observed->_Followable_JammerPosition(lerp);
        const Vector2 d = position - p;
        const float length = d.Length();
        // A guard exactly on the receiver gives no direction, and the division would be by zero,
        // so the link is skipped and only the antenna is drawn.
        if (length != 0.0f)
            jammerLink->DrawChain(p, d / length, link, phase, length * jammerLink->InvWidth());
        jammerAntenna->Draw(p, antennaColor);
    }
}

Scene::ObjectSystem* JammerReceiver::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new JammerReceiverSystem(subtype);
}

Logic::CircuitNode* JammerReceiver::get_CircuitNode() { return filter; }

// ---------------------------------------------------------------- the record

void JammerReceiver::Describe(Reflection::TypeBuilder<JammerReceiver>& type)
{
    type.Name("Zividuz.Gameplay.Objects.JammerReceiver", vorluneModule).Base<Engine::GameObject>();
}

// The sprites, light, box, sweep and bypass timer are not in the record; InitializeForLoad sets
// them up again.
void JammerReceiver::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(receiverRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("mode", &Data::mode);
    type.Field("isBypassed", &Data::isBypassed);
    type.Field("isObserving", &Data::isObserving);
    type.Field("position", &Data::position);
    type.Field("observedObjects", &Data::observedObjects);
    type.Field("filter", &Data::filter);
}

void JammerReceiver::Data::OnSave(Saves::DataInstances& instances, JammerReceiver& receiver)
{
    mode = receiver.mode;
    isBypassed = receiver.isBypassed;
    isObserving = receiver.isObserving;
    position = receiver.position;
    // A recycled guard is dead to the receiver: only the live ones are kept.
    observedObjects.clear();
    // If no guard is kept while isObserving is saved as true, the restored receiver meets an empty
    // list in its first powered Update and sweeps then.
    for (const Engine::Handle<>& handle : receiver.observedObjects)
        if (Engine::GameObject* observed = handle.Value())
            observedObjects.push_back(instances.SaveRef(observed));
    filter = instances.SaveRef(receiver.filter);
}

void JammerReceiver::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, JammerReceiver& receiver)
{
    // Checked before anything is copied, because InitializeForLoad uses the mode to pick a colour
    // and a list.
    if (!Jammer::IsMode(mode))
        MechanismRecords::Corrupted(receiverRecord, "mode", std::to_string(mode) + ", no jammer channel (0 to 3)");
    MechanismRecords::CheckFinite(receiverRecord, "position.X", position.X);
    MechanismRecords::CheckFinite(receiverRecord, "position.Y", position.Y);
    receiver.filter = instances.Load<Logic::Nodes::Filter>(filter);
    // Update writes to the filter without a null check, so a record without one is refused.
    if (!receiver.filter)
        MechanismRecords::Corrupted(receiverRecord, "filter", "no filter node");
    receiver.mode = mode;
    receiver.isBypassed = isBypassed;
    receiver.isObserving = isObserving;
    receiver.position = position;
    receiver.observedObjects.clear();
    for (Engine::GameObject* observed : instances.LoadRefs<Engine::GameObject>(
             observedObjects, std::string(receiverRecord) + ".observedObjects", "object"))
        receiver.observedObjects.emplace_back(observed);
    // Comes last because it reads the mode and position copied above.
    receiver.InitializeForLoad(RestoringWorld(instances, game, receiver.ownedWorld, receiverRecord));
}

// ---------------------------------------------------------------- the system

JammerReceiverSystem::JammerReceiverSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<JammerReceiver>(Scene::ObjectTypeOrder::JAMMER_RECEIVER, subtype)
{
    // One layer for each pass the system overrides: Update, DrawBackground1 and DrawAdditive.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
    SetLayer(Scene::ObjectLayers::ADDITIVE);
}

void JammerReceiverSystem::Update()
{
    for (JammerReceiver* receiver : entities)
        receiver->Update();
}

void JammerReceiverSystem::DrawBackground1(Graphics::BatchManager&)
{
    for (JammerReceiver* receiver : entities)
        receiver->Draw();
}

void JammerReceiverSystem::DrawAdditive(Graphics::BatchManager& batches)
{
    for (JammerReceiver* receiver : entities)
        receiver->DrawAdditive(batches.lerp, batches.time);
}

void JammerReceiverSystem::Describe(Reflection::TypeBuilder<JammerReceiverSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.JammerReceiverSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void JammerReceiverSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.JammerReceiverSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects are constructed during static initialization, so the types are registered without
// a call from elsewhere.
const Reflection::Registration<JammerReceiver> receiverRegistration;
const Reflection::Registration<JammerReceiver::Data> receiverDataRegistration;
const Reflection::Registration<JammerReceiverSystem> systemRegistration;
const Reflection::Registration<JammerReceiverSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::JammerReceiverArguments> creator(
    [](Engine::GameSystem* game, const Scene::JammerReceiverArguments& a) {
        if (!game)
            throw Engine::EngineException("A jammer receiver needs a running game.");
        const Scene::Level* level = game->Level();
        // The level's file name goes into the message so that a bad mode can be traced to its
        // level.
        Jammer::ValidateMode(a.mode, (level ? level->FileName() : std::string("the level")) + ", a jammer receiver");
        auto receiver = Engine::MakeOwned<JammerReceiver>();
        // Attached before Initialize, which stores the world's address. The receiver owns this
        // world, so the two stay together.
        receiver->ownedWorld = MakeGameMechanismWorld(*game);
        receiver->Initialize(*receiver->ownedWorld, a.position, a.mode, a.initInputState);
        return Engine::Owned<Engine::GameObject>(std::move(receiver));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
