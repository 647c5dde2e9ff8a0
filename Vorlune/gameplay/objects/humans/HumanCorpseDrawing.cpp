// The ragdoll drawn from its human's skin: legs, torso with head and the front arm placed by the
// body points and stretched with the spine, the intestines of a torn body, the torn-off head on
// its spine.
#include "gameplay/objects/humans/HumanCorpse.h"

#include "animation/AnimationBatches.h"
#include "animation/AnimationStates.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/math/EngineMath.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Animation::AnimationConnection;
using Animation::AnimationNode;
using Animation::AnimationState;
using Animation::AnimationSystem;
using Framework::Vector2;

namespace {

// n turned a quarter: the complex product with the unit Y vector.
Vector2 Rot(Vector2 n) { return Vector2(-n.Y, n.X); }

// Multiplies the two vectors as complex numbers, which adds their angles. The second must have
// unit length, or it also scales the first: turning (0, 1) by (0, 1) gives (-1, 0).
Vector2 Turn(Vector2 v, Vector2 by) { return Vector2(v.X * by.X - v.Y * by.Y, v.X * by.Y + v.Y * by.X); }

// A zero, infinite or NaN length gives (1, 0) instead of a division that would spread NaN into the
// drawing.
Vector2 SafeNormalize(Vector2 v)
{
    const float length = v.Length();
    return length > 0 && std::isfinite(length) ? v / length : Vector2(1, 0);
}

// Added to a velocity once per update; the intestines take a fifth of it, 0.016 a step.
constexpr Vector2 gravity{0.0f, 0.08f};

} // namespace

void HumanCorpse::Intestines::Initialize(Vector2 anchor, Vector2 direction, float offset)
{
    // Both positions start equal, so a draw before the first update does not sweep in from an old
    // place.
    position = oldPosition = anchor + direction * offset;
    velocity = Vector2();
}

void HumanCorpse::Intestines::Update(Vector2 anchor, Vector2 direction, float offset)
{
    // Kept before the move, since Draw blends between the last two positions.
    oldPosition = position;
    const Vector2 target = anchor + direction * offset;
    // A damped spring that pulls the free end toward its target. It comes to rest where pull and
    // weight cancel, (target - position) * 0.02 = -0.016, so 0.8 units beyond the target along Y.
    // With a target 10 units to the side, the first step from rest moves it 0.2 sideways.
    velocity += (target - position) * 0.02f + gravity * 0.2f;
    position += velocity;
    velocity *= 0.93f;
}

bool HumanCorpse::Intestines::Draw(float lerp, const Graphics::Sprite* sprite, Vector2 anchor, int32_t facing) const
{
    if (!sprite)
        return false;
    const Vector2 d = oldPosition + (position - oldPosition) * lerp - anchor;
    const float length = d.Length();
    // Written as a negation so that NaN is refused too; a free end lying exactly on the anchor has
    // no direction to draw along.
    if (!(length > 0) || !std::isfinite(length))
        return false;
    // The factor after the colour grows with the stretch and stops at 1: 10 units give 0.5, 20 or
    // more give 1.
    sprite->DrawRotated(anchor, d / length, sprite->GetMultichannelColor(), std::min(1.0f, length * 0.05f),
                        static_cast<float>(facing));
    return true;
}

void HumanCorpse::UpdateIntestines()
{
    // Intestines move only at an open cut. A whole body, with both halves and no cut, updates
    // neither set.
    const bool cutWithBoth = isCutInHalfWithBothParts && hasLower && hasUpper;
    if (hasLower && (cutWithBoth || !hasUpper)) {
        // While both halves of a cut body exist, the legs end in their own severedLegsMid, because
        // mid stays with the torso; legs left alone end at mid itself.
        const PointBody& legsEnd = cutWithBoth ? *severedLegsMid : *mid;
        pelvisIntestines.Update(legsEnd.center->Position(), lowerMiddleSpine->Normal(), pelvisIntestineOffset);
    }
    if (hasUpper && (cutWithBoth || !hasLower))
        bellyIntestines.Update(mid->center->Position(), -middleUpperSpine->Normal(), bellyIntestineOffset);
}

