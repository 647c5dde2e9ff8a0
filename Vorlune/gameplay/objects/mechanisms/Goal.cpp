/*
 * Runs a level's exit: a checkpoint whose shutters part once enough matching checkpoints are
 * activated, and which then draws the creature in and beats the level. Initialize, or Data::OnLoad
 * for a saved goal, fills the fields and hands over to InitializeForLoad; PostLevelLoad must
 * follow, because the shutter layout depends on how many checkpoints match. Update counts
 * activations and sets the target of openProgress, Draw moves the progress along, and both, like
 * Body_OnCollision, act on its current value. GoalSystem passes the engine's calls on to its
 * goals, and the registrations at the end let goals be created and restored.
 */
#include "gameplay/objects/mechanisms/Goal.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/services/GameSystem.h"
#include "gameplay/OverworldState.h"
#include "gameplay/PlayerLocalization.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/hive/GameHivePlaceWorld.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "physics/CollisionMask.h"
#include "physics/GrabPriority.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/DataInstances.h"
#include "scene/Level.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

namespace {

using Framework::Color;
using Framework::Vector2;
using Physics::CollisionMask;

constexpr Color smokeColor{51, 51, 51, 255};
constexpr Color wingSparkColor{255, 204, 51, 255};

// nearbyint follows the current rounding mode, by default ties to even: 0.5 gives 0 and 1.5 gives
// 2. Draw uses it to put the shutters on whole coordinates.
Vector2 RoundedHalfToEven(Vector2 v) { return Vector2(std::nearbyint(v.X), std::nearbyint(v.Y)); }

// The three offset lists must be equally long, since WingOffset reads them with one index. The
// sprite names may be fewer, because Draw reuses pictures. The multiplier scales how strongly the
// wings shake.
GoalVariant Layout(std::vector<Vector2> closed, std::vector<Vector2> open, std::vector<Vector2> damaged,
                   std::vector<std::string> sprites, float multiplier)
{
    GoalVariant v;
    v.shutterOffsetsClosed = std::move(closed);
    v.shutterOffsetsOpen = std::move(open);
    v.shutterOffsetsDamaged = std::move(damaged);
    v.wingSprites = std::move(sprites);
    v.biomassMultiplier = multiplier;
    return v;
}

} // namespace

// ---------------------------------------------------------------- the layouts

GoalVariant GoalVariant::Create1()
{
    return Layout({{0, 0}}, {{0, 55}}, {{0, 1}}, {"Objects/goal_shutter_1"}, 0.7f);
}

GoalVariant GoalVariant::Create2()
{
    // Both wings travel 25 units outwards: the left from -16 to -41, the right from 14 to 39.
    return Layout({{-16, 0}, {14, 0}}, {{-41, 0}, {39, 0}}, {{-1, 0}, {1, 0}}, {"Objects/goal_shutter_2"}, 0.7f);
}

GoalVariant GoalVariant::Create3()
{
    return Layout({{-8, -15}, {17, 0}, {-8, 15}}, {{-20, -37}, {42, 0}, {-20, 37}}, {{-1, -2}, {3, 0}, {-1, 2}},
                  {"Objects/goal_shutter_3_lt", "Objects/goal_shutter_3_r", "Objects/goal_shutter_3_lb"}, 0.25f);
}

GoalVariant GoalVariant::Create4()
{
    // The wings turn outwards like a pinwheel, each sliding at right angles to its damage offset:
    // the first moves by (-24, 24) while its damage offset is (-1, -1).
    return Layout({{-24, -24}, {24, -24}, {24, 24}, {-23, 23}}, {{-48, 0}, {0, -48}, {48, 0}, {1, 47}},
                  {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}, {"Objects/goal_shutter_4"}, 0.4f);
}

GoalVariant GoalVariant::Create6()
{
    return Layout({{-21, -22}, {1, -23}, {23, -22}, {21, 21}, {-1, 22}, {-23, 21}},
                  {{-40, 5}, {-30, -23}, {6, -48}, {37, -5}, {29, 23}, {-6, 48}},
                  {{-3, -2}, {0, -3}, {3, -2}, {3, 2}, {0, 3}, {-3, 2}}, {"Objects/goal_shutter_6"}, 1.0f);
}

