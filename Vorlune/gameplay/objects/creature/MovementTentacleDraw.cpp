#include "gameplay/objects/creature/MovementTentacle.h"

#include "engine/math/SquareRoots.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"

#include "NumericCast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zividuz::Gameplay::Objects {

namespace {

// Point i's place along the rope, i / 24, and how far toward the anchor it flies, 0.99 of that
// plus 0.01: worked out once.
constexpr std::array<float, MovementTentacle::maxPointIndex + 1> alongRope = [] {
    std::array<float, MovementTentacle::maxPointIndex + 1> g{};
    for (int i = 0; i <= MovementTentacle::maxPointIndex; ++i)
        g[static_cast<size_t>(i)] = static_cast<float>(i) / MovementTentacle::maxPointIndex;
    return g;
}();
constexpr std::array<float, MovementTentacle::maxPointIndex + 1> reach = [] {
    std::array<float, MovementTentacle::maxPointIndex + 1> r{};
    for (size_t i = 0; i < r.size(); ++i)
        r[i] = 0.99f * alongRope[i] + 0.01f;
    return r;
}();

// How much thinner segment i is than the first: (i / 24) x 0.5, for every slot of the frames.
constexpr std::array<float, TentacleFrames::slots> taper = [] {
    std::array<float, TentacleFrames::slots> t{};
    for (int i = 0; i < TentacleFrames::slots; ++i)
        t[static_cast<size_t>(i)] = static_cast<float>(i) / MovementTentacle::maxPointIndex * 0.5f;
    return t;
}();

float Taper(int index)
{
    if (index >= 0 && index < TentacleFrames::slots)
        return taper[static_cast<size_t>(index)];
    return static_cast<float>(index) / MovementTentacle::maxPointIndex * 0.5f;
}

// The rope's points as four-wide columns: the turns, the places along it and the reaches, with
// the padding past point 24 repeating nothing that is drawn.
constexpr int ropeColumns = (MovementTentacle::maxPointIndex + 1 + 3) / 4 * 4;
template <typename F>
constexpr std::array<float, ropeColumns> RopeColumn(F f)
{
    std::array<float, ropeColumns> c{};
    for (int i = 0; i <= MovementTentacle::maxPointIndex; ++i)
        c[static_cast<size_t>(i)] = f(static_cast<size_t>(i));
    return c;
}
alignas(16) const std::array<float, ropeColumns> angleX = RopeColumn([](size_t i) { return MovementTentacle::angles[i].X; });
alignas(16) const std::array<float, ropeColumns> angleY = RopeColumn([](size_t i) { return MovementTentacle::angles[i].Y; });
alignas(16) constexpr std::array<float, ropeColumns> alongColumn = RopeColumn([](size_t i) { return alongRope[i]; });
alignas(16) constexpr std::array<float, ropeColumns> reachColumn = RopeColumn([](size_t i) { return reach[i]; });

// Queues the segments of one drawn tentacle straight into their frames' sheets: each is the
// frame turned along the segment, its pivot at the start, as long as the segment and as thick
// as the frame times the taper. The points are gathered first and the segments worked out in
// passes of four without calls between them; the corners are computed operation for operation
// as the sprite batch turns a quad about its pivot, only four segments at a time.
class TentacleStrip {
public:
    static constexpr int maxPoints = MovementTentacle::maxPointIndex + 2;
    // Whole groups of four segments, so the passes run over full vectors.
    static constexpr int paddedSegments = (maxPoints - 1 + 3) / 4 * 4;

    TentacleStrip(const TentacleFrames& look, bool isFat, Framework::Color colour)
        : look(look), fat(isFat ? 1.2f : 1.0f), colour(colour)
    {
    }

    void Add(Framework::Vector2 p)
    {
        Set(count, p);
        ++count;
    }
    // Point i, for loops that fill the points and then give their count.
    void Set(int i, Framework::Vector2 p)
    {
        xs[static_cast<size_t>(i)] = p.X;
        ys[static_cast<size_t>(i)] = p.Y;
    }
    void SetCount(int points) { count = points; }
    float* Xs() { return xs.data(); }
    float* Ys() { return ys.data(); }

