/*
 * Runs a rotor that hurts what touches it while its circuit state is on and blocks the way while
 * it is off. Initialize stores the geometry and a new state node, then calls InitializeForLoad,
 * which a restore also uses, to size the rotor and build its sprites, sound and bodies. Update
 * polls the state, swaps the two killer segments for the blocking ones and sweeps the speed. Draw
 * turns that speed into progress, the phase Update reads when it places the blocking segments.
 * Update and Draw use the world, state, speed and bodies without null checks, so InitializeForLoad
 * has to come first.
 */
#include "gameplay/objects/mechanisms/Turbine.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "gameplay/IParticleSetWorld.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/MechanismRecords.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SegmentBody.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using Physics::Bodies::SegmentBody;

constexpr const char* turbineRecord = "Zividuz.Gameplay.Objects.Turbine+Data";
constexpr CollisionMask blockingCollideWith = CollisionMask::LIGHT_BIOMASS | CollisionMask::CHARACTER |
                                              CollisionMask::RAGDOLL | CollisionMask::DYNAMIC_OBSTACLE |
                                              CollisionMask::DARK_BIOMASS | CollisionMask::VEHICLE |
                                              CollisionMask::COCOON;
// Derived from the blocking set, so a category added there reaches the killers too; only dynamic
// obstacles are left out.
constexpr CollisionMask killerCollideWith = blockingCollideWith & ~CollisionMask::DYNAMIC_OBSTACLE;
constexpr CollisionMask killerFlags = CollisionMask::STATIC_OBSTACLE | CollisionMask::LIGHT_OPAQUE |
                                      CollisionMask::AI_OBSCURER | CollisionMask::DAMAGING_BLADE;

// Halves to the even neighbour (the default rounding mode).
float RoundEven(float v) { return std::nearbyint(v); }
Vector2 Round(Vector2 v) { return Vector2(RoundEven(v.X), RoundEven(v.Y)); }
// Rotates v by the angle whose cosine and sine are by.X and by.Y. The length of v is kept only if
// by is a unit vector: (0.8, 0.6) turned by (0, 1) gives (-0.6, 0.8).
Vector2 Turn(Vector2 v, Vector2 by) { return Vector2(v.X * by.X - v.Y * by.Y, v.X * by.Y + v.Y * by.X); }
// A quarter turn, so (1, 0) gives (0, 1): from the rotor's width direction to the one its height
// runs along.
Vector2 Across(Vector2 o) { return Vector2(-o.Y, o.X); }

// The Corpse the humans' corpse derives from splits through the particle set's seam.
void CutInHalf(ISplittableCorpse* corpse)
{
    // Both killers can touch the same corpse, and do so repeatedly, so one that is already cut is
    // left as it is. Null is accepted because the callers pass on the result of a dynamic_cast.
    if (corpse && !corpse->IsCutInHalf())
        corpse->CutInHalf();
}

} // namespace

const Sounds::SoundPath Turbine::speedParam{"speed"};

Turbine::Turbine() : GameObject(capabilities) {}

Turbine::~Turbine()
{
    // After DisposeManaged the pointer is already null and nothing is left to release here.
    if (sound)
        sound->ReleaseNow();
}

// Called by the level creator and by the restore, but not by Initialize, so a direct caller has to
// pass sound geometry itself.
void Turbine::Validate(Vector2 size, Vector2 orientation, const std::string& where)
{
    // Written as !(x > 0) so that zero and negative sizes both fail; NaN and infinity are caught
    // by isfinite.
    if (!std::isfinite(size.X) || !std::isfinite(size.Y) || !(size.X > 0) || !(size.Y > 0))
        throw Scene::LevelException(where + ": a turbine needs a width and a height above 0, not " +
                                    std::to_string(size.X) + " x " + std::to_string(size.Y) + ".");
    // A deviation of 0.01 is allowed for rounding: (0.6, 0.8) has length 1 and passes, (1, 1) has
    // length 1.41 and throws.
    const float length = orientation.Length();
    if (!std::isfinite(length) || std::fabs(length - 1.0f) > 0.01f)
        throw Scene::LevelException(where + ": a turbine's direction must be a unit vector, not (" +
                                    std::to_string(orientation.X) + ", " + std::to_string(orientation.Y) + ").");
}

