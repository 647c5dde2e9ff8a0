#pragma once
// The look a goal shares with the overworld entries: the pulsing opening, its red light, and
// the security bulbs that count the level's opened goals (one breaks with a spark per goal).
#include "gameplay/objects/hive/IHivePlaceWorld.h"

#include "engine/math/AABB.h"
#include "scene/lighting/Lighting.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <optional>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay::Objects {

class GoalCommon final : public IGoalCommon {
public:
    using Vector2 = Framework::Vector2;
    static constexpr Framework::Color indicatorColor{64, 255, 65, 255};
    static constexpr float openLightRadius = 400.0f;

    explicit GoalCommon(IHivePlaceWorld& world);

    // The bulbs shown: the level's goals clamped to 1 .. 3; bulb i's offset from the centre.
    static int32_t BulbCount(int32_t total);
    static Vector2 BulbOffset(int32_t bulb, int32_t bulbs);

    Engine::AABB GetAABB(const Engine::AABB& box) override;
    void DrawAnus(Graphics::BatchManager& batches, Vector2 centre) override;
    void DrawAnus(double time, Vector2 centre);
    void DrawAnusLight(Vector2 centre, float amount) override;
    void Draw(Graphics::BatchManager& batches, Vector2 centre, int32_t opened, int32_t total) override;
    void DrawBulbs(Vector2 centre, int32_t opened, int32_t total);
    void DestroyBulb(Vector2 centre, int32_t opened, int32_t total);
    void Spark(Vector2 position);

    bool WasDrawn() const { return wasDrawn; }
    const std::optional<Scene::Lighting::Light>& OpenLight() const { return openLight; }
    const std::optional<Scene::Lighting::Light>& IndicatorLight(int32_t i) const
    {
        return lights[static_cast<std::size_t>(i)];
    }

private:
    IHivePlaceWorld* world;
    std::array<std::optional<Scene::Lighting::Light>, 3> lights;
    std::optional<Scene::Lighting::Light> openLight;
    const Graphics::SpriteCollection* breachSprites = nullptr;
    const Graphics::Sprite* goalActivatedBackground = nullptr;
    Sounds::SoundDescription* destructionSound = nullptr;
    bool wasDrawn = false;
};

} // namespace Zividuz::Gameplay::Objects
