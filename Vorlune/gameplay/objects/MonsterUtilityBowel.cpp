/*
 * Keeps a rope of points that trails a moving target, and draws it as a smoothed, waving strip of
 * sprites. Update winds the rope back or extends it, optionally cuts loops, and refreshes
 * totalLength, which Draw relies on for its taper and for knowing whether there is a rope. Retract
 * and TransformIntoVictim only start a sweep of retraction from 1 down to 0; Draw advances it and
 * clears the rope when it ends. While drawing, a Pass carries length, direction, normal and sprite
 * index from segment to segment, so segments must be walked in order.
 */
#include "gameplay/objects/MonsterUtilityBowel.h"

#include "engine/math/EngineMath.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/IMonsterWorld.h"
#include "graphics/Sprite.h"
#include "graphics/SpriteCollection.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

MonsterUtilityBowel::MonsterUtilityBowel(IMonsterWorld& game, Graphics::SpriteCollection& sprites)
    : bowelTexture(&sprites), game(&game)
{
    points.reserve(pointCapacity);
    // The sweep must exist before other methods run, because they dereference it unchecked. Its
    // target stays 0, so starting an animation only means putting current back to 1.
    retraction.emplace(game.Clock(), 1.0f, 1.0f);
    retraction->target = 0.0f;
}

Framework::Vector2 MonsterUtilityBowel::FollowPoint() const
{
    if (animation != Animation::RETRACTING || points.empty())
        return CurrentPoint();
    const int32_t count = static_cast<int32_t>(points.size());
    // With 10 points, current 0.45 gives index 4. At 1.0 the index would be 10, one past the end,
    // hence the clamp to count - 1.
    const int32_t index = static_cast<int32_t>(static_cast<float>(count) * retraction->current);
    return points[static_cast<size_t>(std::min(count - 1, index))];
}

