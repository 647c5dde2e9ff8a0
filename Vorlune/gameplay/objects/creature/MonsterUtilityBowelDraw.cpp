#include "gameplay/objects/creature/MonsterUtilityBowel.h"

#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/creature/MonsterUtilityBowelLanes.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

#include <immintrin.h>

namespace Zividuz::Gameplay::Objects {

using namespace BowelLanes;

namespace {

// The quads are written as whole vertices from registers.
using Vertex = Graphics::FastSpriteBatch::Vertex;
static_assert(sizeof(Vertex) == 24 && offsetof(Vertex, Position) == 0 && offsetof(Vertex, Color) == 12 &&
              offsetof(Vertex, TextureCoordinate) == 16 && sizeof(Framework::Color) == 4);

} // namespace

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
    Pass pass{&batch, batch.time * 2.0, 1.0f / totalLength, 0.0f, end, spriteOffset - 1, Vector2(), Vector2()};
    // The common case: every sprite on one sheet, few enough to keep their sources at hand.
    const int32_t sprites = bowelTexture->Count();
    if (sprites > 0 && static_cast<size_t>(sprites) <= pass.sources.size()) {
        pass.sheet = bowelTexture->GetUnchecked(0).spriteSheet;
        pass.spriteCount = static_cast<uint32_t>(sprites);
        for (int32_t i = 0; i < sprites && pass.sheet; ++i) {
            const QuadSource* source = Source(pass, i);
            if (!source || source->sheet != pass.sheet)
                pass.sheet = nullptr;
        }
        pass.spriteKnown = false;
    }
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

    // Segment s runs from point s - 1 (the anchor for s = 0) to point s (the tip for s = n).
    const auto from = [&](int32_t s) { return s == 0 ? start : displaced(s - 1); };
    // The lengths of segments s to s + 3 (0 < s, s + 3 < n), with displaced's and Distance's very
    // operations four at a time.
    const auto lengths = [&](int32_t s, float* out) {
        const float* xy = &points[static_cast<size_t>(s - 1)].X;
        const Lanes one = Splat(1.0f), inverse = Splat(inv), share = Splat(follow);
        const Lanes dX = Splat(delta.X), dY = Splat(delta.Y);
        const auto at = [&](const float* p, int32_t i) {
            const PointLanes four = FourPoints(p);
            const Lanes index = {static_cast<float>(i), static_cast<float>(i + 1), static_cast<float>(i + 2),
                                 static_cast<float>(i + 3)};
            const Lanes k = (one - index * inverse) * share;
            return std::array<Lanes, 2>{four.x + dX * k, four.y + dY * k};
        };
        const std::array<Lanes, 2> a = at(xy, s - 1);
        const std::array<Lanes, 2> b = at(xy + 2, s);
        const Lanes x = a[0] - b[0], y = a[1] - b[1];
        const Lanes len = _mm_sqrt_ps(x * x + y * y);
        std::memcpy(out, &len, sizeof len);
    };
    // Points that do not follow the anchor (a finite displacement times zero) measure the same
    // wherever it is: only a zero's sign can change, which no length sees.
    const bool unfollowed = follow == 0.0f && std::isfinite(delta.X) && std::isfinite(delta.Y);
    const std::array<uint64_t, 4> walkKey =
        unfollowed ? std::array<uint64_t, 4>{0, 0, 0, 1}
                   : std::array<uint64_t, 4>{std::bit_cast<uint64_t>(delta),
                                             std::bit_cast<uint64_t>(std::array<float, 2>{follow, inv}), 0, 0};
    const int32_t first = SkipHiddenSegments(pass, n, from, lengths, walkKey);
    Vector2 a = from(first);
    for (int32_t s = first; s < n; ++s) {
        if (s == 2)
            pass.spriteIndex = spriteOffset;
        const Vector2 b = displaced(s);
        if (SupersampleTentacle(pass, s, a, b))
            return pass.tip;
        a = b;
    }
    SupersampleTentacle(pass, n, displaced(n - 1), pass.tip);
    return pass.tip;
}

namespace {

// Word by word: the key is made of stores just done, which a wider load would wait for.
bool SameKey(const std::array<uint64_t, 4>& a, const std::array<uint64_t, 4>& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
}

// How many leading points are the same, bit for bit, in both.
int32_t SamePoints(const Framework::Vector2* a, const Framework::Vector2* b, int32_t count)
{
    constexpr int32_t run = 16;
    int32_t i = 0;
    while (i + run <= count && std::memcmp(a + i, b + i, run * sizeof *a) == 0)
        i += run;
    for (; i < count; ++i)
        if (std::bit_cast<uint64_t>(a[i]) != std::bit_cast<uint64_t>(b[i]))
            return i;
    return count;
}

} // namespace

