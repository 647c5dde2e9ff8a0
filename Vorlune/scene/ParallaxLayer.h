#pragma once
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/objects/DisposableResource.h"
#include "saves/DataModel.h"

#include "Color.h"
#include "Point.h"
#include "Reflection.h"
#include "VorluneModule.h"
#include "Rectangle.h"
#include "Vector2.h"
#include "Vector4.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class EffectParameter;
class SpriteBatch;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class GameSystem;
}

namespace Zividuz::Scene {

// Which axes of a parallax picture repeat (flags).
enum class ParallaxType : int32_t { INVALID = -1, NONE = 0, SINGLE = 1, REPEAT_X = 2, REPEAT_Y = 4, REPEAT = 6 };

inline void DescribeType(Reflection::TypeBuilder<ParallaxType>& type)
{
    type.Name("Zividuz.Scene.ParallaxType", vorluneModule);
    type.Enumerator("INVALID", ParallaxType::INVALID);
    type.Enumerator("NONE", ParallaxType::NONE);
    type.Enumerator("SINGLE", ParallaxType::SINGLE);
    type.Enumerator("REPEAT_X", ParallaxType::REPEAT_X);
    type.Enumerator("REPEAT_Y", ParallaxType::REPEAT_Y);
    type.Enumerator("REPEAT", ParallaxType::REPEAT);
}

// A member name upper-cased by ASCII rules, so the process locale never changes the result;
// a text that names no member gives NONE.
ParallaxType ParseParallaxType(std::string_view text);

// A picture a chamber draws behind or in front of its tiles, scrolling against the camera by its
// depth; optionally flipped, rotated, repeated, animated through frames, drifting and blending
// into a second colour and position.
class ParallaxLayer : public Engine::DisposableResource {
public:
    static constexpr std::string_view textureFolder = "Textures/Parallaxes/";
    static constexpr float clampInset = 0.6f;

    // Where one frame is drawn: the frame, the screen rectangle and the picture's source rectangle.
    struct Placement {
        int32_t frame = -1;
        Framework::Rectangle destination, source;
    };

    // Fills the fields and loads the frames; objectName names the map object in errors.
    void Initialize(Engine::GameSystem* game, std::string sprite, float depth, Framework::Rectangle rect,
                    Framework::Point offset, float rotationDegrees, float duration, bool fitSize, ParallaxType type,
                    int32_t spriteEffects, Framework::Color color, Framework::Color transColor,
                    Framework::Vector2 transMovement, bool hasTransition, Framework::Vector2 animation,
                    std::string_view objectName = {});
    // Also after a restore: every line of sprite must be a relative name under the parallax
    // folder, else a LevelException names the line (and the object when known).
    void InitializeForLoad(Engine::GameSystem* game, std::string_view objectName = {});
    void SetTransition(float t);
    // (u min, u max, v min, v max): a repeating axis is unbounded, the others stay 0.6 texel inside.
    Framework::Vector4 Clamps() const;
    void PrepareEffect(Framework::EffectParameter* clampsParameter) const;
    // The frame shown at the batch time; 0 when duration is not a positive number.
    int32_t FrameIndex(double batchTime) const;
    Placement Place(Framework::Point camera, double batchTime, double worldTime, Framework::Point frameSize) const;
    // Draws into a begun batch; camera is the batch layer's camera position.
    void Draw(Framework::SpriteBatch& batch, Framework::Point camera, double batchTime, double worldTime,
              float layerDepth) const;
    ParallaxType get_ParallaxType() const { return type; }
    void OnChamberActivate() {}
    void OnChamberDeactivate() {}
    // By depth, then by creation order.
    static bool Compare(const ParallaxLayer* a, const ParallaxLayer* b)
    {
        return a->depth != b->depth ? a->depth < b->depth : a->n < b->n;
    }

    const std::vector<std::string>& FramePaths() const { return framePaths; }
    int32_t FrameCount() const { return static_cast<int32_t>(framePaths.size()); }

    std::vector<std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Texture2D>>> parallaxSprite;
    Engine::GameSystem* game = nullptr;
    int32_t n = 0;
    std::string sprite;
    float depth = 0;
    float rotation = 0;
    std::string textureName;
    Framework::Rectangle rect;
    ParallaxType type = ParallaxType::NONE;
    int32_t spriteEffects = 0;
    bool fitSize = false;
    bool hasTransition = false;
    Framework::Color color{0, 0, 0, 0}, transColor{0, 0, 0, 0};
    Framework::Vector2 transMovement;
    Framework::Color displayColor{0, 0, 0, 0};
    Framework::Point displayPosition;
    float duration = 0;
    Framework::Point offset;
    Framework::Vector2 invDimensions;
    Framework::Vector2 direction{1, 0};
    Framework::Vector2 origin;
    Framework::Vector2 animation;

    // The saved layer; loading takes the textures again and shows the layer at rest.
    struct Data : Saves::DataModel<ParallaxLayer> {
        std::string sprite;
        float depth = 0;
        float rotation = 0;
        std::string textureName;
        Framework::Rectangle rect;
        ParallaxType type = ParallaxType::NONE;
        int32_t spriteEffects = 0;
        bool fitSize = false;
        Framework::Color color{0, 0, 0, 0};
        Framework::Color transColor{0, 0, 0, 0};
        Framework::Vector2 transMovement;
        bool hasTransition = false;
        Framework::Vector2 animation;
        float duration = 0;
        Framework::Point offset;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, ParallaxLayer& target) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };
    static void Describe(Reflection::TypeBuilder<ParallaxLayer>& type);

protected:
    void DisposeManaged() override;

private:
    std::vector<std::string> framePaths;
};

} // namespace Zividuz::Scene