    // Segment k runs from point k to point k + 1 and is drawn as segment firstIndex + k.
    void Draw(int firstIndex)
    {
        const int segments = count - 1;
        if (segments <= 0)
            return;
        // Past the last point the padding repeats it: zero-length segments, never drawn.
        for (int k = count; k < paddedSegments + 1; ++k) {
            xs[static_cast<size_t>(k)] = xs[static_cast<size_t>(count - 1)];
            ys[static_cast<size_t>(k)] = ys[static_cast<size_t>(count - 1)];
        }
#if defined(__SSE2__)
        if (look.sheet != nullptr && firstIndex >= 0 && firstIndex + paddedSegments <= TentacleFrames::slots) {
            DrawOnOneSheet(firstIndex, segments);
            return;
        }
#endif
        DrawEach(firstIndex, segments);
    }

private:
#if defined(__SSE2__)
    static_assert(sizeof(Graphics::FastSpriteBatch::Vertex) == 24 &&
                      offsetof(Graphics::FastSpriteBatch::Vertex, Color) == 12 &&
                      offsetof(Graphics::FastSpriteBatch::Vertex, TextureCoordinate) == 16,
                  "the quads are written as x, y, z, colour, u, v");
    void DrawOnOneSheet(int firstIndex, int segments)
    {
        const int n = (segments + 3) / 4 * 4;
        // Corner j of segment k as the pair (x, y) at corners[j][2k].
        alignas(16) float corners[4][2 * paddedSegments];
        unsigned drawn = 0;
        const __m128 zero = _mm_setzero_ps(), fatter = _mm_set1_ps(fat);
        for (int k = 0; k < n; k += 4) {
            const auto at = static_cast<size_t>(k), i = static_cast<size_t>(firstIndex + k);
            const __m128 fx = _mm_loadu_ps(&xs[at]), fy = _mm_loadu_ps(&ys[at]);
            const __m128 dx = _mm_sub_ps(_mm_loadu_ps(&xs[at + 1]), fx), dy = _mm_sub_ps(_mm_loadu_ps(&ys[at + 1]), fy);
            const __m128 len = _mm_sqrt_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)));
            drawn |= static_cast<unsigned>(_mm_movemask_ps(_mm_cmpneq_ps(len, zero))) << k;
            // The directions of zero-length segments come out as not-a-number and are not used.
            const __m128 c = _mm_div_ps(dx, len), sn = _mm_div_ps(dy, len);
            const __m128 thickness = _mm_mul_ps(_mm_loadu_ps(&look.height[i]), _mm_sub_ps(fatter, _mm_loadu_ps(&taper[i])));
            const __m128 left = _mm_mul_ps(_mm_loadu_ps(&look.left[i]), len);
            const __m128 right = _mm_mul_ps(_mm_loadu_ps(&look.right[i]), len);
            const __m128 top = _mm_mul_ps(_mm_loadu_ps(&look.top[i]), thickness);
            const __m128 bottom = _mm_mul_ps(_mm_loadu_ps(&look.bottom[i]), thickness);
            const auto turn = [&](__m128 lx, __m128 ly, float* xy) {
                const __m128 x = _mm_add_ps(fx, _mm_sub_ps(_mm_mul_ps(lx, c), _mm_mul_ps(ly, sn)));
                const __m128 y = _mm_add_ps(fy, _mm_add_ps(_mm_mul_ps(lx, sn), _mm_mul_ps(ly, c)));
                _mm_store_ps(xy, _mm_unpacklo_ps(x, y));
                _mm_store_ps(xy + 4, _mm_unpackhi_ps(x, y));
            };
            turn(left, top, &corners[0][2 * at]);
            turn(right, top, &corners[1][2 * at]);
            turn(right, bottom, &corners[2][2 * at]);
            turn(left, bottom, &corners[3][2 * at]);
        }
        drawn &= (1u << segments) - 1;
        int left = std::popcount(drawn);
        Graphics::FastSpriteBatch::SpriteSheet& sheet = *look.sheet;
        int k = 0;
        while (left > 0) {
            int granted;
            float z;
            Graphics::FastSpriteBatch::Vertex* q = sheet.ReserveQuads(left, granted, z);
            left -= granted;
            // Each vertex is x, y, z, colour, u, v: two of them make three vectors.
            const __m128 zc = _mm_castsi128_ps(_mm_set_epi32(static_cast<int>(std::bit_cast<uint32_t>(colour)),
                                                             static_cast<int>(std::bit_cast<uint32_t>(z)),
                                                             static_cast<int>(std::bit_cast<uint32_t>(colour)),
                                                             static_cast<int>(std::bit_cast<uint32_t>(z))));
            for (; granted > 0; ++k) {
                if ((drawn >> k & 1u) == 0)
                    continue;
                const auto at = static_cast<size_t>(2 * k);
                const __m128 uv = _mm_load_ps(look.uv[static_cast<size_t>(firstIndex + k)].data()); // uL, vT, uR, vB
                const auto pair = [&](int corner) { return reinterpret_cast<const __m64*>(&corners[corner][at]); };
                auto* out = reinterpret_cast<float*>(q);
                _mm_storeu_ps(out, _mm_loadl_pi(zc, pair(0)));                          // x0 y0 z c
                _mm_storeu_ps(out + 4, _mm_loadh_pi(uv, pair(1)));                      // uL vT x1 y1
                _mm_storeu_ps(out + 8, _mm_shuffle_ps(zc, uv, _MM_SHUFFLE(1, 2, 1, 0))); // z c uR vT
                _mm_storeu_ps(out + 12, _mm_loadl_pi(zc, pair(2)));                     // x2 y2 z c
                _mm_storeu_ps(out + 16, _mm_loadh_pi(_mm_movehl_ps(uv, uv), pair(3)));   // uR vB x3 y3
                _mm_storeu_ps(out + 20, _mm_shuffle_ps(zc, uv, _MM_SHUFFLE(3, 0, 1, 0))); // z c uL vB
                q += 4;
                --granted;
            }
        }
    }
