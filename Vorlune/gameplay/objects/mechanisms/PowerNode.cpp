/*
 * Runs a battery behind a breakable cover: it charges while its circuit input is on, then raises
 * its output, and a creature that grabs the full plug drains it and gets its skill charge filled.
 * Update is the state machine, going from discharge through a short delay and recharging to the
 * rise of the output, with batteryCharge, the filter's output, isDraining and the timers as its
 * state. Breaking the cover activates the plug body, which until then is not in play.
 * InitializeCore builds whatever is not saved, for new and restored nodes alike, so a load has to
 * copy its saved timers in afterwards. Draw reads that state and moves only the door sweep and the
 * lights.
 */
#include "gameplay/objects/mechanisms/PowerNode.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/props/ObstacleConfig.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "scene/objects/ObjectSystemContainer.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::GrabPriority;

constexpr const char* nodeRecord = "Zividuz.Gameplay.Objects.PowerNode+Data";

// Adds the EXCLUSIVE bit while keeping the base priority; the detour through integers is needed to
// combine the two enum values.
GrabPriority Exclusive(GrabPriority priority)
{
    return static_cast<GrabPriority>(static_cast<int32_t>(priority) | static_cast<int32_t>(GrabPriority::EXCLUSIVE));
}

// Gives null when there is no such sprite; InitializeCore allows for that where it needs a
// sprite's size.
const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name) { return w.Sprites(name).LastSprite(); }

} // namespace

const Sounds::SoundPath PowerNode::chargeParam{"battery_charge"};

PowerNode::PowerNode() : GameObject(capabilities), coverConfig(std::make_shared<ObstacleConfig>())
{
    // The plain cover's look. Initialize overwrites it for a reinforced node.
    coverConfig->spriteNormal = "Objects/power_node_cover";
    coverConfig->spriteDamaged = "Objects/power_node_cover_damaged";
    coverConfig->spriteDemolished = "Objects/power_node_cover_demolished";
    coverConfig->marginSizeX = 0;
}

PowerNode::~PowerNode()
{
    // The cover's event holds a callback that captures this node, so it has to be removed in case
    // the cover lives longer.
    Unhook();
    if (chargeSource)
        chargeSource->ReleaseNow();
}

PowerNode& PowerNode::Initialize(IMechanismWorld& w, Scene::Chamber* inChamber, Vector2 at, float initInput,
                                 float initOutput, float speed, bool isReinforced)
{
    chamber = inChamber;
    position = at;
    chargingSpeed = speed;
    // Done before the obstacle is initialized, since the obstacle is handed this config.
    if (isReinforced) {
        coverConfig->marginSizeX = 8;
        coverConfig->marginIsInward = false;
        coverConfig->spriteNormal = "Objects/power_node_cover_reinforced";
        coverConfig->spriteDamaged = "Objects/power_node_cover_reinforced_damaged";
        coverConfig->spriteDemolished = "Objects/power_node_cover_reinforced_demolished";
    }
    // ownedCover holds the new obstacle, while the rest of the code goes through the plain cover
    // pointer. A restored node gets only the latter, from its saved reference.
    ownedCover = Engine::MakeOwned<Obstacle>();
    ownedCover->Initialize(w.ObstacleWorld(), position - Vector2(16, 16), coverSize, coverSize, isReinforced ? 2 : 1,
                           coverConfig, false);
    cover = ownedCover.get();
    if (chamber)
        chamber->AddObject(*cover, Scene::ObjectSystemContainer::sortedInsertion, 0);
    // Needs the cover in place, because it subscribes to the cover's destruction. It does not
    // touch the battery, which can therefore be made afterwards.
    InitializeCore(w);
    battery = &w.NewFilter(initInput, initOutput);
    // The charge starts level with the output: a node made with output 1 is full from the start,
    // one made with 0 has to charge first.
    batteryCharge = initOutput;
    return *this;
}

void PowerNode::InitializeForLoad(IMechanismWorld& w)
{
    InitializeCore(w);
    // Exposure follows the restored cover: its destruction is not played again.
    if (cover && (cover->IsTornOff() || cover->IsPermanentlyDestroyed()))
        isExposed = true;
    // Also covers a node saved after its cover had gone. The plug body is newly built and inactive
    // at this point, so it is activated here, and the cover's event is of no more interest.
    if (isExposed) {
        plugBody->Activate();
        Unhook();
    }
}

