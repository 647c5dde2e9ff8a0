/*
 * Runs a breakable two-ball gadget from creation through play to saving and restoring. Creation
 * and restore both go through InitializeForLoad, which builds the balls and joint and fetches
 * sprites, light and sounds, but leaves the physics inactive until Activate. Each step Update
 * refreshes the box and the receiver list that Draw then uses. A melee hit or harpoon pull queues
 * a camera sweep over a separate receiver list, and the sweep's notifications reach OnSweepNotify,
 * which bypasses the receivers one by one. JammerSystem passes updates, drawing and the activation
 * after loading on to its listed jammers.
 */
#include "gameplay/objects/mechanisms/Jammer.h"

#include "engine/errors/EngineException.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/HurtType.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/JammerReceiver.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "gameplay/objects/props/IObstacleWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/WallCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

constexpr const char* jammerRecord = "Zividuz.Gameplay.Objects.Jammer+Data";

const Graphics::Sprite* Frame(IMechanismWorld& w, const char* name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    // A missing sprite stops the setup here, so Draw can use the stored pointers without null
    // checks.
    if (!sprite)
        throw Engine::EngineException(std::string("A jammer needs the sprite \"") + name + "\".");
    return sprite;
}

// The axis through both balls; the joint has none before its first step.
Vector2 Axis(const Physics::DistanceJoint& joint, Vector2 a, Vector2 b)
{
    // A zero normal means no direction yet, so it is taken from the points: a at (92, 50) and b at
    // (108, 50) give (1, 0).
    if (joint.Normal().LengthSquared() > 0.0f)
        return joint.Normal();
    const Vector2 d = Engine::VorluneVector2Extensions::SafeNormalize(b - a);
    // Balls on the same spot give no direction either; the fixed axis keeps the sprites from being
    // rotated by a zero vector.
    return d.LengthSquared() > 0.0f ? d : Vector2(1, 0);
}

} // namespace

Color Jammer::ModeColor(int32_t mode)
{
    return IsMode(mode) ? modeColors[static_cast<std::size_t>(mode)] : Color::White();
}

void Jammer::ValidateMode(int32_t mode, const std::string& where)
{
    if (!IsMode(mode))
        throw Scene::LevelException(where + ": \"Mode\" " + std::to_string(mode) + " is no jammer channel (0 to 3).");
}

Jammer::Jammer() : PuzzleItem(capabilities)
{
    // Lists of up to 32 receivers then fill without allocating during a step.
    found.reserve(listRoom);
    jammerReceivers.reserve(listRoom);
    sweepReceivers.reserve(listRoom);
}

Jammer::~Jammer() { Release(); }

void Jammer::DisposeManaged() { Release(); }

// The balls and the joint leave the physics world before it goes.
void Jammer::Release()
{
    // The null checks make a second call harmless, as when DisposeManaged is followed by the
    // destructor.
    if (joint)
        joint->Deactivate();
    for (auto* body : {bodyA.get(), bodyB.get()})
        if (body)
            body->RemoveReferences();
    // The joint and the bodies were built on raw pointers to the points, so the points are freed
    // last.
    joint.reset();
    bodyA.reset();
    bodyB.reset();
    centerA.reset();
    centerB.reset();
}

Jammer& Jammer::Initialize(IMechanismWorld& w, Vector2 position, int32_t channel)
{
    // Position and channel must be set before InitializeForLoad, which places the balls around the
    // one and colours the light by the other.
    initPosition = position;
    mode = channel;
    sweepEvent = std::make_shared<Engine::CameraSweepEvent>();
    sweepProgress = 0;
    InitializeForLoad(w);
    return *this;
}

