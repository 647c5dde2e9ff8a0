/*
 * Installs the binary formatters on a save serializer and lists the types they cover. Higher
 * layers hand in a callback through AddLayerFormatter; it joins a process-wide list that
 * AddSaveFormatters replays after the built-in formatters and FormattedTypes appends to its
 * result. A serializer set up before a layer registers does not gain that layer's formatter. A new
 * copy class needs an entry in both AddSaveFormatters and CopyTypes.
 */
#include "saves/CopiedDataFormatters.h"

#include "ColorFormatter.h"
#include "JsonSerializer.h"
#include "Vector2Formatter.h"
#include "Vector3Formatter.h"

#include <mutex>
#include <utility>

namespace Zividuz::Saves::CopiedData {

namespace {

using LayerFormatter = std::pair<const Reflection::Type*, void (*)(VorluneJson::JsonSerializer&)>;

// Guards the list below. LayerFormatters() takes no lock itself, so its callers must hold this
// one.
std::mutex layerLock;

// A function-local static is built on first use, so a registration made during static
// initialization elsewhere does not depend on initialization order.
std::vector<LayerFormatter>& LayerFormatters()
{
    static std::vector<LayerFormatter> formatters;
    return formatters;
}

} // namespace

void AddLayerFormatter(const Reflection::Type* type, void (*add)(VorluneJson::JsonSerializer& serializer))
{
    std::lock_guard lock(layerLock);
    // Types are compared by pointer and the first registration wins: a second callback for the
    // same type is dropped.
    for (const LayerFormatter& known : LayerFormatters())
        if (known.first == type)
            return;
    LayerFormatters().emplace_back(type, add);
}

void AddSaveFormatters(VorluneJson::JsonSerializer& serializer)
{
    serializer.AddFormatter<Ref>(std::make_unique<DataRefFormatter>());
    serializer.AddFormatter<Framework::Color>(std::make_unique<VorluneJson::ColorFormatter>());
    serializer.AddFormatter<Framework::Vector2>(std::make_unique<VorluneJson::Vector2Formatter>());
    serializer.AddFormatter<Framework::Vector3>(std::make_unique<VorluneJson::Vector3Formatter>());
    serializer.AddFormatter<PhysicalPointSmall>(std::make_unique<PhysicalPointSmallFormatter>());
    serializer.AddFormatter<PhysicalPointMedium>(std::make_unique<PhysicalPointMediumFormatter>());
    serializer.AddFormatter<PhysicalPointFull>(std::make_unique<PhysicalPointFullFormatter>());
    serializer.AddFormatter<DistanceJointSmall>(std::make_unique<DistanceJointSmallFormatter>());
    serializer.AddFormatter<StretchableJointSmall>(std::make_unique<StretchableJointSmallFormatter>());
    serializer.AddFormatter<SinglePointBodySmall>(std::make_unique<SinglePointBodySmallFormatter>());
    serializer.AddFormatter<SinglePointBodyMedium>(std::make_unique<SinglePointBodyMediumFormatter>());
    serializer.AddFormatter<SinglePointBodyFull>(std::make_unique<SinglePointBodyFullFormatter>());
    serializer.AddFormatter<TimeTracker>(std::make_unique<TimeTrackerFormatter>());
    serializer.AddFormatter<SweepVector2>(std::make_unique<SweepVector2Formatter>());
    serializer.AddFormatter<SweepFloat>(std::make_unique<SweepFloatFormatter>());
    // The lock stays held while the callbacks run, so a callback must not call AddLayerFormatter
    // or FormattedTypes: std::mutex is not recursive.
    std::lock_guard lock(layerLock);
    for (const LayerFormatter& formatter : LayerFormatters())
        formatter.second(serializer);
}

std::vector<const Reflection::Type*> CopyTypes()
{
    using Reflection::TypeOf;
    return {TypeOf<PhysicalPointSmall>(),    TypeOf<PhysicalPointMedium>(),   TypeOf<PhysicalPointFull>(),
            TypeOf<DistanceJointSmall>(),    TypeOf<StretchableJointSmall>(), TypeOf<SinglePointBodySmall>(),
            TypeOf<SinglePointBodyMedium>(), TypeOf<SinglePointBodyFull>(),   TypeOf<TimeTracker>(),
            TypeOf<SweepVector2>(),          TypeOf<SweepFloat>()};
}

std::vector<const Reflection::Type*> FormattedTypes()
{
    // Eleven copies and the four types below make 15 entries; one registered layer type makes 16.
    std::vector<const Reflection::Type*> types = CopyTypes();
    types.push_back(Reflection::TypeOf<Ref>());
    types.push_back(Reflection::TypeOf<Framework::Color>());
    types.push_back(Reflection::TypeOf<Framework::Vector2>());
    types.push_back(Reflection::TypeOf<Framework::Vector3>());
    std::lock_guard lock(layerLock);
    for (const LayerFormatter& formatter : LayerFormatters())
        types.push_back(formatter.first);
    return types;
}

} // namespace Zividuz::Saves::CopiedData
