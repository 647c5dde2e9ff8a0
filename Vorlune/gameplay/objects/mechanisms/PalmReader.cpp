/*
 * Turns a touch on the plate into a verdict on the filter node and takes it back when the hold
 * ends. Both kinds of touch end in one handler, which writes Read's verdict to the output and
 * starts resetTimer; Update later clears the output and decides whether the body can be touched.
 * Initialize makes the circuit nodes and then calls InitializeForLoad, which builds the unsaved
 * parts, so a restore loads the nodes from the record and calls InitializeForLoad alone. The
 * constants at the end register the types and the level creator.
 */
#include "gameplay/objects/mechanisms/PalmReader.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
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
using Physics::GrabPriority;

constexpr const char* readerRecord = "Zividuz.Gameplay.Objects.PalmReader+Data";
constexpr float onThreshold = 0.02f;
constexpr Color lime{0, 255, 0, 255};

} // namespace

PalmReader::PalmReader() : GameObject(capabilities) {}

PalmReader::~PalmReader() = default;

PalmReader& PalmReader::Initialize(IMechanismWorld& w, Vector2 at, bool initState)
{
    position = at;
    filter = &w.NewFilter(0.0f, 0.0f);
    enabledState = &w.NewState(initState ? 1.0f : 0.0f);
    InitializeForLoad(w);
    return *this;
}

// Needs position to be set, since the body and the light are placed from it. It leaves isIdle
// alone; that starts false, so no touch is accepted until an Update has found the timer finished.
void PalmReader::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    readerSprite = &w.Sprites("Objects/palm_scanner_reader");
    resetTimer.emplace(w.Clock(), holdSeconds);
    resetTimer->Reset();
    // The old body goes before bodyCenter is replaced below, because it was built with a raw
    // pointer to that point.
    interactiveBody.reset();
    bodyCenter = std::make_unique<Physics::PhysicalPoint>(position, 1.0f, 1.0f, 0.0f);
    interactiveBody = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), bodyCenter.get(),
                                                                         bodyRadius, 1.0f, false, 1.0f);
    interactiveBody->collisionFlags = CollisionMask::INTERACTIVE;
    interactiveBody->collideWith = CollisionMask::NONE;
    interactiveBody->grabImportance =
        static_cast<GrabPriority>(static_cast<int32_t>(GrabPriority::USEFUL) | static_cast<int32_t>(GrabPriority::EXCLUSIVE));
    interactiveBody->restitution = 0;
    interactiveBody->sponge = 0;
    interactiveBody->repel = 0;
    interactiveBody->userData = this;
    interactiveBody->Activate();
    readerLight.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        readerLight = lighting->CreateLight(position, 48, 32, lime, false, 0.2f, 6);
}

bool PalmReader::IsEnabled() const { return enabledState && enabledState->IsOn(); }

// isIdle falls with a touch and rises again in Update. The timer and the input are tested as well
// because a signal from the circuit restarts the timer without clearing isIdle.
bool PalmReader::get__Interactive_CanInteract()
{
    return isIdle && IsEnabled() && resetTimer->IsFinished() && filter->Input() <= onThreshold;
}

// The first match wins. No object, or one that ReadHand does not call human, gives ALIEN. A
// possessed human gives IMPERSONATION below impersonation level 2; from level 2 on it reads the
// same as a human who is not possessed.
PalmScannerResult PalmReader::Read(Engine::GameObject* interacting) const
{
    if (!interacting)
        return PalmScannerResult::ALIEN;
    const IMechanismWorld::Hand hand = world->ReadHand(*interacting);
    if (!hand.isHuman)
        return PalmScannerResult::ALIEN;
    if (hand.isPossessed && world->ImpersonationLevel() < 2)
        return PalmScannerResult::IMPERSONATION;
    return PalmScannerResult::ULTIMATE_IMPERSONATION;
}

// Asks again whether a touch is allowed, so a caller that did not ask first cannot overwrite a
// verdict still being held.
void PalmReader::_ImpersonationInteractive_OnImpersonationInteraction(GameObject* interacting, Vector2)
{
    if (!get__Interactive_CanInteract())
        return;
    filter->SetOutput(static_cast<float>(Read(interacting)));
    isIdle = false;
    resetTimer->Set();
}

void PalmReader::_Interactive_OnStartInteraction(MonsterNode* node, Physics::Body*)
{
    _ImpersonationInteractive_OnImpersonationInteraction(node, Vector2());
}

Physics::Body* PalmReader::_Interactive_OnContinueInteraction(MonsterNode*, Physics::Body*, Vector2, bool& forceRelease)
{
    forceRelease = false;
    return interactiveBody.get();
}

InteractionAnimationType PalmReader::get__ImpersonationInteractive_Animation() { return InteractionAnimationType::OPEN; }

const Engine::LocToken& PalmReader::get__ImpersonationInteractive_InteractionToken()
{
    return PlayerLocalization::INTERACTION_UNSPECIFIED();
}