// May run more than once, so each hook, body, light and sound source from an earlier run is let go
// before its replacement is made.
void PowerNode::InitializeCore(IMechanismWorld& w)
{
    world = &w;
    chargeSound = w.FindSoundDescription("sounds/power_node/pn_charging");
    electricShockSound = w.FindSoundDescription("sounds/power_node/electric_shock");
    powerNode = Frame(w, "Objects/power_node");
    chargingBar = Frame(w, "Objects/power_node_charging_bar");
    fullyChargedBar = Frame(w, "Objects/power_node_fully_charged");
    lightSprite = Frame(w, "Objects/power_node_light");
    leftDoor = Frame(w, "Objects/power_node_door_left");
    rightDoor = Frame(w, "Objects/power_node_door_right");
    const Graphics::Sprite* rect = Frame(w, "Objects/power_node_rect");
    innerRect = rect ? Engine::FloatRect(0, 0, rect->Width(), rect->Height()) : Engine::FloatRect();

    // Without this a second run would leave two callbacks on the same cover, or one on a cover no
    // longer used.
    Unhook();
    if (cover) {
        destroyToken = cover->OnDestroy.Add([this] { Cover_OnDestroy(); });
        hooked = true;
        // Kept as a handle beside the raw pointer, so that Unhook can find out whether the cover
        // still exists before it touches the event.
        hookedCover = Engine::Handle<>(cover);
    }

    // The old body leaves the simulation and is destroyed before its point is replaced, because it
    // was built on that point.
    if (plugBody)
        plugBody->RemoveReferences();
    plugBody.reset();
    plugPoint = std::make_unique<Physics::PhysicalPoint>(Plug(), Vector2(), 1.0f, 1.0f, 0.0f);
    plugBody = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), plugPoint.get(), 16.0f, 1.0f,
                                                                 false, 1.0f);
    plugBody->collisionFlags = Physics::CollisionMask::INTERACTIVE;
    // The plug collides with nothing; it is there to be grabbed. It is deliberately not activated
    // here, since that waits until the cover is gone.
    plugBody->collideWith = Physics::CollisionMask::NONE;
    plugBody->grabImportance = Exclusive(GrabPriority::USEFUL);
    plugBody->userData = this;

    // The box is the sprite plus 32 on each side: a 48 by 64 sprite gives half sizes of 56 and 64.
    // Without a sprite it reaches 32 each way.
    const Vector2 half = powerNode ? Vector2(powerNode->Width() + 64, powerNode->Height() + 64) * 0.5f : Vector2(32, 32);
    aabb = Engine::AABB(position.X - half.X, position.Y - half.Y, position.X + half.X, position.Y + half.Y);

    const Engine::IEngineTime& clock = w.Clock();
    // The timers need the world's clock, so they are made here and not in the constructor. Making
    // them anew discards their old state, which is why a load fills them in later.
    dischargeTime.emplace(clock, dischargeSeconds);
    sparkTime.emplace(clock, sparkSeconds);
    drainDelayTime.emplace(clock, drainDelaySeconds);

    // Cleared even when the world has no lighting, so that the tests in Draw find them empty and
    // not left over from an earlier run.
    sparkLight.reset();
    progressLight.reset();
    for (auto& light : batteryLights)
        light.reset();
    if (Scene::Lighting* lighting = w.Lighting()) {
        constexpr int32_t vertices = Scene::Lighting::Light::maxInitialVertices;
        sparkLight.emplace(lighting->CreateLight(position, 250, 16, sparkColor, false, 1.2f, vertices));
        progressLight.emplace(
            lighting->CreateLight(position, 256, 16, Color::White(), true, progressLightIntensity, vertices));
        progressLight->UpdateMesh();
        // Moves each light by half a lamp from the point where Draw puts the lamp sprite: a 16 by
        // 16 lamp shifts it by 8 and 8.
        const Vector2 lamp = lightSprite ? Vector2(lightSprite->Width(), lightSprite->Height()) * 0.5f : Vector2();
        for (std::size_t i = 0; i < batteryLights.size(); ++i) {
            batteryLights[i].emplace(
                lighting->CreateLight(position + lightsOffsets[i] + lamp, 32, 16, chargedColor, false, 1.0f, vertices));
            batteryLights[i]->UpdateMesh();
        }
        sparkLight->UpdateMesh();
    }

    // Starts at 0, the open end, where Draw leaves the doors out altogether.
    doorAnimation.emplace(clock, 0.0f, 0.5f);
    if (chargeSource)
        chargeSource->ReleaseNow();
    chargeSource.reset();
    // -1 stands for no parameter; Update tests for it before it sets the charge on the sound.
    chargeParamIndex = -1;
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        chargeSource = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
}