// ForCount hands out references to these objects, so it must not be called while another source
// file's globals are being initialised; the order between files is not fixed.
const GoalVariant Goal::goal1 = GoalVariant::Create1();
const GoalVariant Goal::goal2 = GoalVariant::Create2();
const GoalVariant Goal::goal3 = GoalVariant::Create3();
const GoalVariant Goal::goal4 = GoalVariant::Create4();
const GoalVariant Goal::goal6 = GoalVariant::Create6();

// Counts without a layout of their own, such as 0, 5 or 8, get the six wings. The number of wings
// can therefore be above or below the number of checkpoints, and code that indexes wings by
// checkpoint has to limit itself.
const GoalVariant& GoalVariant::ForCount(int32_t checkpoints)
{
    switch (checkpoints) {
    case 1: return Goal::goal1;
    case 2: return Goal::goal2;
    case 3: return Goal::goal3;
    case 4: return Goal::goal4;
    default: return Goal::goal6;
    }
}

// ---------------------------------------------------------------- the goal

Goal::Goal() : Checkpoint(capabilities) { nextLevel.clear(); }

Goal::~Goal() { ReleaseBodies(); }

// Unsubscribes first, as the callback holds a pointer to this goal, then drops each body before
// the point it was built on. Calling it again does no harm, which matters because the destructor,
// DisposeManaged and InitializeForLoad all do so.
void Goal::ReleaseBodies()
{
    if (body)
        body->OnCollision.Unsubscribe(collisionToken);
    body.reset();
    bodyCenter.reset();
    wingBodies.clear();
    wingCenters.clear();
}

void Goal::DisposeManaged() { ReleaseBodies(); }

double Goal::Now() const { return world->Clock().Time(); }

void Goal::Play(Sounds::SoundDescription* sound) { world->PlayOneShot(position, 1.0f, sound); }

Goal& Goal::Initialize(uint32_t goalId, IHivePlaceWorld& w, Vector2 at, const std::string& next, uint32_t preference)
{
    id = goalId;
    position = at;
    nextLevel = next;
    entrancePreference = preference;
    // The node is made here and not in InitializeForLoad, because a restored goal gets its node
    // from the record.
    output = w.Circuit().Filter(0.0f, 1.0f);
    InitializeForLoad(w);
    return *this;
}

// Shared by new and restored goals; id and position must already be set, since the marker and the
// sprite's place come from them. The wing bodies are left to PostLevelLoad.
void Goal::InitializeForLoad(IHivePlaceWorld& w)
{
    world = &w;
    isGateCheckpoint = true;
    doorOpenSound = w.FindSoundDescription("sounds/doors/level_end_door");
    doorTentacleSound = w.FindSoundDescription("sounds/doors/level_end_door_seal");
    monsterInSound = w.FindSoundDescription("sounds/hive/level_entrance_in");
    monsterOutSound = w.FindSoundDescription("sounds/hive/level_entrance_out");

    goalSprite = w.Sprites("Objects/goal").LastSprite();
    goalBackground = w.Sprites("Objects/goal_background").LastSprite();
    tentacles = &w.Sprites("Objects/goal_tentacle");
    const float height = goalSprite ? goalSprite->Height() : 0.0f;
    const float pivotY = goalSprite ? goalSprite->FractionPivot().Y : 0.0f;
    // Raises the drawing point so that the sprite's lower edge rests on position. With a height of
    // 100 and a pivot at 0.5 it moves up by 50; without a sprite it stays at position.
    spritePosition = position - Vector2(0.0f, height * (1.0f - pivotY));
    Scene::Level& level = w.Level();
    level.AddGoalMarker(id, spritePosition);

    // Clears what an earlier call may have left, so the old subscription does not linger beside
    // the new one.
    ReleaseBodies();
    bodyCenter = std::make_unique<Physics::PhysicalPoint>(spritePosition, 1.0f, 1.0f, 1.0f);
    body = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), bodyCenter.get(), entryRadius, 1.0f,
                                                              false, 1.0f);
    body->userData = this;
    // Together with the zero restitution, sponge and repel below, this makes the body a detector
    // for LIGHT_BIOMASS whose use is its collision callback.
    body->collisionFlags = CollisionMask::NONE;
    body->collideWith = CollisionMask::LIGHT_BIOMASS;
    body->restitution = 0;
    body->sponge = 0;
    body->repel = 0;
    collisionToken = body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
    body->Activate();

    // In a level that was already beaten, the goal may be the place where play starts: it then
    // records the entrance, becomes the last activated checkpoint and plays the exit sound.
    if (level.IsBeaten) {
        OverworldState& overworld = w.Overworld();
        if (IsCheckpointActivatedOnStart(overworld)) {
            overworld.ReachEntrance(level.Name(), id);
            level.lastActivatedCheckpoint = this;
            Play(monsterOutSound);
        }
    }

    aabb = Engine::AABB(spritePosition.X - 96, spritePosition.Y - 96, spritePosition.X + 96, spritePosition.Y + 96);
    goalCommon = std::make_unique<GoalCommon>(w);
    const float bw = goalBackground ? goalBackground->Width() : 0.0f;
    const float bh = goalBackground ? goalBackground->Height() : 0.0f;
    // The area of the background centred on the drawing point. Draw clips the wings to it, so an
    // opening shutter disappears at its edge. Without a background the area is empty.
    clipRect = Engine::FloatRect(spritePosition.X - bw / 2, spritePosition.Y - bh / 2, bw, bh);

    // This makes a new progress object, so OnLoad has to copy the saved progress in after this
    // call, not before.
    openProgress.emplace(w.Clock(), 0.0f, 1.0f);
    swallowTimeout.emplace(w.Clock(), swallowSeconds);
    // -1 means not counted yet; PostLevelLoad or the first Update fills it in. Taking over the
    // level's present count on the next line keeps Update from treating earlier activations as new
    // ones and playing the sound for them.
    activatedMatchingCheckpoints = -1;
    lastActivatedCheckpoints = level.shownActivatedCheckpoints;
}

