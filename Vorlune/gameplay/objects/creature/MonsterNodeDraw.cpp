// How a node puts itself on screen: its blob and inner worms, the flesh toward its neighbours,
// its mouth, its cocoon look and the class change lines.
#include "gameplay/objects/creature/MonsterNode.h"

#include "engine/math/EngineMath.h"
#include "engine/math/Vector2Extensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/objects/creature/MonsterJointPool.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>

namespace Zividuz::Gameplay::Objects {

using Engine::EngineMath;
using Framework::Color;
using Graphics::BatchManager;

namespace {

// Rounding down rather than toward zero keeps negative input in range as well: -0.25 gives 0.75,
// not -0.25.
float Frac(double v) { return static_cast<float>(v - std::floor(v)); }

// From the display positions: the physical ones belong to the collision pass while drawing.
Framework::Vector2 DisplayNormal(const Physics::StretchableJoint& joint)
{
    // A joint missing an end gives the zero vector, the same answer as two ends on one spot, so a
    // caller cannot tell the two cases apart.
    if (!joint.a || !joint.b)
        return {};
    const Framework::Vector2 d = joint.b->displayPosition - joint.a->displayPosition;
    const float length = d.Length();
    return length > 0.0f ? d / length : Framework::Vector2();
}

// Turns v by the angle of by. Normalizing by first keeps the length of v, so callers may pass a by
// of any length except zero; both callers here hold one component at 1 for that reason.
Framework::Vector2 Rotate(Framework::Vector2 v, Framework::Vector2 by)
{
    return Engine::Vector2Extensions::ComplexMul(Framework::Vector2::Normalize(by), v);
}

} // namespace

// Empty outside the hurt cooldown, which lets callers skip the effect instead of applying a
// neutral value. Inside it the strength falls with the square of what is left: progress 0 gives 1,
// 0.5 gives 0.25, 1 gives 0.
std::optional<float> MonsterNode::HurtSquash() const
{
    if (!parent || !parent->IsHurtCooldown())
        return std::nullopt;
    const float p = std::clamp(parent->HurtCooldownProgress(), 0.0f, 1.0f);
    return (1.0f - p) * (1.0f - p);
}

// Sets displayPos, which DrawMouth reads, so it has to run before the mouth is drawn or the mouth
// sits where the body was the last time. The worms go over the flesh sprite.
void MonsterNode::DrawBody(BatchManager& batches, Color color)
{
    displayPos = center->Interpolate(batches.lerp);
    const double t = animationOffset + batches.time * 8.0;
    // The sine swings from -1 to 1, so the pulse runs between 0.7 and 1.0 of scale and never
    // swells past it.
    float s = scale * ((EngineMath::QuickSin(t) - 1.0f) * 0.15f + 1.0f);
    // The flesh frame advances only while the point moves faster than 2; a slower node holds the
    // last frame it showed.
    if (center->displayVelocity.Length() > 2.0f)
        biomassSprite = static_cast<int32_t>(t * 0.25);
    // How far the node has turned into its water look. It stays 0 until the morph counter has run
    // out, then grows with depth: 10 gives 0.5, 20 and deeper gives 1.
    const float m = submersionMorphCounter == 0 ? std::clamp(waterDepth * 0.05f, 0.0f, 1.0f) : 0.0f;
    // The fraction of animationOffset makes the worms run at 2 to 3 times t, so nodes with
    // different offsets drift out of step.
    const auto wormFrame = static_cast<int64_t>((Frac(animationOffset) + 2.0) * t + animationOffset);

    // Offsets on either side of 500 swing in opposite directions over time; one of exactly 500
    // stands still.
    const float sign = animationOffset - 500.0 < 0 ? -1.0f : (animationOffset - 500.0 > 0 ? 1.0f : 0.0f);
    const float wob = EngineMath::QuickSin(animationOffset * 0.025 + sign * batches.time * 1.5) * 4.0f;
    Vector2 dir(1, 0);
    // The first joint gives the facing, tilted by the wobble. At wob 4 the turn is (1, -0.4),
    // about 22 degrees.
    if (!connections.empty())
        dir = Rotate(DisplayNormal(connections.front()->joint), Vector2(1, -wob * 0.1f));

    // The same factor sets the size and the push along dir: at 0.25 the sprite is a quarter of its
    // size and shifted by 1.75. Changing displayPos itself carries the worms and the mouth along.
    if (const std::optional<float> k = HurtSquash()) {
        s *= *k;
        displayPos += dir * *k * 7.0f;
    }
    // Flesh shrinks by the share the water look has gained, and at m = 1 it would have no size, so
    // it is left out.
    if (m < 1 && partsSprites)
        (*partsSprites)[biomassSprite].DrawRotated(displayPos + dir * wob, dir, color, s * (1 - m), s * (1 - m));

    // The direction takes its step here, once per DrawBody call, while UpdateCore only turns its
    // target. Drawing a node twice in a frame would therefore turn its worms faster.
    if (wormDirection) {
        wormDirection->ProcessAsymptotic();
        currentWormDirection = Engine::VorluneVector2Extensions::SafeNormalize(wormDirection->current);
    }
    if (underwaterWorms) {
        // Halving the colour channels darkens the inner worms against the flesh; alpha stays
        // whole, so they do not turn more transparent.
        const Color inner(static_cast<uint8_t>(color.R / 2), static_cast<uint8_t>(color.G / 2),
                          static_cast<uint8_t>(color.B / 2), color.A);
        (*underwaterWorms)[wormFrame].DrawRotated(displayPos, currentWormDirection, inner,
                                                 (1 - 1.1f * m) * 0.8f * scale, 0.8f * scale * (1 - m));
    }
    // A positive m implies a morph counter of 0, the same condition under which
    // ProcessMovementTentacles moves this front tentacle as a worm.
    if (m > 0 && !movementTentacles.empty())
        movementTentacles.front().DrawWorm(batches, Color::White(), m);
}

// What all connections of one node share in a frame. LookOfConnections fills it once, then each
// connection needs only Measure for its place and Put for drawing.
struct MonsterNode::ConnectionLook {
    float alpha;
    // Empty when the node is not hurt; Measure then leaves start and length alone.
    std::optional<float> squash;
    float scale;
    float widest;
    float thick;
    // The swell of the two pieces, (QuickSin(piece × 5 + o) − 1) × 3 truncated.
    float swell[2];
    int32_t firstSprite;
    // A view into the node's jointSprites, not a copy: the collection must outlive the look and
    // keep its size. It is never empty once LookOfConnections returned true, which Put's modulo
    // relies on.
    std::span<const std::shared_ptr<Graphics::Sprite>> frames;

