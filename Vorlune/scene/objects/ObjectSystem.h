#pragma once
#include "engine/objects/DisposableResource.h"
#include "engine/objects/GameObject.h"
#include "engine/output/Out.h"
#include "scene/objects/ObjectLayers.h"
#include "scene/objects/ObjectTypeOrder.h"

#include "Reflection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Scene {

// The key of a container's systems: the object's exact run-time type and a subtype.
struct ObjectTypeDescriptor {
    std::type_index type = typeid(void);
    uint32_t subtype = 0;

    bool operator==(const ObjectTypeDescriptor&) const = default;
    std::size_t Hash() const { return (static_cast<std::size_t>(subtype) * 16777619u) ^ type.hash_code(); }
    std::string ToString() const;
};

// A class's name as written in the source, namespaces included.
std::string ReadableTypeName(const char* mangled);

struct ObjectTypeDescriptorHash {
    std::size_t operator()(const ObjectTypeDescriptor& d) const { return d.Hash(); }
};

class ObjectSystem;
class Chamber;

// One pass: its name and how it orders systems (ascending by their order in this pass).
struct ObjectLayerDefinition {
    ObjectLayers layerIndex = ObjectLayers::UPDATE;
    std::string_view debugName;
    int SortComparison(const ObjectSystem* a, const ObjectSystem* b) const;
};

// All objects of one concrete type (and subtype), updated and drawn together in the passes the
// system joins. Every operation does nothing unless a system overrides it.
class ObjectSystem : public Engine::DisposableResource {
public:
    using BatchManager = Graphics::BatchManager;

    static const std::array<ObjectLayerDefinition, objectLayerCount>& LayerDefinitions();

    ObjectSystem(ObjectTypeOrder order, std::type_index type, uint32_t subtype);
    ~ObjectSystem() override = default;

    ObjectTypeOrder mainOrder;
    ObjectTypeDescriptor objectType;
    std::array<int32_t, objectLayerCount> layerOrders{};
    std::vector<ObjectLayers> usedLayers;

    // Joins a pass at the given order (the main order for 0).
    void SetLayer(ObjectLayers layer, int32_t order = 0);
    // Copies every pass's order; the joined passes stay as they are.
    void SetLayers(const std::array<int32_t, objectLayerCount>& orders) { layerOrders = orders; }
    int32_t LayerOrder(ObjectLayers layer) const { return layerOrders[static_cast<std::size_t>(layer)]; }

    // The class name shown in listings.
    virtual std::string TypeName() const;
    // A stable number per system, shown in listings.
    uint32_t IdentityHash() const { return identityHash; }

    virtual void DebugPrint(ObjectLayers layer) = 0;
    virtual void OnChamberActivate() {}
    virtual void OnChamberDeactivate() {}
    virtual void Update() {}
    virtual void DrawCustomEffectLevelBackground(BatchManager&) {}
    virtual void DrawLevelBackground(BatchManager&) {}
    virtual void DrawCustomEffect(BatchManager&) {}
    virtual void DrawBackground1(BatchManager&) {}
    virtual void DrawCustomEffectBackground1(BatchManager&) {}
    virtual void DrawBackground2(BatchManager&) {}
    virtual void DrawCustomEffectBackground2(BatchManager&) {}
    virtual void DrawForeground1(BatchManager&) {}
    virtual void DrawCustomEffectForeground1(BatchManager&) {}
    virtual void DrawForeground2(BatchManager&) {}
    virtual void DrawCustomEffectForeground2(BatchManager&) {}
    virtual void DrawEnemies(BatchManager&) {}
    virtual void DrawCustomEffectEnemies(BatchManager&) {}
    virtual void DrawLightMask(BatchManager&) {}
    virtual void DrawAdditive(BatchManager&) {}
    virtual void DrawTranslucent(BatchManager&) {}
    virtual void DrawUI(BatchManager&) {}
    virtual void Add(Engine::GameObject& object) = 0;
    // Objects of this system (in chamber from) that overlap chamber to move over to it.
    virtual void TakeOverIntersectingObjects(Chamber& from, Chamber& to) { (void)from, (void)to; }
    // A system restored from a save takes its game back.
    virtual void InitializeForLoad(Engine::GameSystem& game) = 0;
    virtual void PostLevelLoad() {}
    virtual void ReloadLocale() {}

    // Runs the pass's operation (Update for UPDATE).
    void RunPass(ObjectLayers layer, BatchManager* batches);

    // The base every saved system names, so a container's list can hold any of them.
    static void Describe(Reflection::TypeBuilder<ObjectSystem>& type);

protected:
    // The listing line: order in the pass, class, identity hash and object count, coloured.
    std::string DebugLine(ObjectLayers layer, int32_t entities) const;

private:
    uint32_t identityHash;
};

// A system of the objects whose run-time type is exactly T; objects of subclasses are ignored.
template <class T>
class ObjectSystemOf : public ObjectSystem {
public:
    ObjectSystemOf(ObjectTypeOrder order, uint32_t subtype) : ObjectSystem(order, typeid(T), subtype) {}

    void Add(Engine::GameObject& object) final
    {
        if (std::type_index(typeid(object)) == std::type_index(typeid(T)))
            Add(static_cast<T&>(object));
    }
    void DebugPrint(ObjectLayers layer) override { Engine::Out::Log(DebugLine(layer, EntitiesCount())); }
    virtual int32_t EntitiesCount() const = 0;
    virtual void Add(T& object) = 0;
};

} // namespace Zividuz::Scene
