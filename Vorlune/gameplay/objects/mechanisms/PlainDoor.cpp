/*
 * Simulates and draws a swinging door that people open, close and lock, and that a creature can
 * drag, ram or tear off. The wing's openness, wingOffset, runs from 0 (shut) to 1 (open) and
 * drives the picture, the detector bodies and the sounds. Interactions change flags, targets and
 * sweep speed, and the next Update moves the wing and its bodies to match. Contacts reported by
 * the detectors feed back as obstacles, noises or demolition, which hands the wing over to a
 * separate Obstacle. Initialize or a load must have built the bodies, timers and animation before
 * any step or drawing. PlainDoorSystem runs the doors together, and the registrations at the end
 * make the types and the creator known.
 */
#include "gameplay/objects/mechanisms/PlainDoor.h"

#include "animation/AnimationBatches.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationStates.h"
#include "animation/AnimationSystem.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/props/Obstacle.h"
#include "gameplay/objects/props/ObstacleConfig.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/Chamber.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "vocabulary/SkillUpgradeType.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

// Serves both as the registered type name of the save record and as the prefix of load errors, so
// the two cannot drift apart.
constexpr const char* doorRecord = "Zividuz.Gameplay.Objects.PlainDoor+Data";
// Starting flags of the wing's bodies. UpdateDetectorStates later switches STATIC_OBSTACLE and
// AI_OBSCURER with the openness; the other three stay set.
constexpr CollisionMask detectorFlags = CollisionMask::STATIC_OBSTACLE | CollisionMask::INTERACTIVE |
                                        CollisionMask::AI_INTERACTIVE | CollisionMask::AI_OBSCURER |
                                        CollisionMask::MELEE_RECEIVER;
constexpr CollisionMask detectorCollideWith = CollisionMask::LEVEL_BLOCK | CollisionMask::LIGHT_BIOMASS |
                                              CollisionMask::CHARACTER | CollisionMask::RAGDOLL |
                                              CollisionMask::WATER_BLOCK | CollisionMask::DARK_BIOMASS |
                                              CollisionMask::PIPE_BLOCK | CollisionMask::COCOON;

// Builds every asset name from two words, as the knock sound is named after a material and not
// after the door. Kind("bars", "brick") gives "Objects/door_bars_closed" but
// "sounds/demolition/obstacles/brick_pound_strong".
PlainDoor::PlainDoorConfig Kind(const std::string& kind, const std::string& knock)
{
    PlainDoor::PlainDoorConfig c;
    c.spriteOpenedLeft = "Objects/door_" + kind + "_left";
    c.spriteOpenedRight = "Objects/door_" + kind + "_right";
    c.spriteClosed = "Objects/door_" + kind + "_closed";
    c.spriteFrame = "Objects/door_frame_" + kind;
    c.spriteFrameBack = "Objects/door_" + kind + "_back_frame";
    c.spriteFrameHolderUp = "Objects/door_" + kind + "_frame_holder_up";
    c.spriteFrameHolderDown = "Objects/door_" + kind + "_frame_holder_down";
    c.knockSound = "sounds/demolition/obstacles/" + knock + "_pound_strong";
    c.creakSound = "sounds/doors/door_creak_" + kind;
    c.closeSound = "sounds/doors/door_close_" + kind;
    c.shutSound = "sounds/doors/door_shut_" + kind;
    c.lockSound = "sounds/doors/door_lock_" + kind;
    return c;
}

// The value is unsigned, so one upper bound is enough: a negative number cast to it becomes huge
// and fails too.
bool InRange(uint32_t affiliation) { return affiliation < static_cast<uint32_t>(AffiliationType::COUNT); }

} // namespace

const PlainDoor::PlainDoorConfig PlainDoor::defaultConfig{};
// The index is the door's strength: 0 and 1 share the default look, 2 is wooden, 3 is bars and 4
// is steel. Reordering the entries would change the look of existing doors, since strength is what
// gets saved.
const std::array<PlainDoor::PlainDoorConfig, 5> PlainDoor::doorConfigs{
    PlainDoorConfig{}, PlainDoorConfig{}, Kind("wooden", "wood"), Kind("bars", "brick"), Kind("steel", "reinforced")};

// Any strength outside 0 to 4 falls back to the default look instead of reading past the table.
// Both results have static lifetime, so a door may keep the address.
const PlainDoor::PlainDoorConfig& PlainDoor::ConfigFor(int32_t strength)
{
    return strength >= 0 && strength < static_cast<int32_t>(doorConfigs.size())
               ? doorConfigs[static_cast<std::size_t>(strength)]
               : defaultConfig;
}

// ---------------------------------------------------------------- support types

Vector2 PlainDoor::ReactiveDoorState::GetValue() const
{
    // Here t counts closedness: state is the value at full openness and nextState the value when
    // shut. With state (1, 1), nextState (0, 1) and openness 0.25, t is 0.75 and the result is
    // (0.25, 1). Without a parent the door counts as shut.
    const float t = std::clamp(1.0f - (parent ? parent->Openness() : 0.0f), 0.0f, 1.0f);
    return Vector2(state.X + (nextState.X - state.X) * t, state.Y + (nextState.Y - state.Y) * t);
}

