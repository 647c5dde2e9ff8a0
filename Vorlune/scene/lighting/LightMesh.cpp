// A light's visibility mesh: a fan around the light through the corners and wall crossings
// under its square (or cone), cut where two rays beside each candidate meet the walls, with a
// fading band past each lit wall.
#include "scene/lighting/Lighting.h"

#include "engine/services/GameSystem.h"
#include "engine/math/EngineMath.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "physics/CollisionMask.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "saves/BindData.h"
#include "saves/SaveTraits.h"

#include "FrameworkTypes.h"
#include "NumericCast.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene {

using Framework::Color;
using Framework::Vector2;
using Edge = Lighting::Light::Edge;

namespace {

const Vector2 unitX(1, 0);

Vector2 Normalized(Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

// Treats rotation as (cos, sin) and turns v from X towards Y; the length is kept only if rotation
// has unit length.
Vector2 Rotated(Vector2 v, Vector2 rotation)
{
    return {v.X * rotation.X - v.Y * rotation.Y, v.X * rotation.Y + v.Y * rotation.X};
}

// Buckets are 32 units wide: 95.7 truncates to 95, and 95 >> 5 is 2. Negative indices are left for
// UpdateMesh to clamp.
int32_t Bucket(float value)
{
    return Framework::SaturatingCast<int32_t>(std::trunc(value)) >> 5;
}

bool Inside(Vector2 p, float r) { return std::fabs(p.X) <= r && std::fabs(p.Y) <= r; }

} // namespace

Lighting::Light::Light() = default;

void Lighting::Light::Describe(Reflection::TypeBuilder<Light>& type)
{
    type.Name("Zividuz.Scene.Lighting+Light", vorluneModule);
    type.Field("position", &Light::position);
    type.Field("color", &Light::color);
    type.Field("intensity", &Light::intensity);
    type.Field("radius", &Light::radius);
    type.Field("bleeding", &Light::bleeding);
    type.Field("isCastingShadows", &Light::isCastingShadows);
}

void Lighting::Light::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.Lighting+Light+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("position", &Data::position);
    bound.Field("color", &Data::color);
    bound.Field("intensity", &Data::intensity);
    bound.Field("radius", &Data::radius);
    bound.Field("bleeding", &Data::bleeding);
    bound.Field("isCastingShadows", &Data::isCastingShadows);
}

Lighting::Light::Light(Engine::GameSystem* game, Lighting* parent, Vector2 position, float radius, float bleeding,
                       Color color, bool isCastingShadows, float intensity, int32_t maxVertices, LightCreateMode mode)
{
    Initialize(game, parent, position, radius, bleeding, color, isCastingShadows, intensity, maxVertices, mode);
}

void Lighting::Light::Initialize(Engine::GameSystem* owner, Lighting* lighting, Vector2 at, float r, float bleed,
                                 Color colour, bool castShadows, float brightness, int32_t maxVertices,
                                 LightCreateMode mode)
{
    game = owner;
    parent = lighting;
    position = at;
    radius = r;
    bleeding = bleed;
    color = colour;
    isCastingShadows = castShadows;
    intensity = brightness;
    physics = game ? game->Physics() : (parent ? parent->Physics() : nullptr);
    // The size of the vector is only room; currentVertex tells how many entries are in use. A
    // light without shadows needs just the 6 vertices of its square.
    outVertices.assign(static_cast<std::size_t>(castShadows ? std::max(1, maxVertices) : 6), LightVertex{});
    currentVertex = 0;
    if (mode == LightCreateMode::UPDATE_MESH_ON_INIT)
        UpdateMesh();
}

void Lighting::Light::SetPosition(Vector2 value)
{
    if (std::floor(value.X) == std::floor(position.X) && std::floor(value.Y) == std::floor(position.Y))
        return;
    position = value;
    ScheduleUpdate();
}

void Lighting::Light::SetIsCastingShadows(bool value)
{
    if (value == isCastingShadows)
        return;
    isCastingShadows = value;
    // Turning shadows off drops the cone, and SetPie does nothing until they are on again, so a
    // cone has to be set after shadows are enabled.
    if (!value) {
        pieAngle = 0;
        pieMid = pieStart = pieEnd = unitX;
    }
    ScheduleUpdate();
}