Turbine& Turbine::Initialize(IMechanismWorld& w, Vector2 at, Vector2 extent, Vector2 direction, bool isOn)
{
    position = at;
    size = extent;
    orientation = direction;
    // The state and the geometry must be set before InitializeForLoad, which reads size and state
    // at once.
    state = &w.NewState(isOn ? 1.0f : 0.0f);
    InitializeForLoad(w);
    return *this;
}

// The body is given a raw pointer to the point while the caller's unique_ptr owns it, so the point
// must stay alive as long as the body. Assigning a new point frees the old one, hence any earlier
// body has to be released before this is called.
std::unique_ptr<SegmentBody> Turbine::MakeSegment(float extent, std::unique_ptr<Physics::PhysicalPoint>& point)
{
    point = std::make_unique<Physics::PhysicalPoint>(position, Vector2(), 1.0f, 1.0f, 0.0f);
    auto body = std::make_unique<SegmentBody>(&world->PhysicsWorld(), point.get(), extent);
    body->isDoubleSided = true;
    body->sponge = 1.0f;
    body->ComputeExtents(Vector2(1, 0));
    body->grabImportance = Physics::GrabPriority::CANT_GRAB;
    // Lets collision code get from the body back to this turbine, as OnKillerBladeCollision does
    // with the other body's userData.
    body->userData = this;
    return body;
}

// Every body drops its references before the first one is destroyed. The points are left alone;
// they are replaced or freed later, when no body uses them any more. Calling this with no bodies
// does nothing.
void Turbine::ReleaseBodies()
{
    for (auto& blade : activeBlades)
        blade->RemoveReferences();
    for (SegmentBody* killer : {killerBladeA.get(), killerBladeB.get()})
        if (killer)
            killer->RemoveReferences();
    activeBlades.clear();
    killerBladeA.reset();
    killerBladeB.reset();
}

// Rebuilds all that is derived from size and state, and may run again on a turbine that already
// has bodies and a sound. It resets the speed but leaves progress untouched.
void Turbine::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    // A width of 112 still gets 6 blades, anything wider 8. For a width of 128 the hub becomes 32
    // wide and each blade (128 - 32) / 2 = 48.
    bladeCount = size.X > 112.0f ? maxBladeCount : minBladeCount;
    rotorHubSize = Vector2(RoundEven(size.X * hubSizeRatio), size.Y);
    bladeSize = RoundEven((size.X - rotorHubSize.X) * 0.5f);
    rotorHub = w.Sprites("Objects/turbine_rotor_hub").LastSprite();
    rotorBlade = w.Sprites("Objects/turbine_rotor_blade").LastSprite();
    rotorBladeTip = w.Sprites("Objects/turbine_rotor_blade_tip").LastSprite();
    rotorBladeTipBlur = w.Sprites("Objects/turbine_rotor_blur").LastSprite();
    if (sound)
        sound->ReleaseNow();
    sound.reset();
    speedParamIndex = -1;
    // Without a sound system the source stays null and the turbine runs silently, which is why
    // each use of it is guarded.
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        sound = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    turbineSound = w.FindSoundDescription("sounds/turbine/rotor");
    // bladeCount blades are spread over half a turn, not a full one: 8 blades stand 22.5 degrees
    // apart, 6 blades 30. The cosine and sine are kept so that DrawBlade can step from blade to
    // blade without new trigonometry.
    const double step = std::numbers::pi / bladeCount;
    bladeSeparationAngle = Vector2(static_cast<float>(std::cos(step)), static_cast<float>(std::sin(step)));
    physicalAngleOfAttack = Vector2::Normalize(Vector2(1.0f, -0.3f));
    // A turbine that is on from the start begins at full speed instead of spinning up. A restore
    // overwrites this with the saved sweep afterwards.
    const float initial = state->IsOn() ? maxSpeed : 0.0f;
    speed.emplace(w.Clock(), initial, 10.0f);

    // The old bodies have to go before bladePoints is cleared, since they point into it.
    ReleaseBodies();
    bladePoints.clear();
    // Half as many blocking segments as blades: 4 for 8 blades, 3 for 6.
    bladePoints.resize(static_cast<std::size_t>(bladeCount / 2));
    for (auto& point : bladePoints) {
        activeBlades.push_back(MakeSegment(blockingExtent, point));
        activeBlades.back()->collisionFlags = CollisionMask::NONE;
        activeBlades.back()->collideWith = blockingCollideWith;
    }
    killerBladeA = MakeSegment(size.X * 0.5f, killerPointA);
    killerBladeB = MakeSegment(size.X * 0.5f, killerPointB);
    for (SegmentBody* killer : {killerBladeA.get(), killerBladeB.get()}) {
        killer->collisionFlags = killerFlags;
        killer->collideWith = killerCollideWith;
    }
    // The callbacks capture this, so DisposeManaged unsubscribes them with these tokens while the
    // bodies still exist.
    tokenA = killerBladeA->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnKillerBladeCollision(c); });
    tokenB = killerBladeB->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnKillerBladeCollision(c); });
}

