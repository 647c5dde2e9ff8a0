/*
 * Runs smashable props from creation to wreck. Initialize stores a prop's settings and
 * InitializeForLoad builds its body and look from them through the kind's blueprint; a restored
 * prop needs only the second step. Collisions wear down health until Destroy runs, which can
 * spread to the props that FindStacks found above. The circuit node's state gates the idle sound,
 * the light and the powered layer. The system hands out indices, finds stacks after loading and
 * sorts props into the layer lists its draw methods read.
 */
#include "gameplay/objects/props/DestructibleProp.h"

#include "animation/AnimationBatches.h"
#include "engine/errors/EngineException.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/props/Obstacle.h"
#include "graphics/BatchManager.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/Chamber.h"
#include "scene/ILevelWorld.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundDescription.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Engine::VorluneVector2Extensions;

const std::array<Engine::FloatRect, 3> DestructibleProp::screenSizes{
    Engine::FloatRect(3, -3, 8, 10), Engine::FloatRect(0, -3, 18, 10), Engine::FloatRect(-4, -3, 8, 10)};
const Sounds::SoundPath DestructibleProp::instanceParamPath("instance");
const Sounds::SoundPath DestructibleProp::modeParamPath("mode");

DestructibleProp::DestructibleProp() : GameObject(Engine::Interface::CIRCUIT_OBJECT) {}

DestructibleProp::~DestructibleProp() { Release(); }

void DestructibleProp::DisposeManaged() { Release(); }

// Can be called repeatedly: disposal, the destructor and InitializeForLoad all use it, and each
// part is tested or already empty on a second run.
void DestructibleProp::Release()
{
    if (body) {
        // The handler captures this prop, so it is removed before the body is taken down.
        if (hooked)
            body->OnCollision.Unsubscribe(collisionToken);
        body->Deactivate();
    }
    hooked = false;
    // The body was built on a raw pointer to the point, so it goes first.
    body.reset();
    point.reset();
    if (soundSource) {
        soundSource->StopNow();
        soundSource->ReleaseNow();
    }
    soundSource.reset();
}

// Stores the settings before InitializeForLoad, which builds from them. The obstacle is set up
// only here, not in InitializeForLoad, so that a restored prop does not make a second one.
DestructibleProp& DestructibleProp::Initialize(IPropWorld& w, Scene::Chamber* c, Vector2 at, Vector2 size,
                                               DestructiblePropType t, int32_t v, int32_t dv, bool isOn)
{
    chamber = c;
    type = t;
    variant = v;
    destroyedVariant = dv;
    originalPosition = at;
    // Rounding the half and doubling it gives even whole sides, so half a side is whole too: 33.4
    // becomes 16.7, then 17, then 34.
    markerSize = VorluneVector2Extensions::ReturnRound(size * 0.5f) * 2.0f;
    InitializeForLoad(w);
    if (blueprint)
        blueprint->SetupObstacle(*this);
    // Created last, so IsOn is still false for a new prop while its blueprint's setup runs.
    circuitNode = &w.NewState(isOn ? 1.0f : 0.0f);
    return *this;
}

// Rebuilds what hangs on the world: look, light, body and subscription. It releases the old parts
// first, so it can run again on the same prop.
void DestructibleProp::InitializeForLoad(IPropWorld& w)
{
    Release();
    world = &w;
    const auto kind = static_cast<int32_t>(type);
    // A kind outside the table gives no blueprint instead of a bad index. Such a prop gets no
    // look, but still a body unless hasBody was cleared.
    blueprint = kind >= 0 && kind < kinds ? Blueprints()[static_cast<size_t>(kind)] : nullptr;
    states = std::make_unique<Animation::AnimationStates>();
    animation = animationLayer = nullptr;
    light.reset();
    CustomAction = nullptr;
    // Runs after the resets above, so they cannot wipe what the blueprint sets, and before the
    // body is made, because hasBody and radius are read then.
    if (blueprint)
        blueprint->Setup(*this, originalPosition, markerSize);
    if (hasBody) {
        point = std::make_unique<Physics::PhysicalPoint>(originalPosition, 1.0f, 1.0f, 1.0f);
        body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), point.get(), radius, 1.0f, false,
                                                                  1.0f);
        body->userData = this;
        body->collisionFlags = Physics::CollisionMask::NONE;
        body->collideWith = collideWith;
        body->SetIsDynamic(false);
        body->sponge = 0.0f;
        collisionToken = body->OnCollision.Subscribe([this](const Physics::BodyCollision& bc) { Body_OnCollision(bc); });
        // Records that collisionToken is live, so that Release and SetDestroyed unsubscribe once
        // between them.
        hooked = true;
        body->Activate();
    }
    // A prop restored as destroyed gets the state only, without the debris, sound and particles of
    // Destroy.
    if (isDestroyed)
        SetDestroyed();
}