// Needs spritePosition and the world from InitializeForLoad. It replaces the wing bodies, so it
// can run again with another count.
void Goal::ConfigureWings(int32_t checkpoints)
{
    checkpointsToBeActivated = checkpoints;
    const GoalVariant& layout = GoalVariant::ForCount(checkpoints);
    shutter = layout.CombineShutterSprites([this](const std::string& name) -> Graphics::SpriteCollection& {
        return world->Sprites(name);
    });
    shutterOffsetsClosed = layout.shutterOffsetsClosed;
    shutterOffsetsOpen = layout.shutterOffsetsOpen;
    shutterDamagedOffset = layout.shutterOffsetsDamaged;
    biomassMultiplier = layout.biomassMultiplier;
    wingBodies.clear();
    wingCenters.clear();
    for (const Vector2 closed : shutterOffsetsClosed) {
        // The body stands halfway between the centre and the closed shutter: a closed offset of
        // (-16, 0) puts it 8 units to the left. The body keeps a raw pointer to the point, which
        // stays valid when the vector grows because the point itself lives on the heap.
        auto& center = wingCenters.emplace_back(
            std::make_unique<Physics::PhysicalPoint>(spritePosition + closed * 0.5f, 1.0f, 1.0f, 1.0f));
        auto& wing = wingBodies.emplace_back(std::make_unique<Physics::Bodies::SinglePointBody>(
            &world->PhysicsWorld(), center.get(), wingRadius, 1.0f, false, 1.0f));
        // With both collision masks at NONE the wings are there to be grabbed and not to block.
        // The shutter movement worked out for drawing does not move these bodies.
        wing->grabImportance = Physics::GrabPriority::USEFUL;
        wing->collisionFlags = CollisionMask::NONE;
        wing->collideWith = CollisionMask::NONE;
        wing->restitution = 0;
        wing->sponge = 0;
        wing->repel = 0;
        wing->userData = this;
        wing->Activate();
    }
}

void Goal::PostLevelLoad()
{
    Scene::Level& level = world->Level();
    // With no matching checkpoints the count is 0, so the test below already holds and the goal
    // starts open.
    ConfigureWings(level.CountMatchingCheckpoints(id, false));
    if (activatedMatchingCheckpoints == -1)
        activatedMatchingCheckpoints = level.CountMatchingCheckpoints(id, true);
    // A goal restored in mid-opening keeps its saved progress.
    if (activatedMatchingCheckpoints >= checkpointsToBeActivated && openProgress->target != 1.0f)
        openProgress->Set(1.0f);
    // Reports the state at once, so a goal that starts open is counted without the bursts and
    // sounds of an opening in play.
    level.SetGoalState(id, IsOpened());
}

