#include "gameplay/objects/hive/HivePlace.h"

#include "engine/errors/EngineException.h"
#include "engine/localization/LocToken.h"
#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchLayer.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/CollisionBucket.h"
#include "engine/math/Segment.h"
#include "Effect.h"
#include "gameplay/OverworldState.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/hive/GameHivePlaceWorld.h"
#include "gameplay/objects/hive/IHivePlaceWorld.h"
#include "saves/BindData.h"
#include "saves/DataInstances.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Tadpole.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/glyphs/IGlyphedText.h"
#include "graphics/GlyphedString.h"
#include "graphics/sprites/Sprite.h"
#include "Texture2D.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/collision/BodyCollision.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Chamber.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "saves/SaveTraits.h"

#include "VorluneModule.h"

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
constexpr float tendrilReach = 300.0f;
constexpr float tendrilHardness = 0.7f;
constexpr float bucketReserveReach = 80.0f;
constexpr int32_t bucketReserveSpare = 64;
constexpr double pi = 3.14159265358979323846;

Graphics::Sprite* LastFrame(Graphics::SpriteCollection& frames)
{
    return frames.Count() > 0 ? &frames[frames.Count() - 1] : nullptr;
}

// v turned by the direction (cos, sin).
Vector2 Rotated(Vector2 v, Vector2 direction)
{
    return Vector2(v.X * direction.X - v.Y * direction.Y, v.X * direction.Y + v.Y * direction.X);
}

} // namespace

HivePlace::HivePlace() : Checkpoint(capabilities), nodes(maxSpreadNodes)
{
    activationState = State::BEFORE_ACTIVATION;
    closestDistance = std::numeric_limits<float>::infinity();
}

HivePlace::~HivePlace()
{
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
    seed = world->Random().InternalSample();
    InitializeCore();
    switchNode = world->Circuit().Switch(isEntry);
    if (isEntry) {
        activationState = State::CORRUPTION;
        MakeLastActivated();
        AssimilateImmediately();
        respawnTime->Set();
        resaveTime->Set();
    }
    return *this;
}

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
        targetLevelBeatenGoals = beaten != overworld.LevelsBeaten().end() ? beaten->second : 0;
        if (!isOverworldEntry) {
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
            const bool reached = overworld.IsEntranceReached(levelName, id);
            if (IsCheckpointActivatedOnStart(overworld)) {
                overworld.ReachEntrance(levelName, id);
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
    if (glowEffect && glowToken != 0)
        glowEffect->UnsubscribeOnHotReload(glowToken);
    glowEffect = world->LoadGlowEffect();
    if (glowEffect) {
        glowToken = glowEffect->SubscribeOnHotReload([this](GlowEffectAsset& asset) { GlowEffect_OnHotReload(asset); });
        GlowEffect_OnHotReload(*glowEffect);
    }
    light.reset();
    if (Scene::Lighting* lighting = world->Lighting())
        light.emplace(lighting->CreateLight(position, lightRadius, lightBleeding, normalColor, true, 1.0f,
                                            Scene::Lighting::Light::maxInitialVertices));

    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    interactionCenter = std::make_unique<Physics::PhysicalPoint>(position, 1.0f, 1.0f, 1.0f);
    hiveInteractionBody = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, interactionCenter.get(),
                                                                             sensorRadius, 1.0f, false, 1.0f);
    hiveInteractionBody->collisionFlags = CollisionMask::NONE;
    hiveInteractionBody->collideWith = CollisionMask::LIGHT_BIOMASS;
    hiveInteractionBody->userData = this;
    hiveInteractionBody->sponge = 0;
    collisionToken = hiveInteractionBody->OnCollision.Subscribe(
        [this](const Physics::BodyCollision& collision) { HiveReactionBody_OnCollision(collision); });
    hiveInteractionBody->Activate();

    squishyCenter = std::make_unique<Physics::PhysicalPoint>(position, 1.0f, 1.0f, 1.0f);
    squishySquishyBody = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, squishyCenter.get(), heartRadius,
                                                                            1.0f, false, 1.0f);
    squishySquishyBody->grabImportance =
        isOverworldEntry ? Physics::GrabPriority::CANT_GRAB : Physics::GrabPriority::BACKGROUND_STATIC;
    squishySquishyBody->collisionFlags = CollisionMask::INTERACTIVE;
    squishySquishyBody->collideWith = CollisionMask::NONE;
    squishySquishyBody->userData = this;

    random = Engine::EngineRandom(seed);
    CreateVerlets();
    mouthDirection = Engine::RandomExtensions::OnUnitCircle(random);

    roarAnimation.emplace(clock, 2.0f);
    chamberTime.emplace(clock, 0.5f);
    assimilationTime.emplace(clock, 5.0f);
    respawnTime.emplace(clock, 1.0f);
    resaveTime.emplace(clock, 5.0f);
    resaveTime->Set();
    closestMonsterResetTime.emplace(clock, 0.2f);
    interaction.emplace(clock, 0.0f, 3.0f);
    heartGrowth.emplace(clock, 0.0f, 0.4f);
    squishyOffset.emplace(clock, Vector2(0, 0), 10.0f);
}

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