// Can be called whether or not a hook exists, which lets the destructor, disposal, exposure and
// re-initialization all use it without asking.
void PowerNode::Unhook()
{
    if (hooked)
        if (auto* hookedTo = static_cast<Obstacle*>(hookedCover.Value()))
            hookedTo->OnDestroy.Remove(destroyToken);
    hooked = false;
    hookedCover = Engine::Handle<>();
}

void PowerNode::Cover_OnDestroy() { SetExposed(); }

// Reached from inside the cover's own destruction event, so that event has to allow a handler to
// be removed while it is being called.
void PowerNode::SetExposed()
{
    plugBody->Activate();
    Unhook();
    isExposed = true;
}

// A dead creature counts as none. If it dies in the middle of a discharge, Update drops out of the
// first stage and finishes the drain without it.
Zividuz* PowerNode::ChargingMonster() const
{
    Zividuz* creature = chargingMonster.Value();
    return creature && !creature->IsDead() ? creature : nullptr;
}

void PowerNode::_Interactive_OnStartInteraction(MonsterNode* node, Physics::Body*)
{
    // Only a battery at full output can be drained, and only by one creature at a time. The exact
    // comparison works because Update clamps the output with min, so it lands on 1.
    if (ChargingMonster() || battery->Output() != 1.0f)
        return;
    Zividuz* creature = node ? node->parent : nullptr;
    if (!creature)
        return;
    isDraining = true;
    dischargeTime->Set();
    sparkTime->Set();
    chargingMonster = Engine::Handle<Zividuz>(creature);
    // Filled to the maximum at the moment of the grab; the discharge that follows does not feed it
    // step by step.
    if (MonsterSkillState* skills = creature->SkillLevels())
        skills->charge = skills->MaxCharge();
}

Physics::Body* PowerNode::_Interactive_OnContinueInteraction(MonsterNode*, Physics::Body*, Vector2, bool& forceRelease)
{
    // The grab lasts as long as the discharge timer and is then let go from the node's side. The
    // answer is the plug, whatever body was passed in.
    forceRelease = dischargeTime->IsFinished();
    return plugBody.get();
}

void PowerNode::Update()
{
    if (chargeSource) {
        chargeSource->Update(Plug());
        if (chargeSource->IsPlaying() && chargeParamIndex != -1)
            chargeSource->SetParameter(chargeParamIndex, batteryCharge);
    }
    // Lowered on each step and raised again only by the last line of this method, so every early
    // return below leaves the plug not grabbable.
    plugBody->grabImportance = Exclusive(GrabPriority::CANT_GRAB);

    // First stage: a living creature is attached and the discharge timer is still running.
    if (Zividuz* creature = ChargingMonster(); creature && !dischargeTime->IsFinished()) {
        const uint64_t frame = world->CurrentPhysicsFrame();
        // Two periods that share no factor make the sparks look irregular: they fall on frames 17,
        // 23, 34, 46, 51 and so on. Frame 391, divisible by both, still gives a single spark.
        if (frame % 23 == 0 || frame % 17 == 0) {
            Sounds::SoundSystem* sounds = world->SoundSystem();
            if (sounds && electricShockSound)
                sounds->PlayOneShot(Plug(), 1.0f, electricShockSound);
            const Vector2 target = creature->CurrentPosition();
            world->SpawnDischarge(Plug(), target, Engine::VorluneVector2Extensions::SafeNormalize(target - Plug()),
                                  Vector2(), 60, 1.0f, 1.0f, 0);
            sparkTime->Set();
        }
        // Charge and output fall together: at a progress of 0.25 both stand at 0.75.
        batteryCharge = 1.0f - dischargeTime->Progress();
        battery->SetOutput(batteryCharge);
        // Restarted on each step of the discharge, so the delay counts from its last step and not
        // from the grab.
        drainDelayTime->Set();
        return;
    }

    // Second stage, entered when the timer has run out or the creature has died or gone. Until the
    // delay is over the charge and output stay where the discharge left them.
    if (isDraining) {
        if (!drainDelayTime->IsFinished())
            return;
        Sounds::SoundSystem* sounds = world->SoundSystem();
        if (sounds && chargeSound)
            sounds->PlayOneShot(Plug(), 1.0f, chargeSound);
        if (chargeSource) {
            chargeSource->PlaySound(chargeSound, Plug(), Vector2());
            // Looked up again whenever the sound is started, since InitializeCore resets it; the
            // result may be -1.
            chargeParamIndex = chargeSource->GetParameterIndex(chargeParam);
            if (chargeParamIndex != -1)
                chargeSource->SetParameter(chargeParamIndex, 0.0f);
        }
        // Shuts the doors over the emptied bar. They are sent back to 0 once the charge is full.
        doorAnimation->target = 1.0f;
        batteryCharge = 0.0f;
        battery->SetOutput(0.0f);
        // Ends the drain, so the next step can charge again. Dropping the creature's handle lets a
        // later grab be accepted.
        isDraining = false;
        chargingMonster = Engine::Handle<Zividuz>();
        return;
    }

    // Without input the node holds its charge and output as they are. A full one cannot be grabbed
    // then either, because this return comes before the priority is raised.
    if (!battery->IsInputOn())
        return;
    if (batteryCharge < 1.0f) {
        // The speed is charge per second at 60 steps a second: 0.5 adds 1/120 a step and fills the
        // battery in about two seconds. The min makes it end on exactly 1, which the equality
        // tests here and in Draw depend on.
        batteryCharge = std::min(1.0f, batteryCharge + chargingSpeed / 60.0f);
        return;
    }
    doorAnimation->target = 0.0f;
    // The output rises only after the charge is full and takes about 60 steps from 0 to 1, while
    // the doors open.
    battery->SetOutput(std::min(1.0f, battery->Output() + 1.0f / 60.0f));
    if (battery->Output() == 1.0f)
        plugBody->grabImportance = Exclusive(GrabPriority::VERY_DANGEROUS);
}

