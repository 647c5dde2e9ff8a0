/*
 * Runs a creature made of connected nodes, from its building through its steps to its return to
 * the pool. Nodes come from the manager and are listed in allNodes, which nearly every method here
 * walks; tmpRoot is the node that class changes spread from. Update works in a fixed order: class
 * look, aims, a scan of the nodes, burning, control, squeezing, splitting and at last the position
 * and bounds. Cooldowns and sweeps are optionals that stay empty until InitializeForLoad gives
 * them a clock, so it must run before any other work.
 */
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/input/Controller.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "gameplay/GameplayConstants.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "sound/SoundSource.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;

namespace {

// A computer-driven creature's mind where no AI is installed: no intention at all.
class IdleBiomassController final : public Engine::Controller {
public:
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override { ResetValuesToDefault(); }
};

} // namespace

// Reserving maxSize, 20, keeps these lists from reallocating while the creature stays within that
// size.
Zividuz::Zividuz() : GameObject(capabilities)
{
    tmpNodes.reserve(maxSize);
    nodesToDelete.reserve(maxSize);
    allNodes.reserve(maxSize);
}

// Defaulted here because the header only forward declares SoundSource and Controller, which its
// unique_ptr members must see complete to delete them.
Zividuz::~Zividuz() = default;

Zividuz& Zividuz::Initialize(IMonsterWorld& w, PlayerManager& owner)
{
    // The order matters: InitializeForLoad already uses classSkills and manager, and OnRevive
    // needs the damager and cooldowns that InitializeForLoad makes.
    classSkills = std::make_unique<MonsterClassSkills>();
    classSkills->Initialize(w, *this);
    manager = &owner;
    InitializeForLoad(w);
    OnRevive();
    return *this;
}

// Precondition: classSkills and manager are set, since both are dereferenced near the end without
// a check.
void Zividuz::InitializeForLoad(IMonsterWorld& w)
{
    world = &w;
    burnerDamager = std::make_unique<BurnerParticleDamager>(*this);
    const Engine::IEngineTime& clock = w.Clock();
    assimilationCooldown.emplace(clock, 1.0f);
    splitCooldown.emplace(clock, 2.0f);
    rootChange.emplace(clock, 1.0f / 12.0f);
    hintTimeout.emplace(clock, 0.05f);
    hurtCooldown.emplace(clock, 0.25f);
    hurtFeedbackCooldown.emplace(clock, 1.0f);
    fireCooldown.emplace(clock, 0.25f);
    classChangeCooldown.emplace(clock, 0.5f);
    swimCooldown.emplace(clock, 1.0f);
    shieldCooldown.emplace(clock, 0.5f);
    invulnerability.emplace(clock, 1.0f);
    armorBreakInvulnerability.emplace(clock, 0.1f);
    invisibilityBypass.emplace(clock, 1.5f);
    cameraOffset.emplace(clock, Vector2(), 50000.0f);
    aim.emplace(w);
    grabAim.emplace(w);

    electricShock = w.FindSoundDescription("sounds/weapons/electric_shock");
    swimSound = w.FindSoundDescription("sounds/water/water_swim");
    classChangeSprite = &w.Sprites("Monsters/class_change_feedback");
    heartVeins = &w.Sprites("Monsters/heart_veins");
    aabb = {};
    // Both sources are made together or not at all; Update relies on this when it tests only
    // vocalInstance before using the two.
    if (Sounds::SoundSystem* sounds = w.SoundSystem()) {
        vocalInstance = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
        dashSoundInstance = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    }

    mouthsOpeness.emplace(clock, 0.0f, 1.0f);
    invisibility.emplace(clock, 0.0f, 4.0f);
    squeezing.emplace(clock, 1.0f, 1.4f);

    skillLevels = &manager->GetSkillLevels(MonsterClass::NONE);
    UpdateClassAppearance(MonsterClass::INFILTRATOR);
    bool changed = false;
    // The switch reports through changed whether the profile became another one; only then is the
    // node count adapted to the class.
    classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::NO_CHANGE, changed);
    if (changed)
        ChangeSizeToClass(classSkills->CurrentClass(), MonsterNodeResource::NONE, 0, MonsterSizeChange::DEFAULT);
}