void HivePlace::NotifyActivation()
{
    Scene::Level& level = world->Level();
    level.shownActivatedCheckpoints = level.activatedCheckpoints;
    activationState = State::CORRUPTION;
}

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
    float d = closestDistance;
    if (Zividuz* near = closestMonster.Value())
        d = std::min(d, Vector2::Distance(near->CurrentPosition(), position));
    interaction->target = std::clamp(1.1f - 0.01f * d, 0.0f, 1.0f);
    const char* prompt = PromptToken();

    switch (activationState) {
    case State::OVERWORLD_COVER_DESTRUCTION:
        ProcessCoverDestruction();
        break;
    case State::BEFORE_ACTIVATION:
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
        overworldProgress = coverFrames - 1;
        UnsqueezeMonster(1.0);
        ProcessInteraction(prompt, State::SQUEEZING_OVERWORLD);
        break;
    case State::SQUEEZING_OVERWORLD:
        ProcessSqueezingMonster(State::OVERWORLD_DESTROYED);
        break;
    }

    closestDistance = std::numeric_limits<float>::infinity();
    if (closestMonster.IsValid() && closestMonsterResetTime->IsFinished())
        closestMonster = {};
}

void HivePlace::UpdateWorms() { wormsStored = wormsPerNode * world->WormsStored(); }

void HivePlace::AddWorm() { wormsStored = std::min(wormsStored + 1, wormsPerNode * world->WormsStored()); }

void HivePlace::ProcessCoverDestruction()
{
    const double t = world->SecondsSinceStart();
    const int32_t n = coverFrames - 1;
    const double raw = std::floor((t - coverPunchTimeStart) * n * invCoverBreachDuration);
    // n ≥ 1 (checked at construction), so the range is never empty.
    const int32_t frame = static_cast<int32_t>(std::clamp(raw, 0.0, static_cast<double>(n - 1)));
    const Framework::Color white(255, 255, 255, 255);
    const Framework::Color steam(255, 255, 255, 178);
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
        overworldProgress = n;
        MakeLastActivated();
        world->Shake(60.0f, 1.0f);
        Play(poundingSuccessful);
    }
}

void HivePlace::ProcessFirstActivation()
{
    resaveTime->Set();
    Zividuz* creature = squeezingMonster.Value();
    if (creature && !creature->IsCompletelySqueezed())
        return;
    if (!isOverworldGoal) {
        activationState = State::CORRUPTION;
        MakeLastActivated();
    }
    if (creature && !creature->IsDead() && world->Saves() && switchNode->Value() <= 0.02f && CanSaveGame()) {
        switchNode->SetState(1.0f);
        if (!CanTeleportToLevel()) {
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
    if (IsLastActivated() && !resaveTime->IsFinished())
        return;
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
    for (MonsterNode* node : creature.allNodes)
        node->PutOutFire();
    if (MonsterClassSkills::SkillProfile* profile = creature.ClassSkills().CurrentSkillProfile())
        profile->Reset();
}

void HivePlace::ProcessSqueezingMonster(State returnState)
{
    Zividuz* creature = squeezingMonster.Value();
    if (creature && !creature->IsCompletelySqueezed()) {
        resaveTime->Set();
        return;
    }
    MakeLastActivated();
    if (!creature || creature->IsDead()) {
        activationState = returnState;
    } else if (!respawnTime->IsFinished()) {
        activationState = returnState;
    } else if (CanTeleportToLevel()) {
        world->Level().CompleteWithoutBeating(nextLevel, entrancePreference, true);
        activationState = returnState;
    } else if (CanSaveGame()) {
        respawnTime->Set();
        RegrowBiomass();
        activationState = returnState;
        Checkpoint::Save(world->Saves(), false);
    }
    resaveTime->Set();
}

void HivePlace::UnsqueezeMonster(double delay)
{
    if (assimilationTime->GetCustomProgress(static_cast<float>(delay)) < 1.0f) {
        resaveTime->Set();
        return;
    }
    Scene::Level& level = world->Level();
    if (isOverworldGoal && activationState != State::CORRUPTION) {
        activationState = State::CORRUPTION;
        level.CompleteWithoutBeating(nextLevel, entrancePreference, true);
        return;
    }
    if (activationState == State::BEFORE_ACTIVATION_SWEEP) {
        Vector2 marker;
        if (!world->IsCameraSweeping() && level.GetGoalMarker(unlockedGoalID, marker)) {
            world->Sweep(activationSweep);
        } else {
            level.shownActivatedCheckpoints = level.activatedCheckpoints;
            activationState = State::CORRUPTION;
        }
        respawnTime->Set();
        return;
    }
    if (level.IsCompleted)
        return;
    Zividuz* creature = squeezingMonster.Value();
    if (creature && respawnTime->IsFinished()) {
        if (!squishySquishyBody->IsActive())
            squishySquishyBody->Activate();
        Play(isOverworldEntry ? goalHiveExit : hiveExit);
        creature->Unsqueeze(creature->squeezingTargetPosition, 1.4f);
        squeezingMonster = {};
    }
}

void HivePlace::RegrowBiomass()
{
    Zividuz* creature = squeezingMonster.Value();
    if (!creature)
        return;
    const MonsterSkillState* levels = creature->SkillLevels();
    const int maxNodes = MonsterClassSkills::GetMaxNumberOfNodesForClass(levels ? levels->maxClass : MonsterClass::NONE);
    while (world->WormsStored() > 0 && creature->NodeCount() < maxNodes) {
        const int32_t before = world->WormsStored();
        for (int i = 0; i < wormsPerNode; ++i)
            world->StartWorm(position, *creature);
        world->RegrowNode(*creature);
        // A regrowth that takes no worm would never end.
        if (world->WormsStored() >= before)
            break;
    }
}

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
        closestMonsterResetTime->Set();
    }
}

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
    return chamber ? chamber->Bounds() : Engine::AABB(-inf, -inf, inf, inf);
}

