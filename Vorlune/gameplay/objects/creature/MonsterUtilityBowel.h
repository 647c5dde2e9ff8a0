#pragma once
// The rope of flesh from the creature to the body it possesses: a polyline laid point by point
// as the body moves away, drawn as a pulsing textured strip. Pure geometry; no physics body.
#include "engine/time/SweepFloat.h"
#include "gameplay/objects/creature/MovementTentacle.h"
#include "graphics/FastSpriteBatch.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;

class MonsterUtilityBowel {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;

    enum class Animation : int32_t { NONE = 0, RETRACTING = 1, BOWEL_MOVEMENT = 2 };

    static constexpr int32_t pointCapacity = 512;

    MonsterUtilityBowel(IMonsterWorld& game, Graphics::SpriteCollection& sprites);

    Vector2 CurrentPoint() const { return points.empty() ? origin : points.back(); }
    Vector2 PreviousPoint() const { return points.size() < 2 ? origin : points[points.size() - 2]; }
    Vector2 FollowPoint() const;
    float TotalLength() const { return totalLength; }
    bool IsAnimating() const { return animation != Animation::NONE; }
    float AnimationProgress() const { return 1.0f - retraction->current; }
    float SegmentLength() const { return segmentLength; }
    void SetSegmentLength(float value)
    {
        segmentLength = value;
        segmentLengthSquared = value * value;
    }
    float SupersampledSegmentLength() const { return supersampledSegmentLength; }
    void SetSupersampledSegmentLength(float value)
    {
        supersampledSegmentLength = value;
        supersamplerScaler = 1.0f / value;
    }

    void Update(Vector2 start, Vector2 target, bool removeLoops);
    void UpdateLength(Vector2 start, Vector2 end);
    // Advances a running animation and draws the rope; returns the drawn tip.
    Vector2 Draw(Vector2 start, Vector2 end, const CreatureBatches& batch, float follow);
    void ClearPoints();
    // The pulsing width's waves of `count` (a multiple of four) consecutive sprite indices from
    // `first`: the quick cosine of index × 0.8 + turn. FillWaves takes the widest form the
    // processor runs; the baseline form runs on any.
    static void FillWaves(double turn, int32_t first, int32_t count, float* out);
    static void FillWavesBaseline(double turn, int32_t first, int32_t count, float* out);
    void Retract(float speed);
    void TransformIntoVictim();

