/*
 * Runs the console that scans a verdict and then rejects or accepts it. Update reads the filter's
 * input, starts the timer on a new verdict and, when it runs out, either plays the rejection sound
 * or sets the filter's output to 1. Draw chooses pictures and light colour from the timer and the
 * last result, so it shows whatever state Update left. Initialize makes the three nodes and
 * InitializeForLoad fetches timer, sprites, sounds and light; a restore uses the second alone,
 * with nodes from the record.
 */
#include "gameplay/objects/mechanisms/PalmScanner.h"

#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "NumericCast.h"
#include "VorluneModule.h"

#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr const char* scannerRecord = "Zividuz.Gameplay.Objects.PalmScanner+Data";
constexpr float onThreshold = 0.02f;
constexpr Color green{0, 255, 0, 255};
// Kept as an integer to compare with result, which holds the signal's whole number and may match
// no verdict.
constexpr int32_t accepted = static_cast<int32_t>(PalmScannerResult::ULTIMATE_IMPERSONATION);

} // namespace

PalmScanner::PalmScanner() : GameObject(capabilities) {}

PalmScanner::~PalmScanner() = default;

PalmScanner& PalmScanner::Initialize(IMechanismWorld& w, Vector2 at, bool initState)
{
    position = at;
    filter = &w.NewFilter(0.0f, 0.0f);
    enabledState = &w.NewState(initState ? 1.0f : 0.0f);
    processingState = &w.NewState(0.0f);
    result = static_cast<int32_t>(PalmScannerResult::ALIEN);
    InitializeForLoad(w);
    return *this;
}

// position must be set first, for the light. isProcessing and result are left alone here, so the
// values a restore has just written survive.
void PalmScanner::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    processingTimer.emplace(w.Clock(), processingSeconds);
    processingTimer->Reset();
    mainframeSprite = w.Sprites("Objects/palm_scanner").LastSprite();
    // Draw uses this sprite without a check, so it is required. The three collections may be
    // empty, which Draw tests.
    if (!mainframeSprite)
        throw Engine::EngineException("A palm scanner needs the sprite \"Objects/palm_scanner\".");
    resultSprites = &w.Sprites("Objects/palm_scanner_results");
    idleSprites = &w.Sprites("Objects/palm_scanner_idle");
    processingSprites = &w.Sprites("Objects/palm_scanner_processing");
    light.reset();
    if (Scene::Lighting* lighting = w.Lighting())
        light = lighting->CreateLight(position, 120, 32, Color::Red(), false, 0.3f, 6);
    negativeResultSound = w.FindSoundDescription("sounds/palm_scanner/negative");
    positiveResultSound = w.FindSoundDescription("sounds/palm_scanner/positive");
    processingSound = w.FindSoundDescription("sounds/palm_scanner/processing");
}

bool PalmScanner::IsEnabled() const { return enabledState && enabledState->IsOn(); }

void PalmScanner::Play(Sounds::SoundDescription* sound) { world->PlayOneShot(position, 1.0f, sound); }

void PalmScanner::Update()
{
    // Publishes the state the previous Update left, so the node drops to 0 one Update after a scan
    // ends. A start is written at once further down.
    processingState->SetState(isProcessing ? 1.0f : 0.0f);
    if (!IsEnabled()) {
        // Switching off ends a scan with no result sound. result is kept, so a scanner that had
        // accepted a hand is still in that state when switched on again.
        if (isProcessing) {
            processingTimer->Finish();
            isProcessing = false;
        }
        return;
    }
    // Once accepted, the input is no longer read, so nothing here can change result. The output
    // stays 0 while the timer runs and becomes 1 when it finishes.
    if (result == accepted) {
        isProcessing = true;
        const float before = filter->Output();
        filter->SetOutput(processingTimer->IsFinished() ? 1.0f : 0.0f);
        // Comparing the output before and after plays the sound on the change to 1 and not on each
        // later Update.
        if (before != 1.0f && filter->Output() == 1.0f)
            Play(positiveResultSound);
        return;
    }
    const int32_t read = Framework::SaturatingCast<int32_t>(filter->Input());
    // A scan starts on a change to a non-zero number. Take 1 as a verdict that is not accepted and
    // result as 0: inputs 1, 1, 0, 1 start a scan at the first 1 and again at the last. The repeat
    // is ignored, and the 0 starts nothing but is stored, which makes the next 1 new.
    if (read != result && read != 0) {
        processingTimer->Set();
        isProcessing = true;
        processingState->SetState(1.0f);
        Play(processingSound);
    }
    result = read;
    // A signal that falls back to 0 does not stop a scan, so the rejection can come with result
    // already 0. An accepted result is left to the branch above.
    if (processingTimer->IsFinished() && isProcessing && result != accepted) {
        isProcessing = false;
        Play(negativeResultSound);
    }
}

