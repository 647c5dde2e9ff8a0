/*
 * Drives a sliding door from a circuit node. Door::Update compares that node with the rest state
 * held by lockAnimation, starts the opening or closing chain, and reads the panel's offset from
 * the running phase so that the gate bodies move with the drawn sprite. Initialize makes the nodes
 * for a new door and Data::OnLoad restores them from a save; both then go through
 * InitializeForLoad, which must run before the door is updated or drawn. The flag panelArrived
 * lets the end of a panel phase act once per motion. DoorSystem passes chamber, update and draw
 * calls on to its doors.
 */
#include "gameplay/objects/mechanisms/Door.h"

#include "animation/AnimationBatches.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/errors/EngineException.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/components/GateBodies.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/mechanisms/DoorFallSlerp.h"
#include "gameplay/objects/mechanisms/DoorSlerp.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Chamber.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

namespace Curves = Animation::Curves;
using Animation::AnimationNode;
using Animation::AnimationState;
using Animation::AnimationSystem;
using Framework::Color;
using Framework::Vector2;

// Serves both as the registered type name and as the record name in load errors, so the two agree.
constexpr const char* doorRecord = "Zividuz.Gameplay.Objects.Door+Data";
constexpr Color smokeColor{51, 51, 51, 255};
constexpr Color wheat{245, 222, 179, 255};

Curves::StateCurvePtr<Vector2> At(Vector2 offset) { return std::make_shared<Curves::Constant<Vector2>>(offset); }
// Straight-line moves are for the lock bolts; the panel follows DoorSlerp or DoorFallSlerp
// instead.
Curves::StateCurvePtr<Vector2> Slide(Vector2 from, Vector2 to)
{
    return std::make_shared<Curves::LerpVector2>(from, to);
}

} // namespace

const Sounds::SoundPath Door::actionParam{"action"};

Door::Door() : GameObject(capabilities) {}

Door::~Door()
{
    // The collision callback captures this, so it must be dropped before the door's memory goes.
    if (bodies)
        bodies->UnsubscribeCollision(collisionToken);
    if (openSoundSource)
        openSoundSource->ReleaseNow();
}

void Door::Validate(DoorMode mode, float openingScaler, float closingScaler, const std::string& where)
{
    // The mode later indexes doorOpenedOffsets, which has two entries, so a value such as 2 has to
    // stop here.
    const auto value = static_cast<int32_t>(mode);
    if (value != 0 && value != 1)
        throw Scene::LevelException(where + ": \"Mode\" " + std::to_string(value) +
                                    " is no door mode (0 CLOSE_TO_CEILING or 1 CLOSE_TO_FLOOR).");
    // NaN compares false with everything, so the test x < 1 in the builders would quietly pick the
    // eased curve; it is refused here along with the infinities.
    if (!std::isfinite(openingScaler) || !std::isfinite(closingScaler))
        throw Scene::LevelException(where + ": \"OpeningSpeedScaler\" and \"ClosingSpeedScaler\" must be numbers.");
}

float Door::ComputeDoorSlerpDT(float x)
{
    // A central difference over samples 0.002 apart: a slope s gives 0.002 * s, and times 2000
    // that is 4 * s. At x = 0 or x = 1 one of the two samples lies just outside the 0 to 1 range.
    return (DoorSlerp::ComputeDoorSlerp(x + 0.001f) - DoorSlerp::ComputeDoorSlerp(x - 0.001f)) * 2000.0f;
}

Door& Door::Initialize(IMechanismWorld& w, Scene::Chamber* inChamber, Vector2 position, DoorMode doorMode, bool isOpened,
                       float openingScaler, float closingScaler)
{
    chamber = inChamber;
    doorPosition = position;
    mode = doorMode;
    openingTimeScaler = openingScaler;
    closingTimeScaler = closingScaler;
    // Nodes are created here alone, for a new door; a loaded door brings its own. They come before
    // InitializeForLoad because it reads state to choose the starting pose.
    state = &w.NewState(isOpened ? 1.0f : 0.0f);
    operating = &w.NewState(0.0f);
    InitializeForLoad(w);
    return *this;
}

