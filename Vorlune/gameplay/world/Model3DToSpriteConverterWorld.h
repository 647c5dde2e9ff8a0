#pragma once
#include "Color.h"
#include "Keyboard.h"
#include "Vector2.h"
#include "engine/services/GameSystem.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/Owned.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework
namespace Zividuz::Graphics {
class Sprite;
class Spritesheet;
} // namespace Zividuz::Graphics
namespace Zividuz::Engine {
class GameModeParams;
}

namespace Zividuz::Graphics3D {

// What the converter draws through: the host's batches in the game, a recording double in
// tests.
class IConverterDrawing {
public:
    virtual ~IConverterDrawing() = default;
    // Clears to black; opens the fast sprite batch with the effect, the pixel and text batches.
    virtual void Begin(Framework::Effect* effect, Framework::EffectParameter* matrix,
                       Framework::EffectParameter* texture) = 0;
    virtual void DrawText(std::string_view text, Framework::Vector2 position, Framework::Color color) = 0;
    virtual void DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color color) = 0;
    // layer < 0: the current layer.
    virtual void PutLine(int layer, Framework::Vector2 a, Framework::Vector2 b, Framework::Color color) = 0;
    virtual void End() = 0;
};

// The review screen of the baked human animations: every sprite collection of one animation,
// each in three colour variants, with attachment markers and the ground line. D and A step
// through the animations, Space re-rolls the colours.
class Model3DToSpriteConverterWorld : public Engine::GameSystem {
public:
    static constexpr int maxDisplayedAnimations = 3;
    static constexpr const char* effectPath = "Effects/Enemies/MultichannelVariant";
    static constexpr const char* variantsPath = "Textures/Humans/MultichannelVariants";
    static constexpr const char* sheetName = "RegularFemale";
    static constexpr int attachmentLayer = 8;

    // Raises EngineException when "RegularFemale" is not loaded.
    explicit Model3DToSpriteConverterWorld(Engine::IEngine& engine);
    static Engine::Owned<Engine::GameSystem> Make(Engine::GameModeParams& params);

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
    Sounds::AISoundSystem* AISoundSystem() override { return nullptr; }
    Engine::Camera* Camera() override { return nullptr; }
    void SetPixelResolution(int, int) override {}
    void OnFinishLoading() override;
    void Update() override;
    void PhysicsUpdate() override {}
    void PrepareDraw(float, float) override {}
    void Draw(float elapsed, float lerp) override;
    void PrepareDrawUI(float, float) override {}
    void DrawUI(float, float) override {}

    void DrawFrame(IConverterDrawing& drawing);
    // Black with the variant in the alpha, turned into the sprite's channel colour.
    static void DrawMultichannelSprite(IConverterDrawing& drawing, const Graphics::Sprite& sprite,
                                       Framework::Vector2 position, float variant);

    int32_t Index() const { return index; }
    uint64_t AnimationStartFrame() const { return animationStartFrame; }
    const std::array<float, maxDisplayedAnimations>& Variants() const { return variants; }
    const std::vector<std::pair<std::string, Gameplay::Objects::MutableSpriteAnimation>>& SpriteAnimations() const
    {
        return spriteAnimations;
    }

private:
    void RollVariants();
    void SetFadeToZero();

    Engine::EngineRandom random;
    double startTime = 0.0;
    Framework::Effect* spriteEffect = nullptr;
    Framework::EffectParameter* effectMatrix = nullptr;
    Framework::EffectParameter* effectTexture = nullptr;
    int32_t index = 0;
    uint64_t animationStartFrame = 0;
    Gameplay::Objects::HumanAnimationClass animations;
    std::vector<std::pair<std::string, Gameplay::Objects::MutableSpriteAnimation>> spriteAnimations;
    Graphics::Spritesheet* baseSpritesheet = nullptr;
    std::array<float, maxDisplayedAnimations> variants{};
    Framework::KeyboardState oldKeyboard;
};

} // namespace Zividuz::Graphics3D