// Takes ownership, while obstacle stays the pointer the rest of the class uses. Adopting null also
// turns spawnsObstacle off.
void DestructibleProp::AdoptObstacle(Engine::Owned<Obstacle> made)
{
    ownedObstacle = std::move(made);
    obstacle = ownedObstacle.get();
    spawnsObstacle = obstacle != nullptr;
}

bool DestructibleProp::IsOn() const { return circuitNode && circuitNode->IsOn(); }

Animation::AnimationConnection::Condition DestructibleProp::OnCondition()
{
    // Captures this and reads the power each time it is called, so the condition must not outlive
    // the prop.
    return [this](Animation::AnimationState&) { return IsOn(); };
}

Animation::AnimationConnection::Condition DestructibleProp::OffCondition()
{
    return [this](Animation::AnimationState&) { return IsOff(); };
}

Animation::AnimationConnection::Condition DestructibleProp::DestroyedCondition()
{
    return [this](Animation::AnimationState&) { return isDestroyed; };
}

Sounds::SoundDescription* DestructibleProp::Sound(const std::string& path) { return world->FindSoundDescription(path); }

// The light is created at position, so a blueprint has to set that before calling this.
void DestructibleProp::MakeLight(float lightRadius, float bleeding, Color color, float intensity)
{
    if (Scene::Lighting* lighting = world->Lighting())
        light.emplace(lighting->CreateLight(position, lightRadius, bleeding, color, false, intensity,
                                            Scene::Lighting::Light::maxInitialVertices));
}

void DestructibleProp::MakeSoundSource()
{
    if (Sounds::SoundSystem* sounds = world->SoundSystem())
        soundSource = std::make_unique<Sounds::SoundSource>(*sounds, world->AISound());
}

// Hits below damageThreshold do nothing and do not add up. With 10 health a hit of 7 leaves 3 and
// a second one destroys the prop, while a single hit of 10 is enough by itself.
void DestructibleProp::Body_OnCollision(const Physics::BodyCollision& collision)
{
    const float s = collision.velocityDifference.Length();
    if (!(s >= damageThreshold))
        return;
    health -= s;
    if (health > 0.0f)
        return;
    // The body's point gives the hit position, which Destroy uses to choose the part of the
    // obstacle that takes the force.
    Destroy(collision.velocityDifference * 3.0f, point ? point->Position() : position);
}

// Only changes state, with no effects, so both Destroy and a restore can use it. It may run inside
// the body's own OnCollision event, and it leaves the body in place until Release.
void DestructibleProp::SetDestroyed()
{
    health = 0.0f;
    isDestroyed = true;
    if (body) {
        if (hooked)
            body->OnCollision.Unsubscribe(collisionToken);
        hooked = false;
        body->RemoveReferences();
    }
    // A destroyed prop also switches its circuit off, so anything that reads the node sees it
    // without power.
    if (circuitNode && circuitNode->IsOn())
        circuitNode->SetState(0.0f);
}

