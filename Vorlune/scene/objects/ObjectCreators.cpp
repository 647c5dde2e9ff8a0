/*
 * Keeps the shared creator table and does the untyped lookup that either yields an object or
 * throws a LevelException.
 */
#include "scene/objects/ObjectCreators.h"

#include "scene/LevelException.h"

#include <string>

namespace Zividuz::Scene {

ObjectCreators& ObjectCreators::Default()
{
    // Built on the first call, so registrations in other .cpp files work in whatever order their
    // statics are initialised.
    static ObjectCreators table;
    return table;
}

Engine::Owned<Engine::GameObject> ObjectCreators::Create(ObjectTypeOrder type, Engine::GameSystem* game,
                                                          const void* arguments, const CreationSite& site) const
{
    // A lambda, so the text is put together only on failure.
    const auto where = [&] {
        return std::string(ObjectTypeOrderTools::Name(type)) + " (object " + std::to_string(site.objectId) +
               (site.objectName.empty() ? "" : " \"" + std::string(site.objectName) + "\"") + " in layer " +
               std::string(site.layerName) + ")";
    };
    const Entry& entry = entries[Index(type)];
    if (!entry)
        throw LevelException("No creator is registered for object type " + where() + ".");
    Engine::Owned<Engine::GameObject> object;
    try {
        // Only ObjectArgumentsException is reworded; other exceptions pass through unchanged.
        object = entry(game, arguments);
    } catch (const ObjectArgumentsException& e) {
        throw LevelException("The " + where() + " cannot be made: " + e.what());
    }
    if (!object)
        throw LevelException("The creator of object type " + where() + " made no object.");
    return object;
}

} // namespace Zividuz::Scene