// Shared by new and loaded doors, and able to run again: the old subscription and sound source are
// released before their replacements are made. It expects mode, doorPosition, both scalers and
// state to be set already.
void Door::InitializeForLoad(IMechanismWorld& w)
{
    world = &w;
    knockTime.emplace(w.Clock(), knockSeconds);
    if (bodies)
        bodies->UnsubscribeCollision(collisionToken);
    bodies = Engine::MakeOwned<Components::GateBodies>(w.PhysicsWorld(), doorPosition, width, height, Vector2(),
                                                       Components::GateBodiesConfig::Default, this);

    knockSound = w.FindSoundDescription("sounds/demolition/obstacles/vent_pound_strong");
    openSound = w.FindSoundDescription("sounds/doors/mech_door_both_sides_time");
    if (openSoundSource)
        openSoundSource->ReleaseNow();
    openSoundSource.reset();
    // Without a sound system openSoundSource stays null, which is why its later uses test it
    // first.
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        openSoundSource = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());

    engine = &w.Sprites("Objects/large_door_engine");
    lockLeft = &w.Sprites("Objects/large_door_lock_left");
    lockRight = &w.Sprites("Objects/large_door_lock_right");
    const bool ceiling = mode == DoorMode::CLOSE_TO_CEILING;
    doorMain = w.Sprites(ceiling ? "Objects/large_door_ceiling" : "Objects/large_door_floor").LastSprite();
    doorPlate = w.Sprites(ceiling ? "Objects/large_door_plate_ceiling" : "Objects/large_door_plate_floor").LastSprite();
    // The sheath sits opposite the mount, where the closing panel ends, so a ceiling door takes
    // the floor sheath and a floor door the ceiling one.
    sheath = w.Sprites(ceiling ? "Objects/large_door_sheath_floor" : "Objects/large_door_sheath_ceiling").LastSprite();

    const float x = doorPosition.X, y = doorPosition.Y;
    const float r = static_cast<float>(Components::GateBodiesConfig::Default.unitRadius);
    const float n = static_cast<float>(bodies->BodiesX());
    const float gx = bodies->GlobalOffset().X;
    // A missing sprite counts as size 0, so the layout below still gives a position.
    const float pw = doorPlate ? doorPlate->Width() : 0.0f;
    const float eh = engine->LastSprite() ? engine->LastSprite()->Height() : 0.0f;
    const float lh = lockLeft->LastSprite() ? lockLeft->LastSprite()->Height() : 0.0f;
    const float h = static_cast<float>(height);
    if (ceiling) {
        // Centres the plate on x + r * n. With r = 6, n = 2 and a plate 40 wide, its left edge is
        // x - 20 + 12 = x - 8 and its middle x + 12.
        platePosition = Vector2(x - pw / 2 + r * n, y);
        enginePosition = Vector2(x + 2.5f * r, y - 0.75f * eh);
        sheathPosition = Vector2(x + 2 * r - gx, y + h);
        // Half a lock height past the sheath, less one unit of overlap: a lock 16 high is shifted
        // by 7 here, and by -7 for the floor door below.
        lockPosition = sheathPosition + Vector2(0.0f, lh / 2 - 1);
    } else {
        platePosition = Vector2(x - pw / 2 + r * n, y + h);
        enginePosition = Vector2(x + 1.25f * r, y + h + (2.0f / 3.0f) * eh);
        sheathPosition = Vector2(x + 2 * r - gx, y);
        lockPosition = sheathPosition + Vector2(0.0f, -lh / 2 + 1);
    }

    // The floor door falls open and rises shut, so its opening reads the closing scaler.
    const float openingParameter = ceiling ? openingTimeScaler : 0.15f * closingTimeScaler;
    // The factor 0.15 goes to whichever motion drops the panel. A scaler of 1 then gives 0.15,
    // which is under the limit of 1 where the builders switch to the fall curve.
    const float closingParameter = ceiling ? 0.15f * closingTimeScaler : closingTimeScaler;
    collisionToken = bodies->SubscribeCollision([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
    CreateAnimation(openingParameter, closingParameter);
    // The door begins at rest: with panelArrived set, the process callbacks do nothing until
    // StartMotion clears it.
    isAnimating = false;
    panelArrived = true;

    // CreateAnimation leaves the lock animation on closed and the new bodies have not been
    // shifted, so only an open door needs placing. It is put there directly, with no motion or
    // sound.
    if (state && state->IsOn()) {
        SetOpened();
        lockAnimation->SetCurrentState(*opened);
    }
}

// Each node of the lock animation adds its skins in one order, left bolt, right bolt, panel,
// because Update and the draw methods pick them by index 0, 1 and 2. The nodes belong to states;
// the other animation members are plain pointers into it, so all of them must be set again
// whenever states is replaced.
void Door::CreateAnimation(float openingParameter, float closingParameter)
{
    states = std::make_unique<Animation::AnimationStates>();
    const Animation::AnimationGame game(world->Clock(), world->Random());
    doorOpenedOffset = doorOpenedOffsets[static_cast<std::size_t>(mode)];
    const Vector2 lockOut = lockOpenOffset;
    // In both lock collections the first frame is the shut bolt and the last frame the open one.
    const Graphics::Sprite* leftShut = &(*lockLeft)[0];
    const Graphics::Sprite* rightShut = &(*lockRight)[0];
    const Graphics::Sprite* leftOpen = &(*lockLeft)[lockLeft->Count() - 1];
    const Graphics::Sprite* rightOpen = &(*lockRight)[lockRight->Count() - 1];

    opened = &states->Add<AnimationNode>(game, Color::White(), 1.0f);
    opened->AddSkin(leftOpen, nullptr, At(-lockOut)).AddSkin(rightOpen, nullptr, At(lockOut));
    opened->AddSkin(doorMain, nullptr, At(doorOpenedOffset));
    closed = &states->Add<AnimationNode>(game, Color::White(), 1.0f);
    closed->AddSkin(leftShut, nullptr, At(Vector2())).AddSkin(rightShut, nullptr, At(Vector2()));
    closed->AddSkin(doorMain, nullptr, At(Vector2()));

    // The rest nodes must exist by now, since each chain ends in a connection to one of them.
    opening = &BuildOpening(openingParameter);
    closing = &BuildClosing(closingParameter);

    lockAnimation = &states->Add<AnimationSystem>(game, *closed, 1.0f);
    lockAnimation->Reset(0);

    engineAnimation = &states->Add<AnimationNode>(game, Color::White(), 0.25f);
    // Skin 0 is the motor running forward and skin 1 the same frames reversed; EngineSkin chooses
    // between them. The time scale of 0 holds the motor still until Update finds a panel phase.
    engineAnimation->AddSkin(engine).AddSkinReversed(engine);
    engineAnimation->timeScale = 0.0;
}

// Links the unlock frames, the bolts sliding apart and the panel's travel, then leads on to
// opened. With x = 1 the bolt steps get 0.5 and the panel 4; with x = 0.15 half of x would be
// 0.075, so the lower limit gives 0.2, and the panel gets 0.6.
AnimationSystem& Door::BuildOpening(float x)
{
    const Animation::AnimationGame game(world->Clock(), world->Random());
    const float b = std::max(0.2f, x / 2);
    // The parameter decides on a fall, not the mode: a floor door with a closing scaler of 1
    // arrives with 0.15 and falls, while a scaler of 8 arrives as 1.2 and eases.
    const bool fall = x < 1.0f;
    const Vector2 lockOut = lockOpenOffset;
    const Graphics::Sprite* leftOpen = &(*lockLeft)[lockLeft->Count() - 1];
    const Graphics::Sprite* rightOpen = &(*lockRight)[lockRight->Count() - 1];

    auto& unlock = states->Add<AnimationNode>(game, Color::White(), b);
    unlock.AddSkin(lockLeft, nullptr, At(Vector2())).AddSkin(lockRight, nullptr, At(Vector2()));
    unlock.AddSkin(doorMain, nullptr, At(Vector2()));
    std::vector<AnimationState*> chain{&unlock};
    doorOpening = &states->Add<AnimationNode>(game, Color::White(), 4 * x);
    // A falling panel has no separate slide step before it; the bolts part while it drops.
    if (fall) {
        doorOpening->AddSkin(leftOpen, nullptr, Slide(Vector2(), -lockOut));
        doorOpening->AddSkin(rightOpen, nullptr, Slide(Vector2(), lockOut));
        doorOpening->AddSkin(doorMain, nullptr, std::make_shared<DoorFallSlerp>(Vector2(), doorOpenedOffset));
    } else {
        auto& slide = states->Add<AnimationNode>(game, Color::White(), b);
        slide.AddSkin(leftOpen, nullptr, Slide(Vector2(), -lockOut)).AddSkin(rightOpen, nullptr, Slide(Vector2(), lockOut));
        slide.AddSkin(doorMain, nullptr, At(Vector2()));
        chain.push_back(&slide);
        doorOpening->AddSkin(leftOpen, nullptr, At(-lockOut)).AddSkin(rightOpen, nullptr, At(lockOut));
        doorOpening->AddSkin(doorMain, nullptr, std::make_shared<DoorSlerp>(Vector2(), doorOpenedOffset));
    }
    // Waits for the first finished cycle and then acts once. Further calls in the same motion stop
    // at panelArrived, so smoke, shake and the node change are not repeated.
    doorOpening->SetProcess([this, fall](AnimationNode& node) {
        if (panelArrived || node.cycles == 0)
            return;
        panelArrived = true;
        fall ? FallOpenProcess() : AnimationFinish();
    });
    chain.push_back(doorOpening);
    Animation::AnimationConnection::Condition ended;
    auto& system = states->Adopt(AnimationSystem::CreateForwardChainSystem(game, ended, chain));
    system.AddConnection(Animation::AnimationConnection(opened, ended));
    return system;
}

// Mirrors BuildOpening: the panel travels first with the bolts apart, then they slide together,
// then the lock frames play backwards. The slide step stays separate even for a fall, so the bolts
// do not start to meet before the panel is home.
AnimationSystem& Door::BuildClosing(float x)
{
    const Animation::AnimationGame game(world->Clock(), world->Random());
    const float b = std::max(0.2f, x / 2);
    const bool fall = x < 1.0f;
    const Vector2 lockOut = lockOpenOffset;
    const Graphics::Sprite* leftOpen = &(*lockLeft)[lockLeft->Count() - 1];
    const Graphics::Sprite* rightOpen = &(*lockRight)[lockRight->Count() - 1];

    doorClosing = &states->Add<AnimationNode>(game, Color::White(), 4 * x);
    doorClosing->AddSkin(leftOpen, nullptr, At(-lockOut)).AddSkin(rightOpen, nullptr, At(lockOut));
    if (fall)
        doorClosing->AddSkin(doorMain, nullptr, std::make_shared<DoorFallSlerp>(doorOpenedOffset, Vector2()));
    else
        doorClosing->AddSkin(doorMain, nullptr, std::make_shared<DoorSlerp>(doorOpenedOffset, Vector2()));
    // This marks the panel's arrival, not the end of the chain: operating drops to 0 while the
    // bolts still have to slide and lock.
    doorClosing->SetProcess([this, fall](AnimationNode& node) {
        if (panelArrived || node.cycles == 0)
            return;
        panelArrived = true;
        fall ? FallCloseProcess() : AnimationFinish();
    });
    auto& slide = states->Add<AnimationNode>(game, Color::White(), b);
    slide.AddSkin(leftOpen, nullptr, Slide(-lockOut, Vector2())).AddSkin(rightOpen, nullptr, Slide(lockOut, Vector2()));
    slide.AddSkin(doorMain, nullptr, At(Vector2()));
    auto& lock = states->Add<AnimationNode>(game, Color::White(), b);
    lock.AddSkinReversed(lockLeft, nullptr, At(Vector2())).AddSkinReversed(lockRight, nullptr, At(Vector2()));
    lock.AddSkin(doorMain, nullptr, At(Vector2()));
    const std::vector<AnimationState*> chain{doorClosing, &slide, &lock};
    Animation::AnimationConnection::Condition ended;
    auto& system = states->Adopt(AnimationSystem::CreateForwardChainSystem(game, ended, chain));
    system.AddConnection(Animation::AnimationConnection(closed, ended));
    return system;
}

Animation::AnimationState& Door::Opened() const { return *opened; }
Animation::AnimationState& Door::Closed() const { return *closed; }

// During a motion the result is 1 when the panel rises and 0 when it drops. A ceiling door (mode
// 0) opens with 1 - 0 = 1 and closes with 0; a floor door (mode 1) opens with 1 - 1 = 0 and closes
// with 1.
int32_t Door::EngineSkin() const
{
    const auto m = static_cast<int32_t>(mode);
    const bool isOpening = lockAnimation->currentState == opening && opening->currentState == doorOpening;
    return isOpening ? 1 - m : m;
}

// Update calls this from a rest state. Clearing panelArrived arms the callback that ends the new
// motion. PlaySound has to come before SetAction, which skips a source that is not playing.
void Door::StartMotion(AnimationState& motion)
{
    lockAnimation->SetCurrentState(motion);
    panelArrived = false;
    if (openSoundSource)
        openSoundSource->PlaySound(openSound, doorPosition, Vector2());
    // The emitter plays it already: the AI hears it only.
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(doorPosition, Vector2(), 1.0f, 1.0f, openSound, Sounds::AISoundType::ENVIRONMENT, true, nullptr);
    SetAction(1.0f);
    // The operating node stays at 1 through the bolt steps and the panel's travel, until the
    // arrival callback or a chamber reset clears it.
    Publish(1.0f);
}

void Door::Update()
{
    // No null test is needed: Initialize creates the node and OnLoad rejects a record without one.
    const bool on = state->IsOn();
    if (openSoundSource)
        openSoundSource->Update(doorPosition, Vector2());
    AnimationState* current = lockAnimation->currentState;
    // Motions start from a rest state alone. If the circuit flips midway, the chain still runs to
    // its end, and the update that then finds the door at the wrong rest state starts the way
    // back.
    if (!on && current == opened)
        StartMotion(*closing);
    else if (on && current == closed)
        StartMotion(*opening);
    lockAnimation->Update();

    // Read again, because the animation update may have moved on to another state.
    current = lockAnimation->currentState;
    AnimationNode* phase = nullptr;
    if (current == opening && opening->currentState == doorOpening)
        phase = doorOpening;
    else if (current == closing && closing->currentState == doorClosing)
        phase = doorClosing;
    if (phase) {
        const float p = phase->GetProgress();
        // Half of ComputeDoorSlerpDT is twice the slope of the eased curve: a slope of 0.25 runs
        // the motor at 0.5, and from 0.5 upwards it stays at full speed. A falling panel uses this
        // same curve for its motor.
        engineAnimation->timeScale = std::clamp(0.5f * ComputeDoorSlerpDT(p), 0.0f, 1.0f);
        const auto& panel = phase->Skins()[mainDoorSkin];
        // The bodies take their offset from the panel skin's own curve, so collision and picture
        // cannot drift apart during the travel.
        bodies->UpdatePosition(panel.offsetCurve->GetValue(*phase, 0.0f, p));
        isAnimating = true;
    } else {
        // Happens once, on the first update after a panel phase; a resting door leaves its bodies
        // alone.
        if (isAnimating)
            SnapTo(state->IsOn());
        isAnimating = false;
        engineAnimation->timeScale = 0.0;
    }
    engineAnimation->Update();
}

void Door::SetOpened() { bodies->SetPosition(doorOpenedOffset); }

void Door::SetClosed() { bodies->SetPosition(Vector2()); }

void Door::SnapTo(bool isOpened)
{
    if (isOpened)
        SetOpened();
    else
        SetClosed();
}

// Puts the door at rest where the circuit wants it, without playing a motion. Setting panelArrived
// keeps an interrupted phase from setting off its burst and shake, and operating is cleared here
// because that callback will no longer do it.
void Door::OnChamberActivate()
{
    const bool on = state->IsOn();
    SnapTo(on);
    lockAnimation->SetCurrentState(on ? *opened : *closed);
    isAnimating = false;
    panelArrived = true;
    Publish(0.0f);
}

void Door::OnChamberDeactivate()
{
    if (openSoundSource && openSoundSource->IsPlaying())
        openSoundSource->StopNow();
    // The same reset as on activation, so a door left in mid-travel does not stay half open.
    OnChamberActivate();
}

void Door::StopMotor()
{
    if (openSoundSource && openSoundSource->IsPlaying())
        openSoundSource->StopNow();
}

// The bodies and the emitter go with the level, before its physics and sound do.
void Door::DisposeManaged()
{
    StopMotor();
    if (openSoundSource)
        openSoundSource->ReleaseNow();
    // Left null so that the destructor does not release the source a second time.
    openSoundSource.reset();
    if (bodies) {
        bodies->UnsubscribeCollision(collisionToken);
        bodies->Dispose();
    }
}

// The quiet ending of an eased motion; the two fall endings clear the same values but add
// particles and a shake.
void Door::AnimationFinish()
{
    SetAction(0.0f);
    Publish(0.0f);
}

void Door::FallCloseProcess()
{
    // The sheath marks the end of the closing travel, so this is where the panel lands.
    world->Burst(IMechanismWorld::Particles::SMOKE, sheathPosition, 5, 0.8f, smokeColor);
    world->Burst(IMechanismWorld::Particles::SPARKS, sheathPosition, 15, 4.0f, Color::White());
    world->Shake(80.0f, 0.2f);
    Publish(0.0f);
    SetAction(0.0f);
}

void Door::FallOpenProcess()
{
    // Half the sprite size moves the smoke from the plate's corner to its middle: a plate of 40 by
    // 16 adds (20, 8). With no plate sprite the smoke rises from platePosition itself.
    const Vector2 half = doorPlate ? Vector2(doorPlate->Width(), doorPlate->Height()) * 0.5f : Vector2();
    world->Burst(IMechanismWorld::Particles::SMOKE, platePosition + half, 5, 0.8f, smokeColor);
    world->Shake(80.0f, 0.2f);
    Publish(0.0f);
    SetAction(0.0f);
}

void Door::SetAction(float value)
{
    if (openSoundSource && openSoundSource->IsPlaying())
        openSoundSource->SetParameter(actionParam, value);
}

void Door::Publish(float value)
{
    if (operating)
        operating->SetState(value);
}

void Door::Body_OnCollision(const Physics::BodyCollision& collision)
{
    // Contacts go on only if the first body is a gate body and the second one's userData leads to
    // a creature. A dynamic_cast gives null for another type and for null input, so one test
    // covers both.
    auto* gate = dynamic_cast<Physics::Bodies::SinglePointBody*>(collision.a);
    if (!gate || !collision.b)
        return;
    auto* node = dynamic_cast<MonsterNode*>(collision.b->userData);
    Zividuz* creature = node ? node->parent : nullptr;
    if (!creature)
        return;
    // Read through the guard: never during the collision pass.
    const Vector2 at = gate->center->Position();
    // A knock needs three things: the last one is over 0.2 s old, the creature's skill does
    // damage, and the impact is faster than 3. A velocity difference of (2, 2) has length 2.83 and
    // stays silent, (3, 1) has 3.16 and counts, and exactly 3 does not.
    if (!knockTime->IsFinished() || !creature->ClassSkills().IsSkillDamaging() ||
        collision.velocityDifference.Length() <= knockSpeed)
        return;
    // Restarting the wait at once means that a creature touching several gate bodies together
    // makes one knock, not one for each contact.
    knockTime->Set();
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(at, Vector2(), 0.6f, 0.4f, knockSound, Sounds::AISoundType::TERRIFYING, false, nullptr);
}

void Door::Draw(const Animation::AnimationBatches& batches)
{
    if (lockAnimation->isInvalid)
        return;
    // Draws the panel alone. The bolts come from the same animation but belong in front, so
    // DrawForeground draws them by their own skin indices.
    lockAnimation->Draw(mainDoorSkin, batches, doorPosition, Vector2(1.0f, 0.0f), 1.0f, 1.0f);
}

void Door::DrawForeground(const Animation::AnimationBatches& animation)
{
    if (doorPlate)
        doorPlate->Draw(platePosition, Color::White());
    // Chosen at each draw, so the motor's direction follows the phase that the last update left.
    engineAnimation->SetSkin(EngineSkin());
    engineAnimation->Draw(animation, enginePosition, Vector2(1.0f, 0.0f), engineAnimation->color, 1.0f, 1.0f);
    if (sheath)
        sheath->Draw(sheathPosition, wheat);
    // An invalid lock animation hides only the bolts here; plate, motor and sheath are already
    // drawn.
    if (lockAnimation->isInvalid)
        return;
    lockAnimation->Draw(leftLockSkin, animation, lockPosition, Vector2(1.0f, 0.0f), 1.0f, 1.0f);
    lockAnimation->Draw(rightLockSkin, animation, lockPosition, Vector2(1.0f, 0.0f), 1.0f, 1.0f);
}

Scene::ObjectSystem* Door::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new DoorSystem(subtype);
}