void Turbine::Update()
{
    if (sound)
        sound->Update(position);
    const float spacing = static_cast<float>(std::numbers::pi) / static_cast<float>(bladeCount);
    if (state->IsOn()) {
        speed->target = maxSpeed;
        // Tried on each update while the state is on, so the loop also comes back after the
        // chamber was deactivated and activated again. The parameter index is looked up after
        // PlaySound and set at once, so the sound starts at the rotor's present speed.
        if (sound && !sound->IsPlaying() && isChamberActivated && turbineSound) {
            sound->PlaySound(turbineSound, position, Vector2());
            speedParamIndex = sound->GetParameterIndex(speedParam);
            if (speedParamIndex != -1)
                sound->SetParameter(speedParamIndex, speed->current / maxSpeed);
        }
        // Inactive killers mark the change to running, so the teleport and the swap happen once,
        // not on every update. The segments sit half the height to either side of the centre with
        // normals facing each other; for orientation (1, 0) and height 40 they lie at y - 20 and y
        // + 20.
        if (!killerBladeA->IsActive()) {
            const Vector2 n = Across(orientation);
            killerBladeA->TeleportTo(position - size.Y * 0.5f * n, n);
            killerBladeB->TeleportTo(position + size.Y * 0.5f * n, -n);
            killerBladeA->Activate();
            killerBladeB->Activate();
            for (auto& blade : activeBlades)
                blade->Deactivate();
        }
    } else {
        speed->target = 0.0f;
        // Placement is skipped once the first segment is active, so it uses the progress of the
        // update that placed it and the segments do not follow the rotor as it slows down.
        if (!activeBlades.empty() && !activeBlades.front()->IsActive()) {
            const Vector2 r = (rotorHubSize.X * 0.5f + bladeSize) * orientation;
            const Vector2 normal = Turn(physicalAngleOfAttack, orientation);
            // Example with 8 blades, width 128 and progress 0.5: the angle starts at -11.25 + 3 *
            // 22.5 = 56.25 degrees, and the four segments land about 35.6, 12.5, -12.5 and -35.6
            // from the centre, all within the limit of 64 - 24 = 40.
            double theta = (progress - 1.0) * spacing;
            theta += (bladeCount / 4 + (progress <= 0.25 ? 2 : 1)) * static_cast<double>(spacing);
            const float limit = size.X * 0.5f - 24.0f;
            for (auto& blade : activeBlades) {
                const Vector2 offset = r * static_cast<float>(std::cos(theta));
                if (offset.Length() < limit) {
                    blade->TeleportTo(position + offset, normal);
                    blade->Activate();
                    theta += spacing;
                } else {
                    blade->Deactivate();
                }
            }
        }
        killerBladeA->Deactivate();
        killerBladeB->Deactivate();
    }
    if (sound && sound->IsPlaying()) {
        if (speedParamIndex != -1)
            sound->SetParameter(speedParamIndex, speed->current / maxSpeed);
        // The loop goes on through the spin-down and stops only when the rotor stands still.
        if (speed->target == 0.0f && speed->current == 0.0f)
            sound->Stop();
    }
    // Comes last, so the sound parameter set above reflects the speed before this update's step.
    speed->ProcessLinearInUpdate();
}

