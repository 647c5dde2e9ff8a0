/*
 * Sets up map areas that have look settings of their own and registers their types for reflection
 * and saving. Both Initialize overloads and InitializeForLoad end in UpdateFadeAABB, which derives
 * the outer box aabb from originalAABB and fadeDistance. The saved record leaves that box out, so
 * it has to be rebuilt after loading.
 */
#include "scene/LookGenerator.h"

#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"

#include "VorluneModule.h"

namespace Zividuz::Scene {

LevelGeneratorConfig& LevelGeneratorConfig::Initialize(const Engine::AABB& rect, std::optional<GeneratorConfig> bg,
                                                       std::optional<GeneratorConfig> fg, float fade)
{
    originalAABB = rect;
    // An empty optional clears a config left from an earlier call.
    backgroundConfig = std::move(bg);
    foregroundConfig = std::move(fg);
    fadeDistance = fade;
    UpdateFadeAABB();
    return *this;
}

// Converts the rectangle to a box and hands over to the other overload, so the fade margin is
// worked out in one place.
LevelGeneratorConfig& LevelGeneratorConfig::Initialize(const Framework::Rectangle& rect, std::optional<GeneratorConfig> bg,
                                                       std::optional<GeneratorConfig> fg, float fade)
{
    Engine::AABB box{};
    box.Update(rect);
    return Initialize(box, std::move(bg), std::move(fg), fade);
}

void LevelGeneratorConfig::InitializeForLoad(Engine::GameSystem*) { UpdateFadeAABB(); }

// Has to run again after a change to originalAABB or fadeDistance. It starts from originalAABB,
// not from aabb, so repeated calls do not widen the box further: an area from 100 to 200 with a
// fade of 16 always gives 84 to 216.
void LevelGeneratorConfig::UpdateFadeAABB()
{
    aabb = Engine::AABB(originalAABB.minX - fadeDistance, originalAABB.minY - fadeDistance,
                        originalAABB.maxX + fadeDistance, originalAABB.maxY + fadeDistance);
}

void GeneratorConfig::Describe(Reflection::TypeBuilder<GeneratorConfig>& type)
{
    type.Name("Zividuz.Scene.GeneratorConfig", vorluneModule).Mark(Saves::CloneableOf<GeneratorConfig>());
    type.Field("texture", &GeneratorConfig::texture);
    type.Field("seed", &GeneratorConfig::seed);
    type.Field("noiseScale", &GeneratorConfig::noiseScale);
    type.Field("noiseBias", &GeneratorConfig::noiseBias);
    type.Field("stirTextures", &GeneratorConfig::stirTextures);
    type.Field("hue", &GeneratorConfig::hue);
    type.Field("saturation", &GeneratorConfig::saturation);
    type.Field("value", &GeneratorConfig::value);
}

void LevelGeneratorConfig::Describe(Reflection::TypeBuilder<LevelGeneratorConfig>& type)
{
    type.Name("Zividuz.Scene.LevelGeneratorConfig", vorluneModule);
    type.Field("fadeDistance", &LevelGeneratorConfig::fadeDistance);
    type.Field("originalAABB", &LevelGeneratorConfig::originalAABB);
    type.Field("aabb", &LevelGeneratorConfig::aabb);
    type.Field("backgroundConfig", &LevelGeneratorConfig::backgroundConfig);
    type.Field("foregroundConfig", &LevelGeneratorConfig::foregroundConfig);
}

// A setting added to the class must be added here and to Data as well, or it will not be part of
// the saved record.
void LevelGeneratorConfig::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.LevelGeneratorConfig+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("foregroundConfig", &Data::foregroundConfig);
    bound.Field("backgroundConfig", &Data::backgroundConfig);
    bound.Field("originalAABB", &Data::originalAABB);
    bound.Field("fadeDistance", &Data::fadeDistance);
}

void RegisterSavedTypes()
{
    Saves::SavedTypes::Add("LevelGeneratorConfig", Reflection::TypeOf<LevelGeneratorConfig::Data>());
}

} // namespace Zividuz::Scene
