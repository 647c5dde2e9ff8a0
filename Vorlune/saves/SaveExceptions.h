#pragma once
#include "engine/errors/EngineException.h"

#include <string>

namespace Zividuz::Saves {

// A save file that could not be read or is damaged. The message is the base text, then one
// blank and the detail (nothing when the detail is empty), then one blank and the inner
// failure's message when there is one.
class SaveFileCorruptedOrIOErrorException : public Engine::EngineException {
public:
    static constexpr const char* baseText = "IO error or the save file is corrupted.";
    explicit SaveFileCorruptedOrIOErrorException(const std::string& detail = {}, const std::exception* inner = nullptr);
};

class UnsupportedSaveVersionException : public Engine::EngineException {
public:
    UnsupportedSaveVersionException() : EngineException("Unsupported save file version.") {}
};

class SaveFileNotFound : public Engine::EngineException {
public:
    explicit SaveFileNotFound(const std::string& name) : EngineException("Save file not found: " + name) {}
};

// A wrap block that cannot be undone.
class SaveWrapException : public Engine::EngineException {
public:
    using EngineException::EngineException;
};

} // namespace Zividuz::Saves
