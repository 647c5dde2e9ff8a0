#pragma once
// The 24-byte saved image of a level's progress counts: each count before its solved number
// (goals, jars, optional objectives), signed 32-bit, little-endian.
#include "scene/ILevelWorld.h"

#include "CustomJsonFormatterOf.h"

namespace Zividuz::Gameplay {

class OverworldLevelInfoFormatter final : public VorluneJson::CustomJsonFormatterOf<Scene::OverworldLevelInfo> {
public:
    int32_t Size() const override { return 24; }
    void SaveObject(const Scene::OverworldLevelInfo& value, uint8_t* destination) override;
    Scene::OverworldLevelInfo ReadObject(const uint8_t* source) override;
};

// Adds the formatter to every save serializer made afterwards.
void RegisterSaveFormatters();

} // namespace Zividuz::Gameplay