void Zividuz::OnReturnToPool(Zividuz* takingPlace)
{
    IncrementGeneration();
    // The creature that moves into this slot takes over the index, which must happen before the
    // next line overwrites it with -1.
    if (takingPlace)
        takingPlace->poolIndex = poolIndex;
    poolIndex = -1;
    isDead = true;
    // The nodes go back to the manager before Reset, because Reset empties the list that still
    // names them.
    for (MonsterNode* node : allNodes)
        manager->PendingNodes().Free(*node);
    Reset();
}

void Zividuz::OnRevive()
{
    Reset();
    burnerDamager->IncrementGeneration();
    // Finished cooldowns let a revived creature split, assimilate and change its root at once
    // instead of waiting out what was left from its former life.
    shieldCooldown->Finish();
    assimilationCooldown->Finish();
    splitCooldown->Finish();
    rootChange->Finish();
    isInJar = 0;
    isDead = false;
    // A creature that died hurt or on fire comes back from the pool unhurt and cold.
    concussion = 0;
    burning = 0;
    burnBuildup = 0;
    isBurning = false;
    // A reused creature shows no class yet, so its first step gives every node its look.
    displayedClass = MonsterClass::NONE;
}

// Only forgets pointers: it frees no node, so a caller that still holds nodes must return them
// first. The owned aiController also survives, and SetAI can use it again.
void Zividuz::Reset()
{
    tmpRoot = nullptr;
    allNodes.clear();
    tmpNodes.clear();
    nodesToDelete.clear();
    controller = nullptr;
}

// Leaves allNodes alone: CreateBiomassOfCertainSize clears it itself, while
// CreateBiomassFromExistingStructure appends to what is there.
void Zividuz::InitializeBasics()
{
    controller = nullptr;
    nodesToDelete.clear();
    tmpNodes.clear();
    assimilationCooldown->Finish();
    isDead = false;
}

// The mind is made once and kept, so later calls only point controller at it again. A creature
// that once received the idle mind keeps it, even if aiMaker is set afterwards.
void Zividuz::SetAI()
{
    if (!aiController && aiMaker)
        aiController = aiMaker(*world, *this);
    if (!aiController)
        aiController = std::make_unique<IdleBiomassController>();
    controller = aiController.get();
}

void Zividuz::CreateClassBiomass(MonsterClass monsterClass, Vector2 seed, bool startsInJar)
{
    classSkills->UpdateFlavor(monsterClass);
    CreateBiomassOfCertainSize(MonsterClassSkills::GetMaxNumberOfNodesForClass(monsterClass), seed, startsInJar);
}

// Builds one root and two strands around seed. A count below 1 creates no node and ends with a
// null root.
void Zividuz::CreateBiomassOfCertainSize(int biomassCount, Vector2 seed, bool startsInJar)
{
    InitializeBasics();
    squeezingTargetPosition = seed;
    // The squeeze target is set before the position update further down, which branches on it: in
    // a jar the creature sits at seed, otherwise at the mean of its nodes.
    if (startsInJar) {
        isInJar = maxJarLevels;
        squeezing->target = 1;
    } else {
        squeezing->target = 0;
    }
    float angle = static_cast<float>(world->Random().Sample() * std::numbers::pi * 2.0);
    MonsterNode* root = nullptr;
    const int n = biomassCount;
    if (n >= 1) {
        allNodes.clear();
        root = &manager->PendingNodes().Get(seed, PlayerManager::NodeResource::NONE);
        root->parent = this;
        root->UpdateDeadStatus();
        tmpRoot = root;
        allNodes.push_back(root);
        // The root takes one node and the rest is split, the second strand getting the odd one.
        // For n = 8, h is 7 >> 1 = 3, so the strands have 3 and 4 nodes; for n = 1 both are empty.
        const int h = (n - 1) >> 1;
        // The angle is passed by reference, so the second strand goes on from where the first one
        // stopped turning.
        CreateClassHalf(seed, angle, root, h);
        CreateClassHalf(seed, angle, root, n - h - 1);
    }
    bool changed = false;
    classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::GROWTH, changed);
    if (changed)
        ChangeSizeToClass(classSkills->CurrentClass(), MonsterNodeResource::NONE, 0, MonsterSizeChange::DEFAULT);
    UpdatePositionAndAABB();
    rootChange->Finish();
    // Set once more after the resize, so that creation ends with the first node as root whatever
    // happened to tmpRoot in between.
    tmpRoot = root;
    // InitializeBasics cleared the controller; a dark class gets its AI here, while another class
    // leaves this method without a controller.
    if (IsDark(classSkills->CurrentClass()))
        SetAI();
}

