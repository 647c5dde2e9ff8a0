#pragma once
// The rope of flesh from the creature to the body it possesses: a polyline laid point by point
// as the body moves away, drawn as a pulsing textured strip. Pure geometry; no physics body.
#include "engine/time/SweepFloat.h"
#include "gameplay/objects/MovementTentacle.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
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
    // The running values of one Draw.
    struct Pass {
        const CreatureBatches* batch;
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
    };
    static float Wave(Pass& pass, int32_t index);
    bool SupersampleTentacle(Pass& pass, Vector2 from, Vector2 to);
    bool DrawTentaclePiece(Pass& pass, Vector2 from, Vector2 to, float stepLength);
};

} // namespace Zividuz::Gameplay::Objects
