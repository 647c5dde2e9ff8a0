#pragma once
// The creators of the level's gameplay objects, one per object type. Each gameplay class
// registers its creator beside itself, in its .cpp:
//
//     static const Scene::ObjectCreatorRegistration<Scene::ExitSignArguments> creator(
//         [](Engine::GameSystem* game, const Scene::ExitSignArguments& a) {
//             auto sign = Engine::MakeOwned<ExitSign>();
//             sign->Initialize(game, a.position, a.type, a.goalId);
//             return Engine::Owned<Engine::GameObject>(std::move(sign));
//         });
//
// The level's readers build the arguments from a Tiled object and register what comes back.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "scene/LevelException.h"
#include "scene/objects/ObjectTypeOrder.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>

namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Scene {

// An argument record names its object type: `static constexpr ObjectTypeOrder objectType`.
template <class T>
concept ObjectArguments = requires {
    { T::objectType } -> std::convertible_to<ObjectTypeOrder>;
};

// A creator refusing the values it was given; the table names the object it was making.
class ObjectArgumentsException : public LevelException {
public:
    using LevelException::LevelException;
};

// Where a creation was asked for, for the messages of a failed one.
struct CreationSite {
    uint32_t objectId = 0;
    std::string_view layerName;
    std::string_view objectName;
};

class ObjectCreators {
public:
    template <ObjectArguments Arguments>
    using Creator = std::function<Engine::Owned<Engine::GameObject>(Engine::GameSystem* game, const Arguments& arguments)>;

    // The table the static registrations fill; each level starts from a copy of it.
    static ObjectCreators& Default();

    template <ObjectArguments Arguments>
    void Set(Creator<Arguments> creator)
    {
        entries[Index(Arguments::objectType)] = [creator = std::move(creator)](Engine::GameSystem* game, const void* arguments) {
            return creator(game, *static_cast<const Arguments*>(arguments));
        };
    }
    void Remove(ObjectTypeOrder type) { entries[Index(type)] = nullptr; }
    bool Has(ObjectTypeOrder type) const { return static_cast<bool>(entries[Index(type)]); }

    // The new object; a type without a creator, or a creator that makes nothing, fails naming
    // the type, the object and the layer.
    template <ObjectArguments Arguments>
    Engine::Owned<Engine::GameObject> Create(Engine::GameSystem* game, const Arguments& arguments,
                                             const CreationSite& site) const
    {
        return Create(Arguments::objectType, game, &arguments, site);
    }

private:
    using Entry = std::function<Engine::Owned<Engine::GameObject>(Engine::GameSystem*, const void*)>;

    static std::size_t Index(ObjectTypeOrder type) { return static_cast<std::size_t>(type); }
    Engine::Owned<Engine::GameObject> Create(ObjectTypeOrder type, Engine::GameSystem* game, const void* arguments,
                                             const CreationSite& site) const;

    std::array<Entry, objectTypeOrderCount> entries;
};

// Registers a creator in the default table when the program starts.
template <ObjectArguments Arguments>
struct ObjectCreatorRegistration {
    explicit ObjectCreatorRegistration(ObjectCreators::Creator<Arguments> creator)
    {
        ObjectCreators::Default().Set<Arguments>(std::move(creator));
    }
};

} // namespace Zividuz::Scene