void DestructibleProp::Destroy(Vector2 force, Vector2 hitPosition)
{
    // Remembered before SetDestroyed raises the flag, so the obstacle is thrown and the stack set
    // off only the first time. The sound, the blueprint's OnDestroy and the particles run on every
    // call.
    const bool wasDestroyed = isDestroyed;
    SetDestroyed();
    if (!wasDestroyed) {
        if (spawnsObstacle && obstacle) {
            // The obstacle is woken before the force tears it loose, and then handed to the
            // chamber as an object of its own.
            obstacle->OnChamberActivate();
            obstacle->Unattach(force * 40.0f, obstacle->GetClosestBody(hitPosition), 6.0f, 1.2f);
            world->AddToChamber(chamber, *obstacle);
        }
        if (upwardDestructionPropagation > 0.0f)
            PropagateDestruction(force);
    }
    if (destructionSound)
        if (Sounds::IAISoundPropagation* ai = world->AISound())
            ai->PlayOneShot(position, Vector2(), 1.0f, 1.0f, destructionSound, Sounds::AISoundType::TERRIFYING, false,
                            nullptr);
    if (blueprint)
        blueprint->OnDestroy(*this);
    if (hasExplosionParticles)
        world->Explode(explosionParticles, position, explosionParticlesAmount, 3.0f, force * 0.125f, Color::White(),
                       1.0f, 1.0f);
    if (soundSource && soundSource->IsPlaying())
        soundSource->Stop();
}

// Only props with a reach upwards look for neighbours, and only those with an obstacle are listed.
// The search goes through the parent system, so all props must have been added before.
void DestructibleProp::FindStacks()
{
    if (!(upwardDestructionPropagation > 0.0f))
        return;
    stackedProps.clear();
    if (!parentSystem)
        return;
    // Smaller Y is higher up, so the strip sits on the marker's top edge: a 40 by 20 marker at
    // (100, 200) with a reach of 8 covers X 80 to 120 and Y 182 to 190.
    const Engine::FloatRect strip(position.X - markerSize.X / 2,
                                  position.Y - markerSize.Y / 2 - upwardDestructionPropagation, markerSize.X,
                                  upwardDestructionPropagation);
    const auto& entities = parentSystem->entities;
    // Counts down with the test before the decrement, which keeps the unsigned index from wrapping
    // past zero.
    for (auto i = entities.size(); i-- > 0;) {
        DestructibleProp* other = entities[i];
        if (other == this || !other->obstacle)
            continue;
        if (Engine::FloatRect(other->position - other->markerSize * 0.5f, other->markerSize).Intersects(strip))
            stackedProps.push_back(other);
    }
}

// Each prop hit runs its own Destroy, so the collapse climbs on through its stack. The force gains
// a slight push away from this prop, and this position serves as the hit position, so the part
// nearest to it is struck.
void DestructibleProp::PropagateDestruction(Vector2 force)
{
    for (DestructibleProp* other : stackedProps)
        if (!other->isDestroyed)
            other->Destroy(force + VorluneVector2Extensions::SafeNormalize(other->position - position) * 0.05f, position);
}

void DestructibleProp::PlayIdleSound()
{
    if (!soundSource || !idleSound)
        return;
    // Starting is held back so that both parameters are in place before StartSound. Their indices
    // are looked up on every play, and a negative one means the sound lacks that parameter.
    soundSource->PlaySoundDelayed(idleSound, position, Vector2());
    idleInstanceParamIndex = soundSource->GetParameterIndex(instanceParamPath);
    idleModeParamIndex = soundSource->GetParameterIndex(modeParamPath);
    if (idleInstanceParamIndex >= 0 && soundSource->IsPlaying())
        soundSource->SetParameter(idleInstanceParamIndex, static_cast<float>(static_cast<uint32_t>(index) & 3u));
    if (idleModeParamIndex >= 0 && soundSource->IsPlaying())
        soundSource->SetParameter(idleModeParamIndex, soundMode);
    // Starts at the point the shared clock has reached within the period, so props with the same
    // period play in step: at time 21 with a period of 8 the sound starts at 5.
    if (globalIdlePlaybackTime > 0.0f)
        soundSource->StartSound(
            static_cast<float>(std::fmod(world->Clock().Time(), static_cast<double>(globalIdlePlaybackTime))));
    else
        soundSource->StartSound();
}

