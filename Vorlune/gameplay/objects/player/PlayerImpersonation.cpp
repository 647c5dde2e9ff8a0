/*
 * Runs the life of a possession as a state machine that Update advances one mode per call and that
 * Draw and DrawBackground read. Impersonate starts it in NORMAL, where the rope length, the death
 * checks and the break request are watched. EndImpersonation then leads either through
 * MORPH_SQUEEZE, MORPH_ANIMATION and MORPH_END or through RETRACT_ANIMATION, while an ultimate
 * possession finishes through its own mode with the brain still held. Most of these transitions
 * wait on the creature's squeezing or on the rope's animation rather than on a clock. The victim's
 * picture has to be drawn while OccupiedBrain is still set, because the morph modes show it after
 * the brain is released.
 */
#include "gameplay/objects/player/PlayerImpersonation.h"

#include "engine/content/HotReloadManager.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/input/Controller.h"
#include "engine/math/EngineMath.h"
#include "engine/input/ControllerAimMode.h"
#include "engine/math/CollectionsExtensions.h"
#include "engine/objects/Interface.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "graphics/BatchManager.h"
#include "physics/PhysicsSystem.h"
#include "postprocessing/IPostprocessingHost.h"
#include "postprocessing/ImpersonationFeedback.h"

#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "SurfaceFormat.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

namespace {

constexpr const char* tendrilSprites = "Monsters/monster_tendril";
constexpr const char* spawnSound = "sounds/monster/impersonation_spawn";
constexpr const char* ultimateSound = "sounds/monster/impersonation_ultimate_morph";

// The picture on the host: its one batch manager and device.
class HostPictureStage final : public PlayerImpersonation::PictureStage {
public:
    // Keeps references only, so both the batch manager and the device must outlive the stage.
    // GenerateVictimPicture creates it on the stack for a single picture.
    HostPictureStage(Graphics::BatchManager& batches, Framework::GraphicsDevice& device)
        : batches(batches), device(device)
    {
    }
    void CleanUp() override { batches.CleanUp(); }
    void UpdateRenderData(Framework::Point camera, float lerp, double time, Framework::TimeSpan frameTime) override
    {
        batches.UpdateRenderData(camera, lerp, time, frameTime);
    }
    void SetViewport(const Framework::Rectangle& viewport) override { batches.SetViewport(viewport); }
    void UpdateRenderTargetMatrix() override { batches.UpdateRenderTargetMatrix(); }
    void SetRenderTarget(Framework::RenderTarget2D* target) override { device.SetRenderTarget(target); }
    void Clear(Framework::Color colour) override { device.Clear(colour); }
    void DrawTransformation(PlayerImpersonation::Brain& brain) override { brain.DrawTransformation(batches); }

private:
    Graphics::BatchManager& batches;
    Framework::GraphicsDevice& device;
};

} // namespace

// Without a postprocessing host the constructor stops early and the effect, the assets and the
// render target stay null. The possession still runs then: the feedback targets are kept, but no
// victim picture is made and Draw returns at once.
PlayerImpersonation::PlayerImpersonation(IMonsterWorld& game, PlayerManager& manager)
    : game(&game), manager(&manager), bowel(game, game.Sprites(tendrilSprites)), morphTimer(game.Clock(), 1.5f),
      impersonationBreakTime(game.Clock(), 0.5f)
{
    controllerAim.emplace(game);
    morphTimer.Reset();
    impersonationBreakTime.Reset();
    Postprocessing::IPostprocessingHost* host = game.PostprocessingHost();
    if (!host)
        return;
    feedbackEffect = std::make_unique<Postprocessing::ImpersonationFeedback>(*host);
    // The batches draw depth-tested, so the picture needs a depth buffer of its own.
    morphEnemyGraphics = std::make_unique<Framework::RenderTarget2D>(
        host->GraphicsDevice(), victimPictureSize, victimPictureSize, false, Framework::SurfaceFormat::Color,
        Framework::DepthFormat::Depth16);
    morph = host->HotReload().LoadWatched<Framework::Effect>(morphEffectPath);
    morphTexture = host->HotReload().LoadWatched<Framework::Texture2D>(morphTexturePath);
    // A reload can replace the effect and with it the parameters that the raw pointers refer to,
    // so they are looked up again each time. The callback captures this, which is why
    // DisposeManaged has to unsubscribe it.
    morphToken = morph->SubscribeOnHotReload([this](EffectAsset&) { LookUpMorphParameters(); });
    morphTextureToken = morphTexture->SubscribeOnHotReload([this](TextureAsset&) {
        if (morphTextureParameter)
            morphTextureParameter->SetValue(morphTexture->Asset());
    });
    // The first lookup comes last in the constructor because it reads morph and morphTexture and
    // binds morphEnemyGraphics, so all three must exist by now.
    LookUpMorphParameters();
}