#endif

    // Frame by frame, for frames that are missing, empty or spread over several sheets.
    void DrawEach(int firstIndex, int segments)
    {
        const int n = (segments + 3) / 4 * 4;
        alignas(16) std::array<float, paddedSegments> dx, dy, len{}; // zeroed: the optimiser cannot tell n > 0
        for (int k = 0; k < n; ++k) {
            const auto at = static_cast<size_t>(k);
            dx[at] = xs[at + 1] - xs[at];
            dy[at] = ys[at + 1] - ys[at];
            len[at] = dx[at] * dx[at] + dy[at] * dy[at];
        }
        Engine::SquareRoots(len.data(), n);
        for (int k = 0; k < n; ++k) {
            const auto at = static_cast<size_t>(k);
            dx[at] /= len[at];
            dy[at] /= len[at];
        }
        for (int k = 0; k < segments; ++k) {
            const auto at = static_cast<size_t>(k);
            const int index = firstIndex + k;
            if (len[at] != 0)
                Put(Frame(index), Framework::Vector2(xs[at], ys[at]), Framework::Vector2(dx[at], dy[at]), len[at], index);
        }
    }

    void Put(const Graphics::Sprite& frame, Framework::Vector2 from, Framework::Vector2 dir, float len, int index)
    {
        using Framework::Vector2;
        const float thickness = frame.Height() * (fat - Taper(index));
        Graphics::FastSpriteBatch::SpriteSheet* sheet = frame.spriteSheet;
        if (sheet == nullptr) {
            frame.DrawRotated(from, dir, colour, Vector2(len, thickness)); // raises the missing sheet
            return;
        }
        const Vector2 pivot = frame.pivot;
        const float left = -pivot.X * len, right = (1.0f - pivot.X) * len;
        const float top = -pivot.Y * thickness, bottom = (1.0f - pivot.Y) * thickness;
        const float c = dir.X, n = dir.Y;
        const auto turn = [&](float lx, float ly) { return Vector2(from.X + (lx * c - ly * n), from.Y + (lx * n + ly * c)); };
        const Engine::FloatRect& r = frame.floatRect;
        const float uL = r.position.X * sheet->TexelWidth(), vT = r.position.Y * sheet->TexelHeight();
        sheet->DrawQuad(turn(left, top), turn(right, top), turn(right, bottom), turn(left, bottom), uL, vT,
                        r.size.X * sheet->TexelWidth() + uL, r.size.Y * sheet->TexelHeight() + vT, colour);
    }

    // The last large frame for the first three segments, then the ordinary frames in turn.
    const Graphics::Sprite& Frame(int index) const
    {
        if (index < 3)
            return (*look.large)[look.large->Count() - 1]; // an empty collection raises
        return (*look.small)[index];
    }

    const TentacleFrames& look;
    float fat;
    Framework::Color colour;
    std::array<float, paddedSegments + 1> xs, ys;
    int count = 0;
};

} // namespace

