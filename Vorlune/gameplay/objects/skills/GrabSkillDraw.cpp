// The grab's look: the tendril's wavy strands to every held body, the jaws at the eating node,
// the recoil after a hurt and the bowel ropes. The head and jaw positions and the moving scales
// advance here, once per drawn frame; the game step only sets their targets.
#include "gameplay/objects/skills/GrabSkill.h"

#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/Body.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;
using Graphics::BatchManager;

namespace {

Vector2 SafeNormalize(Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

// A vector already within the limit comes back unchanged, and that covers the zero vector too, so
// the division only runs on a non-zero length. For example, a 90 unit vector capped at 64 is
// multiplied by 64/90.
Vector2 Shorten(Vector2 v, float length)
{
    const float l = v.Length();
    return l > length ? v * (length / l) : v;
}

// u turned by the angle vector r (complex product).
Vector2 Turn(Vector2 u, Vector2 r) { return Vector2(u.X * r.X - u.Y * r.Y, u.X * r.Y + u.Y * r.X); }

// Here a is a slope, not radians: the result points along (1, a), so 0.8 gives about 38.7 degrees.
// The turn stays below 90 degrees however large a gets.
Vector2 Angle(float a) { return SafeNormalize(Vector2(1, a)); }

// The clamp has to come before the cast, because converting an out-of-range float to an 8-bit
// integer is undefined.
uint8_t Channel(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f)); }

// One of the tendril's three overlaid waves. phase, frequency and amplitude go straight to the
// connection drawing, while end scales the 8 unit overshoot past the held body: 0.7 ends the
// strand 5.6 units beyond it, 1.0 ends it 8 units beyond.
struct Strand {
    bool bright;
    float phase, frequency, amplitude, end;
};
constexpr Strand strands[3] = {{true, 0.0f, 10.0f, 6.0f, 0.7f}, {false, 0.43f, 15.0f, 4.0f, 0.9f},
                               {true, 1.3f, 5.0f, 6.0f, 1.0f}};

} // namespace

// Invisibility darkens the grey all the way to black, but alpha stops falling at about 180. With v
// = 211 and invisibility 0.5, f is 0.5, the grey is 105 and the alpha about 180.
Color GrabSkill::GetColor(int v) const
{
    const float f = 1.0f - parent->invisibility->current;
    const uint8_t grey = Channel(std::trunc(static_cast<float>(v) * f));
    return Color(grey, grey, grey, Channel(255.0f * std::max(180.0f / 255.0f, f)));
}

void GrabSkill::Draw(Engine::Controller*, BatchManager& batch)
{
    // This runs before the early return, so it keeps easing even when there is no eating node, or
    // the creature is dead or squeezing. Everything below freezes in those cases.
    unobscuredTarget.ProcessAsymptotic();
    MonsterNode* node = eatingNode.Value();
    if (!node || parent->isDead || parent->squeezing->current != 0)
        return;
    const Vector2 nodePosition = node->center->Interpolate(batch.lerp);
    // During the recoil the head is placed directly on the line from the hurting object (progress
    // 0) to the node (progress 1). If that object is gone, its last stored position is used. The
    // scales are forced to 1 to draw all strands at full length, and the return skips the jaws and
    // all the easing below.
    if (!hurtFeedback.IsFinished()) {
        if (Engine::GameObject* hurting = hurtingObject.Value())
            hurtingPosition = hurting->_Followable_Position(batch.lerp);
        const Vector2 head = hurtingPosition + (nodePosition - hurtingPosition) * hurtFeedback.Progress();
        realHeadPosition = targetHeadPosition = head;
        tentacleScale.current = tentacleScale2.current = tentacleScale3.current = 1;
        DrawTentacle(batch);
        return;
    }
    Vector2 jawTarget = realHeadPosition;
    // A hidden tendril draws its head back to the node. During puking this is skipped, because
    // Vomit sets the head target itself.
    if (!isTendrilVisible && pukingTimeout.IsFinished())
        targetHeadPosition = nodePosition;
    // The test on the target lets a tendril that has just been told to come out start drawing
    // while its scale is still near zero. When the tendril is drawn, the jaws follow the returned
    // strand tip instead of the head.
    if ((pukingTimeout.IsFinished() && tentacleScale3.current > 0.1f) || tentacleScale3.target == 1)
        jawTarget = DrawTentacle(batch);
    if (jawsScale.current > 0.1f || jawsScale.target == 1)
        DrawBite(batch);
    // While feeding, dt is 1, so each factor below reaches its cap of 1 and the head and jaws snap
    // to their targets within the frame. Otherwise, at 60 frames per second, the head covers about
    // 17% of the remaining way per frame, the first jaw position 12% and the second 6%. The cap
    // stops a long frame from overshooting, and the slower second position makes the jaws fan out
    // when the aim turns.
    const float dt = feedingHeadShake ? 1.0f : static_cast<float>(batch.deltaTime.TotalSeconds());
    realHeadPosition += (targetHeadPosition - realHeadPosition) * std::min(1.0f, 10.0f * dt);
    realJawsPosition1 += (jawTarget - realJawsPosition1) * std::min(1.0f, 7.0f * dt);
    realJawsPosition2 += (jawTarget - realJawsPosition2) * std::min(1.0f, 3.7f * dt);
    jawsScale.ProcessLinear();
    eatingJawsScale.ProcessLinear();
    closeness.ProcessLinear();
    tentacleScale.ProcessLinear();
    // Coming out, the three strands advance on their own scales. Going in, the second and third
    // copy the first, so all of them shrink together.
    if (tentacleScale.target != 0) {
        tentacleScale2.ProcessLinear();
        tentacleScale3.ProcessLinear();
    } else {
        tentacleScale2.current = tentacleScale3.current = tentacleScale.current;
    }
    eatenBodyScale.ProcessLinear();
    if (world->IsDebugTentacleRange())
        DrawDebugRange(batch);
}