    // Where a connection's pieces lie: the first piece's pivot, the direction, the length they
    // cover and their thickness scale.
    struct Place {
        Vector2 p, dir;
        float len, s;
    };
    // Reads only the look and its arguments and changes nothing, so many places can be measured
    // ahead of drawing.
    Place Measure(Vector2 start, Vector2 end) const
    {
        const Vector2 v = end - start;
        float len = v.Length();
        // Ends on the same spot have no direction; the x axis stands in, and the flesh is still
        // drawn with the 5 units added below.
        const Vector2 dir = len > 1e-20f ? v / len : Vector2(1, 0);
        // Hurt flesh overshoots both ends: at full squash the start moves back 10 and the length
        // grows by 30, so the far end reaches 20 past its point.
        if (squash) {
            const float q = *squash * 10.0f;
            start -= dir * q;
            len += 3 * q;
        }
        float s = scale;
        // Long connections thin out as they stretch, counted after the hurt lengthening: 16 keeps
        // full thickness, 26 has half, 36 a third.
        if (len > 16)
            s /= (len - 16) * 0.1f + 1;
        return {start + dir * 5.0f, dir, len + 5, s};
    }
    // The pieces, frame after frame from sprite on (which is left past the last drawn).
    void Put(Place place, Color color, int32_t& sprite) const
    {
        // Length already covered by the pieces before this one.
        float w = 0;
        const auto count = static_cast<uint32_t>(frames.size());
        // As the collection picks it: the index wrapped by the frame count, divided once and
        // then stepped.
        uint32_t at = static_cast<uint32_t>(sprite) % count;
        for (int piece = 0; piece < 2; ++piece) {
            const float g = swell[piece];
            // The second piece starts at 10, so a connection shorter than that is a single piece.
            if (w > place.len)
                break;
            // Stepping matches the modulo except where sprite passes from -1 to 0. With 3 frames,
            // -1 as unsigned falls on frame 0 and sprite 0 is frame 0 again, where a plain step
            // would give 1.
            if (piece > 0)
                at = static_cast<uint32_t>(sprite) == 0 || at + 1 == count ? 0 : at + 1;
            const Graphics::Sprite& frame = *frames[at];
            // A piece grows in over the last 5 units instead of popping up: with a length of 12
            // the second piece has 2 units left and is drawn at 0.4 of its width.
            const float fade = std::clamp((place.len - w) * 0.2f, 0.0f, 1.0f);
            // The swell lies between -6 and 0, so a piece gets longer by as much as it gets
            // thinner before the scale is applied.
            const Vector2 size((widest - g) * fade, (g + thick) * place.s);
            if (frame.spriteSheet != nullptr)
                Graphics::FastSpriteBatch::DrawSprite(*frame.spriteSheet, frame.floatRect, place.p, frame.pivot, place.dir,
                                                      color, size);
            else
                frame.DrawRotated(place.p, place.dir, color, size); // raises the missing sheet
            w += 10;
            place.p += place.dir * 10.0f;
            ++sprite;
        }
    }
};

// Returns false and leaves look untouched when there is nothing to draw with; the look may be used
// only after true.
bool MonsterNode::LookOfConnections(BatchManager& batches, float alpha, ConnectionLook& look) const
{
    if (!jointSprites || jointSprites->Count() == 0)
        return false;
    look.alpha = alpha;
    look.squash = HurtSquash();
    look.scale = alpha * scale;
    const Graphics::Sprite& last = (*jointSprites)[jointSprites->Count() - 1];
    // Width shrinks with the square of alpha while thickness, through scale, shrinks in
    // proportion: alpha 0.5 leaves a quarter of the width and half the thickness.
    look.widest = 1.3f * last.Width() * alpha * alpha;
    const Vector2 worm = wormDirection ? wormDirection->current : Vector2(1, 0);
    // A worm direction shorter than a unit flattens the flesh, down to half the frame height. The
    // floor keeps whole steps: 0.75 of a height of 10 gives 7.
    look.thick = std::floor(std::clamp(worm.LengthSquared(), 0.5f, 1.0f) * last.Height());
    // The pieces lie 5 radians apart on the sine, so they do not swell together.
    const double o = animationOffset + batches.time * 6.0;
    for (int piece = 0; piece < 2; ++piece)
        look.swell[piece] = std::trunc((EngineMath::QuickSin(piece * 5.0 + o) - 1.0f) * 3.0f);
    look.firstSprite = static_cast<int32_t>(animationOffset * 100.0 + batches.time * 0.1);
    look.frames = jointSprites->GetEnumerator();
    return true;
}

// Draws what DrawConnection would for each joint, but builds the look once. The depth fade, the
// end points and the rounding are repeated there and must stay the same in both.
void MonsterNode::DrawConnections(BatchManager& batches, Color color)
{
    // Flesh between nodes goes at half the rate of the body: at depth 20 the body is gone and c is
    // 0.5, and at 40 the connections vanish too.
    const float c = submersionMorphCounter == 0 ? std::clamp(waterDepth * 0.025f, 0.0f, 1.0f) : 0.0f;
    ConnectionLook look;
    if (c >= 1 || connections.empty() || !LookOfConnections(batches, 1 - c, look))
        return;
    // Each end is pulled in from its point by half a radius, so the flesh starts inside the node
    // and not at its centre.
    const float half = static_cast<float>(radius) * 0.5f;
    // A run of connections is measured before any of it is drawn: the measures do not wait on one
    // another, so their square roots and divisions overlap.
    constexpr size_t run = 8;
    std::array<ConnectionLook::Place, run> places;
    std::array<int, run> indices;
    for (size_t first = 0; first < connections.size(); first += run) {
        const size_t last = std::min(connections.size(), first + run);
        size_t n = 0;
        for (size_t j = first; j < last; ++j) {
            // A joint without both ends takes no slot in places; indices remembers the original j,
            // so a gap does not shift the frames of the joints after it.
            const Physics::StretchableJoint& joint = connections[j]->joint;
            if (!joint.a || !joint.b)
                continue;
            const Vector2 normal = DisplayNormal(joint);
            const Vector2 a = joint.a->Interpolate(batches.lerp) + normal * half;
            const Vector2 b = joint.b->Interpolate(batches.lerp) - normal * half;
            // Rounding the ends down to whole units keeps movement within one unit from turning or
            // stretching the flesh.
            places[n] = look.Measure(Vector2(std::floor(a.X), std::floor(a.Y)), Vector2(std::floor(b.X), std::floor(b.Y)));
            indices[n++] = static_cast<int>(j);
        }
        for (size_t k = 0; k < n; ++k) {
            jointSprite = look.firstSprite + indices[k];
            look.Put(places[k], color, jointSprite);
        }
    }
}

// The single-connection form. j has to be the connection's index in the node to get the frame
// DrawConnections would pick.
void MonsterNode::DrawConnection(const JointWrapper& wrapper, BatchManager& batches, Color color, int j)
{
    const float c = submersionMorphCounter == 0 ? std::clamp(waterDepth * 0.025f, 0.0f, 1.0f) : 0.0f;
    const Physics::StretchableJoint& joint = wrapper.joint;
    if (c >= 1 || !joint.a || !joint.b)
        return;
    const Vector2 normal = DisplayNormal(joint);
    const float half = static_cast<float>(radius) * 0.5f;
    Vector2 a = joint.a->Interpolate(batches.lerp) + normal * half;
    Vector2 b = joint.b->Interpolate(batches.lerp) - normal * half;
    a = Vector2(std::floor(a.X), std::floor(a.Y));
    b = Vector2(std::floor(b.X), std::floor(b.Y));
    DrawConnectionBody(a, b, batches, color, j, 1 - c);
}

// For ends the caller has already placed: they are neither pulled in nor rounded here, and alpha
// replaces the depth fade.
void MonsterNode::DrawConnectionBody(Vector2 start, Vector2 end, BatchManager& batches, Color color, int j,
                                     float alpha)
{
    ConnectionLook look;
    if (LookOfConnections(batches, alpha, look))
        DrawConnectionPieces(look, start, end, color, j);
}

void MonsterNode::DrawConnectionPieces(const ConnectionLook& look, Vector2 start, Vector2 end, Color color, int j)
{
    const ConnectionLook::Place place = look.Measure(start, end);
    jointSprite = look.firstSprite + j;
    look.Put(place, color, jointSprite);
}

// Draws a growing strand from e that bends by way of f and ends at g, and returns where its tip is
// at this progress, or e when nothing can be drawn. The curve blends e with a point sliding from f
// to g, so a = 0 lies on e and a = 1 on g, before the sideways wave.
Framework::Vector2 MonsterNode::DrawLerpConnectionBody(const Graphics::SpriteCollection& sprites, Vector2 e, Vector2 f,
                                                       Vector2 g, BatchManager& batches, Color color, float phase,
                                                       float frequency, float amplitude, float progress)
{
    const float h = std::max((f - e).Length(), (g - e).Length());
    if (h == 0 || sprites.Count() == 0)
        return e;
    // One piece per 10 units plus one. With h = 50 and progress 0.5, m is 3 and w runs from 0 to
    // 3.
    const float m = (h * 0.1f + 1) * progress;
    const int count = sprites.Count();
    // Counted back from the end of the sheet, so the tip always wears the last frame: for m = 3
    // and 8 frames, first is 4 and w = 3 lands on 7.
    const int first = count - static_cast<int>(m) - 1;
    const double t = frequency * batches.time + phase;
    const Vector2 n = Engine::VorluneVector2Extensions::SafeNormalize(f - e);
    const Vector2 side(-n.Y, n.X);
    Vector2 prev = e;
    for (int w = 0; static_cast<float>(w) <= m; ++w) {
        const float a = static_cast<float>(w) / (h * 0.1f);
        const float wave = amplitude * EngineMath::QuickSin(a * a * frequency + t);
        // The newest piece grows from nothing to full size as m passes the next whole number, so
        // the strand lengthens smoothly.
        const float piece = std::min(1.0f, m - static_cast<float>(w));
        // When there are more pieces than frames, first is negative and the pieces near e repeat
        // frame 0.
        const Graphics::Sprite& frame = sprites[std::max(first + w, 0) % count];
        const Vector2 point = e + (f + (g - f) * a - e) * a + side * wave;
        const Vector2 d = point - prev;
        const float length = d.Length();
        // The first point can fall on e itself, for instance without a wave; the test avoids
        // dividing by zero.
        if (length > 0)
            frame.DrawRotated(prev, d / length, color, Vector2(length * piece, frame.Height() * piece));
        prev = point;
    }
    // The same curve and wave taken at progress itself, not at a whole piece, so the returned tip
    // moves evenly.
    return e + (f + (g - f) * progress - e) * progress +
           side * (amplitude * EngineMath::QuickSin(frequency * progress * progress + t));
}

void MonsterNode::DrawCocoonBody(BatchManager& batches, Color color, float progress)
{
    if (!partsSprites || cocoonSpritesStride <= 0)
        return;
    // The mask works as a remainder only while cocoonSpritesStride is a power of two: a stride of
    // 4 masks with 3.
    biomassSprite = static_cast<int32_t>(animationOffset * 0.25) & (cocoonSpritesStride - 1);
    // Progress picks the row and biomassSprite the column. With 5 variants, stride 4, progress 0.5
    // and column 1, the row is 2 and the frame 9. Progress has to stay within 0 to 1 to remain
    // inside the rows.
    const int32_t frame =
        biomassSprite + cocoonSpritesStride * static_cast<int32_t>(std::floor((cocoonSpritesVariants - 1) * progress));
    const Vector2 dir = connections.empty() ? Vector2(1, 0) : DisplayNormal(connections.front()->joint);
    (*partsSprites)[frame].DrawRotated(center->Interpolate(batches.lerp), dir, color, 1.0f, 1.0f);
}

void MonsterNode::DrawMouth(BatchManager& batches, Color, float mouthOpeness, bool grabbing)
{
    // The mouth goes away in the same moment the morph counter reaches 0 and the water look may
    // begin.
    if (submersionMorphCounter <= 0 || !mouthBackground || !mouthTeeth)
        return;
    // The mouth trails behind the movement by at most 3 units, the background less than the teeth.
    const Vector2 off = Engine::Vector2Extensions::Clamp(-center->displayVelocity, 3.0f);
    Vector2 dir(1, 0);
    // The offset's fraction gives each node its own fixed turn from the joint, between 90 degrees
    // at 0 and 45 near 1.
    if (!connections.empty())
        dir = Rotate(DisplayNormal(connections.front()->joint), Vector2(Frac(animationOffset * 0.001), 1));
    const float speed = grabbing ? 4.0f : 1.0f;
    const float threshold = grabbing ? 1.6f : 1.8f;
    const float extra = grabbing ? 0.0f : 0.1f;
    const float q = EngineMath::QuickSin((speed * batches.time + animationOffset * 0.02) * 2.0) * 2.0f;
    // The wave peaks at 2, so the mouth twitches shut only around its peaks, by up to 0.2 at rest
    // and 0.4 while grabbing. An openness of 0.5 at rest shows as 0.6 and dips to 0.4.
    const float open = std::min(1.0f, mouthOpeness + extra - std::max(0.0f, q - threshold));
    const float t = Frac(animationOffset * 0.001) * 0.4f + 0.6f;
    const float u = (open - 0.25f) * 0.5f;
    const Color white = Color::White();
    mouthBackground->DrawRotated(displayPos + off * 0.7f, dir, white, open * 2, t);
    // Both jaws use one sprite, the negative scales turning it half round. With t = 0.8 and open =
    // 0.65, u is 0.2 and the scales are (-1.0, -0.6) here and (0.6, 1.0) for the other jaw; at
    // open 0.25 they match.
    mouthTeeth->DrawRotated(displayPos + off + dir * 13.0f * open, dir, white, -t - u, u - t);
    mouthTeeth->DrawRotated(displayPos + off - dir * 13.0f * open, dir, white, t - u, u + t);
}

void MonsterNode::DrawTentacles(BatchManager& batches, Color color)
{
    // Any depth at all hides these, without the gradual fade the body has.
    if (waterDepth > 0)
        return;
    const float sc = scale * ((EngineMath::QuickSin(animationOffset + batches.time * 6.0) - 1.0f) * 0.05f + 1.0f);
    const Vector2 at = center->Interpolate(batches.lerp);
    const CreatureBatches pass = CreatureBatches::Of(batches);
    DecorationTentacle::DrawGroup(tentacles, at, center->displayVelocity, pass, color, sc, 1);
}

// For callers that keep no TentacleFrames: the one made here lasts for this call alone, so nothing
// carries over to the next node.
void MonsterNode::DrawMovementTentaclesBackground(BatchManager& batches, Color color)
{
    TentacleFrames frames;
    DrawMovementTentaclesBackground(batches, color, frames);
}

void MonsterNode::DrawMovementTentaclesBackground(BatchManager& batches, Color color, TentacleFrames& frames)
{
    const CreatureBatches pass = CreatureBatches::Of(batches);
    for (MovementTentacle& tentacle : movementTentacles)
        tentacle.Draw(pass, color, frames);
}

void MonsterNode::DrawAdhesive(BatchManager& batches)
{
    if (adhesives.empty())
        return;
    const CreatureBatches pass = CreatureBatches::Of(batches);
    for (const Adhesive& adhesive : adhesives)
        adhesive.Draw(pass, *center);
}

void MonsterNode::DrawAdditive(BatchManager& batches)
{
    // A burner that is still heating up shows nothing, though UpdateCore already runs it.
    if (burner.isBurning)
        burner.Draw(batches, center->Interpolate(batches.lerp), center->displayVelocity);
}

void MonsterNode::DrawClassChangeFeedback(BatchManager& batches, Color color)
{
    const Vector2 from = center->Interpolate(batches.lerp);
    // Lines go to every neighbour without marking links as done, so a link both nodes list is
    // drawn twice when both are asked.
    for (MonsterNode* other : connectedNodes)
        batches.Pixels().PutLine(from, other->center->Interpolate(batches.lerp), color);
}

} // namespace Zividuz::Gameplay::Objects
