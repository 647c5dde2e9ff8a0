// How a standing or lying human is drawn from the parts of its skin, its weapon in the hand, the
// possession morph, and its footsteps.
#include "gameplay/objects/humans/Human.h"

#include "animation/AnimationBatches.h"
#include "animation/AnimationSystem.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "gameplay/VariantEnemy.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/weapons/Weapon.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "materials/MaterialSystem.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Animation::AnimationBatches;
using F = HumanAnimationFlags;

namespace {

using Vector2 = Framework::Vector2;

Vector2 Round(Vector2 v) { return Vector2(std::round(v.X), std::round(v.Y)); }

// v turned by the unit direction a.
Vector2 Turn(Vector2 v, Vector2 a) { return Vector2(v.X * a.X - v.Y * a.Y, v.X * a.Y + v.Y * a.X); }

Vector2 Normalized(Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

// The innermost current state: a sub-tree's node, not the sub-tree.
const Animation::AnimationState& Leaf(const Animation::AnimationSystem& system)
{
    const Animation::AnimationState* state = &system.CurrentState();
    while (const auto* inner = dynamic_cast<const Animation::AnimationSystem*>(state))
        state = &inner->CurrentState();
    return *state;
}

} // namespace

void Human::Draw(Graphics::BatchManager& batches) { DrawBody(AnimationBatches::Of(batches), &batches); }

// batches may be null. The body parts still go out through frame, while the antenna and the
// weapon, which need the batch manager, are left out.
void Human::DrawBody(const AnimationBatches& frame, Graphics::BatchManager* batches)
{
    if (vehicle || !isEnabled)
        return;
    const uint32_t flags = currentAnimationFlags;
    // Worked out once, so that the two places that draw the antenna, behind the body and in front
    // of it, share one condition and differ just in the ANTENNA_FRONT flag.
    const bool antennaShown = hasAntenna && health >= 1 && antenna->Sprite() && batches;
    if (antennaShown && !(flags & F::ANTENNA_FRONT))
        antenna->Draw(*batches, true);
    // A ragdoll is its corpse's to draw.
    if (!isPlatformerPhysics) {
        corpse->Draw(frame);
        return;
    }
    if (!game->IsVisible(aabb))
        return;
    const bool weaponVisible = (flags & F::WEAPON_VISIBLE) != 0;
    // Both drawing methods called below dereference skinConfig, so it has to be chosen before
    // either of them runs.
    if (flags & F::HAS_REVERSED_SKIN)
        skinConfig = weaponVisible ? &HumanAnimationClass::platformerPartsArmedReversed
                                   : &HumanAnimationClass::platformerPartsReversed;
    else
        skinConfig = weaponVisible ? &HumanAnimationClass::platformerPartsArmed : &HumanAnimationClass::platformerParts;
    // Facing serves as a horizontal scale and as a sign, so a direction of 0 becomes 1. A zero
    // would flatten the sprites and cancel the mirroring.
    const int32_t facing = direction == 0 ? 1 : direction;
    const bool weaponDrawn = weapon && !isWeaponHidden;
    const Vector2 c = center->Interpolate(frame.lerp);
    const Vector2 legsPoint = Round(c - spinePartHeight);
    if (isLying)
        DrawLying(frame, batches, facing, weaponDrawn, weaponVisible, c, legsPoint);
    else
        DrawStanding(frame, batches, facing, weaponDrawn, weaponVisible, c, legsPoint);
    if (antennaShown && (flags & F::ANTENNA_FRONT))
        antenna->Draw(*batches, true);
}

// Later parts cover earlier ones, so the order of the calls is the depth order. In ARMED mode the
// head, torso and arms turn with the aim while the legs stay unturned. In NORMAL mode no part
// turns and only the order changes.
void Human::DrawStanding(const AnimationBatches& frame, Graphics::BatchManager* batches, int32_t facing,
                         bool weaponDrawn, bool weaponVisible, Vector2 c, Vector2 legsPoint)
{
    if (animation->isInvalid)
        return;
    const HumanAnimationClass::PartsConfig& config = *skinConfig;
    // True when the human walks against the way it faces: facing 1 with walkingX -0.5 gives -0.5.
    // Standing still gives 0, which keeps the forward skin.
    const bool reversed = static_cast<float>(facing) * walkingX < 0;
    const float scaleX = static_cast<float>(facing);
    const Vector2 torsoPoint = Round(c + spinePartHeight);
    const Vector2 unturned(1, 0);
    const auto part = [&](const SpriteSkinConfig& skin, Vector2 at, Vector2 turn) {
        animation->Draw(skin.GetSkin(reversed), frame, at, turn, variant, scaleX, 1.0f);
    };
    const auto legs = [&] {
        part(config.legs, legsPoint, unturned);
        // Read straight after the legs are drawn, as DrawWeapon does with the arm, because the
        // attachment belongs to the part drawn last.
        legsAnimationPivot = animation->CurrentAttachment().pixelOffset;
    };
    const uint32_t flags = currentAnimationFlags;
    const bool turning = (flags & F::TURNING_BACK) != 0;
    switch (config.mode) {
    case PartsConfigMode::ARMED: {
        // The sweep advances before UpdateWeaponAim picks its target and speed, so a change of
        // target first counts at the next draw.
        turningBack->ProcessLinear();
        UpdateWeaponAim(frame.lerp, scaleX);
        // Pulls the aim towards straight ahead while a turn is in progress. With current at 0.5 an
        // aim of (0, 1) becomes (0.5, 0.5), then (0.71, 0.71) once normalized; at 0 it is (1, 0).
        if (turningBack->current < 1.0f)
            weaponAim = Normalized(Vector2(1, 0) + (weaponAim - Vector2(1, 0)) * turningBack->current);
        // Head and torso follow the aim only in part: an aim of (0, 1) gives (2, 1), a lean of
        // about 27 degrees instead of 90. This is taken before UpdateRecoil changes weaponAim, so
        // recoil kicks the arms and weapon but not the head or torso.
        const Vector2 a = Normalized(weaponAim + Vector2(2, 0));
        if (weaponDrawn && weaponVisible)
            UpdateRecoil(facing);
        // Zero for an unturned torso. Otherwise it shifts the torso so that the point torsoPoint -
        // torsoAimSeparation stays still while the rest turns around it.
        const Vector2 o = Turn(torsoAimSeparation, a) - torsoAimSeparation;
        Vector2 armPoint = torsoPoint + o;
        armPoint.X -= 2.0f * a.Y;
        runningLean->ProcessLinear();
        const Vector2 armPosition = AdjustArmAnimation(facing, armPoint);
        // Kept beyond this draw, because a concealed weapon is later drawn at the last position
        // stored here.
        weaponArmPosition = armPosition;
        if (weaponVisible)
            part(config.head, armPoint, a);
        // Normally the weapon and its arm go first, so that the legs and torso cover them.
        if (weaponVisible && !turning)
            DrawWeapon(config.backArm.GetSkin(reversed), frame, batches, armPosition, weaponAim, facing);
        legs();
        part(config.torsoOnly, armPoint, a);
        // Turning back, the weapon crosses in front of the torso.
        if (weaponVisible && turning)
            DrawWeapon(config.backArm.GetSkin(reversed), frame, batches, armPosition, weaponAim, facing);
        if (weaponVisible)
            part(config.frontArm, armPosition, weaponAim);
        break;
    }
    case PartsConfigMode::NORMAL:
        if (flags & F::BOTH_ARMS_FRONT) {
            legs();
            part(config.torso, torsoPoint, unturned);
            part(config.backArm, torsoPoint, unturned);
        } else if (turning && Leaf(*animation).GetProgress() < 0.5f) {
            // In the first half of a turn the torso lies under the legs and the arm on top; in the
            // second half the usual order returns. The progress comes from the innermost state,
            // since the current one may be a whole sub-tree.
            part(config.torso, torsoPoint, unturned);
            legs();
            part(config.backArm, torsoPoint, unturned);
        } else {
            part(config.backArm, torsoPoint, unturned);
            legs();
            part(config.torso, torsoPoint, unturned);
        }
        if (weaponDrawn && weapon->canProcessWhileConcealed && batches)
            weapon->DrawConcealed(*batches, weaponArmPosition);
        break;
    // Nothing to draw here: DrawBody leaves a ragdoll to its corpse.
    case PartsConfigMode::RAGDOLL:
        break;
    }
}

// Works like DrawStanding, but the torso and legs stay unturned and shift by tunnelOffset. Only
// the head and the weapon with its arm follow the aim.
void Human::DrawLying(const AnimationBatches& frame, Graphics::BatchManager* batches, int32_t facing,
                      bool weaponDrawn, bool weaponVisible, Vector2 c, Vector2 legsPoint)
{
    if (animation->isInvalid)
        return;
    const HumanAnimationClass::PartsConfig& config = *skinConfig;
    const bool reversed = static_cast<float>(facing) * walkingX < 0;
    const float scaleX = static_cast<float>(facing);
    const Vector2 torsoPoint = Round(c + spinePartHeight) + tunnelOffset;
    const SpriteSkinConfig& torso = config.mode == PartsConfigMode::ARMED ? config.torsoOnly : config.torso;
    const auto part = [&](const SpriteSkinConfig& skin, Vector2 at, Vector2 turn) {
        const int32_t index = skin.GetSkin(reversed);
        // A negative index means that the configuration has no skin for this part, so the part is
        // skipped.
        if (index >= 0)
            animation->Draw(index, frame, at, turn, variant, scaleX, 1.0f);
    };
    if (weaponDrawn && weaponVisible) {
        UpdateWeaponAim(frame.lerp, scaleX);
        // The head takes 30 percent of the aim: (0, 1) gives (0.7, 0.3), about 23 degrees. As when
        // standing, it is taken before the recoil is added.
        const Vector2 a = Normalized(weaponAim * 0.3f + Vector2(0.7f, 0));
        // Subtracting the turned offset makes the head pivot around torsoPoint + lyingArmedOffset
        // instead of around torsoPoint.
        part(config.head, torsoPoint + lyingArmedOffset - Turn(lyingArmedOffset, a), a);
        UpdateRecoil(facing);
        weaponArmPosition = torsoPoint + Vector2(lyingArmedOffset.X * scaleX, lyingArmedOffset.Y);
        DrawWeapon(config.backArm.GetSkin(reversed), frame, batches, weaponArmPosition, weaponAim, facing);
    } else if (weaponDrawn) {
        if (weapon->canProcessWhileConcealed && batches)
            weapon->DrawConcealed(*batches, weaponArmPosition);
    } else {
        part(config.head, torsoPoint, Vector2(1, 0));
    }
    part(torso, torsoPoint, Vector2(1, 0));
    part(config.legs, Round(legsPoint + tunnelOffset), Vector2(1, 0));
    legsAnimationPivot = animation->CurrentAttachment().pixelOffset;
    part(config.frontArm, torsoPoint, Vector2(1, 0));
}

// Carries a point and a direction from the arm's sprite into the world. Mirroring comes before
// turning, because the aim's Y already holds the facing. For point (10, 2), facing -1 and aim (0,
// -1), which is straight down, the mirrored (-10, 2) turns into (2, 10), so the weapon sits below
// the arm.
Human::WeaponPlacement Human::PlaceWeapon(Vector2 armPosition, Vector2 aim, Vector2 point, Vector2 normal,
                                          int32_t facing)
{
    const float d = static_cast<float>(facing);
    const Vector2 mirrored(point.X * d, point.Y);
    WeaponPlacement placement;
    placement.position = armPosition + Turn(mirrored, aim);
    placement.normal = Turn(Vector2(normal.X * d, normal.Y), aim);
    // Facing left, the turned normal points the weapon backwards and would leave it upside down,
    // so it is flipped vertically. With point (10, 2) and aim (1, 0) the product is 10 when facing
    // right and -10 when facing left.
    placement.scaleY = Vector2::Dot(aim, mirrored) < 0 ? -1.0f : 1.0f;
    return placement;
}

// The arm must be drawn first, since its current sprite supplies the attachment that the weapon is
// placed by. The arm is drawn and the placement stored even when there is no weapon or no batch
// manager.
void Human::DrawWeapon(int32_t armPart, const AnimationBatches& frame, Graphics::BatchManager* batches,
                       Vector2 armPosition, Vector2 aim, int32_t facing)
{
    animation->Draw(armPart, frame, armPosition, weaponAim, variant, static_cast<float>(facing), 1.0f);
    const Graphics::SpriteAttachment attachment = animation->CurrentAttachment();
    const WeaponPlacement placement =
        PlaceWeapon(armPosition, aim, attachment.pixelOffset, attachment.direction, facing);
    lastWeaponPlacement = placement;
    if (weapon && batches)
        weapon->Draw(*batches, placement.position, placement.normal, 1.0f, placement.scaleY);
}

// Leaves weaponAim in the sprite's own mirrored terms: X is not negative and Y carries the facing.
// Facing left with an aim of (-0.6, 0.8), the result is (0.6, -0.8), which the mirrored sprite
// shows as the original aim.
void Human::UpdateWeaponAim(float /*frameFactor*/, float facing)
{
    weaponAim = Normalized(zeroedAim);
    float factor = facing;
    if (currentAnimationFlags & F::TURNING_BACK) {
        // The aim folds in fast while turning and comes back more slowly afterwards, at speed 10
        // against 3.
        turningBack->target = 0;
        turningBack->sweepSpeed = 10;
        // The sign is opposite to direction in the first half of the turn and equal to it in the
        // second, so the vertical aim changes side at the middle. At exactly 0.5 the factor is 0
        // and the aim is level.
        factor = static_cast<float>(direction) * Sign((Leaf(*animation).GetProgress() - 0.5f) * 2.0f);
    } else {
        turningBack->target = 1;
        turningBack->sweepSpeed = 3;
    }
    if (factor * zeroedAim.X < 0)
        weaponAim.X = -weaponAim.X;
    weaponAim.X = std::fabs(weaponAim.X);
    weaponAim.Y *= factor;
}

// Turns weaponAim by the recoil direction, with the recoil's Y mirrored so that both facings kick
// the same way: a recoil of (0.98, -0.2) on a level aim gives (0.98, -0.2) facing right and (0.98,
// 0.2) facing left. It changes weaponAim in place, so it must follow a fresh UpdateWeaponAim, or
// the kicks add up.
void Human::UpdateRecoil(int32_t facing)
{
    const Vector2 r = weapon ? weapon->get_CurrentRecoil() : Vector2(1, 0);
    const Vector2 a = weaponAim;
    const float d = static_cast<float>(facing);
    weaponAim = Vector2(a.X * r.X - a.Y * d * r.Y, a.X * d * r.Y + a.Y * r.X);
}

// Moves the arms of a running human by up to 2 pixels. Multiplying by the facing restores the real
// vertical aim, positive when aiming down. Facing left with weaponAim.Y at -0.8 the shift is
// (-1.6, 1.6), forward and down; aiming up by as much shifts only down.
Framework::Vector2 Human::AdjustArmAnimation(int32_t facing, Vector2 position) const
{
    if (!(currentAnimationFlags & F::RUNNING))
        return position;
    const float d = static_cast<float>(facing);
    return position + Vector2(2.0f * d * std::max(0.0f, d * weaponAim.Y), 2.0f * std::fabs(weaponAim.Y));
}

void Human::DrawAdditive(Graphics::BatchManager& batches)
{
    if (!isEnabled)
        return;
    if (burner->isBurning)
        burner->Draw(batches, _Followable_Position(batches.lerp), center->displayVelocity);
    shield->Draw(batches);
    if (weapon && !isWeaponHidden)
        weapon->DrawAdditive(batches);
}

void Human::DrawTransformation(Graphics::BatchManager& batches)
{
    Gameplay::VariantEnemy* effect = game->VariantEnemy();
    // The impersonation sprites need the multichannel effect, so without it nothing is drawn and
    // no batch is opened.
    if (!effect)
        return;
    batches.BeginFastSprite(&effect->MultichannelEffect(), effect->MultichannelMatrixParameter(),
                            effect->MultichannelTextureParameter());
    batches.Clip();
    const Vector2 c = center->Interpolate(batches.lerp);
    const float facing = direction == 0 ? 1.0f : static_cast<float>(direction);
    const auto draw = [&](const Graphics::Sprite* sprite, Vector2 offset) {
        if (!sprite)
            return;
        // A fresh copy for each sprite, so that what one sprite writes into the colour reaches
        // neither the next sprite nor variant.
        Framework::Color color = variant;
        sprite->GetMultichannelColor(color);
        sprite->Draw(c + offset, color, facing, 1.0f);
    };
    draw(spriteSkin->impersonationEndBackArm, spinePartHeight);
    draw(spriteSkin->impersonationEndTorso, spinePartHeight);
    draw(spriteSkin->impersonationEndLegs, legsOffset);
    batches.EndFastSprite();
}

// Finds the material just under the feet, trying the foreground tiles, then a static body, then
// the background tiles. The first hit wins, and without one the step makes neither sound nor
// particles.
void Human::PlayFootstep()
{
    const Vector2 feet = center->Position() + feetOffset;
    const Vector2 probe = feet + Vector2(0, 4);
    const Vector2 particles = climbing ? feet : feet + Vector2(4.0f * static_cast<float>(direction), 0);
    // Landing counts as loud as running. The particles below scale with it, 1.54 against 0.7.
    const float volume = !wasGrounded || IsRunning() ? 1.1f : 0.5f;
    Scene::MaterialType material{};
    bool found = false;
    Scene::Level* level = game->Level();
    int32_t tileX = 0, tileY = 0;
    if (level && level->Foreground())
        found = level->Foreground()->GetMaterialAtPosition(probe, material, tileX, tileY);
    if (!found) {
        Physics::Body* under = game->PhysicsWorld().IsPointObscured(probe, Physics::CollisionMask::STATIC_OBSTACLE, this);
        // A body counts only if its user data offers the material interface; otherwise the search
        // goes on to the background.
        if (under && under->userData && under->userData->Is(Engine::Interface::MATERIAL)) {
            material = under->userData->get__Material_GetMaterial();
            found = true;
        }
    }
    if (!found && level && level->Background())
        found = level->Background()->GetMaterialAtPosition(probe, material, tileX, tileY);
    if (!found)
        return;
    Engine::Materials::MaterialSystem* materials = game->Materials();
    if (!materials)
        return;
    const auto index = static_cast<int32_t>(material);
    // A material outside the sound range stays silent but still gives particles.
    if (index >= 0 && index < Engine::Materials::MaterialSystem::materialCount)
        materials->PlayFootstep(material, probe, volume);
    materials->SpawnContactParticles(material, particles, Vector2(0, -1), volume * 1.4f);
}

} // namespace Zividuz::Gameplay::Objects