void HumanCorpse::CreateAnimation()
{
    if (!spriteSkin)
        return;
    // Both are looked up before anything changes, so a skin without them leaves the corpse as it was.
    MutableSpriteAnimation& wiggling = spriteSkin->GetAnimation("wigglingRagdoll");
    MutableSpriteAnimation& dead = spriteSkin->GetAnimation("deadRagdoll");
    // Built aside and moved into the member only once complete, so the former animation stays in
    // place until then.
    auto states = std::make_unique<Animation::AnimationStates>();
    const Animation::AnimationGame game(world->Clock(), world->Random());
    AnimationNode& wiggle = wiggling.CreateAnimationBackbone(game, *states);
    AnimationNode& still = dead.CreateAnimationBackbone(game, *states);
    // A hold shows at the very next step.
    wiggle.stateChangeDelay = still.stateChangeDelay = 0;
    // Nodes made after the skin was configured take its frames now; later configurations
    // re-target them with the rest.
    if (spriteSkin->baseSpritesheet) {
        wiggling.Setup(*spriteSkin->baseSpritesheet);
        dead.Setup(*spriteSkin->baseSpritesheet);
    }
    // Leaving the wiggle waits for a new cycle, so the movement is not broken off midway when the
    // hold ends or the owner dies. The way back has no such wait. Both conditions capture this, so
    // the states must not outlive the corpse.
    wiggle.AddConnection(AnimationConnection(&still, [this](AnimationState& state) {
        return state.isNewCycle && (holdCounter == 0 || !OwnerIsAlive());
    }));
    still.AddConnection(
        AnimationConnection(&wiggle, [this](AnimationState&) { return holdCounter >= 1 && OwnerIsAlive(); }));
    // The system starts in the still state; a corpse already held changes over through the
    // connection.
    AnimationSystem& system = states->Add<AnimationSystem>(game, still, 1.0f);
    system.ResetTime();
    // Replaces any earlier set of states. The raw pointers assigned next must be renewed together
    // with it, or they would still refer to the former set.
    animationStates = std::move(states);
    animationRagdollAirborne = &system;
    wigglingState = &wiggle;
    deadState = &still;
}

bool HumanCorpse::IsWiggling() const
{
    // Compares addresses, not contents: the current state must be the very node made by
    // CreateAnimation. Without an animation the answer is false.
    return animationRagdollAirborne && &animationRagdollAirborne->CurrentState() == static_cast<const AnimationState*>(wigglingState);
}

void HumanCorpse::SetSpriteSkin(HumanAnimationClass& skin)
{
    // Has to be compared before the assignment below, which would make the two equal.
    const bool changed = spriteSkin != &skin;
    spriteSkin = &skin;
    deathSound = skin.corpseDeathSound;
    screamSound = skin.corpseScreamSound;
    drownSound = skin.drownSound;
    // Setting the same skin again keeps the running animation, unless none could be made before.
    if (changed || !animationRagdollAirborne)
        CreateAnimation();
}

void HumanCorpse::UpdateSeveredHeadAndSpineSpritesheet()
{
    if (!isHeadSevered || isHeadEaten || !headWithSpine || !spriteSkin || !spriteSkin->spine)
        return;
    headWithSpine->SetSprite(const_cast<Graphics::Sprite*>(spriteSkin->spine));
    headWithSpine->SetAllColors(spriteSkin->spine->GetMultichannelColor());
}

void HumanCorpse::Draw(Graphics::BatchManager& batches) { Draw(Animation::AnimationBatches::Of(batches)); }