void PalmReader::Update()
{
    const bool held = filter->Input() > onThreshold;
    // A live input restarts the timer on each Update, so the hold runs from the last one that saw
    // a signal: input ending at 10 s frees the reader at about 13 s. This precedes the finished
    // test so that a signal arriving as the timer runs out still keeps the output.
    if (held)
        resetTimer->Set();
    if (resetTimer->IsFinished()) {
        filter->SetOutput(0.0f);
        isIdle = true;
    }
    // Switches just the INTERACTIVE bit and keeps the other flags. held needs its own test because
    // a signal does not clear isIdle.
    if (isIdle && IsEnabled() && !held)
        interactiveBody->collisionFlags = interactiveBody->collisionFlags | CollisionMask::INTERACTIVE;
    else
        interactiveBody->collisionFlags = static_cast<CollisionMask>(static_cast<uint32_t>(interactiveBody->collisionFlags) &
                                                                     ~static_cast<uint32_t>(CollisionMask::INTERACTIVE));
}

void PalmReader::Draw()
{
    const bool waiting = resetTimer->IsFinished() && IsEnabled();
    // While waiting, the picture flips every 8 physics frames: frame 20 gives 20 >> 3 = 2, an even
    // number, so 0, and frame 24 gives 3, so 1. A busy or disabled reader shows 2, without its
    // light.
    shownFrame = waiting ? static_cast<int32_t>((world->CurrentPhysicsFrame() >> 3) & 1) : 2;
    if (readerSprite->Count() > 0)
        (*readerSprite)[shownFrame].Draw(position, Color::White());
    if (waiting && readerLight)
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*readerLight);
}

Scene::ObjectSystem* PalmReader::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new PalmReaderSystem(subtype);
}

Logic::CircuitNode* PalmReader::get_CircuitNode() { return filter; }

// ---------------------------------------------------------------- the record

void PalmReader::Describe(Reflection::TypeBuilder<PalmReader>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PalmReader", vorluneModule).Base<Engine::GameObject>();
}

void PalmReader::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(readerRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("filter", &Data::filter);
    type.Field("enabledState", &Data::enabledState);
    type.Field("resetTimer", &Data::resetTimer);
}

void PalmReader::Data::OnSave(Saves::DataInstances& instances, PalmReader& reader)
{
    position = reader.position;
    filter = instances.SaveRef(reader.filter);
    enabledState = instances.SaveRef(reader.enabledState);
    resetTimer.CopyFrom(*reader.resetTimer);
}

// Position and timer are checked before the reader is changed. The timer is copied last, because
// InitializeForLoad makes a new one with the default period and resets it. isIdle is not in the
// record; Update works it out from the timer.
void PalmReader::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, PalmReader& reader)
{
    for (const float v : {position.X, position.Y})
        MechanismRecords::CheckFinite(readerRecord, "position", v);
    if (!std::isfinite(resetTimer.p) || resetTimer.p < 0.0f)
        MechanismRecords::Corrupted(readerRecord, "resetTimer", "a timer of period " + std::to_string(resetTimer.p));
    reader.position = position;
    reader.filter = instances.Load<Logic::Nodes::Filter>(filter);
    reader.enabledState = instances.Load<Logic::Nodes::State>(enabledState);
    if (!reader.filter)
        MechanismRecords::Corrupted(readerRecord, "filter", "no filter node");
    if (!reader.enabledState)
        MechanismRecords::Corrupted(readerRecord, "enabledState", "no state node");
    reader.InitializeForLoad(RestoringWorld(instances, game, reader.ownedWorld, readerRecord));
    resetTimer.CopyTo(*reader.resetTimer);
}

// ---------------------------------------------------------------- the system

PalmReaderSystem::PalmReaderSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<PalmReader>(Scene::ObjectTypeOrder::PALM_READER, subtype)
{
    // These layers match the two passes the system overrides, Update and DrawBackground1.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
}

void PalmReaderSystem::Update()
{
    for (PalmReader* reader : entities)
        reader->Update();
}

void PalmReaderSystem::DrawBackground1(Graphics::BatchManager&)
{
    for (PalmReader* reader : entities)
        reader->Draw();
}

void PalmReaderSystem::Describe(Reflection::TypeBuilder<PalmReaderSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PalmReaderSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void PalmReaderSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PalmReaderSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<PalmReader> readerRegistration;
const Reflection::Registration<PalmReader::Data> readerDataRegistration;
const Reflection::Registration<PalmReaderSystem> systemRegistration;
const Reflection::Registration<PalmReaderSystem::Data> systemDataRegistration;

// Makes a reader from level data, refusing NaN or infinite coordinates before anything is built.
// ownedWorld is filled before Initialize, because the reader keeps a raw pointer to the world it
// is given.
const Scene::ObjectCreatorRegistration<Scene::PalmReaderArguments> creator(
    [](Engine::GameSystem* game, const Scene::PalmReaderArguments& a) {
        if (!game)
            throw Engine::EngineException("A palm reader needs a running game.");
        if (!std::isfinite(a.position.X) || !std::isfinite(a.position.Y))
            throw Scene::ObjectArgumentsException("its position must be numbers.");
        auto reader = Engine::MakeOwned<PalmReader>();
        reader->ownedWorld = MakeGameMechanismWorld(*game);
        reader->Initialize(*reader->ownedWorld, a.position, a.initState);
        return Engine::Owned<Engine::GameObject>(std::move(reader));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