// Circuits drive the door through state; operating is its output and has a getter of its own.
Logic::CircuitNode* Door::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void Door::Describe(Reflection::TypeBuilder<Door>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Door", vorluneModule).Base<Engine::GameObject>();
    type.Field("chamber", &Door::chamber);
    type.Field("state", &Door::state);
    type.Field("operating", &Door::operating);
    type.Field("openingTimeScaler", &Door::openingTimeScaler);
    type.Field("closingTimeScaler", &Door::closingTimeScaler);
    type.Field("doorPosition", &Door::doorPosition);
    type.Field("doorOpenedOffset", &Door::doorOpenedOffset);
    type.Field("mode", &Door::mode);
}

void Door::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(doorRecord, vorluneModule).Base<Saves::DataModel<>>();
    // These names match the ones in Door::Describe, so a field renamed or added in one list needs
    // the same change in the other.
    Saves::BoundMembers<Data> bound(type);
    bound.Field("chamber", &Data::chamber);
    bound.Field("state", &Data::state);
    bound.Field("operating", &Data::operating);
    bound.Field("openingTimeScaler", &Data::openingTimeScaler);
    bound.Field("closingTimeScaler", &Data::closingTimeScaler);
    bound.Field("doorPosition", &Data::doorPosition);
    bound.Field("doorOpenedOffset", &Data::doorOpenedOffset);
    bound.Field("mode", &Data::mode);
}