template <typename From, typename Lengths>
int32_t MonsterUtilityBowel::SkipHiddenSegments(Pass& pass, int32_t n, const From& from, const Lengths& lengthsOf,
                                                const std::array<uint64_t, 4>& walkKey)
{
    // Behind the bulge a segment draws nothing, yet the direction it ends with shapes the next
    // segment's curve. That dependence shrinks to a third or less per segment, so a walk begun
    // from a plain guess some segments early reaches the first drawn piece on the same bits.
    if (bulgePosition <= 0.0f || n <= warmUpSegments + 2)
        return 0;
    // The lengths of the segments past the first are kept from the draw before while the points
    // and their displacement stay; the first follows the anchor, and so does their running sum.
    HiddenWalk& walk = hiddenWalk;
    if (walk.lengths.size() < static_cast<size_t>(n)) {
        walk.lengths.resize(static_cast<size_t>(n));
        walk.points.resize(static_cast<size_t>(n));
    }
    if (!SameKey(walk.key, walkKey)) {
        walk.key = walkKey;
        walk.measured = 0;
    }
    // Segment s ends on point s, and its length holds while points 0 to s are as they were.
    int32_t measured = SamePoints(points.data(), walk.points.data(), std::min(walk.measured, n));
    if (measured == 0) {
        walk.points[0] = points[0];
        measured = 1;
    }
    float length = 0.0f;
    int32_t spriteIndex = spriteOffset;
    int32_t hidden = 0;
    // Lengths and sprite indices at each segment's start, as the full walk sums them.
    std::array<float, warmUpSegments + 1> lengths{};
    std::array<int32_t, warmUpSegments + 1> sprites{};
    alignas(16) std::array<float, 4> block{};
    int32_t blockStart = -8;
    for (; hidden < n; ++hidden) {
        const size_t at = static_cast<size_t>(hidden);
        float len;
        if (hidden > 0 && hidden < measured) {
            len = walk.lengths[at];
        } else {
            if (hidden - blockStart >= 4 && hidden > 0 && hidden + 3 < n) {
                lengthsOf(hidden, block.data());
                blockStart = hidden;
            }
            len = hidden - blockStart < 4 ? block[static_cast<size_t>(hidden - blockStart)]
                                          : Vector2::Distance(from(hidden), from(hidden + 1));
            if (hidden > 0 && hidden == measured) {
                walk.lengths[at] = len;
                walk.points[at] = points[at];
                ++measured;
            }
        }
        const float reach = length + len + 1.0f + len * 0.001f;
        if (reach > bulgePosition || reach > maxDrawnLength)
            break;
        lengths[static_cast<size_t>(hidden % (warmUpSegments + 1))] = length;
        sprites[static_cast<size_t>(hidden % (warmUpSegments + 1))] = spriteIndex;
        length += len;
        if (hidden >= 2 && spriteIndex >= 0)
            spriteIndex += static_cast<int32_t>(len * supersamplerScaler);
    }
    walk.measured = measured;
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
    pass.warmUpEnd = hidden;
    return resume;
}