void Jammer::MakeBodies()
{
    Release();
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    // The balls carry PUZZLE_ITEMS but do not list it here, so by this mask neither asks to
    // collide with its partner or with another jammer.
    const CollisionMask collideWith = CollisionMask::LEVEL_BLOCK | CollisionMask::CHARACTER | CollisionMask::RAGDOLL |
                                      CollisionMask::STATIC_OBSTACLE | CollisionMask::DYNAMIC_OBSTACLE |
                                      CollisionMask::WATER_BLOCK | CollisionMask::PIPE_BLOCK;
    const auto make = [&](std::unique_ptr<Physics::PhysicalPoint>& point,
                          std::unique_ptr<Physics::Bodies::SinglePointBody>& body, float dx) {
        point = std::make_unique<Physics::PhysicalPoint>(initPosition + Vector2(dx, 0), Vector2(), 1.0f, 1.0f, 1.0f);
        body = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, point.get(), ballRadius, 1.0f, false, 1.0f);
        body->collisionFlags = CollisionMask::PUZZLE_ITEMS | CollisionMask::VERLET_OPAQUE;
        body->collideWith = collideWith;
        body->grabImportance = Physics::GrabPriority::USEFUL;
        // The user data and both callbacks point back at this object, so the jammer must stay at
        // its address while the bodies exist.
        body->userData = this;
        body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnCollision(c); });
        body->OnWallCollision.Subscribe(
            [this](Physics::Body& own, const Physics::WallCollision& wc) { OnWallCollision(own, wc); });
    };
    // For initPosition (100, 50) the centres land at (92, 50) and (108, 50), 16 apart, so two
    // balls of radius 8 just touch.
    make(centerA, bodyA, -halfSpan);
    make(centerB, bodyB, halfSpan);
    // The rest length comes from the points; the hardness is set after it.
    joint = std::make_unique<Physics::DistanceJoint>(&physics, centerA.get(), centerB.get(), -1.0f);
    joint->hardness = jointHardness;
}

void Jammer::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    MakeBodies();
    sweep.Initialize(w.Clock(), static_cast<int32_t>(Engine::CameraSweepFlag::DEFAULT));
    // Initialize or OnLoad may have set the event already; replacing it would put the handler on
    // an event that a restored sweep does not notify.
    if (!sweepEvent)
        sweepEvent = std::make_shared<Engine::CameraSweepEvent>();
    sweepEvent->OnNotify.Subscribe([this] { OnSweepNotify(); });
    jammer = Frame(w, "Objects/jammer");
    antenna = Frame(w, "Objects/jammer_antenna");
    antennaGlow = Frame(w, "Objects/jammer_antenna_glow");
    lightSprite = Frame(w, "Objects/jammer_light");
    lightGlow = Frame(w, "Objects/jammer_glow");
    light.reset();
    // Without lighting the light stays empty and Draw skips it. The colour is only a start value,
    // since Draw sets it again with the intensity and position.
    if (Scene::Lighting* lighting = w.Lighting())
        light.emplace(lighting->CreateLight(Vector2(), 64, 16, ModeColor(mode), false, 0.7f, 63));
    impact = std::make_unique<Components::ImpactSound>(w.ObstacleWorld(), "sounds/sentry_drone/sentry_drone_bounce",
                                                       "sounds/sentry_drone/sentry_drone_impact");
    destructionSound = w.FindSoundDescription("sounds/sentry_drone/death");
}

void Jammer::Activate()
{
    // Needs MakeBodies to have run, as none of the pointers is checked.
    for (auto* body : {bodyA.get(), bodyB.get()}) {
        body->Activate();
        body->SetIsDynamic(true);
    }
    joint->Activate();
}

void Jammer::Deactivate()
{
    // Unlike in Release the objects stay alive, so _Droppable_BeforeDrop can move the same balls
    // and activate them again.
    bodyA->RemoveReferences();
    bodyB->RemoveReferences();
    joint->Deactivate();
}

Vector2 Jammer::get_Position() const { return (centerA->Position() + centerB->Position()) * 0.5f; }

void Jammer::FindActiveReceivers(std::vector<JammerReceiver*>& into)
{
    // Cleared before the early return, so without a level, or with a mode outside 0 to 3, the
    // caller gets an empty list and no old entries.
    into.clear();
    Scene::Level* level = world->Level();
    if (!level || !IsMode(mode))
        return;
    level->GetJammerReceivers(mode, found);
    for (Scene::LevelJammerReceiver* receiver : found)
        if (auto* ours = dynamic_cast<JammerReceiver*>(receiver))
            into.push_back(ours);
    // Only scratch: no receiver pointers linger, while the capacity stays for the next lookup.
    found.clear();
}

