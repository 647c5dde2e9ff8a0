// The creature's drawing: the order of its layers, the camouflage fade, its mouths, the cocoon
// of a dead creature and the class change feedback.
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/math/Vector2Extensions.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Graphics::BatchManager;

namespace {
// Floor for the body's alpha in Draw, so a fully camouflaged creature stays faintly visible.
// DrawBody applies the same floor to the tentacles as 60/255.
constexpr uint8_t minCamouflageAlpha = 60;
constexpr float classChangeFlashShare = 0.2f;

// The clamp comes before the cast because converting a float outside 0 to 255 to uint8_t is
// undefined. Fractions are cut off, so 191.25 becomes 191.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }
} // namespace

void Zividuz::Draw(BatchManager& batches, Color color)
{
    cameraOffset->ProcessAsymptotic();
    invisibility->ProcessLinear();
    const float v = invisibility->current;
    // The body fades with the square of the invisibility, slowly at first and faster near the end.
    // At v = 0.5, k is 0.75 and an alpha of 255 becomes 191; at v = 1 the colour is black with
    // alpha 60.
    if (v > 0) {
        const float k = 1 - v * v;
        color = Color(Channel(color.R * k), Channel(color.G * k), Channel(color.B * k),
                      std::max(minCamouflageAlpha, Channel(color.A * k)));
    }
    const float frameSeconds = static_cast<float>(batches.deltaTime.TotalSeconds());
    // Moves a share of the remaining gap that depends on frame time, about 8% at 60 frames per
    // second. The cap at 1 stops a frame longer than 0.2 seconds from overshooting the target.
    followVelocitySmoothed += (followVelocity - followVelocitySmoothed) * std::min(1.0f, frameSeconds * 5.0f);
    if (isDead)
        DrawCocoon(batches, color);
    else
        DrawBody(batches, color);
    if (PuzzleItem* item = heldPuzzleItem.Value())
        item->DrawInMonster(batches, *this);
}

// Each layer runs over all nodes before the next begins, so one node's connections or tentacles
// are not issued after a neighbour's body. Connections stop at half squeeze, bodies and mouths at
// full squeeze.
void Zividuz::DrawBody(BatchManager& batches, Color color)
{
    const float squeeze = squeezing->current;
    for (MonsterNode* node : allNodes)
        node->DrawAdhesive(batches);
    if (squeeze < 0.5f)
        for (MonsterNode* node : allNodes)
            node->DrawConnections(batches, color);
    TentacleFrames tentacleFrames;
    for (MonsterNode* node : allNodes)
        node->DrawMovementTentaclesBackground(batches, color, tentacleFrames);
    if (squeeze < 1) {
        // Tentacles fade in a straight line with invisibility, unlike the body colour passed in.
        // Their alpha comes from v alone, not from the decoration colour.
        const float v = 1 - invisibility->current;
        const Color c = classDecorationTentacleColor;
        const Color tentacleColor(Channel(c.R * v), Channel(c.G * v), Channel(c.B * v),
                                  Channel(std::max(60.0f / 255.0f, v) * 255.0f));
        for (MonsterNode* node : allNodes)
            node->DrawTentacles(batches, tentacleColor);
        for (MonsterNode* node : allNodes)
            node->DrawBody(batches, color);
        mouthsOpeness->ProcessLinear();
        // Mouths are drawn, and their target updated, only while the creature is less than half
        // invisible. The openness itself still moves toward its last target outside this branch.
        if (v > 0.5f) {
            const GrabSkill* grab = classSkills->GetGrabSkill();
            const MonsterSkill* offensive =
                classSkills->CurrentSkillProfile() ? classSkills->CurrentSkillProfile()->Offensive() : nullptr;
            const bool holding = grab && grab->usedObjectsSlots > 0 && !grab->feedingHeadShake;
            mouthsOpeness->target =
                holding || (offensive && offensive->IsBeingUsed()) || !hurtCooldown->IsFinished() ? 1.0f : 0.0f;
            const bool edible = grab && grab->IsBodyEdible;
            const MonsterNode* eating = edible ? grab->eatingNode.Value() : nullptr;
            // Every third node from index 2 carries a mouth: 2, 5, 8 and so on. A body of fewer
            // than three nodes has none.
            for (size_t i = 2; i < allNodes.size(); i += 3) {
                if (allNodes[i] == eating)
                    continue;
                // Mouths further down the list reach full opening sooner. With openness 0.25, node
                // 2 gets 0.5 * 0.2 + 0.2 = 0.3 and node 5 gets 0.875 * 0.2 + 0.2 = 0.375; the cap
                // at 1 limits the result to 0.4.
                const float opening =
                    std::min(1.0f, (static_cast<float>(i) * 0.5f + 1) * mouthsOpeness->current) * 0.2f + 0.2f;
                allNodes[i]->DrawMouth(batches, color, opening, edible);
            }
        }
    }
    classSkills->DrawBowels(batches);
    classSkills->Draw(controller, batches);
}

void Zividuz::DrawCocoon(BatchManager& batches, Color color)
{
    const float grow = static_cast<float>(cocoonCounter) / static_cast<float>(maxCocoonCounter);
    for (MonsterNode* node : allNodes)
        node->DrawConnections(batches, color);
    for (MonsterNode* node : allNodes)
        node->DrawCocoonBody(batches, color, grow);
}

void Zividuz::DrawAdditive(BatchManager& batches)
{
    for (MonsterNode* node : allNodes)
        node->DrawAdditive(batches);
    // The empty check also protects the clamp below, whose upper bound would be -1 with no nodes.
    if (classChangeCooldown->IsFinished() || allNodes.empty())
        return;
    const float p = classChangeCooldown->Progress();
    const int n = NodeCount();
    // The feedback walks along the node list as the cooldown runs: with 10 nodes, progress 0.35
    // picks node 3. At progress 1 the floor gives n, which the clamp brings back to the last node.
    const int k = std::clamp(static_cast<int>(std::floor(p * static_cast<float>(n))), 0, n - 1);
    const Color colour = MonsterClassSkills::GetMonsterClassColor(displayedClass);
    if (p < classChangeFlashShare && classChangeSprite && classChangeSprite->Count() > 0) {
        // Multiplying by this unit vector as a complex number turns dir by about 14 degrees per
        // node without changing its length, so neighbours in the list show the flash sprite at
        // different angles.
        const Vector2 step = Vector2::Normalize(Vector2(4, 1));
        Vector2 dir(1, 0);
        for (MonsterNode* node : allNodes) {
            (*classChangeSprite)[0].DrawRotated(node->center->Interpolate(batches.lerp), dir, colour);
            dir = Engine::Vector2Extensions::ComplexMul(step, dir);
        }
    }
    allNodes[static_cast<size_t>(k)]->DrawClassChangeFeedback(batches, colour);
}

} // namespace Zividuz::Gameplay::Objects