namespace {

// The pulsing width's cosine: the cosine table's own index step, inline, since a long rope looks
// up a thousand of these a frame.
float WaveAt(double turn, int32_t index)
{
    const double angle = static_cast<double>(index) * 0.8 + turn;
    const double at = angle * Engine::EngineMath::RadTo256 + 0.5;
    return std::fabs(at) < 9.0e18
               ? Engine::EngineMath::QuickCos(static_cast<uint8_t>(static_cast<uint64_t>(static_cast<int64_t>(at))))
               : Engine::EngineMath::QuickCos(angle);
}

// The waves of first to first + count - 1 (count a multiple of four), four at a time with
// WaveAt's operations. While the values fit 32 bits, the low byte of their 32-bit truncation is
// that of the 64-bit one; four that do not fit take WaveAt itself.
void FillWavesSse2(double turn, int32_t first, int32_t count, float* out)
{
    const __m128d step = _mm_set1_pd(0.8), t = _mm_set1_pd(turn);
    const __m128d scale = _mm_set1_pd(Engine::EngineMath::RadTo256), half = _mm_set1_pd(0.5);
    const __m128d limit = _mm_set1_pd(2147483648.0);
    const __m128d magnitude = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffll));
    const float* cosine = Engine::EngineMath::CosTable().data();
    for (int32_t w = 0; w < count; w += 4) {
        const __m128d index = _mm_set1_pd(static_cast<double>(first) + static_cast<double>(w));
        const __m128d low = _mm_add_pd(index, _mm_set_pd(1.0, 0.0));
        const __m128d high = _mm_add_pd(index, _mm_set_pd(3.0, 2.0));
        const __m128d atLow = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(low, step), t), scale), half);
        const __m128d atHigh = _mm_add_pd(_mm_mul_pd(_mm_add_pd(_mm_mul_pd(high, step), t), scale), half);
        const int fits = _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(atLow, magnitude), limit)) &
                         _mm_movemask_pd(_mm_cmplt_pd(_mm_and_pd(atHigh, magnitude), limit));
        if (fits != 3) [[unlikely]] {
            for (int32_t i = 0; i < 4; ++i)
                out[w + i] = WaveAt(turn, first + w + i);
            continue;
        }
        alignas(16) std::array<int32_t, 4> at;
        _mm_store_si128(reinterpret_cast<__m128i*>(at.data()),
                        _mm_unpacklo_epi64(_mm_cvttpd_epi32(atLow), _mm_cvttpd_epi32(atHigh)));
        for (size_t i = 0; i < 4; ++i)
            out[static_cast<size_t>(w) + i] = cosine[at[i] & 255];
    }
}

// The same four in one register.
[[gnu::target("avx2")]] void FillWavesAvx2(double turn, int32_t first, int32_t count, float* out)
{
    const __m256d step = _mm256_set1_pd(0.8), t = _mm256_set1_pd(turn);
    const __m256d scale = _mm256_set1_pd(Engine::EngineMath::RadTo256), half = _mm256_set1_pd(0.5);
    const __m256d limit = _mm256_set1_pd(2147483648.0);
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffll));
    const __m256d offsets = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    const __m128i byte = _mm_set1_epi32(255);
    const float* cosine = Engine::EngineMath::CosTable().data();
    for (int32_t w = 0; w < count; w += 4) {
        const __m256d index =
            _mm256_add_pd(_mm256_set1_pd(static_cast<double>(first) + static_cast<double>(w)), offsets);
        const __m256d at = _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(index, step), t), scale), half);
        if (_mm256_movemask_pd(_mm256_cmp_pd(_mm256_and_pd(at, magnitude), limit, _CMP_LT_OQ)) != 15) [[unlikely]] {
            for (int32_t i = 0; i < 4; ++i)
                out[w + i] = WaveAt(turn, first + w + i);
            continue;
        }
        // Four loads: a gather waits far longer for the same four.
        alignas(16) std::array<int32_t, 4> k;
        _mm_store_si128(reinterpret_cast<__m128i*>(k.data()), _mm_and_si128(_mm256_cvttpd_epi32(at), byte));
        for (size_t i = 0; i < 4; ++i)
            out[static_cast<size_t>(w) + i] = cosine[k[i]];
    }
}

} // namespace

void MonsterUtilityBowel::FillWaves(double turn, int32_t first, int32_t count, float* out)
{
    if (HasAvx2())
        FillWavesAvx2(turn, first, count, out);
    else
        FillWavesSse2(turn, first, count, out);
}

void MonsterUtilityBowel::FillWavesBaseline(double turn, int32_t first, int32_t count, float* out)
{
    FillWavesSse2(turn, first, count, out);
}

float MonsterUtilityBowel::Wave(Pass& pass, int32_t index)
{
    if (index != pass.waveIndex) {
        pass.waveIndex = index;
        pass.wave = WaveAt(pass.turn, index);
    }
    return pass.wave;
}

namespace {

// std::clamp lane by lane (a NaN passes through as it does there).
// maxps(a, b) is a > b ? a : b and minps(a, b) a < b ? a : b, so with the bound first each takes
// v unless v passes it: v < lo ? lo : (hi < v ? hi : v).
Lanes Clamp(Lanes v, float lo, float hi) { return _mm_min_ps(Splat(hi), _mm_max_ps(Splat(lo), v)); }

} // namespace