Vector2 Turbine::DrawBlade(Vector2 base, Vector2 angle, Vector2 step, std::vector<Quad>* out)
{
    const float c = angle.X, s = angle.Y;
    const Vector2 o = orientation, n = Across(orientation);
    // A blade at the far left or right (|c| = 1) gets the full dark tint, one in the middle (c =
    // 0) stays white.
    const Color tint = Color::Lerp(Color::White(), edgeOnTint, std::fabs(c));
    const Vector2 p = Round(position + c * base);
    // The cosine foreshortens the width. It is negative left of the centre, which mirrors the
    // quad, so corners 1 and 2 are the outer edge on both sides.
    const float b = bladeSize * c, d = size.Y - 4.0f;
    std::array<Vector2, 4> blade{p - (b / 2) * o - (d / 2) * n, p + (b / 2) * o - (d / 2) * n,
                                 p + (b / 2) * o + (d / 2) * n, p - (b / 2) * o + (d / 2) * n};
    // Shears the blade by moving its two ends in opposite directions along the orientation: up to
    // 5 units each at sine 1, none at sine 0.
    const Vector2 lean = Round(-5.0f * s * o);
    blade[0] += lean;
    blade[1] += lean;
    blade[2] -= lean;
    blade[3] -= lean;
    // Half the thickness of the blade's outer edge: 0 at |c| = 1, 1 at 0.75, and capped at 2 from
    // 0.5 down.
    const Vector2 tip = Round(std::min(2.0f, (1.0f - std::fabs(c)) * 4.0f) * o);
    const std::array<Vector2, 4> tipQuad{blade[1] - tip, blade[1] + tip, blade[2] + tip, blade[2] - tip};
    const auto emit = [&](const Graphics::Sprite* sprite, const std::array<Vector2, 4>& q) {
        // With out given, the quads are collected instead of drawn, even where a sprite is null.
        if (out)
            out->push_back({q, tint});
        else if (sprite)
            sprite->DrawQuad(q[0], q[1], q[2], q[3], tint);
    };
    emit(rotorBlade, blade);
    emit(rotorBladeTip, tipQuad);
    if (speed->current > 0.0f) {
        // The blur grows with the speed: at 12 and a tip of 2 it reaches 24 units past the blade's
        // edge.
        const float reach = RoundEven(speed->current);
        emit(rotorBladeTipBlur, {blade[1] - tip, blade[1] + reach * tip, blade[2] + reach * tip, blade[2] - tip});
    }
    return Turn(angle, step);
}

