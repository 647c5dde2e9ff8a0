#pragma once
#include "engine/errors/EngineException.h"

namespace Zividuz::Scene {

// A level, its file or one of the files it names cannot be used; the message says which and why.
class LevelException : public Engine::EngineException {
public:
    using Engine::EngineException::EngineException;
};

} // namespace Zividuz::Scene