void Door::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Door& door)
{
    // The record is checked before anything is copied into the door. The range matters because
    // CreateAnimation uses mode as an array index.
    MechanismRecords::CheckRange(doorRecord, "mode", static_cast<int32_t>(mode), 0, 1);
    MechanismRecords::CheckFinite(doorRecord, "openingTimeScaler", openingTimeScaler);
    MechanismRecords::CheckFinite(doorRecord, "closingTimeScaler", closingTimeScaler);
    for (const float v : {doorPosition.X, doorPosition.Y, doorOpenedOffset.X, doorOpenedOffset.Y})
        MechanismRecords::CheckFinite(doorRecord, "doorPosition", v);
    LoadBoundData(&instances, &door, Saves::DataBindMode::PRE_INIT);
    if (!door.state)
        MechanismRecords::Corrupted(doorRecord, "state", "no state node");
    if (!door.operating)
        MechanismRecords::Corrupted(doorRecord, "operating", "no state node");
    // A world supplied by the loader is only borrowed. Otherwise the door makes one and keeps it
    // in ownedWorld, which is declared ahead of bodies and the sound source and is therefore
    // destroyed after them.
    IMechanismWorld* w = instances.Service<IMechanismWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(doorRecord) + ": no level to restore into.");
        door.ownedWorld = MakeGameMechanismWorld(*game);
        w = door.ownedWorld.get();
    }
    // Needs the values bound above: mode picks the sprites, doorPosition places the bodies and
    // state sets the pose. It also sets doorOpenedOffset again from mode.
    door.InitializeForLoad(*w);
    LoadBoundData(&instances, &door, Saves::DataBindMode::POST_INIT);
}