void Turbine::Draw()
{
    const Engine::AABB box(position.X - size.X, position.Y - size.Y, position.X + size.X, position.Y + size.Y);
    if (box.Overlaps(world->CameraBounds())) {
        if (rotorHub)
            rotorHub->DrawRotated(position, orientation, Color::White(), rotorHubSize);
        const double spacing = std::numbers::pi / bladeCount;
        const double theta0 = (progress - 1.0) * spacing;
        const Vector2 base = (rotorHubSize.X * 0.5f + bladeSize * 0.5f) * orientation;
        const int32_t half = bladeCount / 2;
        Vector2 angle(Engine::EngineMath::QuickCos(theta0), Engine::EngineMath::QuickSin(theta0));
        // The blades are drawn in two rows, each from an outer side towards the middle, so the
        // middle ones end up on top. With 8 blades the first row runs from theta0 to theta0 + 90
        // degrees, the second from theta0 + 202.5 down to theta0 + 112.5, one spacing apart where
        // they meet.
        for (int32_t i = 0; i <= half; ++i)
            angle = DrawBlade(base, angle, bladeSeparationAngle);
        const double back = theta0 + std::numbers::pi + spacing;
        angle = Vector2(Engine::EngineMath::QuickCos(back), Engine::EngineMath::QuickSin(back));
        const Vector2 reverse(bladeSeparationAngle.X, -bladeSeparationAngle.Y);
        for (int32_t i = 0; i <= half; ++i)
            angle = DrawBlade(base, angle, reverse);
    }
    // progress counts blade spacings, so at speed 12 a rotor with 6 blades turns 12 * 30 = 360
    // degrees a second. It stands outside the visibility test so that the phase also moves off
    // screen. Only the fraction is kept, as the picture repeats after one spacing.
    progress += world->Clock().ScaledDeltaSeconds() * static_cast<double>(speed->current);
    if (progress > 1.0)
        progress -= std::floor(progress);
}

void Turbine::OnKillerBladeCollision(const Physics::BodyCollision& collision)
{
    auto* blade = dynamic_cast<SegmentBody*>(collision.a);
    Physics::Body* other = collision.b;
    if (!blade || !other)
        return;
    // Along the blade's normal, on the side the other body lies.
    Vector2 normal = blade->normal;
    if (Vector2::Dot(collision.positionDifference, normal) < 0.0f)
        normal = -normal;
    const Vector2 force = Engine::VorluneVector2Extensions::SafeNormalize(normal) * killerForce;
    Engine::GameObject* owner = other->userData;
    // Bodies without an owner, or whose owner cannot be hurt, are merely pushed away.
    if (!owner || !owner->Is(Engine::Interface::HURTABLE)) {
        other->AddForce(force);
        return;
    }
    owner->_Hurtable_Hurt(Engine::HurtType::COLLISION, this, killerDamage, force, other->center->Position(), other);
    // The corpse is asked for after the damage has been dealt. If there is none, the cast yields
    // null and CutInHalf does nothing.
    if (owner->Is(Engine::Interface::CHARACTER))
        CutInHalf(dynamic_cast<ISplittableCorpse*>(owner->get__Character_Corpse()));
    if (owner->Is(Engine::Interface::CORPSE_PART))
        if (auto* part = dynamic_cast<ICorpsePart*>(owner))
            CutInHalf(part->ParentCorpse());
}

void Turbine::StopSound()
{
    if (sound && sound->IsPlaying())
        sound->Stop();
}

void Turbine::OnChamberDeactivate()
{
    // Cleared along with stopping the sound, because Update would otherwise start the loop again
    // while the state is on.
    isChamberActivated = false;
    StopSound();
}

void Turbine::DisposeManaged()
{
    if (sound) {
        sound->StopNow();
        sound->ReleaseNow();
    }
    sound.reset();
    // Unsubscribing has to precede ReleaseBodies, which destroys the killers that hold the
    // subscriptions.
    if (killerBladeA)
        killerBladeA->OnCollision.Unsubscribe(tokenA);
    if (killerBladeB)
        killerBladeB->OnCollision.Unsubscribe(tokenB);
    ReleaseBodies();
}

Scene::ObjectSystem* Turbine::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new TurbineSystem(subtype);
}

// The circuit acts on the turbine through this node alone; Update polls it, so a change takes
// effect at the next update.
Logic::CircuitNode* Turbine::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void Turbine::Describe(Reflection::TypeBuilder<Turbine>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Turbine", vorluneModule).Base<Engine::GameObject>();
}

void Turbine::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(turbineRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("size", &Data::size);
    type.Field("orientation", &Data::orientation);
    type.Field("progress", &Data::progress);
    type.Field("state", &Data::state);
    type.Field("speed", &Data::speed);
}

