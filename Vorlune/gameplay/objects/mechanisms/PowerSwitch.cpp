/*
 * Runs a switch whose grip is pulled from one end to the other and whose on or off value lives in
 * a circuit state node. Initialize or a restore leads to InitializeCore, which must run before
 * Update, Draw or an interaction, as it builds the timers, sweeps and grip body they use.
 * Interactions go through UpdateState to ChangeState; Update handles the timeout and the enabled
 * level, and Draw advances the sweeps. They share feedbackPosition and gripSweep, so the movement
 * made in Draw decides whether the next pull counts. A system object passes updates, drawing and
 * saves on to its switches.
 */
#include "gameplay/objects/mechanisms/PowerSwitch.h"

#include "engine/errors/EngineException.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/IMechanismWorld.h"
#include "gameplay/objects/mechanisms/RestoringWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;
using Physics::GrabPriority;

constexpr const char* switchRecord = "Zividuz.Gameplay.Objects.PowerSwitch+Data";
constexpr Color limeGreen{50, 205, 50, 255};
constexpr Color orange{255, 165, 0, 255};
constexpr Color black{0, 0, 0, 255};

// The braces fill the settings by position. Two swapped arguments of the same type, such as the on
// and off offsets, still compile and reverse the switch.
PowerSwitchSettings Mode(const char* background, const char* lampOn, const char* lampOff, const char* grip,
                         bool rotated, bool behind, Vector2 lightOn, Vector2 lightOff, Vector2 gripOn, Vector2 gripOff,
                         Color on, Color off)
{
    return {background, lampOn, lampOff, grip, rotated, behind, lightOn, lightOff, gripOn, gripOff, on, off};
}

// An empty name gives null, and the drawing code tests for null before it uses the frame.
const Graphics::Sprite* FrameOf(IMechanismWorld& w, const std::string& name)
{
    return name.empty() ? nullptr : w.Sprites(name).LastSprite();
}

} // namespace

// Indexed by the numeric value of PowerSwitchVariant, so the order matters. Offsets are relative
// to the switch's position. The grip's on offset minus its off offset sets the pull direction: the
// first mode gives (0, 12), so a pull towards positive Y turns it on, while the lever gives (-32,
// 0), so negative X does. The last two modes name no lamp sprites; the last is otherwise the lever
// of the second.
const std::array<PowerSwitchSettings, 4> PowerSwitch::powerSwitchModes{
    Mode("Objects/switch_background", "Objects/switch_light_on", "Objects/switch_light_off", "Objects/switch_handle",
         false, false, Vector2(0, 10), Vector2(0, -11), Vector2(0, 6), Vector2(0, -6), limeGreen, orange),
    Mode("Objects/switch_background_lever", "Objects/switch_lever_light_on", "Objects/switch_lever_light_off",
         "Objects/switch_lever", true, true, Vector2(-6, -4), Vector2(6, -4), Vector2(-16, -16), Vector2(16, -16),
         limeGreen, orange),
    Mode("Objects/switch_background_detonator", "", "", "Objects/switch_detonator", false, true, Vector2(), Vector2(),
         Vector2(0, -2), Vector2(0, -8), black, black),
    Mode("Objects/switch_background_lever", "", "", "Objects/switch_lever", true, true, Vector2(-6, -4), Vector2(6, -4),
         Vector2(-16, -16), Vector2(16, -16), limeGreen, orange)};

const std::array<const char*, 2> PowerSwitch::timerPaths{"sounds/switches/switch_countdown_1",
                                                         "sounds/switches/switch_countdown_2"};

PowerSwitch::PowerSwitch() : GameObject(capabilities) {}

PowerSwitch::~PowerSwitch() = default;

// A variant outside 0 to 3 falls back to the first mode, so 7 gives the same settings as 0.
const PowerSwitchSettings& PowerSwitch::SettingsOf(PowerSwitchVariant variant)
{
    const auto index = static_cast<int32_t>(variant);
    return powerSwitchModes[index >= 0 && index < 4 ? static_cast<std::size_t>(index) : 0];
}

