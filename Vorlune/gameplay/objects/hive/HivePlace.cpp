/*
 * Runs a hive place: a checkpoint that a creature squeezes into to activate it, save the game,
 * regrow biomass or travel to another level. Initialize and InitializeForLoad share
 * InitializeCore, which chooses the starting state from overworld progress and builds the sprites,
 * light, physics bodies and timers. Between updates the sensor's collision callback records the
 * nearest creature, and Update feeds it to a state machine that leads from squeezing in, through
 * saving or leaving the level, to letting the creature out again. The timers control this flow:
 * resaveTime holds back re-entry, while respawnTime and assimilationTime delay the release.
 */
#include "gameplay/objects/hive/HivePlace.h"

#include "engine/errors/EngineException.h"
#include "engine/localization/LocToken.h"
#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "physics/PhysicsSystem.h"
#include "Effect.h"
#include "gameplay/OverworldState.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Tadpole.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/glyphs/IGlyphedText.h"
#include "graphics/GlyphedString.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/collision/BodyCollision.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <algorithm>
#include <limits>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

constexpr float sensorRadius = 48.0f;
constexpr float heartRadius = 32.0f;
constexpr float lightBleeding = 16.0f;

// Gives null for an empty collection, so users of these sprite pointers have to allow for it.
Graphics::Sprite* LastFrame(Graphics::SpriteCollection& frames)
{
    return frames.Count() > 0 ? &frames[frames.Count() - 1] : nullptr;
}

} // namespace

HivePlace::HivePlace() : Checkpoint(capabilities), nodes(maxSpreadNodes)
{
    activationState = State::BEFORE_ACTIVATION;
    // Infinity stands for "no contact since the last Update", so the first contact is nearer than
    // it.
    closestDistance = std::numeric_limits<float>::infinity();
}

HivePlace::~HivePlace()
{
    // Both callbacks capture this, so they have to be removed before the object goes. A token of 0
    // means nothing is subscribed; DisposeManaged may already have dropped the effect.
    if (glowEffect && glowToken != 0)
        glowEffect->UnsubscribeOnHotReload(glowToken);
    if (hiveInteractionBody && collisionToken != 0)
        hiveInteractionBody->OnCollision.Unsubscribe(static_cast<Physics::Body::Subscribers<Physics::Body::CollisionEvent>::Token>(collisionToken));
}

HivePlace& HivePlace::Initialize(uint32_t id, IHivePlaceWorld& hiveWorld, bool entry, Vector2 at,
                                 Scene::Chamber* ownChamber, const std::string& level, bool overworldGoal,
                                 bool overworldEntry, int32_t goals, uint32_t preference, uint32_t goalID)
{
    this->id = id;
    world = &hiveWorld;
    isEntry = entry;
    position = at;
    chamber = ownChamber;
    nextLevel = level;
    isOverworldGoal = overworldGoal;
    isOverworldEntry = overworldEntry;
    targetLevelGoals = goals;
    entrancePreference = preference;
    unlockedGoalID = goalID;
    isGateCheckpoint = isOverworldEntry || isOverworldGoal;
    // Drawn before InitializeCore, which seeds both generators from it. InitializeForLoad draws no
    // new seed and works with the one the object already holds.
    seed = world->Random().InternalSample();
    InitializeCore();
    switchNode = world->Circuit().Switch(isEntry);
    // An entry starts out fully taken over and skips the activation steps. This has to follow
    // InitializeCore, which creates the timers set here; starting respawnTime makes
    // UnsqueezeMonster wait a second before releasing a creature.
    if (isEntry) {
        activationState = State::CORRUPTION;
        MakeLastActivated();
        AssimilateImmediately();
        respawnTime->Set();
        resaveTime->Set();
    }
    return *this;
}

// Expects the stored fields to be filled in already, since the gate flag and all of InitializeCore
// depend on them. Unlike Initialize it creates no switch node.
void HivePlace::InitializeForLoad(IHivePlaceWorld& hiveWorld)
{
    world = &hiveWorld;
    isGateCheckpoint = isOverworldEntry || isOverworldGoal;
    InitializeCore();
    if (activationState == State::CORRUPTION)
        AssimilateImmediately();
}