// Turns the door sweep into a distance: 1 is shut and gives 0, 0 is open and gives 32, with the
// smoothing easing both ends.
float PowerNode::DoorOffset(float door) { return (1.0f - Engine::EngineMath::Smooth01(door)) * 32.0f; }

// Brightness during the rise of the output at full charge; at other times it is 1.
float PowerNode::FlashFactor(float charge, float output)
{
    if (charge != 1.0f || !(output < 1.0f))
        return 1.0f;
    // Climbs from 0 to 2 and sinks back to 1: output 0.25 gives 1, 0.5 gives 2, 0.75 gives 1.5.
    // The halves meet at 2, and the second ends at 1, so there is no jump when the rise is over.
    return output < 0.5f ? 4.0f * output : 3.0f - 2.0f * output;
}

void PowerNode::Draw()
{
    // Done before the visibility test, so the doors go on moving while the node is off screen.
    doorAnimation->ProcessLinear();
    const Engine::AABB view = world->CameraBounds();
    // As wide as the spark light's 250 range in InitializeCore, because that light can reach into
    // view while the node itself is outside it.
    const Engine::AABB sparkBox(position.X - 250, position.Y - 250, position.X + 250, position.Y + 250);
    if (!sparkBox.Overlaps(view) && !aabb.Overlaps(view))
        return;
    powerNode->Draw(position, Color::White());
    // Fades the light in over the first tenth of the charge: 0.05 gives half the intensity, and
    // from 0.1 on it is full.
    float progressIntensity = std::min(1.0f, batteryCharge * 10.0f) * progressLightIntensity;
    const float flash = FlashFactor(batteryCharge, battery->Output());
    // While draining no lamp is drawn, and the progress light keeps the last colour it was given.
    if (!isDraining) {
        const Color color =
            (batteryCharge == 1.0f ? chargedColor : Color::Lerp(drainedColor, almostChargedColor, batteryCharge)) *
            flash;
        progressIntensity *= flash;
        if (progressLight)
            progressLight->color = color;
        // Rounds up, so a lamp comes on as soon as its quarter begins: 0 lights none, 0.01 one,
        // 0.5 two, 0.51 three and 1 all four. The clamp keeps the count within 0 to 4 for the
        // loop.
        const auto lit = static_cast<std::size_t>(std::clamp(std::ceil(batteryCharge * 4.0f), 0.0f, 4.0f));
        for (std::size_t i = 0; i < lit; ++i) {
            if (batteryLights[i]) {
                batteryLights[i]->color = color;
                batteryLights[i]->intensity = 0.5f;
            }
            lightSprite->Draw(position + lightsOffsets[i], color);
        }
    }
    if (progressLight)
        progressLight->intensity = progressIntensity;

    if (batteryCharge == 1.0f) {
        fullyChargedBar->Draw(position, Color::White() * flash);
    } else {
        const Vector2 size(chargingBar->Width(), chargingBar->Height());
        const Vector2 pivot = chargingBar->FractionPivot();
        // The clip has to start at the sprite's edge, so the pivot is taken off the position. A
        // bar 100 wide with a pivot of 0.5 at X 300 starts at 250, and a charge of 0.3 shows it
        // from 250 to 280.
        const Vector2 corner(position.X - pivot.X * size.X, position.Y - pivot.Y * size.Y);
        chargingBar->DrawClipped(position, Color::White(),
                                 Engine::FloatRect(corner.X, corner.Y, size.X * std::max(0.0f, batteryCharge), size.Y),
                                 false);
    }

    if (doorAnimation->current > 0.0f) {
        const float offset = DoorOffset(doorAnimation->current);
        const Engine::FloatRect opening(position.X - innerRect.size.X * 0.5f, position.Y - innerRect.size.Y * 0.5f,
                                        innerRect.size.X, innerRect.size.Y);
        // Despite their names the two doors part along Y, in opposite directions. Clipping to the
        // opening hides whatever has slid past its edge.
        leftDoor->DrawClipped(position + Vector2(0, offset), Color::White(), opening, false);
        rightDoor->DrawClipped(position - Vector2(0, offset), Color::White(), opening, false);
    }

    Scene::Lighting* lighting = world->Lighting();
    if (!lighting)
        return;
    // The lamps show from the first quarter on, but they cast light only when the battery is full.
    if (batteryCharge == 1.0f)
        for (auto& light : batteryLights)
            if (light)
                lighting->DrawLight(*light);
    // Behind an intact cover the charge gives off no glow.
    if (isExposed && progressLight)
        lighting->DrawLight(*progressLight);
    if (!sparkTime->IsFinished() && sparkLight)
        lighting->DrawLight(*sparkLight);
}