void MonsterUtilityBowel::Update(Vector2 start, Vector2 target, bool removeLoops)
{
    // Rewind: v stays the removed segment's vector after the first removal, so a rope folded
    // back on itself unwinds too.
    Vector2 v = target - CurrentPoint();
    // Infinity lets the first pass be decided by direction alone. Afterwards a segment longer than
    // the vector tested before it stops the unwinding.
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
    // Points are laid a full segment apart until the open end is no longer than one segment: a gap
    // of 2.5 segments adds two points and leaves half a segment open.
    for (float length = v.Length(); length > segmentLength; length = v.Length()) {
        points.push_back(CurrentPoint() + v * (segmentLength / length));
        v = target - CurrentPoint();
    }

    if (removeLoops && points.size() >= 2) {
        const Vector2 u = Engine::VorluneVector2Extensions::SafeNormalize(CurrentPoint() - target);
        // The open end, from the target to the last point, is lengthened by one unit at both ends,
        // so a crossing right at a tip still counts.
        const Engine::Segment open(target - u, CurrentPoint() + u);
        const int32_t n = static_cast<int32_t>(points.size());
        int32_t cut = -1;
        Vector2 hit;
        // The scan runs towards the start and keeps overwriting cut, so the crossing nearest the
        // start wins and the largest loop goes. The last segment is left out, as it shares a point
        // with the open end.
        for (int32_t i = n - 2; i >= 1; --i) {
            const Engine::Segment s(points[static_cast<size_t>(i)] - u, points[static_cast<size_t>(i - 1)] + u);
            if (Engine::EngineMath::SegmentIntersectionTwoSides(s, open, hit))
                cut = i;
        }
        if (cut >= 0) {
            // The bursts read the points of the loop and so must come before the erase. With n =
            // 10 and cut = 4, five segments get eight bursts each, then points 4 to 8 go, leaving
            // 0 to 3 and the old last point.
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

// Sums start to first point, point to point, and last point to end; an empty rope counts as the
// straight distance. Draw treats a sum of exactly 0 as no rope.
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
    // Besides readying the next sweep, 1 keeps the bulge before the start of the rope when Draw
    // runs without an animation.
    retraction->current = 1.0f;
}

void MonsterUtilityBowel::Retract(float speed)
{
    animation = Animation::RETRACTING;
    retraction->sweepSpeed = speed;
    retraction->current = 1.0f;
}

// Uses the same 1 to 0 sweep as Retract, but Draw reads it as a bulge travelling from start to end
// instead of a tip drawn back.
void MonsterUtilityBowel::TransformIntoVictim()
{
    animation = Animation::BOWEL_MOVEMENT;
    retraction->sweepSpeed = 1.0f;
    retraction->current = 1.0f;
}

// Returns where the rope's tip now is: end normally, the moving tip while retracting, and start
// once there is no rope. A finished bowel movement returns end, since the bulge has arrived there.
Framework::Vector2 MonsterUtilityBowel::Draw(Vector2 start, Vector2 end, const CreatureBatches& batch, float follow)
{
    const Vector2 delta = start - origin;
    const int32_t n = static_cast<int32_t>(points.size());
    const float inv = n > 1 ? 1.0f / static_cast<float>(n - 1) : 0.0f;
    // Leaving here also keeps 1 / totalLength below from dividing by zero.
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
        // The start's shift since origin fades along the rope: with 5 points, point 0 takes all of
        // it (times follow), point 2 half, and point 4 none.
        return points[static_cast<size_t>(i)] + delta * ((1.0f - static_cast<float>(i) * inv) * follow);
    };

    if (animation == Animation::RETRACTING) {
        // Minus infinity puts the bulge behind everything, so thickness and visibility are 1 along
        // the whole rope while it retracts.
        bulgePosition = -std::numeric_limits<float>::infinity();
        maxDrawnLength *= retraction->current;
        const float r = retraction->current * static_cast<float>(n);
        // With n = 10 and current 0.45, r is 4.5 and the tip lies halfway between points 4 and 5.
        // At current 1, r equals n, and both indices are held to the last point.
        const int32_t k = std::min(static_cast<int32_t>(std::floor(r)), n - 1);
        const int32_t k2 = std::min(k + 1, n - 1);
        pass.tip = Vector2::Lerp(displaced(k), displaced(k2), r - static_cast<float>(k));
    } else {
        // Runs from two segments before the start at current 1 to totalLength at 0; halfway
        // through it is totalLength / 2 - segmentLength.
        bulgePosition = (2.0f * segmentLength + totalLength) * (1.0f - retraction->current) - 2.0f * segmentLength;
    }

    // Segment s runs from point s - 1 (the anchor for s = 0) to point s (the tip for s = n).
    const auto from = [&](int32_t s) { return s == 0 ? start : displaced(s - 1); };
    const int32_t first = SkipHiddenSegments(pass, n, from);
    for (int32_t s = first; s < n; ++s) {
        // The sprite count restarts here, after the first two segments. A walk resumed later than
        // segment 2 skips this line and brings its own index from SkipHiddenSegments.
        if (s == 2)
            pass.spriteIndex = spriteOffset;
        if (SupersampleTentacle(pass, from(s), displaced(s)))
            return pass.tip;
    }
    SupersampleTentacle(pass, displaced(n - 1), pass.tip);
    return pass.tip;
}

// Returns the segment to start drawing from, with pass set as though the earlier ones had been
// walked; 0 leaves pass untouched.
template <typename From>
int32_t MonsterUtilityBowel::SkipHiddenSegments(Pass& pass, int32_t n, const From& from)
{
    // Behind the bulge a segment draws nothing, yet the direction it ends with shapes the next
    // segment's curve. That dependence shrinks to a third or less per segment, so a walk begun
    // from a plain guess some segments early reaches the first drawn piece on the same bits.
    if (bulgePosition <= 0.0f || n <= warmUpSegments + 2)
        return 0;
    float length = 0.0f;
    int32_t spriteIndex = spriteOffset;
    int32_t hidden = 0;
    // Lengths and sprite indices at each segment's start, as the full walk sums them.
    std::array<float, warmUpSegments + 1> lengths{};
    std::array<int32_t, warmUpSegments + 1> sprites{};
    Vector2 a = from(0);
    for (; hidden < n; ++hidden) {
        const Vector2 b = from(hidden + 1);
        const float len = Vector2::Distance(a, b);
        a = b;
        // The extra 1 plus a thousandth of the length is a margin for rounding, so a segment that
        // might show a piece is not counted as hidden. SupersampleTentacle uses the same margin.
        const float reach = length + len + 1.0f + len * 0.001f;
        if (reach > bulgePosition || reach > maxDrawnLength)
            break;
        // The arrays are rings holding the last warmUpSegments + 1 starts, just enough to step
        // back by warmUpSegments. Were that 8, hidden = 20 would resume at 12, whose slot is not
        // yet overwritten.
        lengths[static_cast<size_t>(hidden % (warmUpSegments + 1))] = length;
        sprites[static_cast<size_t>(hidden % (warmUpSegments + 1))] = spriteIndex;
        length += len;
        // Must count pieces exactly as SupersampleTentacle and DrawTentaclePiece do, or the
        // sprites and waves would jump when the skipping begins.
        if (hidden >= 2 && spriteIndex >= 0)
            spriteIndex += static_cast<int32_t>(len * supersamplerScaler);
    }
    lengths[static_cast<size_t>(hidden % (warmUpSegments + 1))] = length;
    sprites[static_cast<size_t>(hidden % (warmUpSegments + 1))] = spriteIndex;
    const int32_t resume = hidden - warmUpSegments;
    if (resume < 2)
        return 0;
    const size_t slot = static_cast<size_t>(resume % (warmUpSegments + 1));
    pass.lengthSoFar = lengths[slot];
    pass.spriteIndex = sprites[slot];
    pass.direction = Engine::VorluneVector2Extensions::SafeNormalize(from(resume) - from(resume - 1));
    pass.normal = Vector2(-pass.direction.Y, pass.direction.X);
    return resume;
}

float MonsterUtilityBowel::Wave(Pass& pass, int32_t index)
{
    // A piece's end wave is the next piece's start wave, so remembering one index saves computing
    // that cosine twice.
    if (index != pass.waveIndex) {
        pass.waveIndex = index;
        pass.wave = Engine::EngineMath::QuickCos(static_cast<double>(index) * 0.8 + pass.batch->time * 2.0);
    }
    return pass.wave;
}

bool MonsterUtilityBowel::SupersampleTentacle(Pass& pass, Vector2 from, Vector2 to)
{
    const float len = Vector2::Distance(from, to);
    // The control point lies half a length along the direction the previous segment ended with,
    // which makes the curve leave in that direction and avoids a corner at the joint.
    const Vector2 control = from + pass.direction * (len * 0.5f);
    const int32_t count = static_cast<int32_t>(len * supersamplerScaler);
    const float stepLength = len / static_cast<float>(count);
    const float startLength = pass.lengthSoFar;

    // The waves this segment's pieces take, looked up before the pieces are walked: the walk
    // then calls nothing. A segment wholly behind the bulge needs none.
    std::array<float, waveRun + 1> waves;
    // While the sprite index is negative it does not advance, so waveStep is 0 and the pieces
    // share two waves. Otherwise piece k takes waves k and k + 1, and count + 1 are filled.
    Piece piece{pass.direction, pass.normal, pass.lengthSoFar, pass.spriteIndex, waves.data(),
                pass.spriteIndex >= 0 ? 1 : 0};
    if (count >= waveRun || startLength + len + 1.0f + len * 0.001f <= bulgePosition)
        piece.waves = nullptr;
    else
        for (int32_t w = 0; w <= count * piece.waveStep + 1 - piece.waveStep; ++w)
            waves[static_cast<size_t>(w)] = Wave(pass, pass.spriteIndex - 1 + w);

    Vector2 prev = from;
    for (int32_t k = 1; k <= count; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(count);
        const Vector2 p = Vector2::Lerp(Vector2::Lerp(control, prev, t), to, t);
        // True means the drawn length is used up. The rest of pass need not be stored then,
        // because Draw stops at once.
        if (DrawTentaclePiece(pass, piece, prev, p, stepLength, k - 1)) {
            pass.direction = piece.direction;
            return true;
        }
        prev = p;
    }
    pass.direction = piece.direction;
    pass.normal = piece.normal;
    pass.spriteIndex = piece.spriteIndex;
    // Adds the whole length rather than the summed steps, whose rounding would drift from the sums
    // SkipHiddenSegments makes.
    pass.lengthSoFar = startLength + len;
    return false;
}

inline bool MonsterUtilityBowel::DrawTentaclePiece(Pass& pass, Piece& piece, Vector2 from, Vector2 to,
                                                   float stepLength, int32_t k)
{
    bool stop = false;
    Vector2 direction = to - from;
    if (piece.lengthSoFar > maxDrawnLength) {
        // Only the end point moves to the tip; direction was taken before, so the closing edge
        // still follows the curve.
        to = pass.tip;
        stop = true;
    }
    if (stepLength != 0.0f)
        direction = direction / stepLength;
    piece.direction = direction;
    // The start edge uses the previous piece's normal and the end edge the new one, so
    // neighbouring quads meet without a gap at bends.
    const Vector2 previousNormal = piece.normal;
    const Vector2 newNormal(-direction.Y, direction.X);

    const float startLength = piece.lengthSoFar;
    // Zero behind the bulge, up to double just past it, then back to 1. With the bulge at 100, a
    // piece at 110 gets 1 * 2 = 2 and one at 130 gets 1 * 1 = 1.
    const float f = std::clamp((startLength - bulgePosition) * 0.5f, 0.0f, 1.0f) *
                    std::clamp((bulgePosition + 32.0f - startLength) * 0.3f, 1.0f, 2.0f);
    const int32_t index = piece.spriteIndex;
    piece.lengthSoFar += stepLength;
    // Hidden pieces (behind the bulge) only count their length.
    if (f != 0.0f) {
        const size_t w = static_cast<size_t>(k * piece.waveStep);
        const float waveStart = piece.waves ? piece.waves[w] : Wave(pass, index - 1);
        const float waveEnd = piece.waves ? piece.waves[w + 1] : Wave(pass, index);
        // Width tapers with distance: addThickness counts fully at the start, by half midway and
        // not at all at totalLength, with the wave added on top.
        const float wStart = maxAnimThickness * waveStart + minThickness + addThickness * (1.0f - pass.invLen * startLength);
        const float wEnd = maxAnimThickness * waveEnd + minThickness + addThickness * (1.0f - pass.invLen * piece.lengthSoFar);
        const Vector2 oStart = previousNormal * (f * wStart);
        const Vector2 oEnd = newNormal * (f * wEnd);
        AppendQuad(pass, index + spriteOffset, from + oStart, to + oEnd, to - oEnd, from - oStart, f);
    }
    if (piece.spriteIndex >= 0)
        ++piece.spriteIndex;
    piece.normal = newNormal;
    return stop;
}

inline void MonsterUtilityBowel::AppendQuad(Pass& pass, int32_t counter, Vector2 p0, Vector2 p1, Vector2 p2,
                                            Vector2 p3, float f)
{
    // Neighbouring pieces take consecutive sprites, so the wrap is carried rather than divided.
    const uint32_t c = static_cast<uint32_t>(counter);
    if (!pass.spriteKnown || c != pass.spriteCounter) {
        // The carry is refused when c wraps to 0, as the remainders do not continue there: with 7
        // sprites, counter -1 is slot 3 as unsigned, but 0 is slot 0.
        if (pass.spriteKnown && c == pass.spriteCounter + 1u && c != 0u) {
            pass.spriteSlot = pass.spriteSlot + 1u == pass.spriteCount ? 0u : pass.spriteSlot + 1u;
        } else {
            (void)(*bowelTexture)[counter]; // an empty collection is reported here
            pass.spriteCount = static_cast<uint32_t>(bowelTexture->Count());
            pass.spriteSlot = c % pass.spriteCount;
        }
        pass.spriteCounter = c;
        pass.spriteKnown = true;
    }
    QuadSource beyond;
    // Slots that fit in pass.sources keep their coordinates for the rest of the pass; a higher
    // slot uses the local and is worked out for each quad.
    QuadSource& source = pass.spriteSlot < pass.sources.size() ? pass.sources[pass.spriteSlot] : beyond;
    if (!source.sheet) {
        const Graphics::Sprite& sprite = bowelTexture->GetUnchecked(pass.spriteSlot);
        if (!sprite.spriteSheet) {
            sprite.DrawQuad(p0, p1, p2, p3, bowelColor); // reports the missing sheet
            return;
        }
        // The texture coordinates as the sprite batch derives them from the sprite's region.
        source.sheet = sprite.spriteSheet;
        const Engine::FloatRect& r = sprite.floatRect;
        source.uL = r.position.X * source.sheet->TexelWidth();
        source.vT = r.position.Y * source.sheet->TexelHeight();
        source.uR = r.size.X * source.sheet->TexelWidth() + source.uL;
        source.vB = r.size.Y * source.sheet->TexelHeight() + source.vT;
    }
    // Past the bulge f is 1 piece after piece: the colour is worked out once per change.
    if (f != pass.colorAmount) {
        pass.colorAmount = f;
        pass.color = Color::Lerp(bowelColor, bulgeColor, f);
    }
    source.sheet->DrawQuad(p0, p1, p2, p3, source.uL, source.vT, source.uR, source.vB, pass.color);
}

} // namespace Zividuz::Gameplay::Objects
