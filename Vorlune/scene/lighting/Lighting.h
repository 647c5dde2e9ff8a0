#pragma once
// The light system of a running level: the lights queued each frame go into the light map as
// additive meshes, the level's light masks are written over them, and the scene is recomposed
// through the light map with the sky and the chamber's parallaxes. Lights that moved rebuild
// their visibility meshes once per game step.
#include "engine/math/AABB.h"
#include "engine/objects/DisposableResource.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/collision/StaticWallCollider.h"
#include "saves/DataModel.h"

#include "Color.h"
#include "DepthStencilState.h"
#include "Matrix.h"
#include "Vector2.h"
#include "Vector3.h"
#include "VertexDeclaration.h"
#include "VertexPositionColor.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Framework {
class Effect;
class EffectParameter;
class GraphicsDevice;
class RasterizerState;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class Camera;
class GameSystem;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class PhysicsSystem;
}

namespace Zividuz::Scene {

class Chamber;

enum class LightCreateMode : int32_t { UPDATE_MESH_ON_INIT = 0, DONT_UPDATE_MESH_ON_INIT = 1 };

// A light-batch vertex: position with depth, the light's colour in the normal slot, and the
// coordinate into the falloff texture.
struct LightBatchVertex {
    Framework::Vector3 Position;
    Framework::Vector3 Normal;
    Framework::Vector2 TextureCoordinate;
    static const Framework::VertexDeclaration& Declaration();
};
static_assert(sizeof(LightBatchVertex) == 32);

// Sees the steps of ApplyLight as they run (1 to 14).
class ILightingTrace {
public:
    virtual ~ILightingTrace() = default;
    virtual void Step(int32_t step) = 0;
};

class Lighting : public Engine::DisposableResource {
public:
    struct LightVertex {
        Framework::Vector2 position;
        Framework::Vector2 texture;
        float alpha = 0;
    };

    // One point or cone light with its visibility mesh (a triangle list around the light).
    class Light {
    public:
        using Edge = Physics::CollisionBucket::Edge;
        static constexpr float areaOverflow = 1.2f;
        static constexpr int32_t maxInitialVertices = 63;

        Light();
        Light(Engine::GameSystem* game, Lighting* parent, Framework::Vector2 position, float radius, float bleeding,
              Framework::Color color, bool isCastingShadows, float intensity, int32_t maxVertices, LightCreateMode mode);
        void Initialize(Engine::GameSystem* game, Lighting* parent, Framework::Vector2 position, float radius,
                        float bleeding, Framework::Color color, bool isCastingShadows, float intensity,
                        int32_t maxVertices, LightCreateMode mode);

        Framework::Vector2 Position() const { return position; }
        // Moves within the same whole pixel change nothing, not even the stored position.
        void SetPosition(Framework::Vector2 value);
        bool IsCastingShadows() const { return isCastingShadows; }
        void SetIsCastingShadows(bool value);
        // rotation is the cone's half opening as (cos, sin); unit X or zero makes a full light.
        void SetPie(Framework::Vector2 direction, Framework::Vector2 rotation);
        const std::vector<LightVertex>& LightVertices() const { return outVertices; }
        int32_t LightVertexCount() const { return currentVertex; }
        bool Invalidated() const { return scheduleUpdate; }
        const std::vector<Edge>& Edges() const { return edges; }
        float PieAngle() const { return pieAngle; }
        Framework::Vector2 PieStart() const { return pieStart; }
        Framework::Vector2 PieEnd() const { return pieEnd; }

        // Rebuilds the mesh now.
        void UpdateMesh();
        // The candidate's angle key; a zero vector gets the lowest key, never a NaN.
        float GetEdgeSortKey(Framework::Vector2 offset) const;
        // Puts the light on its parent's rebuild stack once.
        void ScheduleUpdate();

        float radius = 0, invRadius = 0, intensity = 10, bleeding = 32;
        Framework::Color color;
        Engine::AABB aabb;

        // The saved light (the cone is not saved); its chamber hands it to the light system again.
        struct Data : Saves::DataModel<Light> {
            Framework::Vector2 position;
            Framework::Color color;
            float intensity = 0;
            float radius = 0;
            float bleeding = 0;
            bool isCastingShadows = false;
            static void Describe(Reflection::TypeBuilder<Data>& type);
        };
        static void Describe(Reflection::TypeBuilder<Light>& type);

    private:
        void Write(Framework::Vector2 v, float alpha);
        void GetEdges(std::vector<Edge>& queried, const std::vector<Physics::StaticWallCollider>& walls);
        void GetPieEdges(const std::vector<Edge>& queried, const std::vector<Physics::StaticWallCollider>& walls);
        void AddSegmentEdge(const Physics::StaticWallCollider& wall, bool pie);
        void AddEdge(Framework::Vector2 point, Framework::Vector2 normal);
        bool InPie(Framework::Vector2 x) const;
        Edge Converted(Edge edge) const;
        // A ray beside the candidate, moved sideways by `side`; the hit (moved back past the
        // ray's offset) or the ray's end, relative to the light. True when the hit lies in the square.
        bool CastSide(Framework::Vector2 side, Framework::Vector2 reach, Framework::Vector2& point,
                      Framework::Vector2& normal) const;