// Decides who reacts to a door noise. The person who last used the door never does; with no
// current user everyone else does; otherwise the listener's side must be one that the user's side
// is aggressive towards.
bool PlainDoor::SoundSieve::CanObjectHearSound(Engine::GameObject* listener)
{
    Engine::GameObject* user = parent ? parent->User() : nullptr;
    if (!listener || listener == user)
        return false;
    if (!user)
        return true;
    const uint32_t actor = user->get_Affiliation(), target = listener->get_Affiliation();
    // A script may give any number; a side the table does not know is nobody's enemy.
    if (!InRange(actor) || !InRange(target))
        return false;
    return Affiliations::IsAggressive(static_cast<AffiliationType>(actor), static_cast<AffiliationType>(target));
}

// ---------------------------------------------------------------- building

PlainDoor::PlainDoor() : GameObject(capabilities) {}

// Releases explicitly so that the bodies go before the points they refer to, whatever the order of
// the member declarations.
PlainDoor::~PlainDoor() { ReleaseBodies(); }

// Stores what defines the door and leaves the rest to InitializeForLoad, so a new door and a
// loaded one are built by the same code. The world is kept as a plain pointer and must outlive the
// door's use of it.
PlainDoor& PlainDoor::Initialize(IMechanismWorld& w, Scene::Chamber* inChamber, Vector2 at, int32_t doorStrength,
                                 bool left)
{
    chamber = inChamber;
    position = at;
    strength = doorStrength;
    isLeft = left;
    InitializeForLoad(w);
    return *this;
}

