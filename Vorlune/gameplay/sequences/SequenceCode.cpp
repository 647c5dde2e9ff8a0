/*
 * Runs a level's sequence from creation to disposal: a host object owns one sequence, built in or
 * scripted, and forwards level load, updates and drawing to it. On a fresh level the host adopts
 * the sequence, which ties together world, owner, empty registries and timer, and then applies the
 * sequence's flags to the level and to a pending checkpoint. A restored host must already hold its
 * sequence and only gets its world bound again. Sequences look names up through the host, which
 * asks the level and throws when nothing matches. The object system passes each engine step on to
 * its list of hosts.
 */
#include "gameplay/sequences/SequenceCode.h"

#include "engine/errors/EngineException.h"
#include "engine/objects/Interface.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/sequences/ScriptedSequence.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"

#include <utility>

namespace Zividuz::Gameplay::Sequences {

using Framework::Vector2;

SequenceCode::SequenceCode() = default;
SequenceCode::~SequenceCode() = default;

Engine::Owned<Engine::GameObject> SequenceCode::Create(ISequenceWorld& world, const Scene::SequenceCodeArguments& arguments)
{
    auto code = Engine::MakeOwned<SequenceCode>();
    if (arguments.IsScripted())
        code->InitializeScripted(world, arguments.scriptFile);
    else
        code->Initialize(world, arguments.sequenceNumber);
    return Engine::Owned<Engine::GameObject>(std::move(code));
}

// The sequence is initialised while the parameter still holds it, so if that throws, the host
// keeps the sequence and world it had before.
void SequenceCode::Adopt(Engine::Owned<Sequence> made, ISequenceWorld& world)
{
    made->Initialize(world, *this);
    sequence = std::move(made);
    game = &world;
}

SequenceCode& SequenceCode::Initialize(ISequenceWorld& world, int32_t sequenceNumber)
{
    Adopt(SequenceKinds::Default().Make(sequenceNumber), world);
    // A built-in kind comes here after Adopt, so its registries and timer already exist, unlike a
    // script's. PostInitialize reads the flags afterwards and sees changes made here, but Adopt
    // has already used displayCells for the first cell setup.
    sequence->PreInitialize(world);
    PostInitialize();
    return *this;
}

SequenceCode& SequenceCode::InitializeScripted(ISequenceWorld& world, const std::string& scriptFile)
{
    // Held by its concrete type until the script is loaded, then handed over as a plain Sequence.
    // Adopt clears the registries, so names added while the script loads do not survive.
    auto scripted = Engine::MakeOwned<ScriptedSequence>();
    scripted->LoadScript(ScriptedSequence::ReadScript(world.Files(), scriptFile), scriptFile);
    // The script and its "create" run before the base initialisation.
    scripted->PreInitialize(world);
    Adopt(Engine::Owned<Sequence>(std::move(scripted)), world);
    PostInitialize();
    return *this;
}

// The restore must have filled in the sequence first. Its registries are left alone here, and
// PreInitialize runs again because a restored sequence needs its setup too.
void SequenceCode::InitializeForLoad(ISequenceWorld& world)
{
    if (!sequence)
        throw Engine::EngineException("The restored sequence-code object has no sequence.");
    game = &world;
    sequence->PreInitialize(world);
    PostInitialize();
}

void SequenceCode::PostInitialize()
{
    if (Scene::Level* level = game->Level())
        level->isSavedInOverworld = sequence->isSavedInOverworld;
    // A level being restored raises no request, otherwise loading a save would at once ask for
    // another one.
    if (!game->IsLoadingFromSave() && sequence->saveCheckpoint)
        saveAdhocCheckpoint = true;
}

void SequenceCode::PostLevelLoad()
{
    if (sequence)
        sequence->PostLevelLoad();
}

void SequenceCode::Update()
{
    if (!sequence)
        return;
    if (sequence->displayCells)
        if (ISequenceCells* cells = game->Cells()) {
            if (isFinished) {
                cells->AnimateCells(0.0f, 1.0f);
            } else {
                // Until the sequence is finished this runs on each update, followed by one of the
                // two calls below. At exactly 2.0 seconds SetAnimation(0.0f) still applies; at 2.1
                // FadeTo takes its place.
                cells->AnimateCells(1.0f, 0.2f);
                if (game->SecondsSinceStart() > 2.0)
                    cells->FadeTo(1.0f, 0.5f);
                else
                    cells->SetAnimation(0.0f);
            }
        }
    // Serves the request raised in PostInitialize. It comes before the sequence's own update, so
    // the save is asked for before this step changes anything.
    if (saveAdhocCheckpoint) {
        // Tried once: a refused save is not asked for again.
        saveAdhocCheckpoint = false;
        game->SaveCheckpoint();
    }
    sequence->Update();
}

void SequenceCode::Draw(Scene::ObjectSystem::BatchManager* batches)
{
    if (sequence)
        sequence->Draw(batches);
}

void SequenceCode::DrawUI(Scene::ObjectSystem::BatchManager* batches)
{
    if (sequence)
        sequence->DrawUI(batches);
}

// Finishing does not stop the sequence: Update keeps calling it, and the flag only switches the
// cell animation and the answer of IsFinished(). A host that has no world yet can be finished too.
void SequenceCode::Finish()
{
    isFinished = true;
    if (ISequenceCells* cells = game ? game->Cells() : nullptr)
        cells->RandomizeTargets(game->Random());
}

namespace {

// Covers both a host without a world and a world without a level, so the Require methods throw
// instead of following a null pointer.
Scene::Level& LevelOf(ISequenceWorld* world)
{
    Scene::Level* level = world ? world->Level() : nullptr;
    if (!level)
        throw Engine::EngineException("The sequence has no level to look names up in.");
    return *level;
}

} // namespace

Engine::GameObject* SequenceCode::RequireObject(const std::string& name) const
{
    Engine::GameObject* object = LevelOf(game).FindObject(name);
    if (!object)
        throw Engine::EngineException("Object not found: " + name);
    return object;
}

std::vector<Vector2> SequenceCode::RequirePolygon(const std::string& name) const
{
    std::vector<Vector2> polygon;
    if (!LevelOf(game).FindPolygon(name, polygon))
        throw Engine::EngineException("Polygon not found: " + name);
    return polygon;
}

Vector2 SequenceCode::RequireMarker(const std::string& name) const
{
    Vector2 marker;
    if (!LevelOf(game).FindMarker(name, marker))
        throw Engine::EngineException("Marker not found: " + name);
    return marker;
}

// For the names a, b, c the first pass only remembers a, the second links a's node to transform(b)
// and the third links b's own node to transform(c). Only the far end of a link is transformed, and
// its node is passed on without a null check, so the transform has to accept null. An empty list
// or a single name connects nothing, though a single name must still exist. If a later name fails,
// the links already made stay.
void SequenceCode::ConnectObjects(const NodeTransform& transform, std::span<const std::string> names) const
{
    Engine::GameObject* previous = nullptr;
    for (const std::string& name : names) {
        Engine::GameObject* current = RequireObject(name);
        if (previous) {
            if (!previous->Is(Engine::Interface::CIRCUIT_OBJECT) || !current->Is(Engine::Interface::CIRCUIT_OBJECT))
                throw Engine::EngineException("The sequence can't connect " + name + ": an object of the chain has no circuit node.");
            CircuitNode* from = previous->get_CircuitNode();
            if (!from)
                throw Engine::EngineException("The sequence can't connect " + name + ": the object before it has no node.");
            // A transform that gives no node is logged by the node and connects nothing.
            from->ConnectTo(transform(name, current->get_CircuitNode()), -1);
        }
        previous = current;
    }
}

Scene::ObjectSystem* SequenceCode::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new SequenceCodeSystem(subtype);
}