void HivePlace::InitializeCore()
{
    const Engine::IEngineTime& clock = world->Clock();
    canRespawnImmediately = false;
    // The camera sweep isn't resumed after a load: a hive caught waiting for it simply counts as
    // corrupted.
    if (activationState == State::BEFORE_ACTIVATION_SWEEP)
        activationState = State::CORRUPTION;
    hiveEnter = world->FindSoundDescription("sounds/hive/hive_enter");
    hiveExit = world->FindSoundDescription("sounds/hive/hive_exit");
    goalHiveEnter = world->FindSoundDescription("sounds/hive/level_entrance_in");
    goalHiveExit = world->FindSoundDescription("sounds/hive/level_entrance_out");
    pounding = world->FindSoundDescription("sounds/demolition/obstacles/thru_the_wall_pound");
    poundingSuccessful = world->FindSoundDescription("sounds/demolition/obstacles/thru_the_wall_pound_success");
    heartBeatA = world->FindSoundDescription("sounds/hive/heart_beat_a");
    heartBeatB = world->FindSoundDescription("sounds/hive/heart_beat_b");
    tendrilThrow = world->FindSoundDescription("sounds/hive/tendril_throw");

    if (!isEntry) {
        OverworldState& overworld = world->Overworld();
        const auto beaten = overworld.LevelsBeaten().find(nextLevel);
        // A level without an entry in the map counts as having no beaten goals.
        targetLevelBeatenGoals = beaten != overworld.LevelsBeaten().end() ? beaten->second : 0;
        if (!isOverworldEntry) {
            // A hive whose target level already has a beaten goal starts out activated, and
            // ContinueFromMe then skips building a squeezed-in creature.
            if (targetLevelBeatenGoals > 0) {
                activationState = State::CORRUPTION;
                canRespawnImmediately = true;
            }
        } else {
            levelInfo = overworld.GetLevelInfo(nextLevel);
            isLevelOverworld = OverworldState::IsLevelOverworld(nextLevel);
            levelCompletion = std::to_string(TotalProgress(levelInfo));
            progressLocToken = Engine::LocToken::Create(GetProgressToken(levelInfo, isLevelOverworld));
            const std::string& levelName = world->Level().Name();
            // Read before ReachEntrance below records this visit; asked afterwards, a first
            // arrival could no longer be told from a return, and the cover would not be broken
            // open.
            const bool reached = overworld.IsEntranceReached(levelName, id);
            if (IsCheckpointActivatedOnStart(overworld)) {
                overworld.ReachEntrance(levelName, id);
                // A return finds the cover already broken and lets the player appear at once. A
                // first arrival plays the cover's destruction and keeps the creature inside
                // meanwhile.
                if (reached) {
                    activationState = State::OVERWORLD_DESTROYED;
                    Play(goalHiveExit);
                    canRespawnImmediately = true;
                } else {
                    activationState = State::OVERWORLD_COVER_DESTRUCTION;
                    canRespawnImmediately = false;
                }
                MakeLastActivated();
            } else if (reached) {
                activationState = State::OVERWORLD_DESTROYED;
                Play(goalHiveExit);
                canRespawnImmediately = true;
            }
        }
    }
    monsterSpread = &world->Sprites("Monsters/monster_spread");
    hiveVeins = world->LoadTexture("Textures/Objects/HiveVeins");
    if (isOverworldEntry) {
        coverFrames = world->CoverFrames(coverName);
        // The cover breaks in frames 1 .. n - 1 and shows frame n broken.
        if (coverFrames < 2)
            throw Engine::EngineException("The overworld entry's cover \"" + std::string(coverName) +
                                          "\" needs at least two frames, not " + std::to_string(coverFrames) + ".");
        overworldEntryCover = &world->Sprites(coverName);
        overworldEntryBackground = LastFrame(world->Sprites("Objects/goal_background"));
        goalCommon = world->MakeGoalCommon();
    }
    // The overworld entry is tested first, so it wins over the other two kinds; a level entry and
    // an overworld goal share one look, and the rest use the ordinary one.
    hivePlaceSprite = LastFrame(world->Sprites(isOverworldEntry                ? "Objects/goal"
                                               : isEntry || isOverworldGoal ? "Monsters/overworld_hive_place"
                                                                            : "Monsters/hive_place"));
    hivePlaceGlow = LastFrame(world->Sprites("Monsters/hive_place_glow"));
    heartMouth = LastFrame(world->Sprites("Monsters/heart_mouth"));
    heartTeeth = LastFrame(world->Sprites("Monsters/heart_teeth"));
    heartVeins = LastFrame(world->Sprites("Monsters/heart_veins"));
    hearts = &world->Sprites("Monsters/hearts");
    writhingWorms = &world->Sprites("Monsters/underwater_worms");
    tendrilSprites = {LastFrame(world->Sprites("Monsters/monster_tendril_large")),
                      LastFrame(world->Sprites("Monsters/monster_tendril_large_2"))};
    // Drops the subscription on an earlier effect before the handle is replaced, since its token
    // would mean nothing to the new effect.
    if (glowEffect && glowToken != 0)
        glowEffect->UnsubscribeOnHotReload(glowToken);
    glowEffect = world->LoadGlowEffect();
    if (glowEffect) {
        glowToken = glowEffect->SubscribeOnHotReload([this](GlowEffectAsset& asset) { GlowEffect_OnHotReload(asset); });
        // Called once by hand so that the setup done on a reload also happens for the first load.
        GlowEffect_OnHotReload(*glowEffect);
    }
    // Without lighting in the level the hive must end up with no light, not with one from an
    // earlier setup.
    light.reset();
    if (Scene::Lighting* lighting = world->Lighting())
        light.emplace(lighting->CreateLight(position, lightRadius, lightBleeding, normalColor, true, 1.0f,
                                            Scene::Lighting::Light::maxInitialVertices));

    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    // The body keeps a plain pointer to this point, so the point has to live as long as the body.
    // The same holds for squishyCenter below.
    interactionCenter = std::make_unique<Physics::PhysicalPoint>(position, 1.0f, 1.0f, 1.0f);
    hiveInteractionBody = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, interactionCenter.get(),
                                                                             sensorRadius, 1.0f, false, 1.0f);
    hiveInteractionBody->collisionFlags = CollisionMask::NONE;
    // The sensor looks for LIGHT_BIOMASS alone and offers no collision flags itself; its purpose
    // is the callback, which finds the nearest creature.
    hiveInteractionBody->collideWith = CollisionMask::LIGHT_BIOMASS;
    hiveInteractionBody->userData = this;
    hiveInteractionBody->sponge = 0;
    collisionToken = hiveInteractionBody->OnCollision.Subscribe(
        [this](const Physics::BodyCollision& collision) { HiveReactionBody_OnCollision(collision); });
    hiveInteractionBody->Activate();

    squishyCenter = std::make_unique<Physics::PhysicalPoint>(position, 1.0f, 1.0f, 1.0f);
    squishySquishyBody = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, squishyCenter.get(), heartRadius,
                                                                            1.0f, false, 1.0f);
    // The heart can be grabbed with low priority, except on an overworld entry. This body is not
    // activated here: UnsqueezeMonster does that when it lets a creature out.
    squishySquishyBody->grabImportance =
        isOverworldEntry ? Physics::GrabPriority::CANT_GRAB : Physics::GrabPriority::BACKGROUND_STATIC;
    squishySquishyBody->collisionFlags = CollisionMask::INTERACTIVE;
    squishySquishyBody->collideWith = CollisionMask::NONE;
    squishySquishyBody->userData = this;

    random = Engine::EngineRandom(seed);
    // A second sequence from a neighbouring seed, so that numbers taken from one generator don't
    // shift those of the other.
    drawRandom = Engine::EngineRandom(seed + 1);
    CreateVerlets();
    mouthDirection = Engine::RandomExtensions::OnUnitCircle(random);

    roarAnimation.emplace(clock, 2.0f);
    chamberTime.emplace(clock, 0.5f);
    assimilationTime.emplace(clock, 5.0f);
    respawnTime.emplace(clock, 1.0f);
    resaveTime.emplace(clock, 5.0f);
    // Starting the 5 seconds here keeps a hive that is already the last activated one from being
    // entered again right after setup.
    resaveTime->Set();
    closestMonsterResetTime.emplace(clock, 0.2f);
    interaction.emplace(clock, 0.0f, 3.0f);
    heartGrowth.emplace(clock, 0.0f, 0.4f);
    squishyOffset.emplace(clock, Vector2(0, 0), 10.0f);
}

