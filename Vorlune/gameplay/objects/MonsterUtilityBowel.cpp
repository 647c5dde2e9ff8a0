#include "gameplay/objects/MonsterUtilityBowel.h"

#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/IMonsterWorld.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteCollection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

MonsterUtilityBowel::MonsterUtilityBowel(IMonsterWorld& game, Graphics::SpriteCollection& sprites)
    : bowelTexture(&sprites), game(&game)
{
    points.reserve(pointCapacity);
    retraction.emplace(game.Clock(), 1.0f, 1.0f);
    retraction->target = 0.0f;
}

Framework::Vector2 MonsterUtilityBowel::FollowPoint() const
{
    if (animation != Animation::RETRACTING || points.empty())
        return CurrentPoint();
    const int32_t count = static_cast<int32_t>(points.size());
    const int32_t index = static_cast<int32_t>(static_cast<float>(count) * retraction->current);
    return points[static_cast<size_t>(std::min(count - 1, index))];
}

void MonsterUtilityBowel::Update(Vector2 start, Vector2 target, bool removeLoops)
{
    // Rewind: v stays the removed segment's vector after the first removal, so a rope folded
    // back on itself unwinds too.
    Vector2 v = target - CurrentPoint();
    float best = std::numeric_limits<float>::infinity();
    for (;;) {
        const float d = v.LengthSquared();
        const Vector2 s = CurrentPoint() - PreviousPoint();
        if (d > best || Vector2::Dot(v, s) > 0.0f)
            break;
        best = d;
        if (points.empty())
            break;
        points.pop_back();
        v = s;
    }

    v = target - CurrentPoint();
    for (float length = v.Length(); length > segmentLength; length = v.Length()) {
        points.push_back(CurrentPoint() + v * (segmentLength / length));
        v = target - CurrentPoint();
    }

    if (removeLoops && points.size() >= 2) {
        const Vector2 u = Engine::VorluneVector2Extensions::SafeNormalize(CurrentPoint() - target);
        const Engine::Segment open(target - u, CurrentPoint() + u);
        const int32_t n = static_cast<int32_t>(points.size());
        int32_t cut = -1;
        Vector2 hit;
        for (int32_t i = n - 2; i >= 1; --i) {
            const Engine::Segment s(points[static_cast<size_t>(i)] - u, points[static_cast<size_t>(i - 1)] + u);
            if (Engine::EngineMath::SegmentIntersectionTwoSides(s, open, hit))
                cut = i;
        }
        if (cut >= 0) {
            for (int32_t k = cut + 1; k <= n - 1; ++k)
                for (int32_t j = 1; j <= 8; ++j) {
                    const Vector2 at = Vector2::Lerp(points[static_cast<size_t>(k - 1)], points[static_cast<size_t>(k)],
                                                     static_cast<float>(j) * 0.125f);
                    game->BloodBurst(at, 1, 0.0f, Engine::RandomExtensions::InsideUnitCircle(game->Random()) * 1.2f);
                }
            points.erase(points.begin() + cut, points.begin() + (n - 1));
        }
    }

    UpdateLength(start, target);
}

void MonsterUtilityBowel::UpdateLength(Vector2 start, Vector2 end)
{
    if (points.empty()) {
        totalLength = Vector2::Distance(start, end);
        return;
    }
    float length = Vector2::Distance(start, points.front());
    for (size_t i = 1; i < points.size(); ++i)
        length += Vector2::Distance(points[i], points[i - 1]);
    totalLength = length + Vector2::Distance(end, points.back());
}

void MonsterUtilityBowel::ClearPoints()
{
    totalLength = 0.0f;
    points.clear();
    animation = Animation::NONE;
    retraction->current = 1.0f;
}

void MonsterUtilityBowel::Retract(float speed)
{
    animation = Animation::RETRACTING;
    retraction->sweepSpeed = speed;
    retraction->current = 1.0f;
}

void MonsterUtilityBowel::TransformIntoVictim()
{
    animation = Animation::BOWEL_MOVEMENT;
    retraction->sweepSpeed = 1.0f;
    retraction->current = 1.0f;
}