// ---------------------------------------------------------------- the system

DoorSystem::DoorSystem(uint32_t subtype) : Scene::ObjectSystemOf<Door>(Scene::ObjectTypeOrder::DOOR, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::BG1);
    // The foreground pass has its own order value, so the plates, motors and bolts are sorted
    // apart from the panels.
    SetLayer(Scene::ObjectLayers::FG2, static_cast<int32_t>(Scene::ObjectTypeOrder::DOOR_FOREGROUND));
}

void DoorSystem::DisposeManaged()
{
    // A door may have been disposed before its system, so those already done are skipped.
    for (Door* door : entities)
        if (!door->IsDisposed())
            door->Dispose();
}

void DoorSystem::OnChamberActivate()
{
    for (Door* door : entities)
        door->OnChamberActivate();
}

void DoorSystem::OnChamberDeactivate()
{
    for (Door* door : entities)
        door->OnChamberDeactivate();
}

void DoorSystem::Update()
{
    for (Door* door : entities)
        door->Update();
}

void DoorSystem::DrawBackground1(Graphics::BatchManager& batches)
{
    // With no doors the layer is never opened, so BeginLayer and EndLayer stay paired.
    if (entities.empty())
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_1));
    const Animation::AnimationBatches animation = Animation::AnimationBatches::Of(batches);
    for (Door* door : entities)
        door->Draw(animation);
    batches.EndLayer();
}

