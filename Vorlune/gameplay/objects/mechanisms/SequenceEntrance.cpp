/*
 * Lets the creature squeeze into a doorway, shuts it behind it and completes the level, and shows
 * the doorway wrecked once a save made after that moment is loaded. Contact with biomass starts
 * the closing key-frames; Draw advances them, firing their callbacks and leaving the current pose
 * in tmpState, and Update reads that pose for smoke, dust and lamp positions. Update also waits
 * for the animation and a delay before it completes the level, and publishes two circuit states.
 * Initialize makes those states and then calls InitializeForLoad, which a restore calls directly
 * after filling in the saved fields.
 */
#include "gameplay/objects/mechanisms/SequenceEntrance.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/services/GameSystem.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "postprocessing/CellsEffect.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <cmath>
#include <numbers>
#include <string>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using Pose = SequenceEntrance::AnimationState;

constexpr const char* entranceRecord = "Zividuz.Gameplay.Objects.SequenceEntrance+Data";
// Animation time is counted in ticks of 100 ns, so this must agree with the 1e-7 factor that
// Compute uses to turn ticks back into seconds.
constexpr int64_t ticksPerSecond = 10000000;
constexpr Color glowColour{173, 255, 225, 255};
constexpr Color warmColour{226, 187, 130, 255};
constexpr float pi = std::numbers::pi_v<float>;

Pose Make(std::array<Vector2, 5> left, std::array<Vector2, 5> right, std::array<Vector2, 3> up,
          std::array<Vector2, 3> down, float illumination)
{
    return Pose{left, right, up, down, illumination};
}

// Objects in one source file are initialized in the order of their definitions, so these three
// must stay above the poses that copy them.
const std::array<Vector2, 3> shut{Vector2(0, 0), Vector2(0, 0), Vector2(0, 0)};
const std::array<Vector2, 3> upHalf{Vector2(0, -16), Vector2(0, -16), Vector2(0, -16)};
const std::array<Vector2, 3> downHalf{Vector2(0, 16), Vector2(0, 16), Vector2(0, 16)};

// Flips X and keeps Y, so a left part at (-48, -32) gets its right partner at (48, -32). Index i
// means the same part on both sides.
std::array<Vector2, 5> Mirror(const std::array<Vector2, 5>& left)
{
    std::array<Vector2, 5> right{};
    for (size_t i = 0; i < left.size(); ++i)
        right[i] = Vector2(-left[i].X, left[i].Y);
    return right;
}

Pose Symmetric(std::array<Vector2, 5> left, std::array<Vector2, 3> up, std::array<Vector2, 3> down, float glow)
{
    return Make(left, Mirror(left), up, down, glow);
}

// With the default rounding mode, halves go to the even neighbour: 2.5 gives 2 and -2.5 gives -2.
// As the sign makes no difference, mirrored wings stay mirrored after rounding.
float RoundHalfEven(float v) { return std::nearbyint(v); }

// Turns a missing sprite into an exception while the entrance is being set up, because Draw uses
// these pointers without checking them.
const Graphics::Sprite* Single(IMechanismWorld& w, const std::string& name)
{
    const Graphics::Sprite* sprite = w.Sprites(name).LastSprite();
    if (!sprite)
        throw Engine::EngineException("A sequence entrance needs the sprite \"" + name + "\".");
    return sprite;
}

// The index of a name is the part number used by Offset, drawOrder, shell and shellIllum: 0-4 left
// wing, 5-9 right wing, 10-12 upper parts, 13-15 lower parts. Reordering the names means changing
// all of them, as well as the literal 11 and 14 in Draw.
const char* const shellNames[16] = {
    "Sequences/seq_entrance_l_0", "Sequences/seq_entrance_l_1", "Sequences/seq_entrance_l_2",
    "Sequences/seq_entrance_l_3", "Sequences/seq_entrance_l_4", "Sequences/seq_entrance_r_0",
    "Sequences/seq_entrance_r_1", "Sequences/seq_entrance_r_2", "Sequences/seq_entrance_r_3",
    "Sequences/seq_entrance_r_4", "Sequences/seq_entrance_u_l", "Sequences/seq_entrance_u",
    "Sequences/seq_entrance_u_r", "Sequences/seq_entrance_d_l", "Sequences/seq_entrance_d",
    "Sequences/seq_entrance_d_r"};

