/*
 * Camouflages the creature while the button is held and takes charge for movement and for being
 * revealed. Update finds the press, sets the invisibility target, and on later calls compares the
 * position with oldPosition to work out the cost. OnBodyCollision only starts invisibilityBypass;
 * the next Update calls then take the charge until it finishes. Draw follows the current
 * invisibility and not isBeingUsed. The sparks draw on proximityRandom, a generator state of the
 * skill's own.
 */
#include "gameplay/objects/skills/LightBendingSkill.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "engine/time/SweepFloat.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"

#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;

// The world's generator gives one sample as the seed; after that the sparks advance only
// proximityRandom and leave the world's sequence alone.
LightBendingSkill::LightBendingSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::LIGHT_BENDING, true), turnOnProcess(world.Clock(), 0.5f),
      aura(world.Sprites("Monsters/monster_aura").LastSprite()),
      proximityRandom(Engine::EngineMath::ValidateSeed(static_cast<uint32_t>(world.Random().InternalSample())))
{
    skillOnSound = world.FindSoundDescription("sounds/skills/cloak_on");
    skillOffSound = world.FindSoundDescription("sounds/skills/cloak_off");
    unlockedSprite = &world.Sprites("Menu/skill_light_bending");
}

// Advances the generator, then divides by 2^32, so the result is at least 0 and below 1: a state
// of 0x80000000 gives 0.5.
double LightBendingSkill::NextUnit()
{
    Engine::EngineMath::SimpleRand(proximityRandom);
    return proximityRandom / 4294967296.0;
}

void LightBendingSkill::Update(Engine::Controller*, bool pressed, bool)
{
    if (parent->SkillLevels()->GetSkillLevel(upgradeType) == 0) {
        if (isBeingUsed)
            StopUsing();
        return;
    }
    const bool sweeping = IsCameraSweep();
    // Repeating the last button state keeps a camera sweep from starting or ending the camouflage.
    if (sweeping)
        pressed = oldTrigger;
    const int32_t& charge = parent->SkillLevels()->charge;
    if (pressed && !oldTrigger && !isBeingUsed) {
        if (charge > 0) {
            turnOnProcess.Set();
            UseSuccessfully();
            // Distance is measured on a grid of 2 world units. Starting from the present cell
            // keeps earlier movement from being charged.
            oldPosition = Engine::VorluneVector2Extensions::ReturnFloor(parent->currentPosition / 2.0f);
            parent->invisibility->target = 1.0f;
            parent->invisibilityBypass->Finish();
            world->PlayVibration(Engine::VibrationCurves::lightBending, 1.0f);
        } else {
            UseUnsuccessfully();
            parent->lastSkillHadNoAmmo = true;
        }
    }
    if (isBeingUsed) {
        // A release has to wait for turnOnProcess, but an empty charge or a target changed
        // elsewhere ends the skill at once. The rest of this block still runs, so the last
        // movement is paid for.
        if (charge <= 0 || (!pressed && turnOnProcess.IsFinished()) || parent->invisibility->target != 1.0f)
            SwitchOff();
        const Vector2 p = Engine::VorluneVector2Extensions::ReturnFloor(parent->currentPosition / 2.0f);
        if (p != oldPosition) {
            if (!sweeping) {
                // A move from cell (50, 25) to (53, 29) has length 5 and costs 5; one diagonal
                // cell is 1.41 long and costs 1.
                UseCharge(static_cast<int32_t>(std::trunc((p - oldPosition).Length())));
                ChargeDepletionFeedback();
            }
            // Also updated during a sweep, so movement made then is not charged afterwards.
            oldPosition = p;
        }
        if (!parent->invisibilityBypass->IsFinished()) {
            // Runs on each call while the creature is revealed. A refused request empties the
            // charge instead of taking it below 0, and the next Update then switches the skill
            // off.
            if (RequestCharge(2))
                parent->SkillLevels()->charge -= 2;
            else
                parent->SkillLevels()->charge = 0;
            Engine::EngineMath::SimpleRand(proximityRandom);
            ChargeDepletionFeedback();
        }
    }
    oldTrigger = pressed;
}

void LightBendingSkill::SwitchOff()
{
    world->PlayVibration(Engine::VibrationCurves::lightBendingOff, 1.0f);
    StopUsing();
    parent->invisibility->target = 0.0f;
    parent->invisibilityBypass->Finish();
}

void LightBendingSkill::Reset()
{
    // An idle skill leaves the invisibility target and the bypass untouched.
    if (!isBeingUsed)
        return;
    parent->invisibility->target = 0.0f;
    parent->invisibilityBypass->Finish();
    StopUsing();
}

void LightBendingSkill::ChargeDepletionFeedback()
{
    Engine::EngineMath::SimpleRand(proximityRandom);
    // The same number decides whether a spark appears and which node gets it. As low values return
    // here, the rest fall in the upper half: with 20 nodes, 0x80000000 picks node 10 and
    // 0xC0000000 picks node 15.
    if (proximityRandom < 0x7FFFFFFFu)
        return;
    const double u = proximityRandom / 4294967296.0;
    const auto count = static_cast<int64_t>(parent->allNodes.size());
    const auto i = static_cast<int64_t>(u * static_cast<double>(count));
    // With no nodes i is 0 and count is 0, so this returns before the list is indexed.
    if (i < 0 || i >= count)
        return;
    // A random table index from 0 to 255: a unit value of 0.25 gives 64. The sine and cosine
    // entries then form the direction.
    const int index = static_cast<int>(NextUnit() * 256.0) & 255;
    const Vector2 cs(Engine::EngineMath::CosTable()[static_cast<std::size_t>(index)],
                     Engine::EngineMath::SinTable()[static_cast<std::size_t>(index)]);
    // The spark starts 8 units from the node's centre, along the same direction that is passed on
    // with it.
    world->DischargeParticle(parent->allNodes[static_cast<std::size_t>(i)]->center->Position() + cs * 8.0f, cs, 2.0f);
}

void LightBendingSkill::OnBodyCollision(Physics::Body&, Physics::Body& b)
{
    Engine::GameObject* o = b.userData;
    // Bodies without a game object are ignored, and with the target at 0 there is nothing to
    // reveal.
    if (!o || parent->invisibility->target == 0.0f)
        return;
    if (o->Is(Engine::Interface::CHARACTER))
        parent->invisibilityBypass->Set();
    if (o->Is(Engine::Interface::HAS_PASSENGERS) && o->get__HasPassengers_PassengerCount() > 0)
        parent->invisibilityBypass->Set();
}

float LightBendingSkill::AuraAlpha(float v)
{
    const float x = 1.8062f * v - 1.0f;
    return 1.0f - x * x;
}

void LightBendingSkill::Draw(Engine::Controller*, Graphics::BatchManager& batches)
{
    const float v = parent->invisibility->current;
    if (!(v > 0))
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::MIDGROUND_0));
    const float a = AuraAlpha(v);
    // At full camouflage a is about 0.35, so the channels are 89 and the sprite is drawn at 1.65
    // times its size; at a = 1 it has its own size. Equal channels fade colour and alpha together.
    const auto channel = static_cast<uint8_t>(static_cast<int32_t>(255.0f * a));
    const Framework::Color colour(channel, channel, channel, channel);
    const Vector2 size(aura->Width() * (2.0f - a), aura->Height() * (2.0f - a));
    for (MonsterNode* node : parent->allNodes)
        aura->Draw(node->center->Interpolate(batches.lerp), colour, size);
    batches.EndLayer();
}

} // namespace Zividuz::Gameplay::Objects