EcholocationResponse HivePlace::Roar(Sounds::SoundDescription* muffled, Sounds::SoundDescription* clear)
{
    if (isOverworldEntry)
        return EcholocationResponse::NONE;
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
    finished = false;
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
    BaseObjects::ICheckpointSaves* saves = world->Saves();
    return saves && saves->CanSaveGame();
}

// The corruption. Its tendrils and growth sound come with its drawing.

void HivePlace::StartCorruption()
{
    PlayGrowth();
    isCorrupted = true;
    isBeingAssimilated = true;
    assimilationTime->Set();
    for (VerletObject& rope : verletObjects)
        rope.OnChamberActivate();
    Scene::Level& level = world->Level();
    const Engine::AABB box = chamber ? chamber->Bounds() : Engine::AABB{};
    const float blots = static_cast<float>(monsterSpread->Count());
    for (int32_t pass = 0; pass < spreadPasses; ++pass)
        for (Scene::Layer* layer : {level.Background(), level.Foreground()}) {
            if (currentSpread >= maxSpreadNodes)
                break;
            const bool background = layer == level.Background();
            SpreadNode& node = nodes[static_cast<std::size_t>(currentSpread++)];
            node.limit = box;
            node.origin = position;
            node.layer = layer;
            node.life = 1.0f;
            node.position = position;
            node.spreadIndex = Engine::RandomExtensions::NextFloat(random) * blots;
            if (Engine::RandomExtensions::NextFloat(random) > 0.8f)
                node.color = background ? Framework::Color(33, 20, 46, 255) : Framework::Color(76, 51, 178, 255);
            else if (background)
                node.color = Framework::Color::Lerp(Framework::Color(7, 5, 5, 255), Framework::Color(15, 5, 5, 255),
                                                    Engine::RandomExtensions::NextFloat(random));
            else
                node.color = Framework::Color::Lerp(Framework::Color(178, 10, 10, 255), Framework::Color(255, 76, 76, 255),
                                                    Engine::RandomExtensions::NextFloat(random));
            node.bias = Engine::RandomExtensions::OnUnitCircle(random);
        }
}

void HivePlace::AssimilateImmediately()
{
    StartCorruption();
    squishySquishyBody->Activate();
    assimilationTime->SetProgress(5.0f, 0.5f);
    spreadAllAtOnce = true;
    verletPlayed.fill(true);
    for (VerletObject& rope : verletObjects)
        rope.OnChamberDeactivate();
}

void HivePlace::SpreadCorruption()
{
    if (isBeingAssimilated && !spreadAllAtOnce &&
        (IterateCorruptionSpread() == 0 || assimilationTime->GetCustomProgress(static_cast<float>(totalSpreadSeconds)) >= 1.0f))
        isBeingAssimilated = false;
    SpreadTendrilsAndSounds();
}

float HivePlace::GetTime(double s, int32_t i)
{
    return static_cast<float>(std::clamp(1.8 * s - 0.25 * i, 0.0, 1.0));
}