// The parts' offsets in the pose, in the order of shellNames.
Vector2 Offset(const Pose& p, int part)
{
    // Each range subtracts its first part number: part 14 skips the first three tests and reads
    // down[1], the middle lower part.
    if (part < 5)
        return p.leftWing[static_cast<size_t>(part)];
    if (part < 10)
        return p.rightWing[static_cast<size_t>(part - 5)];
    if (part < 13)
        return p.up[static_cast<size_t>(part - 10)];
    return p.down[static_cast<size_t>(part - 13)];
}

// leftWing3, leftWing4, rightWing3, rightWing4, leftWing0..2, rightWing0..2, up, upLeft, upRight,
// down, downLeft, downRight.
constexpr int drawOrder[16] = {3, 4, 8, 9, 0, 1, 2, 5, 6, 7, 11, 10, 12, 14, 13, 15};

} // namespace

void DescribeType(Reflection::TypeBuilder<SequenceEntranceAnimationState>& type)
{
    using E = SequenceEntranceAnimationState;
    type.Name("Zividuz.Gameplay.Objects.SequenceEntranceAnimationState", vorluneModule);
    type.Enumerator("OPENED", E::OPENED);
    type.Enumerator("CLOSED", E::CLOSED);
    type.Enumerator("DESTROYED", E::DESTROYED);
}

// y grows downward; the right wing mirrors the left.
const Pose SequenceEntrance::closed = Symmetric(
    {Vector2(-16, 0), Vector2(-72, 0), Vector2(-16, 0), Vector2(-48, -32), Vector2(-48, 32)}, shut, shut, 1);
const Pose SequenceEntrance::opened =
    Symmetric({Vector2(-32, -32), Vector2(-32, 0), Vector2(-32, 32), Vector2(-56, 0), Vector2(-56, 0)},
              {Vector2(-16, -32), Vector2(0, -32), Vector2(16, -32)}, {Vector2(-16, 32), Vector2(0, 32), Vector2(16, 32)},
              0);
// The wings stand exactly as in closed; the upper and lower parts sit 16 apart from their shut
// places and the glow is out. Blending from closed therefore moves just those parts and dims the
// light.
const Pose SequenceEntrance::destroyed = Symmetric(
    {Vector2(-16, 0), Vector2(-72, 0), Vector2(-16, 0), Vector2(-48, -32), Vector2(-48, 32)}, upHalf, downHalf, 0);
const Pose SequenceEntrance::closing1 = Symmetric(
    {Vector2(-32, -32), Vector2(-64, 0), Vector2(-32, 32), Vector2(-88, 0), Vector2(-88, 0)}, upHalf, downHalf, 0);
const Pose SequenceEntrance::closing2 = Symmetric(
    {Vector2(-32, -32), Vector2(-64, 0), Vector2(-32, 32), Vector2(-88, -32), Vector2(-88, 32)}, upHalf, downHalf, 1);
const Pose SequenceEntrance::closing3 = Symmetric(
    {Vector2(-32, -32), Vector2(-88, 0), Vector2(-32, 32), Vector2(-88, -32), Vector2(-88, 32)}, upHalf, downHalf, 1);
const Pose SequenceEntrance::closing4 = Symmetric(
    {Vector2(-16, -16), Vector2(-72, 0), Vector2(-16, 16), Vector2(-72, -32), Vector2(-72, 32)}, upHalf, downHalf, 1);
const Pose SequenceEntrance::closing5 = Symmetric(
    {Vector2(-16, 0), Vector2(-72, 0), Vector2(-16, 0), Vector2(-72, -32), Vector2(-72, 32)}, shut, shut, 1);
const Pose SequenceEntrance::closing6 = Symmetric(
    {Vector2(-16, 0), Vector2(-72, 0), Vector2(-16, 0), Vector2(-48, -32), Vector2(-48, 32)}, shut, shut, 1);

// ---------------------------------------------------------------- poses and key-frames

