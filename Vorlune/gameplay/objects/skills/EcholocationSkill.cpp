/*
 * Turns one button press into a roar, its delayed answers and their marks on the screen. Update
 * starts the sound and the timers on a fresh press; a second later it has VocalizeHivePlaces
 * gather answers into the parallel arrays responses and responseTypes, whose live length is
 * responsesCount. DrawUI reads those arrays and the same timers to draw first a jagged ring around
 * the creature, then the marks. tauntRoar carries the roar's variant from the press to the
 * gathering and doubles as the flag that answers are still due.
 */
#include "gameplay/objects/skills/EcholocationSkill.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundSource.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/PixelBatch.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Engine::EngineMath;
using Framework::Color;
using Framework::Vector2;

// The 2.2 s tracker spans the whole use: 1 s of roar plus 1 s of marks makes 2 s, so the marks
// fade out before the use ends. A shorter one would cut them off, as DrawUI draws nothing once the
// skill is no longer in use.
EcholocationSkill::EcholocationSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::ECHOLOCATION, false), tauntProgress(world.Clock(), 1.0f),
      responseProgress(world.Clock(), 1.0f), tauntCooldown(world.Clock(), 2.2f),
      seed(EngineMath::ValidateSeed(static_cast<uint32_t>(world.Random().InternalSample())))
{
    lockedSprite = &world.Sprites("Menu/skill_locked_upside_down");
    unlockedSprite = &world.Sprites("Menu/skill_echolocation");
    // Index 0 is the ordinary roar and index 1 the dark one; tauntRoar indexes this array and both
    // hive arrays.
    soundDescriptions = {world.FindSoundDescription("sounds/monster/taunt"),
                         world.FindSoundDescription("sounds/dark_biomass/db_roar")};
    Sounds::SoundDescription* muffled = world.FindSoundDescription("sounds/hive/taunt_muffled");
    Sounds::SoundDescription* clear = world.FindSoundDescription("sounds/hive/taunt");
    // The hive answers don't differ by roar, yet both entries are filled so that either value of
    // tauntRoar finds a sound.
    muffledHiveSoundDescriptions = {muffled, muffled};
    hiveSoundDescriptions = {clear, clear};
    hives.reserve(16);
}

void EcholocationSkill::Update(Engine::Controller*, bool pressed, bool)
{
    // Only the change from released to pressed counts, so a held button roars once, and a press
    // during a running roar is ignored.
    if (pressed && parent->SkillLevels()->GetSkillLevel(upgradeType) >= 1 && !oldTrigger && !isBeingUsed) {
        responsesCount = 0;
        // The class's high four bits pick the variant: 0x12 masks to 0x10 and gives 1, while 0x02
        // masks to 0 and gives 0.
        tauntRoar = (static_cast<uint32_t>(parent->ClassSkills().CurrentClass()) & 0xF0u) == 0x10u ? 1 : 0;
        if (parent->vocalInstance)
            parent->vocalInstance->PlaySoundAI(soundDescriptions[static_cast<std::size_t>(tauntRoar)], 1.0f,
                                               Sounds::AISoundType::SCARING_TAUNT);
        tauntProgress.Set();
        tauntCooldown.Set();
        UseSuccessfully();
    }
    if (isBeingUsed) {
        // VocalizeHivePlaces uses tauntRoar as an array index, so it may be set to -1 only after
        // that call; the -1 then stops a second gathering in the same use.
        if (tauntRoar != -1 && tauntProgress.IsFinished()) {
            VocalizeHivePlaces();
            responseProgress.Set();
            // The marks keep pointing from where the creature stood now, so they don't swing round
            // as it moves on.
            positionOnResponse = parent->currentPosition;
            tauntRoar = -1;
        }
        if (tauntCooldown.IsFinished())
            StopUsing();
    }
    oldTrigger = pressed;
}

