/*
 * Declares the pool, its strip vertex and its saved form. Initialize or InitializeForLoad fills
 * the pointers and optionals; after that Update changes body, level and rect, and Draw turns them
 * into vertices. Most accessors read that shared state directly, and those that dereference it
 * need an initialized pool.
 */
#pragma once
// A rectangular pool of water, or of hot goo when it is a hot spring, from the level's water
// layer. The water body makes the waves; the pool adds its look, wind swells, spray from crests,
// goo tentacles, a surface that moves with its circuit signal (with a rumble and a filling
// sound), and splash sounds that AI hears. No system: the level keeps, steps and draws its pools.
#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"
#include "engine/objects/GameObject.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/LevelObjectSeams.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"
#include "Vector3.h"
#include "Vector4.h"
#include "VertexDeclaration.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
template <class T>
class HotReloadMonoAsset;
}
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class WaterBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class ISceneryWorld;

// A strip vertex: the normal carries the texture scale along the pool and the wave height.
struct WaterVertex {
    // Z stays 0; Draw supplies the layer depth through its matrix.
    Framework::Vector3 Position;
    // Draw overwrites Y of the surface vertices with the wave height divided by the texture
    // height.
    Framework::Vector3 Normal;
    Framework::Vector2 TextureCoordinate;
    static const Framework::VertexDeclaration& Declaration();
};

// Neither copy nor move it once initialized: the physics body and the callbacks hold its address.
class Water : public Engine::GameObject, public Scene::LevelWater {
public:
    using Vector2 = Framework::Vector2;
    // Least time between two splash sounds of one body, in ticks of 1e7 per clock unit, so 0.9 of
    // a unit.
    static constexpr int64_t splashCooldown = 9'000'000;
    // Collisions in this first stretch of the mode are ignored, so bodies that start out in water
    // make no splash.
    static constexpr int64_t quietStartTicks = 10'000'000;
    // Sixteen damped columns at each end need 32 points if they are not to overlap.
    static constexpr int32_t minSwellPoints = 32;
    // Highest point a tentacle may pull the surface to; negative is up.
    static constexpr float tentacleHeight = -24.0f;
    static constexpr Framework::Vector4 waterColor{0.0f, 0.05f, 0.1f, 0.3f};
    static constexpr Framework::Vector4 hotSpringColor{0.2f, 0.08f, 0.1f, 0.3f};
    static constexpr Framework::Vector4 highlightColor{0.5f, 0.55f, 0.6f, 0.4f};
    static constexpr Framework::Color sprayColor{255, 255, 255, 178};

    // Saved as level progress: a restored pool resumes from its level, speed and target.
    struct Data : Saves::DataModel<Water> {
        float oldLevel = 0, initWidth = 0, initHeight = 0;
        Vector2 initPosition;
        float levelChange = 0, levelChangeSpeed = 0, windMultiplier = 0;
        bool isHotSpring = false;
        Saves::Ref state;
        Saves::CopiedData::PhysicalPointSmall point;
        Saves::CopiedData::SweepFloat level;
        void OnSave(Saves::DataInstances& instances, Water& water) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Water& water) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Water();
    ~Water() override;
    static void Describe(Reflection::TypeBuilder<Water>& type);

    Water& Initialize(ISceneryWorld& world, Vector2 position, float width, float height, float levelChange,
                      float levelChangeSpeed, bool isHotSpring, float windMultiplier);
    // Needs the init fields already filled in, and leaves state as it is.
    void InitializeForLoad(ISceneryWorld& world);

    void Update() override;
    void PrecomputeSwells() override;
    const Engine::AABB& Box() const override { return aabb; }
    void Draw(Graphics::BatchManager& batches) override;
    // Adds one step of wind to the waves without moving them on; Update and PrecomputeSwells each
    // follow it with the body's UpdateWaves.
    void ProcessSwells(double time);
    void UpdateWaterSize();
    void Body_OnCollision(const Physics::BodyCollision& collision);

    Physics::Body* get__HasBody_OwnBody() override;
    Logic::CircuitNode* get_CircuitNode() override;
    Engine::AABB get_AABB() const { return aabb; }

    Framework::Color get_Color() const;
    void set_Color(Framework::Color value);
    bool get_IsHotSpring() const { return isHotSpring; }