void SequenceEntrance::AnimationState::Lerp(AnimationState& output, const AnimationState& from,
                                            const AnimationState& to, float t, bool smoothing)
{
    // One factor drives all parts and the glow, so they move in step. Without smoothing, t = 0.3
    // between closing1 and closing2 takes the Y of leftWing[3] from 0 to -9.6, rounded to -10,
    // while the glow is left unrounded at 0.3.
    const float k = smoothing ? Engine::EngineMath::Smooth01(t) : t;
    const auto blend = [k](Vector2 a, Vector2 b) {
        return Vector2(RoundHalfEven(a.X + (b.X - a.X) * k), RoundHalfEven(a.Y + (b.Y - a.Y) * k));
    };
    for (size_t i = 0; i < 5; ++i) {
        output.leftWing[i] = blend(from.leftWing[i], to.leftWing[i]);
        output.rightWing[i] = blend(from.rightWing[i], to.rightWing[i]);
    }
    for (size_t i = 0; i < 3; ++i) {
        output.up[i] = blend(from.up[i], to.up[i]);
        output.down[i] = blend(from.down[i], to.down[i]);
    }
    output.illumination = from.illumination + (to.illumination - from.illumination) * k;
}

// Appends to four parallel lists that must keep equal lengths, since Compute reads them with one
// index. The seconds and the smoothing belong to the stretch from this state to the next, so those
// of the last state have no effect. The callback runs when this state is reached and may be empty.
SequenceEntrance::Animation& SequenceEntrance::Animation::Add(const AnimationState& state, float seconds, bool smooth,
                                                              std::function<void()> callback)
{
    states.push_back(state);
    durations.push_back(seconds);
    smoothing.push_back(smooth);
    callbacks.push_back(std::move(callback));
    ++totalStates;
    return *this;
}

// Rewinds to the first state and arms its callback, which runs at the next Compute and not here.
void SequenceEntrance::Animation::Start()
{
    currentState = 0;
    freshRun = true;
}

// Writes the pose for the time reached so far and only then adds the elapsed ticks, so a fresh
// animation first shows its opening state unchanged. At most one state is passed per call, which
// means a long frame cannot skip a callback. Once finished, it leaves the output untouched.
void SequenceEntrance::Animation::Compute(int64_t elapsedTicks, AnimationState& output)
{
    if (currentState >= totalStates)
        return;
    const auto at = static_cast<size_t>(currentState);
    if (freshRun) {
        if (callbacks[at])
            callbacks[at]();
        freshRun = false;
    }
    if (currentState < totalStates - 1) {
        const float d = durations[at];
        AnimationState::Lerp(output, states[at], states[at + 1], static_cast<float>(static_cast<double>(ticks) * 1e-7 / d),
                             smoothing[at]);
        ticks += elapsedTicks;
        // The surplus is carried into the next stretch so that the total length does not depend on
        // the frame rate. A stretch of 0.4 s is 4000000 ticks: at 3900000, a step of 200000 gives
        // 4100000, and the next state starts with 100000.
        const auto length = static_cast<int64_t>(static_cast<double>(d) * static_cast<double>(ticksPerSecond));
        if (ticks >= length) {
            ticks -= length;
            freshRun = true;
            ++currentState;
        }
        return;
    }
    // The last state has nothing to blend towards, so it is blended with itself and the animation
    // finishes in the same call that ran its callback.
    AnimationState::Lerp(output, states.back(), states.back(), 0.0f, false);
    currentState = totalStates;
}

// ---------------------------------------------------------------- the entrance

SequenceEntrance::SequenceEntrance() : GameObject(capabilities) {}

SequenceEntrance::~SequenceEntrance()
{
    if (source)
        source->StopNow();
    ReleaseBody();
}

// The subscription captures this entrance and the body was built on a raw pointer to bodyCenter,
// so the order is unsubscribe, then body, then centre. Does nothing without a body, which lets
// InitializeForLoad call it on the first setup too.
void SequenceEntrance::ReleaseBody()
{
    if (!interactionBody)
        return;
    interactionBody->OnCollision.Unsubscribe(static_cast<uint32_t>(collisionToken));
    interactionBody.reset();
    bodyCenter.reset();
}