// Rebuilds everything that is derived from position, strength, isLeft and isOpened, so those must
// be set beforehand. It may run again on the same door: timers, bodies and animation are replaced.
void PlainDoor::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    // Must come before the new points are made: assigning a new basePoint would otherwise destroy
    // the old one while the old body still refers to it.
    ReleaseBodies();
    directionMultiplier = isLeft ? -1.0f : 1.0f;
    config = &ConfigFor(strength);
    // The sieve holds this door's address and reads the user when a noise is judged, so it follows
    // later changes of user.
    soundSieve = SoundSieve(this);
    knockSound = w.FindSoundDescription(config->knockSound);
    creakSound = w.FindSoundDescription(config->creakSound);
    closeSound = w.FindSoundDescription(config->closeSound);
    shutSound = w.FindSoundDescription(config->shutSound);
    lockSound = w.FindSoundDescription(config->lockSound);
    const std::string& openedName = isLeft ? config->spriteOpenedLeft : config->spriteOpenedRight;
    closedSprite = w.Sprites(config->spriteClosed).LastSprite();
    openedSprite = w.Sprites(openedName).LastSprite();

    Physics::PhysicsSystem& physics = w.PhysicsWorld();
    basePoint = std::make_unique<Physics::PhysicalPoint>(position + Vector2(0.0f, 24.0f), Vector2(), 1.0f, 1.0f, 1.0f);
    baseBody = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, basePoint.get(), 16.0f, 1.0f, false, 1.0f);
    // The hinge body can be found for AI interaction but collides with nothing. It also gives
    // GetSideDistance the fixed end of the wing.
    baseBody->collisionFlags = CollisionMask::AI_INTERACTIVE;
    baseBody->collideWith = CollisionMask::NONE;
    baseBody->sponge = 0.0f;
    baseBody->userData = this;
    baseBody->SetIsDynamic(false);
    baseBody->Activate();
    for (int32_t i = 0; i < detectorCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Despite the name these are world positions of the shut wing, stacked 12 apart and
        // starting 6 below the door's top: 6, 18, 30 and so on. Update and PlaceDetectors add the
        // sideways shift to them, so they must not be altered as the wing moves.
        closeDetectOffsets[k] = position + Vector2(0.0f, 12.0f * static_cast<float>(i) + 6.0f);
        detectorPoints[k] = std::make_unique<Physics::PhysicalPoint>(closeDetectOffsets[k], Vector2(), 1.0f, 1.0f, 1.0f);
        auto body = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, detectorPoints[k].get(), 10.0f, 1.0f,
                                                                        false, 1.0f);
        body->restitution = 0.0f;
        body->sponge = 0.0f;
        body->repel = 0.0f;
        body->collisionFlags = detectorFlags;
        body->collideWith = detectorCollideWith;
        body->userData = this;
        body->SetIsDynamic(false);
        // The callback captures this door, which is sound because the door owns the body and
        // releases it in its destructor.
        body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { DetectObstacles(c); });
        body->Activate();
        closeDetectTriggers[k] = std::move(body);
    }
    bodiesInSimulation = true;

    // Prepared now for Demolish. All three damage stages use the opened wing's sprite, so the
    // torn-off wing looks the same whatever its damage.
    destroyedDoorConfig = std::make_shared<ObstacleConfig>();
    destroyedDoorConfig->spriteNormal = destroyedDoorConfig->spriteDamaged = destroyedDoorConfig->spriteDemolished =
        openedName;
    destroyedDoorConfig->marginSizeX = 0;
    destroyedDoorConfig->minDeformation = 0.5f;
    destroyedDoorConfig->maxDeformation = 1.5f;

    frameForeground = w.Sprites(config->spriteFrame).LastSprite();
    frameBackground = w.Sprites(config->spriteFrameBack).LastSprite();
    frameHolderUp = w.Sprites(config->spriteFrameHolderUp).LastSprite();
    frameHolderDown = w.Sprites(config->spriteFrameHolderDown).LastSprite();
    const Engine::IEngineTime& clock = w.Clock();
    obstacleTimer.emplace(clock, 0.1f);
    aiTimer.emplace(clock, 0.2f);
    interactionCooldown.emplace(clock, 1.0f);
    shutSoundTimer.emplace(clock, 0.1f);
    creakSoundTimer.emplace(clock, 0.1f);
    knockTime.emplace(clock, 0.2f);
    aiInteractionCooldown.emplace(clock, 3.0f);
    userHoldTimer.emplace(clock, 3.0f);
    // The track gets the direction in which the wing opens: left for a left door, right for the
    // other.
    grabTrack = Components::GrabForceTrack(Vector2(directionMultiplier, 0.0f), 1.25f, 2.0f);
    user = Engine::Handle<>();

    const float ow = openedSprite ? openedSprite->Width() : 0.0f;
    const float oh = openedSprite ? openedSprite->Height() : 0.0f;
    // A left wing swings out to the left of the position, so its box starts one sprite width
    // earlier. With X 100 and a width of 16 the box runs from 64 to 120, the margin of 20
    // included. A missing sprite counts as size zero and leaves just the margins.
    const float left = isLeft ? position.X - ow : position.X;
    aabb = Engine::AABB(left - 20.0f, position.Y - 20.0f, left + ow + 20.0f, position.Y + oh + 20.0f);

    // The states object owns both nodes; doorAnimation and animation are plain pointers into it
    // and become stale when it is replaced, so all three are renewed together.
    states = std::make_unique<Animation::AnimationStates>();
    const Animation::AnimationGame game(w.Clock(), w.Random());
    doorAnimation = &states->Add<Animation::AnimationNode>(game, Color::White(), 1.0f);
    const float d = directionMultiplier;
    // The two skins trade places as the wing turns: the opened one narrows to zero width while the
    // closed one widens to full. The second pair shifts the opened skin, so at half openness a
    // right door has it at (8, 24.5).
    doorAnimation->AddSkin(openedSprite, std::make_shared<ReactiveDoorState>(this, Vector2(1, 1), Vector2(0, 1), 1.0f),
                           std::make_shared<ReactiveDoorState>(this, Vector2(16 * d, 25), Vector2(0, 24), 1.0f));
    doorAnimation->AddSkin(closedSprite, std::make_shared<ReactiveDoorState>(this, Vector2(0, 1), Vector2(1, 1), 1.0f));
    wingOffset.emplace(clock, isOpened ? 1.0f : 0.0f, 2.0f);
    // Starting from the same value keeps the first Update from taking the initial openness for a
    // movement and playing a sound.
    oldWingOffset = wingOffset->current;
    animation = &states->Add<Animation::AnimationSystem>(game, *doorAnimation, 1.0f);
    animation->Reset(0);
    // The flags and places depend on wingOffset, so this has to follow its creation.
    UpdateDetectorStates();
    PlaceDetectors();
}

// Bodies go before points because each body was built on a raw pointer to its point. Calling it
// twice does no harm, as resetting an empty pointer does nothing.
void PlainDoor::ReleaseBodies()
{
    baseBody.reset();
    basePoint.reset();
    for (auto& body : closeDetectTriggers)
        body.reset();
    for (auto& point : detectorPoints)
        point.reset();
    bodiesInSimulation = false;
}

void PlainDoor::DisposeManaged() { ReleaseBodies(); }

// Takes the bodies out of the simulation but keeps the objects alive. Demolish can run inside a
// detector's own collision callback, and destroying that body there would destroy the callback
// while it executes.
void PlainDoor::RemoveBaseReferences()
{
    if (baseBody)
        baseBody->RemoveReferences();
    for (auto& body : closeDetectTriggers)
        if (body)
            body->RemoveReferences();
    bodiesInSimulation = false;
}

bool PlainDoor::AreBodiesInSimulation() const { return bodiesInSimulation; }

// ---------------------------------------------------------------- the step