void DoorSystem::DrawForeground2(Graphics::BatchManager& batches)
{
    if (entities.empty())
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::FOREGROUND_2));
    const Animation::AnimationBatches animation = Animation::AnimationBatches::Of(batches);
    for (Door* door : entities)
        door->DrawForeground(animation);
    batches.EndLayer();
}

void DoorSystem::Describe(Reflection::TypeBuilder<DoorSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.DoorSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void DoorSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.DoorSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects do their work in their constructors during static initialization, so they must
// stay although no other code here names them.
const Reflection::Registration<Door> doorRegistration;
const Reflection::Registration<Door::Data> doorDataRegistration;
const Reflection::Registration<DoorSystem> systemRegistration;
const Reflection::Registration<DoorSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::DoorArguments> creator(
    [](Engine::GameSystem* game, const Scene::DoorArguments& a) {
        const Scene::Level* level = game ? game->Level() : nullptr;
        // Runs before the game pointer is tested, so bad level data is reported first; with no
        // level to ask, the message says "the level".
        Door::Validate(a.mode, a.openingTimeScaler, a.closingTimeScaler,
                       (level ? level->FileName() : std::string("the level")) + ", a door");
        if (!game)
            throw Engine::EngineException("A door needs a running game.");
        auto door = Engine::MakeOwned<Door>();
        // Must be set before Initialize, which is handed a reference to it and keeps a plain
        // pointer for the door's lifetime.
        door->ownedWorld = MakeGameMechanismWorld(*game);
        door->Initialize(*door->ownedWorld, a.chamber, a.position, a.mode, a.isOpened, a.openingTimeScaler,
                         a.closingTimeScaler);
        return Engine::Owned<Engine::GameObject>(std::move(door));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