// Creates the two circuit nodes here and not in InitializeForLoad, so that a restore keeps the
// nodes it has loaded. The position and screen must be set before that call, which reads both.
SequenceEntrance& SequenceEntrance::Initialize(IMechanismWorld& w, Vector2 at, SequenceEntranceScreen shown,
                                               std::string next, bool initState)
{
    position = at;
    screen = shown;
    nextLevel = std::move(next);
    state = &w.NewState(initState ? 1.0f : 0.0f);
    destroyedState = &w.NewState(0.0f);
    animationState = SequenceEntranceAnimationState::OPENED;
    InitializeForLoad(w);
    return *this;
}

// Builds all that the record does not hold: sprites, sounds, lights, animations and the detecting
// body. It expects position, screen, animationState, returnDestroyed and both nodes to be in
// place, and replaces whatever an earlier call built. The given world is kept by pointer and has
// to outlive the entrance's use of it.
void SequenceEntrance::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    terminalSprite = &w.Sprites("Sequences/seq_entrance_term");
    seqLoadingSprite = &w.Sprites("Sequences/seq_loading");
    const char* screens[] = {"Sequences/seq0_screen", "Sequences/seq1_screen", "Sequences/seq2_screen"};
    const auto shownIndex = static_cast<size_t>(screen);
    // A screen value outside 0 to 2 falls back to the first picture; a negative one becomes a huge
    // size_t and so fails the same test.
    screenSprite = &w.Sprites(screens[shownIndex < 3 ? shownIndex : 0]);
    for (size_t i = 0; i < 16; ++i) {
        shell[i] = Single(w, shellNames[i]);
        shellIllum[i] = Single(w, std::string(shellNames[i]) + "_illumination");
    }
    bg = Single(w, "Sequences/seq_entrance_bg");
    bgIllumination = Single(w, "Sequences/seq_entrance_bg_illumination");
    squeezeDelay.emplace(w.Clock(), squeezeSeconds);
    squeezeDelay->Reset();
    idleSound = w.FindSoundDescription("sounds/sequence_entrance/idle");
    closingSound = w.FindSoundDescription("sounds/sequence_entrance/closing");
    destructionSound = w.FindSoundDescription("sounds/sequence_entrance/destruction");
    source.reset();
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        source = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    illuminationLight.reset();
    screenLight1.reset();
    screenLight2.reset();
    // Without lighting the three lights stay empty, so Update and Draw test each one before using
    // it.
    if (Scene::Lighting* lighting = w.Lighting()) {
        illuminationLight = lighting->CreateLight(position, 600, 32, glowColour, false, 1.0f, 6);
        screenLight1 = lighting->CreateLight(position, 64, 32, glowColour, false, 0.5f, 6);
        screenLight2 = lighting->CreateLight(position, 64, 32, warmColour, false, 0.5f, 6);
    }
    // Each callback fires at the sum of the durations before it: smoke at 2 + 2 + 1 + 0.7 + 0.7 =
    // 6.4 s, DoorClose at 6.8 s and ClosingEnded at 7.2 s. The doubled opened state holds the door
    // still for the first 2 s. The callbacks capture this entrance, so the animations must not
    // outlive it.
    closing = Animation();
    closing.Add(opened, 2, true, nullptr)
        .Add(opened, 2, true, nullptr)
        .Add(closing1, 1, false, nullptr)
        .Add(closing2, 0.7f, false, nullptr)
        .Add(closing3, 0.7f, true, nullptr)
        .Add(closing4, 0.4f, false, [this] { StartSmokeEmission(); })
        .Add(closing5, 0.4f, false, [this] { DoorClose(); })
        .Add(closing6, 1, false, [this] { ClosingEnded(); });
    // The 3 s belong to the blend from closed to destroyed; DoorDamaged runs when that blend is
    // over. Halfway, at 1.5 s, the upper parts stand at Y -8 and the glow is 0.5.
    destroying = Animation();
    destroying.Add(closed, 3, false, nullptr).Add(destroyed, 0.1f, false, [this] { DoorDamaged(); });
    activeAnimation = nullptr;

    ReleaseBody();
    bodyCenter = std::make_unique<Physics::PhysicalPoint>(position, Vector2(), 1.0f, 1.0f, 1.0f);
    interactionBody = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), bodyCenter.get(), bodyRadius,
                                                                         1.0f, false, 1.0f);
    interactionBody->restitution = 0;
    interactionBody->sponge = 0;
    // The body carries no collision flags of its own and looks for biomass alone: it serves to
    // notice the creature.
    interactionBody->collisionFlags = CollisionMask::NONE;
    interactionBody->collideWith = CollisionMask::BIOMASS;
    interactionBody->userData = this;
    collisionToken = static_cast<int32_t>(interactionBody->OnCollision.Subscribe(
        [this](const Physics::BodyCollision& c) { OnDetectBiomass(c); }));

    // The save was made after the creature had entered, so the entrance goes straight to
    // DESTROYED, whatever animationState was stored, and plays its destruction. The flag is
    // cleared before the checkpoint is requested, so a record taken from then on does not replay
    // it. The checkpoint itself waits for the next Update.
    if (returnDestroyed) {
        animationState = SequenceEntranceAnimationState::DESTROYED;
        smokeEmission = false;
        StartAnimation(destroying);
        returnDestroyed = false;
        saveAdhocCheckpoint = true;
        w.PlayOneShot(position, 1.0f, destructionSound);
    }
}