// The plug and the charge sound go with the level, before its physics and sound do.
void PowerNode::DisposeManaged()
{
    // Comes first so that a cover destroyed later in the teardown cannot call back and activate
    // the plug again.
    Unhook();
    if (chargeSource) {
        chargeSource->StopNow();
        chargeSource->ReleaseNow();
    }
    // Reset after the release, so the destructor finds no source and does not release it a second
    // time.
    chargeSource.reset();
    if (plugBody)
        plugBody->RemoveReferences();
}

Scene::ObjectSystem* PowerNode::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new PowerNodeSystem(subtype);
}

// Circuits connect to the battery filter itself. It is null until Initialize or a load has set it.
Logic::CircuitNode* PowerNode::get_CircuitNode() { return battery; }

// ---------------------------------------------------------------- the record

void PowerNode::Describe(Reflection::TypeBuilder<PowerNode>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerNode", vorluneModule).Base<Engine::GameObject>();
}

void PowerNode::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(nodeRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("chamber", &Data::chamber);
    type.Field("position", &Data::position);
    type.Field("cover", &Data::cover);
    type.Field("battery", &Data::battery);
    type.Field("chargingSpeed", &Data::chargingSpeed);
    type.Field("batteryCharge", &Data::batteryCharge);
    type.Field("isDraining", &Data::isDraining);
    type.Field("isExposed", &Data::isExposed);
    type.Field("chargingMonster", &Data::chargingMonster);
    type.Field("dischargeTime", &Data::dischargeTime);
    type.Field("sparkTime", &Data::sparkTime);
    type.Field("drainDelayTime", &Data::drainDelayTime);
    type.Field("doorAnimation", &Data::doorAnimation);
}

void PowerNode::Data::OnSave(Saves::DataInstances& instances, PowerNode& node)
{
    chamber = instances.SaveRef(node.chamber);
    position = node.position;
    cover = instances.SaveRef(node.cover);
    battery = instances.SaveRef(node.battery);
    chargingSpeed = node.chargingSpeed;
    batteryCharge = node.batteryCharge;
    isDraining = node.isDraining;
    isExposed = node.isExposed;
    // Saves a null reference when no creature is attached.
    chargingMonster = instances.SaveRef(node.chargingMonster.Value());
    // The timers and the sweep are dereferenced without a test, so a node must have been
    // initialized before it can be saved.
    dischargeTime.CopyFrom(*node.dischargeTime);
    sparkTime.CopyFrom(*node.sparkTime);
    drainDelayTime.CopyFrom(*node.drainDelayTime);
    doorAnimation.CopyFrom(*node.doorAnimation);
}