inline MonsterUtilityBowel::SegmentCurve* MonsterUtilityBowel::Kept(Pass& pass, int32_t segment)
{
    // Curves walked from a guessed direction are kept apart: they would push out those a whole
    // walk laid.
    if (segment < pass.warmUpEnd)
        return &leadInCurves[static_cast<size_t>(segment) % leadInCurves.size()];
    return static_cast<size_t>(segment) < curves.size() ? &curves[static_cast<size_t>(segment)] : nullptr;
}

bool MonsterUtilityBowel::SupersampleTentacle(Pass& pass, int32_t segment, Vector2 from, Vector2 to)
{
    const std::array<uint64_t, 4> key{std::bit_cast<uint64_t>(from), std::bit_cast<uint64_t>(to),
                                      std::bit_cast<uint64_t>(pass.direction),
                                      std::bit_cast<uint32_t>(supersamplerScaler)};
    SegmentCurve* const kept = Kept(pass, segment);
    if (kept && kept->count >= 0 && SameKey(kept->key, key))
        return DrawKept(pass, *kept, from);
    return LayAndDraw(pass, segment, from, to, key);
}

const float* MonsterUtilityBowel::SegmentWaves(Pass& pass, float len, int32_t count)
{
    // The waves this segment's pieces take, looked up before the pieces are walked: the walk
    // then calls nothing. A segment wholly behind the bulge needs none.
    if (count >= waveRun || pass.lengthSoFar + len + 1.0f + len * 0.001f <= bulgePosition)
        return nullptr;
    if (pass.spriteIndex < 0) {
        float* const waves = pass.waves.data();
        waves[0] = Wave(pass, pass.spriteIndex - 1);
        waves[1] = Wave(pass, pass.spriteIndex);
        return waves;
    }
    // With advancing sprites the segments take consecutive waves, the first the last segment's
    // last: they are filled ahead a run at a time, long before the pieces load them in lanes.
    const int32_t first = pass.spriteIndex - 1;
    if (!pass.stripFilled || first < pass.stripBase || first - pass.stripBase + count >= waveRun) {
        pass.stripFilled = true;
        pass.stripBase = first;
        FillWaves(pass.turn, first, waveRun + 4, pass.strip.data());
    }
    return pass.strip.data() + (first - pass.stripBase);
}

bool MonsterUtilityBowel::DrawKept(Pass& pass, SegmentCurve& curve, Vector2 from)
{
    const int32_t count = curve.count;
    const float startLength = pass.lengthSoFar;
    const float* waves = SegmentWaves(pass, curve.length, count);
    if (DrawCurve(pass, curve, from, waves, pass.spriteIndex >= 0 ? 1 : 0))
        return true;
    if (count > 0) {
        pass.direction = curve.exitDirection;
        pass.normal = Vector2(curve.normalX[static_cast<size_t>(count)], curve.normalY[static_cast<size_t>(count)]);
        if (pass.spriteIndex >= 0)
            pass.spriteIndex += count;
    }
    pass.lengthSoFar = startLength + curve.length;
    return false;
}