void Zividuz::CreateClassHalf(Vector2 seed, float& angle, MonsterNode* root, int count)
{
    Engine::EngineRandom& random = world->Random();
    MonsterNode* connectTo = root;
    for (int i = 0; i < count; ++i) {
        // Nodes start only 0.01 from the seed, almost on top of each other but in slightly
        // different directions.
        const Vector2 at = seed + Vector2(std::cos(angle), std::sin(angle)) * 0.01f;
        MonsterNode& node = manager->PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        node.parent = this;
        // A sample from 0 to 1 turns the angle by -0.1 to 0.1 radians; 0.75, for instance, gives
        // 0.75 * 0.2 - 0.1 = 0.05. Each node draws twice from the shared generator, so adding or
        // dropping a draw changes every later random result.
        angle += static_cast<float>(random.InternalSample() * (1.0 / 2147483647.0) * 0.2 - 0.1);
        node.Connect(*connectTo);
        allNodes.push_back(&node);
        const double u = random.InternalSample() * (1.0 / 2147483647.0);
        // Below 0.9 the strand goes on from the new node. Otherwise, as with 0.95, the next node
        // hangs on the same one as this did, and the strand forks.
        if (u < 0.9)
            connectTo = &node;
    }
}

// Takes over nodes that already exist, with the first as root, and appears fully unfolded because
// the squeeze's current value and target are both zeroed. Their former owner's list is not touched
// and duplicates are not checked for. An empty list leaves tmpRoot as it was.
MonsterNode* Zividuz::CreateBiomassFromExistingStructure(const std::vector<MonsterNode*>& nodes)
{
    squeezing->current = 0;
    squeezing->target = 0;
    InitializeBasics();
    if (!nodes.empty()) {
        for (MonsterNode* node : nodes) {
            node->parent = this;
            allNodes.push_back(node);
        }
        tmpRoot = nodes.front();
    }
    UpdatePositionAndAABB();
    bool changed = false;
    classSkills->SwitchSkillProfileToClass(MonsterSizeChangeMode::NO_CHANGE, changed);
    if (changed)
        ChangeSizeToClass(classSkills->CurrentClass(), MonsterNodeResource::NONE, 0, MonsterSizeChange::DEFAULT);
    return tmpRoot;
}

void Zividuz::AddExistingNode(MonsterNode& node, MonsterNode* baseNode)
{
    node.parent = this;
    node.scale = 1;
    node.UpdateClassAppearance(classSkills->CurrentClass());
    // Without a base node the new one joins the list but gets no connection.
    if (baseNode)
        baseNode->Connect(node);
    allNodes.push_back(&node);
}

