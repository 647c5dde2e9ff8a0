#pragma once
// The glow over a light source, drawn in the additive pass and hidden while a light-blocking
// body covers the source. Its owner feeds it once per step and draws it.
#include "Color.h"
#include "Vector2.h"
#include "engine/time/SweepFloat.h"

#include <string>

namespace Zividuz::Engine {
class GameObject;
class GameSystem;
} // namespace Zividuz::Engine

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay::Objects {

// What a halo needs of the running world.
class ILightHaloWorld {
public:
    virtual ~ILightHaloWorld() = default;
    // A LIGHT_OPAQUE body covers the point; bodies whose user data is passUserData do not count.
    virtual bool IsPointObscured(Framework::Vector2 point, const Engine::GameObject* passUserData) = 0;
    // The shared covering-test duty counter says this call is on duty.
    virtual bool IsOnDuty() = 0;
    // A missing collection fails with the catalogue's key error.
    virtual Graphics::SpriteCollection& Sprites(const std::string& name) = 0;
    virtual const Engine::IEngineTime& Clock() = 0;
};

// The halo's world over a running game system.
class GameLightHaloWorld final : public ILightHaloWorld {
public:
    explicit GameLightHaloWorld(Engine::GameSystem& game) : game(&game) {}
    bool IsPointObscured(Framework::Vector2 point, const Engine::GameObject* passUserData) override;
    bool IsOnDuty() override;
    Graphics::SpriteCollection& Sprites(const std::string& name) override;
    const Engine::IEngineTime& Clock() override;

private:
    Engine::GameSystem* game;
};

class LightHalo {
public:
    static constexpr float fadeSpeed = 5.0f;

    explicit LightHalo(ILightHaloWorld& world);

    void Update(Framework::Vector2 position, float haloIntensity, const Engine::GameObject* passUserData);
    void DrawAdditive(Framework::Vector2 position, Framework::Color color);

    float Visibility() const { return haloIntensitySweep.current; }
    float Intensity() const { return haloIntensity; }

private:
    ILightHaloWorld* world;
    const Graphics::Sprite* lightHalo;
    Engine::SweepFloat haloIntensitySweep;
    float haloIntensity = 0.0f;
};

} // namespace Zividuz::Gameplay::Objects