void Lighting::Light::SetPie(Vector2 direction, Vector2 rotation)
{
    if (!isCastingShadows)
        return;
    const Vector2 oldStart = pieStart, oldEnd = pieEnd;
    if (rotation == unitX || rotation == Vector2(0, 0)) {
        pieAngle = 0;
        pieMid = pieStart = pieEnd = unitX;
    } else {
        // The direction is turned both ways by the half opening, and pieAngle is the cross product
        // of the two edges, the sine of the full opening. Direction (1, 0) with rotation (0.8,
        // 0.6) gives start (0.8, -0.6), end (0.8, 0.6) and 0.96. It is negative for openings past
        // 180 degrees, which InPie relies on.
        pieMid = direction;
        pieEnd = Normalized(Rotated(direction, rotation));
        pieStart = Normalized(Rotated(direction, Vector2(rotation.X, -rotation.Y)));
        pieAngle = pieStart.X * pieEnd.Y - pieStart.Y * pieEnd.X;
    }
    if (pieStart != oldStart || pieEnd != oldEnd)
        ScheduleUpdate();
}

void Lighting::Light::ScheduleUpdate()
{
    // The flag stays up until UpdateMesh lowers it, so several changes in one step leave one entry
    // on the stack. The entry is this light's address, so the light must not move or die before
    // UpdateMeshes has run.
    if (scheduleUpdate || !parent)
        return;
    parent->UpdateMesh(*this);
    scheduleUpdate = true;
}

float Lighting::Light::GetEdgeSortKey(Vector2 offset) const
{
    Vector2 v = offset;
    // Turns a cone's candidates so that pieMid lies at angle 0. The jump from pi to -pi then falls
    // opposite the cone, and keys rise without a break from pieStart to pieEnd.
    if (pieAngle != 0)
        v = Vector2(v.X * pieMid.X + v.Y * pieMid.Y, v.Y * pieMid.X - v.X * pieMid.Y);
    const float key = Engine::EngineMath::SimpleApproxAtan2(v.Y, v.X);
    // A candidate on the light itself has no direction; it sorts first instead of poisoning the sort.
    return std::isnan(key) ? -4.0f : key;
}

// Appends a vertex given relative to the light, doubling the room when it is full. The square maps
// to texture coordinates 0 to 1: with radius 100, (50, -100) becomes (0.75, 0). It reads
// invRadius, which UpdateMesh has to set first.
void Lighting::Light::Write(Vector2 v, float alpha)
{
    if (static_cast<std::size_t>(currentVertex) == outVertices.size())
        outVertices.resize(std::max<std::size_t>(1, 2 * static_cast<std::size_t>(currentVertex)));
    const Vector2 p = position + v;
    aabb.UpdateIteration(p.X, p.Y);
    outVertices[static_cast<std::size_t>(currentVertex++)] =
        LightVertex{p, Vector2(v.X * 0.5f * invRadius + 0.5f, v.Y * 0.5f * invRadius + 0.5f), alpha};
}

Edge Lighting::Light::Converted(Edge edge) const
{
    edge.leftSidePosition -= position;
    edge.rightSidePosition -= position;
    edge.normalizedPosition = Normalized(edge.leftSidePosition);
    edge.sortKey = GetEdgeSortKey(edge.normalizedPosition);
    return edge;
}

void Lighting::Light::AddEdge(Vector2 point, Vector2 normal)
{
    const Vector2 direction = Normalized(point);
    parent->edgeBuffer.push_back(Edge{GetEdgeSortKey(direction), point, point, direction, normal, false});
}

// The cross products tell on which side of each edge x lies. Below 180 degrees x must be past the
// start and before the end; above that, either is enough. Points exactly on a narrow cone's edges
// are left out, and GetPieEdges adds those two rays itself.
bool Lighting::Light::InPie(Vector2 x) const
{
    const float c1 = pieStart.X * x.Y - pieStart.Y * x.X;
    const float c2 = pieEnd.X * x.Y - pieEnd.Y * x.X;
    return pieAngle > 0 ? (c1 > 0 && c2 < 0) : (c1 > 0 || c2 < 0);
}