void Zividuz::UpdateClassAppearance(MonsterClass cls)
{
    // A dead class ends the creature before anything below changes its side, colours or records.
    if (ClassBits(cls) == MonsterClass::DEAD) {
        KillMe(false);
        return;
    }
    if (MonsterClassSkills::SkillProfile* profile = classSkills->CurrentSkillProfile())
        profile->Reset();
    const int32_t change = ToInt(cls) - ToInt(displayedClass);
    // Gives the sign of the change: for -3 it is 0 - 1 = -1, for 0 it is 0. Update assigns
    // displayedClass only after this call, so the old class is still there to compare with.
    classChangeDirection = (change > 0) - (change < 0);
    if (IsDark(cls)) {
        affiliation = AffiliationType::DARK_MONSTERS;
        skillLevels = &manager->GetSkillLevels(MonsterClass::DARK);
        // Each side lists cocoons and the other side's biomass as alien, so the two masks must be
        // changed together.
        alienBiomass = CollisionMask::COCOON | CollisionMask::LIGHT_BIOMASS;
        isPlayable = false;
        bloodColor = 0;
        hurtSound = world->FindSoundDescription("sounds/dark_biomass/db_hurt");
        dashSound = world->FindSoundDescription("sounds/dark_biomass/db_dashing");
        dashFailSound = world->FindSoundDescription("sounds/dark_biomass/db_dashing_fail");
        classDecorationTentacleColor = Framework::Color(0, 0, 0);
    } else {
        affiliation = AffiliationType::MONSTERS;
        skillLevels = &manager->GetSkillLevels(MonsterClass::NONE);
        alienBiomass = CollisionMask::COCOON | CollisionMask::DARK_BIOMASS;
        isPlayable = true;
        bloodColor = 1;
        hurtSound = world->FindSoundDescription("sounds/monster/hurt");
        dashSound = world->FindSoundDescription("sounds/monster/dashing");
        dashFailSound = world->FindSoundDescription("sounds/monster/dashing_fail");
        classDecorationTentacleColor = Framework::Color(67, 23, 17);
    }
    const MonsterClass reached = ClassBits(cls);
    // The record only ever rises. It must come after the branch above, which picks the side whose
    // record is meant.
    if (ToInt(skillLevels->maxClass) < ToInt(reached))
        skillLevels->maxClass = reached;
    classChangeCooldown->Set();
}

void Zividuz::Update()
{
    const MonsterClass cls = classSkills->CurrentClass();
    if (displayedClass != cls) {
        // With no class shown yet, every node takes the look at once. Later changes instead start
        // at the root with delay 0 and are left to spread from there.
        if (displayedClass == MonsterClass::NONE) {
            UpdateClassAppearance(cls);
            for (MonsterNode* node : allNodes)
                node->UpdateClassAppearance(cls);
        } else {
            UpdateClassAppearance(cls);
            for (MonsterNode* node : allNodes)
                node->Reset();
            if (!allNodes.empty())
                (tmpRoot ? tmpRoot : allNodes.front())->ReachDelaySwitchingClass(cls, 0);
        }
        displayedClass = cls;
    }
    // The meter fades only once the hurt cooldown is over and only strictly between zero and the
    // maximum; a full meter therefore stays full here.
    if (concussion > 0 && concussion < GameplayConstants::maxConcussion && hurtCooldown->IsFinished())
        concussion = std::max(0.0f, concussion - GameplayConstants::concussionFadeSpeed);
    canMorphInWater = !isDead && skillLevels->skillLevels[static_cast<size_t>(SkillUpgradeType::MORPHING_IN_WATER)] > 0;
    Note("aim.Update");
    aim->Update();
    Note("grabAim.Update");
    grabAim->Update();
    UpdateFollowVelocity();

    isTouchingWalls = false;
    // These counts are rebuilt each step, so what DetectHotSpring adds between two steps lasts
    // until this line.
    swimmingNodes = hotSpringCounter = underwaterCounter = 0;
    int burningNodes = 0;
    for (MonsterNode* node : allNodes) {
        if (node->IsTouchingWalls())
            isTouchingWalls = true;
        if (node->burner.isBurning)
            ++burningNodes;
        if (node->IsMorphingInWater())
            ++swimmingNodes;
        if (node->IsSubmerged())
            ++underwaterCounter;
        // Comes after the queries above, so that they read the node as the last step left it.
        node->Reset();
        // The walk reads every centre point and every movement tentacle's state, far apart in
        // memory: asked for now, they have arrived by the time the walk gets to them.
        __builtin_prefetch(node->center.get());
        for (const MovementTentacle& t : node->movementTentacles)
            __builtin_prefetch(&t.isActive);
    }
    ProcessBurning(burningNodes);
    if (concussion > 0 && classSkills->CurrentSkillProfile())
        classSkills->OnHurt();
    Note("heldPuzzleItem.UpdateInMonster");
    if (PuzzleItem* item = heldPuzzleItem.Value())
        item->UpdateInMonster(*this);
    Control();
    ProcessSqueeze();
    SplitByDamage();
    // Runs after control and splitting, so position and bounds describe the nodes that remain, and
    // the sounds below play from there. The velocity they receive was measured before control.
    UpdatePositionAndAABB();
    if (vocalInstance) {
        vocalInstance->Update(currentPosition, followVelocity);
        dashSoundInstance->Update(currentPosition, followVelocity);
    }

    if (isElectrocutedByGrid > 0) {
        --isElectrocutedByGrid;
        Engine::EngineRandom& random = world->Random();
        MonsterNode* picked = allNodes.empty() ? nullptr : allNodes[static_cast<size_t>(random.Next(0, NodeCount()))];
        // A sample above 0.7 comes up in about three steps of ten, and then every node is pushed
        // in its own random direction. With no nodes, nothing is drawn or pushed.
        if (picked && random.Sample() > 0.7) {
            if (vocalInstance)
                vocalInstance->PlaySound(hurtSound);
            for (MonsterNode* node : allNodes)
                node->AddForce(Engine::RandomExtensions::OnUnitCircle(random) * 6.0f);
        }
        // The countdown was lowered above, so this happens once, in the step that takes it from 1
        // to 0.
        if (isElectrocutedByGrid == 0)
            for (MonsterNode* node : allNodes)
                node->Die();
    }
    // Checked last, so a creature that lost its final node during this step is ended in the same
    // step.
    if (allNodes.empty())
        KillMe(false);
}

