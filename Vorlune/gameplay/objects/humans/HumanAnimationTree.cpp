// The human's animation tree: locomotion sub-trees for the armed and the unarmed human, the
// scared loop, interactions, lying and getting up, the special action, the morph and the props.
#include "gameplay/objects/humans/Human.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Animation::AnimationConnection;
using Animation::AnimationNode;
using Animation::AnimationSystem;
using F = HumanAnimationFlags;

namespace {

// Gates the conditions that must let the current animation play through first: the walk, run and
// stand variants used after a turn, and the normal end of the special action.
bool AfterCycle(const Animation::AnimationState& state) { return state.FinishedOneCycle(); }
bool AtLeastOneCycle(const Animation::AnimationState& state) { return state.cycles > 0; }

} // namespace

// The keys left empty here, startRunning, runningToStop and turningBackRunning, yield no nodes in
// BuildHumanAnimationTree. An armed human therefore goes straight into the run loop and from it
// straight back to standing.
Human::AnimationSuiteSettings Human::AnimationSuiteSettings::Armed()
{
    AnimationSuiteSettings s;
    s.standing = "standingArmed";
    s.walking = "walkingArmed";
    s.running = "runningArmed";
    s.climbing = "climbing";
    s.standingToFalling = "standingToFalling";
    s.runningToFalling = "runningToFalling";
    s.falling = "falling";
    s.landing = "landing";
    s.landingToStanding = "landingToStanding";
    s.turningBack = "turningBackArmed";
    s.canBeScared = false;
    return s;
}

// Starts from the armed suite, so climbing, falling and landing use the same keys in both trees; a
// key changed in Armed() carries over here unless it is overridden below.
Human::AnimationSuiteSettings Human::AnimationSuiteSettings::Unarmed()
{
    AnimationSuiteSettings s = Armed();
    s.standing = "standing";
    s.walking = "walking";
    s.running = "running";
    s.startRunning = "startRunning";
    s.runningToStop = "runningToStop";
    s.turningBack = "turningBack";
    s.turningBackRunning = "turningBackRunning";
    s.canBeScared = true;
    return s;
}

Human::AnimationConditions::AnimationConditions(Human& h)
{
    // The lambdas keep this raw pointer and copy one another by value. They outlive the
    // constructor's locals but must not outlive the human, which owns the conditions object.
    Human* human = &h;
    const auto grounded = [human] { return human->get_IsGrounded(); };
    const auto walking = [human] { return !human->climbing && std::fabs(human->walkingX) > 0.1f; };
    const auto running = [human] { return !human->climbing && human->IsRunning(); };
    // Standing and walking split at a horizontal speed of 0.1: at 0.1 exactly the human stands,
    // just above it he walks. Standing also needs ground under the feet, while walking does not
    // test for it.
    const auto standing = [human, grounded] {
        return !human->climbing && std::fabs(human->walkingX) <= 0.1f && grounded();
    };
    isWalking = [walking](State&) { return walking(); };
    isWalkingAfterAnimation = [walking](State& s) { return AfterCycle(s) && walking(); };
    isRunning = [running](State&) { return running(); };
    isRunningAfterAnimation = [running](State& s) { return AfterCycle(s) && running(); };
    // Not the exact opposite of isRunning, which also requires that the human is not climbing. A
    // fast climber fails both and leaves the run loop through isClimbing.
    isNotRunning = [human](State&) { return !human->IsRunning(); };
    isFalling = [human, grounded](State&) { return !grounded() && !human->climbing; };
    isNotFalling = [human, grounded](State&) { return grounded() || human->climbing; };
    isStanding = [standing](State&) { return standing(); };
    isStandingAfterAnimation = [standing](State& s) { return AfterCycle(s) && standing(); };
    isClimbing = [human](State&) { return human->climbing; };
    isSpecialActionFinished = [human](State& s) { return human->IsAlarmedController() || AfterCycle(s); };
    // isNotScared does not negate this. Once terrified, a human who merely calms down stays in the
    // loop; it takes movement above 0.1 or climbing to release him.
    isScared = [human](State&) { return human->isAlarmed && human->isWeaponHidden && !human->climbing; };
    isNotScared = [human](State&) { return std::fabs(human->walkingX) > 0.1f || human->climbing; };
    // The one-cycle minimum lets interactions, the special action and standing up play through
    // once before the human returns to his armed or unarmed tree.
    isUnarmed = [human](State& s) { return AtLeastOneCycle(s) && human->isWeaponHidden; };
    isArmed = [human](State& s) { return AtLeastOneCycle(s) && !human->isWeaponHidden; };
    // The alarmed variants serve the props: a calm human stays at his prop however many cycles
    // pass, an alarmed one leaves after the first.
    isUnarmedAlarmed = [human](State& s) { return human->isAlarmed && AtLeastOneCycle(s) && human->isWeaponHidden; };
    isArmedAlarmed = [human](State& s) { return human->isAlarmed && AtLeastOneCycle(s) && !human->isWeaponHidden; };
    isAlarmed = [human](State&) { return human->isAlarmed; };
    isCalm = [human](State&) { return !human->isAlarmed; };
}