void EcholocationSkill::VocalizeHivePlaces()
{
    // Without a chamber no answer is recorded, and responsesCount stays at the 0 set on the press.
    if (!world->HasCurrentChamber())
        return;
    const Engine::AABB chamber = world->ChamberBounds();
    const Engine::AABB search(chamber.minX - hearingMargin, chamber.minY - hearingMargin, chamber.maxX + hearingMargin,
                              chamber.maxY + hearingMargin);
    const auto roar = static_cast<std::size_t>(tauntRoar);
    hives.clear();
    world->RoarListeners(hives);
    for (HiveRoarListener* hive : hives) {
        const Engine::AABB box = hive->RoarChamberBox();
        // The comparisons include equality, so a box that merely touches the widened search area
        // still hears the roar.
        const bool overlaps = box.minX <= search.maxX && box.maxX >= search.minX && box.minY <= search.maxY &&
                              box.maxY >= search.minY;
        if (!overlaps)
            continue;
        // Roar is called on a place even when the arrays are full; the cap limits only which
        // answers get a mark.
        const EcholocationResponse t = hive->Roar(muffledHiveSoundDescriptions[roar], hiveSoundDescriptions[roar]);
        if (t != EcholocationResponse::NONE && responsesCount < maxResponses) {
            responseTypes[static_cast<std::size_t>(responsesCount)] = t;
            responses[static_cast<std::size_t>(responsesCount)] = hive->RoarPosition();
            ++responsesCount;
        }
    }
    // From level 2 corpses answer too. They are looked up in the chamber itself, without the
    // hearing margin, and share the arrays and the cap with the hives.
    if (parent->SkillLevels()->GetSkillLevel(upgradeType) >= 2)
        world->GetCorpsesInAABB(chamber, responses.data(), responseTypes.data(), responsesCount, maxResponses);
}

void EcholocationSkill::Reset()
{
    // tauntRoar may stay set here. That does no harm, because Update looks at it only during a use
    // and the next press overwrites it.
    if (!isBeingUsed)
        return;
    tauntCooldown.Reset();
    StopUsing();
}

void EcholocationSkill::Draw(Engine::Controller*, Graphics::BatchManager&) {}

// Gives a value from 0 up to but not including 1 by dividing the 32-bit seed by 2^32. The drawing
// jitter has its own seed, so frames drawn take nothing from the world's random source.
double EcholocationSkill::NextUnit()
{
    EngineMath::SimpleRand(seed);
    return seed / 4294967296.0;
}

Color EcholocationSkill::ResponseColor(EcholocationResponse type, float q)
{
    // Opacity holds at 0.6 until q reaches 0.4, then falls evenly to 0. At q = 0.5, a is 0.5, so
    // hive marks get alpha 127 and corpse marks 63.
    const float a = std::min(0.6f, 1.0f - q);
    const auto A = static_cast<uint8_t>(static_cast<int32_t>(255.0f * a));
    const auto B = static_cast<uint8_t>(static_cast<int32_t>(127.5f * a));
    switch (type) {
    case EcholocationResponse::HIVE_PLACE: return Color(153, 63, 127, A);
    case EcholocationResponse::CORRUPTED_HIVE_PLACE: return Color(255, 127, 51, A);
    case EcholocationResponse::CORPSE: return Color(255, 51, 51, B);
    default: return Color::White();
    }
}

void EcholocationSkill::DrawUI(Engine::Controller*, Graphics::BatchManager& batches)
{
    if (!isBeingUsed)
        return;
    batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::UI_0));
    const Vector2 cam = world->CameraDisplayPosition();
    if (!tauntProgress.IsFinished()) {
        const float p = tauntProgress.Progress();
        // The base radius grows from 32 to 48 pixels over the roar. The fade scales all four
        // channels: at p = 0.5 the colour is (127, 102, 76, 127).
        const float r = 16.0f * (2.0f + p);
        const float m = std::min(0.6f, 1.0f - p);
        const Color colour(static_cast<uint8_t>(255 * m), static_cast<uint8_t>(204 * m), static_cast<uint8_t>(153 * m),
                           static_cast<uint8_t>(255 * m));
        DrawTaunt(batches, parent->Position(batches.lerp), cam, r, colour, p);
    }
    if (!responseProgress.IsFinished()) {
        const float q = responseProgress.Progress();
        for (int32_t i = 0; i < responsesCount; ++i)
            DrawResponse(batches, responses[static_cast<std::size_t>(i)], cam, positionOnResponse,
                         ResponseColor(responseTypes[static_cast<std::size_t>(i)], q), q);
    }
    batches.EndLayer();
}