void Jammer::Update()
{
    const Vector2 m = get_Position();
    // At midpoint (100, 50) the box runs from (68, 18) to (132, 82). Draw tests the same box
    // against the camera.
    aabb = Engine::AABB(m.X - 32, m.Y - 32, m.X + 32, m.Y + 32);
    // Out of view no beams are drawn, so the lookup is skipped and the list emptied rather than
    // left with pointers from an earlier step.
    if (aabb.Overlaps(world->CameraBounds()))
        FindActiveReceivers(jammerReceivers);
    else
        jammerReceivers.clear();
}

void Jammer::OnCollision(const Physics::BodyCollision& collision)
{
    Physics::Body* own = collision.a;
    Physics::Body* other = collision.b;
    if (!own || !own->center)
        return;
    // The other body can be null; then nothing is hurt, but the impact sound is still tried.
    if (other)
        world->ObstacleWorld().SpeedHurt(true, collision.positionDifference, collision.velocityDifference, this,
                                         *other, 1.0f);
    // Body contacts pass on 30 percent of the velocity difference, so 10 is reported as 3; wall
    // hits pass their full velocity.
    const Vector2 v = collision.velocityDifference * 0.3f;
    impact->TryPlayImpact(other, own->center->Position(), v, v.Length());
}

void Jammer::OnWallCollision(Physics::Body& body, const Physics::WallCollision& wallCollision)
{
    if (body.center)
        impact->TryPlayImpact(nullptr, body.center->Position(), wallCollision.velocity, wallCollision.velocity.Length());
}

Physics::Body* Jammer::_Holdable_Hold(Physics::Body* body, GameObject*, Vector2 position, Vector2 angle,
                                      Engine::HoldType, float smoothness)
{
    // A smoothness of -1 selects the default: the grabbed ball is held at 0.02 and its partner at
    // 0.01.
    const float smooth = smoothness == -1.0f ? 0.02f : smoothness;
    // Anything but the second ball, null included, counts as a grab of the first.
    Physics::Body* grabbed = body == bodyB.get() ? static_cast<Physics::Body*>(bodyB.get()) : bodyA.get();
    Physics::Body* other = grabbed == bodyA.get() ? static_cast<Physics::Body*>(bodyB.get()) : bodyA.get();
    grabbed->Hold(position, smooth);
    // The partner is held along the angle at the joint's distance, which turns the pair: position
    // (0, 0), angle (1, 0) and distance 16 put it at (16, 0).
    other->Hold(position + angle * joint->Distance(), smooth * 0.5f);
    return grabbed;
}

void Jammer::_Droppable_BeforeStore()
{
    Deactivate();
    if (system)
        system->Remove(*this);
}

void Jammer::_Droppable_BeforeDrop(Vector2 dropPosition)
{
    // The pair is laid out level around the drop point, whatever its angle was before. The bounds
    // are refreshed before Activate, so the balls do not enter the world with the boxes of their
    // old place.
    centerA->TeleportTo(dropPosition + Vector2(-halfSpan, 0));
    centerB->TeleportTo(dropPosition + Vector2(halfSpan, 0));
    bodyA->UpdateAABB();
    bodyB->UpdateAABB();
    Activate();
}

void Jammer::_Hurtable_Hurt(Engine::HurtType type, GameObject*, float, Vector2, Vector2 position, Physics::Body*)
{
    // The amount of damage plays no part, only its type. The flag lets this run once, so burst,
    // sound and sweep are not repeated.
    if (isDestroyed || (type != Engine::HurtType::MELEE && type != Engine::HurtType::HARPOON_PULL))
        return;
    isDestroyed = true;
    world->Burst(IMechanismWorld::Particles::SPARKS, position, 40, 2.0f, Color::White());
    world->Burst(IMechanismWorld::Particles::SMOKE, position, 4, 0.1f, Color(51, 51, 51, 255));
    world->PlayOneShot(get_Position(), 1.0f, destructionSound);
    // Looked up afresh, because the beam targets are empty while the jammer is out of view.
    FindActiveReceivers(sweepReceivers);
    sweep.Clear();
    for (JammerReceiver* receiver : sweepReceivers) {
        const Vector2 at = receiver->get_Position();
        // One notification is queued per receiver, in list order, so the n-th one belongs to the
        // n-th entry of sweepReceivers. OnSweepNotify counts on that.
        sweep.SweepTo(at, 1.0f).SweepNotify(sweepEvent.get(), 1.0f).SweepTo(at, 1.0f);
    }
    world->PlaySweep(sweep);
}