bool Human::IsRunning() const
{
    // Speed alone decides above 3.96, so 4.0 runs without a controller. At 2.0 the controller must
    // hold the run flag, a nonzero x and isMoving together; with no brain or controller the answer
    // is false.
    if (std::fabs(walkingX) > 3.96f)
        return true;
    const Engine::Controller* controller = brain ? brain->Controller() : nullptr;
    return controller && controller->isRunning && controller->x != 0.0f && controller->isMoving;
}

bool Human::IsAlarmedController() const
{
    const Engine::Controller* controller = brain ? brain->Controller() : nullptr;
    return controller && controller->isAlarmed;
}

AnimationNode& Human::SkinNode(const std::string& key)
{
    AnimationNode& node = spriteSkin->GetAnimation(key).CreateAnimationBackbone(
        Animation::AnimationGame(game->Clock(), game->Random()), animationStates);
    // This is the default blend delay. Callers that want another one, such as the moving nodes and
    // the terrified loop, overwrite it afterwards.
    node.stateChangeDelay = animationStateTransitionDelay;
    return node;
}

void Human::SwitchState(AnimationSystem& system, State& state) { system.SetCurrentState(state); }

// Copies the values of animationUnarmed and animationArmed into the connections, so both systems
// must exist before this is called. CreateAnimation orders its steps accordingly.
void Human::AddProceedToNormal(State& node, const AnimationConditions& c)
{
    node.flags |= F::SUBSYSTEM;
    node.AddConnection(AnimationConnection(animationUnarmed, c.isUnarmed));
    node.AddConnection(AnimationConnection(animationArmed, c.isArmed));
}

void Human::CreateInteractionAnimation(int32_t index, const std::string& skinAnimation, const AnimationConditions& c)
{
    AnimationNode& node = SkinNode(skinAnimation);
    // at() throws on an index outside interactionState, so a new interaction needs a slot there as
    // well as a name in CreateAnimation's list.
    interactionState.at(static_cast<size_t>(index)) = &node;
    AddProceedToNormal(node, c);
}

// Chains intro, loop and outro into a system of its own. The intro runs into the loop when it
// ends, endCondition moves the loop to the outro, and the finished outro hands control back to
// whichever state was current before the system was entered.
AnimationSystem& Human::CreateSubAnimation(const std::string& intro, const std::string& loop, const std::string& outro,
                                           const Condition& endCondition)
{
    AnimationNode& in = SkinNode(intro);
    AnimationNode& hold = SkinNode(loop);
    AnimationNode& out = SkinNode(outro);
    // Intro and outro are clamped instead of repeating, since the steps after them wait for their
    // end.
    in.repeatMode = Animation::AnimationTimeRepeatMode::CLAMP;
    out.repeatMode = Animation::AnimationTimeRepeatMode::CLAMP;
    in.AddConnection(AnimationConnection(&hold, AnimationSystem::AnimationHasEndedCondition));
    hold.stateChangeDelay = 0.5;
    hold.AddConnection(AnimationConnection(&out, endCondition));
    AnimationSystem& system =
        animationStates.Add<AnimationSystem>(Animation::AnimationGame(game->Clock(), game->Random()), in, 1.0f);
    system.stateChangeDelay = animationStateTransitionDelay;
    system.ResetTime();
    system.CleanUp();
    system.Reset(0);
    system.AddConnection(AnimationConnection::SystemReturnToPrevious(out));
    return system;
}

