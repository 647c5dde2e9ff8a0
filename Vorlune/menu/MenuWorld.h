#pragma once
// The front end's game mode: a theme behind the main menu and the build's version, faded in
// from black. The menu is handed to the interface manager once the theme's intro is over and
// the platform has a user. It has no level, physics, camera or lighting, and no state to hash.
#include "engine/math/EngineRandom.h"
#include "engine/objects/Owned.h"
#include "engine/services/GameSystem.h"
#include "engine/time/SweepFloat.h"
#include "menu/themes/MenuThemes.h"

#include "Rectangle.h"
#include "Vector2.h"

#include <memory>

namespace Framework {
class SpriteFont;
}

namespace Zividuz::Menu {

class IMenuServices;
class MenuUI;

class MenuWorld final : public Engine::GameSystem {
public:
    static constexpr int regionWidth = 840;
    static constexpr int regionHeight = 360;

    MenuWorld(Engine::IEngine& engine, std::unique_ptr<IMenuServices> services);
    ~MenuWorld() override;

    double SecondsSinceStart() override;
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
    // The engine's own resolution is kept.
    void SetPixelResolution(int, int) override {}
    Sounds::AISoundSystem* AISoundSystem() override { return nullptr; }
    Engine::Camera* Camera() override { return nullptr; }
    void ReloadLocale() override;
    void OnFinishLoading() override;
    void Update() override;
    void PhysicsUpdate() override {}
    void PrepareDraw(float, float) override {}
    void Draw(float elapsed, float lerp) override;
    void PrepareDrawUI(float, float) override {}
    void DrawUI(float, float) override {}

    IMenuServices& Services() const { return *services; }
    MenuThemeKind ThemeKind() const { return themeKind; }
    MenuTheme& Theme() const { return *theme; }
    // Null while no interface manager runs.
    MenuUI* MenuState() const { return menuState.get(); }
    float FadeLevel() const { return fadeIn.current; }
    Framework::Vector2 VersionTextDimensions() const { return versionTextDimensions; }

    // The centred region the theme draws in, for a picture of that size.
    static Framework::Rectangle Viewport(int pixelWidth, int pixelHeight);
    // The version text's top-left corner for a text of that width.
    static Framework::Vector2 VersionTextPosition(int pixelWidth, int pixelHeight, float textWidth);

protected:
    void DisposeManaged() override;

private:
    std::unique_ptr<IMenuServices> services;
    Engine::EngineRandom random;
    double startTime = 0;
    std::unique_ptr<MenuUI> menuState;
    const Framework::SpriteFont* smallFont = nullptr;
    Framework::Vector2 versionTextDimensions;
    Engine::SweepFloat fadeIn;
    MenuThemeKind themeKind = MenuThemeKind::JAWS;
    Engine::Owned<MenuTheme> theme;
};

} // namespace Zividuz::Menu