// Returns the mean tip of the first strand over all targets. Besides drawing, it rewrites
// targetHeadPosition, and realHeadPosition when bodies are held, so it has to run before Draw
// eases the head.
Vector2 GrabSkill::DrawTentacle(BatchManager& batch)
{
    const Color bright = GetColor(255), dark = GetColor(211);
    const MonsterNode* node = eatingNode.Value();
    const Vector2 nodePosition = node ? node->center->Interpolate(batch.lerp) : parent->currentPosition;
    const Vector2 root = isBendingAroundCorner ? bendPoint : nodePosition;
    const Vector2 aimAt = aim.oldWorldPosition + (aim.worldPosition - aim.oldWorldPosition) * batch.lerp;
    const Vector2 dirAim = SafeNormalize(aimAt - root);
    const float aimDist = (aimAt - root).Length();
    // The head target is blended between the last two game steps and kept no farther from the root
    // than the aim point.
    if (isTendrilVisible)
        targetHeadPosition = root + Shorten((oldTarget + (target - oldTarget) * batch.lerp) - root, aimDist);
    tmpTargets.clear();
    for (int i = 0; i < usedObjectsSlots; ++i)
        if (const Body* b = eatenObjects[i]->GetBody())
            tmpTargets.push_back(b->center->Interpolate(batch.lerp));
    const float grabbed = grabTime.Progress();
    // With no held body the strands reach for the head itself. This also keeps the list non-empty,
    // so the division by its size at the end is valid.
    if (tmpTargets.empty()) {
        tmpTargets.push_back(realHeadPosition);
    } else {
        Vector2 mean;
        for (Vector2 p : tmpTargets)
            mean += p;
        mean = mean / static_cast<float>(tmpTargets.size());
        // As the grab timer runs from 0 to 1, the head slides from the grab target to the centre
        // of the held bodies.
        realHeadPosition = target + (mean - target) * grabbed;
        // The head target lies along the aim at the same distance as the held bodies, then leads
        // them by three times the gap, up to 64 units. A gap of 10 adds 30; a gap of 30 would add
        // 90 and is cut to 64.
        targetHeadPosition = root + dirAim * (realHeadPosition - root).Length();
        targetHeadPosition += Shorten((targetHeadPosition - realHeadPosition) * 3.0f, 64.0f);
    }
    const float progress[3] = {tentacleScale.current, tentacleScale2.current, tentacleScale3.current};
    // Around a corner, a tipless section first joins the node to the bend point with the same
    // phases and progress. The strands below then start from the bend point.
    if (isBendingAroundCorner && tentacleNoTipSprites)
        for (int s = 0; s < 3; ++s)
            MonsterNode::DrawLerpConnectionBody(*tentacleNoTipSprites, nodePosition, bendPoint, bendPoint, batch,
                                                strands[s].bright ? bright : dark, strands[s].phase,
                                                strands[s].frequency, strands[s].amplitude, progress[s]);
    Vector2 tipSum, midSum;
    for (Vector2 p : tmpTargets) {
        const Vector2 q = target + (p - target) * grabbed;
        // The middle control point leans from the body towards the head target. An aim distance of
        // 5 puts it halfway, and from 10 units on it coincides with the head target, so a very
        // short aim does not bend the strands.
        const Vector2 mid = q + (targetHeadPosition - q) * std::clamp(aimDist * 0.1f, 0.0f, 1.0f);
        const Vector2 o = SafeNormalize(q - root) * 8.0f;
        for (int s = 0; s < 3; ++s) {
            const Vector2 tip = MonsterNode::DrawLerpConnectionBody(
                *tentacleSprites, root, mid + o, q + o * strands[s].end, batch, strands[s].bright ? bright : dark,
                strands[s].phase, strands[s].frequency, strands[s].amplitude, progress[s]);
            if (s == 0)
                tipSum += tip;
        }
        midSum += mid;
    }
    const float m = static_cast<float>(tmpTargets.size());
    const Vector2 tip = tipSum / m;
    // From an aim distance of 10 up this leaves the head target where it was, as each mid equals
    // it; closer in, it pulls the target back towards the bodies.
    targetHeadPosition = midSum / m;
    // At full scale the light flickers between 0.5 and 0.9. As the tendril shrinks, the sine can
    // go below zero, which the max cuts off.
    baitLightIntensity =
        std::max(0.0f, 0.2f * static_cast<float>(std::sin(30.0 * world->Clock().Time())) + 0.7f * tentacleScale.current);
    baitLightPosition = tip;
    if (PlayerManager* manager = parent->Manager(); manager && manager->baitLight)
        if (Scene::Lighting* lighting = world->Lighting()) {
            Scene::Lighting::Light& light = *manager->baitLight;
            light.SetPosition(tip);
            light.color = baitColor;
            light.intensity = baitLightIntensity;
            lighting->DrawLight(light);
        }
    return tip;
}