void HivePlace::SpreadTendrilsAndSounds()
{
    const double s = world->Clock().Time() - assimilationTime->StartTime() - 2.0;
    for (int32_t i = 0; i < maxVerlets; ++i) {
        VerletObject& rope = verletObjects[static_cast<std::size_t>(i)];
        const float t = GetTime(s, i);
        rope.Update();
        if (t < 1.0f) {
            rope.Squeeze(t);
        } else if (!verletPlayed[static_cast<std::size_t>(i)]) {
            verletPlayed[static_cast<std::size_t>(i)] = true;
            world->PlayOneShot(verletTargets[static_cast<std::size_t>(i)], 1.0f, tendrilThrow);
        }
    }
    if (!chamberTime->IsFinished()) {
        // The ropes settle during the last eighth of the half second after the chamber's entry.
        const float d = std::max(0.0f, chamberTime->Progress() * 4.0f - 3.0f);
        for (VerletObject& rope : verletObjects) {
            rope.DampVelocities(d);
            rope.SpreadEquidistantially(rope.A()->Position(), rope.B()->Position(), d);
        }
    }
    if (IsLastActivated() && assimilationTime->Progress() > 0.5f) {
        const uint64_t beat = world->PhysicsFrame() % 60;
        if (beat == 0)
            Play(heartBeatA);
        else if (beat == 20)
            Play(heartBeatB);
    }
    if (isGrowthPlaying)
        world->MoveGrowthLoop(position, assimilationTime->GetCustomProgress(10.0f));
}

void HivePlace::CreateVerlets()
{
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    IVerletWorld& verlets = world->Verlets();
    raycastResults.reserve(64);
    int32_t total = 0;
    for (int32_t i = 0; i < maxVerlets; ++i) {
        const Vector2 direction = Engine::RandomExtensions::OnUnitCircle(random);
        const Vector2 start = position + direction * (Engine::RandomExtensions::NextFloat(random) * 10.0f + 5.0f);
        Vector2 end = start + direction * tendrilReach;
        VerletObjectSettings settings = VerletObjectSettings::defaultSettings;
        settings.hardness = tendrilHardness;
        const float near = 4.0f * static_cast<float>(settings.segmentLength);
        if (physics.ProcessRaycast(Engine::Segment(start, end), CollisionMask::LEVEL_ALL, Physics::RaycastMode::NORMAL,
                                   raycastResults, false)) {
            const Vector2 hit = Physics::RaycastResult::ChooseClosest(raycastResults).point;
            // A squared distance against 32, as the walls near the root are meant to be reached.
            end = Vector2::DistanceSquared(start, hit) > near ? hit : start + direction * near;
        }
        VerletObject& rope = verletObjects[static_cast<std::size_t>(i)];
        rope.Initialize(verlets, start, end, settings);
        rope.SetCollisionFlags(CollisionMask::NONE);
        rope.SetCollideWith(CollisionMask::NONE);
        rope.limitDisplayedLength = false;
        rope.SetSprite(tendrilSprites[static_cast<std::size_t>(random.Next(2))]);
        rope.FixA(start);
        rope.FixB(position);
        total += rope.Count();
        verletPositions[static_cast<std::size_t>(i)] = start;
        verletTargets[static_cast<std::size_t>(i)] = end;
    }
    raycastResults.clear();
    for (VerletObject& rope : verletObjects)
        rope.OnChamberDeactivate();
    // Activating the ropes later then never grows the buckets around the nest.
    if (Scene::Layer* foreground = world->Level().Foreground()) {
        using Layer = Physics::ICollisionLayer;
        const int32_t w = foreground->BucketsW(), h = foreground->BucketsH();
        if (w > 0 && h > 0) {
            const auto bucket = [](float pixel, int32_t count) {
                return std::clamp(static_cast<int32_t>(std::floor(pixel)) >> Layer::bucketSizeBits, 0, count - 1);
            };
            const int32_t x0 = bucket(position.X - bucketReserveReach, w), x1 = bucket(position.X + bucketReserveReach, w);
            const int32_t y0 = bucket(position.Y - bucketReserveReach, h), y1 = bucket(position.Y + bucketReserveReach, h);
            for (int32_t y = y0; y <= y1; ++y)
                for (int32_t x = x0; x <= x1; ++x)
                    if (Physics::CollisionBucket* b = foreground->GetBucket(x, y))
                        b->EnsureCapacity(static_cast<std::size_t>(total + bucketReserveSpare));
        }
    }
}

void HivePlace::PlayGrowth()
{
    world->StartGrowthLoop(position, 1.0f, 0.0f);
    isGrowthPlaying = true;
}