// Blade count, sprites, bodies and sound are not stored, since InitializeForLoad derives them
// again from size and state.
void Turbine::Data::OnSave(Saves::DataInstances& instances, Turbine& turbine)
{
    position = turbine.position;
    size = turbine.size;
    orientation = turbine.orientation;
    progress = turbine.progress;
    state = instances.SaveRef(turbine.state);
    speed.CopyFrom(*turbine.speed);
}

void Turbine::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Turbine& turbine)
{
    for (const float v : {position.X, position.Y, speed.current, speed.target, speed.sweepSpeed})
        MechanismRecords::CheckFinite(turbineRecord, "position", v);
    if (!std::isfinite(progress))
        MechanismRecords::Corrupted(turbineRecord, "progress", "no number");
    // Reuses the level check, but reports a failure as a corrupted record instead of a level
    // error.
    try {
        Validate(size, orientation, turbineRecord);
    } catch (const Scene::LevelException& e) {
        MechanismRecords::Corrupted(turbineRecord, "size", e.what());
    }
    turbine.position = position;
    turbine.size = size;
    turbine.orientation = orientation;
    turbine.state = instances.Load<Logic::Nodes::State>(state);
    // Checked before the rebuild, which calls state->IsOn() straight away.
    if (!turbine.state)
        MechanismRecords::Corrupted(turbineRecord, "state", "no state node");
    turbine.InitializeForLoad(RestoringWorld(instances, game, turbine.ownedWorld, turbineRecord));
    turbine.progress = progress;
    // Must follow the rebuild, which creates the sweep anew and would discard a restored speed.
    speed.CopyTo(*turbine.speed);
}

// ---------------------------------------------------------------- the system

TurbineSystem::TurbineSystem(uint32_t subtype) : Scene::ObjectSystemOf<Turbine>(Scene::ObjectTypeOrder::TURBINE, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
    SetLayer(Scene::ObjectLayers::FG1);
}

void TurbineSystem::OnChamberActivate()
{
    for (Turbine* turbine : entities)
        turbine->OnChamberActivate();
}

void TurbineSystem::OnChamberDeactivate()
{
    for (Turbine* turbine : entities)
        turbine->OnChamberDeactivate();
}

void TurbineSystem::Update()
{
    for (Turbine* turbine : entities)
        turbine->Update();
}

// Drawing also advances each turbine's progress, so the rotors turn once per call of this method
// and not in Update.
void TurbineSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (Turbine* turbine : entities)
        turbine->Draw();
}

void TurbineSystem::Describe(Reflection::TypeBuilder<TurbineSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TurbineSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void TurbineSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.TurbineSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void TurbineSystem::Data::OnSave(Saves::DataInstances& instances, TurbineSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

void TurbineSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, TurbineSystem& system)
{
    system.entities =
        instances.LoadRefs<Turbine>(entities, "Zividuz.Gameplay.Objects.TurbineSystem+Data.entities", "object");
}

namespace {

const Reflection::Registration<Turbine> turbineRegistration;
const Reflection::Registration<Turbine::Data> turbineDataRegistration;
const Reflection::Registration<TurbineSystem> systemRegistration;
const Reflection::Registration<TurbineSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::TurbineArguments> creator(
    [](Engine::GameSystem* game, const Scene::TurbineArguments& a) {
        if (!game)
            throw Engine::EngineException("A turbine needs a running game.");
        const Scene::Level* level = game->Level();
        // Checked before the turbine is made, with the level's file name in the message if a level
        // is loaded.
        Turbine::Validate(a.size, a.orientation, (level ? level->FileName() : std::string("the level")) + ", a turbine");
        auto turbine = Engine::MakeOwned<Turbine>();
        // The turbine keeps only a raw pointer to the world it is initialized with, so it is made
        // the owner of that world first.
        turbine->ownedWorld = MakeGameMechanismWorld(*game);
        turbine->Initialize(*turbine->ownedWorld, a.position, a.size, a.orientation, a.initState);
        return Engine::Owned<Engine::GameObject>(std::move(turbine));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
