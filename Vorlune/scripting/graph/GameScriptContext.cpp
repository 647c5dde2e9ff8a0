/*
 * Resolves a level script's names against the world's current level, asking for the level on every
 * call so that a replaced level is picked up.
 */
#include "scripting/graph/GameScriptContext.h"

#include "scripting/graph/GameScriptAPI.h"

#include "engine/objects/GameObject.h"
#include "saves/SaveTraits.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "scene/Level.h"

namespace Zividuz::Scripting {

GameScriptContext::GameScriptContext(Engine::GameSystem& game)
    : ScriptContext(std::make_unique<GameScriptAPI>(game)), game(game)
{
}

Reflection::Value GameScriptContext::FindObject(std::string_view name)
{
    Scene::Level* level = game.Level();
    Engine::GameObject* object = level ? level->FindObject(name) : nullptr;
    // An unknown name gives the same empty Value as a missing level.
    return object ? Reflection::Value::Ref(*object) : Reflection::Value();
}

bool GameScriptContext::FindMarker(std::string_view name, Framework::Vector2& position)
{
    Scene::Level* level = game.Level();
    if (!level) {
        // The output is set even on failure, so the caller never reads an uninitialised position.
        position = Framework::Vector2(0, 0);
        return false;
    }
    return level->FindMarker(name, position);
}

void GameScriptContext::ReloadLevelForScripts()
{
    if (Scene::Level* level = game.Level())
        game.Engine().LoadLevel(level->Name(), nullptr);
}

} // namespace Zividuz::Scripting
