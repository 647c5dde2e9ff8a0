/*
 * Converts a level's six progress counts to and from a fixed binary image, and registers the
 * formatter that does it. SaveObject and ReadObject list the fields in the same order; a change to
 * one list needs the same change in the other and in Size.
 */
#include "gameplay/OverworldLevelInfoFormatter.h"

#include "gameplay/OverworldState.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/SaveRegistrations.h"

#include "JsonSerializer.h"

namespace Zividuz::Gameplay {

namespace Image = Saves::CopiedData::Image;

void OverworldLevelInfoFormatter::SaveObject(const Scene::OverworldLevelInfo& value, uint8_t* destination)
{
    for (const uint32_t number : {value.goalsCount, value.goalsOpened, value.jarsCount, value.jarsSolved,
                                  value.optionalsCount, value.optionalsSolved})
        Image::Put(destination, static_cast<int32_t>(number));
}

Scene::OverworldLevelInfo OverworldLevelInfoFormatter::ReadObject(const uint8_t* source)
{
    Scene::OverworldLevelInfo value;
    for (uint32_t* number : {&value.goalsCount, &value.goalsOpened, &value.jarsCount, &value.jarsSolved,
                             &value.optionalsCount, &value.optionalsSolved})
        *number = static_cast<uint32_t>(Image::Take<int32_t>(source));
    return value;
}

void RegisterSaveFormatters()
{
    Saves::CopiedData::AddLayerFormatter(Reflection::TypeOf<Scene::OverworldLevelInfo>(), [](VorluneJson::JsonSerializer& serializer) {
        serializer.AddFormatter<Scene::OverworldLevelInfo>(std::make_unique<OverworldLevelInfoFormatter>());
    });
}

namespace {
// Constructed during static initialization, which hands RegisterSaveFormatters over without a call
// from elsewhere in this code.
const Saves::SaveRegistration saveRecords(&RegisterSaveFormatters);
}

} // namespace Zividuz::Gameplay