void SequenceCode::DisposeManaged()
{
    if (sequence)
        sequence->Dispose();
}

// Sequence

SequenceCode::Sequence& SequenceCode::Sequence::Initialize(ISequenceWorld& world, SequenceCode& owner)
{
    game = &world;
    seq = &owner;
    objects.clear();
    markers.clear();
    polygons.clear();
    // Creating the timer is what makes IsInitialized() true.
    timer.emplace(world.Clock(), 0.0f);
    isLoadingFromSave = false;
    if (displayCells)
        if (ISequenceCells* cells = world.Cells()) {
            cells->SetLevel(1.0f);
            cells->FadeTo(0.0f, 0.2f);
            cells->RandomizeCells(world.Random());
        }
    return *this;
}

// Unlike Initialize, this keeps the registries, because on a restored level they are the only
// source for name lookups. It leaves seq alone as well, so the owner must have been set by the
// restore.
void SequenceCode::Sequence::InitializeForLoad(ISequenceWorld& world)
{
    game = &world;
    timer.emplace(world.Clock(), 0.0f);
    isLoadingFromSave = true;
    if (displayCells)
        if (ISequenceCells* cells = world.Cells())
            cells->RandomizeCells(world.Random());
}

// GetObject with the name door gives: not initialised yet: GetObject "door" can only be used from
// postLevelLoad on. Timer() passes an empty name, which drops the quoted part.
void SequenceCode::Sequence::RequireInitialized(const char* operation, const std::string& name) const
{
    // A script's chunk and "create" run before the registries, the timer and game exist.
    if (!IsInitialized() || !game || !seq)
        throw Engine::EngineException(std::string("The sequence is not initialised yet: ") + operation +
                                      (name.empty() ? "" : " \"" + name + "\"") + " can only be used from postLevelLoad on.");
}

// On a fresh level the name is registered first and then read back, so asking for the same name
// twice throws as a duplicate; callers keep the result of the first call. While loading from a
// save the level is not searched, and a name missing from the registry throws.
Engine::GameObject* SequenceCode::Sequence::GetObject(const std::string& name)
{
    RequireInitialized("GetObject", name);
    if (!game->IsLoadingFromSave())
        AddObject(name, seq->RequireObject(name));
    const auto found = objects.find(name);
    // An entry may exist and still hold null, which counts as not found.
    if (found == objects.end() || !found->second)
        throw Engine::EngineException(name + ": object not found");
    return found->second;
}