// Keeps the address, so the animation must be a member such as closing or destroying and not a
// temporary.
void SequenceEntrance::StartAnimation(Animation& animation)
{
    activeAnimation = &animation;
    animation.Start();
}

// Gives null when the handle is empty or holds some other kind of object, so callers have to test
// the result.
Zividuz* SequenceEntrance::SqueezingCreature() const { return dynamic_cast<Zividuz*>(monsterSqueezingIn.Value()); }

void SequenceEntrance::OnDetectBiomass(const Physics::BodyCollision& c)
{
    // Contacts may go on until Update deactivates the body; this test stops them from starting the
    // closing again.
    if (animationState != SequenceEntranceAnimationState::OPENED)
        return;
    // Our body can be on either side of the collision pair, so the other side is picked by
    // comparison.
    const Physics::Body* other = c.a == interactionBody.get() ? c.b : c.a;
    auto* node = other ? dynamic_cast<MonsterNode*>(other->userData) : nullptr;
    Zividuz* creature = node ? node->parent : nullptr;
    if (!creature ||
        !creature->WantsToPerformExternalInteraction(PlayerLocalization::INTERACTION_SEQUENCE_ENTRANCE().token.c_str(),
                                                     nullptr))
        return;
    monsterSqueezingIn = Engine::Handle<>(creature);
    creature->SqueezeTo(position, -1.0f, 1.4f, true);
    // The state changes as the closing begins, not when it ends. CLOSED and returnDestroyed are
    // set together, so a save made during the closing comes back as a destroyed entrance and not
    // as a half-shut one.
    animationState = SequenceEntranceAnimationState::CLOSED;
    returnDestroyed = true;
    loadLevelOnAnimationEnd = true;
    smokeEmission = false;
    StartAnimation(closing);
    world->PlayOneShot(position, 1.0f, closingSound);
}

void SequenceEntrance::DoorClose()
{
    world->SmokeBurst(position, 40, 1.0f, Color::White(), 1.5f);
    world->Shake(40.0f, 0.5f);
}

// Runs inside the Compute call that finishes the closing animation, so the delay is already
// restarted when Update first sees the animation as over.
void SequenceEntrance::ClosingEnded()
{
    smokeEmission = false;
    squeezeDelay->Set(squeezeSeconds);
}

// Writes to the node only when its on/off value differs, so Update can call this every time
// without setting the same state again. A null node is skipped.
void SequenceEntrance::Publish(Logic::Nodes::State* node, bool on)
{
    if (node && node->IsOn() != on)
        node->SetState(on ? 1.0f : 0.0f);
}

