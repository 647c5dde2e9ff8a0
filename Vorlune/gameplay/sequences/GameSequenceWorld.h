#pragma once
// The sequences' world over a running game system and its engine host.
#include "gameplay/sequences/SequenceWorld.h"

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

// Until the Lua host exists: Init shows that scripts are not available and fails, so a
// scripted sequence does nothing while the level runs on.
class UnavailableLuaHost final : public ILuaSequenceHost {
public:
    explicit UnavailableLuaHost(ISequenceWorld& world) : world(&world) {}
    void AddObjAccessor(std::string_view, std::string_view, void*) override {}
    bool Init(const std::string& code, const std::string& chunkName) override;
    int32_t GetGlobalReference(std::string_view) override { return noReference; }
    void Call(std::string_view) override {}
    void CallRef(int32_t, std::span<const LuaValue>) override {}
    void GC() override {}
    bool IsFatalError() const override { return isFatalError; }
    void Close() override {}

private:
    ISequenceWorld* world;
    bool isFatalError = false;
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
    std::unique_ptr<ILuaSequenceHost> CreateLuaHost() override;

private:
    Engine::GameSystem* game;
    std::unique_ptr<EngineCells> cells;
    Scene::Reader::LevelFiles defaultFiles;
    Scene::Reader::LevelFiles withRunMod;
};

} // namespace Zividuz::Gameplay::Sequences