Vector2 SequenceCode::Sequence::GetMarker(const std::string& name)
{
    RequireInitialized("GetMarker", name);
    if (!game->IsLoadingFromSave())
        AddMarker(name, seq->RequireMarker(name));
    const auto found = markers.find(name);
    if (found == markers.end())
        throw Engine::EngineException(name + ": marker not found");
    return found->second;
}

// Follows the same once-only rule as GetObject. The points are returned as a copy, so a caller can
// change them without altering the registry.
std::vector<Vector2> SequenceCode::Sequence::GetPolygon(const std::string& name)
{
    RequireInitialized("GetPolygon", name);
    if (!game->IsLoadingFromSave())
        AddPolygon(name, seq->RequirePolygon(name));
    const auto found = polygons.find(name);
    if (found == polygons.end())
        throw Engine::EngineException(name + ": polygon not found");
    return found->second;
}

namespace {

[[noreturn]] void ThrowDuplicate(const std::string& name, const char* what)
{
    throw Engine::EngineException("The sequence already has the " + std::string(what) + " " + name + ".");
}

} // namespace

// When the name is taken, emplace leaves the existing entry as it is, so the first registration
// survives the exception. The marker and polygon versions work alike.
void SequenceCode::Sequence::AddObject(const std::string& name, Engine::GameObject* object)
{
    if (!objects.emplace(name, object).second)
        ThrowDuplicate(name, "object");
}

void SequenceCode::Sequence::AddMarker(const std::string& name, Vector2 point)
{
    if (!markers.emplace(name, point).second)
        ThrowDuplicate(name, "marker");
}

void SequenceCode::Sequence::AddPolygon(const std::string& name, std::vector<Vector2> points)
{
    if (!polygons.emplace(name, std::move(points)).second)
        ThrowDuplicate(name, "polygon");
}

Engine::TimeTracker& SequenceCode::Sequence::Timer()
{
    RequireInitialized("timer", {});
    return *timer;
}

// DummyFollowable

SequenceCode::DummyFollowable::DummyFollowable() : DummyFollowable(Vector2(0, 0)) {}

SequenceCode::DummyFollowable::DummyFollowable(Vector2 position)
    : Engine::GameObject(Engine::Interface::FOLLOWABLE), position(position)
{
}

// A box of 8 by 8 units centred on the point: position (100, 50) gives (96, 46) to (104, 54).
Engine::AABB SequenceCode::DummyFollowable::get__Followable_AABB()
{
    return Engine::AABB(position.X - 4, position.Y - 4, position.X + 4, position.Y + 4);
}

// The interpolation argument is ignored, since there is no earlier position to blend from. This
// matches the zero velocity below.
Vector2 SequenceCode::DummyFollowable::_Followable_Position(float) { return position; }
Vector2 SequenceCode::DummyFollowable::_Followable_JammerPosition(float) { return position; }
Vector2 SequenceCode::DummyFollowable::get__Followable_ChamberPosition() { return position; }
Vector2 SequenceCode::DummyFollowable::get__Followable_Velocity() { return Vector2(0, 0); }

// SequenceCodeSystem

SequenceCodeSystem::SequenceCodeSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<SequenceCode>(Scene::ObjectTypeOrder::SEQUENCE_CODE, subtype)
{
    // One layer for each pass the system overrides: update, second foreground and UI. All three
    // share the same order value.
    SetLayer(Scene::ObjectLayers::UPDATE, passOrder);
    SetLayer(Scene::ObjectLayers::FG2, passOrder);
    SetLayer(Scene::ObjectLayers::UI, passOrder);
}

void SequenceCodeSystem::Update()
{
    // Add must not be called on this system from inside the loop: push_back may reallocate the
    // vector and invalidate the iteration. The loops below have the same limit.
    for (SequenceCode* code : entities)
        code->Update();
}

void SequenceCodeSystem::DrawForeground2(BatchManager& batches)
{
    for (SequenceCode* code : entities)
        code->Draw(&batches);
}

void SequenceCodeSystem::DrawUI(BatchManager& batches)
{
    for (SequenceCode* code : entities)
        code->DrawUI(&batches);
}

void SequenceCodeSystem::PostLevelLoad()
{
    for (SequenceCode* code : entities)
        code->PostLevelLoad();
}

void SequenceCodeSystem::DisposeManaged()
{
    for (SequenceCode* code : entities)
        code->Dispose();
}

// SequenceKinds

SequenceKinds& SequenceKinds::Default()
{
    // Built on first use, so kinds can be set from other files' static initialisers whatever order
    // those run in.
    static SequenceKinds kinds;
    return kinds;
}

// An unregistered number and a maker that returns null end in the same exception, so callers never
// receive a null sequence.
Engine::Owned<SequenceCode::Sequence> SequenceKinds::Make(int32_t number) const
{
    const auto found = makers.find(number);
    Engine::Owned<SequenceCode::Sequence> made = found != makers.end() ? found->second() : nullptr;
    if (!made)
        throw Scene::LevelException("Unknown sequence number: " + std::to_string(number));
    return made;
}

} // namespace Zividuz::Gameplay::Sequences