void Jammer::OnSweepNotify()
{
    const auto count = static_cast<int32_t>(sweepReceivers.size());
    // With two receivers the first notification bypasses entry 0 and the second entry 1; progress
    // is then 2 and the list is emptied. Later notifications find a count of 0 and do nothing, and
    // a restored progress past the end fails the same test.
    if (sweepProgress < count) {
        sweepReceivers[static_cast<std::size_t>(sweepProgress)]->BypassJammer();
        ++sweepProgress;
    }
    if (sweepProgress >= count)
        sweepReceivers.clear();
}

void Jammer::Draw(float lerp)
{
    if (!aabb.Overlaps(world->CameraBounds()))
        return;
    const Vector2 a = centerA->Interpolate(lerp), b = centerB->Interpolate(lerp);
    midPosition = (a + b) * 0.5f;
    const bool flash = world->CurrentPhysicsFrame() % 4 == 0;
    const Color channel = ModeColor(mode);
    // Update goes on filling the list after the smash, so the flag has to be checked here.
    if (!isDestroyed)
        for (const JammerReceiver* receiver : jammerReceivers) {
            const Vector2 d = Engine::VorluneVector2Extensions::SafeNormalize(receiver->get_Position() - midPosition);
            antenna->DrawRotated(midPosition, d, Color::White());
            if (flash)
                antennaGlow->DrawRotated(midPosition, d, channel);
        }
    const Vector2 axis = Axis(*joint, a, b);
    jammer->DrawRotated(midPosition, axis, Color::White());
    if (isDestroyed)
        return;
    // Three physics frames in four are dimmed to nine tenths, alpha included, and the cast drops
    // the fraction: 255 becomes 229 and 165 becomes 148.
    const float scale = flash ? 1.0f : 0.9f;
    const Color c(static_cast<uint8_t>(channel.R * scale), static_cast<uint8_t>(channel.G * scale),
                  static_cast<uint8_t>(channel.B * scale), static_cast<uint8_t>(channel.A * scale));
    lightSprite->DrawRotated(midPosition, axis, c);
    lightGlow->DrawRotated(midPosition, axis, c);
    Scene::Lighting* lighting = world->Lighting();
    if (!light || !lighting)
        return;
    light->intensity = flash ? 0.8f : 0.7f;
    light->color = c;
    light->SetPosition(midPosition);
    lighting->DrawLight(*light);
}

Scene::ObjectSystem* Jammer::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new JammerSystem(subtype);
}

// ---------------------------------------------------------------- the record

void Jammer::Describe(Reflection::TypeBuilder<Jammer>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Jammer", vorluneModule).Base<BaseObjects::PuzzleItem>();
}

void Jammer::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    // These ten fields are the ones OnSave fills and OnLoad reads. Sprites, sounds, light and beam
    // targets are left out, since setup or the next Update makes them again.
    type.Name(jammerRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("sweepEvent", &Data::sweepEvent);
    type.Field("mode", &Data::mode);
    type.Field("sP", &Data::sP);
    type.Field("isDestroyed", &Data::isDestroyed);
    type.Field("initPosition", &Data::initPosition);
    type.Field("sR", &Data::sR);
    type.Field("system", &Data::system);
    type.Field("centerA", &Data::centerA);
    type.Field("centerB", &Data::centerB);
    type.Field("joint", &Data::joint);
}

void Jammer::Data::OnSave(Saves::DataInstances& instances, Jammer& jammer)
{
    sweepEvent = instances.SaveRef(jammer.sweepEvent.get());
    mode = jammer.mode;
    // Saved together with the receiver list it indexes, so notifications after a restore go on at
    // the right receiver.
    sP = jammer.sweepProgress;
    isDestroyed = jammer.isDestroyed;
    initPosition = jammer.initPosition;
    sR = instances.SaveRefs(jammer.sweepReceivers);
    system = instances.SaveRef(jammer.system);
    centerA.CopyFrom(*jammer.centerA);
    centerB.CopyFrom(*jammer.centerB);
    joint.CopyFrom(*jammer.joint);
}