// Sets up a fresh switch at rest, since its state node starts at the value of normalOn. The fields
// and both nodes must be set before InitializeCore, which reads them.
PowerSwitch& PowerSwitch::Initialize(IMechanismWorld& w, Vector2 at, bool normalOn, bool timed, float seconds,
                                     int32_t variantIndex, PowerSwitchVariant variant, bool toggle, bool isEnabled,
                                     float stateChangeCooldown)
{
    position = at;
    isNormalOn = normalOn;
    isTimed = timed;
    timeout = seconds;
    soundVariant = variantIndex;
    isToggle = toggle;
    settings = SettingsOf(variant);
    const Vector2 travel = settings.gripOffsetOn - settings.gripOffsetOff;
    // A grip with equal on and off offsets has no direction to normalize, so the X axis stands in
    // and avoids a division by zero length.
    gripMovementNormal = travel == Vector2() ? Vector2(1, 0) : Framework::Vector2::Normalize(travel);
    state = &w.NewState(normalOn ? 1.0f : 0.0f);
    enabledState = &w.NewState(isEnabled ? 1.0f : 0.0f);
    InitializeCore(w, stateChangeCooldown);
    return *this;
}

// The cooldown given here only lasts until OnLoad copies the saved tracker over it.
void PowerSwitch::InitializeForLoad(IMechanismWorld& w) { InitializeCore(w, restoredCooldown); }

// Builds what is derived from the settings and the two nodes, for fresh and restored switches
// alike.
void PowerSwitch::InitializeCore(IMechanismWorld& w, float cooldown)
{
    world = &w;
    powerSwitch = FrameOf(w, settings.backgroundSprite);
    switchGrip = FrameOf(w, settings.gripSprite);
    switchLightSpriteOn = settings.lightSpriteOn.empty() ? nullptr : &w.Sprites(settings.lightSpriteOn);
    switchLightSpriteOff = settings.lightSpriteOff.empty() ? nullptr : &w.Sprites(settings.lightSpriteOff);
    // A timed switch starts enabled even out of rest, because its timeout will bring it back. An
    // untimed one found out of rest has been used and starts disabled.
    internalEnabled = isTimed || IsAtRest() ? 1.0f : 0.0f;
    const Engine::IEngineTime& clock = w.Clock();
    timeoutTracker.emplace(clock, timeout);
    // Must exist before gripSweep is made, because GetGripPosition reads its current value.
    feedbackPosition.emplace(clock, 0.0f, 15.0f);
    gripSweep.emplace(clock, GetGripPosition(), 50.0f);
    changeCooldown.emplace(clock, cooldown);
    colorSweep.emplace(clock, state->Value(), 2.0f);
    enabledSweep.emplace(clock, internalEnabled * enabledState->Value(), 1.0f);

    // The body holds a raw pointer to gripPoint, so on a second run the old body has to go before
    // the point is replaced.
    if (gripBody)
        gripBody->RemoveReferences();
    gripBody.reset();
    gripPoint = std::make_unique<Physics::PhysicalPoint>(gripSweep->current, Vector2(), 10.0f, 1.0f, 0.0f);
    gripBody = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), gripPoint.get(), 12.0f, 1.0f,
                                                                 false, 1.0f);
    // The grip can be found by interactions but collides with nothing, so it never pushes other
    // bodies.
    gripBody->collisionFlags = CollisionMask::INTERACTIVE;
    gripBody->collideWith = CollisionMask::NONE;
    gripBody->grabImportance = static_cast<GrabPriority>(static_cast<int32_t>(GrabPriority::USEFUL) |
                                                         static_cast<int32_t>(GrabPriority::EXCLUSIVE));
    // Leads from the body back to its switch, so the switch must stay at this address while the
    // body is in use.
    gripBody->userData = this;
    gripBody->Activate();

    // A fixed box of 64 by 64 around the position, which Draw tests against the camera. At (100,
    // 50) it spans 68 to 132 by 18 to 82. It isn't renewed if the position changes later.
    aabb = Engine::AABB(position.X - 32, position.Y - 32, position.X + 32, position.Y + 32);
    switchLight.reset();
    // One light serves both lamps and sits halfway between them: offsets (0, 10) and (0, -11) give
    // (0, -0.5). Without lighting the optional stays empty and Draw skips it.
    if (Scene::Lighting* lighting = w.Lighting())
        switchLight.emplace(lighting->CreateLight(
            position + (settings.lightOffsetOn + settings.lightOffsetOff) * 0.5f, 48, 16,
            Color::Lerp(settings.colorOff, settings.colorOn, state->Value()) * enabledState->Value(), true, 1.0f,
            Scene::Lighting::Light::maxInitialVertices));
    if (switchLight)
        switchLight->UpdateMesh();
    gripSound = w.FindSoundDescription("sounds/switches/switch");
    // A save can hold any number here: the index stays within the two sounds.
    timerSound = w.FindSoundDescription(timerPaths[static_cast<std::size_t>(((soundVariant % 2) + 2) % 2)]);
}