// Prepares the camera sweep that UnsqueezeMonster may start later. With a goal marker, the
// notification sits between two sweeps to the same point, so the state changes while the camera is
// still there and not after it has left.
void HivePlace::OnLevelLoad()
{
    activationSweep.Initialize(world->Clock(), static_cast<int32_t>(Engine::CameraSweepFlag::DEFAULT));
    activationSweepEvent.OnNotify.Subscribe([this] { NotifyActivation(); });
    Vector2 marker;
    if (world->Level().GetGoalMarker(unlockedGoalID, marker)) {
        activationSweep.SweepTo(marker, 1.0f);
        activationSweep.SweepNotify(&activationSweepEvent, 0.0f);
        activationSweep.SweepTo(marker, 2.0f);
    } else {
        activationSweep.SweepNotify(&activationSweepEvent, 0.0f);
    }
}

// The shown count lags behind the real one until this moment, so the progress display can change
// while the camera looks at the goal.
void HivePlace::NotifyActivation()
{
    Scene::Level& level = world->Level();
    level.shownActivatedCheckpoints = level.activatedCheckpoints;
    activationState = State::CORRUPTION;
}

// An overworld goal leads out of the level until it is corrupted; from then on it behaves as an
// ordinary save point. ProcessFirstActivation relies on this when it leaves a goal's state
// unchanged.
bool HivePlace::CanTeleportToLevel() const
{
    if (isOverworldEntry)
        return true;
    if (isOverworldGoal)
        return activationState != State::CORRUPTION && activationState != State::SQUEEZING_CORRUPTED;
    return false;
}