// Defined here because the header only forward-declares the types held by its unique_ptr members,
// and deleting those needs the complete types.
PlayerImpersonation::~PlayerImpersonation() = default;

// Binds both textures again as well as finding the parameters, since a freshly loaded effect has
// not been given them. The null checks let an effect without one of the parameters work; Draw
// makes the same check for time and progress.
void PlayerImpersonation::LookUpMorphParameters()
{
    const Framework::EffectParameterCollection& parameters = morph->Asset().Parameters();
    morphGraphicsParameter = parameters["Texture"];
    morphTextureParameter = parameters["MorphTexture"];
    morphProgress = parameters["Progress"];
    morphTime = parameters["Time"];
    if (morphTextureParameter)
        morphTextureParameter->SetValue(morphTexture->Asset());
    if (morphGraphicsParameter)
        morphGraphicsParameter->SetValue(*morphEnemyGraphics);
}

// The subscriptions go first, because their callbacks use the parameters and the render target
// that are dropped next. The parameter pointers are cleared before the effect they came from is
// disposed.
void PlayerImpersonation::DisposeManaged()
{
    if (morph)
        morph->UnsubscribeOnHotReload(morphToken);
    if (morphTexture)
        morphTexture->UnsubscribeOnHotReload(morphTextureToken);
    morphGraphicsParameter = morphTextureParameter = morphProgress = morphTime = nullptr;
    morphEnemyGraphics.reset();
    if (morph)
        morph->Dispose();
    if (morphTexture)
        morphTexture->Dispose();
    if (feedbackEffect)
        feedbackEffect->Dispose();
}

// The value goes to the plain targets and, if there is one, to the screen effect, so Feedback()
// reports the same level in a world without effects.
void PlayerImpersonation::SetFeedbackLevel(float value)
{
    feedback.level = value;
    if (feedbackEffect)
        feedbackEffect->SetLevel(value);
}

void PlayerImpersonation::ResetFeedbackDistance()
{
    feedback.ResetDistance();
    if (feedbackEffect)
        feedbackEffect->ResetDistance(0.0f);
}

// The camera at (-64, -64) puts the world point (0, 0) at pixel (64, 64), the middle of the 128
// pixel picture. The target is bound before the clear, so that the clear reaches the picture, and
// unbound at the end, so that the picture can be used as a texture. The transparent clear leaves
// only the body visible.
void PlayerImpersonation::GenerateVictimPicture(PictureStage& stage, Framework::RenderTarget2D* target, Brain& brain,
                                                Framework::TimeSpan frameTime)
{
    constexpr int half = victimPictureSize / 2;
    stage.CleanUp();
    stage.SetRenderTarget(target);
    stage.UpdateRenderData(Framework::Point(-half, -half), 0.0f, 0.0, frameTime);
    stage.SetViewport(Framework::Rectangle(0, 0, victimPictureSize, victimPictureSize));
    stage.UpdateRenderTargetMatrix();
    stage.Clear(Framework::Color::Transparent());
    stage.DrawTransformation(brain);
    stage.SetRenderTarget(nullptr);
}

// Does nothing once OccupiedBrain is null, leaving the previous picture in place, so callers must
// run it before they release the brain.
void PlayerImpersonation::GenerateVictimPicture()
{
    Postprocessing::IPostprocessingHost* host = game->PostprocessingHost();
    Graphics::BatchManager* batches = host ? host->Batches() : nullptr;
    if (!batches || !morphEnemyGraphics || !OccupiedBrain)
        return;
    HostPictureStage stage(*batches, host->GraphicsDevice());
    GenerateVictimPicture(stage, morphEnemyGraphics.get(), *OccupiedBrain, batches->deltaTime);
}

// Asked from the manager on every use and possibly null, so a possession can outlast its creature.
// Callers either check the result or run where its presence has been established.
Zividuz* PlayerImpersonation::Creature() const { return manager->Player(); }