        Engine::GameSystem* game = nullptr;
        Physics::PhysicsSystem* physics = nullptr;
        Lighting* parent = nullptr;
        Framework::Vector2 position;
        int32_t currentVertex = 0;
        std::vector<LightVertex> outVertices;
        std::vector<Edge> edges;
        float pieAngle = 0;
        Framework::Vector2 pieMid{1, 0}, pieStart{1, 0}, pieEnd{1, 0};
        bool scheduleUpdate = false;
        bool isCastingShadows = true;
    };

    static constexpr int32_t maxLightVertices = 1536;
    static constexpr int32_t chamberTriangles = 16;
    static constexpr int32_t skyTriangles = 2;
    static constexpr int32_t chamberShadowFade = 64;
    static const std::array<int32_t, 6> skyIndices;
    // Depth test passing only on a strictly nearer depth, writes on.
    static const Framework::DepthStencilState& ShadowDepth();

    // Loads the falloff texture and the effects when the game has a graphics device.
    explicit Lighting(Engine::GameSystem& game);
    // Meshes only, over a physics world without a game (nothing is drawn).
    explicit Lighting(Physics::PhysicsSystem& physics);
    ~Lighting() override;

    void SetPixelResolution(int32_t width, int32_t height);
    Light CreateLight(Framework::Vector2 position, float radius, Framework::Color color, int32_t maxVertices);
    Light CreateLight(Framework::Vector2 position, float radius, float bleeding, Framework::Color color,
                      float intensity, int32_t maxVertices);
    Light CreateLight(Framework::Vector2 position, float radius, float bleeding, Framework::Color color,
                      bool castShadows, float intensity, int32_t maxVertices);

    // Queues the light for this frame (the light must live until ApplyLight).
    void DrawLight(Light& light);
    void UpdateMesh(Light& light) { invalidatedMeshes.push_back(&light); }
    // Rebuilds the meshes on the stack, last pushed first.
    void UpdateMeshes();
    void ApplyLight(const Engine::Camera& camera);
    void DrawPostChamberShadow(const Engine::Camera& camera);
    Framework::Color GetFinalAmbientColor(const Chamber* chamber) const;

    const std::vector<Light*>& QueuedLights() const { return lights; }
    const std::vector<Light*>& InvalidatedMeshes() const { return invalidatedMeshes; }
    const std::array<int32_t, 48>& ChamberIndices() const { return chamberIndices; }
    const std::array<Framework::VertexPositionColor, 12>& HelperVertices() const { return helperVertices; }
    const Framework::Matrix& CurrentMatrix() const { return currentMatrix; }
    Physics::PhysicsSystem* Physics() const { return physics; }
    // The depth a light at queue index i of n is drawn at: rising with i, strictly inside the
    // projection's near and far planes.
    static float LightDepth(int32_t i, int32_t n);

    Framework::Color skyColor{0, 0, 0, 255}, ambientColor{0, 0, 0, 255};
    ILightingTrace* trace = nullptr;

    // The main-thread buffers a rebuild fills (walls, candidates, a cone's queried corners).
    std::vector<Physics::StaticWallCollider> wallBuffer;
    std::vector<Physics::CollisionBucket::Edge> edgeBuffer, edgeBuffer2;

protected:
    void DisposeManaged() override;

private:
    void Trace(int32_t step) const
    {
        if (trace)
            trace->Step(step);
    }
    void DrawLight(const Light& light, float depth);
    void BeginLightBatch() { currentVertex = 0; }
    void EndLightBatch();
    void DrawChamberShadow(const Engine::Camera& camera, const Framework::Matrix& matrix, int32_t inset);
    void DrawSky(const Engine::Camera& camera, const Framework::Matrix& matrix, Framework::Color color);
    void SetHelperVertex(int32_t index, float x, float y, float alpha);
    void SetHelperVertex(int32_t index, float x, float y, Framework::Color color);
    bool Setting(int32_t which) const;

    Engine::GameSystem* game = nullptr;
    Physics::PhysicsSystem* physics = nullptr; // the game's, or the one given without a game
    Framework::GraphicsDevice* graphicsDevice = nullptr;
    Framework::Effect* shadowEffect = nullptr;
    Framework::Effect* lightPostprocessing = nullptr;
    Framework::Effect* chamberOverlayEffect = nullptr;
    Framework::Effect* skyEffect = nullptr;
    Framework::EffectParameter* shadowMatrixParam = nullptr;
    Framework::EffectParameter* chamberOverlayMatrix = nullptr;
    Framework::EffectParameter* skyMatrix = nullptr;
    Framework::EffectParameter* lightMapParam = nullptr;
    Framework::Texture2D* defaultLight = nullptr;
    std::vector<Light*> lights;
    std::vector<Light*> invalidatedMeshes;
    int32_t currentVertex = 0;
    std::vector<LightBatchVertex> lightVertices;
    std::array<Framework::VertexPositionColor, 12> helperVertices{};
    std::array<int32_t, 48> chamberIndices{};
    Framework::Matrix currentMatrix = Framework::Matrix::Identity();
    int32_t width = 0, height = 0;
};

} // namespace Zividuz::Scene