void DestructibleProp::SetSoundMode(float value)
{
    // Stored even when nothing is playing, since PlayIdleSound applies it at the next start.
    soundMode = value;
    if (soundSource && soundSource->IsPlaying() && idleModeParamIndex >= 0)
        soundSource->SetParameter(idleModeParamIndex, value);
}

// The base animation runs before the early return, so a wreck can still change its look, while the
// custom action, the powered layer and the tear-off check are for intact props.
void DestructibleProp::Update()
{
    const bool on = IsOn();
    if (soundSource && chamberActive) {
        soundSource->Update(position, Vector2());
        // Also restarts a sound that has run out while the prop is still on and intact.
        if (on && !isDestroyed && !soundSource->IsPlaying()) {
            PlayIdleSound();
        } else if ((!on || isDestroyed) && soundSource->IsPlaying()) {
            soundSource->Stop();
            soundSource->ReleaseNow();
        }
    }
    // A kind without a blueprint has no look.
    if (animation)
        animation->Update();
    if (isDestroyed)
        return;
    if (CustomAction)
        CustomAction(*this);
    if (on && animationLayer)
        animationLayer->Update();
    // An obstacle torn loose by other means counts as destruction without force. The prop is
    // marked destroyed by this, so the check does not run again.
    if (spawnsObstacle && obstacle && obstacle->IsTornOff())
        Destroy(Vector2(), obstacle->GetMiddlePosition());
}

void DestructibleProp::Draw(Graphics::BatchManager& batches)
{
    const Animation::AnimationBatches drawn = Animation::AnimationBatches::Of(batches);
    Draw(drawn);
    // The light comes after the sprites and goes out with the power or with destruction.
    if (!isDestroyed && IsOn() && light)
        if (Scene::Lighting* lighting = world->Lighting())
            lighting->DrawLight(*light);
}

void DestructibleProp::Draw(const Animation::AnimationBatches& batches)
{
    if (animation && !animation->isInvalid)
        animation->Draw(batches, position, Vector2(1.0f, 0.0f), 1.0f, 1.0f);
    if (isDestroyed || !IsOn() || !animationLayer)
        return;
    // Turns smoothly between the last two directions. Normalizing is needed because a blend of two
    // unit vectors is shorter than one.
    const Vector2 drawn = VorluneVector2Extensions::SafeNormalize(oldDirection + (direction - oldDirection) * batches.lerp);
    Engine::FloatRect scissor = animatedPart;
    animationLayer->DrawScissored(batches, position, drawn, Color::White(), scissor, 1.0f, 1.0f);
}

// The index is the prop's place in its system's list and selects its idle sound instance. An
// obstacle is woken here only if the prop is destroyed, as only then does it lead a life of its
// own.
void DestructibleProp::OnChamberActivate(int32_t at)
{
    index = at;
    if (isDestroyed && obstacle)
        obstacle->OnChamberActivate();
    chamberActive = true;
}

void DestructibleProp::OnChamberDeactivate()
{
    if (isDestroyed && obstacle)
        obstacle->OnChamberDeactivate();
    if (soundSource) {
        if (soundSource->IsPlaying())
            soundSource->Stop();
        soundSource->ReleaseNow();
    }
    // Keeps Update from starting the idle sound again until the chamber is active once more.
    chamberActive = false;
}

Scene::ObjectSystem* DestructibleProp::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new DestructiblePropSystem(subtype);
}

Logic::CircuitNode* DestructibleProp::get_CircuitNode() { return circuitNode; }

// ---------------------------------------------------------------- the system