void Goal::Update()
{
    Scene::Level& level = world->Level();
    // The output is the reverse of the progress: 1 while closed, 0.75 at a quarter open, 0 when
    // fully open.
    output->SetOutput(1.0f - openProgress->current);
    // Restarted on each update while the goal is fully closed, so the waiting time before it can
    // swallow runs from the moment the shutters start to move.
    if (openProgress->current == 0.0f)
        swallowTimeout->Set();

    if (activatedMatchingCheckpoints == -1)
        activatedMatchingCheckpoints = level.CountMatchingCheckpoints(id, true);
    const double now = Now();
    // This compares the level's total, not the matching count. An activation that belongs to
    // another goal therefore also plays the sound and restarts the delays below.
    if (level.shownActivatedCheckpoints != lastActivatedCheckpoints) {
        lastActivatedCheckpoints = level.shownActivatedCheckpoints;
        activatedMatchingCheckpoints = level.CountMatchingCheckpoints(id, true);
        lastActivationTime = now;
        Play(doorTentacleSound);
    }

    // The test on target lets the opening start just once. Setting the target does not move the
    // shutters; that happens step by step in Draw.
    if (now - lastActivationTime >= openingDelay && openProgress->target != 1.0f &&
        activatedMatchingCheckpoints >= checkpointsToBeActivated) {
        world->Burst(HiveParticle::SMOKE, spritePosition, 30, 0.7f, smokeColor, 1.0f, 1.0f);
        world->Burst(HiveParticle::RUBBLE, spritePosition, 15, 4.7f, Color::White(), 1.0f, 1.0f);
        world->Burst(HiveParticle::SPARKS, spritePosition, 6, 4.7f, Color::White(), 1.0f, 1.0f);
        openProgress->target = 1.0f;
        tryBreakingBulb = true;
        Play(doorOpenSound);
    }

    if (now - lastActivationTime >= bulbDelay && tryBreakingBulb) {
        tryBreakingBulb = false;
        // The bulb bursts only if this goal raised the level's count, for example from 1 to 2. A
        // goal that was already reported as open leaves the count alone, and no bulb is lost.
        const uint32_t before = level.GoalsOpened();
        level.SetGoalState(id, true);
        if (level.GoalsOpened() != before)
            goalCommon->DestroyBulb(spritePosition, static_cast<int32_t>(level.GoalsOpened()),
                                    static_cast<int32_t>(level.TotalGoals()));
    }

    const uint64_t frame = world->PhysicsFrame();
    Engine::EngineRandom& random = world->Random();
    // Two rates without a common factor give an uneven rhythm: frames 29, 37, 58, 74, 87 and so
    // on, coinciding every 1073 frames.
    if (openProgress->current < 1.0f && (frame % 29 == 0 || frame % 37 == 0)) {
        // More checkpoints than wings still spark only at the wings there are.
        const int32_t sparking = std::min(activatedMatchingCheckpoints, WingCount());
        for (int32_t i = 0; i < sparking; ++i) {
            const auto k = static_cast<std::size_t>(i);
            const float r = Engine::RandomExtensions::NextFloat(random);
            // A random point on the wing's path, from open at r = 0 towards closed at r = 1. For
            // an open offset of 39 and a closed one of 14, r = 0.2 gives 34.
            const Vector2 p = shutterOffsetsOpen[k] + (shutterOffsetsClosed[k] - shutterOffsetsOpen[k]) * r;
            world->Burst(HiveParticle::SPARKS, spritePosition + p, 4, 4.0f, wingSparkColor, 1.0f, 1.0f);
        }
    }
    if (openProgress->current == 1.0f && frame % 4 == 0) {
        // One number serves both axes, so the smoke starts somewhere on a diagonal through the
        // centre, up to 10 units away along each axis.
        const float m = Engine::RandomExtensions::NextFloatRange(random, -10.0f, 10.0f);
        const float vx = Engine::RandomExtensions::NextFloatRange(random, -0.8f, 0.8f);
        const float rotation = Engine::RandomExtensions::NextFloatRange(random, 0.0f, Engine::EngineMath::fTAU);
        world->AddSmoke(spritePosition + Vector2(m, m), Vector2(vx, 0.0f), smokeColor, rotation);
    }
}