// Rest means the state matches isNormalOn, not that the switch is off: a switch that is normally
// on rests while on.
bool PowerSwitch::IsAtRest() const { return state->IsOn() == isNormalOn; }

// Starts from the end that fits the state, adds the feedback along the pull direction and clamps
// to the span between both ends. With ends at Y -6 and 6, an off switch with feedback 2 has its
// grip at -4, while feedback -2 leaves it at -6.
Vector2 PowerSwitch::GetGripPosition() const
{
    const Vector2 on = settings.gripOffsetOn, off = settings.gripOffsetOff;
    const Vector2 offset = (state->IsOn() ? on : off) + feedbackPosition->current * gripMovementNormal;
    return position + Vector2(std::clamp(offset.X, std::min(on.X, off.X), std::max(on.X, off.X)),
                              std::clamp(offset.Y, std::min(on.Y, off.Y), std::max(on.Y, off.Y)));
}

// A toggle takes its new value as its rest value, so it can be pulled again at once. Other
// switches are now out of rest and UpdateState ignores them until the state goes back.
void PowerSwitch::ChangeState(float value)
{
    state->SetState(value);
    if (isToggle)
        isNormalOn = state->IsOn();
}

void PowerSwitch::PlayOneShot(Sounds::SoundDescription* sound)
{
    Sounds::SoundSystem* sounds = world->SoundSystem();
    if (sounds && sound)
        sounds->PlayOneShot(position, 1.0f, sound);
}

// Turns pulls into feedback and flips the state when the feedback reaches the limit opposite to
// the current state. The caller checks the cooldown first.
void PowerSwitch::UpdateState(Vector2 pull)
{
    // The exact comparison works because the sweep ends on its target. A grip still moving, a
    // switch out of rest or a disabled one takes no pull.
    if (gripSweep->current != gripSweep->target || !IsAtRest() || !enabledState->IsOn())
        return;
    // Pulls add up over calls: a total of threshold along the direction moves the feedback by its
    // full range from 0 to the limit. Half of that leaves it halfway, and a sideways pull adds
    // nothing.
    feedbackPosition->current = std::clamp(
        feedbackPosition->current + Framework::Vector2::Dot(pull, gripMovementNormal) / threshold * feedback, -feedback,
        feedback);
    if (state->IsOn() && feedbackPosition->current <= -feedback) {
        ChangeState(0.0f);
        changeCooldown->Set();
        PlayOneShot(gripSound);
    } else if (!state->IsOn() && feedbackPosition->current >= feedback) {
        ChangeState(1.0f);
        changeCooldown->Set();
        PlayOneShot(gripSound);
    }
    // The timer restarts on each accepted pull, even one too weak to flip the state. At rest that
    // has no effect, as Update only acts on the timer out of rest. Clearing the flag lets the
    // countdown sound play once for this run.
    if (isTimed) {
        isTimerSoundPlayed = false;
        timeoutTracker->Set();
    }
}

// The clamp keeps the result between 0 and timeout: with a timeout of 5, an elapsed time of 7
// gives 0 and not -2.
float PowerSwitch::Remaining() const
{
    const double elapsed = std::clamp(timeoutTracker->TimeDifference(), 0.0, static_cast<double>(timeout));
    return static_cast<float>(static_cast<double>(timeout) - elapsed);
}