    float segmentLength = 32.0f;
    float segmentLengthSquared = 1024.0f;
    float supersampledSegmentLength = 8.0f;
    float supersamplerScaler = 0.125f;
    int32_t spriteOffset = 0;
    float addThickness = 1.0f;
    float minThickness = 2.0f;
    float maxAnimThickness = 1.0f;
    Color bowelColor{128, 128, 128, 255};
    Color bulgeColor = Color::White();
    float totalLength = 0.0f;
    Vector2 origin;
    std::vector<Vector2> points;
    Graphics::SpriteCollection* bowelTexture;
    IMonsterWorld* game;
    float maxDrawnLength = 0.0f;
    float bulgePosition = 0.0f;
    std::optional<Engine::SweepFloat> retraction;
    Animation animation = Animation::NONE;

private:
    using FastSheet = Graphics::FastSpriteBatch::SpriteSheet;
    struct QuadSource {
        FastSheet* sheet = nullptr;
        float uL = 0.0f, vT = 0.0f, uR = 0.0f, vB = 0.0f;
    };
    static constexpr int32_t waveRun = 64;
    // The running values of one Draw.
    struct Pass {
        const CreatureBatches* batch;
        double turn;
        float invLen;
        float lengthSoFar;
        Vector2 tip;
        int32_t spriteIndex;
        Vector2 direction;
        Vector2 normal;
        // The last thickness wave looked up: neighbouring pieces share one index, so each
        // piece looks up one value (the table lookup wraps through a division).
        int32_t waveIndex = std::numeric_limits<int32_t>::min();
        float wave = 0.0f;
        // The last sprite taken and its place in the collection; the first sprites' sheets and
        // texture coordinates, filled as they are first drawn.
        bool spriteKnown = false;
        uint32_t spriteCounter = 0;
        uint32_t spriteSlot = 0;
        uint32_t spriteCount = 0;
        std::array<QuadSource, 16> sources{};
        // The source of a sprite beyond those, worked out again each time.
        QuadSource beyond{};
        // The one sheet every sprite is on, or null.
        FastSheet* sheet = nullptr;
        // A segment's two waves while the sprites do not advance.
        std::array<float, 2> waves{};
        // Waves from stripBase on, for advancing sprites (a lane's width past the run's end).
        bool stripFilled = false;
        int32_t stripBase = 0;
        std::array<float, waveRun + 4> strip{};
        // The last colour mixed, and its amount.
        float colorAmount = std::numeric_limits<float>::quiet_NaN();
        Color color{};
        // Segments before this one are walked from a guessed direction: their curves are kept
        // apart from those a whole walk laid.
        int32_t warmUpEnd = 0;
    };
    // The first segment from the rope's start that crosses the open stretch to the target, or -1.
    int32_t FirstCrossing(Vector2 openStart, Vector2 openEnd, Vector2 u, int32_t n) const;
    // Segments walked, undrawn, before the first drawn one when the hidden ones are skipped.
    static constexpr int32_t warmUpSegments = 24;
    template <typename From, typename Lengths>
    int32_t SkipHiddenSegments(Pass& pass, int32_t n, const From& from, const Lengths& lengthsOf,
                               const std::array<uint64_t, 4>& walkKey);
    // The lengths that walk measured by segment, and the point each ends on: the first
    // `measured` (but the first segment's, which follows the anchor) hold for the key's
    // displacement while their points stay.
    struct HiddenWalk {
        std::array<uint64_t, 4> key{};
        int32_t measured = 0;
        std::vector<float> lengths;
        std::vector<Vector2> points;
    };
    HiddenWalk hiddenWalk;
    static float Wave(Pass& pass, int32_t index);
    bool SupersampleTentacle(Pass& pass, int32_t segment, Vector2 from, Vector2 to);
    // The running values a segment's pieces carry from one to the next.
    struct Piece {
        Vector2 direction;
        Vector2 normal;
        float lengthSoFar;
        int32_t spriteIndex;
        // The segment's waves from its first piece's start edge on, or null to look each up;
        // with a fixed sprite index every piece takes the first two.
        const float* waves;
        int32_t waveStep;
    };
    bool DrawTentaclePiece(Pass& pass, Piece& piece, Vector2 from, Vector2 to, Vector2 direction, float stepLength,
                           int32_t k);
    void AppendQuad(Pass& pass, int32_t counter, Vector2 p0, Vector2 p1, Vector2 p2, Vector2 p3, float f);
    // The sheet and texture coordinates of the sprite a counter picks, or null when that
    // sprite has no sheet (drawing it reports that).
    const QuadSource* Source(Pass& pass, int32_t counter);
    Color Mix(Pass& pass, float f) const;

    // A segment's pieces as its curve lays them. They follow from its ends, the direction it
    // starts with and the piece length alone, so a draw meeting the same four bits for bit
    // takes them as laid before: the rope rarely changes between frames. Entry 0 of the
    // positions and normals stands for the segment's start, which each draw supplies.
    static constexpr int32_t curvePieces = 8;
    static constexpr size_t curveLanes = curvePieces + 4;
    struct SegmentCurve {
        std::array<uint64_t, 4> key{};
        int32_t count = -1;
        float length = 0.0f;
        float stepLength = 0.0f;
        Vector2 exitDirection;
        alignas(16) std::array<float, curveLanes> x{};
        alignas(16) std::array<float, curveLanes> y{};
        alignas(16) std::array<float, curveLanes> normalX{};
        alignas(16) std::array<float, curveLanes> normalY{};
    };
    const float* SegmentWaves(Pass& pass, float len, int32_t count);
    bool DrawKept(Pass& pass, SegmentCurve& curve, Vector2 from);
    // A segment met for the first time (or changed): its curve laid, kept and drawn, or one
    // of more than curvePieces pieces drawn piece by piece.
    [[gnu::noinline]] bool LayAndDraw(Pass& pass, int32_t segment, Vector2 from, Vector2 to,
                                      const std::array<uint64_t, 4>& key);
    bool DrawCurve(Pass& pass, SegmentCurve& curve, Vector2 from, const float* waves, int32_t waveStep);
    SegmentCurve* Kept(Pass& pass, int32_t segment);
    std::vector<SegmentCurve> curves;
    // The lead-in's curves, by segment modulo their count: the lead-in moves a segment at a time.
    std::array<SegmentCurve, 32> leadInCurves{};
    SegmentCurve scratchCurve;
};

} // namespace Zividuz::Gameplay::Objects