// Builds one suite's locomotion graph and returns its standing node as the root, so
// settings.standing must not be empty. No connection made here leads into the two turning nodes;
// they are handed out through the reference parameters so that other code can switch to them.
AnimationNode& Human::BuildHumanAnimationTree(const AnimationConditions& c, const AnimationSuiteSettings& settings,
                                              AnimationNode*& turning, AnimationNode*& runningTurning)
{
    const auto make = [this](const std::string& key, bool moving) -> AnimationNode* {
        // An empty key means the suite lacks this animation. The null travels on to connect, which
        // skips it, so both suites can share the wiring below.
        if (key.empty())
            return nullptr;
        AnimationNode& node = SkinNode(key);
        if (moving)
            node.stateChangeDelay = movingAnimationStateTransitionDelay;
        return &node;
    };
    AnimationNode* standing = make(settings.standing, false);
    AnimationNode* walking = make(settings.walking, true);
    AnimationNode* climbing = make(settings.climbing, true);
    AnimationNode* startRunning = make(settings.startRunning, true);
    AnimationNode* running = make(settings.running, true);
    AnimationNode* runningToStop = make(settings.runningToStop, true);
    AnimationNode* standingToFalling = make(settings.standingToFalling, false);
    AnimationNode* runningToFalling = make(settings.runningToFalling, false);
    AnimationNode* falling = make(settings.falling, false);
    AnimationNode* landing = make(settings.landing, false);
    AnimationNode* landingToStanding = make(settings.landingToStanding, false);
    turning = make(settings.turningBack, false);
    runningTurning = make(settings.turningBackRunning, false);

    Human* human = this;
    if (climbing)
        climbing->SetProcess([human](AnimationNode& n) {
            // A climber at speed 0.1 animates at half rate and one at 0.2 or more at full rate.
            // Hanging still gives 0, which freezes the pose on the ladder.
            n.timeScale = std::min(1.0f, human->center->Velocity().Length() * 5.0f);
        });
    if (running)
        running->SetProcess([human](AnimationNode& n) {
            // The stride follows horizontal speed within limits: 0.76 gives 0.8, while 0.4 would
            // give about 0.42 and is raised to 0.7 so that the run does not crawl.
            n.timeScale = std::clamp(std::fabs(human->center->Velocity().X) / 0.95f, 0.7f, 1.0f);
        });
    if (turning)
        turning->SetProcess([human](AnimationNode& n) {
            // Speed can only hasten a turn: 0.3 gives 1.5, and a human at rest still turns at rate
            // 1.
            n.timeScale = std::clamp(human->center->Velocity().Length() * 5.0f, 1.0f, 2.0f);
        });
    for (AnimationNode* stepping : {walking, climbing, running}) {
        if (!stepping)
            continue;
        // Carrying the time offset across transitions keeps the legs in phase when walking,
        // climbing and running change into one another.
        stepping->syncTimeOffsetWithPrevious = stepping->syncTimeOffsetWithNext = true;
        auto events = std::make_unique<Animation::AnimationEventTimeline>();
        for (double at : {0.37, 0.87})
            events->AddEventAt(at, [human](State& s) { human->PlayFootstepInAnimation(s); });
        stepping->eventTimeline = std::move(events);
    }
    // The walking node owns the timeline and this is a plain pointer into it. Each build
    // overwrites it, so after CreateAnimation it refers to the unarmed walk.
    if (walking)
        animationFootstepEvents = walking->eventTimeline.get();

    // Entries into running pass through the start animation where the suite has one and otherwise
    // go directly to the loop.
    AnimationNode* runIn = startRunning ? startRunning : running;
    const auto connect = [](AnimationNode* from, AnimationNode* to, const Condition& condition) {
        if (from && to)
            from->AddConnection(AnimationConnection(to, condition));
    };
    const Condition& ended = AnimationSystem::AnimationHasEndedCondition;
    connect(standing, runIn, c.isRunning);
    connect(standing, walking, c.isWalking);
    connect(standing, standingToFalling, c.isFalling);
    connect(standing, climbing, c.isClimbing);
    // scaredAnimations must be filled before the tree is built, or standing gets no way into the
    // terrified loop.
    if (settings.canBeScared && standing && !scaredAnimations.empty())
        standing->AddConnection(AnimationConnection(scaredAnimations, c.isScared));

    connect(walking, standing, c.isStanding);
    connect(walking, standingToFalling, c.isFalling);
    connect(walking, runIn, c.isRunning);
    connect(walking, climbing, c.isClimbing);

    connect(climbing, standing, c.isStanding);
    connect(climbing, runIn, c.isRunning);
    connect(climbing, walking, c.isWalking);

    connect(running, climbing, c.isClimbing);
    connect(running, runningToFalling, c.isFalling);
    // Slowing to a walk has no direct link from the run loop; the human passes through the stop
    // animation or standing first.
    connect(running, runningToStop ? runningToStop : standing, c.isNotRunning);

    connect(startRunning, runningToFalling, c.isFalling);
    connect(startRunning, running, ended);

    connect(runningToStop, runningToFalling, c.isFalling);
    connect(runningToStop, standing, ended);

    // Grabbing a ladder breaks off a turn at once, whereas walking and running wait for the turn
    // to complete.
    connect(turning, climbing, c.isClimbing);
    connect(turning, walking, c.isWalkingAfterAnimation);
    connect(turning, running, c.isRunningAfterAnimation);
    connect(turning, standing, ended);

    connect(runningTurning, climbing, c.isClimbing);
    connect(runningTurning, running, c.isRunningAfterAnimation);
    connect(runningTurning, runningToStop ? runningToStop : walking, c.isWalkingAfterAnimation);
    connect(runningTurning, runningToStop ? runningToStop : standing, ended);

    // Landing is reachable from both take-off animations as well as from the falling loop, so a
    // short drop does not have to wait for the loop.
    connect(standingToFalling, landing, c.isNotFalling);
    connect(standingToFalling, falling, ended);
    connect(runningToFalling, landing, c.isNotFalling);
    connect(runningToFalling, falling, ended);
    connect(falling, landing, c.isNotFalling);
    connect(landing, landingToStanding, ended);
    connect(landingToStanding, standing, ended);
    return *standing;
}