// An empty handle counts as alive. Impersonate leaves the handle empty for a body that is not
// HURTABLE, so such a body is never reported dead here.
bool PlayerImpersonation::IsDead() const
{
    Engine::GameObject* o = ImpersonatedObject();
    return o && o->get__Hurtable_IsDead();
}

// A body that is not HURTABLE has no handle and is skipped silently. The creature is passed along
// with the hurt and may be null when the possession ends without one.
void PlayerImpersonation::HurtImpersonated(Engine::HurtType type, float amount, Vector2 position)
{
    if (Engine::GameObject* o = ImpersonatedObject())
        o->_Hurtable_Hurt(type, Creature(), amount, Vector2(), position, nullptr);
}

// Takes either a brain or a target that has one; a given brain wins and target is replaced by its
// parent. It can be called during a possession to move to another body.
void PlayerImpersonation::Impersonate(Engine::Controller* controller, Engine::GameObject* target, Brain* brain,
                                      bool isZombie, bool isUltimate, bool canEndManually)
{
    Zividuz* creature = Creature();
    // Refused before anything changes: a target without a brain would otherwise leave the
    // old brain named while the player steers nothing.
    if (!creature || (!brain && !(target && target->Is(Engine::Interface::HAS_BRAIN))))
        return;
    // Moving from one body to the next ends the old brain directly instead of through this class's
    // EndImpersonation, so the old body is not hurt here and no morph or retraction starts. The
    // rope's points are cleared only for a fresh possession and carry over on a move.
    if (OccupiedBrain) {
        OccupiedBrain->EndImpersonation();
    } else {
        ResetFeedbackDistance();
        bowel.ClearPoints();
    }
    // Break requests are ignored in ProcessNormalMode until this timer has finished, so a
    // possession cannot be broken by hand right after it starts.
    impersonationBreakTime.Set();
    if (brain) {
        OccupiedBrain = brain;
        target = &brain->Parent();
    } else {
        OccupiedBrain = target->get__HasBrain_Brain();
    }
    // Cleared before the new brain is started, so nothing of the previous possession remains if
    // the target's brain getter returns null and the block below is skipped.
    Controller = nullptr;
    impersonatedObject = Engine::Handle<>();
    isZombieImpersonation = isZombie;
    this->isUltimate = isUltimate;
    this->canEndManually = canEndManually;

    // Seeds the values that the Followable methods fall back on, so they give the creature's place
    // until the brain has supplied its own.
    lastAABB = creature->AABB();
    lastOffset = Vector2();
    lastFollowPosition = lastChamberPosition = creature->CurrentPosition();
    oldIsAnimating = false;
    mode = Mode::NORMAL;
    if (isUltimate)
        creature->SqueezeTo(creature->CurrentPosition(), -1.0f, 1.4f, true);
    if (OccupiedBrain) {
        if (MonsterClassSkills::SkillProfile* profile = creature->ClassSkills().CurrentSkillProfile())
            profile->Reset();
        OccupiedBrain->StartImpersonation(controller, this);
        impersonatedObject = target->Is(Engine::Interface::HURTABLE) ? Engine::Handle<>(target) : Engine::Handle<>();
        Controller = controller;
        SetFeedbackLevel(isUltimate ? 0.0f : 1.0f);
        bowel.origin = creature->CurrentPosition();
    }
}

// Without a brain it only clears the ultimate flag, so a repeated call is harmless to a running
// morph or retraction. Otherwise the hurts and the morph preparation come first, because they need
// the brain and the body's handle, and the new mode is stored only after the brain has been
// released.
void PlayerImpersonation::EndImpersonation()
{
    if (!OccupiedBrain) {
        isUltimate = false;
        return;
    }
    Zividuz* creature = Creature();
    // Without a creature the hurts land where the possessed body is.
    const Vector2 at = creature ? creature->CurrentPosition() : OccupiedBrain->_Followable_Position(0.0f);
    // A creature whose single remaining node is dead counts as dying even if isDead is not set
    // yet, so it cannot morph. The size test also keeps front() from being called on an empty
    // list.
    const bool dying = !creature || creature->isDead ||
                       (creature->allNodes.size() == 1 && creature->allNodes.front()->isDead);
    // A zombie body is hurt before CanTransformInto is asked, so the answer reflects the body
    // after that hurt.
    if (isZombieImpersonation)
        HurtImpersonated(Engine::HurtType::IMPERSONATION, 1000.0f, at);
    Mode next;
    if (!dying && OccupiedBrain->CanTransformInto()) {
        MorphIntoVictim(at);
        next = Mode::MORPH_SQUEEZE;
    } else {
        HurtImpersonated(Engine::HurtType::IMPERSONATION_END, 1000.0f, at);
        ResetFeedbackDistance();
        // A missing or dead creature has nothing to pull the rope back to, so the rope is dropped
        // and the retraction mode is skipped.
        if (!creature || creature->isDead) {
            bowel.ClearPoints();
            next = Mode::NORMAL;
        } else {
            if (!OccupiedBrain->Monsterless())
                bowel.Retract(2.0f);
            next = Mode::RETRACT_ANIMATION;
        }
    }
    OccupiedBrain->EndImpersonation();
    OccupiedBrain = nullptr;
    impersonatedObject = Engine::Handle<>();
    Controller = nullptr;
    mode = next;
    SetFeedbackLevel(0.0f);
    isUltimate = false;
}