void TentacleFrames::Use(const Graphics::SpriteCollection& largeFrames, const Graphics::SpriteCollection& smallFrames)
{
    if (large == &largeFrames && small == &smallFrames)
        return;
    large = &largeFrames;
    small = &smallFrames;
    sheet = nullptr;
    if (largeFrames.Count() == 0 || smallFrames.Count() == 0)
        return;
    Graphics::FastSpriteBatch::SpriteSheet* common = largeFrames[largeFrames.Count() - 1].spriteSheet;
    for (int i = 0; i < slots; ++i) {
        const Graphics::Sprite& frame = i < 3 ? largeFrames[largeFrames.Count() - 1] : smallFrames[i];
        if (frame.spriteSheet == nullptr || frame.spriteSheet != common)
            return;
        const auto at = static_cast<size_t>(i);
        height[at] = frame.Height();
        left[at] = -frame.pivot.X;
        right[at] = 1.0f - frame.pivot.X;
        top[at] = -frame.pivot.Y;
        bottom[at] = 1.0f - frame.pivot.Y;
        const Engine::FloatRect& r = frame.floatRect;
        const float uL = r.position.X * common->TexelWidth(), vT = r.position.Y * common->TexelHeight();
        uv[at] = {uL, vT, r.size.X * common->TexelWidth() + uL, r.size.Y * common->TexelHeight() + vT};
    }
    sheet = common;
}

void MovementTentacle::DrawTentaclePart(const CreatureBatches&, Vector2 from, Vector2 to, int index, Framework::Color colour)
{
    TentacleFrames frames;
    frames.Use(*tentacleLargeSprite, *tentacleSprites);
    TentacleStrip strip(frames, isFat, colour);
    strip.Add(from);
    strip.Add(to);
    strip.Draw(index);
}

void MovementTentacle::Draw(const CreatureBatches& batches, Framework::Color colour)
{
    if (!isActive)
        return;
    TentacleFrames frames;
    Draw(batches, colour, frames);
}