void EcholocationSkill::DrawTaunt(Graphics::BatchManager& batches, Vector2 position, Vector2 cam, float radius,
                                  Color color, float p)
{
    const Vector2 offset = position - cam;
    Vector2 previous = Vector2(static_cast<float>((0.8 + 0.2 * NextUnit()) * radius), 0.0f) + offset;
    for (int32_t k = 1; k <= 64; ++k) {
        // With p = 0.5 the radius passed in is 40, so points land between 20 + 16 = 36 and 40 + 16
        // = 56 pixels from the centre.
        const float r = static_cast<float>((0.5 + 0.5 * NextUnit()) * radius + 32.0 * p);
        // Steps of 4 through 256 table entries make one turn in 64 segments; the mask wraps the
        // last step, 256, to entry 0.
        const auto index = static_cast<std::size_t>((4 * k) & 255);
        const Vector2 point = Vector2(r * EngineMath::CosTable()[index], r * EngineMath::SinTable()[index]) + offset;
        batches.Pixels().PutLine(previous, point, color);
        previous = point;
    }
}

Vector2 EcholocationSkill::ResponseAnchor(Vector2 answer, Vector2 cam, Vector2 standing, float width, float height)
{
    const Vector2 t = answer - cam, s = standing - cam;
    const Vector2 d = Engine::VorluneVector2Extensions::SafeNormalize(answer - standing);
    Vector2 entry, normal;
    // Follows the line from the answer to the creature to where it meets the screen. On an 800 by
    // 600 screen, with the creature at (400, 300) and the answer at (1200, 300), it enters at
    // (800, 300) and the anchor is (704, 300).
    if (EngineMath::SegmentRectIntersection(Engine::Segment(t, s), 0, 0, width, height, false, entry, normal))
        return entry - d * 96.0f;
    return t - d * 96.0f;
}

void EcholocationSkill::DrawResponse(Graphics::BatchManager& batches, Vector2 answer, Vector2 cam, Vector2 standing,
                                     Color color, float q)
{
    const auto w = static_cast<float>(world->InterfaceWidth()), h = static_cast<float>(world->PixelHeight());
    const Vector2 d = Engine::VorluneVector2Extensions::SafeNormalize(answer - standing);
    const Vector2 n(-d.Y, d.X);
    const Vector2 anchor = ResponseAnchor(answer, cam, standing, w, h);
    // As q runs from 0 to 1 the mark widens from 32 to 64 pixels on either side, while its forward
    // offset shrinks to nothing, so it slides back to the anchor.
    const float c = 4.0f + 4.0f * q, f = 1.0f - q;
    Vector2 previous;
    for (int32_t i = -8; i <= 8; ++i) {
        const auto j = static_cast<float>(16.0 * NextUnit() - 8.0);
        const float spread = 0.1f * static_cast<float>(i);
        // The squared term bends the line into a shallow bow: at q = 0 the middle lies 64 pixels
        // ahead of the anchor and the ends about 74, before up to 8 pixels of jitter.
        const Vector2 point = anchor + n * (static_cast<float>(i) * c) + d * (j + 16.0f * f * (spread * spread + 4.0f));
        // The first point has no predecessor, so it only sets previous; 17 points give 16
        // segments.
        if (i >= -7)
            batches.Pixels().PutLine(previous, point, color);
        previous = point;
    }
}

} // namespace Zividuz::Gameplay::Objects