void SequenceEntrance::Update()
{
    if (saveAdhocCheckpoint) {
        world->SaveAdhocCheckpoint();
        saveAdhocCheckpoint = false;
    }
    if (source)
        source->Update(position, Vector2());
    // The idle sound and the detecting body both exist for the open door alone. Each is tested
    // first, so the sound restarts when it runs out and the body is switched just once per change.
    if (animationState == SequenceEntranceAnimationState::OPENED) {
        if (source && idleSound && !source->IsPlaying())
            source->PlaySound(idleSound, position, Vector2());
        if (interactionBody && !interactionBody->IsActive())
            interactionBody->Activate();
    } else {
        if (source && source->IsPlaying())
            source->Stop();
        if (interactionBody && interactionBody->IsActive())
            interactionBody->Deactivate();
    }
    // Draw clears activeAnimation when it finishes, so a null pointer counts as not animating too.
    const bool animating = activeAnimation && !activeAnimation->IsFinished();
    // Needs the request, a finished animation and the elapsed delay together. Clearing the request
    // afterwards makes the level complete once and not on every later update.
    if (loadLevelOnAnimationEnd && !animating && squeezeDelay->IsFinished()) {
        if (Postprocessing::CellsEffect* cells = world->Cells()) {
            cells->RandomizeCells(world->Random());
            // FadeTo plays the fade sound only for a new target.
            cells->FadeTo(1.0f, 0.7f);
        }
        world->CompleteWithoutBeating(nextLevel, 0, true);
        loadLevelOnAnimationEnd = false;
    }
    if (smokeEmission) {
        // The four jets follow the outer wing parts of the last drawn pose. With leftWing[3] at
        // (-72, -32) the first jet starts at (-56, -50) from the centre. Each rotation is the
        // angle of its velocity: (6, -6) with Y downward is -pi/4.
        const Vector2 at[4] = {position + tmpState.leftWing[3] + Vector2(16, -18),
                               position + tmpState.leftWing[4] + Vector2(16, 18),
                               position + tmpState.rightWing[3] + Vector2(-16, -18),
                               position + tmpState.rightWing[4] + Vector2(-16, 18)};
        const Vector2 velocity[4] = {Vector2(6, -6), Vector2(6, 6), Vector2(-6, -6), Vector2(-6, 6)};
        const float rotation[4] = {-pi / 4, pi / 4, -3 * pi / 4, 3 * pi / 4};
        for (int i = 0; i < 4; ++i)
            world->PressurizedSmoke(at[i], velocity[i], rotation[i]);
    }
    // Every fourth physics frame is enough for dust and a light shake, and they go on as long as
    // an animation is set, its still opening seconds included.
    if (activeAnimation && world->CurrentPhysicsFrame() % 4 == 0) {
        for (Vector2 offset : {tmpState.leftWing[3], tmpState.leftWing[4], tmpState.rightWing[3], tmpState.rightWing[4],
                               tmpState.up[1], tmpState.down[1]})
            world->SmokeBurst(position + offset, 1, 0.25f, Color(51, 51, 51, 255), 1.0f);
        world->Shake(5.0f, 0.5f);
    }
    if (animationState != SequenceEntranceAnimationState::DESTROYED) {
        if (screenLight1)
            screenLight1->SetPosition(position + tmpState.down[0] + Vector2(-24, 42));
        if (screenLight2)
            screenLight2->SetPosition(position + tmpState.down[2] + Vector2(24, 42));
    } else if (!animating) {
        // The creature stays squeezed in until the destruction has played out. Emptying the handle
        // keeps it from being released again on the next update.
        if (Zividuz* creature = SqueezingCreature()) {
            creature->Unsqueeze();
            monsterSqueezingIn = Engine::Handle<>();
        }
    }
    Publish(state, animationState != SequenceEntranceAnimationState::OPENED);
    Publish(destroyedState, animationState == SequenceEntranceAnimationState::DESTROYED);
}