const char* HivePlace::PromptToken() const
{
    if (CanTeleportToLevel())
        return "interaction_end_level";
    if (!IsActivated())
        return "interaction_activate_checkpoint";
    return world->WormsStored() > 0 ? "interaction_save_game_biomass" : "interaction_save_game";
}

void HivePlace::Update()
{
    UpdateWorms();
    // Takes the smaller of the last contact's distance and the creature's present distance. With
    // neither, the value stays infinite.
    float d = closestDistance;
    if (Zividuz* near = closestMonster.Value())
        d = std::min(d, Vector2::Distance(near->CurrentPosition(), position));
    // Full strength up to 10 units, then falling to nothing at 110: a distance of 60 gives 1.1 -
    // 0.6 = 0.5, and infinity is clamped to 0.
    interaction->target = std::clamp(1.1f - 0.01f * d, 0.0f, 1.0f);
    const char* prompt = PromptToken();

    switch (activationState) {
    case State::OVERWORLD_COVER_DESTRUCTION:
        ProcessCoverDestruction();
        break;
    case State::BEFORE_ACTIVATION:
        // A creature can't start an overworld entry from this state; such an entry gets its state
        // from InitializeCore.
        if (!isOverworldEntry)
            if (Zividuz* near = closestMonster.Value(); near && near->WantsToPerformExternalInteraction(prompt, nullptr)) {
                activationState = State::SQUEEZING_MONSTER;
                squeezingMonster = closestMonster;
                EnterCreature(*near);
            }
        break;
    case State::SQUEEZING_MONSTER:
        ProcessFirstActivation();
        break;
    case State::BEFORE_ACTIVATION_SWEEP:
    case State::CORRUPTION:
        // Checked on each update because a hive can reach this state by several routes, including
        // a load or a beaten level, and not just by a first activation.
        if (!isCorrupted)
            StartCorruption();
        SpreadCorruption();
        UnsqueezeMonster(5.0);
        ProcessInteraction(prompt, State::SQUEEZING_CORRUPTED);
        break;
    case State::SQUEEZING_CORRUPTED:
        SpreadCorruption();
        ProcessSqueezingMonster(State::CORRUPTION);
        break;
    case State::OVERWORLD_DESTROYED:
        // The last cover frame is the broken one. Setting it here also covers hives that start in
        // this state without playing the destruction.
        overworldProgress = coverFrames - 1;
        UnsqueezeMonster(1.0);
        ProcessInteraction(prompt, State::SQUEEZING_OVERWORLD);
        break;
    case State::SQUEEZING_OVERWORLD:
        ProcessSqueezingMonster(State::OVERWORLD_DESTROYED);
        break;
    }

    // Reset after the state has used it, so the contacts before the next Update compete afresh.
    closestDistance = std::numeric_limits<float>::infinity();
    // The creature is remembered for 0.2 seconds after its last recorded contact, so a brief gap
    // between collisions doesn't cancel the interaction.
    if (closestMonster.IsValid() && closestMonsterResetTime->IsFinished())
        closestMonster = {};
}