// Contacts count only when the goal is fully open and the waiting time is over. The other body
// must carry a MonsterNode with a parent creature; a missing body, another kind of object or a
// loose node ends the call.
void Goal::Body_OnCollision(const Physics::BodyCollision& collision)
{
    if (openProgress->current != 1.0f || !swallowTimeout->IsFinished())
        return;
    auto* node = collision.b ? dynamic_cast<MonsterNode*>(collision.b->userData) : nullptr;
    Zividuz* creature = node ? node->parent : nullptr;
    if (!creature)
        return;
    const Engine::LocToken& prompt =
        nextLevel.empty() ? PlayerLocalization::INTERACTION_END_GAME() : PlayerLocalization::INTERACTION_END_LEVEL();
    // Touching the goal is not enough: the creature must also want the interaction. The prompt it
    // is asked with depends on whether a next level is named.
    if (!creature->WantsToPerformExternalInteraction(prompt.token.c_str(), nullptr))
        return;
    Scene::Level& level = world->Level();
    // Contacts may go on after the exit has been taken; this keeps the level from being beaten a
    // second time.
    if (level.IsCompleted)
        return;
    Play(monsterInSound);
    creature->SqueezeTo(spritePosition, -1.0f, 1.4f, true);
    // The current skill profile may be null, in which case there is nothing to reset.
    if (MonsterClassSkills::SkillProfile* profile = creature->ClassSkills().CurrentSkillProfile())
        profile->Reset();
    level.Beat(nextLevel, entrancePreference, true);
}

// The players take over their state from the previous level before the save, so that the save
// includes it. StartFromMe saves without this step.
void Goal::ContinueFromMe()
{
    if (PlayerManager* players = world->Players())
        players->ContinueFromPreviousLevel(*this, world->Overworld(), true);
    Checkpoint::Save(world->Saves(), true);
}

void Goal::StartFromMe() { Checkpoint::Save(world->Saves(), true); }

// ---------------------------------------------------------------- drawing

float Goal::ShakeAmount(double t) const
{
    // A phase from 0 to 1 that repeats every quarter second: t = 1.3 leaves 0.05, which gives 0.2.
    // The remainder is taken in double, so the shake stays smooth when t has grown large.
    const float phase = static_cast<float>(std::fmod(t, 0.25) * 4.0);
    float p = Engine::EngineMath::PingPong01(phase, 0.0f, 1.0f);
    if (activatedMatchingCheckpoints >= checkpointsToBeActivated)
        p *= 2.0f;
    return p;
}

// The shake s is 0 until a first checkpoint is active and again once fully open. Wings of active
// checkpoints shake fully, those still waiting by a quarter. Example with two wings, one active,
// closed, ShakeAmount 1 and multiplier 0.7: s = 0.7, the left wing goes from -16 to -16.875 and on
// to -17.575, the right from 14 to 14.875 and on to 15.05.
Vector2 Goal::WingOffset(int32_t i, double t) const
{
    const auto k = static_cast<std::size_t>(i);
    const float o = openProgress->current;
    const int32_t a = activatedMatchingCheckpoints, n = checkpointsToBeActivated;
    const float s = a >= 1 && o < 1.0f ? ShakeAmount(t) * biomassMultiplier : 0.0f;
    const Vector2 base = shutterOffsetsClosed[k] + (shutterOffsetsOpen[k] - shutterOffsetsClosed[k]) * (o + 0.05f * s);
    const Vector2 d = shutterDamagedOffset[k] * s;
    if (i < n)
        return base + d * (i < a ? 1.0f : 0.25f);
    // Wings beyond the number of checkpoints, such as the sixth of six when five are needed, stay
    // displaced by their damage offset and shake weakly, a little more once the goal is triggered.
    return base + shutterDamagedOffset[k] + d * (a >= n ? 0.25f : 0.125f);
}

void Goal::Draw(Graphics::BatchManager& batches) { Draw(batches.time); }

