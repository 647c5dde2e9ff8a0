/*
 * Declares a game mode that fills in the whole game system interface while owning little more than
 * a random generator, a start time and one glyphed line. Update lays the line out and Draw paints
 * it; the remaining steps are empty.
 */
#pragma once
// The smallest game mode: no level and no services, one text line of words and button glyphs
// laid out and drawn on a red box, to look at glyph layout alone.
#include "engine/services/GameSystem.h"
#include "engine/math/EngineRandom.h"
#include "graphics/GlyphedString.h"

namespace Zividuz::Gameplay {

class SandboxWorld final : public Engine::GameSystem {
public:
    // Top left corner of both the box and the text, so the two stay aligned.
    static constexpr Framework::Vector2 linePosition{120, 200};

    explicit SandboxWorld(Engine::IEngine& engine);

    double SecondsSinceStart() override;
    // Like the other null getters below, this means that code reached from this mode has to cope
    // with a missing service.
    Physics::PhysicsSystem* Physics() override { return nullptr; }
    Scene::Lighting* Lighting() override { return nullptr; }
    Engine::EngineRandom* Random() override { return &random; }
    Gameplay::Logic::Circuit* Circuit() override { return nullptr; }
    Scene::Level* Level() override { return nullptr; }
    Gameplay::ParticleSystemSet* AllParticles() override { return nullptr; }
    Gameplay::VariantEnemy* VariantEnemy() override { return nullptr; }
    Gameplay::MusicState* MusicState() override { return nullptr; }
    Gameplay::Weather* Weather() override { return nullptr; }
    Gameplay::OverworldState* Overworld() override { return nullptr; }
    void SetPixelResolution(int, int) override {}
    Sounds::AISoundSystem* AISoundSystem() override { return nullptr; }
    Engine::Camera* Camera() override { return nullptr; }
    void OnFinishLoading() override;
    void Update() override;
    void PhysicsUpdate() override {}
    void PrepareDraw(float, float) override {}
    void Draw(float elapsed, float lerp) override;
    void PrepareDrawUI(float, float) override {}
    void DrawUI(float, float) override {}

    const Engine::GlyphedString& Line() const { return glyphedString; }

private:
    const Framework::SpriteFont* CurrentFont() const;
    // Called from the constructor and again after loading, so the screen is not left faded out.
    void ClearFade();

    Engine::EngineRandom random;
    double startTime = 0;
    Engine::GlyphedString glyphedString;
};

} // namespace Zividuz::Gameplay