void Zividuz::UpdateFollowVelocity()
{
    followVelocity = {};
    // Returning here avoids dividing by zero and leaves the velocity at zero.
    if (allNodes.empty())
        return;
    for (MonsterNode* node : allNodes)
        followVelocity += node->center->Velocity();
    followVelocity /= static_cast<float>(allNodes.size());
}

void Zividuz::UpdatePositionAndAABB()
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // An inside-out box, so that the first node's bounds replace it entirely; without nodes it
    // stays inside out.
    aabb = Engine::AABB(inf, inf, -inf, -inf);
    // Tests the target rather than the current value, so the point counts as the position as soon
    // as squeezing begins. A target of (100, 50) gives a box from (92, 42) to (108, 58).
    if (squeezing->target == 1) {
        currentPosition = squeezingTargetPosition;
        aabb = Engine::AABB(currentPosition.X - 8, currentPosition.Y - 8, currentPosition.X + 8, currentPosition.Y + 8);
        return;
    }
    Vector2 sum;
    for (MonsterNode* node : allNodes) {
        aabb.UpdateAdd(node->body->AABB());
        sum += node->Position();
    }
    currentPosition = allNodes.empty() ? Vector2() : sum / static_cast<float>(allNodes.size());
}

// Averages the display positions blended between the last two steps, unlike currentPosition, which
// is set once per step. A node going from x 10 to 14 counts as 11 at lerp 0.25.
Framework::Vector2 Zividuz::Position(float lerp) const
{
    if (allNodes.empty())
        return {};
    Vector2 sum;
    for (const MonsterNode* node : allNodes) {
        const Physics::PhysicalPoint& p = *node->center;
        sum += p.oldDisplayPosition + (p.displayPosition - p.oldDisplayPosition) * lerp;
    }
    return sum / static_cast<float>(allNodes.size());
}

Framework::Vector2 Zividuz::FollowPosition(float lerp)
{
    // With no nodes left the last followed point is kept, so the view does not jump to the origin.
    if (allNodes.empty())
        return lastKnownPosition;
    lastKnownPosition = Position(lerp);
    // The look-ahead shrinks as the creature folds up: a squeeze of 0.75 gives 0.25 * 2 * 110 =
    // 55, one of 0.5 or less the full 110, and a complete one nothing.
    const float offset =
        world->IsRecordMode() ? 0.0f : std::clamp((1.0f - squeezing->current) * 2.0f, 0.0f, 1.0f) * cameraFollowOffset;
    if (manager->isInitialPosition || isInJar > 0) {
        lastCameraPosition = world->InitCamPosition();
        return lastCameraPosition;
    }
    Vector2 dir;
    // Each axis is clamped by itself, so a diagonal aim can reach further than a straight one.
    // Without a controller the direction is zero.
    if (controller)
        dir = Vector2(std::clamp(controller->aimX, -1.0f, 1.0f), std::clamp(controller->aimY, -1.0f, 1.0f));
    // Stick input goes through a sweep that moves toward the new direction; other input shifts the
    // view directly.
    if (world->IsGamepadInput()) {
        cameraOffset->sweepSpeed = gamepadCameraSpeed;
        cameraOffset->target = dir;
        dir = cameraOffset->current;
    }
    lastKnownPosition += dir * offset;
    lastCameraPosition = lastKnownPosition;
    return lastCameraPosition;
}