bool MonsterUtilityBowel::LayAndDraw(Pass& pass, int32_t segment, Vector2 from, Vector2 to,
                                     const std::array<uint64_t, 4>& key)
{
    const float len = Vector2::Distance(from, to);
    const int32_t count = static_cast<int32_t>(len * supersamplerScaler);
    const float stepLength = len / static_cast<float>(count);
    const Vector2 control = from + pass.direction * (len * 0.5f);

    // The curve chains each piece's end from the one before: laid first, drawn after.
    const auto lay = [&](int32_t k0, int32_t k1, Vector2 prev, Vector2* at, Vector2* directions) {
        for (int32_t k = k0; k <= k1; ++k) {
            const float t = static_cast<float>(k) / static_cast<float>(count);
            const Vector2 p = Vector2::Lerp(Vector2::Lerp(control, prev, t), to, t);
            Vector2 direction = p - prev;
            if (stepLength != 0.0f)
                direction = direction / stepLength;
            at[k - k0] = p;
            directions[k - k0] = direction;
            prev = p;
        }
    };

    std::array<Vector2, curvePieces> at;
    std::array<Vector2, curvePieces> directions;
    if (count <= curvePieces) {
        SegmentCurve* const kept = Kept(pass, segment);
        SegmentCurve& curve = kept ? *kept : scratchCurve;
        curve.count = -1;
        lay(1, count, from, at.data(), directions.data());
        for (int32_t k = 1; k <= count; ++k) {
            const Vector2 d = directions[static_cast<size_t>(k - 1)];
            curve.x[static_cast<size_t>(k)] = at[static_cast<size_t>(k - 1)].X;
            curve.y[static_cast<size_t>(k)] = at[static_cast<size_t>(k - 1)].Y;
            curve.normalX[static_cast<size_t>(k)] = -d.Y;
            curve.normalY[static_cast<size_t>(k)] = d.X;
        }
        curve.exitDirection = count > 0 ? directions[static_cast<size_t>(count - 1)] : pass.direction;
        curve.length = len;
        curve.stepLength = stepLength;
        curve.key = key;
        curve.count = count;
        return DrawKept(pass, curve, from);
    }

    const float startLength = pass.lengthSoFar;
    Piece piece{pass.direction, pass.normal, pass.lengthSoFar, pass.spriteIndex, SegmentWaves(pass, len, count),
                pass.spriteIndex >= 0 ? 1 : 0};
    Vector2 prev = from;
    for (int32_t k0 = 1; k0 <= count; k0 += curvePieces) {
        const int32_t k1 = std::min(count, k0 + curvePieces - 1);
        lay(k0, k1, prev, at.data(), directions.data());
        for (int32_t k = k0; k <= k1; ++k) {
            const Vector2 next = at[static_cast<size_t>(k - k0)];
            if (DrawTentaclePiece(pass, piece, prev, next, directions[static_cast<size_t>(k - k0)], stepLength, k - 1)) {
                pass.direction = piece.direction;
                return true;
            }
            prev = next;
        }
    }
    pass.direction = piece.direction;
    pass.normal = piece.normal;
    pass.spriteIndex = piece.spriteIndex;
    pass.lengthSoFar = startLength + len;
    return false;
}