void HivePlace::StopGrowth()
{
    if (!isGrowthPlaying)
        return;
    world->StopGrowthLoop();
    isGrowthPlaying = false;
}

void HivePlace::GlowEffect_OnHotReload(GlowEffectAsset& asset)
{
    const Framework::EffectParameterCollection& parameters = asset.Asset().Parameters();
    textureParameter = parameters["Texture"];
    matrixParameter = parameters["WorldViewProjection"];
    sineParameter = parameters["Sine"];
}

int32_t HivePlace::IterateCorruptionSpread()
{
    int32_t count = currentSpread;
    int32_t alive = 0;
    const float blots = static_cast<float>(monsterSpread->Count());
    const int32_t walkers = currentSpread;
    for (int32_t j = 0; j < walkers; ++j) {
        SpreadNode& node = nodes[static_cast<std::size_t>(j)];
        if (node.life <= 0)
            continue;
        ++alive;
        if (node.Spread(random, *monsterSpread, j, growthIteration) && count < maxSpreadNodes && (growthIteration & 3) == 3) {
            SpreadNode& child = nodes[static_cast<std::size_t>(count++)];
            child.limit = chamber ? chamber->Bounds() : Engine::AABB{};
            child.origin = position;
            child.color = node.color;
            child.layer = node.layer;
            child.life = node.life;
            child.position = node.position;
            child.spreadIndex = Engine::RandomExtensions::NextFloat(random) * blots;
            child.bias = node.bias * 0.6f + Engine::RandomExtensions::OnUnitCircle(random) * 0.4f;
        }
    }
    if (alive == 0)
        count = 0;
    currentSpread = count;
    ++growthIteration;
    return alive;
}

bool HivePlace::SpreadNode::Spread(Engine::EngineRandom& random, const Graphics::SpriteCollection& sprites,
                                   int32_t index, int32_t iteration)
{
    if (!limit.Contains(position))
        life = 0;
    if (life <= 0)
        return false;
    spreadIndex += 0.01f;
    const Graphics::Sprite& sprite = sprites[static_cast<int32_t>(spreadIndex)];
    const Vector2 step = bias * (std::fmod(spreadIndex, 2.0f) + 3.0f);
    const bool forward = ((index + iteration) & 1) == 0 && layer && layer->IsInsideCollision(position + step);
    if (forward || (layer && layer->IsInsideCollision(position - step))) {
        float scale = life * 0.4f;
        if (std::fmod(spreadIndex, 3.0f) < 0.05f)
            scale *= 2.0f;
        const Vector2 size(sprite.Width(), sprite.Height());
        layer->DrawSprite(sprite, position - size * 0.5f * scale, scale, color, Scene::SpriteLayerDrawMode::NORMAL);
    }
    life -= dyingRate;
    position += bias * 0.4f + Engine::RandomExtensions::OnUnitCircle(random) * 0.6f;
    return static_cast<float>(random.Sample()) > 0.98f;
}

void HivePlace::OnChamberActivate()
{
    if (!isCorrupted)
        return;
    chamberTime->Set();
    // Graphics rebuilt on entry lost the earlier blots: the vein picture paints them again.
    const Scene::ChamberTextureGraphics* graphics = chamber ? chamber->foregroundGraphics.get() : nullptr;
    if (!graphics || !graphics->IsAllocated()) {
        isBeingAssimilated = true;
        spreadAllAtOnce = true;
    }
    for (VerletObject& rope : verletObjects)
        rope.OnChamberActivate();
    PlayGrowth();
}

void HivePlace::OnChamberDeactivate()
{
    if (isCorrupted)
        for (VerletObject& rope : verletObjects)
            rope.OnChamberDeactivate();
    StopGrowth();
}

void HivePlace::DrawPendingCorruption()
{
    if (!spreadAllAtOnce)
        return;
    if (isBeingAssimilated) {
        Engine::EngineRandom& generator = world->Random();
        const int32_t k = generator.Next(2);
        const int32_t l = generator.Next(2);
        Scene::Level& level = world->Level();
        if (hiveVeins) {
            const int32_t w = hiveVeins->Width() / 2, h = hiveVeins->Height() / 2;
            const Vector2 topLeft = position - Vector2(static_cast<float>(w), static_cast<float>(h)) * 0.5f;
            const Framework::Rectangle source(k * w, l * h, w, h);
            if (Scene::Layer* background = level.Background())
                background->DrawTexture(hiveVeins, topLeft, source, 1, 1, Framework::Color(102, 102, 102, 255),
                                        Scene::SpriteLayerDrawMode::MASK_BY_ALPHA, false);
            if (Scene::Layer* foreground = level.Foreground())
                foreground->DrawTexture(hiveVeins, topLeft, source, 1, 1, Framework::Color(255, 255, 255, 255),
                                        Scene::SpriteLayerDrawMode::MASK_BY_ALPHA, false);
        }
        isBeingAssimilated = false;
    }
    spreadAllAtOnce = false;
}