// Each half is drawn only if it exists and its box is visible, and drawn records what was really
// drawn in this call. Positions are interpolated between steps, while the directions come from the
// bones as they now stand.
void HumanCorpse::Draw(const Animation::AnimationBatches& frame)
{
    drawn = {};
    const float t = frame.lerp;
    const Framework::Color tint = owner ? owner->variant : Framework::Color(255, 255, 255, 255);
    const float facing = static_cast<float>(direction);
    const bool cutWithBoth = isCutInHalfWithBothParts && hasLower && hasUpper;
    const bool canAnimate = animationRagdollAirborne && !animationRagdollAirborne->isInvalid;
    const HumanAnimationClass::PartsConfig& parts = HumanAnimationClass::ragdollParts;
    // Draws one skin part and tells whether it did; a negative skin index or an invalid animation
    // draws nothing.
    const auto part = [&](const SpriteSkinConfig& skin, Vector2 at, Vector2 turn, float scale) {
        const int32_t index = skin.GetSkin(false);
        if (canAnimate && index >= 0)
            animationRagdollAirborne->Draw(index, frame, at, turn, tint, facing, scale);
        return canAnimate && index >= 0;
    };

    if (hasLower && world->IsVisible(lowerAABB)) {
        const Vector2 nl = lowerMiddleSpine->Normal();
        const Vector2 at = lower->center->Interpolate(t) + nl * legsPositionOffset + Vector2(0, 2);
        if ((cutWithBoth || !hasUpper) && spriteSkin)
            drawn.pelvisIntestines = pelvisIntestines.Draw(t, spriteSkin->pelvisIntestines, at + nl * 20.0f, direction);
        // Rot turns the bone's normal into the direction of the sprite's X axis: a normal of (0,
        // -1) becomes (1, 0).
        drawn.legs = part(parts.legs, at, Rot(nl), lowerMiddleSpine->Scale());
    }

    if (hasUpper && world->IsVisible(upperAABB)) {
        const Vector2 nu = middleUpperSpine->Normal();
        const Vector2 at = mid->center->Interpolate(t) + nu * torsoPositionOffset + Vector2(0, 2);
        if ((cutWithBoth || !hasLower) && spriteSkin)
            drawn.bellyIntestines = bellyIntestines.Draw(t, spriteSkin->bellyIntestines, at - nu * 4.0f, direction);
        const float stretch = middleUpperSpine->Scale();
        // A head that is torn off or eaten is left out here; the torn-off one is drawn at its own
        // place further down.
        if (!isHeadSevered && !isHeadEaten)
            drawn.head = part(parts.head, at, Rot(nu), stretch);
        drawn.torso = part(parts.torsoOnly, at, Rot(nu), stretch);
        // The arm follows its physical bone unless a living owner is being held, when it waves
        // instead.
        if (!OwnerIsAlive() || holdCounter == 0) {
            const float compensation = sprites ? sprites->ragdollArmCompensation : 3.0f;
            drawn.frontArm = part(parts.frontArm, at + nu * compensation, armBone->Normal() * facing, 1.0f);
        } else {
            // The absolute sine keeps the wave within one half circle: it runs from (1, 0) over
            // (0, 1) to (-1, 0) and back the same way instead of going round.
            const double angle = frame.time * 10.0;
            const Vector2 wave(Engine::EngineMath::QuickCos(angle), std::abs(Engine::EngineMath::QuickSin(angle)));
            const Vector2 r = Turn(Rot(nu), wave);
            drawn.frontArm = drawn.wavingArm = part(parts.frontArm, at - r * 2.0f, r, 1.0f);
        }
    }

    if (isHeadSevered && severedHead && world->IsVisible(headAABB)) {
        const Vector2 neck = headWithSpine->B()->Interpolate(t);
        // The head points from the neck end of the spine to its own centre; if the two coincide,
        // SafeNormalize supplies (1, 0).
        const Vector2 dir = SafeNormalize(severedHead->center->Interpolate(t) - neck);
        if (spriteSkin && spriteSkin->severedHead && spriteSkin->severedHead->Count() > 0) {
            const Graphics::Sprite& head = (*spriteSkin->severedHead)[0];
            head.DrawRotated(neck, Rot(dir), head.GetMultichannelColor());
            drawn.severedHead = true;
        }
        if (headWithSpine->Sprite()) {
            headWithSpine->Draw(t, headWithSpine->Sprite());
            drawn.spine = true;
        }
    }
}

void HumanCorpse::DrawDebug(float lerp, Physics::IPhysicsDebugDraw& batch)
{
    // Bodies the corpse does not have at the moment are null here and are skipped.
    for (PointBody* body : {severedLegsMid.get(), severedHead.get(), mid.get(), lower.get(), upper.get(), arm.get()})
        if (body)
            body->DrawDebug(lerp, batch);
}

} // namespace Zividuz::Gameplay::Objects