void MovementTentacle::Draw(const CreatureBatches& batches, Framework::Color colour, TentacleFrames& frames)
{
    if (!isActive)
        return;
    frames.Use(*tentacleLargeSprite, *tentacleSprites);
    const float lerp = batches.lerp;
    const double time = batches.time;
    const Vector2 start = point->Interpolate(lerp);
    auto d = static_cast<float>((time - shootTime) / (shootEndTime - shootTime));
    if (isPullingBack)
        d = 1 - d;
    const float dc = std::clamp(d, 0.0f, 1.0f);
    const Framework::Color tint(static_cast<int>(static_cast<float>(colour.R) * randomColor),
                                static_cast<int>(static_cast<float>(colour.G) * randomColor),
                                static_cast<int>(static_cast<float>(colour.B) * randomColor), static_cast<int>(colour.A));
    TentacleStrip strip(frames, isFat, tint);
    strip.Add(start);
    if (isPullingBack) {
        const int g = std::clamp(Framework::CheckedRoundHalfEven<int>((1.0f - GetPullbackLerp(time)) * 24.0).value_or(0), 0,
                                 maxPointIndex);
        for (int i = 0; i <= g; ++i) {
            const auto at = static_cast<size_t>(i);
            strip.Add(oldPositions[at] + (positions[at] - oldPositions[at]) * lerp);
        }
        strip.Draw(0);
        return;
    }
    const Vector2 anchor = GetTarget(lerp) - normal * 4.0f;
    if (mustPullBackOnContact)
        d = std::min(d, 1.0f);
#if defined(__SSE__)
    // Four points at a time, each operation as the scalar form below does it.
    {
        float* xs = strip.Xs() + 1;
        float* ys = strip.Ys() + 1;
        const __m128 vdc = _mm_set1_ps(dc), vrandom = _mm_set1_ps(random), sixteen = _mm_set1_ps(16.0f);
        const __m128 nx = _mm_set1_ps(normal.X), ny = _mm_set1_ps(normal.Y), flatten = _mm_set1_ps(0.7f);
        const __m128 vd = _mm_set1_ps(d), one = _mm_set1_ps(1.0f), zero = _mm_setzero_ps();
        const __m128 sx = _mm_set1_ps(start.X), sy = _mm_set1_ps(start.Y);
        const __m128 ax = _mm_set1_ps(anchor.X), ay = _mm_set1_ps(anchor.Y);
        for (size_t i = 0; i < static_cast<size_t>(ropeColumns); i += 4) {
            const __m128 spread = _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(_mm_load_ps(&alongColumn[i]), vdc), vrandom), sixteen);
            const __m128 ox = _mm_mul_ps(_mm_load_ps(&angleX[i]), spread), oy = _mm_mul_ps(_mm_load_ps(&angleY[i]), spread);
            const __m128 k = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(nx, ox), _mm_mul_ps(ny, oy)), flatten);
            const __m128 o2x = _mm_sub_ps(ox, _mm_mul_ps(nx, k)), o2y = _mm_sub_ps(oy, _mm_mul_ps(ny, k));
            // std::clamp(v, 0, 1), not-a-number and negative zero included.
            const __m128 t = _mm_max_ps(zero, _mm_min_ps(one, _mm_mul_ps(_mm_load_ps(&reachColumn[i]), vd)));
            const __m128 rest = _mm_sub_ps(one, t);
            _mm_storeu_ps(xs + i, _mm_add_ps(_mm_mul_ps(sx, rest), _mm_mul_ps(_mm_add_ps(ax, o2x), t)));
            _mm_storeu_ps(ys + i, _mm_add_ps(_mm_mul_ps(sy, rest), _mm_mul_ps(_mm_add_ps(ay, o2y), t)));
        }
    }
#else
    for (int i = 0; i <= maxPointIndex; ++i) {
        const float g = alongRope[static_cast<size_t>(i)];
        const Vector2 o = angles[static_cast<size_t>(i)] * (g * dc * random * 16.0f);
        const Vector2 o2 = o - normal * (Vector2::Dot(normal, o) * 0.7f);
        const float t = std::clamp(reach[static_cast<size_t>(i)] * d, 0.0f, 1.0f);
        strip.Set(i + 1, start * (1 - t) + (anchor + o2) * t);
    }
#endif
    strip.SetCount(maxPointIndex + 2);
    strip.Draw(0);
}

void MovementTentacle::DrawWorm(const CreatureBatches& batches, Framework::Color colour, float amount)
{
    const float lerp = batches.lerp;
    const int v = std::clamp(Framework::CheckedRoundHalfEven<int>(std::min(1.0f, amount) * maxWormPointIndex).value_or(0), 0,
                             maxWormPointIndex);
    if (v < 1)
        return;
    TentacleFrames frames;
    frames.Use(*tentacleLargeSprite, *tentacleSprites);
    TentacleStrip strip(frames, isFat, colour);
    for (int i = 0; i <= v; ++i) {
        const auto at = static_cast<size_t>(i);
        strip.Add(oldPositions[at] + (positions[at] - oldPositions[at]) * lerp);
    }
    strip.Draw(1);
}

} // namespace Zividuz::Gameplay::Objects