// wormsStored counts single worms, wormsPerNode for each unit in the world's store. Update resets
// it to that product, and AddWorm counts up to the same limit.
void HivePlace::UpdateWorms() { wormsStored = wormsPerNode * world->WormsStored(); }

void HivePlace::AddWorm() { wormsStored = std::min(wormsStored + 1, wormsPerNode * world->WormsStored()); }

void HivePlace::ProcessCoverDestruction()
{
    const double t = world->SecondsSinceStart();
    const int32_t n = coverFrames - 1;
    // Splits the breach into n equal steps. With 5 cover frames n is 4, and at 60% of the time
    // floor(0.6 * 4) = 2. The clamp keeps the result in 0 to n - 1, as frame n is reserved for the
    // finished break.
    const double raw = std::floor((t - coverPunchTimeStart) * n * invCoverBreachDuration);
    // n ≥ 1 (checked at construction), so the range is never empty.
    const int32_t frame = static_cast<int32_t>(std::clamp(raw, 0.0, static_cast<double>(n - 1)));
    const Framework::Color white(255, 255, 255, 255);
    const Framework::Color steam(255, 255, 255, 178);
    // Effects are tied to a change of frame, so each step of the cover bursts, shakes and pounds
    // once, however many updates it lasts.
    if (frame != overworldProgress) {
        world->Burst(HiveParticle::SPARKS, position, 30, 4.0f, white, 1.0f, 1.0f);
        world->Burst(HiveParticle::PRESSURIZED_SMOKE, position, 60, 20.0f, steam, 1.0f, 0.0f);
        world->Shake(60.0f, 0.3f);
        overworldProgress = frame;
        Play(pounding);
    }
    if (t > coverBreachTimeEnd) {
        world->Burst(HiveParticle::SMOKE, position, 10, 0.8f, Framework::Color(102, 102, 102, 255), 1.0f, 1.0f);
        world->Burst(HiveParticle::PRESSURIZED_SMOKE, position, 120, 20.0f, steam, 1.0f, 0.0f);
        world->Burst(HiveParticle::SMOKE, position, 10, 0.2f, white, 1.0f, 1.0f);
        world->Burst(HiveParticle::RUBBLE, position, 60, 10.0f, white, 1.0f, 1.0f);
        world->Burst(HiveParticle::SPARKS, position, 120, 10.0f, white, 1.0f, 1.0f);
        activationState = State::OVERWORLD_DESTROYED;
        // Steps past the clamped range to the broken frame, the same value the OVERWORLD_DESTROYED
        // state sets.
        overworldProgress = n;
        MakeLastActivated();
        world->Shake(60.0f, 1.0f);
        Play(poundingSuccessful);
    }
}