    // Null after disposal as well as before initialization, so this reference is valid only in
    // between.
    Physics::Bodies::WaterBody& Body() const { return *body; }
    Physics::PhysicalPoint& Point() const { return *point; }
    Logic::Nodes::State* State() const { return state; }
    const Engine::FloatRect& Rect() const { return rect; }
    const std::vector<WaterVertex>& WaterPoints() const { return waterPoints; }
    int32_t PointCount() const { return pointCount; }
    const Engine::SweepFloat& Level() const { return *level; }
    float LevelChange() const { return levelChange; }
    double SwellTime() const { return swellTime; }
    Framework::Vector4 ColorV4() const { return colorV4; }
    int32_t TentaclePosition() const { return tentaclePosition; }
    uint64_t NextTentacle() const { return nextTentacle; }
    uint32_t TentacleSeed() const { return tentacleSeed; }
    float WindMultiplier() const { return windMultiplier; }
    Sounds::SoundSource* LevelSource() const { return waterLevelSource.get(); }
    Framework::Effect* WaterEffect() const;

    // Set when the pool should keep its world alive; otwise the caller's world must outlive the
    // pool. Being declared before the body and the sound source, it is destroyed after them.
    std::unique_ptr<ISceneryWorld> ownedWorld;

protected:
    void DisposeManaged() override;

private:
    friend struct Data;
    void InitializeCore();
    // The argument is the pool's current height in world units; the division by the texture height
    // happens inside.
    void WriteStrip(float textureScale);
    void ReadEffectParameters();
    void ReleaseAssets();
    int32_t SurfacePoints() const;

    // Not owned here; it may point at ownedWorld or at a caller's object.
    ISceneryWorld* world = nullptr;
    // Declared before the body, which uses it, so that member destruction also removes the body
    // first.
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::unique_ptr<Physics::Bodies::WaterBody> body;
    // The pool at its present level: the top and height move, the floor stays.
    Engine::FloatRect rect;
    // Signal that sets the level's target; null counts as 0.
    Logic::Nodes::State* state = nullptr;
    // Two vertices per surface point, odd indices on the surface and even ones on the floor.
    std::vector<WaterVertex> waterPoints;
    Sounds::SoundDescription *waterSplash = nullptr, *waterIn = nullptr, *waterOut = nullptr,
                             *strongSplashStrong = nullptr, *waterLevelChangeSound = nullptr;
    std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Effect>> waterEffect;
    uint64_t effectToken = 0;
    Framework::EffectParameter *matrixParameter = nullptr, *textureParameter = nullptr, *colorParameter = nullptr,
                               *colorHighlightParameter = nullptr, *timeParameter = nullptr;
    std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Texture2D>> lightEffects;
    // Optional because the sweep needs the world's clock, which is known only at initialization.
    std::optional<Engine::SweepFloat> level;
    // levelChange is how far the surface sinks at a signal of 1; a negative value raises it.
    float levelChange = 0, startingPositionY = 0, startingSizeY = 0;
    bool isHotSpring = false;
    // Phase of the wind swell, advanced by an uneven amount per step, so it isn't a clock time.
    double swellTime = 0;
    float windMultiplier = 0, oldLevel = 0, levelChangeSpeed = 0;
    float initWidth = 0, initHeight = 0;
    Vector2 initPosition;
    Framework::Vector4 colorV4 = waterColor;
    // Number of triangles in the strip, two fewer than its vertices.
    int32_t pointCount = 0;
    // Must stay non-zero, or the generator would return zero for ever.
    uint32_t tentacleSeed = 1;
    uint64_t nextTentacle = 0;
    // Left column of the tentacle's pair, or -1 while none is rising.
    int32_t tentaclePosition = -1;
    std::optional<Engine::TimeTracker> tentacleTracker;
    std::unique_ptr<Sounds::SoundSource> waterLevelSource;
    // The body's box with 32 of extra room on top, refreshed at the start of Update.
    Engine::AABB aabb{};
    // A default of 1 lets WriteStrip divide even when no texture is loaded.
    float textureWidth = 1, textureHeight = 1;
};

} // namespace Zividuz::Gameplay::Objects