// The factors make ten phases a second, odd ones lit: 1.35 s left gives 13 and so 1, 1.25 s gives
// 12 and so 0.
float PowerSwitch::BlinkIntensity(float remaining)
{
    return static_cast<float>(static_cast<int64_t>(std::trunc(remaining * 0.5f * 20.0f)) % 2);
}

// Settles the state and the enabled level first, then derives the body's flags from them. The
// body's position comes from the sweep as Draw last left it.
void PowerSwitch::Update()
{
    // Read once, before the timeout may change the state. The colour target below is also taken
    // before that, so it follows a timed reset one step later.
    const bool outOfRest = !IsAtRest();
    colorSweep->target = state->Value();
    if (isTimed) {
        // Returns the state to its rest value. A normally off switch with a timeout of 5 goes from
        // 1 back to 0 once the 5 s are over.
        if (timeoutTracker->IsFinished() && outOfRest) {
            PlayOneShot(gripSound);
            ChangeState(isNormalOn ? 1.0f : 0.0f);
        }
        if (!isTimerSoundPlayed && Remaining() < countdownSeconds && outOfRest) {
            PlayOneShot(timerSound);
            isTimerSoundPlayed = true;
        }
    } else if (!outOfRest) {
        internalEnabled = 1.0f;
    } else {
        // Matching the rest value first keeps a toggle enabled. For the others the test below
        // holds once the state is fully at the opposite value: normally off with state 1 sets
        // internalEnabled to 0, so the switch stays unusable until its state returns to rest.
        if (isToggle)
            isNormalOn = state->IsOn();
        if (colorSweep->target == (isNormalOn ? 0.0f : 1.0f) && internalEnabled == 1.0f)
            internalEnabled = 0.0f;
    }
    // Both factors must be above 0 for the switch to be usable: its own level and the value of the
    // enabling node.
    enabledSweep->target = internalEnabled * enabledState->Value();
    // Only a cooldown longer than a second shows as disabled. A shorter one still blocks pulls,
    // but the lamps don't fade for it.
    if (changeCooldown->Period() > 1.0f)
        enabledSweep->target *= changeCooldown->IsFinished() ? 1.0f : 0.0f;
    // Follows the target, not the fading value, so the grip can't be found as soon as the switch
    // is disabled, while its lamps still fade. Only this one bit changes; other flags stay.
    if (enabledSweep->target < 0.01f)
        gripBody->collisionFlags = static_cast<CollisionMask>(static_cast<uint64_t>(gripBody->collisionFlags) &
                                                              ~static_cast<uint64_t>(CollisionMask::INTERACTIVE));
    else
        gripBody->collisionFlags = static_cast<CollisionMask>(static_cast<uint64_t>(gripBody->collisionFlags) |
                                                              static_cast<uint64_t>(CollisionMask::INTERACTIVE));
    // The bounds belong to the old position until UpdateAABB runs, so the two calls go together.
    if (gripBody->center->Position() != gripSweep->current) {
        gripBody->center->SetPosition(gripSweep->current);
        gripBody->UpdateAABB();
    }
    // Counts down the steps since the last pull. Draw lets the grip spring back only at 0, so
    // short gaps between pulls don't lose the feedback.
    if (isHolding > 0)
        --isHolding;
}

