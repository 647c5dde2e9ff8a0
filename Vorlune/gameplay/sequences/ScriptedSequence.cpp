/*
 * Runs a sequence written in Lua: it finds and reads the script, starts a Lua host for it and
 * forwards the game's events to the script's functions. PreInitialize must come first, since it
 * makes the host and looks up the function references; PostLevelLoad then adds the accessors that
 * need a level, and Update, Draw and DrawUI call the stored references. All of them share luaApi,
 * and while it is null the later calls do nothing.
 */
#include "gameplay/sequences/ScriptedSequence.h"

#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/services/ScriptTypes.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "scene/Level.h"
#include "scene/LevelException.h"

#include "PathInside.h"
#include "ValueTemplates.h"

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace Zividuz::Gameplay::Sequences {

namespace fs = std::filesystem;


fs::path SequenceCode::ScriptedSequence::Resolve(const Scene::Reader::LevelFiles& files, const std::string& scriptName)
{
    std::optional<fs::path> found;
    try {
        // A LevelException from the search is replaced by one that names the Scripts folder, while
        // an empty result goes on to the "not found" message below.
        found = files.Find(scriptName, Scene::Reader::LevelFiles::Kind::SCRIPT, "a sequence");
    } catch (const Scene::LevelException&) {
        throw Scene::LevelException("The Lua source \"" + scriptName + "\" must stay inside " +
                                    (files.contentRoot / "Scripts").lexically_normal().generic_string() + ".");
    }
    if (found)
        return *found;
    throw Scene::LevelException("The Lua source \"" + scriptName + "\" was not found in " +
                                (files.contentRoot / "Scripts").generic_string() + ".");
}

std::string SequenceCode::ScriptedSequence::ReadScript(const Scene::Reader::LevelFiles& files, const std::string& scriptName)
{
    const fs::path path = Resolve(files, scriptName);
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        throw Scene::LevelException("The Lua source " + path.generic_string() + " can't be read: " + error.message());
    // The size is asked of the file system so that an oversized file is refused before any of it
    // is in memory. A file of exactly 1024 * 1024 = 1048576 bytes still passes.
    if (size > maxScriptBytes)
        throw Scene::LevelException("The Lua source " + path.generic_string() + " is larger than " +
                                    std::to_string(maxScriptBytes) + " bytes.");
    // Binary mode keeps the bytes as they are, without line-end conversion.
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A failed open sets the fail bit, which leaves neither good nor eof true, so it ends here
    // instead of passing as an empty script.
    if (!in.good() && !in.eof())
        throw Scene::LevelException("The Lua source " + path.generic_string() + " can't be read.");
    return text;
}

// Only stores the text and its name; nothing runs until PreInitialize.
void SequenceCode::ScriptedSequence::LoadScript(std::string newCode, std::string newName)
{
    code = std::move(newCode);
    name = std::move(newName);
}

// Begin and End must stay paired, as they mark the span in which a script's handle to this object
// is valid.
SequenceCode::ScriptedSequence::ScriptedSequence() { Engine::ScriptLives::Begin(this); }

SequenceCode::ScriptedSequence::~ScriptedSequence() { Engine::ScriptLives::End(this); }

// Reads by the stored name and replaces code only on success. A failure is shown to the player's
// side through the world and returned as false, not thrown.
bool SequenceCode::ScriptedSequence::ReloadFromFile(ISequenceWorld& world)
{
    try {
        code = ReadScript(world.Files(), name);
        return true;
    } catch (const std::exception& failure) {
        world.DisplayExternalScriptError(failure.what());
        return false;
    }
}

void SequenceCode::ScriptedSequence::PreInitialize(ISequenceWorld& world)
{
    // A second initialization closes the earlier host first. The references belong to that host's
    // Lua state, so they are reset along with it.
    if (luaApi)
        luaApi->Close();
    luaApi.reset();
    postLevelLoadFunc = updateFunc = drawFunc = drawUIFunc = ILuaSequenceHost::noReference;
    // If the file of a restored sequence can't be read, this leaves with luaApi null, and the
    // sequence stays silent rather than running the saved text.
    if (isLoadingFromSave && !ReloadFromFile(world))
        return;
    luaApi = world.CreateLuaHost();
    if (!luaApi)
        return;
    Engine::GameSystem* system = world.Game();
    // Both accessors are added before Init so that the script has them by the time its code and
    // "create" run.
    luaApi->AddObjAccessor("Zividuz.Engine.EngineSystem", "get_Engine",
                           Engine::ScriptObject::Of(system ? &system->Engine() : nullptr));
    luaApi->AddObjAccessor("Zividuz.Gameplay.Sequences.SequenceCode+ScriptedSequence", "get_Sequence",
                           Engine::ScriptObject::Of(this));
    if (!luaApi->Init(code, name))
        return;
    updateFunc = luaApi->GetGlobalReference("update");
    drawFunc = luaApi->GetGlobalReference("draw");
    drawUIFunc = luaApi->GetGlobalReference("drawUI");
    postLevelLoadFunc = luaApi->GetGlobalReference("postLevelLoad");
    // Runs before PostLevelLoad, so get_Game, get_Level and get_PlayerManager aren't there yet for
    // "create".
    luaApi->Call("create");
}

void SequenceCode::ScriptedSequence::PostLevelLoad()
{
    if (!luaApi)
        return;
    // Each step down from the game tolerates null, so the accessors below are added even without a
    // level or players and then wrap a null pointer.
    Scene::Level* level = game ? game->Level() : nullptr;
    Objects::PlayerManager* players = nullptr;
    if (level)
        if (auto* slot = dynamic_cast<Objects::PlayerManagerSlot*>(level->Players()))
            players = &slot->Manager();
    Engine::GameSystem* world = game ? game->Game() : nullptr;
    luaApi->AddObjAccessor("Zividuz.Gameplay.GameWorld", "get_Game", Engine::ScriptObject::Of(world));
    luaApi->AddObjAccessor("Zividuz.Scene.Level", "get_Level", Engine::ScriptObject::Of(level));
    luaApi->AddObjAccessor("Zividuz.Gameplay.Objects.PlayerManager", "get_PlayerManager",
                           Engine::ScriptObject::Of(players));
    if (postLevelLoadFunc != ILuaSequenceHost::noReference) {
        // The script's function gets one argument, true when the sequence comes from a save, so it
        // can skip set-up that the save already holds.
        const std::array<LuaValue, 1> arguments{LuaValue::Create(isLoadingFromSave)};
        luaApi->CallRef(postLevelLoadFunc, arguments);
    }
}

void SequenceCode::ScriptedSequence::Update()
{
    if (!luaApi)
        return;
    luaApi->GC();
    luaApi->CallRef(updateFunc, {});
}

// The batches aren't passed on; the script's draw function is called without arguments.
void SequenceCode::ScriptedSequence::Draw(BatchManager*)
{
    if (luaApi)
        luaApi->CallRef(drawFunc, {});
}

void SequenceCode::ScriptedSequence::DrawUI(BatchManager*)
{
    if (luaApi)
        luaApi->CallRef(drawUIFunc, {});
}

void SequenceCode::ScriptedSequence::DisposeManaged()
{
    // The host is closed before it is destroyed, and the null pointer left behind turns later
    // updates and draws into no-ops.
    if (luaApi)
        luaApi->Close();
    luaApi.reset();
}

} // namespace Zividuz::Gameplay::Sequences
