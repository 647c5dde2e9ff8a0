/*
 * Switches the creature's armour on at a fresh press with charge left and draws its plates while
 * it is on. Update compares the button with oldTrigger to find the press, and calls SwitchOff when
 * the charge, the button or the armour flag ends the skill. Draw turns the time since lastUsed and
 * the remaining charge into one frame through ArmorFrame and uses it for all nodes.
 */
#include "gameplay/objects/skills/KeratosisSkill.h"

#include "engine/input/VibrationCurves.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

KeratosisSkill::KeratosisSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::KERATOSIS, true),
      keratosisArmor(&world.Sprites("Monsters/keratosis_armor")), turnOnProcess(world.Clock(), 0.5f)
{
    skillOnSound = world.FindSoundDescription("sounds/skills/keratosis_on");
    skillOffSound = world.FindSoundDescription("sounds/skills/keratosis_off");
    unlockedSprite = &world.Sprites("Menu/skill_keratosis");
}

void KeratosisSkill::Update(Engine::Controller*, bool pressed, bool)
{
    if (parent->SkillLevels()->GetSkillLevel(upgradeType) == 0) {
        if (isBeingUsed)
            StopUsing();
        return;
    }
    // During a camera sweep the last button state is repeated, so the sweep causes neither a press
    // nor a release.
    if (IsCameraSweep())
        pressed = oldTrigger;
    // A reference, so the switch-off test below reads the charge as it stands by then.
    const int32_t& charge = parent->SkillLevels()->charge;
    if (pressed && !oldTrigger && !isBeingUsed) {
        if (charge > 0) {
            parent->isArmored = true;
            world->PlayVibration(Engine::VibrationCurves::keratosis, 1.0f);
            turnOnProcess.Set();
            UseSuccessfully();
        } else {
            UseUnsuccessfully();
            parent->lastSkillHadNoAmmo = true;
        }
    }
    // A release counts only once turnOnProcess has finished, so a short tap still gives armour for
    // that time. Empty charge or an armour flag cleared elsewhere ends it at once.
    if (isBeingUsed && (charge <= 0 || (!pressed && turnOnProcess.IsFinished()) || !parent->isArmored))
        SwitchOff();
    oldTrigger = pressed;
}

void KeratosisSkill::SwitchOff()
{
    parent->isArmored = false;
    world->PlayVibration(Engine::VibrationCurves::keratosisOff, 1.0f);
    for (MonsterNode* node : parent->allNodes)
        world->SpawnRubble(node->center->Position(), 6, Framework::Vector2(), 5.0f, Framework::Color(255, 204, 204, 255));
    StopUsing();
}

void KeratosisSkill::Reset()
{
    // An idle skill leaves isArmored as it is.
    if (!isBeingUsed)
        return;
    parent->isArmored = false;
    StopUsing();
}

// With charge 201 and 5 frames, f is 1.25 after half a second (frame 1) and 2.5 from one second on
// (frame 2).
int32_t KeratosisSkill::ArmorFrame(double secondsOn, int32_t charge, int32_t frameCount)
{
    const double t = std::min(1.0, secondsOn);
    const double f = t * (3.0 * (static_cast<double>(charge) - 1.0) * static_cast<double>(0.004166667f));
    const double truncated = std::trunc(f);
    // Clamping before the cast keeps the conversion in range; charge 0 makes f slightly negative
    // and gives frame 0.
    return static_cast<int32_t>(std::clamp(truncated, 0.0, static_cast<double>(std::max(0, frameCount - 1))));
}

void KeratosisSkill::Draw(Engine::Controller*, Graphics::BatchManager& batches)
{
    if (!isBeingUsed)
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::MIDGROUND_0));
    const int32_t count = keratosisArmor->Count();
    // The charge is read anew for each draw, so the frame falls back as the charge drains.
    const int32_t frame = ArmorFrame(batches.time - lastUsed, parent->SkillLevels()->charge, count);
    const Graphics::Sprite& sprite = (*keratosisArmor)[frame];
    for (MonsterNode* node : parent->allNodes)
        sprite.DrawRotated(node->center->Interpolate(batches.lerp), node->ConnectionNormal(), Framework::Color::White());
    batches.EndLayer();
}

} // namespace Zividuz::Gameplay::Objects