// Waits until the creature is fully inside, then activates the hive. A creature that no longer
// exists doesn't hold this up. Restarting resaveTime on each pass makes its 5 seconds count from
// the end of the squeeze.
void HivePlace::ProcessFirstActivation()
{
    resaveTime->Set();
    Zividuz* creature = squeezingMonster.Value();
    if (creature && !creature->IsCompletelySqueezed())
        return;
    // A goal keeps its state here, since CORRUPTION would make CanTeleportToLevel false and the
    // branch below would save instead of preparing the way out.
    if (!isOverworldGoal) {
        activationState = State::CORRUPTION;
        MakeLastActivated();
    }
    // The switch also marks that the activation was counted: once it is on, the checkpoint can't
    // be counted a second time.
    if (creature && !creature->IsDead() && world->Saves() && switchNode->Value() <= 0.02f && CanSaveGame()) {
        switchNode->SetState(1.0f);
        if (!CanTeleportToLevel()) {
            // Counting and regrowth come before Save, so both have happened by the time the game
            // is written. The sweep state is set afterwards; during Save the hive is still in
            // CORRUPTION.
            ++world->Level().activatedCheckpoints;
            RegrowBiomass();
            Checkpoint::Save(world->Saves(), false);
        }
        activationState = State::BEFORE_ACTIVATION_SWEEP;
    }
}

void HivePlace::ProcessInteraction(const char* prompt, State nextState)
{
    Zividuz* near = closestMonster.Value();
    if (!near)
        return;
    // The hive used last can't be entered again until resaveTime has run out, otherwise a creature
    // just let out could go straight back in. Other hives aren't held back.
    if (IsLastActivated() && !resaveTime->IsFinished())
        return;
    // Passes itself along only for an overworld entry, the one kind for which AppendCustomText
    // adds anything.
    if (!near->WantsToPerformExternalInteraction(prompt, isOverworldEntry ? this : nullptr))
        return;
    heartGrowth->sweepSpeed = 0.2f;
    activationState = nextState;
    squeezingMonster = closestMonster;
    EnterCreature(*near);
}

void HivePlace::EnterCreature(Zividuz& creature)
{
    Play(isOverworldEntry ? goalHiveEnter : hiveEnter);
    creature.SqueezeTo(interactionCenter->Position(), -1.0f, 1.4f, true);
    // Fire and the current skill state are cleared on entry, so the creature doesn't carry them
    // into the hive.
    for (MonsterNode* node : creature.allNodes)
        node->PutOutFire();
    if (MonsterClassSkills::SkillProfile* profile = creature.ClassSkills().CurrentSkillProfile())
        profile->Reset();
}

// Handles a creature entering a hive that is already active. If nothing below applies, for example
// because saving isn't possible just now, the state stays as it is and the next Update tries
// again.
void HivePlace::ProcessSqueezingMonster(State returnState)
{
    Zividuz* creature = squeezingMonster.Value();
    if (creature && !creature->IsCompletelySqueezed()) {
        resaveTime->Set();
        return;
    }
    MakeLastActivated();
    if (!creature || creature->IsDead()) {
        // With no living creature there is nothing to save or send on, so the hive just goes back
        // to its resting state.
        activationState = returnState;
    } else if (!respawnTime->IsFinished()) {
        activationState = returnState;
    } else if (CanTeleportToLevel()) {
        world->Level().CompleteWithoutBeating(nextLevel, entrancePreference, true);
        activationState = returnState;
    } else if (CanSaveGame()) {
        // Starts the one-second wait that UnsqueezeMonster checks before releasing the creature.
        respawnTime->Set();
        RegrowBiomass();
        // Set before Save, so the game isn't written with a creature halfway through squeezing in.
        activationState = returnState;
        Checkpoint::Save(world->Saves(), false);
    }
    resaveTime->Set();
}