// The order matters. The scared system comes before the unarmed tree that links to it, both
// locomotion systems come before anything that returns to them, and the props come last because
// they copy the same pointers.
void Human::CreateAnimation()
{
    const Animation::AnimationGame graphGame(game->Clock(), game->Random());
    conditions = std::make_unique<AnimationConditions>(*this);
    const AnimationConditions& c = *conditions;

    gettingUp = &SkinNode("gettingUp");
    lyingAnimation = &SkinNode("layingSitting");
    standingUpAnimation = &SkinNode("standingUp");

    AnimationSystem& scared = CreateSubAnimation("standingToTerrified", "terrified", "terrifiedToStanding", c.isNotScared);
    // Plain assignment replaces the system's flags; LOCK_MOVEMENT also keeps UpdateProp from
    // seating a terrified human at his prop.
    scared.flags = F::PANIC | F::LOCK_MOVEMENT;
    scaredAnimations = {&scared};

    AnimationNode& armedRoot = BuildHumanAnimationTree(c, AnimationSuiteSettings::Armed(), turningBackAnimationArmed,
                                                       turningBackRunningAnimationArmed);
    animationArmed = &animationStates.Add<AnimationSystem>(graphGame, armedRoot, 1.0f);
    animationArmed->stateChangeDelay = animationStateTransitionDelay;
    animationArmed->flags |= F::SUBSYSTEM;
    AnimationNode& unarmedRoot = BuildHumanAnimationTree(c, AnimationSuiteSettings::Unarmed(), turningBackAnimation,
                                                         turningBackRunningAnimation);
    animationUnarmed = &animationStates.Add<AnimationSystem>(graphGame, unarmedRoot, 1.0f);
    animationUnarmed->stateChangeDelay = animationStateTransitionDelay;
    animationUnarmed->flags = F::CALM;
    animationUnarmed->flags |= F::SUBSYSTEM;

    const char* interactions[] = {"interactionOpen", "interactionPickUp", "interactionPlace", "interactionPull",
                                  "interactionExamine"};
    for (int32_t i = 0; i < 5; ++i)
        CreateInteractionAnimation(i, interactions[i], c);

    gettingUp->AddConnection(AnimationConnection(lyingAnimation, AnimationSystem::AnimationHasEndedCondition));
    gettingUp->flags |= F::SUBSYSTEM;
    Human* human = this;
    lyingAnimation->AddConnection(AnimationConnection(standingUpAnimation, [human](State& s) {
        // Evaluated on the lying state's own cycle count. With gettingUpCycles at 6 the human lies
        // for six cycles, then rises if canGetUp holds and his health is 6 or more; at 5 he stays
        // down unless impersonated.
        if (s.cycles < human->gettingUpCycles || !human->canGetUp)
            return false;
        return human->health > 5 || human->IsImpersonated();
    }));
    lyingAnimation->flags |= F::SUBSYSTEM;
    AddProceedToNormal(*standingUpAnimation, c);

    specialAnimation = &SkinNode("noting");
    AddProceedToNormal(*specialAnimation, c);

    impersonationAnimation = &SkinNode("impersonation");
    // Impersonation ends on the ground, so it feeds the getting-up chain and not the locomotion
    // trees directly.
    impersonationAnimation->AddConnection(AnimationConnection(gettingUp, AnimationSystem::AnimationHasEndedCondition));
    impersonationAnimation->flags |= F::SUBSYSTEM;

    // The outer system starts in the unarmed tree; OnLoadAnimation later picks the tree that
    // matches the weapon.
    animation = &animationStates.Add<AnimationSystem>(graphGame, *animationUnarmed, 1.0f);
    animation->stateChangeDelay = animationStateTransitionDelay;
    animation->CleanUp();
    animation->Reset(0);

    propAnimations = std::make_unique<PropAnimations>(*this, c);
}