void PlainDoor::Update()
{
    // Runs on the openness of the previous step, before the wing moves.
    grabTrack.Update(wingOffset->current);
    // While a creature pulls, each pull restarts this cooldown, so the target it sets by hand is
    // not overwritten. Afterwards isOpened decides again.
    if (interactionCooldown->IsFinished())
        wingOffset->target = isOpened ? 1.0f : 0.0f;
    // Forgetting the user widens the audience of later noises, since the sieve lets everyone hear
    // a door without a user.
    if (userHoldTimer->IsFinished())
        user = Engine::Handle<>();
    animation->Update();
    wingOffset->ProcessLinearInUpdate();

    const float o = wingOffset->current;
    // Leaving the middle range re-arms the creak, so one pass through it creaks at most once. A
    // wing that merely trembles around 0.5 does not creak again, and a slow one has to move more
    // than the threshold in one step.
    if (o < 0.2f || o > 0.8f) {
        canCreak = true;
    } else if (canCreak && creakSoundTimer->IsFinished() && std::fabs(o - oldWingOffset) > creakThresholdDelta) {
        PlayFiltered(creakSound, 0.2f, Sounds::AISoundType::ENVIRONMENT);
        creakSoundTimer->Set();
        canCreak = false;
    }

    // Reacts to the step in which the wing arrives at 0, not to its resting there. The exact
    // comparison works because openness is clamped or swept to the target 0. A lock sounds first
    // in rank; otherwise the sweep speed chooses between a slam and a soft close.
    if (shutSoundTimer->IsFinished() && o == 0.0f && oldWingOffset != 0.0f) {
        shutSoundTimer->Set();
        if (isLocked)
            PlayFiltered(lockSound, 0.2f, Sounds::AISoundType::ENVIRONMENT);
        else if (wingOffset->sweepSpeed > shutThresholdSpeed)
            PlayFiltered(shutSound, 1.0f, Sounds::AISoundType::TERRIFYING);
        else
            PlayFiltered(closeSound, 0.2f, Sounds::AISoundType::ENVIRONMENT);
    }

    // Something stands in the way of a closing wing, so the door turns back and loses its lock. At
    // openness 0.4 it reopens; at 0.2 or less it goes on closing. The new target is taken at the
    // start of the next step.
    if (!obstacleTimer->IsFinished() && wingOffset->target == 0.0f && o > 0.2f && o < 0.5f) {
        isOpened = true;
        isLocked = false;
    }

    // The flag outlasts the movement by one step: in the first step without change the bodies are
    // still given their final place, and then it is cleared. People cannot interact until that has
    // happened.
    if (o != oldWingOffset)
        isMovingBodies = true;
    if (isMovingBodies && bodiesInSimulation) {
        UpdateDetectorStates();
        for (int32_t i = 0; i < detectorCount; ++i) {
            const auto k = static_cast<std::size_t>(i);
            closeDetectTriggers[k]->MoveTo(closeDetectOffsets[k] + Vector2(o * wingDistance * directionMultiplier, 0.0f));
        }
    }
    if (o == oldWingOffset)
        isMovingBodies = false;
    // Must stay last, since the creak, shut and movement tests above all compare with the previous
    // step's value.
    oldWingOffset = o;
}

// Turns openness into collision behaviour. Up to 0.2 the wing blocks the way and the view, between
// that and 1 it blocks just the view, and fully open it blocks neither.
void PlainDoor::UpdateDetectorStates()
{
    // The bodies are made and released together, so the first one speaks for all.
    if (!closeDetectTriggers[0])
        return;
    const float o = wingOffset ? wingOffset->current : 0.0f;
    // The first body's flags serve as the base for all, so every detector ends up with the same
    // set; a flag changed on another one would be overwritten here.
    CollisionMask flags = closeDetectTriggers[0]->collisionFlags;
    if (o <= 0.2f)
        flags = flags | CollisionMask::STATIC_OBSTACLE | CollisionMask::AI_OBSCURER;
    else if (o < 1.0f)
        flags = (flags | CollisionMask::AI_OBSCURER) & ~CollisionMask::STATIC_OBSTACLE;
    else
        flags = flags & ~(CollisionMask::STATIC_OBSTACLE | CollisionMask::AI_OBSCURER);
    for (auto& body : closeDetectTriggers) {
        body->collisionFlags = flags;
        body->sponge = 1.0f - o;
    }
}

// Sets the bodies down at the current openness without the MoveTo used during play, for a door
// that has just been built or loaded. The bodies must exist.
void PlainDoor::PlaceDetectors()
{
    const float o = wingOffset ? wingOffset->current : 0.0f;
    for (int32_t i = 0; i < detectorCount; ++i) {
        const auto k = static_cast<std::size_t>(i);
        closeDetectTriggers[k]->TeleportTo(closeDetectOffsets[k] + Vector2(o * wingDistance * directionMultiplier, 0.0f));
    }
}

// Every caller is in Update; the sieve passed along restricts who reacts. Without a sound service
// nothing is played.
void PlainDoor::PlayFiltered(Sounds::SoundDescription* sound, float rangeScale, Sounds::AISoundType type)
{
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(position, Vector2(), 1.0f, rangeScale, sound, type, false, &soundSieve);
}

// Unlike the door's own noises, a blow on it goes out without a sieve, because the creature caused
// it and not the user.
void PlainDoor::PlayKnock(Vector2 at)
{
    if (!knockSound)
        return;
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(at, Vector2(), 0.6f, 0.4f, knockSound, Sounds::AISoundType::TERRIFYING, false, nullptr);
}

// ---------------------------------------------------------------- what humans use