DestructiblePropSystem::DestructiblePropSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<DestructibleProp>(Scene::ObjectTypeOrder::DESTRUCTIBLE, subtype)
{
    // One order value serves updating and all three drawing passes. Three passes are enough for
    // four prop layers, because DrawBackground1 draws two of them.
    const auto order = static_cast<int32_t>(Scene::ObjectTypeOrder::DESTRUCTIBLE);
    SetLayer(Scene::ObjectLayers::UPDATE, order);
    SetLayer(Scene::ObjectLayers::LEVEL_BG, order);
    SetLayer(Scene::ObjectLayers::BG1, order);
    SetLayer(Scene::ObjectLayers::FG1, order);
}

void DestructiblePropSystem::Add(DestructibleProp& prop)
{
    // FindStacks reaches the other props through this parent, so a prop without one has no stack.
    prop.SetParent(this);
    entities.push_back(&prop);
}

void DestructiblePropSystem::OnChamberActivate()
{
    for (size_t i = 0; i < entities.size(); ++i)
        entities[i]->OnChamberActivate(static_cast<int32_t>(i));
}

void DestructiblePropSystem::OnChamberDeactivate()
{
    for (DestructibleProp* prop : entities)
        prop->OnChamberDeactivate();
}

void DestructiblePropSystem::Update()
{
    // A prop destroyed here may add its obstacle to the chamber; this list does not change.
    for (size_t i = 0; i < entities.size(); ++i)
        entities[i]->Update();
}

// Stacks are searched only now that every prop is in the list; during loading, a prop could miss
// neighbours added after it.
void DestructiblePropSystem::PostLevelLoad()
{
    for (DestructibleProp* prop : entities)
        prop->FindStacks();
    AssignToLayers();
}

// Empties the lists first, so running it again duplicates nothing. The draw methods read only
// these lists, so a prop added or moved to another layer later shows there only after another run.
void DestructiblePropSystem::AssignToLayers()
{
    for (auto& list : layers)
        list = {};
    for (DestructibleProp* prop : entities) {
        const auto layer = static_cast<int32_t>(prop->layer);
        // Checked before the value is used as an index; a layer of 4, for example, is refused.
        if (layer < 0 || layer >= static_cast<int32_t>(DestructiblePropLayer::COUNT))
            throw Engine::EngineException("Corrupted save: the destructible prop of kind " +
                                          std::to_string(static_cast<int32_t>(prop->type)) + " at (" +
                                          std::to_string(prop->originalPosition.X) + ", " +
                                          std::to_string(prop->originalPosition.Y) + ") has layer " +
                                          std::to_string(layer) + ", not one of 0 to 3.");
        layers[static_cast<size_t>(layer)].push_back(prop);
    }
}

void DestructiblePropSystem::DrawLevelBackground(BatchManager& batches)
{
    for (DestructibleProp* prop : layers[static_cast<size_t>(DestructiblePropLayer::LEVEL_BACKGROUND)])
        prop->Draw(batches);
}

void DestructiblePropSystem::DrawBackground1(BatchManager& batches)
{
    for (DestructibleProp* prop : layers[static_cast<size_t>(DestructiblePropLayer::CHARACTER_LAYER_BACK)])
        prop->Draw(batches);
    // The people come from the first prop's world, so a system without props draws none. Drawing
    // them between the two layers puts them in front of the back props and behind the front ones.
    Scene::LevelManager* humans = entities.empty() ? nullptr : entities.front()->World().Humans();
    if (humans && humans->PropsUsersCount() > 0) {
        // The fast sprite batch has to be open on entry; it is closed around the people's own
        // drawing and opened again for the front props.
        batches.EndFastSpritePixel();
        humans->DrawPropsUsers(batches);
        batches.BeginFastSpritePixel();
    }
    for (DestructibleProp* prop : layers[static_cast<size_t>(DestructiblePropLayer::CHARACTER_LAYER_FRONT)])
        prop->Draw(batches);
}

void DestructiblePropSystem::DrawForeground1(BatchManager& batches)
{
    for (DestructibleProp* prop : layers[static_cast<size_t>(DestructiblePropLayer::LEVEL_FOREGROUND)])
        prop->Draw(batches);
}

} // namespace Zividuz::Gameplay::Objects
