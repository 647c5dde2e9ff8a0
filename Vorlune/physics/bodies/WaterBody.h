#pragma once
#include <cstdint>
#include <vector>

#include "physics/Body.h"

namespace Zividuz::Physics::Bodies {

// A rectangular volume of water or goo whose top carries a wave of up to 512 heights 4 px apart.
// Bodies in it feel buoyancy, drag and a gentle wave force; their entry splashes the surface.
class WaterBody : public Body {
public:
    static constexpr std::int32_t maxPoints = 512;
    static constexpr float wavePointSeparation = 4.0f;
    static constexpr float invWavePointSeparation = 0.25f;

    // Fails when the width asks for more than 512 surface points.
    WaterBody(PhysicsSystem* system, PhysicalPoint* point, float width, float height);
    ~WaterBody() override;

    float floorCollisionDecay = 0.5f;
    FluidType fluidType = FluidType::WATER;
    bool reportCollisionEvents = true;
    float waveDissipation = 0.9999f;
    float waveSpeed = 0.25f;
    float viscosity = 1.0f;
    std::vector<float> oldWavePoints;
    std::vector<float> wavePoints;
    std::vector<float> waveVelocities;

    float Width() const { return width; }
    void SetWidth(float value);
    float Height() const { return height; }
    void SetHeight(float value);
    float HalfWidth() const { return halfWidth; }
    float HalfHeight() const { return halfHeight; }
    void UpdateDimensions();
    PhysicalPoint* Point() const { return center; }

    void AddForce(Vector2 f) override;
    void Reset() override;
    void Prepare() override;
    void PrepareForThreading() override { center->PrepareForThreading(); }
    void Update() override { center->Update(); }
    void ThreadUpdateAABB() override;
    bool ContainsPoint(Vector2 point) override;
    bool Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                 Vector2& normal) override;
    bool RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                    Vector2& normal) override;
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;

    void ClearWaves();
    // One step of the surface: main thread.
    void UpdateWaves();
    // Pushes the surface around position.x down by splash within radius and up in the ring
    // beyond. From the collision pass the splash is kept and applied at synchronisation, so the
    // surface only ever changes on the main thread; on a body handed to the pass, a main-thread
    // splash is held back and replayed there too.
    void Splash(Vector2 position, float splash, float radius);
    // A small periodic force field.
    Vector2 GetWave(Vector2 position) const;

    void ApplyAfterPass() override;

protected:
    void ComputeAABB() override;
    void ReplayHeldChange(HeldChange change, Vector2 value, bool flag) override;

private:
    struct PendingSplash {
        Vector2 position;
        float splash;
        float radius;
    };
    void ApplySplash(Vector2 position, float splash, float radius);

    float width, height;
    float halfWidth = 0.0f, halfHeight = 0.0f;
    std::vector<PendingSplash> pendingSplashes; // written by the collision pass only
    std::vector<PendingSplash> heldSplashes;    // main thread, while the pass owns the body
    std::size_t heldSplashReplayed = 0;
};

} // namespace Zividuz::Physics::Bodies