void HivePlace::Draw(Graphics::BatchManager& batches)
{
    if (!IsInView())
        return;
    DrawPictures(batches);
    AdvanceSweeps(batches.time);
}

Engine::AABB HivePlace::CullBox()
{
    const Engine::AABB box(position.X - lightRadius, position.Y - lightRadius, position.X + lightRadius,
                           position.Y + lightRadius);
    return isOverworldEntry && goalCommon ? goalCommon->GetAABB(box) : box;
}

bool HivePlace::IsInView() { return world->IsVisible(CullBox()); }

void HivePlace::ComputeVerletBeat(double time, bool beating, float& a, float& b)
{
    if (!beating) {
        heartGrowth->target = 0.5f;
        a = 0.0f;
        b = 1.0f;
        return;
    }
    heartGrowth->target = 1.0f;
    a = Engine::EngineMath::QuickSin(6.4 * time);
    b = Engine::EngineMath::QuickCos(6.4 * time);
    if (a < 0)
        a *= 0.25f;
    if (b < 0)
        b *= 0.25f;
}

void HivePlace::DrawPictures(Graphics::BatchManager& batches)
{
    const Framework::Color white = Framework::Color::White();
    const float p = assimilationTime->Progress();
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_1));
    batches.BeginFastSprite();
    if (isOverworldEntry) {
        if (overworldEntryBackground)
            overworldEntryBackground->Draw(position, white);
        if (goalCommon) {
            goalCommon->DrawAnus(batches, position);
            if (overworldProgress == coverFrames - 1)
                goalCommon->DrawAnusLight(position, 1.0f);
        }
    }
    if (hivePlaceSprite)
        hivePlaceSprite->Draw(position, isCorrupted && !isOverworldEntry
                                            ? Framework::Color::Lerp(white, Framework::Color(255, 0, 0, 255), p)
                                            : white);
    if (isOverworldEntry) {
        if (goalCommon)
            goalCommon->Draw(batches, position, targetLevelBeatenGoals, targetLevelGoals);
        const int32_t lastFrame = coverFrames - 1;
        const int32_t frame = isCorrupted ? lastFrame : std::min(overworldProgress, lastFrame);
        if (overworldEntryCover && overworldEntryCover->Count() > 0)
            (*overworldEntryCover)[frame].Draw(position, white);
    }
    batches.EndFastSprite();

    const float wave = std::sin(static_cast<float>(batches.time) * 1.8f);
    const LightState lit = ComputeLight(wave);
    if (lit.joins) {
        if (light) {
            light->color = lit.color;
            light->intensity = lit.intensity;
            if (Scene::Lighting* lighting = world->Lighting())
                lighting->DrawLight(*light);
        }
        if (sineParameter)
            sineParameter->SetValue(lit.sine);
    }
    // The fast sprite batch cannot draw a sheet with an effect that lacks its matrix or its
    // texture: such a glow effect leaves the glow out and everything else drawn.
    if (IsPlain() && glowEffect && matrixParameter && textureParameter && hivePlaceGlow) {
        batches.BeginFastSprite(&glowEffect->Asset(), matrixParameter, textureParameter);
        hivePlaceGlow->Draw(position, lit.color);
        batches.EndFastSprite();
    }
    batches.EndLayer();

    if (isCorrupted) {
        const double s = batches.time - assimilationTime->StartTime() - 2.0;
        if (s >= 0)
            DrawHeart(batches, s, IsLastActivated());
        if (!isOverworldEntry && writhingWorms && writhingWorms->Count() > 0) {
            batches.BeginFastSprite();
            const int32_t k = std::min(wormsStored, maxWrithingWorms);
            for (int32_t i = 0; i < k; ++i) {
                const double angle = batches.time * ((i & 1) != 0 ? -1.0 : 1.0) + i * pi / 5.0;
                const Vector2 direction(Engine::EngineMath::QuickCos(angle), Engine::EngineMath::QuickSin(angle));
                const int32_t frame = (static_cast<int32_t>(30.0 * batches.time) + 29 * i) % writhingWorms->Count();
                (*writhingWorms)[frame].DrawRotated(position - direction * 16.0f, direction, Framework::Color::Gray());
            }
            batches.EndFastSprite();
        }
    }
}