void Goal::Draw(double t)
{
    // Comes before the visibility test, so a goal that is off screen goes on opening; Update and
    // Body_OnCollision depend on this progress.
    openProgress->ProcessLinear();
    if (!world->IsVisible(goalCommon->GetAABB(aabb)))
        return;
    const Vector2 c = spritePosition;
    const float o = openProgress->current;
    const Color white = Color::White();
    if (goalBackground)
        goalBackground->Draw(c, white);
    if (o > 0.0f)
        goalCommon->DrawAnus(t, c);

    if (shutter.Count() > 0)
        for (int32_t i = 0; i < WingCount(); ++i)
            shutter[i % shutter.Count()].DrawClipped(RoundedHalfToEven(c + WingOffset(i, t)), white, clipRect, false);

    if (o != 1.0f && tentacles && tentacles->Count() > 0) {
        const float p = ShakeAmount(t);
        const int64_t f = static_cast<int64_t>(world->PhysicsFrame() / 4);
        // Limited to the number of wings because the loop reads a damage offset for each index.
        const int32_t a = std::min(activatedMatchingCheckpoints, WingCount());
        const float ft = static_cast<float>(t);
        for (int32_t i = 0; i < a; ++i) {
            Vector2 dir = shutterDamagedOffset[static_cast<std::size_t>(i)];
            // A zero vector has no direction and cannot be normalised, so it falls back to
            // pointing right.
            dir = dir.LengthSquared() > 0 ? Vector2::Normalize(dir) : Vector2(1, 0);
            const Vector2 side = Vector2(dir.Y, -dir.X) * 4.0f;
            const float w = std::abs(Engine::EngineMath::QuickSin(static_cast<double>(4.2f * ft + 13.0f * i)));
            // Only the newest tentacle grows in, taking half a second: 0.25 seconds after the
            // activation g is 0.5. The earlier ones are at full size.
            const float g = i == activatedMatchingCheckpoints - 1
                                ? static_cast<float>(std::min(1.0, 2.0 * (t - lastActivationTime)))
                                : 1.0f;
            // A grown tentacle sways between 34 and 38 units from the centre; a new one starts up
            // to 8 units further out and is drawn inwards.
            const float length = 38.0f - 4.0f * w + 8.0f * (1.0f - g);
            const Vector2 root = c + dir * length;
            // The tentacles shrink as the shutters open: at half open a grown one has half its
            // scale.
            const float k = (1.0f - o) * g;
            // Two pairs on opposite sides of the root, up to 4 and 8 units away. Within a pair one
            // part uses p and the other 1 - p, so one swells while the other shrinks. The
            // differing frame offsets keep the parts from animating in step.
            const struct {
                Vector2 at;
                int64_t frame;
                float scale;
            } parts[4] = {{root + side * w, f + 7 * i, 1.25f - 0.5f * p},
                          {root - side * w, f + 23 * i + 5, 1.25f - 0.5f * (1.0f - p)},
                          {root - side * (2.0f * w), f + 13 * i + 7, 0.85f - 0.25f * p},
                          {root + side * (2.0f * w), f + 29 * i + 3, 0.85f - 0.25f * (1.0f - p)}};
            for (const auto& part : parts)
                (*tentacles)[part.frame].DrawRotated(part.at, -dir, white, part.scale * k, g);
        }
    }

    if (goalSprite)
        goalSprite->Draw(c, white);
    const Scene::Level& level = world->Level();
    goalCommon->DrawBulbs(c, static_cast<int32_t>(level.GoalsOpened()), static_cast<int32_t>(level.TotalGoals()));
    if (o > 0.0f)
        goalCommon->DrawAnusLight(c, o);
}

Scene::ObjectSystem* Goal::CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype)
{
    return new GoalSystem(subtype);
}

Logic::CircuitNode* Goal::get_CircuitNode() { return output; }

// ---------------------------------------------------------------- the record

void Goal::Describe(Reflection::TypeBuilder<Goal>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Goal", vorluneModule).Base<BaseObjects::Checkpoint>();
    type.Field("checkpointsToBeActivated", &Goal::checkpointsToBeActivated);
    type.Field("position", &Goal::position);
    type.Field("output", &Goal::output);
}

void Goal::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Goal+Data", vorluneModule).Base<Saves::DataModel<>>();
    // The bound fields are copied between record and goal by SaveData and LoadBoundData.
    // openProgress is described separately and has to be copied by hand in OnSave and OnLoad.
    Saves::BoundMembers<Data> bound(type);
    bound.Field("id", &Data::id);
    bound.Field("entrancePreference", &Data::entrancePreference);
    bound.Field("checkpointsToBeActivated", &Data::checkpointsToBeActivated);
    bound.Field("nextLevel", &Data::nextLevel);
    bound.Field("position", &Data::position);
    bound.Field("output", &Data::output);
    type.Field("openProgress", &Data::openProgress);
}