void PlainDoor::Open(Engine::GameObject* by, float speed)
{
    if (!interactionCooldown->IsFinished())
        return;
    aiInteractionCooldown->Set();
    isOpened = true;
    isLocked = false;
    // Speed blends the duration, not the rate: 0 gives 1 / closeTime and 1 gives 1 / shutTime,
    // while 0.5 gives the reciprocal of their mean.
    wingOffset->sweepSpeed = 1.0f / (closeTime + (shutTime - closeTime) * speed);
    user = Engine::Handle<>(by);
    userHoldTimer->Set();
}

void PlainDoor::Close(Engine::GameObject* by, float speed, bool lock)
{
    // A plain close needs just the cooldown; a close with lock is refused as a whole when locking
    // is impossible, and the wing then does not move either. That includes a door already locked
    // and one with a recent obstacle.
    if (!(get_CanBeLocked() || !lock) || !interactionCooldown->IsFinished())
        return;
    aiInteractionCooldown->Set();
    isOpened = false;
    // An existing lock survives a close without lock.
    isLocked = isLocked || lock;
    wingOffset->sweepSpeed = 1.0f / (closeTime + (shutTime - closeTime) * speed);
    user = Engine::Handle<>(by);
    userHoldTimer->Set();
}

// The order matters: isLockedForAI overrules everything, and the present user passes before the
// cooldown that this user's own action started. Others wait for it, and may then always act on a
// shut door but on an open one just when nothing stands in the way.
bool PlainDoor::CanAIInteract(Engine::GameObject* character) const
{
    if (isLockedForAI)
        return false;
    if (character && user.Value() == character)
        return true;
    if (!aiInteractionCooldown->IsFinished())
        return false;
    if (!isOpened)
        return true;
    return obstacleTimer->IsFinished();
}

// Gives a side, not a length: 0 strictly between hinge and wing, 1 at or left of the lower end, -1
// at or right of the upper. With ends 100 and 116, X 108 gives 0, 100 gives 1 and 120 gives -1.
// When both ends coincide, as in a shut door, no X gives 0.
float PlainDoor::GetSideDistance(float x) const
{
    const float hinge = baseBody ? basePoint->Position().X : position.X;
    const float wing = detectorPoints[0] ? detectorPoints[0]->Position().X : position.X;
    const float lo = std::min(hinge, wing), hi = std::max(hinge, wing);
    if (x > lo && x < hi)
        return 0.0f;
    return x <= lo ? 1.0f : -1.0f;
}

bool PlainDoor::get_CanInteract() const { return obstacleTimer->IsFinished() && !isMovingBodies; }

bool PlainDoor::get_CanBeLocked() const { return !isLocked && canBeLocked && obstacleTimer->IsFinished(); }

// ---------------------------------------------------------------- the creature

void PlainDoor::DetectObstacles(const Physics::BodyCollision& collision)
{
    // Contacts may still be reported after the wing has gone, and would otherwise work on bodies
    // already taken out.
    if (isDemolished || !collision.a || !collision.b)
        return;
    auto* detector = dynamic_cast<Physics::Bodies::SinglePointBody*>(collision.a);
    Engine::GameObject* other = collision.b->userData;
    auto* node = dynamic_cast<MonsterNode*>(other);
    Zividuz* creature = node ? node->parent : nullptr;
    if (detector && creature) {
        // Read through the guard: never during the collision pass.
        const Vector2 at = detector->center->Position();
        // A hit counts when the creature's skill is damaging and the impact is fast enough;
        // knockTime keeps one ramming from counting at every contact.
        if (knockTime->IsFinished() && creature->ClassSkills().IsSkillDamaging() &&
            collision.velocityDifference.Length() > knockSpeed) {
            knockTime->Set();
            const MonsterSkillState* skills = creature->SkillLevels();
            const int32_t dash = skills ? skills->GetSkillLevel(SkillUpgradeType::DASH) : 0;
            // Strength 4 needs dash level 3, and strength 0 or 1 gives way at level 0. A creature
            // without skill data counts as level 0.
            if (dash >= strength - 1) {
                Demolish(detector, collision.velocityDifference * 3.0f);
                return;
            }
            PlayKnock(at);
        }
    }
    const float o = wingOffset->current;
    // A swinging wing that touches a listener alerts it directly, with no sound played. The noise
    // is terrifying while a creature's pull is recent and ordinary otherwise.
    if (other && o > 0.1f && o < 0.9f && aiTimer->IsFinished() && other->Is(Engine::Interface::CAN_HEAR_SOUNDS) &&
        soundSieve.CanObjectHearSound(other)) {
        aiTimer->Set();
        other->_Hearing_HearSound(collision.a->center->Position(), 1.0f,
                                  interactionCooldown->IsFinished() ? Sounds::AISoundType::ENVIRONMENT
                                                                    : Sounds::AISoundType::TERRIFYING);
    }
    // The door's own bodies do not count as obstacles. The timer set here is what Update, the
    // locking test and the creature's pull consult.
    if (other != this && GetSideDistance(collision.b->center->Position().X) == 0.0f)
        obstacleTimer->Set();
}

