#pragma once
// What a sequence needs of the running level: the world's clock, random generator, level,
// physics, cells effect, checkpoint saves, script errors and script hosts. The game implements
// it over its game system (GameSequenceWorld); tests use doubles.
#include "engine/services/ILuaState.h"
#include "scene/reader/LevelFiles.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Zividuz::Engine {
class EngineRandom;
class GameSystem;
class IEngineTime;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class PhysicsSystem;
}
namespace Zividuz::Scene {
class Level;
}

namespace Zividuz::Gameplay::Sequences {

// The frame of animated cells the post-processing chain draws.
class ISequenceCells {
public:
    virtual ~ISequenceCells() = default;
    // The level's current and target at once.
    virtual void SetLevel(float value) = 0;
    // Plays the fade sound when the target changes.
    virtual void FadeTo(float target, float speed) = 0;
    virtual void SetAnimation(float current) = 0;
    virtual void AnimateCells(float target, float speed) = 0;
    virtual void RandomizeCells(Engine::EngineRandom& random) = 0;
    virtual void RandomizeTargets(Engine::EngineRandom& random) = 0;
};

// The Lua state of one scripted sequence.
using ILuaSequenceHost = Engine::ILuaState;
using Engine::LuaValue;

class ISequenceWorld {
public:
    virtual ~ISequenceWorld() = default;
    // The game system behind the world, for the scripts' accessors (none in tests).
    virtual Engine::GameSystem* Game() = 0;
    virtual Scene::Level* Level() = 0;
    virtual const Engine::IEngineTime& Clock() = 0;
    virtual double SecondsSinceStart() = 0;
    virtual bool IsLoadingFromSave() = 0;
    virtual Engine::EngineRandom& Random() = 0;
    virtual Physics::PhysicsSystem* Physics() = 0;
    // None when the engine has no cells effect.
    virtual ISequenceCells* Cells() = 0;
    // The save manager's checkpoint of the world (with a backup); false when refused.
    virtual bool SaveCheckpoint() = 0;
    virtual void DisplayExternalScriptError(const std::string& message) = 0;
    // Where the level's files come from: the content root and the running mod's folder.
    virtual const Scene::Reader::LevelFiles& Files() = 0;
    // A fresh Lua state for one scripted sequence.
    virtual std::unique_ptr<ILuaSequenceHost> CreateLuaHost() = 0;
};

} // namespace Zividuz::Gameplay::Sequences