// Needs a living creature and an occupied brain, which EndImpersonation has checked. The node
// worth and the chamber position are read before the TRANSFORMATION hurt, and the picture is made
// before the caller releases the brain. The creature shrinks at position, while the morph is shown
// at the body's chamber.
void PlayerImpersonation::MorphIntoVictim(Vector2 position)
{
    Creature()->SqueezeTo(position, -1.0f, 30.0f, true);
    morphNodeGrow = OccupiedBrain->NodesWorth();
    morphTimer.Set();
    targetMorphPosition = OccupiedBrain->get__Followable_ChamberPosition();
    HurtImpersonated(Engine::HurtType::TRANSFORMATION, 1000.0f, position);
    GenerateVictimPicture();
    game->PlayOneShot(targetMorphPosition, 1.0f, game->FindSoundDescription(spawnSound));
}

void PlayerImpersonation::Control(Engine::GameObject& brainyObject) { manager->Control(Engine::Handle<>(&brainyObject)); }

void PlayerImpersonation::SavePositions(Zividuz& monster)
{
    if (ImpersonationSkill* skill = monster.ClassSkills().GetImpersonationSkill())
        skill->SavePositions();
}

// Keeps the brain occupied, unlike EndImpersonation. Leaving NORMAL suspends the break, death and
// range checks until ProcessUltimateMorphAnimation has finished.
void PlayerImpersonation::UltimateImpersonationMorph(Vector2 position)
{
    if (!OccupiedBrain)
        return;
    targetMorphPosition = position;
    GenerateVictimPicture();
    mode = Mode::ULTIMATE_MORPH_ANIMATION;
    game->PlayOneShot(targetMorphPosition, 1.0f, game->FindSoundDescription(ultimateSound));
}

// A mode set by a handler is first processed on the next call.
void PlayerImpersonation::Update()
{
    switch (mode) {
    case Mode::NORMAL: ProcessNormalMode(); break;
    case Mode::MORPH_SQUEEZE: ProcessSqueezeMode(); break;
    case Mode::MORPH_ANIMATION: ProcessTransformationAnimationMode(); break;
    case Mode::MORPH_END: ProcessEndMode(); break;
    case Mode::RETRACT_ANIMATION: ProcessRetractAnimation(); break;
    case Mode::ULTIMATE_MORPH_ANIMATION: ProcessUltimateMorphAnimation(); break;
    }
    // Stored after the handler has run, so the next update can compare it with the current state
    // and catch the one update in which the rope stops animating.
    oldIsAnimating = bowel.IsAnimating();
}

// Leaves OccupiedBrain alone. If an ultimate possession still holds one, the next update runs
// ProcessNormalMode, which finds no creature and ends the possession.
void PlayerImpersonation::DropCreaturelessMode()
{
    mode = Mode::NORMAL;
    bowel.ClearPoints();
}