void PowerSwitch::Draw()
{
    // Off camera the sweeps jump to their targets, so no old animation plays on return. It also
    // leaves the grip settled, which UpdateState requires.
    if (!aabb.Overlaps(world->CameraBounds())) {
        gripSweep->current = gripSweep->target;
        colorSweep->current = colorSweep->target;
        enabledSweep->current = enabledSweep->target;
        return;
    }
    gripSweep->target = GetGripPosition();
    gripSweep->ProcessIndepLinear();
    if (settings.gripInBackground)
        RenderGrip();
    if (powerSwitch)
        powerSwitch->Draw(position, Color::White());
    // Only the light blinks, in the last countdownSeconds of a timed run; the lamp sprites stay as
    // they are.
    float intensity = 1.0f;
    if (isTimed && !IsAtRest() && Remaining() < countdownSeconds)
        intensity = BlinkIntensity(Remaining());
    colorSweep->ProcessLinear();
    enabledSweep->ProcessLinear();
    // Both lamps take the same frame number but read it in opposite ways: frame 1 goes with the on
    // state, frame 0 with the off state. A disabled switch therefore draws frame 0 for the on lamp
    // and 1 for the off lamp, so neither shows as active.
    const int32_t frame = state->Value() >= 0.5f ? 1 : 0;
    if (HasLamps()) {
        const Vector2 on = position + settings.lightOffsetOn, off = position + settings.lightOffsetOff;
        if (enabledSweep->current > 0.0f) {
            // The light stays at full colour until the enabled level drops below 0.1, then fades:
            // 0.5 gives a factor of 1, 0.05 gives 0.5. Alpha is set back to 255 so that only the
            // colour dims.
            Color color = Color::Lerp(settings.colorOff, settings.colorOn, colorSweep->current) *
                          std::min(1.0f, enabledSweep->current * 10.0f);
            color.A = 255;
            (*switchLightSpriteOn)[frame].Draw(on, settings.colorOn);
            (*switchLightSpriteOff)[frame].Draw(off, settings.colorOff);
            if (switchLight) {
                switchLight->color = color;
                switchLight->intensity = intensity;
                if (Scene::Lighting* lighting = world->Lighting())
                    lighting->DrawLight(*switchLight);
            }
        } else {
            (*switchLightSpriteOn)[0].Draw(on, settings.colorOn);
            (*switchLightSpriteOff)[1].Draw(off, settings.colorOff);
        }
    }
    // The feedback returns to 0 after the grip's target was computed, so the grip follows it from
    // the next frame.
    if (isHolding == 0) {
        feedbackPosition->target = 0.0f;
        feedbackPosition->ProcessLinear();
    }
    if (!settings.gripInBackground)
        RenderGrip();
}

void PowerSwitch::RenderGrip()
{
    if (!switchGrip)
        return;
    // A rotated grip stays at the switch's position and turns towards the swept point; the other
    // kind is drawn at that point.
    if (settings.isGripRotated)
        switchGrip->DrawRotated(position,
                                Engine::VorluneVector2Extensions::SafeNormalize(gripSweep->current - position),
                                Color::White());
    else
        switchGrip->Draw(gripSweep->current, Color::White());
}

// After a flip the grip may be held on until the cooldown's progress over releaseSeconds reaches
// 1, then not again until the cooldown has ended.
bool PowerSwitch::get__Interactive_CanInteract()
{
    return changeCooldown->GetCustomProgress(releaseSeconds) < 1.0f || changeCooldown->IsFinished();
}

bool PowerSwitch::get__Interactive_CanInteractWithCobweb() { return IsAtRest() && enabledState->IsOn(); }

// Asks for the same three things as UpdateState: at rest, enabled and the grip settled. The
// cooldown isn't part of it.
bool PowerSwitch::get__ImpersonationInteractive_CanDisplayPrompt()
{
    return get__Interactive_CanInteractWithCobweb() && gripSweep->current == gripSweep->target;
}

Physics::Body* PowerSwitch::_Interactive_OnContinueInteraction(MonsterNode*, Physics::Body*, Vector2 pull,
                                                               bool& forceRelease)
{
    // Renewed on every call, even during the cooldown, so a held grip doesn't spring back.
    isHolding = holdSteps;
    // Judged before the pull is applied, so a flip made by this call can affect the release only
    // from the next call on.
    forceRelease = !get__Interactive_CanInteract();
    if (changeCooldown->IsFinished())
        UpdateState(pull);
    return gripBody.get();
}

// Flips the switch without a pull: the feedback goes straight to the limit that the current state
// needs, and a zero pull then passes through the usual checks, sound and timers. If a check fails,
// the feedback springs back in Draw.
void PowerSwitch::_ImpersonationInteractive_OnImpersonationInteraction(GameObject*, Vector2)
{
    if (!changeCooldown->IsFinished())
        return;
    feedbackPosition->current = state->IsOn() ? -feedback : feedback;
    UpdateState(Vector2());
}