// Called again for as long as the creature pulls. It sets the openness directly, and the next
// Update notices the change and brings bodies and sounds along. The result is the body to keep
// holding: the given one, or a piece of the torn wing.
Physics::Body* PlainDoor::_Interactive_OnContinueInteraction(MonsterNode*, Body* own, Vector2 force, bool&)
{
    if (isDemolished)
        return own;
    grabTrack.TrackForce(force);
    interactionCooldown->Set();
    const float f = grabTrack.ScaledForce();
    bool fits = false;
    if (!isLocked) {
        // With something in the way the wing cannot be pulled below 0.75. A scaled force of 0.4
        // then leaves it at 0.75 and does not fit, which opens the way to tearing it off.
        const float bound = obstacleTimer->IsFinished() ? 0.0f : 0.75f;
        // Current and target are set together, so the sweep in Update has nothing left to move.
        wingOffset->current = wingOffset->target = std::clamp(f, bound, 1.0f);
        fits = f >= bound && f <= 1.0f;
    }
    // The full turn takes from 0.5 at no force to 0.3 at force 1 or more, hence a speed from 2 to
    // about 3.33. A faster pull counts at once, while a slower one closes a fifth of the gap per
    // call: from 3.33 towards 2 the first step gives about 3.07. So a wing let go still slams
    // after a hard pull.
    const float speed = 1.0f / (0.5f - 0.19999999f * std::min(std::fabs(f), 1.0f));
    if (speed > wingOffset->sweepSpeed)
        wingOffset->sweepSpeed = speed;
    else
        wingOffset->sweepSpeed += (speed - wingOffset->sweepSpeed) * 0.2f;
    // Just the weakest doors can be torn off by hand, and only when the pull goes beyond what the
    // wing can follow.
    if (strength <= 1 && (!fits || isLocked) && std::fabs(f) > grabTrack.TearoffForce()) {
        Body* torn = Demolish(own, grabTrack.GetRelativeForce2f(wingOffset->current));
        return torn ? torn : own;
    }
    return own;
}

// The released wing settles on the nearer end; at exactly 0.5 it keeps its former state. The
// target is set here because the cooldown still keeps Update from doing it.
void PlainDoor::_Interactive_OnStopInteraction(MonsterNode*, Body*)
{
    if (isLocked || isDemolished)
        return;
    if (isOpened && wingOffset->current < 0.5f)
        isOpened = false;
    else if (!isOpened && wingOffset->current > 0.5f)
        isOpened = true;
    wingOffset->target = isOpened ? 1.0f : 0.0f;
}

// Shares knockTime with ramming, so the two cannot strike in quick succession. The level rule is
// the same: strength 3 needs level 2, and a weaker attempt gives a knock.
void PlainDoor::UnattachByTentacleVortex(Zividuz& creature, Vector2 push, Body& body)
{
    if (isDemolished || !knockTime->IsFinished())
        return;
    knockTime->Set();
    const MonsterSkillState* skills = creature.SkillLevels();
    const int32_t level = skills ? skills->GetSkillLevel(SkillUpgradeType::TENTACLE_VORTEX) : 0;
    if (level >= strength - 1)
        Demolish(&body, push);
    else
        PlayKnock(body.center->Position());
}

void PlainDoor::_Hurtable_Hurt(Engine::HurtType type, Engine::GameObject*, float, Vector2 force, Vector2,
                               Body* affectedBody)
{
    // An explosion ignores strength; other kinds of harm leave the door as it is.
    if (type == Engine::HurtType::EXPLOSION)
        Demolish(affectedBody, force);
}

// Replaces the wing by an Obstacle and returns the body torn from it, or null when the door was
// already demolished or nothing came loose. The door object itself stays for its remaining frame.
Physics::Body* PlainDoor::Demolish(Body* body, Vector2 push)
{
    if (isDemolished)
        return nullptr;
    // Set before anything else so that contacts or harm arising from the steps below cannot
    // demolish the door twice.
    isDemolished = true;
    const Vector2 at = body && body->center ? body->center->Position() : position + Vector2(0.0f, 24.0f);
    auto wing = Engine::MakeOwned<Obstacle>();
    Obstacle& obstacle = *wing;
    // The obstacle keeps its own world, which therefore lives as long as it does and does not
    // depend on this door.
    obstacle.ownedWorld = world->MakeObstacleWorld();
    obstacle.Initialize(*obstacle.ownedWorld, position + Vector2(-16.0f, 0.0f), 32, 48, strength, destroyedDoorConfig,
                        true);
    // Ownership moves to the chamber, but the object stays in place, so the reference taken above
    // remains usable.
    demolishedWing = &world->AddToChamber(chamber, Engine::Owned<Engine::GameObject>(std::move(wing)));
    // Has to precede the tearing, or the pieces would start out overlapping the wing's own bodies.
    RemoveBaseReferences();
    Body* returned = obstacle.Unattach(push, obstacle.GetClosestBody(at), 3.0f, 1.2f);
    obstacle.OnChamberActivate();
    if (returned)
        returned->AddForce(push);
    return returned;
}