void HivePlace::DrawHeart(Graphics::BatchManager& batches, double s, bool last)
{
    const Framework::Color white = Framework::Color::White();
    const int32_t n = std::clamp(static_cast<int32_t>(15.0 * s), 0, maxVerlets);
    const float g = heartGrowth->current;
    float a = 0, b = 1;
    batches.BeginFastSprite();
    ComputeVerletBeat(batches.time, last, a, b);
    if (heartVeins) {
        const int32_t alpha = std::clamp(static_cast<int32_t>(((a - 1.0f) * 0.1f + g) * 255.0f), 0, 255);
        heartVeins->Draw(position, Framework::Color(255, 255, 255, static_cast<uint8_t>(alpha)));
    }
    for (int32_t i = 0; i < n; ++i) {
        VerletObject& rope = verletObjects[static_cast<std::size_t>(i)];
        const Vector2 endA = verletPositions[static_cast<std::size_t>(i)] + Vector2(4.0f * a, 4.0f * b);
        const Vector2 curl = position + Vector2(a, std::sqrt(std::max(0.0f, 1.0f - a * a))) * 16.0f;
        rope.FixA(endA);
        rope.FixB(Vector2::Lerp(curl, verletTargets[static_cast<std::size_t>(i)], GetTime(s, i)));
        rope.Draw(batches, rope.Sprite());
    }
    const Vector2 off = squishyOffset->current * g;
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(static_cast<int32_t>(std::min(1.0f, 1.5f * g) * 255.0f), 0, 255));
    const Framework::Color heartColor(255, 255, 255, alpha);
    if (hearts && hearts->Count() >= 3) {
        (*hearts)[0].DrawRotated(position + Vector2(-5, -8) + off * 0.4f, 0.1f * a, heartColor, g - 0.1f * a, g - 0.1f * a);
        (*hearts)[1].DrawRotated(position + Vector2(9, 2) + off * 0.7f, -0.05f * a, heartColor, g + 0.1f * a, g + 0.1f * a);
        (*hearts)[2].DrawRotated(position + Vector2(-3, 9) + off, 0.07f * b, heartColor, g + 0.1f * b, g + 0.1f * b);
    }
    if (s > 2.0) {
        float m = std::min(1.0f, static_cast<float>(s - 2.0)) * (0.5f * interaction->current + 0.5f) * (0.1f * a + 0.9f);
        if (!roarAnimation->IsFinished())
            m += 0.5f * Engine::EngineMath::QuickSin(roarAnimation->Progress() * pi);
        if (heartMouth)
            heartMouth->DrawRotated(position + Rotated(Vector2(2 * a, 2 * b) + off * 0.85f, mouthDirection),
                                    mouthDirection, white, m, 1.0f);
        if (heartTeeth) {
            heartTeeth->DrawRotated(position + Rotated(Vector2(3 * a, 3 * b) + off * 0.9f - Vector2(13 * m, 0), mouthDirection),
                                    mouthDirection, white, (1.0f - a) * 0.1f + 0.9f, 0.9f - 0.1f * b);
            heartTeeth->DrawRotated(position + Rotated(Vector2(3 * a, 3 * b) + off * 0.9f + Vector2(13 * m, 0), mouthDirection),
                                    mouthDirection, white, -(0.1f * a + 0.9f), -(0.9f - (1.0f - b) * 0.1f));
        }
    }
    squishyOffset->ProcessAsymptotic();
    batches.EndFastSprite();
}

HivePlace::LightState HivePlace::ComputeLight(float wave) const
{
    const float p = assimilationTime->Progress();
    const float c = isCorrupted ? p : 0.0f;
    const float glow = interaction->current;
    LightState light{};
    light.intensity = glow + 0.8f + 0.25f * c;
    if (isCorrupted && !IsLastActivated())
        light.intensity *= std::max(0.0f, 2.0f * glow - 1.0f) * 0.8f + 0.2f;
    light.joins = IsPlain() || isCorrupted;
    light.sine = 2.0f * glow + 1.0f + wave;
    const Framework::Color resting =
        Framework::Color::Lerp(normalColor, assimilatingColor, std::max(0.0f, 0.5f * wave + 0.5f - c));
    light.color = Framework::Color::Lerp(resting, assimilatingColor, glow);
    return light;
}

bool HivePlace::AdvanceDrawnState()
{
    if (!IsInView())
        return false;
    AdvanceSweeps(world->Clock().Time());
    return true;
}

void HivePlace::AdvanceSweeps(double time)
{
    // The hearts' target follows the beat of the frame (drawn only after 2 s of corruption).
    if (isCorrupted && time - assimilationTime->StartTime() - 2.0 >= 0)
        heartGrowth->target = IsLastActivated() ? 1.0f : 0.5f;
    heartGrowth->ProcessLinear();
    interaction->ProcessLinear();
}