// Besides drawing, this moves the animation forward, so without Draw the callbacks would not run
// and the closing would never finish. It must be called once per frame, because each call adds the
// whole frame's time.
void SequenceEntrance::Draw(double batchesTime)
{
    // With no animation the pose comes from the state. The closing and destroying animations end
    // on the same offsets as closed and destroyed, so nothing jumps when they are dropped.
    if (!activeAnimation) {
        tmpState = animationState == SequenceEntranceAnimationState::OPENED   ? opened
                   : animationState == SequenceEntranceAnimationState::CLOSED ? closed
                                                                               : destroyed;
    } else {
        activeAnimation->Compute(world->Clock().ScaledDeltaTimeTicks(), tmpState);
        if (activeAnimation->IsFinished())
            activeAnimation = nullptr;
    }
    bg->Draw(position, Color::White());
    float f = 0.0f;
    Color c = Color::White();
    if (tmpState.illumination > 0) {
        // The glow pulses between 0.6 and 1.0 of the pose's illumination, as the cosine runs from
        // -1 to 1.
        f = tmpState.illumination * (0.8f + 0.2f * Engine::EngineMath::QuickCos(4.0 * batchesTime));
        c = glowColour * f;
        bgIllumination->Draw(position, c);
        // The glow of the two middle parts, 11 and 14, goes beneath the shell, while the others go
        // on top of it. The later loop leaves these two out so that they are not drawn twice.
        shellIllum[11]->Draw(position + tmpState.up[1], c);
        shellIllum[14]->Draw(position + tmpState.down[1], c);
    }
    for (int part : drawOrder)
        shell[static_cast<size_t>(part)]->Draw(position + Offset(tmpState, part), Color::White());
    if (tmpState.illumination > 0) {
        for (int part : drawOrder)
            if (part != 11 && part != 14)
                shellIllum[static_cast<size_t>(part)]->Draw(position + Offset(tmpState, part), c);
        if (illuminationLight) {
            illuminationLight->intensity = f;
            if (Scene::Lighting* lighting = world->Lighting())
                lighting->DrawLight(*illuminationLight);
        }
    }
    if (animationState == SequenceEntranceAnimationState::DESTROYED)
        return;
    // Both screens ride on the lower corner parts. With the door open, down[0] is (-16, 32), which
    // puts the terminal at (-54, 63) from the centre; shut, it is at (-38, 31).
    const Vector2 a = position + tmpState.down[0] + Vector2(-38, 31);
    const Vector2 b = position + tmpState.down[2] + Vector2(10, 31);
    const uint64_t frame = world->CurrentPhysicsFrame();
    Graphics::SpriteCollection* terminal =
        animationState == SequenceEntranceAnimationState::CLOSED ? seqLoadingSprite : terminalSprite;
    // The picture index moves on once every 4 physics frames here and once every 128 for the other
    // screen. An empty collection is skipped, as it has nothing to index.
    if (terminal->Count() > 0)
        (*terminal)[frame / 4].Draw(a, Color::White());
    if (screenSprite->Count() > 0)
        (*screenSprite)[frame / 128].Draw(b, Color::White());
    for (auto* light : {&screenLight1, &screenLight2})
        if (*light) {
            (*light)->intensity = (1.0f - f) * 0.5f;
            if (Scene::Lighting* lighting = world->Lighting())
                lighting->DrawLight(**light);
        }
}

Scene::ObjectSystem* SequenceEntrance::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new SequenceEntranceSystem(subtype);
}

// Hands out the node that is on whenever the door is not open; destroyedState is not reachable
// through this call.
Logic::CircuitNode* SequenceEntrance::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void SequenceEntrance::Describe(Reflection::TypeBuilder<SequenceEntrance>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SequenceEntrance", vorluneModule).Base<Engine::GameObject>();
}

// Holds no animation progress and no pending level completion: returnDestroyed alone tells a
// restore that the creature had gone in.
void SequenceEntrance::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(entranceRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("position", &Data::position);
    type.Field("nextLevel", &Data::nextLevel);
    type.Field("animationState", &Data::animationState);
    type.Field("screen", &Data::screen);
    type.Field("returnDestroyed", &Data::returnDestroyed);
    type.Field("state", &Data::state);
    type.Field("destroyedState", &Data::destroyedState);
    type.Field("monsterSqueezingIn", &Data::monsterSqueezingIn);
}