Scene::MaterialType PlainDoor::get__Material_GetMaterial()
{
    return openedSprite ? openedSprite->Material() : Scene::MaterialType::METAL;
}

// ---------------------------------------------------------------- drawing

bool PlainDoor::IsVisible() const { return aabb.Overlaps(world->CameraBounds()); }

// Has no test for demolition: the back of the frame remains when the wing is gone.
void PlainDoor::DrawBackground(const Animation::AnimationBatches&)
{
    if (!IsVisible())
        return;
    if (frameBackground)
        frameBackground->Draw(position, Color::White());
}

void PlainDoor::DrawForeground(const Animation::AnimationBatches& batches)
{
    if (!IsVisible())
        return;
    // After a demolition the wing and the front frame vanish while both holders are still drawn.
    // The front frame comes last so that it covers the wing.
    if (!isDemolished && !animation->isInvalid) {
        const Vector2 at = position + Vector2(0.0f, wingOffset->current > 0.5f ? -0.5f : 0.0f);
        animation->Draw(0, batches, at, Vector2(1.0f, 0.0f), 1.0f, 1.0f);
        animation->Draw(1, batches, at, Vector2(1.0f, 0.0f), 1.0f, 1.0f);
    }
    if (frameHolderUp)
        frameHolderUp->Draw(position, Color::White());
    if (frameHolderDown)
        frameHolderDown->Draw(position + Vector2(0.0f, 48.0f), Color::White());
    if (!isDemolished && frameForeground)
        frameForeground->Draw(position, Color::White());
}

Scene::ObjectSystem* PlainDoor::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new PlainDoorSystem(subtype);
}

// ---------------------------------------------------------------- records

void PlainDoor::Describe(Reflection::TypeBuilder<PlainDoor>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlainDoor", vorluneModule).Base<Engine::GameObject>();
}

void PlainDoor::PlainDoorConfig::Describe(Reflection::TypeBuilder<PlainDoorConfig>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlainDoor+PlainDoorConfig", vorluneModule);
    type.Field("spriteOpenedLeft", &PlainDoorConfig::spriteOpenedLeft);
    type.Field("spriteOpenedRight", &PlainDoorConfig::spriteOpenedRight);
    type.Field("spriteClosed", &PlainDoorConfig::spriteClosed);
    type.Field("spriteFrame", &PlainDoorConfig::spriteFrame);
    type.Field("spriteFrameBack", &PlainDoorConfig::spriteFrameBack);
    type.Field("spriteFrameHolderUp", &PlainDoorConfig::spriteFrameHolderUp);
    type.Field("spriteFrameHolderDown", &PlainDoorConfig::spriteFrameHolderDown);
    type.Field("knockSound", &PlainDoorConfig::knockSound);
    type.Field("creakSound", &PlainDoorConfig::creakSound);
    type.Field("closeSound", &PlainDoorConfig::closeSound);
    type.Field("shutSound", &PlainDoorConfig::shutSound);
    type.Field("lockSound", &PlainDoorConfig::lockSound);
}

void PlainDoor::ReactiveDoorState::Describe(Reflection::TypeBuilder<ReactiveDoorState>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlainDoor+ReactiveDoorState", vorluneModule);
    type.Field("scale", &ReactiveDoorState::scale);
    type.Field("state", &ReactiveDoorState::state);
    type.Field("nextState", &ReactiveDoorState::nextState);
}

void PlainDoor::SoundSieve::Describe(Reflection::TypeBuilder<SoundSieve>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlainDoor+SoundSieve", vorluneModule);
}

void PlainDoor::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(doorRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("chamber", &Data::chamber);
    type.Field("position", &Data::position);
    type.Field("isLeft", &Data::isLeft);
    type.Field("isOpened", &Data::isOpened);
    type.Field("isLocked", &Data::isLocked);
    type.Field("isLockedForAI", &Data::isLockedForAI);
    type.Field("isDemolished", &Data::isDemolished);
    type.Field("canBeLocked", &Data::canBeLocked);
    type.Field("strength", &Data::strength);
    type.Field("wingOffset", &Data::wingOffset);
}

// Saves what defines the door and the wing's exact motion, so a half-open door resumes halfway.
// Timers, user, bodies and sprites are left out and built anew on loading.
void PlainDoor::Data::OnSave(Saves::DataInstances& instances, PlainDoor& door)
{
    chamber = instances.SaveRef(door.chamber);
    position = door.position;
    isLeft = door.isLeft;
    isOpened = door.isOpened;
    isLocked = door.isLocked;
    isLockedForAI = door.isLockedForAI;
    isDemolished = door.isDemolished;
    canBeLocked = door.canBeLocked;
    strength = door.strength;
    wingOffset.CopyFrom(*door.wingOffset);
}