void Human::OnLoadAnimation()
{
    // Without a built tree there is nothing to restore, and the pointers used below would not be
    // set.
    if (!animation)
        return;
    SwitchRootTo(isWeaponHidden ? static_cast<State&>(*animationUnarmed) : *animationArmed);
    // Made current first: the switch cleans the state up, which would undo the step.
    if (isLying && gettingUp) {
        SwitchRootTo(*gettingUp);
        gettingUp->Update();
    }
}

// Props

Human::PropAnimations::PropAnimations(Human& owner, const AnimationConditions& c) : human(&owner), conditions(&c)
{
    AnimationNode& computer = PreparePropAnimation("sittingAtComputer");
    // Indexed by the integer value of propAction. Actions 0, 2 and 3 share one node, and with it
    // one playback rate; they differ in their sound.
    propUsageAnimations = {&computer, &PreparePropAnimation("sittingOnToilet"), &computer, &computer};
}

AnimationNode& Human::PropAnimations::PreparePropAnimation(const std::string& skinAnimation)
{
    AnimationNode& node = human->SkinNode(skinAnimation);
    // Spreads the playback rate upward from 0.8: a sample of 0.5 gives 0.9. It is drawn once per
    // node, at creation.
    node.timeScale = 0.8 + 0.2 * human->game->Random().Sample();
    node.AddConnection(AnimationConnection(human->animationArmed, conditions->isArmedAlarmed));
    node.AddConnection(AnimationConnection(human->animationUnarmed, conditions->isUnarmedAlarmed));
    node.flags |= F::SUBSYSTEM;
    return node;
}

void Human::PropAnimations::SwitchToUsingProp()
{
    if (human->isAlarmed)
        return;
    // Cleared before the range check, so an action outside the table or one without a sound does
    // not keep the previous prop's sound. An alarmed human returns earlier and keeps what he had.
    PropSound = nullptr;
    const auto action = static_cast<int32_t>(human->propAction);
    if (action < 0 || action >= count)
        return;
    static constexpr const char* sounds[count] = {"sounds/environment/pc_typing", "sounds/environment/shitting",
                                                   nullptr, "sounds/environment/pc_gaming"};
    AnimationNode& node = *propUsageAnimations[static_cast<size_t>(action)];
    human->SwitchRootTo(node);
    if (sounds[action])
        PropSound = human->game->FindSoundDescription(sounds[action]);
    // Every prop is randomized: humans at desks do not type in step.
    node.SetTime(human->game->Random().Sample() * node.Duration());
}

} // namespace Zividuz::Gameplay::Objects