void PlayerImpersonation::ProcessNormalMode()
{
    if (!OccupiedBrain)
        return;
    Zividuz* creature = Creature();
    Engine::GameObject* target = ImpersonatedObject();
    // A break needs the start timer finished, canEndManually, a pressed request and the brain's
    // consent, all at once.
    const bool breakRequested = impersonationBreakTime.IsFinished() && canEndManually && Controller &&
                                Controller->impersonation && OccupiedBrain->CanBreakImpersonation();
    const bool targetDead = (target && target->get__Hurtable_IsDead()) || !creature || creature->isDead;
    if (targetDead || breakRequested) {
        // Consumes the request, so the same press does not count again on a later update.
        if (Controller)
            Controller->impersonation = false;
        // When an ordinary body dies under a living creature, the death costs a random node 10
        // damage and this branch does not end the possession itself. Zombie and ultimate
        // possessions, a lost creature and a manual break go to EndImpersonation instead.
        if (target && target->get__Hurtable_IsDead() && creature && !creature->isDead && !isZombieImpersonation &&
            !isUltimate) {
            if (MonsterNode* node = Engine::CollectionsExtensions::GetRandom(creature->allNodes, game->Random()))
                node->_Hurtable_Hurt(Engine::HurtType::IMPERSONATION, nullptr, 10.0f, Vector2(),
                                     creature->CurrentPosition(), nullptr);
        } else {
            EndImpersonation();
        }
        return;
    }
    controllerAim->Update();
    if (Controller)
        controllerAim->UpdateAim(OccupiedBrain->_Followable_Position(0.0f), Controller->aimX, Controller->aimY,
                                 Controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM));
    // A monsterless brain or an ultimate possession has no rope to update, and so no range limit
    // either. Past this point the creature is known to exist, because its absence returned above.
    if (OccupiedBrain->Monsterless() || isUltimate)
        return;
    // The rope is updated before its length is tested. With a RangeMultiplier of 1.5 the
    // possession ends once totalLength exceeds 960 * 1.5 = 1440.
    bowel.Update(creature->CurrentPosition(), OccupiedBrain->BowelPosition(0.0f), true);
    if (!OccupiedBrain->OverrideDistanceConstraint() && !creature->isDead &&
        bowel.totalLength > maxBowelLength * OccupiedBrain->RangeMultiplier())
        EndImpersonation();
}

void PlayerImpersonation::ProcessSqueezeMode()
{
    Zividuz* creature = Creature();
    if (!creature)
        return DropCreaturelessMode();
    if (creature->IsCompletelySqueezed()) {
        // The node count is tested before each regrowth, so the class maximum is never passed on
        // purpose. With 8 nodes, a maximum of 10 and morphNodeGrow at 3, regrowth stops when the
        // count reaches 10 and the rest is discarded.
        for (int32_t i = 0; i < morphNodeGrow; ++i)
            if (MonsterClassSkills::GetMaxNumberOfNodesForClass(creature->SkillLevels()->maxClass) > creature->NodeCount())
                creature->RegrowNode(MonsterNodeResource::HIVE);
        morphNodeGrow = 0;
        mode = Mode::MORPH_ANIMATION;
        bowel.TransformIntoVictim();
    }
    // Tested after the squeeze, so a death in the same update overrides MORPH_ANIMATION and goes
    // straight to MORPH_END.
    if (creature->isDead) {
        game->BurstGibs(targetMorphPosition, 60, 4.0f);
        mode = Mode::MORPH_END;
        bowel.ClearPoints();
    }
}

void PlayerImpersonation::ProcessTransformationAnimationMode()
{
    Zividuz* creature = Creature();
    if (!creature)
        return DropCreaturelessMode();
    // The rope must have been animating in the last update and be still now. Testing only for
    // stillness could end the mode before the rope's animation had begun.
    if (isUltimate || (oldIsAnimating && !bowel.IsAnimating())) {
        creature->Unsqueeze(targetMorphPosition, 0.5f);
        mode = Mode::MORPH_END;
    }
    if (creature->isDead) {
        game->BurstGibs(targetMorphPosition, 60, 4.0f);
        mode = Mode::MORPH_END;
        bowel.ClearPoints();
    }
    game->BurstBlood(targetMorphPosition, 1, 1.2f, Framework::Color::White());
}

void PlayerImpersonation::ProcessEndMode()
{
    Zividuz* creature = Creature();
    if (!creature)
        return DropCreaturelessMode();
    // Both conditions matter: the creature must be fully unsqueezed, and the timer set in
    // MorphIntoVictim must have run out, so a quick unsqueeze does not cut the morph short.
    if (creature->squeezing->current == 0.0f && morphTimer.IsFinished()) {
        mode = Mode::NORMAL;
        game->BurstGibs(targetMorphPosition, 100, 12.0f);
    }
    game->BurstBlood(targetMorphPosition, 2, 6.0f, Framework::Color::White());
    game->BurstGibs(targetMorphPosition, 1, 3.0f);
}