void PowerSwitch::DisposeManaged()
{
    if (gripBody)
        gripBody->RemoveReferences();
}

Scene::ObjectSystem* PowerSwitch::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new PowerSwitchSystem(subtype);
}

// Other objects are wired to the on or off state; the enabling node isn't handed out here.
Logic::CircuitNode* PowerSwitch::get_CircuitNode() { return state; }

// ---------------------------------------------------------------- the record

void PowerSwitchSettings::Describe(Reflection::TypeBuilder<PowerSwitchSettings>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerSwitchSettings", vorluneModule);
    type.Field("backgroundSprite", &PowerSwitchSettings::backgroundSprite);
    type.Field("lightSpriteOn", &PowerSwitchSettings::lightSpriteOn);
    type.Field("lightSpriteOff", &PowerSwitchSettings::lightSpriteOff);
    type.Field("gripSprite", &PowerSwitchSettings::gripSprite);
    type.Field("isGripRotated", &PowerSwitchSettings::isGripRotated);
    type.Field("gripInBackground", &PowerSwitchSettings::gripInBackground);
    type.Field("lightOffsetOn", &PowerSwitchSettings::lightOffsetOn);
    type.Field("lightOffsetOff", &PowerSwitchSettings::lightOffsetOff);
    type.Field("gripOffsetOn", &PowerSwitchSettings::gripOffsetOn);
    type.Field("gripOffsetOff", &PowerSwitchSettings::gripOffsetOff);
    type.Field("colorOn", &PowerSwitchSettings::colorOn);
    type.Field("colorOff", &PowerSwitchSettings::colorOff);
}

void PowerSwitch::Describe(Reflection::TypeBuilder<PowerSwitch>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerSwitch", vorluneModule).Base<Engine::GameObject>();
}

// The sweeps, the feedback and the hold count aren't recorded. InitializeCore makes the sweeps and
// the feedback anew from the restored state.
void PowerSwitch::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(switchRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("settings", &Data::settings);
    type.Field("gripMovementNormal", &Data::gripMovementNormal);
    type.Field("position", &Data::position);
    type.Field("state", &Data::state);
    type.Field("enabledState", &Data::enabledState);
    type.Field("isNormalOn", &Data::isNormalOn);
    type.Field("isTimed", &Data::isTimed);
    type.Field("isToggle", &Data::isToggle);
    type.Field("timeout", &Data::timeout);
    type.Field("internalEnabled", &Data::internalEnabled);
    type.Field("soundVariant", &Data::soundVariant);
    type.Field("timeoutTracker", &Data::timeoutTracker);
    type.Field("changeCooldown", &Data::changeCooldown);
}

// The nodes go in as references, so the circuit and the switch share the same ones after a
// restore. The timers are dereferenced, so the switch must have been initialized.
void PowerSwitch::Data::OnSave(Saves::DataInstances& instances, PowerSwitch& s)
{
    settings = s.settings;
    gripMovementNormal = s.gripMovementNormal;
    position = s.position;
    state = instances.SaveRef(s.state);
    enabledState = instances.SaveRef(s.enabledState);
    isNormalOn = s.isNormalOn;
    isTimed = s.isTimed;
    isToggle = s.isToggle;
    timeout = s.timeout;
    internalEnabled = s.internalEnabled;
    soundVariant = s.soundVariant;
    timeoutTracker.CopyFrom(*s.timeoutTracker);
    changeCooldown.CopyFrom(*s.changeCooldown);
}