void SequenceEntrance::Data::OnSave(Saves::DataInstances& instances, SequenceEntrance& entrance)
{
    position = entrance.position;
    nextLevel = entrance.nextLevel;
    animationState = entrance.animationState;
    screen = entrance.screen;
    returnDestroyed = entrance.returnDestroyed;
    state = instances.SaveRef(entrance.state);
    destroyedState = instances.SaveRef(entrance.destroyedState);
    monsterSqueezingIn = instances.SaveRef(entrance.SqueezingCreature());
}

// Checks the plain values before copying them into the entrance. Both circuit nodes are required,
// while the creature may be absent. InitializeForLoad comes last because it acts on the fields set
// here, returnDestroyed above all.
void SequenceEntrance::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, SequenceEntrance& entrance)
{
    for (const float v : {position.X, position.Y})
        MechanismRecords::CheckFinite(entranceRecord, "position", v);
    const auto shownState = static_cast<int32_t>(animationState);
    if (shownState < 0 || shownState > 2)
        MechanismRecords::Corrupted(entranceRecord, "animationState", std::to_string(shownState));
    const auto shownScreen = static_cast<int32_t>(screen);
    if (shownScreen < 0 || shownScreen > 2)
        MechanismRecords::Corrupted(entranceRecord, "screen", std::to_string(shownScreen));
    entrance.position = position;
    entrance.nextLevel = nextLevel;
    entrance.animationState = animationState;
    entrance.screen = screen;
    entrance.returnDestroyed = returnDestroyed;
    entrance.state = instances.Load<Logic::Nodes::State>(state);
    entrance.destroyedState = instances.Load<Logic::Nodes::State>(destroyedState);
    if (!entrance.state)
        MechanismRecords::Corrupted(entranceRecord, "state", "no state node");
    if (!entrance.destroyedState)
        MechanismRecords::Corrupted(entranceRecord, "destroyedState", "no state node");
    entrance.monsterSqueezingIn = Engine::Handle<>(instances.Load<Zividuz>(monsterSqueezingIn));
    entrance.InitializeForLoad(RestoringWorld(instances, game, entrance.ownedWorld, entranceRecord));
}

// ---------------------------------------------------------------- the system

SequenceEntranceSystem::SequenceEntranceSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<SequenceEntrance>(Scene::ObjectTypeOrder::SEQUENCE_ENTRANCE, subtype)
{
    // These two layers match the two overrides below, Update and DrawLevelBackground.
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

void SequenceEntranceSystem::Update()
{
    for (SequenceEntrance* entrance : entities)
        entrance->Update();
}

void SequenceEntranceSystem::DrawLevelBackground(Graphics::BatchManager& batches)
{
    for (SequenceEntrance* entrance : entities)
        entrance->Draw(batches.time);
}

void SequenceEntranceSystem::Describe(Reflection::TypeBuilder<SequenceEntranceSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SequenceEntranceSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void SequenceEntranceSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.SequenceEntranceSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

const Reflection::Registration<SequenceEntranceAnimationState> stateRegistration;
const Reflection::Registration<SequenceEntrance> entranceRegistration;
const Reflection::Registration<SequenceEntrance::Data> entranceDataRegistration;
const Reflection::Registration<SequenceEntranceSystem> systemRegistration;
const Reflection::Registration<SequenceEntranceSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::SequenceEntranceArguments> creator(
    [](Engine::GameSystem* game, const Scene::SequenceEntranceArguments& a) {
        if (!game)
            throw Engine::EngineException("A sequence entrance needs a running game.");
        // Refuses NaN and infinity before anything is built, since the position goes straight into
        // the lights and the physics body.
        if (!std::isfinite(a.position.X) || !std::isfinite(a.position.Y))
            throw Scene::ObjectArgumentsException("its position must be numbers.");
        auto entrance = Engine::MakeOwned<SequenceEntrance>();
        // The entrance owns its world and also keeps a plain pointer to it, so the world is stored
        // before Initialize receives it.
        entrance->ownedWorld = MakeGameMechanismWorld(*game);
        entrance->Initialize(*entrance->ownedWorld, a.position, a.screen, a.nextLevel, a.initState);
        return Engine::Owned<Engine::GameObject>(std::move(entrance));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