void PlayerImpersonation::ProcessRetractAnimation()
{
    Zividuz* creature = Creature();
    if (!creature)
        return DropCreaturelessMode();
    if (oldIsAnimating && !bowel.IsAnimating())
        mode = Mode::NORMAL;
    if (creature->isDead) {
        mode = Mode::NORMAL;
        bowel.ClearPoints();
    }
}

void PlayerImpersonation::ProcessUltimateMorphAnimation()
{
    Zividuz* creature = Creature();
    if (!creature)
        return DropCreaturelessMode();
    // p is 1 for an unsqueezed creature and reaches 0 when squeezing is complete, which ends the
    // mode. The shaking grows on the way: at squeezing 0.75, p is 0.25 and the shake strength is
    // 0.75 * 8 + 4 = 10.
    const float p = 1.0f - creature->squeezing->current;
    if (p == 0.0f) {
        // The mode is set before the brain is told, and not written again afterwards, so a mode
        // chosen during CompleteUltimateImpersonation stays in force.
        mode = Mode::NORMAL;
        game->BurstBlood(targetMorphPosition, 90, 1.2f, Framework::Color::White());
        game->BurstGibs(targetMorphPosition, 10, 4.0f);
        if (OccupiedBrain)
            OccupiedBrain->CompleteUltimateImpersonation();
        return;
    }
    game->ShakeCamera((1.0f - p) * 8.0f + 4.0f, 0.2f);
    game->BurstBlood(targetMorphPosition, 1, 2.0f, Framework::Color::White());
    if (game->PhysicsWorld().PhysicsFrame() % 2 == 0)
        game->BurstGibs(targetMorphPosition, 1, (1.0f - p) * 8.0f + 5.0f);
}

void PlayerImpersonation::DrawBackground(const CreatureBatches& batches)
{
    Zividuz* creature = Creature();
    if (isUltimate) {
        SetFeedbackLevel(0.0f);
    } else if (OccupiedBrain) {
        if (creature) {
            const Vector2 a = creature->Position(batches.lerp);
            const Vector2 b = OccupiedBrain->BowelPosition(batches.lerp);
            feedback.position = a;
            // The unused rope length plus the present straight distance, which is how far apart
            // the two may be if the slack is pulled straight. With a multiplier of 1, a rope of
            // 700 and a distance of 500, it is 960 - 700 + 500 = 760. A monsterless brain has no
            // rope limit and gets a fixed large value.
            feedback.distance = OccupiedBrain->Monsterless() ? 10000.0f
                                                             : maxBowelLength * OccupiedBrain->RangeMultiplier() -
                                                                   bowel.totalLength + Vector2::Distance(a, b);
            if (feedbackEffect) {
                feedbackEffect->position = a;
                feedbackEffect->SetDistance(feedback.distance);
            }
            bowel.Draw(a, b, batches, 0.0f);
        }
    } else if (mode != Mode::NORMAL && creature) {
        // After the brain is released the rope ends at its own current point, so it stays visible
        // while it retracts or transforms.
        bowel.Draw(creature->Position(batches.lerp), bowel.CurrentPoint(), batches, 0.0f);
    }
    if (feedbackEffect)
        game->SchedulePostprocessing(*feedbackEffect);
}

// The sine shakes the picture sideways in whole pixels, 15 cycles for each unit of time; the
// vertical position is not shaken. Without shake, a target at (100.7, 50.2) and a camera at (20,
// 10) give (100 - 64 - 20, 50 - 64 - 10) = (16, -24).
Framework::Point PlayerImpersonation::MorphPictureCorner(Vector2 target, Vector2 cameraDisplayPosition, double time)
{
    constexpr float half = victimPictureSize / 2;
    const float shake = std::nearbyint(1.5f * Engine::EngineMath::QuickSin(time * 30.0 * std::numbers::pi));
    const Vector2 corner(std::trunc(target.X) - half - cameraDisplayPosition.X + shake,
                         std::trunc(target.Y) - half - cameraDisplayPosition.Y);
    return Framework::Point(static_cast<int32_t>(corner.X), static_cast<int32_t>(corner.Y));
}

void PlayerImpersonation::Draw(Graphics::BatchManager& batches)
{
    if (!morph)
        return;
    // Wraps the time before narrowing it to float, so a long session does not lose precision:
    // 12.75 becomes 0.75.
    if (morphTime)
        morphTime->SetValue(static_cast<float>(std::fmod(batches.time, 1.0)));
    const std::optional<float> progress = MorphProgress(batches.lerp);
    if (!progress)
        return;
    if (morphProgress)
        morphProgress->SetValue(*progress);
    DrawMorphingBody(batches);
}

