#include "scene/LookGenerator.h"

namespace Zividuz::Scene {

LevelGeneratorConfig& LevelGeneratorConfig::Initialize(const Engine::AABB& rect, std::optional<GeneratorConfig> bg,
                                                       std::optional<GeneratorConfig> fg, float fade)
{
    originalAABB = rect;
    backgroundConfig = std::move(bg);
    foregroundConfig = std::move(fg);
    fadeDistance = fade;
    UpdateFadeAABB();
    return *this;
}

LevelGeneratorConfig& LevelGeneratorConfig::Initialize(const Framework::Rectangle& rect, std::optional<GeneratorConfig> bg,
                                                       std::optional<GeneratorConfig> fg, float fade)
{
    Engine::AABB box{};
    box.Update(rect);
    return Initialize(box, std::move(bg), std::move(fg), fade);
}

void LevelGeneratorConfig::InitializeForLoad(Engine::GameSystem*) { UpdateFadeAABB(); }

void LevelGeneratorConfig::UpdateFadeAABB()
{
    aabb = Engine::AABB(originalAABB.minX - fadeDistance, originalAABB.minY - fadeDistance,
                        originalAABB.maxX + fadeDistance, originalAABB.maxY + fadeDistance);
}

} // namespace Zividuz::Scene
