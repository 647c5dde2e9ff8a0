/*
 * Gives object systems their printable names, their place in the passes and the call that runs a
 * pass. SetLayer records an order and a membership, SortComparison reads that order to rank two
 * systems within one pass, and RunPass turns a pass into one virtual call. A subclass therefore
 * overrides the operations of the passes it joined and inherits empty ones for the rest.
 */
#include "scene/objects/ObjectSystem.h"

#include "engine/output/ConColor.h"

#include <atomic>
#include <cstdio>
#include <cxxabi.h>
#include <memory>

namespace Zividuz::Scene {

namespace {

std::atomic<uint32_t> nextIdentityHash{0x2F6A1C3Bu};

} // namespace

// The demangler allocates its result with malloc, hence the std::free deleter. When demangling
// fails, the mangled name is returned, so callers still get some text.
std::string ReadableTypeName(const char* mangled)
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), &std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

// The default type, void, prints as "(none)", and subtype 0 adds nothing; subtype 3 appends " #3".
std::string ObjectTypeDescriptor::ToString() const
{
    std::string text = type == std::type_index(typeid(void)) ? std::string("(none)") : ReadableTypeName(type.name());
    if (subtype != 0)
        text += " #" + std::to_string(subtype);
    return text;
}

// Compares instead of subtracting, so distant orders cannot overflow: orders 5 and 12 give -1, and
// equal orders give 0.
int ObjectLayerDefinition::SortComparison(const ObjectSystem* a, const ObjectSystem* b) const
{
    const int32_t x = a->LayerOrder(layerIndex), y = b->LayerOrder(layerIndex);
    return x < y ? -1 : (x > y ? 1 : 0);
}

// Built once, on the first call. Entry i describes layer i, which lets callers index the table
// directly by layer.
const std::array<ObjectLayerDefinition, objectLayerCount>& ObjectSystem::LayerDefinitions()
{
    static const std::array<ObjectLayerDefinition, objectLayerCount> definitions = [] {
        std::array<ObjectLayerDefinition, objectLayerCount> d{};
        for (std::size_t i = 0; i < objectLayerCount; ++i)
            d[i] = {static_cast<ObjectLayers>(i), objectLayerNames[i]};
        return d;
    }();
    return definitions;
}

// The step added to the shared counter is odd, so numbers wrap around without repeating until 2^32
// systems have been made; the atomic add keeps them distinct across threads.
ObjectSystem::ObjectSystem(ObjectTypeOrder order, std::type_index type, uint32_t subtype)
    : mainOrder(order), objectType{type, subtype}, identityHash(nextIdentityHash.fetch_add(0x9E3779B1u))
{
    usedLayers.reserve(4);
}

// Order 0 stands for the main order, so a literal 0 cannot be requested here. Join before the
// container files the system, because it reads usedLayers at that moment.
void ObjectSystem::SetLayer(ObjectLayers layer, int32_t order)
{
    layerOrders[static_cast<std::size_t>(layer)] = order != 0 ? order : static_cast<int32_t>(mainOrder);
    usedLayers.push_back(layer);
}

std::string ObjectSystem::TypeName() const { return ReadableTypeName(typeid(*this).name()); }

void ObjectSystem::RunPass(ObjectLayers layer, BatchManager* batches)
{
    // Handled before batches is dereferenced, so an update may pass null; the drawing passes need
    // a real manager.
    if (layer == ObjectLayers::UPDATE) {
        Update();
        return;
    }
    BatchManager& b = *batches;
    switch (layer) {
    case ObjectLayers::CUSTOM_LEVEL_BG: DrawCustomEffectLevelBackground(b); break;
    case ObjectLayers::LEVEL_BG: DrawLevelBackground(b); break;
    case ObjectLayers::CUSTOM: DrawCustomEffect(b); break;
    case ObjectLayers::BG1: DrawBackground1(b); break;
    case ObjectLayers::CUSTOM_BG1: DrawCustomEffectBackground1(b); break;
    case ObjectLayers::BG2: DrawBackground2(b); break;
    case ObjectLayers::CUSTOM_BG2: DrawCustomEffectBackground2(b); break;
    case ObjectLayers::ENEMIES: DrawEnemies(b); break;
    case ObjectLayers::CUSTOM_ENEMIES: DrawCustomEffectEnemies(b); break;
    case ObjectLayers::FG1: DrawForeground1(b); break;
    case ObjectLayers::CUSTOM_FG1: DrawCustomEffectForeground1(b); break;
    case ObjectLayers::FG2: DrawForeground2(b); break;
    case ObjectLayers::CUSTOM_FG2: DrawCustomEffectForeground2(b); break;
    case ObjectLayers::LIGHT_MASK: DrawLightMask(b); break;
    case ObjectLayers::ADDITIVE: DrawAdditive(b); break;
    case ObjectLayers::TRANSLUCENT: DrawTranslucent(b); break;
    case ObjectLayers::UI: DrawUI(b); break;
    default: break;
    }
}

std::string ObjectSystem::DebugLine(ObjectLayers layer, int32_t entities) const
{
    // Eight hex digits and the terminating zero.
    char hash[9];
    std::snprintf(hash, sizeof hash, "%08X", identityHash);
    using Engine::ConColor;
    return "    @" + std::to_string(LayerOrder(layer)) + " " + ConColor::FromCode(0xE0) + TypeName() + " " +
           ConColor::FromCode(0xB0) + hash + ConColor::FromCode(0x70) + ", objects: " + ConColor::FromCode(0xC0) +
           std::to_string(entities);
}

} // namespace Zividuz::Scene
