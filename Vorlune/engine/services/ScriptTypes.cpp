/*
 * Gives the engine interface and the game-mode base the names they are registered under.
 */
#include "engine/services/ScriptTypes.h"

#include "VorluneModule.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"

#include "TypeBuilder.h"

namespace Zividuz::Engine {

// The interface is registered as EngineSystem, not as IEngine.
void DescribeType(Reflection::TypeBuilder<IEngine>& type) { type.Name("Zividuz.Engine.EngineSystem", vorluneModule); }

void DescribeType(Reflection::TypeBuilder<GameSystem>& type) { type.Name("Zividuz.Engine.GameSystem", vorluneModule); }

} // namespace Zividuz::Engine