// Finishes whatever has to happen before a creature comes out, one stage per call, and returns
// early at each. The delay is measured on assimilationTime: 5 seconds for a corrupted hive, 1 for
// an opened overworld entry.
void HivePlace::UnsqueezeMonster(double delay)
{
    if (assimilationTime->GetCustomProgress(static_cast<float>(delay)) < 1.0f) {
        resaveTime->Set();
        return;
    }
    Scene::Level& level = world->Level();
    // The state changes before the level is completed, so the next call no longer meets this
    // condition and the exit happens once.
    if (isOverworldGoal && activationState != State::CORRUPTION) {
        activationState = State::CORRUPTION;
        level.CompleteWithoutBeating(nextLevel, entrancePreference, true);
        return;
    }
    if (activationState == State::BEFORE_ACTIVATION_SWEEP) {
        Vector2 marker;
        // If there is no marker or the camera is already sweeping, the hive does at once what
        // NotifyActivation would do, so it can't get stuck waiting for a sweep.
        if (!world->IsCameraSweeping() && level.GetGoalMarker(unlockedGoalID, marker)) {
            world->Sweep(activationSweep);
        } else {
            level.shownActivatedCheckpoints = level.activatedCheckpoints;
            activationState = State::CORRUPTION;
        }
        respawnTime->Set();
        return;
    }
    // Once the level is over, the creature stays inside.
    if (level.IsCompleted)
        return;
    Zividuz* creature = squeezingMonster.Value();
    if (creature && respawnTime->IsFinished()) {
        // The heart becomes touchable with the first release and stays active for later ones.
        if (!squishySquishyBody->IsActive())
            squishySquishyBody->Activate();
        Play(isOverworldEntry ? goalHiveExit : hiveExit);
        creature->Unsqueeze(creature->squeezingTargetPosition, 1.4f);
        // Clearing the handle ends the release; without it the same creature would be pushed out
        // again on the next Update.
        squeezingMonster = {};
    }
}

// Spends stored worms to grow the creature towards the limit of its class. With 5 in store and 18
// of 20 nodes, and one unit used per node, it stops after two rounds with 3 left.
void HivePlace::RegrowBiomass()
{
    Zividuz* creature = squeezingMonster.Value();
    if (!creature)
        return;
    const MonsterSkillState* levels = creature->SkillLevels();
    // A creature without skill levels gets the limit for class NONE.
    const int maxNodes = MonsterClassSkills::GetMaxNumberOfNodesForClass(levels ? levels->maxClass : MonsterClass::NONE);
    while (world->WormsStored() > 0 && creature->NodeCount() < maxNodes) {
        const int32_t before = world->WormsStored();
        // These worms accompany the regrowth, wormsPerNode of them for each node; RegrowNode is
        // the call expected to lower the store.
        for (int i = 0; i < wormsPerNode; ++i)
            world->StartWorm(position, *creature);
        world->RegrowNode(*creature);
        // A regrowth that takes no worm would never end.
        if (world->WormsStored() >= before)
            break;
    }
}

// Runs for each contact of the sensor and keeps the nearest living creature for Update. Tadpoles
// and objects that aren't nodes of a creature are ignored.
void HivePlace::HiveReactionBody_OnCollision(const Physics::BodyCollision& collision)
{
    Engine::GameObject* other = collision.b ? collision.b->userData : nullptr;
    if (!other || dynamic_cast<Tadpole*>(other))
        return;
    auto* node = dynamic_cast<MonsterNode*>(other);
    if (!node || !node->parent || node->parent->IsDead())
        return;
    const float d = collision.positionDifference.Length();
    if (d < closestDistance) {
        closestDistance = d;
        closestMonster = Engine::Handle<Zividuz>(node->parent);
        // closestDistance is infinite again after each Update, so a creature that stays in touch
        // keeps renewing this timer.
        closestMonsterResetTime->Set();
    }
}

// Places the player at this hive when a level is continued. Unless an immediate respawn is
// allowed, it builds a creature of the remembered size and squeezes it in, and UnsqueezeMonster
// lets it out later through the same handle.
void HivePlace::ContinueFromMe()
{
    OverworldState& overworld = world->Overworld();
    if (PlayerManager* players = world->Players()) {
        players->ContinueFromPreviousLevel(*this, overworld, canRespawnImmediately);
        if (!canRespawnImmediately) {
            Zividuz& creature = players->GetNewMonster();
            creature.CreateBiomassOfCertainSize(overworld.LastMonsterSize, position, false);
            players->SetPlayer(&creature);
            squeezingMonster = Engine::Handle<Zividuz>(&creature);
            creature.SqueezeTo(position, -1.0f, 1.4f, true);
        }
    }
    Checkpoint::Save(world->Saves(), true);
}