void Lighting::Light::AddSegmentEdge(const Physics::StaticWallCollider& wall, bool pie)
{
    const float r = radius;
    const Vector2 a = wall.Start() - position, b = wall.End() - position;
    if ((a.Y < -r && b.Y < -r) || (a.Y > r && b.Y > r) || (a.X < -r && b.X < -r) || (a.X > r && b.X > r))
        return;
    const Vector2 n = wall.Normal();
    const Vector2 t = Vector2(-n.Y, n.X) * 0.2f;
    const Vector2 a2 = a - t, b2 = b + t;
    Vector2 point;
    if (Engine::EngineMath::SegmentRectIntersection(a2, b2, wall.Slopes(), -r, -r, r, r, point) && (!pie || InPie(point)))
        AddEdge(point, Vector2(0, 0));
    // Walks the same wall from its other end, with the slopes negated to match, so a wall that
    // crosses the square twice can give both points.
    if (Engine::EngineMath::SegmentRectIntersection(b2, a2, -wall.Slopes(), -r, -r, r, r, point) && (!pie || InPie(point)))
        AddEdge(point, Vector2(0, 0));
}

void Lighting::Light::GetEdges(std::vector<Edge>& queried, const std::vector<Physics::StaticWallCollider>& walls)
{
    // Here queried is the parent's edgeBuffer, the vector AddEdge appends to. The corners must be
    // converted before anything is appended, or candidates already relative to the light would be
    // shifted twice.
    for (Edge& edge : queried)
        edge = Converted(edge);
    for (const Physics::StaticWallCollider& wall : walls)
        AddSegmentEdge(wall, false);
    const float r = radius;
    AddEdge(Vector2(-r, -r), Vector2(0, 0));
    AddEdge(Vector2(r, -r), Vector2(0, 0));
    AddEdge(Vector2(r, r), Vector2(0, 0));
    AddEdge(Vector2(-r, r), Vector2(0, 0));
}

void Lighting::Light::GetPieEdges(const std::vector<Edge>& queried, const std::vector<Physics::StaticWallCollider>& walls)
{
    parent->edgeBuffer.clear();
    for (const Edge& edge : queried)
        if (InPie(edge.leftSidePosition - position))
            parent->edgeBuffer.push_back(Converted(edge));
    for (const Physics::StaticWallCollider& wall : walls)
        AddSegmentEdge(wall, true);
    // The middle ray keeps a wide cone's wedges below 180 degrees even with no walls about: an
    // opening of 270 degrees becomes two of 135.
    AddEdge(pieMid * radius, Vector2(0, 0));
    AddEdge(pieStart * radius, Vector2(0, 0));
    AddEdge(pieEnd * radius, Vector2(0, 0));
}

bool Lighting::Light::CastSide(Vector2 side, Vector2 reach, Vector2& point, Vector2& normal) const
{
    Physics::RaycastResult hit;
    if (physics && physics->ActiveLayer() &&
        physics->Raycast(Engine::Segment(position + side, position + reach + side), Physics::CollisionMask::LEVEL_SHADOW,
                         hit)) {
        // Moving back by 1.1 times the offset puts the point just across the centre line: a ray
        // 0.2 to one side yields a point 0.02 to the other.
        point = hit.point - side * 1.1f - position;
        normal = hit.normal;
        // A hit outside the square still hands its point and normal to the mesh; the false result
        // only bars the candidate from the merge in UpdateMesh.
        return Inside(point, radius);
    }
    point = reach;
    normal = Vector2(0, 0);
    return false;
}