bool MonsterUtilityBowel::DrawCurve(Pass& pass, SegmentCurve& curve, Vector2 from, const float* waves,
                                    int32_t waveStep)
{
    const int32_t count = curve.count;
    // Each piece's start length, summed piece by piece as the one-piece path does; the first
    // piece that starts past the drawn length ends at the tip and ends the rope. They are put
    // side by side in registers: lanes stored one by one and loaded four at a time would wait
    // for the stores to land. (Lanes past the count are never drawn.)
    std::array<float, curvePieces + 1> lengths;
    lengths[0] = pass.lengthSoFar;
    for (size_t k = 0; k < curvePieces; ++k)
        lengths[k + 1] = lengths[k] + curve.stepLength;
    const std::array<Lanes, 2> starts{Lanes{lengths[0], lengths[1], lengths[2], lengths[3]},
                                      Lanes{lengths[4], lengths[5], lengths[6], lengths[7]}};
    const std::array<Lanes, 2> ends{Lanes{lengths[1], lengths[2], lengths[3], lengths[4]},
                                    Lanes{lengths[5], lengths[6], lengths[7], lengths[8]}};
    int32_t drawn = count;
    bool stop = false;
    const Lanes most = Splat(maxDrawnLength);
    const LaneMask past = (starts[0] > most) | (starts[1] > most);
    if (past[0] | past[1] | past[2] | past[3])
        for (int32_t k = 0; k < count; ++k)
            if (lengths[static_cast<size_t>(k)] > maxDrawnLength) {
                stop = true;
                drawn = k + 1;
                break;
            }
    if (!waves)
        return stop;

    const float* x = curve.x.data();
    const float* y = curve.y.data();
    alignas(16) std::array<float, curveLanes> tipX;
    alignas(16) std::array<float, curveLanes> tipY;
    if (stop) {
        tipX = curve.x;
        tipY = curve.y;
        tipX[static_cast<size_t>(drawn)] = pass.tip.X;
        tipY[static_cast<size_t>(drawn)] = pass.tip.Y;
        x = tipX.data();
        y = tipY.data();
    }
    const Lanes bulge = Splat(bulgePosition);
    for (int32_t j0 = 0; j0 < drawn; j0 += 4) {
        const Lanes start = starts[static_cast<size_t>(j0 / 4)];
        const Lanes end = ends[static_cast<size_t>(j0 / 4)];
        const Lanes f = Clamp((start - bulge) * 0.5f, 0.0f, 1.0f) * Clamp((bulge + 32.0f - start) * 0.3f, 1.0f, 2.0f);
        const Lanes waveStart = waveStep ? Load(waves + j0) : Splat(waves[0]);
        const Lanes waveEnd = waveStep ? Load(waves + j0 + 1) : Splat(waves[1]);
        const Lanes wStart = maxAnimThickness * waveStart + minThickness + addThickness * (1.0f - pass.invLen * start);
        const Lanes wEnd = maxAnimThickness * waveEnd + minThickness + addThickness * (1.0f - pass.invLen * end);
        const Lanes sStart = f * wStart;
        const Lanes sEnd = f * wEnd;
        // The first piece starts where this segment starts, with the normal the last one ended on.
        Lanes normalStartX = Load(&curve.normalX[static_cast<size_t>(j0)]);
        Lanes normalStartY = Load(&curve.normalY[static_cast<size_t>(j0)]);
        Lanes fromX = Load(x + j0);
        Lanes fromY = Load(y + j0);
        if (j0 == 0) {
            normalStartX[0] = pass.normal.X;
            normalStartY[0] = pass.normal.Y;
            fromX[0] = from.X;
            fromY[0] = from.Y;
        }
        const Lanes oStartX = normalStartX * sStart;
        const Lanes oStartY = normalStartY * sStart;
        const Lanes oEndX = Load(&curve.normalX[static_cast<size_t>(j0 + 1)]) * sEnd;
        const Lanes oEndY = Load(&curve.normalY[static_cast<size_t>(j0 + 1)]) * sEnd;
        const Lanes toX = Load(x + j0 + 1);
        const Lanes toY = Load(y + j0 + 1);
        const Lanes p0x = fromX + oStartX, p0y = fromY + oStartY;
        const Lanes p1x = toX + oEndX, p1y = toY + oEndY;
        const Lanes p2x = toX - oEndX, p2y = toY - oEndY;
        const Lanes p3x = fromX - oStartX, p3y = fromY - oStartY;
        const int32_t lanes = std::min(4, drawn - j0);
        const int32_t first = pass.spriteIndex >= 0 ? pass.spriteIndex + j0 : pass.spriteIndex;
        const int32_t step = pass.spriteIndex >= 0 ? 1 : 0;
        if (!pass.sheet || step == 0) {
            for (int32_t l = 0; l < lanes; ++l)
                if (f[l] != 0.0f)
                    AppendQuad(pass, first + step * l + spriteOffset, Vector2(p0x[l], p0y[l]), Vector2(p1x[l], p1y[l]),
                               Vector2(p2x[l], p2y[l]), Vector2(p3x[l], p3y[l]), f[l]);
            continue;
        }
        // Every sprite on one sheet, its sources known and the pieces' sprites consecutive: the
        // drawn pieces' quads are reserved together (as many single quads would take them) and
        // written in place. Hidden pieces (behind the bulge) only count their length.
        const LaneMask shown = f != Splat(0.0f);
        int32_t left = 0;
        for (int32_t l = 0; l < lanes; ++l)
            left -= shown[l];
        if (left == 0)
            continue;
        // A counter's sprite is the counter modulo the sprite count, carried from lane to lane
        // and from the block before.
        const uint32_t counter0 = static_cast<uint32_t>(first + spriteOffset);
        uint32_t slot = pass.spriteKnown && counter0 == pass.spriteCounter + 1u && counter0 != 0u
                            ? (pass.spriteSlot + 1u == pass.spriteCount ? 0u : pass.spriteSlot + 1u)
                            : counter0 % pass.spriteCount;
        int32_t granted = 0;
        float depth = 0.0f;
        Graphics::FastSpriteBatch::Vertex* q = nullptr;
        if (left == 4) {
            q = pass.sheet->ReserveQuads(4, granted, depth);
            left -= granted;
            if (granted == 4) {
                uint32_t colors[4];
                for (int32_t l = 0; l < 4; ++l)
                    colors[l] = std::bit_cast<uint32_t>(Mix(pass, f[l]));
                // Each quad in six 16-byte stores, in the layout PutQuad writes: (x, y, z, colour,
                // u, v) per corner. Each corner's (x, y) pairs for lanes 0 and 1, then 2 and 3.
                const __m128 corner0[2] = {_mm_unpacklo_ps(p0x, p0y), _mm_unpackhi_ps(p0x, p0y)};
                const __m128 corner1[2] = {_mm_unpacklo_ps(p1x, p1y), _mm_unpackhi_ps(p1x, p1y)};
                const __m128 corner2[2] = {_mm_unpacklo_ps(p2x, p2y), _mm_unpackhi_ps(p2x, p2y)};
                const __m128 corner3[2] = {_mm_unpacklo_ps(p3x, p3y), _mm_unpackhi_ps(p3x, p3y)};
                const __m128 z = _mm_set1_ps(depth);
                float* out = &q->Position.X;
                static_assert(offsetof(QuadSource, vB) == offsetof(QuadSource, uL) + 3 * sizeof(float));
                const auto write = [&](int32_t l, __m128 c0, __m128 c1, __m128 c2, __m128 c3, auto pick) {
                    const __m128 zc = _mm_unpacklo_ps(z, _mm_castsi128_ps(_mm_set1_epi32(static_cast<int32_t>(colors[l]))));
                    const __m128 uv = _mm_loadu_ps(&pass.sources[slot].uL);
                    // The lane's pairs are the low halves of c0 to c3 (lanes 0 and 2) or the high.
                    constexpr bool high = decltype(pick)::value;
                    constexpr int pairThenZc = high ? _MM_SHUFFLE(1, 0, 3, 2) : _MM_SHUFFLE(1, 0, 1, 0);
                    constexpr int topUvThenPair = high ? _MM_SHUFFLE(3, 2, 1, 0) : _MM_SHUFFLE(1, 0, 1, 0);
                    constexpr int bottomUvThenPair = high ? _MM_SHUFFLE(3, 2, 3, 2) : _MM_SHUFFLE(1, 0, 3, 2);
                    _mm_storeu_ps(out, _mm_shuffle_ps(c0, zc, pairThenZc));           // x0 y0 z c
                    _mm_storeu_ps(out + 4, _mm_shuffle_ps(uv, c1, topUvThenPair));    // uL vT x1 y1
                    _mm_storeu_ps(out + 8, _mm_shuffle_ps(zc, uv, _MM_SHUFFLE(1, 2, 1, 0)));  // z c uR vT
                    _mm_storeu_ps(out + 12, _mm_shuffle_ps(c2, zc, pairThenZc));      // x2 y2 z c
                    _mm_storeu_ps(out + 16, _mm_shuffle_ps(uv, c3, bottomUvThenPair)); // uR vB x3 y3
                    _mm_storeu_ps(out + 20, _mm_shuffle_ps(zc, uv, _MM_SHUFFLE(3, 0, 1, 0)));  // z c uL vB
                    out += 24;
                    pass.spriteSlot = slot;
                    slot = slot + 1u == pass.spriteCount ? 0u : slot + 1u;
                };
                write(0, corner0[0], corner1[0], corner2[0], corner3[0], std::false_type{});
                write(1, corner0[0], corner1[0], corner2[0], corner3[0], std::true_type{});
                write(2, corner0[1], corner1[1], corner2[1], corner3[1], std::false_type{});
                write(3, corner0[1], corner1[1], corner2[1], corner3[1], std::true_type{});
                pass.spriteCounter = counter0 + 3u;
                pass.spriteKnown = true;
                continue;
            }
        }
        alignas(16) std::array<float, 4> amount;
        alignas(16) std::array<float, 8> c0, c1, c2, c3;
        std::memcpy(amount.data(), &f, sizeof f);
        std::memcpy(c0.data(), &p0x, sizeof p0x);
        std::memcpy(c0.data() + 4, &p0y, sizeof p0y);
        std::memcpy(c1.data(), &p1x, sizeof p1x);
        std::memcpy(c1.data() + 4, &p1y, sizeof p1y);
        std::memcpy(c2.data(), &p2x, sizeof p2x);
        std::memcpy(c2.data() + 4, &p2y, sizeof p2y);
        std::memcpy(c3.data(), &p3x, sizeof p3x);
        std::memcpy(c3.data() + 4, &p3y, sizeof p3y);
        float colorAmount = pass.colorAmount;
        Color color = pass.color;
        int32_t lastLane = -1;
        uint32_t lastSlot = 0;
        for (int32_t l = 0;;) {
            for (; granted > 0; ++l, slot = slot + 1u == pass.spriteCount ? 0u : slot + 1u) {
                const float fl = amount[static_cast<size_t>(l)];
                if (fl == 0.0f)
                    continue;
                // Past the bulge f is 1 piece after piece: the colour is worked out once per change.
                if (fl != colorAmount) {
                    colorAmount = fl;
                    color = Color::Lerp(bowelColor, bulgeColor, fl);
                }
                const QuadSource& source = pass.sources[slot];
                const size_t x = static_cast<size_t>(l);
                FastSheet::PutQuad(q, Vector2(c0[x], c0[x + 4]), Vector2(c1[x], c1[x + 4]), Vector2(c2[x], c2[x + 4]),
                                   Vector2(c3[x], c3[x + 4]), depth, source.uL, source.vT, source.uR, source.vB, color);
                q += 4;
                --granted;
                lastLane = l;
                lastSlot = slot;
            }
            if (left <= 0)
                break;
            q = pass.sheet->ReserveQuads(left, granted, depth);
            left -= granted;
        }
        if (lastLane >= 0) {
            pass.spriteCounter = counter0 + static_cast<uint32_t>(lastLane);
            pass.spriteSlot = lastSlot;
            pass.spriteKnown = true;
        }
        pass.colorAmount = colorAmount;
        pass.color = color;
    }
    return stop;
}