void HivePlace::StartFromMe() { Checkpoint::Save(world->Saves(), true); }

Engine::AABB HivePlace::RoarChamberBox() const
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // A hive outside any chamber gets an unbounded box, so a roar there isn't confined.
    return chamber ? chamber->Bounds() : Engine::AABB(-inf, -inf, inf, inf);
}

EcholocationResponse HivePlace::Roar(Sounds::SoundDescription* muffled, Sounds::SoundDescription* clear)
{
    if (isOverworldEntry)
        return EcholocationResponse::NONE;
    // Tested before the goal check, so a corrupted overworld goal answers with the clear sound
    // while an uncorrupted one stays silent.
    if (isCorrupted) {
        roarAnimation->Set();
        world->PlayOneShot(position, 1.0f, clear);
        return EcholocationResponse::CORRUPTED_HIVE_PLACE;
    }
    if (isOverworldGoal)
        return EcholocationResponse::NONE;
    world->PlayOneShot(position, 1.0f, muffled);
    return EcholocationResponse::HIVE_PLACE;
}

Logic::CircuitNode* HivePlace::get_CircuitNode() { return switchNode; }

void HivePlace::_CustomInteractionUI_String(Engine::GlyphedString& str) { AppendCustomText(str.Sink()); }

// Builds text such as " - ... (45%)" for the prompt. Both parts were prepared in InitializeCore,
// so progress made since then doesn't show until the hive is set up again.
void HivePlace::AppendCustomText(Engine::IGlyphedText& text)
{
    if (!isOverworldEntry)
        return;
    text.Append(" - ");
    text.Append(world->Translate(progressLocToken));
    text.Append(" (");
    text.Append(levelCompletion);
    text.Append("%)");
}

void HivePlace::_Interactive_OnStartInteraction(MonsterNode*, Body*) {}

Physics::Body* HivePlace::_Interactive_OnContinueInteraction(MonsterNode*, Body*, Vector2 force, bool& finished)
{
    // A pull on the heart has no end of its own; it goes on until the creature lets go.
    finished = false;
    // The heart follows a fifth of the force, up to 8 units from its centre. From rest, a force of
    // (30, 40) gives (6, 8) with length 10, which is cut to (4.8, 6.4). The length test also rules
    // out a division by zero.
    Vector2 offset = squishyOffset->current + force * 0.2f;
    const float length = offset.Length();
    if (length > 8.0f)
        offset *= 8.0f / length;
    squishyOffset->current = offset;
    return squishySquishyBody.get();
}

void HivePlace::_Interactive_OnStopInteraction(MonsterNode*, Body*) {}

void HivePlace::Play(Sounds::SoundDescription* sound) { world->PlayOneShot(position, 1.0f, sound); }

bool HivePlace::IsLastActivated() const
{
    return world->Level().lastActivatedCheckpoint == static_cast<const Scene::LevelCheckpoint*>(this);
}

void HivePlace::MakeLastActivated() { world->Level().lastActivatedCheckpoint = this; }

bool HivePlace::CanSaveGame() const
{
    // A level without a save service counts as unable to save.
    BaseObjects::ICheckpointSaves* saves = world->Saves();
    return saves && saves->CanSaveGame();
}

void HivePlace::DisposeManaged()
{
    if (glowEffect) {
        glowEffect->UnsubscribeOnHotReload(glowToken);
        // Zeroing the token and dropping the effect keeps the destructor from unsubscribing a
        // second time.
        glowToken = 0;
        glowEffect->Dispose();
        glowEffect.reset();
    }
    // These point into the effect just released, so they must not outlive it.
    textureParameter = matrixParameter = sineParameter = nullptr;
    StopGrowth();
    // The bodies are switched off but kept, because the destructor still needs the sensor to
    // remove its collision callback.
    if (hiveInteractionBody)
        hiveInteractionBody->Deactivate();
    if (squishySquishyBody)
        squishySquishyBody->Deactivate();
}

} // namespace Zividuz::Gameplay::Objects
