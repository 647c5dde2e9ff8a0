/*
 * Runs a beam from an emitter to a receiver end on a level surface and reports through a filter
 * node whether it is unbroken. Initialize finds the receiver end; InitializeForLoad, shared with a
 * restore, rebuilds sprites, lights and bounds. Update casts rays while the beam is visible, then
 * compares the node's input with the crossed state. wasCrossed stands for off, whether an object
 * broke the beam or the power went, and the cooldown timer keeps an off beam visible while it
 * fades. The draw methods use the stop position that the rays leave behind.
 */
#include "gameplay/objects/mechanisms/LaserBeam.h"

#include "engine/errors/EngineException.h"
#include "engine/math/Segment.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

constexpr const char* laserRecord = "Zividuz.Gameplay.Objects.LaserBeam+Data";
// Node values at or below this count as off, so a small remainder above 0 does not switch the beam
// on.
constexpr float onThreshold = 0.02f;

// Throws when the collection has no sprite, so the draw methods can use the stored pointers
// unchecked.
const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    if (!sprite)
        throw Engine::EngineException(std::string("A laser beam needs the sprite \"") + name + "\".");
    return sprite;
}

} // namespace

LaserBeam::LaserBeam() : GameObject(capabilities) {}

LaserBeam::~LaserBeam() = default;

// The direction indexes the tables of normals and sprites, so it must pass here before any lookup.
// The caller's text opens the message and says where the bad value came from.
void LaserBeam::Validate(int32_t value, const std::string& where)
{
    if (value < 0 || value >= static_cast<int32_t>(directions.size()))
        throw Scene::ObjectArgumentsException(where + ": \"Direction\" is " + std::to_string(value) +
                                              "; it must be 0 (left), 1 (up), 2 (right) or 3 (down).");
}

// Sets the direction, normal, both end positions and the node before InitializeForLoad, which
// builds the rest from them.
LaserBeam& LaserBeam::Initialize(IMechanismWorld& w, Scene::Chamber*, Vector2 emitter, int32_t dir, bool initOn)
{
    Validate(dir, "A laser beam");
    direction = dir;
    normal = directions[static_cast<std::size_t>(dir)];
    emitterPosition = emitter;
    receiverPosition = emitterPosition + normal * range;
    Physics::RaycastResult hit;
    // A hit pulls the receiver end back from full range to the surface; without one it stays at
    // full range.
    if (w.PhysicsWorld().Raycast(Engine::Segment(emitterPosition, receiverPosition), CollisionMask::LEVEL_ALL, hit))
        receiverPosition = hit.point;
    // A beam that starts off counts as crossed, so the first Update that finds power switches it
    // on by the usual path.
    wasCrossed = !initOn;
    deviceNode = &w.NewFilter(initOn ? 1.0f : 0.0f, 0.0f);
    InitializeForLoad(w);
    return *this;
}

// Needs the direction, normal and both end positions. It creates the cooldown timer, so
// get_IsVisible and Update must not run before it.
void LaserBeam::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    const auto d = static_cast<std::size_t>(direction);
    emitterSprite = Frame(w, emitterSprites[d]);
    receiverSprite = Frame(w, receiverSprites[d]);
    laserBeamProgress = Frame(w, progressSprites[d]);
    laserBeam = Frame(w, "Objects/laser_beam");
    emitterLight.reset();
    receiverLight.reset();
    if (Scene::Lighting* lighting = w.Lighting()) {
        // Each light sits 8 units inside its end of the beam, towards the other end.
        emitterLight = lighting->CreateLight(emitterPosition + normal * 8.0f, 128, 16, idleColor, true, 0.5f, 63);
        receiverLight = lighting->CreateLight(receiverPosition - normal * 8.0f, 128, 16, idleColor, true, 0.5f, 63);
    }
    stateSwitchCooldown.emplace(w.Clock(), fadeSeconds);
    stateSwitchCooldown->Reset();
    // The bounds join a box of 140 units each way around both ends. With ends at (100, 100) and
    // (400, 100) they run from (-40, -40) to (540, 240), so the beam between the ends is covered
    // too.
    const Engine::AABB a(emitterPosition.X - 140, emitterPosition.Y - 140, emitterPosition.X + 140, emitterPosition.Y + 140);
    const Engine::AABB b(receiverPosition.X - 140, receiverPosition.Y - 140, receiverPosition.X + 140,
                         receiverPosition.Y + 140);
    aabb = Engine::AABB(std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                        std::max(a.maxY, b.maxY));
    // The buffer is borrowed from the world and reused; its hits mean something only within one
    // Raycast call.
    tmpRaycast = &w.RaycastResults();
    // The beam is drawn to its full length until a ray finds a nearer stop.
    beamStopPosition = receiverPosition;
}

