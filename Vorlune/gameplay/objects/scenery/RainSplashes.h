/*
 * Declares an area that keeps a polygon, the wall faces found in it and a fixed pool of
 * short-lived splashes, with a system that updates and draws its areas. Initialize stores the
 * polygon and intensity and hands over to InitializeForLoad, which derives the box, the faces, the
 * threshold and the seed. A load enters at that second step, after its record has set the points.
 */
#pragma once
// Raindrops splashing on the upward-facing wall faces inside a polygon. The faces are collected
// once; every frame the area is on screen each face may start a three-stroke splash at a random
// point along it, with the chance "Intensity" / 10. A splash lives 8 frames.
#include "engine/math/AABB.h"
#include "engine/math/Segment.h"
#include "engine/objects/GameObject.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"
#include "saves/DataModel.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Graphics {
class PixelBatch;
}

namespace Zividuz::Gameplay::Objects {

class ISceneryWorld;

class RainSplashes : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint8_t maxFrames = 8;
    // One divided by maxFrames, so that a new splash is drawn at scale 1; change the two together.
    static constexpr float framesScaler = 0.125f;
    // Size of the fixed pool. When it is full, new splashes are skipped and no live one is
    // replaced.
    static constexpr int32_t maxSplashes = 256;
    // At this intensity every face spawns a splash on every visible frame while the pool has room;
    // higher values are clamped to it.
    static constexpr float maxIntensity = 10.0f;
    static constexpr Framework::Color splashColor{255, 255, 255, 63};

    struct Splash {
        // The offsets are relative to basePosition and are scaled anew at each draw, so the stored
        // values stay as spawned.
        Vector2 basePosition, offset1, offset2, offset3;
        // Frames left, counting down; at 0 the slot is given up.
        uint8_t frames = 0;
    };

    // Not saved as progress: a restored level reads its rain from the file.
    struct Data : Saves::DataModel<RainSplashes> {
        // World coordinates: Initialize has already added the position, and loading must not add
        // it again.
        std::vector<Vector2> points;
        void OnSave(Saves::DataInstances& instances, RainSplashes& area) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, RainSplashes& area) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    RainSplashes();
    ~RainSplashes() override;
    static void Describe(Reflection::TypeBuilder<RainSplashes>& type);

    RainSplashes& Initialize(ISceneryWorld& world, Vector2 position, const std::vector<Vector2>& points,
                             float intensity);
    // Works from the points and intensity already in the object, so set them before the call.
    void InitializeForLoad(ISceneryWorld& world);
    void Update();
    void Draw(Graphics::PixelBatch& pixels);
    // One frame off the splash; whether it still lives.
    static bool ProcessSplash(Splash& splash);
    static void RenderSplash(Graphics::PixelBatch& pixels, const Splash& splash);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;

    int32_t Count() const { return usedSplash; }
    // Only the first Count() entries are live; the rest are unused or left over from finished
    // splashes.
    const std::array<Splash, maxSplashes>& Splashes() const { return splashes; }
    const std::vector<Engine::Segment>& RainSegments() const { return rainSegments; }
    const std::vector<Vector2>& Points() const { return points; }
    // A face spawns when its random draw is not above this value.
    uint32_t IntensityThreshold() const { return intensityUint; }
    uint32_t Seed() const { return seed; }
    const Engine::AABB& Box() const { return aabb; }

    // Set by the object creator, or by a load that finds no world provided. Otherwise empty, and
    // the caller's world must outlive the area.
    std::unique_ptr<ISceneryWorld> ownedWorld;

private:
    friend struct Data;
    uint32_t NextRandom();

    std::vector<Vector2> points;
    Engine::AABB aabb{};
    float intensity = 0;
    uint32_t intensityUint = 0;
    ISceneryWorld* world = nullptr;
    std::vector<Engine::Segment> rainSegments;
    std::array<Splash, maxSplashes> splashes{};
    int32_t usedSplash = 0;
    // Must not be 0, or the generator would return 0 forever.
    uint32_t seed = 1;
};

class RainSplashesSystem final : public Scene::ObjectSystemOf<RainSplashes> {
public:
    struct Data : ObjectSystemData<RainSplashesSystem, RainSplashes> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.RainSplashesSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit RainSplashesSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<RainSplashesSystem>& type);

    // Plain pointers; the system does not delete its areas.
    std::vector<RainSplashes*> entities;

    using Scene::ObjectSystemOf<RainSplashes>::Add;
    // The using line above keeps the base's other Add overloads from being hidden by this one.
    void Add(RainSplashes& area) override { entities.push_back(&area); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawBackground2(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