// Checks the numbers, fills the fields, rebuilds and only then restores what the rebuild
// overwrites.
void PowerSwitch::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, PowerSwitch& s)
{
    for (const float v : {gripMovementNormal.X, gripMovementNormal.Y, position.X, position.Y, timeout, internalEnabled})
        MechanismRecords::CheckFinite(switchRecord, "position", v);
    // A period may be 0 but not negative, infinite or NaN.
    for (const float period : {timeoutTracker.p, changeCooldown.p})
        if (!std::isfinite(period) || period < 0.0f)
            MechanismRecords::Corrupted(switchRecord, "changeCooldown", "a timer of period " + std::to_string(period));
    s.settings = settings;
    s.gripMovementNormal = gripMovementNormal;
    s.position = position;
    s.state = instances.Load<Logic::Nodes::State>(state);
    s.enabledState = instances.Load<Logic::Nodes::State>(enabledState);
    // The rebuild dereferences both nodes, so a record without one has to be rejected before it.
    if (!s.state)
        MechanismRecords::Corrupted(switchRecord, "state", "no state node");
    if (!s.enabledState)
        MechanismRecords::Corrupted(switchRecord, "enabledState", "no state node");
    s.isNormalOn = isNormalOn;
    s.isTimed = isTimed;
    s.isToggle = isToggle;
    s.timeout = timeout;
    s.soundVariant = soundVariant;
    // Needs the settings, nodes, flags, timeout and sound variant set above, because
    // InitializeCore reads them all.
    s.InitializeForLoad(RestoringWorld(instances, game, s.ownedWorld, switchRecord));
    // InitializeCore has just computed its own value and made new trackers, so the saved ones must
    // come after it. The next Update carries this value into the enabled sweep's target.
    s.internalEnabled = internalEnabled;
    timeoutTracker.CopyTo(*s.timeoutTracker);
    changeCooldown.CopyTo(*s.changeCooldown);
}

// ---------------------------------------------------------------- the system

PowerSwitchSystem::PowerSwitchSystem(uint32_t subtype)
    : Scene::ObjectSystemOf<PowerSwitch>(Scene::ObjectTypeOrder::SWITCH, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

void PowerSwitchSystem::Update()
{
    for (PowerSwitch* s : entities)
        s->Update();
}

void PowerSwitchSystem::DrawLevelBackground(Graphics::BatchManager&)
{
    for (PowerSwitch* s : entities)
        s->Draw();
}

void PowerSwitchSystem::Describe(Reflection::TypeBuilder<PowerSwitchSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerSwitchSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void PowerSwitchSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.PowerSwitchSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("entities", &Data::entities);
}

void PowerSwitchSystem::Data::OnSave(Saves::DataInstances& instances, PowerSwitchSystem& system)
{
    entities = instances.SaveRefs(system.entities);
}

// Replaces the whole list with the switches named by the record; the two strings only say where
// and what is being loaded.
void PowerSwitchSystem::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, PowerSwitchSystem& system)
{
    system.entities =
        instances.LoadRefs<PowerSwitch>(entities, "Zividuz.Gameplay.Objects.PowerSwitchSystem+Data.entities", "object");
}

namespace {

const Reflection::Registration<PowerSwitchSettings> settingsRegistration;
const Reflection::Registration<PowerSwitch> switchRegistration;
const Reflection::Registration<PowerSwitch::Data> switchDataRegistration;
const Reflection::Registration<PowerSwitchSystem> systemRegistration;
const Reflection::Registration<PowerSwitchSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::PowerSwitchArguments> creator(
    [](Engine::GameSystem* game, const Scene::PowerSwitchArguments& a) {
        if (!game)
            throw Engine::EngineException("A power switch needs a running game.");
        const Scene::Level* level = game->Level();
        const std::string where = (level ? level->FileName() : std::string("the level")) + ", a power switch";
        // A NaN timeout or cooldown would make the timers' comparisons meaningless, so such a
        // level is rejected with its file name in the message.
        if (!std::isfinite(a.timeout) || !std::isfinite(a.stateChangeCooldown))
            throw Scene::LevelException(where + ": \"Timeout\" and \"StateChangeCooldown\" must be numbers.");
        auto made = Engine::MakeOwned<PowerSwitch>();
        // The switch must own the world before Initialize, which keeps only a plain pointer to it
        // for later sounds and drawing.
        made->ownedWorld = MakeGameMechanismWorld(*game);
        made->Initialize(*made->ownedWorld, a.position, a.isOn, a.isTimed, a.timeout, a.soundVariant, a.switchVariant,
                         a.isToggle, a.isEnabled, a.stateChangeCooldown);
        return Engine::Owned<Engine::GameObject>(std::move(made));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