// An uncrossed beam is visible, and a crossed one stays so until its timer ends. Update also
// relies on this: a beam that has faded out casts no rays.
bool LaserBeam::get_IsVisible() const { return !wasCrossed || !stateSwitchCooldown->IsFinished(); }

void LaserBeam::SetOutput(float value) { deviceNode->SetOutput(value); }

// The rays come first and the power check second, so the check sees a crossing found in this same
// call.
void LaserBeam::Update()
{
    if (get_IsVisible()) {
        tmpRaycast->clear();
        // The normal turned by a quarter and scaled to 4 units: for a beam to the right, (1, 0)
        // gives (0, 4).
        const Vector2 h(-normal.Y * 4.0f, normal.X * 4.0f);
        // The rays begin 16 units behind the emitter and end 16 beyond the receiver. For a
        // rightward beam from (100, 50) to (400, 50) they span x from 84 to 416, at y 46 for -h
        // and 54 for h.
        const Vector2 start = emitterPosition - normal * 16.0f, finish = receiverPosition + normal * 16.0f;
        // Raycast returns false only when it met nothing at all. When it meets a wall it raises
        // the output itself.
        if (!Raycast(-h, beamMask, start, finish) && !Raycast(h, beamMask, start, finish) && !wasCrossed)
            SetOutput(1.0f);
        // Counts Updates since an object last set the stop position. The Update that resets it to
        // 0 already brings it to 1 here.
        if (collisionCounter < settlingSteps)
            ++collisionCounter;
    }
    // Read after the rays, because a crossing forces an update of the node and the input may have
    // changed by now.
    const bool powered = deviceNode->Input() > onThreshold;
    // With power on, a crossed beam is armed again at once, even one crossed earlier in this
    // Update, and what is left of the fade is cut short.
    if (wasCrossed && powered) {
        wasCrossed = false;
        stateSwitchCooldown->Finish();
    }
    // Losing power shares the crossed state: the beam fades out over the cooldown and its output
    // drops to 0.
    if (!wasCrossed && !powered) {
        wasCrossed = true;
        stateSwitchCooldown->Set();
        SetOutput(0.0f);
    }
}

// Casts one ray, shifted sideways by offset, and goes through the hits until one decides the
// result. A hit without a body is treated as a wall, a visible camouflage-capable owner breaks the
// beam, and other bodies are passed over. Returns false only for a ray with no hits.
bool LaserBeam::Raycast(Vector2 offset, CollisionMask mask, Vector2 start, Vector2 finish)
{
    std::vector<Physics::RaycastResult>& hits = *tmpRaycast;
    world->PhysicsWorld().Raycast(Engine::Segment(start + offset, finish + offset), mask, hits, true);
    if (hits.empty())
        return false;
    for (const Physics::RaycastResult& hit : hits) {
        if (!hit.body) {
            // While settling, a wall neither moves the stop nor raises the output, so the beam
            // stays cut at the object that broke it.
            if (collisionCounter < settlingSteps)
                return true;
            // Taking off the offset puts the point back on the beam's axis, and the stop lies 6
            // units before the wall. A rightward ray at y 46 that hits (400, 46) with offset (0,
            // -4) gives (394, 50).
            beamStopPosition = hit.point - offset - normal * 6.0f;
            if (!wasCrossed)
                SetOutput(1.0f);
            return true;
        }
        Engine::GameObject* owner = hit.body->userData;
        // A body without an owner, an owner that lacks the camouflage interface and one that is
        // invisible at the moment all let the beam through.
        if (!owner || !owner->Is(Engine::Interface::CAMOUFLAGE) || owner->get__Camouflage_IsInvisible())
            continue;
        const Vector2 p = hit.point - offset;
        // The dot products are distances along the beam. While settling, only a nearer object may
        // move the stop: with the emitter at x 100 and the stop at x 400, a hit at x 250 compares
        // 150 with 300 and wins. Once settled, the new hit is taken at any distance.
        if (collisionCounter >= settlingSteps ||
            Vector2::Dot(p - emitterPosition, normal) < Vector2::Dot(beamStopPosition - emitterPosition, normal)) {
            collisionCounter = 0;
            beamStopPosition = p;
        }
        world->Burst(IMechanismWorld::Particles::SPARKS, beamStopPosition, 2, 8.0f, sparkColor);
        // Lowered before the forced update below, so the node already holds 0 when it sends.
        SetOutput(0.0f);
        // Only the change to crossed sends an update and starts the fade; further hits during the
        // fade do not restart it.
        if (!wasCrossed) {
            deviceNode->ForceSendUpdate();
            wasCrossed = true;
            stateSwitchCooldown->Set();
        }
        return true;
    }
    // Only bodies that let the beam through were met, so the output and the stop keep their
    // values.
    return true;
}

