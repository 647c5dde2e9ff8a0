/*
 * Loads one script file, runs it and turns failures into stored entries. The constructor makes the
 * context and calls Reinitialize, which finds the file, reads and decodes it, parses it to a tree
 * and executes that on the context. A failure goes through Fail, which records it and drops the
 * context; Reload repeats the run and makes a new context if the last one was dropped. Entries
 * accumulate over runs.
 */
#include "scripting/graph/GameScriptFile.h"

#include "scripting/graph/GameScriptContext.h"
#include "scripting/graph/GraphException.h"
#include "scripting/graph/GraphParser.h"
#include "scripting/graph/ScriptError.h"
#include "scripting/graph/ScriptText.h"
#include "scripting/graph/StringCharacterReader.h"

#include "engine/errors/EngineException.h"
#include "engine/output/CrashLog.h"
#include "engine/output/Out.h"
#include "scene/LevelException.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace Zividuz::Scripting {

namespace fs = std::filesystem;

namespace {

// A wrapped failure (a call through the registry) speaks with its inner error's words.
std::string MessageOf(const std::exception& failure)
{
    // A GraphException already carries its line, so the descent stops there. Other failures are
    // unwrapped recursively: a wrapper around "Error at 3: x" yields "Error at 3: x". With nothing
    // nested, rethrow_if_nested returns and the failure's own text is used.
    if (dynamic_cast<const GraphException*>(&failure) == nullptr) {
        try {
            std::rethrow_if_nested(failure);
        } catch (const std::exception& inner) {
            return MessageOf(inner);
        } catch (...) {
        }
    }
    return failure.what();
}

std::string ReadBytes(const fs::path& path)
{
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        throw Engine::EngineException("The script " + path.generic_string() + " can't be read: " + error.message());
    // Exactly 4194304 bytes still pass. The size is checked before the file is opened, so a larger
    // one is never read.
    if (size > GameScriptFile::maxScriptBytes)
        throw Engine::EngineException("The script " + path.generic_string() + " is larger than " +
                                      std::to_string(GameScriptFile::maxScriptBytes) + " bytes.");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw Engine::EngineException("The script " + path.generic_string() + " can't be opened.");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw Engine::EngineException("The script " + path.generic_string() + " can't be read.");
    return bytes;
}

} // namespace

GameScriptFile::GameScriptFile(ContextMaker makeContext, fs::path rootDirectory, Kind kind, std::string name,
                               std::optional<GraphSymbols> symbols)
    : makeContext(std::move(makeContext)), rootDirectory(std::move(rootDirectory)), kind(kind), name(std::move(name)),
      symbols(std::move(symbols))
{
    fileName = (kind == Kind::GENERAL ? "General/" : "Scripts/") + this->name;
    context = this->makeContext();
    Engine::Out::Log("Loading scripts...");
    Reinitialize();
}

void GameScriptFile::Fail(std::string message, std::string stackTrace)
{
    // The null context left by the next step is what makes a later Reinitialize build a new one,
    // free of the failed run's variables.
    errors.push_back(ScriptError::Make(message, ScriptError::red, std::move(stackTrace)));
    context.reset();
    isLoaded = false;
}

void GameScriptFile::Reinitialize()
{
    // Only for the error message; the file that is read is the one Find returns.
    const fs::path fullPath = fs::absolute(rootDirectory / fileName).lexically_normal();
    // The name came from a map, a mod or a console: it must stay inside its folder, links
    // followed, or it is as good as missing.
    std::optional<fs::path> found;
    try {
        Scene::Reader::LevelFiles files;
        files.contentRoot = rootDirectory;
        found = files.Find(name, kind, "a script");
    } catch (const Scene::LevelException&) {
        found.reset();
    }
    if (!found) {
        Fail("File doesn't exist: " + fullPath.generic_string(), {});
        return;
    }
    // Comes after the file check, so a missing file costs no new context. After a successful run
    // the old context is still there and is used again.
    if (!context)
        context = makeContext();
    try {
        const std::string text = ScriptText::Decode(ReadBytes(*found));
        Engine::Out::Log("Executing...");
        GraphParser parser;
        StringCharacterReader reader(text);
        GraphTree tree = parser.Parse(reader, symbols ? &*symbols : nullptr);
        tree.Execute(*context);
        // Reached only when execution succeeded, so a failed run leaves its error without
        // warnings. Parser warnings come before those of the run.
        for (const GraphWarning& warning : parser.Warnings())
            errors.push_back(ScriptError::Make(warning.ToString(), ScriptError::yellow));
        for (const GraphWarning& warning : context->Warnings())
            errors.push_back(ScriptError::Make(warning.ToString(), ScriptError::yellow));
    } catch (const std::exception& failure) {
        const std::string message = MessageOf(failure);
        Engine::Out::Log("Error:", message);
        // current_exception must be called inside this handler, while the failure is still being
        // handled.
        Fail(message, Engine::CrashLog::StackTraceOf(std::current_exception()));
    }
}

void GameScriptFile::Reload()
{
    Reinitialize();
    // After a failed run the context is null and the cast gives null, so the level is reloaded
    // only for a level script that ran through.
    if (auto* game = dynamic_cast<GameScriptContext*>(context.get()))
        game->ReloadLevelForScripts();
}

} // namespace Zividuz::Scripting