void PalmScanner::Draw()
{
    mainframeSprite->Draw(position, Color::White());
    if (!IsEnabled())
        return;
    const uint64_t f = world->CurrentPhysicsFrame();
    Graphics::SpriteCollection* shown = nullptr;
    uint64_t frame = 0;
    // The timer is asked and not isProcessing, which stays true after an acceptance and would keep
    // this animation running for good.
    if (!processingTimer->IsFinished()) {
        shown = processingSprites;
        frame = f;
        if (light)
            light->color = green;
    } else if (result == 0) {
        shown = idleSprites;
        // One step per 16 physics frames: frame 40 gives 40 >> 4 = 2.
        frame = f >> 4;
        if (light)
            light->color = green;
    } else {
        shown = resultSprites;
        // Results count from 1 and pictures from 0: result 1 shows picture 0 with a red light, 2
        // shows 1 with orange, 3 shows 2 with green. Other results leave the light's colour as it
        // was.
        frame = static_cast<uint64_t>(static_cast<uint32_t>(result - 1));
        if (light && result >= 1 && result <= 3)
            light->color = result == 1 ? Color::Red() : result == 2 ? orange : green;
    }
    if (shown && shown->Count() > 0)
        (*shown)[frame].Draw(position, Color::White());
    if (light)
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*light);
}

Scene::ObjectSystem* PalmScanner::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new PalmScannerSystem(subtype);
}

Logic::CircuitNode* PalmScanner::get_CircuitNode() { return filter; }

// ---------------------------------------------------------------- the record

void PalmScanner::Describe(Reflection::TypeBuilder<PalmScanner>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PalmScanner", vorluneModule).Base<Engine::GameObject>();
}

void PalmScanner::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(scannerRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("processingState", &Data::processingState);
    type.Field("enabledState", &Data::enabledState);
    type.Field("filter", &Data::filter);
    type.Field("isProcessing", &Data::isProcessing);
    type.Field("result", &Data::result);
    type.Field("processingTimer", &Data::processingTimer);
}

void PalmScanner::Data::OnSave(Saves::DataInstances& instances, PalmScanner& scanner)
{
    position = scanner.position;
    processingState = instances.SaveRef(scanner.processingState);
    enabledState = instances.SaveRef(scanner.enabledState);
    filter = instances.SaveRef(scanner.filter);
    isProcessing = scanner.isProcessing;
    result = scanner.result;
    processingTimer.CopyFrom(*scanner.processingTimer);
}

// isProcessing and result come back with the timer, so a scan saved half-way goes on from where it
// was. The timer is copied after InitializeForLoad, which would otherwise replace it with a fresh
// one.
void PalmScanner::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, PalmScanner& scanner)
{
    for (const float v : {position.X, position.Y})
        MechanismRecords::CheckFinite(scannerRecord, "position", v);
    if (!std::isfinite(processingTimer.p) || processingTimer.p < 0.0f)
        MechanismRecords::Corrupted(scannerRecord, "processingTimer",
                                    "a timer of period " + std::to_string(processingTimer.p));
    scanner.position = position;
    scanner.processingState = instances.Load<Logic::Nodes::State>(processingState);
    scanner.enabledState = instances.Load<Logic::Nodes::State>(enabledState);
    scanner.filter = instances.Load<Logic::Nodes::Filter>(filter);
    if (!scanner.processingState)
        MechanismRecords::Corrupted(scannerRecord, "processingState", "no state node");
    if (!scanner.enabledState)
        MechanismRecords::Corrupted(scannerRecord, "enabledState", "no state node");
    if (!scanner.filter)
        MechanismRecords::Corrupted(scannerRecord, "filter", "no filter node");
    scanner.isProcessing = isProcessing;
    scanner.result = result;
    scanner.InitializeForLoad(RestoringWorld(instances, game, scanner.ownedWorld, scannerRecord));
    processingTimer.CopyTo(*scanner.processingTimer);
}

// ---------------------------------------------------------------- the system

PalmScannerSystem::PalmScannerSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<PalmScanner>(Scene::ObjectTypeOrder::PALM_SCANNER, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
}

void PalmScannerSystem::Update()
{
    for (PalmScanner* scanner : entities)
        scanner->Update();
}

void PalmScannerSystem::DrawBackground1(Graphics::BatchManager&)
{
    for (PalmScanner* scanner : entities)
        scanner->Draw();
}

void PalmScannerSystem::Describe(Reflection::TypeBuilder<PalmScannerSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PalmScannerSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void PalmScannerSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    // Keep this name the same as RecordName() in the header, which the load errors use.
    type.Name("Zividuz.Gameplay.Objects.PalmScannerSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<PalmScanner> scannerRegistration;
const Reflection::Registration<PalmScanner::Data> scannerDataRegistration;
const Reflection::Registration<PalmScannerSystem> systemRegistration;
const Reflection::Registration<PalmScannerSystem::Data> systemDataRegistration;

// The scanner owns its world through ownedWorld, set before Initialize takes a reference to it. A
// missing game or a position that is not finite is refused before the scanner is made.
const Scene::ObjectCreatorRegistration<Scene::PalmScannerArguments> creator(
    [](Engine::GameSystem* game, const Scene::PalmScannerArguments& a) {
        if (!game)
            throw Engine::EngineException("A palm scanner needs a running game.");
        if (!std::isfinite(a.position.X) || !std::isfinite(a.position.Y))
            throw Scene::ObjectArgumentsException("its position must be numbers.");
        auto scanner = Engine::MakeOwned<PalmScanner>();
        scanner->ownedWorld = MakeGameMechanismWorld(*game);
        scanner->Initialize(*scanner->ownedWorld, a.position, a.initState);
        return Engine::Owned<Engine::GameObject>(std::move(scanner));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