// A falling sawtooth: for positive t, fmod of -t lies above -0.1 and up to 0, so the result drops
// from 0.6 towards 0.4 and jumps back every 0.1. At t = 0.05 it is 0.5.
float LaserBeam::LightIntensity(double t) { return 0.6f + 2.0f * static_cast<float>(std::fmod(-t, 0.1)); }

// The same sawtooth between 1.0 and 0.6; at t = 0.05 it is 0.8.
float LaserBeam::BeamBrightness(double t) { return 1.0f + 4.0f * static_cast<float>(std::fmod(-t, 0.1)); }

void LaserBeam::Draw()
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    emitterSprite->Draw(emitterPosition, Color::White());
    receiverSprite->Draw(receiverPosition, Color::White());
    // The two end devices are drawn even when the beam is off; only the lights depend on it.
    if (!get_IsVisible())
        return;
    Scene::Lighting* lighting = world->Lighting();
    if (!lighting || !emitterLight || !receiverLight)
        return;
    const float intensity = LightIntensity(world->Clock().Time());
    for (Scene::Lighting::Light* light : {&*emitterLight, &*receiverLight}) {
        light->color = wasCrossed ? detectedColor : idleColor;
        light->intensity = intensity;
    }
    lighting->DrawLight(*emitterLight);
    // The receiver end lights up only while the node's output is on, so it goes dark when the beam
    // is broken.
    if (deviceNode->Output() > onThreshold)
        lighting->DrawLight(*receiverLight);
}

void LaserBeam::DrawAdditive()
{
    if (!aabb.Overlaps(world->CameraBounds()) || !get_IsVisible())
        return;
    const Color c = wasCrossed ? detectedColor : idleColor;
    const Vector2 a = emitterPosition + normal * 6.0f;
    // The dot product is positive only if the stop lies ahead of the start. Without that test a
    // stop behind the emitter would still give a positive length and a beam drawn the wrong way.
    // The length is scaled in sprite widths: 288 units with a sprite 32 wide gives 9.
    if (Vector2::Dot(beamStopPosition - a, normal) > 0.0f && laserBeam->Width() > 0.0f)
        laserBeam->DrawRotated(a, normal, c * BeamBrightness(world->Clock().Time()),
                               (beamStopPosition - a).Length() / laserBeam->Width(), 1.0f);
    // The share of the indicator still shown: a progress of 0.25 leaves 0.75. Beams up or down
    // shrink it in width, the others in height.
    const float left = 1.0f - std::clamp(stateSwitchCooldown->Progress(), 0.0f, 1.0f);
    const bool vertical = direction == 1 || direction == 3;
    const float w = laserBeamProgress->Width(), h = laserBeamProgress->Height();
    laserBeamProgress->DrawPart(receiverPosition, c, 1.0f, 1.0f,
                                Engine::FloatRect(0.0f, 0.0f, vertical ? w * left : w, vertical ? h : h * left));
}

// Ends a running fade, so a crossed beam disappears at once; an uncrossed beam stays visible.
void LaserBeam::OnChamberDeactivate()
{
    if (!stateSwitchCooldown->IsFinished())
        stateSwitchCooldown->Finish();
}

Scene::ObjectSystem* LaserBeam::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new LaserBeamSystem(subtype);
}

Logic::CircuitNode* LaserBeam::get_CircuitNode() { return deviceNode; }

// ---------------------------------------------------------------- the record

void LaserBeam::Describe(Reflection::TypeBuilder<LaserBeam>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LaserBeam", vorluneModule).Base<Engine::GameObject>();
}

// The stop position is not in the record; a restored beam starts again at its full length.
void LaserBeam::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(laserRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("direction", &Data::direction);
    type.Field("emitterPosition", &Data::emitterPosition);
    type.Field("receiverPosition", &Data::receiverPosition);
    type.Field("normal", &Data::normal);
    type.Field("wasCrossed", &Data::wasCrossed);
    type.Field("deviceNode", &Data::deviceNode);
    type.Field("stateSwitchCooldown", &Data::stateSwitchCooldown);
}