Framework::Vector2 MonsterUtilityBowel::Draw(Vector2 start, Vector2 end, const CreatureBatches& batch, float follow)
{
    const Vector2 delta = start - origin;
    const int32_t n = static_cast<int32_t>(points.size());
    const float inv = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    if (totalLength == 0.0f) {
        animation = Animation::NONE;
        return start;
    }
    if (animation != Animation::NONE) {
        retraction->ProcessLinear();
        if (retraction->current == 0.0f) {
            const Vector2 result = animation == Animation::BOWEL_MOVEMENT ? end : start;
            totalLength = 0.0f;
            points.clear();
            animation = Animation::NONE;
            retraction->current = 1.0f;
            return result;
        }
    }
    maxDrawnLength = totalLength;
    Pass pass{&batch, 1.0f / totalLength, 0.0f, end, spriteOffset - 1, Vector2(), Vector2()};
    if (n <= 0)
        return end;

    const auto displaced = [&](int32_t i) {
        if (i == 0)
            return points[0] + delta * follow;
        return points[static_cast<size_t>(i)] + delta * ((1.0f - static_cast<float>(i) * inv) * follow);
    };

    if (animation == Animation::RETRACTING) {
        bulgePosition = -std::numeric_limits<float>::infinity();
        maxDrawnLength *= retraction->current;
        const float r = retraction->current * static_cast<float>(n);
        const int32_t k = std::min(static_cast<int32_t>(std::floor(r)), n - 1);
        const int32_t k2 = std::min(k + 1, n - 1);
        pass.tip = Vector2::Lerp(displaced(k), displaced(k2), r - static_cast<float>(k));
    } else {
        bulgePosition = (2.0f * segmentLength + totalLength) * (1.0f - retraction->current) - 2.0f * segmentLength;
    }

    if (SupersampleTentacle(pass, start, displaced(0)))
        return pass.tip;
    for (int32_t j = 1; j < n; ++j) {
        if (j == 2)
            pass.spriteIndex = spriteOffset;
        if (SupersampleTentacle(pass, displaced(j - 1), displaced(j)))
            return pass.tip;
    }
    SupersampleTentacle(pass, displaced(n - 1), pass.tip);
    return pass.tip;
}

bool MonsterUtilityBowel::SupersampleTentacle(Pass& pass, Vector2 from, Vector2 to)
{
    const float len = Vector2::Distance(from, to);
    const Vector2 control = from + pass.direction * (len * 0.5f);
    const int32_t count = static_cast<int32_t>(len * supersamplerScaler);
    const float stepLength = len / static_cast<float>(count);
    const float startLength = pass.lengthSoFar;
    Vector2 prev = from;
    for (int32_t k = 1; k <= count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        const Vector2 p = Vector2::Lerp(Vector2::Lerp(control, prev, t), to, t);
        if (DrawTentaclePiece(pass, prev, p, stepLength))
            return true;
        prev = p;
    }
    pass.lengthSoFar = startLength + len;
    return false;
}

float MonsterUtilityBowel::Wave(Pass& pass, int32_t index)
{
    if (index != pass.waveIndex) {
        pass.waveIndex = index;
        pass.wave = Engine::EngineMath::QuickCos(static_cast<double>(index) * 0.8 + pass.batch->time * 2.0);
    }
    return pass.wave;
}

bool MonsterUtilityBowel::DrawTentaclePiece(Pass& pass, Vector2 from, Vector2 to, float stepLength)
{
    bool stop = false;
    Vector2 direction = to - from;
    if (pass.lengthSoFar > maxDrawnLength) {
        to = pass.tip;
        stop = true;
    }
    if (stepLength != 0.0f)
        direction = direction / stepLength;
    pass.direction = direction;
    const Vector2 previousNormal = pass.normal;
    const Vector2 newNormal(-direction.Y, direction.X);

    const float startLength = pass.lengthSoFar;
    const float f = std::clamp((startLength - bulgePosition) * 0.5f, 0.0f, 1.0f) *
                    std::clamp((bulgePosition + 32.0f - startLength) * 0.3f, 1.0f, 2.0f);
    const int32_t index = pass.spriteIndex;
    pass.lengthSoFar += stepLength;
    // Hidden pieces (behind the bulge) only count their length.
    if (f != 0.0f) {
        const float wStart = maxAnimThickness * Wave(pass, index - 1) + minThickness +
                             addThickness * (1.0f - pass.invLen * startLength);
        const float wEnd = maxAnimThickness * Wave(pass, index) + minThickness +
                           addThickness * (1.0f - pass.invLen * pass.lengthSoFar);
        const Vector2 oStart = previousNormal * (f * wStart);
        const Vector2 oEnd = newNormal * (f * wEnd);
        const Graphics::Sprite& sprite = (*bowelTexture)[index + spriteOffset];
        sprite.DrawQuad(from + oStart, to + oEnd, to - oEnd, from - oStart, Color::Lerp(bowelColor, bulgeColor, f));
    }
    if (pass.spriteIndex >= 0)
        ++pass.spriteIndex;
    pass.normal = newNormal;
    return stop;
}

} // namespace Zividuz::Gameplay::Objects