void GrabSkill::DrawBite(BatchManager& batch)
{
    const MonsterNode* node = eatingNode.Value();
    if (!node)
        return;
    batch.Layers().BeginLayer(Graphics::BatchLayer::FOREGROUND_1);
    const double T = batch.time;
    const Vector2 P = node->center->Interpolate(batch.lerp);
    // The two directions come from jaw positions that lag by different amounts, so they part while
    // the aim moves and merge once it rests.
    const Vector2 u1 = SafeNormalize(realJawsPosition1 - P), u2 = SafeNormalize(realJawsPosition2 - P);
    const float s = jawsScale.current * eatingJawsScale.current;
    // o is the opening and k the wobble strength, which closing reduces. o2 opens the inner jaws
    // only in the upper half of the range: at closeness 0.25, o is 0.75 and o2 is 0.5; from 0.5
    // on, o2 is 0.
    const float c = closeness.current, o = 1 - c, k = 1 - 0.9f * c, o2 = 2 * std::max(0.0f, o - 0.5f);
    const float sA = (1 + 0.1f * static_cast<float>(std::cos(11.3 * T))) * s;
    const float sB = (1 + 0.1f * static_cast<float>(std::cos(15.3 * T))) * s;
    // Nearly closed jaws become one animated quad, 64 by 46 at scale 1, with 16 units behind the
    // node centre and 48 ahead. Its frame changes every second physics frame.
    if (c >= 0.95f) {
        const Vector2 b = SafeNormalize(u1 + u2), n(-b.Y, b.X);
        const float L = 64 * s, H = 46 * s;
        const Vector2 q0 = P - b * (L / 4), q1 = P + b * (3 * L / 4);
        // The corner wobble depends on the facing, not on time. The different constants make the
        // corners shift separately by up to 4 units as the mouth turns.
        const auto wobble = [&](float h) { return n * (4.0f * Engine::EngineMath::QuickCos(static_cast<double>(h))); };
        const Vector2 c0 = q0 - n * (H / 2) + wobble(0.451f * b.X + 0.13127f * b.Y);
        const Vector2 c1 = q1 - n * (H / 2) + wobble(7.12335f + 0.38843f * b.X + 0.1173f * b.Y);
        const Vector2 c2 = q1 + n * (H / 2) + wobble(2.94f + 0.1456f * b.X + 0.3365f * b.Y);
        const Vector2 c3 = q0 + n * (H / 2) + wobble(0.10232f + 0.243f * b.X + 0.973f * b.Y);
        (*monsterJawBite)[world->PhysicsWorld().PhysicsFrame() / 2].DrawQuad(c0, c1, c2, c3, Color::White());
    } else {
        const Color colour = GetColor(255);
        const auto wob = [&](float r, double fx, double fy) {
            return Vector2(static_cast<float>(std::cos(fx * T)), static_cast<float>(std::sin(fy * T))) * (r * k);
        };
        const Vector2 w1 = wob(2.2f, 3, 7.1), w2 = wob(4, 10.1, 8.4), w3 = wob(3, 9.3, 9.1), w4 = wob(1.4f, 11.3, 6.7);
        const float a1 = 0.8f * o * (1 + 0.151f * static_cast<float>(std::sin(27.73 * T)));
        const float a2 = 0.6f * (o2 + 0.14f * static_cast<float>(std::sin(21.73 * T)));
        const float a3 = 0.5f * (o2 + 0.12f * static_cast<float>(std::sin(31.73 * T)));
        // The inner pairs subtract a fixed amount from their scale. Clamping at zero makes them
        // vanish early as the jaws shrink instead of going negative, which at a scale of 0.3 would
        // happen to both.
        const auto z = [](float v) { return std::max(0.0f, v); };
        monsterJawLower->DrawRotated(P + w3, Turn(u1, Angle(a1)), colour, sA, sB);
        monsterJawUpper->DrawRotated(P + w4, Turn(u2, Angle(-a1)), colour, sB, sA);
        monsterJawLower->DrawRotated(P + w1, Turn(u2, Angle(a2)), colour, z(sA - 0.4f), z(sB - 0.4f));
        monsterJawUpper->DrawRotated(P + w2, Turn(u1, Angle(-a2)), colour, z(sB - 0.4f), z(sA - 0.4f));
        monsterJawLower->DrawRotated(P + w1, Turn(u1, Angle(a3)), colour, z(0.6f * sA - 0.2f), z(0.6f * sB - 0.2f));
        monsterJawUpper->DrawRotated(P + w2, Turn(u2, Angle(-a3)), colour, z(0.6f * sB - 0.2f), z(0.6f * sA - 0.2f));
    }
    batch.Layers().EndLayer();
}