void PowerNode::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, PowerNode& node)
{
    for (const float v : {position.X, position.Y, chargingSpeed, batteryCharge, doorAnimation.current,
                          doorAnimation.target, doorAnimation.sweepSpeed})
        MechanismRecords::CheckFinite(nodeRecord, "position", v);
    // The finiteness test is needed beside the sign test, because a NaN is not less than zero and
    // would pass that one.
    for (const float period : {dischargeTime.p, sparkTime.p, drainDelayTime.p})
        if (!std::isfinite(period) || period < 0.0f)
            MechanismRecords::Corrupted(nodeRecord, "dischargeTime", "a timer of period " + std::to_string(period));
    node.chamber = instances.Load<Scene::Chamber>(chamber);
    node.position = position;
    node.cover = instances.Load<Obstacle>(cover);
    node.battery = instances.Load<Logic::Nodes::Filter>(battery);
    // Update and Draw use the battery without a test, so a record that has none is refused here.
    if (!node.battery)
        MechanismRecords::Corrupted(nodeRecord, "battery", "no filter node");
    node.chargingSpeed = chargingSpeed;
    node.batteryCharge = batteryCharge;
    node.isDraining = isDraining;
    node.isExposed = isExposed;
    node.chargingMonster = Engine::Handle<Zividuz>(instances.Load<Zividuz>(chargingMonster));
    // Has to follow the cover and isExposed, which decide whether the plug is activated, and
    // precede the copies below, because it makes the timers and the sweep afresh.
    node.InitializeForLoad(RestoringWorld(instances, game, node.ownedWorld, nodeRecord));
    dischargeTime.CopyTo(*node.dischargeTime);
    sparkTime.CopyTo(*node.sparkTime);
    drainDelayTime.CopyTo(*node.drainDelayTime);
    doorAnimation.CopyTo(*node.doorAnimation);
}

// ---------------------------------------------------------------- the system

PowerNodeSystem::PowerNodeSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<PowerNode>(Scene::ObjectTypeOrder::POWER_NODE, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

void PowerNodeSystem::Update()
{
    for (PowerNode* node : entities)
        node->Update();
}

void PowerNodeSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (PowerNode* node : entities)
        node->Draw();
}

void PowerNodeSystem::Describe(Reflection::TypeBuilder<PowerNodeSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerNodeSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void PowerNodeSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerNodeSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// Constructed at program start for their effect alone: they make the types known to reflection.
const Reflection::Registration<PowerNode> nodeRegistration;
const Reflection::Registration<PowerNode::Data> nodeDataRegistration;
const Reflection::Registration<PowerNodeSystem> systemRegistration;
const Reflection::Registration<PowerNodeSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::PowerNodeArguments> creator(
    [](Engine::GameSystem* game, const Scene::PowerNodeArguments& a) {
        if (!game)
            throw Engine::EngineException("A power node needs a running game.");
        const Scene::Level* level = game->Level();
        // Built beforehand so that an error names the level's file, or falls back to a general
        // wording when no level is set.
        const std::string where = (level ? level->FileName() : std::string("the level")) + ", a power node";
        // Only finiteness is asked for; negative or large values pass on to Initialize as they
        // are.
        for (const auto& [name, value] : {std::pair{"InitInput", a.initInput}, std::pair{"InitOutput", a.initOutput},
                                          std::pair{"ChargingSpeed", a.chargingSpeed}})
            if (!std::isfinite(value))
                throw Scene::LevelException(where + ": \"" + name + "\" must be a number.");
        auto node = Engine::MakeOwned<PowerNode>();
        // The node keeps just a raw pointer to its world, so the world is stored in the node
        // before Initialize gets the reference.
        node->ownedWorld = MakeGameMechanismWorld(*game);
        node->Initialize(*node->ownedWorld, a.chamber, a.position, a.initInput, a.initOutput, a.chargingSpeed,
                         a.isReinforced);
        return Engine::Owned<Engine::GameObject>(std::move(node));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