void Goal::Data::OnSave(Saves::DataInstances& instances, Goal& goal)
{
    SaveData(&instances, &goal);
    // The progress does not exist before InitializeForLoad has run; the record then keeps its own
    // default.
    if (goal.openProgress)
        openProgress.CopyFrom(*goal.openProgress);
}

void Goal::Data::OnLoad(Saves::DataInstances& instances, Saves::World* game, Goal& goal)
{
    constexpr const char* record = "Zividuz.Gameplay.Objects.Goal+Data";
    // The numbers are checked before anything is written to the goal, so an infinite or NaN value
    // does not reach positions or physics.
    MechanismRecords::CheckFinite(record, "position", position.X);
    MechanismRecords::CheckFinite(record, "position", position.Y);
    for (const float v : {openProgress.current, openProgress.target, openProgress.sweepSpeed})
        MechanismRecords::CheckFinite(record, "openProgress", v);
    // This pass must come before InitializeForLoad, which already reads the id and position.
    LoadBoundData(&instances, &goal, Saves::DataBindMode::PRE_INIT);
    // Update uses the output without a test, so a record without a node is refused here.
    if (!goal.output)
        MechanismRecords::Corrupted(record, "output", "no filter node");
    IHivePlaceWorld* w = instances.Service<IHivePlaceWorld>();
    if (!w) {
        if (!game)
            throw Engine::EngineException(std::string(record) + ": no level to restore into.");
        // The goal keeps the world it was given only as a plain pointer, so a world made here is
        // stored in the goal to live as long as it does.
        goal.ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        w = goal.ownedWorld.get();
    }
    goal.InitializeForLoad(*w);
    LoadBoundData(&instances, &goal, Saves::DataBindMode::POST_INIT);
    // Last, because InitializeForLoad has just replaced the progress. PostLevelLoad later sees a
    // saved target of 1 and leaves a half-finished opening alone.
    openProgress.CopyTo(*goal.openProgress);
}

// ---------------------------------------------------------------- the system

GoalSystem::GoalSystem(uint32_t subtype) : Scene::ObjectSystemOf<Goal>(Scene::ObjectTypeOrder::GOAL, subtype)
{
    SetLayer(Scene::ObjectLayers::UPDATE);
    SetLayer(Scene::ObjectLayers::LEVEL_BG);
}

void GoalSystem::DisposeManaged()
{
    // A goal may have been disposed of on its own before the system is, hence the test.
    for (Goal* goal : entities)
        if (!goal->IsDisposed())
            goal->Dispose();
}

void GoalSystem::OnChamberActivate()
{
    for (Goal* goal : entities)
        goal->OnChamberActivate();
}

void GoalSystem::Update()
{
    for (Goal* goal : entities)
        goal->Update();
}

void GoalSystem::DrawLevelBackground(Graphics::BatchManager& batches)
{
    for (Goal* goal : entities)
        goal->Draw(batches);
}

void GoalSystem::PostLevelLoad()
{
    for (Goal* goal : entities)
        goal->PostLevelLoad();
}

void GoalSystem::Describe(Reflection::TypeBuilder<GoalSystem>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GoalSystem", vorluneModule).Base<Scene::ObjectSystem>();
}

void GoalSystem::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.GoalSystem+Data", vorluneModule).Base<Saves::DataModel<>>();
    DescribeFields(type);
}

namespace {

// These objects do their work in their constructors, when the program's globals are initialised;
// nothing else refers to them.
const Reflection::Registration<Goal> goalRegistration;
const Reflection::Registration<Goal::Data> goalDataRegistration;
const Reflection::Registration<GoalSystem> systemRegistration;
const Reflection::Registration<GoalSystem::Data> systemDataRegistration;

const Scene::ObjectCreatorRegistration<Scene::GoalArguments> creator(
    [](Engine::GameSystem* game, const Scene::GoalArguments& a) {
        if (!game)
            throw Engine::EngineException("A goal needs a running game.");
        auto goal = Engine::MakeOwned<Goal>();
        // Must be set before Initialize, which keeps a plain pointer to the world.
        goal->ownedWorld = std::make_unique<GameHivePlaceWorld>(*game);
        goal->Initialize(a.id, *goal->ownedWorld, a.position, a.nextLevel, a.entrancePreference);
        return Engine::Owned<Engine::GameObject>(std::move(goal));
    });

} // namespace

} // namespace Zividuz::Gameplay::Objects