// Relies on Draw having found morph, which is loaded only when a postprocessing host exists, so
// the host is not checked again. Sampler slot 1 wraps for this sprite alone and is set to
// PointClamp once the batch has ended.
void PlayerImpersonation::DrawMorphingBody(Graphics::BatchManager& batches)
{
    Framework::GraphicsDevice& device = game->PostprocessingHost()->GraphicsDevice();
    batches.BeginSprite(Framework::SamplerState::PointWrap(), &morph->Asset());
    device.SamplerStates()[1] = Framework::SamplerState::PointWrap();
    const Framework::Point corner = MorphPictureCorner(targetMorphPosition, game->CameraDisplayPosition(), batches.time);
    batches.SpriteBatch().Draw(*morphEnemyGraphics,
                               Framework::Rectangle(corner.X, corner.Y, victimPictureSize, victimPictureSize),
                               Framework::Color::White());
    batches.EndSprite();
    device.SamplerStates()[1] = Framework::SamplerState::PointClamp();
}

// The ranges join up: MORPH_ANIMATION goes from 0 to 0.2 as retraction falls from 1 to 0, and
// MORPH_END starts at 0.2 with squeezing 1, passes 0.45 at 0.5 and ends at 1.2.
std::optional<float> PlayerImpersonation::MorphProgress(float lerp)
{
    Zividuz* creature = Creature();
    const float squeezing = creature ? creature->squeezing->current : 0.0f;
    switch (mode) {
    case Mode::ULTIMATE_MORPH_ANIMATION: return 1.0f - squeezing;
    case Mode::MORPH_SQUEEZE: return 0.0f;
    case Mode::MORPH_ANIMATION: return (1.0f - bowel.retraction->current) * 0.2f;
    case Mode::MORPH_END:
        // A side effect the drawing depends on: the morph now follows the creature, so this has to
        // run before the picture's corner is computed. The bursts in ProcessEndMode use the same
        // position.
        if (creature)
            targetMorphPosition = creature->Position(lerp);
        return (1.0f - squeezing) * (1.0f - squeezing) + 0.2f;
    default: return std::nullopt;
    }
}

// Chooses the point to follow by mode. The last position and offset are kept, so after the brain
// is gone the morph modes hold the view where the body was instead of jumping.
Framework::Vector2 PlayerImpersonation::Followable_Position(float lerp)
{
    if (mode == Mode::ULTIMATE_MORPH_ANIMATION) {
        if (Zividuz* creature = Creature())
            return creature->CurrentPosition();
        return lastFollowPosition;
    }
    if (mode == Mode::RETRACT_ANIMATION)
        return bowel.FollowPoint() + lastOffset;
    if (OccupiedBrain) {
        if (!Controller || Controller->isDefaultAim) {
            lastOffset = Vector2();
        } else {
            Vector2 aim(Controller->aimX, Controller->aimY);
            // Limits the aim to length 1, so (1, 1) becomes about (0.71, 0.71) and a diagonal
            // reaches no farther than a straight aim. Shorter aims keep their length: (0.3, 0.4)
            // gives half of CameraOffset.
            if (aim.LengthSquared() > 1.0f)
                aim = aim / aim.Length();
            lastOffset = aim * OccupiedBrain->CameraOffset;
        }
        lastFollowPosition = OccupiedBrain->_Followable_Position(lerp);
    }
    return lastFollowPosition + lastOffset;
}

Framework::Vector2 PlayerImpersonation::Followable_Velocity()
{
    return OccupiedBrain ? OccupiedBrain->get__Followable_Velocity() : Vector2();
}

// Remembers the brain's last answer and returns it after the possession ends; Followable_AABB
// works the same way. Before the first answer it is the creature's position stored by Impersonate.
Framework::Vector2 PlayerImpersonation::Followable_ChamberPosition()
{
    if (OccupiedBrain)
        lastChamberPosition = OccupiedBrain->get__Followable_ChamberPosition();
    return lastChamberPosition;
}

Engine::AABB PlayerImpersonation::Followable_AABB()
{
    if (OccupiedBrain)
        lastAABB = OccupiedBrain->get__Followable_AABB();
    return lastAABB;
}

} // namespace Zividuz::Gameplay::Objects