void Lighting::Light::UpdateMesh()
{
    const Vector2 P = position;
    const float r = radius;
    edges.clear();
    scheduleUpdate = false;
    currentVertex = 0;
    invRadius = 1.0f / r;

    if (!isCastingShadows) {
        aabb.Clear();
        for (Vector2 v : {Vector2(-r, -r), Vector2(r, -r), Vector2(r, r), Vector2(-r, -r), Vector2(r, r), Vector2(-r, r)})
            Write(v, 1);
        return;
    }
    if (!parent)
        return;

    const bool pie = pieAngle != 0;
    Engine::AABB box(P.X - r, P.Y - r, P.X + r, P.Y + r);
    if (pie)
        box.Update(P, r, pieStart, pieEnd);
    // These buffers belong to the parent and are reused from light to light, so two lights of one
    // parent must not be rebuilt at the same time.
    std::vector<Physics::StaticWallCollider>& walls = parent->wallBuffer;
    std::vector<Edge>& candidates = parent->edgeBuffer;
    std::vector<Edge>& queried = pie ? parent->edgeBuffer2 : parent->edgeBuffer;
    walls.clear();
    candidates.clear();
    queried.clear();
    if (physics)
        if (Physics::ICollisionLayer* layer = physics->ActiveLayer()) {
            // Clamped to the layer's buckets. A box wholly off the layer leaves the minimum above
            // the maximum: with 10 buckets across, a box starting at x = 400 gives 12 against 9.
            const Physics::BucketSpan span{std::max(0, Bucket(box.minX)), std::min(layer->BucketsW() - 1, Bucket(box.maxX)),
                                           std::max(0, Bucket(box.minY)), std::min(layer->BucketsH() - 1, Bucket(box.maxY))};
            if (!span.IsEmpty())
                physics->QueryBucketWallsAndEdges(span, walls, queried);
        }
    aabb.Clear();
    if (pie)
        GetPieEdges(queried, walls);
    else
        GetEdges(queried, walls);

    const int32_t n = static_cast<int32_t>(candidates.size());
    if (n == 0) {
        walls.clear();
        candidates.clear();
        return;
    }
    // Stable, so candidates with equal keys keep the order they were gathered in; an insertion
    // sort, since a light has few candidates and std::stable_sort would allocate every rebuild.
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        const Edge moved = candidates[i];
        std::size_t j = i;
        for (; j > 0 && moved.sortKey < candidates[j - 1].sortKey; --j)
            candidates[j] = candidates[j - 1];
        candidates[j] = moved;
    }

    // A full light visits its first candidate again to close the fan, so 4 unmerged candidates
    // make 4 wedges; a cone stays open and makes one wedge fewer than it has candidates.
    const int32_t steps = pie ? n : n + 1;
    Edge previous;
    const float s = bleeding;
    for (int32_t i = 0; i < steps; ++i) {
        Edge& e = candidates[static_cast<std::size_t>(i % n)];
        const Vector2 d = e.normalizedPosition;
        // p points towards growing angles, so left is the ray facing the next candidate and right
        // the one facing the previous. Where a corner hides a farther wall the two land at
        // different distances, and that step is the shadow's edge.
        const Vector2 p = Vector2(-d.Y, d.X) * 0.2f;
        const Vector2 f = d * r * areaOverflow;
        Vector2 left, right, n1, n2;
        const bool leftInside = CastSide(p, f, left, n1);
        const bool rightInside = CastSide(-p, f, right, n2);
        e.leftSidePosition = left;
        e.rightSidePosition = right;
        const Vector2 zero(0, 0);
        // A corner between two wall pieces that run on almost straight needs no wedge of its own:
        // both rays land less than about 2.8 units apart on faces with nearly equal normals.
        // Leaving previous untouched lets the next wedge span it. Added rays have a zero normal
        // and are kept, as are the first two candidates and the closing one.
        if (i >= 2 && i < n && e.normal != zero && previous.normal != zero && leftInside && rightInside &&
            (left - right).LengthSquared() < 8 && Vector2::Dot(n1, n2) > 0.95f) {
            edges.push_back(e);
            continue;
        }
        // Each wedge runs from the previous candidate's left point to this one's right point, as 9
        // vertices: one lit triangle to the light, then two for the band behind the wall. The band
        // falls from alpha 1 to 0 over the bleeding distance: with 32, a wall point at (100, 0)
        // fades out at (132, 0).
        if (i > 0) {
            const Vector2 A = previous.leftSidePosition, a = previous.normalizedPosition;
            const Vector2 B = right, b = d;
            Write(B, 1);
            Write(A, 1);
            Write(zero, 1);
            Write(B + b * s, 0);
            Write(A + a * s, 0);
            Write(A, 1);
            Write(A, 1);
            Write(B, 1);
            Write(B + b * s, 0);
        }
        edges.push_back(e);
        previous = e;
    }
    walls.clear();
    candidates.clear();
}

} // namespace Zividuz::Scene