void GrabSkill::DrawBowels(BatchManager& batch)
{
    // The count is the divisor of the frame index below, so an empty sprite set must leave here.
    const int count = bowelSprites->Count();
    if (count <= 0)
        return;
    for (int i = 0; i < maxBowels; ++i) {
        const MonsterNode* node = bowelAttachements[i].Value();
        if (!bowelActive[i] || !bowels[i] || !node)
            continue;
        // The rope's A end is pinned to the node's interpolated position, so it stays on the drawn
        // body between physics steps.
        bowels[i]->FixA(node->center->Interpolate(batch.lerp));
        // Fifteen frames per second, with each slot four frames ahead of the one before so the
        // ropes do not animate in unison. Slot 2 at time 1.0 gives 23, which is frame 3 of a
        // ten-frame set.
        const auto frame = static_cast<int64_t>(std::floor(batch.time * 15.0 + 4.0 * i)) % count;
        bowels[i]->Draw(batch, (*bowelSprites)[static_cast<int32_t>(frame)]);
    }
}

void GrabSkill::DrawDebugRange(BatchManager& batch)
{
    const Color red(255, 0, 0);
    const Vector2 lo = probeTarget - Vector2(20, 20), hi = probeTarget + Vector2(20, 20);
    batch.Pixels().PutRect(lo.X, lo.Y, hi.X - lo.X, hi.Y - lo.Y, red);
    const Physics::ICollisionLayer* layer = world->PhysicsWorld().ActiveLayer();
    if (!layer || layer->BucketsW() <= 0 || layer->BucketsH() <= 0)
        return;
    const int cols = layer->BucketsW(), rows = layer->BucketsH();
    // Positions outside the grid are clamped to the border buckets. For a probe at X = 100, the
    // box spans 80 to 120, touching buckets 2 and 3, so the second rectangle starts at 64 and is
    // 64 wide.
    const auto bucket = [](float v, int count) {
        return std::clamp(static_cast<int>(std::floor(v / 32.0f)), 0, count - 1);
    };
    const int x0 = bucket(lo.X, cols), x1 = bucket(hi.X, cols), y0 = bucket(lo.Y, rows), y1 = bucket(hi.Y, rows);
    batch.Pixels().PutRect(static_cast<float>(x0 * 32), static_cast<float>(y0 * 32), static_cast<float>((x1 - x0 + 1) * 32),
                           static_cast<float>((y1 - y0 + 1) * 32), red);
}

} // namespace Zividuz::Gameplay::Objects