void HivePlace::DisposeManaged()
{
    if (glowEffect) {
        glowEffect->UnsubscribeOnHotReload(glowToken);
        glowToken = 0;
        glowEffect->Dispose();
        glowEffect.reset();
    }
    textureParameter = matrixParameter = sineParameter = nullptr;
    StopGrowth();
    if (hiveInteractionBody)
        hiveInteractionBody->Deactivate();
    if (squishySquishyBody)
        squishySquishyBody->Deactivate();
}

void HivePlace::Describe(Reflection::TypeBuilder<HivePlace>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HivePlace", vorluneModule).Base<BaseObjects::Checkpoint>();
    type.Field("chamber", &HivePlace::chamber);
    type.Field("unlockedGoalID", &HivePlace::unlockedGoalID);
    type.Field("targetLevelGoals", &HivePlace::targetLevelGoals);
    type.Field("isEntry", &HivePlace::isEntry);
    type.Field("isOverworldGoal", &HivePlace::isOverworldGoal);
    type.Field("isOverworldEntry", &HivePlace::isOverworldEntry);
    type.Field("position", &HivePlace::position);
    type.Field("activationState", &HivePlace::activationState);
    type.Field("squeezingMonster", &HivePlace::squeezingMonster);
    type.Field("seed", &HivePlace::seed);
    type.Field("switchNode", &HivePlace::switchNode);
}

void HivePlace::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HivePlace+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("chamber", &Data::chamber);
    bound.Field("id", &Data::id);
    bound.Field("entrancePreference", &Data::entrancePreference);
    bound.Field("unlockedGoalID", &Data::unlockedGoalID);
    bound.Field("targetLevelGoals", &Data::targetLevelGoals);
    bound.Field("nextLevel", &Data::nextLevel);
    bound.Field("isEntry", &Data::isEntry);
    bound.Field("isOverworldGoal", &Data::isOverworldGoal);
    bound.Field("isOverworldEntry", &Data::isOverworldEntry);
    bound.Field("position", &Data::position);
    bound.Field("activationState", &Data::activationState);
    bound.Field("squeezingMonster", &Data::squeezingMonster);
    bound.Field("seed", &Data::seed);
    bound.Field("switchNode", &Data::switchNode);
    type.Field("heartGrowth", &Data::heartGrowth);
}

void HivePlace::Data::OnSave(Saves::DataInstances& instances, HivePlace& place)
{
    SaveData(&instances, &place);
    if (place.heartGrowth)
        heartGrowth.CopyFrom(*place.heartGrowth);
}

void HivePlace::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, HivePlace& place)
{
    // The level is opened by name when the creature leaves through the nest.
    if (!Scene::IsConfinedLevelName(nextLevel))
        throw Engine::EngineException("Corrupted save: the hive place " + std::to_string(id) + " has \"Level\" \"" +
                                      nextLevel + "\": a level name may not be rooted or hold \"..\".");
    if (static_cast<uint32_t>(activationState) > static_cast<uint32_t>(State::SQUEEZING_OVERWORLD))
        throw Engine::EngineException("Corrupted save: the hive place " + std::to_string(id) + " has the state " +
                                      std::to_string(static_cast<uint32_t>(activationState)) + ".");
    LoadBoundData(&instances, &place, Saves::DataBindMode::PRE_INIT);
    IHivePlaceWorld* hiveWorld = instances.Service<IHivePlaceWorld>();
    if (!hiveWorld) {
        if (!game)
            throw Engine::EngineException("The hive place " + std::to_string(id) + " needs a game world to load.");
        place.ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        hiveWorld = place.ownedWorld.get();
    }
    place.InitializeForLoad(*hiveWorld);
    LoadBoundData(&instances, &place, Saves::DataBindMode::POST_INIT);
    heartGrowth.CopyTo(*place.heartGrowth);
    place.OnChamberDeactivate();
}

void DescribeType(Reflection::TypeBuilder<EcholocationResponse>& type)
{
    type.Name("Zividuz.Gameplay.Objects.EcholocationResponse", vorluneModule);
    type.Enumerator("NONE", EcholocationResponse::NONE);
    type.Enumerator("HIVE_PLACE", EcholocationResponse::HIVE_PLACE);
    type.Enumerator("CORRUPTED_HIVE_PLACE", EcholocationResponse::CORRUPTED_HIVE_PLACE);
    type.Enumerator("CORPSE", EcholocationResponse::CORPSE);
}

namespace {
const Reflection::Registration<HivePlace> registration;
const Reflection::Registration<HivePlace::Data> dataRegistration;
}

} // namespace Zividuz::Gameplay::Objects