void Zividuz::UngrabWithUserData(const Engine::GameObject* userData)
{
    if (!userData)
        return;
    for (MonsterNode* node : allNodes)
        node->UngrabWithUserData(userData);
}

void Zividuz::OnChamberActivate()
{
    for (MonsterNode* node : allNodes)
        node->OnChamberActivate();
}

Framework::Vector2 Zividuz::RootPartPosition() const { return tmpRoot ? tmpRoot->Position() : Vector2(); }

Framework::Vector2 Zividuz::EatingPartPosition() const
{
    // The origin stands for having no node here, so a caller that must tell the two apart needs
    // TryGetAimingPosition.
    const MonsterNode* node = classSkills->GetEatingNode(tmpRoot);
    return node ? node->Position() : Vector2();
}

bool Zividuz::TryGetAimingPosition(Vector2& position) const
{
    const GrabSkill* grab = classSkills->GetGrabSkill();
    const MonsterNode* node = grab ? grab->eatingNode.Value() : nullptr;
    // On false, position keeps the value the caller put there.
    if (!node)
        return false;
    position = node->Position();
    return true;
}

int Zividuz::HealthBonus() const
{
    const MonsterClass cls = classSkills->CurrentClass();
    if (cls == MonsterClass::NONE)
        return 0;
    // Negative when nodes are missing: against a default of 7, nine nodes give 2 and five give -2.
    return NodeCount() - MonsterClassSkills::GetDefaultNumberOfNodesForClass(cls);
}

// The manager is null until Initialize, and such a creature is no player.
bool Zividuz::IsPlayer() const { return manager && manager->IsPlayer(this); }

void Zividuz::SetIsInvisible(bool value)
{
    // Only the target moves; IsInvisible follows when the sweep has carried the current value past
    // 0.7.
    invisibility->target = value ? 1.0f : 0.0f;
    invisibilityBypass->Finish();
}

void Zividuz::BypassInvisibility(bool hard)
{
    if (invisibility->target != 0) {
        invisibilityBypass->Set();
        // A hard bypass shows the creature at once, but the target stays, so the sweep can hide it
        // again. A soft one only starts the bypass timer.
        if (hard)
            invisibility->current = 0;
    }
}

// Orders by distance from the world origin, not from each other; squares keep the same order
// without a root. (3, 4) gives 25 and (0, 6) gives 36, so the first comes earlier.
int Zividuz::CompareMonsters(const Zividuz& a, const Zividuz& b)
{
    const float la = a.Position(0).LengthSquared(), lb = b.Position(0).LengthSquared();
    return la < lb ? -1 : (lb < la ? 1 : 0);
}

Engine::BlastShieldConfig Zividuz::get__BombTarget_BlastShield()
{
    return {isArmored, skillLevels ? skillLevels->charge : 0};
}

Engine::GameObject* Zividuz::_BombTarget_GetNewPart(GameObject* current, Vector2 position)
{
    MonsterNode* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (MonsterNode* node : allNodes) {
        // The current part is kept as long as it is still one of the nodes, even if another is
        // nearer. It is only compared, not dereferenced. Otherwise the nearest node wins, and with
        // no nodes the answer is null.
        if (node == current)
            return current;
        const float d = Vector2::DistanceSquared(node->Position(), position);
        if (d < best) {
            best = d;
            nearest = node;
        }
    }
    return nearest;
}

} // namespace Zividuz::Gameplay::Objects