void PlainDoor::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, PlainDoor& door)
{
    // Checked before the door is touched, and necessary despite the clamps below, since std::clamp
    // lets a NaN through.
    MechanismRecords::CheckFinite(doorRecord, "position", position.X);
    MechanismRecords::CheckFinite(doorRecord, "position", position.Y);
    for (const float v : {wingOffset.current, wingOffset.target, wingOffset.sweepSpeed})
        MechanismRecords::CheckFinite(doorRecord, "wingOffset", v);
    // A world offered by the loader is preferred; otherwise the door makes one and owns it,
    // because it keeps just a plain pointer to it.
    IMechanismWorld* w = instances.Service<IMechanismWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(doorRecord) + ": no level to restore into.");
        door.ownedWorld = MakeGameMechanismWorld(*game);
        w = door.ownedWorld.get();
    }
    door.chamber = instances.Load<Scene::Chamber>(chamber);
    door.position = position;
    door.isLeft = isLeft;
    door.isOpened = isOpened;
    door.isLocked = isLocked;
    door.isLockedForAI = isLockedForAI;
    door.isDemolished = isDemolished;
    door.canBeLocked = canBeLocked;
    door.strength = strength;
    door.InitializeForLoad(*w);
    // The openness goes in after the rebuild, which starts the wing at its end.
    wingOffset.CopyTo(*door.wingOffset);
    door.wingOffset->current = std::clamp(door.wingOffset->current, 0.0f, 1.0f);
    door.wingOffset->target = std::clamp(door.wingOffset->target, 0.0f, 1.0f);
    // Without this the first Update would compare with the rebuilt end position and could creak or
    // move bodies for a jump that never happened.
    door.oldWingOffset = door.wingOffset->current;
    // The rebuild placed the bodies for an end position, so flags and places are derived again
    // from the loaded openness.
    door.UpdateDetectorStates();
    door.PlaceDetectors();
    // The rebuild also makes bodies for a demolished door; they are taken out again so that
    // nothing invisible blocks the way.
    if (door.isDemolished)
        door.RemoveBaseReferences();
}

// ---------------------------------------------------------------- the system

PlainDoorSystem::PlainDoorSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<PlainDoor>(Scene::ObjectTypeOrder::PLAIN_DOOR, subtype)
{
    // The layers match the methods below. The foreground gets an order of its own, apart from the
    // order of the other two passes.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
    SetLayer(Scene::ObjectLayers::FG2, static_cast<int32_t>(Scene::ObjectTypeOrder::PLAIN_DOOR_FOREGROUND));
}

void PlainDoorSystem::DisposeManaged()
{
    // A door may have been disposed on its own before, so those are skipped.
    for (PlainDoor* door : entities)
        if (!door->IsDisposed())
            door->Dispose();
}

void PlainDoorSystem::Update()
{
    for (PlainDoor* door : entities)
        door->Update();
}

void PlainDoorSystem::DrawBackground1(Graphics::BatchManager& batches)
{
    // With no doors the layer is not even begun; otherwise all doors share one begin and end.
    if (entities.empty())
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_1));
    const Animation::AnimationBatches animation = Animation::AnimationBatches::Of(batches);
    for (PlainDoor* door : entities)
        door->DrawBackground(animation);
    batches.EndLayer();
}

void PlainDoorSystem::DrawForeground2(Graphics::BatchManager& batches)
{
    if (entities.empty())
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::FOREGROUND_2));
    const Animation::AnimationBatches animation = Animation::AnimationBatches::Of(batches);
    for (PlainDoor* door : entities)
        door->DrawForeground(animation);
    batches.EndLayer();
}

void PlainDoorSystem::Describe(Reflection::TypeBuilder<PlainDoorSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlainDoorSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void PlainDoorSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PlainDoorSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// Objects at namespace scope are constructed during static initialisation, so the types are
// registered without any explicit call.
const Reflection::Registration<PlainDoor> doorRegistration;
const Reflection::Registration<PlainDoor::Data> doorDataRegistration;
const Reflection::Registration<PlainDoor::PlainDoorConfig> configRegistration;
const Reflection::Registration<PlainDoor::ReactiveDoorState> reactiveRegistration;
const Reflection::Registration<PlainDoor::SoundSieve> sieveRegistration;
const Reflection::Registration<PlainDoorSystem> systemRegistration;
const Reflection::Registration<PlainDoorSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::PlainDoorArguments> creator(
    [](Engine::GameSystem* game, const Scene::PlainDoorArguments& a) {
        if (!game)
            throw Engine::EngineException("A plain door needs a running game.");
        auto door = Engine::MakeOwned<PlainDoor>();
        // Must precede Initialize, which stores the address of this world; the door owns it and so
        // keeps it alive.
        door->ownedWorld = MakeGameMechanismWorld(*game);
        door->Initialize(*door->ownedWorld, a.chamber, a.position, a.strength, a.isLeft);
        // Initialize does not take these flags, so they follow it. Update turns isOpened into the
        // wing's target once the interaction cooldown allows.
        door->isOpened = a.isOpened;
        door->isLocked = a.isLocked;
        door->isLockedForAI = a.isLockedForAI;
        door->canBeLocked = a.canBeLocked;
        return Engine::Owned<Engine::GameObject>(std::move(door));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