void Jammer::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Jammer& jammer)
{
    // Both checks come before the jammer is changed. Progress needs no upper limit, because
    // OnSweepNotify compares it with the list's size.
    if (!IsMode(mode))
        MechanismRecords::Corrupted(jammerRecord, "mode", std::to_string(mode) + ", no jammer channel (0 to 3)");
    if (sP < 0)
        MechanismRecords::Corrupted(jammerRecord, "sP", std::to_string(sP));
    // Event, mode and initPosition must precede InitializeForLoad, which subscribes to the first,
    // colours the light by the second and places the balls by the third.
    jammer.sweepEvent = instances.LoadShared<Engine::CameraSweepEvent>(sweepEvent.i, std::string(jammerRecord) + ".sweepEvent");
    jammer.mode = mode;
    jammer.sweepProgress = sP;
    jammer.isDestroyed = isDestroyed;
    jammer.initPosition = initPosition;
    std::vector<JammerReceiver*> receivers =
        instances.LoadRefs<JammerReceiver>(sR, std::string(jammerRecord) + ".sR", "jammer receiver");
    jammer.sweepReceivers.clear();
    jammer.sweepReceivers.insert(jammer.sweepReceivers.end(), receivers.begin(), receivers.end());
    jammer.InitializeForLoad(RestoringWorld(instances, game, jammer.ownedWorld, jammerRecord));
    // Only the address: the system's own record lists this jammer.
    jammer.system = instances.Peek<JammerSystem>(system.i);
    // InitializeForLoad has just made new points and a new joint, so the saved state is laid over
    // them only now; the other way round it would be lost.
    centerA.CopyTo(*jammer.centerA);
    centerB.CopyTo(*jammer.centerB);
    joint.CopyTo(*jammer.joint);
    // A jammer in its system lay in the level; one a carrier stored stays out of the world.
    if (jammer.system)
        jammer.Activate();
}

// ---------------------------------------------------------------- the system

JammerSystem::JammerSystem(uint32_t subtype) : Scene::ObjectSystemOf<Jammer>(Scene::ObjectTypeOrder::JAMMER, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
}

void JammerSystem::Add(Jammer& jammer)
{
    // Adding does not activate the balls. A jammer is to be added once, as a second entry would be
    // updated and drawn twice.
    jammer.system = this;
    entities.push_back(&jammer);
}

// A jammer that is not listed changes nothing. The loops below walk the same vector, so this must
// not be called from inside them.
void JammerSystem::Remove(Jammer& jammer) { std::erase(entities, &jammer); }

void JammerSystem::Update()
{
    for (Jammer* jammer : entities)
        jammer->Update();
}

void JammerSystem::DrawBackground1(Graphics::BatchManager& batches)
{
    for (Jammer* jammer : entities)
        jammer->Draw(batches.lerp);
}

void JammerSystem::PostLevelLoad()
{
    // Creation leaves the balls inactive; here they enter the physics world.
    for (Jammer* jammer : entities)
        jammer->Activate();
}

void JammerSystem::Describe(Reflection::TypeBuilder<JammerSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.JammerSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void JammerSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.JammerSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// Constructing these constants does the registering during static initialisation, so no other code
// has to call it.
const Reflection::Registration<Jammer> jammerRegistration;
const Reflection::Registration<Jammer::Data> jammerDataRegistration;
const Reflection::Registration<JammerSystem> systemRegistration;
const Reflection::Registration<JammerSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::JammerArguments> creator(
    [](Engine::GameSystem* game, const Scene::JammerArguments& a) {
        if (!game)
            throw Engine::EngineException("A jammer needs a running game.");
        const Scene::Level* level = game->Level();
        // Checked before anything is made. Mode 4 gives the level's file name, then: , a jammer:
        // "Mode" 4 is no jammer channel (0 to 3).
        Jammer::ValidateMode(a.mode, (level ? level->FileName() : std::string("the level")) + ", a jammer");
        auto jammer = Engine::MakeOwned<Jammer>();
        // The jammer owns this world and also works through a plain pointer to it, so the owner is
        // set before Initialize.
        jammer->ownedWorld = MakeGameMechanismWorld(*game);
        jammer->Initialize(*jammer->ownedWorld, a.initPosition, a.mode);
        return Engine::Owned<Engine::GameObject>(std::move(jammer));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