void LaserBeam::Data::OnSave(Saves::DataInstances& instances, LaserBeam& laser)
{
    direction = laser.direction;
    emitterPosition = laser.emitterPosition;
    receiverPosition = laser.receiverPosition;
    normal = laser.normal;
    wasCrossed = laser.wasCrossed;
    deviceNode = instances.SaveRef(laser.deviceNode);
    stateSwitchCooldown.CopyFrom(*laser.stateSwitchCooldown);
}

void LaserBeam::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, LaserBeam& laser)
{
    // Comes first because the direction is used as a table index below and in InitializeForLoad.
    Validate(direction, std::string("Corrupted save: ") + laserRecord);
    for (const float v : {emitterPosition.X, emitterPosition.Y, receiverPosition.X, receiverPosition.Y})
        MechanismRecords::CheckFinite(laserRecord, "receiverPosition", v);
    // The finite test is needed besides the sign test, since a NaN is not below 0 and would pass
    // it.
    if (!std::isfinite(stateSwitchCooldown.p) || stateSwitchCooldown.p < 0.0f)
        MechanismRecords::Corrupted(laserRecord, "stateSwitchCooldown",
                                    "a timer of period " + std::to_string(stateSwitchCooldown.p));
    laser.direction = direction;
    laser.emitterPosition = emitterPosition;
    laser.receiverPosition = receiverPosition;
    // The direction decides the beam's normal; a saved one that disagrees is not trusted.
    laser.normal = directions[static_cast<std::size_t>(direction)];
    laser.wasCrossed = wasCrossed;
    laser.deviceNode = instances.Load<Logic::Nodes::Filter>(deviceNode);
    if (!laser.deviceNode)
        MechanismRecords::Corrupted(laserRecord, "deviceNode", "no filter node");
    laser.InitializeForLoad(RestoringWorld(instances, game, laser.ownedWorld, laserRecord));
    // Must follow InitializeForLoad, which creates a fresh timer and resets it; a value copied
    // earlier would be lost.
    stateSwitchCooldown.CopyTo(*laser.stateSwitchCooldown);
}

// ---------------------------------------------------------------- the system

LaserBeamSystem::LaserBeamSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<LaserBeam>(Scene::ObjectTypeOrder::LASER_BEAM, subtype)
{
    // These layers match the Update, DrawForeground1 and DrawAdditive passes below.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::FG1);
    SetLayer(Scene::ObjectLayers::ADDITIVE);
}

void LaserBeamSystem::Update()
{
    for (LaserBeam* laser : entities)
        laser->Update();
}

void LaserBeamSystem::DrawForeground1(Graphics::BatchManager&)
{
    for (LaserBeam* laser : entities)
        laser->Draw();
}

void LaserBeamSystem::DrawAdditive(Graphics::BatchManager&)
{
    for (LaserBeam* laser : entities)
        laser->DrawAdditive();
}

void LaserBeamSystem::OnChamberDeactivate()
{
    for (LaserBeam* laser : entities)
        laser->OnChamberDeactivate();
}

void LaserBeamSystem::Describe(Reflection::TypeBuilder<LaserBeamSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LaserBeamSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void LaserBeamSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.LaserBeamSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<LaserBeam> laserRegistration;
const Reflection::Registration<LaserBeam::Data> laserDataRegistration;
const Reflection::Registration<LaserBeamSystem> systemRegistration;
const Reflection::Registration<LaserBeamSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::LaserBeamArguments> creator(
    [](Engine::GameSystem* game, const Scene::LaserBeamArguments& a) {
        const Scene::Level* level = game ? game->Level() : nullptr;
        // Checked before the game itself, so the level's name falls back to a general phrase when
        // there is no game.
        LaserBeam::Validate(a.direction, level ? level->FileName() : std::string("the level"));
        if (!game)
            throw Engine::EngineException("A laser beam needs a running game.");
        // The position feeds the ray, the bounds and the lights, so NaN and infinity are refused
        // before a beam is made.
        if (!std::isfinite(a.emitterPosition.X) || !std::isfinite(a.emitterPosition.Y))
            throw Scene::ObjectArgumentsException("its position must be numbers.");
        auto laser = Engine::MakeOwned<LaserBeam>();
        // The laser owns its world, and it is attached before Initialize because the laser keeps
        // that world's address.
        laser->ownedWorld = MakeGameMechanismWorld(*game);
        laser->Initialize(*laser->ownedWorld, a.chamber, a.emitterPosition, a.direction, a.initOn);
        return Engine::Owned<Engine::GameObject>(std::move(laser));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