inline bool MonsterUtilityBowel::DrawTentaclePiece(Pass& pass, Piece& piece, Vector2 from, Vector2 to,
                                                   Vector2 direction, float stepLength, int32_t k)
{
    bool stop = false;
    if (piece.lengthSoFar > maxDrawnLength) {
        to = pass.tip;
        stop = true;
    }
    piece.direction = direction;
    const Vector2 previousNormal = piece.normal;
    const Vector2 newNormal(-direction.Y, direction.X);

    const float startLength = piece.lengthSoFar;
    const float f = std::clamp((startLength - bulgePosition) * 0.5f, 0.0f, 1.0f) *
                    std::clamp((bulgePosition + 32.0f - startLength) * 0.3f, 1.0f, 2.0f);
    const int32_t index = piece.spriteIndex;
    piece.lengthSoFar += stepLength;
    // Hidden pieces (behind the bulge) only count their length.
    if (f != 0.0f) {
        const size_t w = static_cast<size_t>(k * piece.waveStep);
        const float waveStart = piece.waves ? piece.waves[w] : Wave(pass, index - 1);
        const float waveEnd = piece.waves ? piece.waves[w + 1] : Wave(pass, index);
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

inline const MonsterUtilityBowel::QuadSource* MonsterUtilityBowel::Source(Pass& pass, int32_t counter)
{
    // Neighbouring pieces take consecutive sprites, so the wrap is carried rather than divided.
    const uint32_t c = static_cast<uint32_t>(counter);
    if (!pass.spriteKnown || c != pass.spriteCounter) {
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
    QuadSource& source = pass.spriteSlot < pass.sources.size() ? pass.sources[pass.spriteSlot] : pass.beyond;
    if (!source.sheet || &source == &pass.beyond) {
        const Graphics::Sprite& sprite = bowelTexture->GetUnchecked(pass.spriteSlot);
        if (!sprite.spriteSheet)
            return nullptr;
        // The texture coordinates as the sprite batch derives them from the sprite's region.
        source.sheet = sprite.spriteSheet;
        const Engine::FloatRect& r = sprite.floatRect;
        source.uL = r.position.X * source.sheet->TexelWidth();
        source.vT = r.position.Y * source.sheet->TexelHeight();
        source.uR = r.size.X * source.sheet->TexelWidth() + source.uL;
        source.vB = r.size.Y * source.sheet->TexelHeight() + source.vT;
    }
    return &source;
}

inline Framework::Color MonsterUtilityBowel::Mix(Pass& pass, float f) const
{
    // Past the bulge f is 1 piece after piece: the colour is worked out once per change.
    if (f != pass.colorAmount) {
        pass.colorAmount = f;
        pass.color = Color::Lerp(bowelColor, bulgeColor, f);
    }
    return pass.color;
}

inline void MonsterUtilityBowel::AppendQuad(Pass& pass, int32_t counter, Vector2 p0, Vector2 p1, Vector2 p2,
                                            Vector2 p3, float f)
{
    const QuadSource* source = Source(pass, counter);
    if (!source) {
        bowelTexture->GetUnchecked(pass.spriteSlot).DrawQuad(p0, p1, p2, p3, bowelColor); // reports the missing sheet
        return;
    }
    const Color color = Mix(pass, f);
    source->sheet->DrawQuad(p0, p1, p2, p3, source->uL, source->vT, source->uR, source->vB, color);
}

} // namespace Zividuz::Gameplay::Objects
