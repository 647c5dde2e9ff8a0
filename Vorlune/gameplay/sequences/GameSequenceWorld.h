#pragma once
// The sequences' world over a running game system and its engine host.
#include "gameplay/sequences/SequenceWorld.h"

#include <functional>

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Postprocessing {
class CellsEffect;
}

namespace Zividuz::Gameplay::Sequences {

// The engine's cells effect.
class EngineCells final : public ISequenceCells {
public:
    explicit EngineCells(Postprocessing::CellsEffect& cells) : cells(&cells) {}
    void SetLevel(float value) override;
    void FadeTo(float target, float speed) override;
    void SetAnimation(float current) override;
    void AnimateCells(float target, float speed) override;
    void RandomizeCells(Engine::EngineRandom& random) override;
    void RandomizeTargets(Engine::EngineRandom& random) override;

private:
    Postprocessing::CellsEffect* cells;
};

class GameSequenceWorld final : public ISequenceWorld {
public:
    explicit GameSequenceWorld(Engine::GameSystem& game);
    ~GameSequenceWorld() override;

    Engine::GameSystem* Game() override { return game; }
    Scene::Level* Level() override;
    const Engine::IEngineTime& Clock() override;
    double SecondsSinceStart() override;
    bool IsLoadingFromSave() override;
    Engine::EngineRandom& Random() override;
    Physics::PhysicsSystem* Physics() override;
    ISequenceCells* Cells() override;
    bool SaveCheckpoint() override;
    void DisplayExternalScriptError(const std::string& message) override;
    const Scene::Reader::LevelFiles& Files() override;
    // None, with the reason shown, when no state can be made.
    std::unique_ptr<ILuaSequenceHost> CreateLuaHost() override;
    // The scripting layer's host, installed by the program (gameplay cannot make one itself).
    using LuaStateFactory = std::function<std::unique_ptr<ILuaSequenceHost>(Engine::IEngine&)>;
    static void SetLuaStateFactory(LuaStateFactory factory);

private:
    Engine::GameSystem* game;
    std::unique_ptr<EngineCells> cells;
    Scene::Reader::LevelFiles defaultFiles;
    Scene::Reader::LevelFiles withRunMod;
};

} // namespace Zividuz::Gameplay::Sequences
