/*
 * Gives sequences their view of a running game: most calls pass straight to the game system or its
 * engine, and what may be absent comes back as null or false. It also finds the level files to
 * read scripts from and makes Lua hosts through a factory the program installs beforehand. The
 * creator at the end ties a world to the sequence object made with it, which then owns it.
 */
#include "gameplay/sequences/GameSequenceWorld.h"

#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "ContentManager.h"
#include "engine/services/GameSystem.h"
#include "gameplay/sequences/SequenceCode.h"
#include "postprocessing/CellsEffect.h"
#include "saves/SaveManager.h"
#include "scene/ILevelWorld.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

namespace Zividuz::Gameplay::Sequences {

// These calls forward to an effect that is held by pointer and not owned, so the effect must
// outlive this wrapper.
void EngineCells::SetLevel(float value) { cells->SetLevel(value); }
void EngineCells::FadeTo(float target, float speed) { cells->FadeTo(target, speed); }
void EngineCells::SetAnimation(float current) { cells->SetAnimation(current); }
void EngineCells::AnimateCells(float target, float speed) { cells->AnimateCells(target, speed); }
void EngineCells::RandomizeCells(Engine::EngineRandom& random) { cells->RandomizeCells(random); }
void EngineCells::RandomizeTargets(Engine::EngineRandom& random) { cells->RandomizeTargets(random); }

GameSequenceWorld::GameSequenceWorld(Engine::GameSystem& game) : game(&game)
{
    // Without an effect, cells stays empty and Cells() returns null, so callers have to test it.
    if (Postprocessing::CellsEffect* effect = game.Engine().CellsEffect())
        cells = std::make_unique<EngineCells>(*effect);
    defaultFiles.contentRoot = game.Engine().Content().RootDirectory();
}

GameSequenceWorld::~GameSequenceWorld() = default;

Scene::Level* GameSequenceWorld::Level() { return game->Level(); }

const Engine::IEngineTime& GameSequenceWorld::Clock() { return game->Engine(); }

double GameSequenceWorld::SecondsSinceStart() { return game->SecondsSinceStart(); }

bool GameSequenceWorld::IsLoadingFromSave() { return game->IsLoadingFromSave(); }

Engine::EngineRandom& GameSequenceWorld::Random()
{
    Engine::EngineRandom* random = game->Random();
    // The method returns a reference and has no way to say "none", so a missing generator is an
    // exception.
    if (!random)
        throw Engine::EngineException("The sequence needs the running world's random generator.");
    return *random;
}

Physics::PhysicsSystem* GameSequenceWorld::Physics() { return game->Physics(); }

ISequenceCells* GameSequenceWorld::Cells() { return cells.get(); }

bool GameSequenceWorld::SaveCheckpoint()
{
    Saves::SaveManager* saves = game->Engine().SaveGames();
    // The world saves once it is a record source; until then nothing is written.
    auto* source = dynamic_cast<Saves::ISaveRootSource*>(game);
    // Gives false without trying to save when the engine has no save manager or the game system is
    // no record source.
    return saves && source && saves->SaveCheckpoint(source, true);
}

void GameSequenceWorld::DisplayExternalScriptError(const std::string& message)
{
    game->Engine().DisplayExternalScriptError(message);
}

const Scene::Reader::LevelFiles& GameSequenceWorld::Files()
{
    auto* levelWorld = dynamic_cast<Scene::ILevelWorld*>(game);
    const Scene::Reader::LevelFiles& files = levelWorld ? levelWorld->Files() : defaultFiles;
    const std::string& runMod = game->Engine().RunModPath();
    // A mod already set in the files wins, and an empty run path changes nothing. Otherwise a copy
    // gets the run path; it lives in withRunMod and is rewritten by the next such call, so callers
    // shouldn't rely on the reference keeping its old contents.
    if (files.modRoot || runMod.empty())
        return files;
    // A game system without level files of its own still reads the command line's mod first.
    withRunMod = files;
    withRunMod.modRoot = runMod;
    return withRunMod;
}

namespace {
GameSequenceWorld::LuaStateFactory& Factory()
{
    // A static inside the function is built on first use, so a factory can be installed even while
    // other statics are still being initialized.
    static GameSequenceWorld::LuaStateFactory factory;
    return factory;
}
} // namespace

void GameSequenceWorld::SetLuaStateFactory(LuaStateFactory factory) { Factory() = std::move(factory); }

std::unique_ptr<ILuaSequenceHost> GameSequenceWorld::CreateLuaHost()
{
    // An empty std::function would throw when called, so this case is caught first and shown with
    // a clearer message.
    if (!Factory()) {
        DisplayExternalScriptError("There is no Lua host in this program.");
        return nullptr;
    }
    try {
        // What the factory throws is shown and turned into null, which
        // ScriptedSequence::PreInitialize takes as having no script to run.
        return Factory()(game->Engine());
    } catch (const std::exception& failure) {
        DisplayExternalScriptError(failure.what());
        return nullptr;
    }
}

namespace {

const Scene::ObjectCreatorRegistration<Scene::SequenceCodeArguments> creator(
    [](Engine::GameSystem* game, const Scene::SequenceCodeArguments& arguments) {
        if (!game)
            throw Engine::EngineException("A sequence-code object needs a running game world.");
        auto world = std::make_unique<GameSequenceWorld>(*game);
        Engine::Owned<Engine::GameObject> made = SequenceCode::Create(*world, arguments);
        // Create works with the world before ownership moves. Moving the unique_ptr leaves the
        // world at the same address, so pointers the sequence took to it stay valid. The cast
        // relies on Create having made a SequenceCode.
        static_cast<SequenceCode&>(*made).OwnWorld(std::move(world));
        return made;
    });

} // namespace

} // namespace Zividuz::Gameplay::Sequences
