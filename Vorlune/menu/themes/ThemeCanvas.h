#pragma once
// What a theme draws with: the batch manager's frame values, its sprite-sheet passes (plain or
// through an effect), the sampler and blend states, and a picture batch for a mod's texture.
// BatchThemeCanvas is the game's; tests record the calls.
#include "Color.h"
#include "Rectangle.h"
#include "Vector2.h"

namespace Framework {
class Effect;
class EffectParameter;
class Texture2D;
} // namespace Framework
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
} // namespace Zividuz::Graphics

namespace Zividuz::Menu {

enum class ThemeSampling { POINT_CLAMP, LINEAR_CLAMP };
enum class ThemeBlending { ALPHA, ADDITIVE };

class IThemeCanvas {
public:
    virtual ~IThemeCanvas() = default;
    virtual double Time() const = 0;
    virtual float DeltaSeconds() const = 0;
    virtual float Lerp() const = 0;
    virtual Framework::Rectangle Viewport() const = 0;
    virtual void SetSampler(int slot, ThemeSampling sampling) = 0;
    virtual void SetBlending(ThemeBlending blending) = 0;
    // A sprite-sheet pass; with an effect its matrix and texture parameters, scissored to the
    // viewport. A null effect is the plain pass.
    virtual void BeginPass(Framework::Effect* effect, Framework::EffectParameter* matrix,
                           Framework::EffectParameter* texture) = 0;
    virtual void EndPass() = 0;
    virtual void DrawRotated(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Vector2 direction,
                             Framework::Color colour, float scaleX, float scaleY) = 0;
    // At its pivot with the size in pixels (a negative side mirrors it).
    virtual void DrawSized(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour,
                           Framework::Vector2 size) = 0;
    virtual void DrawQuad(const Graphics::Sprite& sprite, Framework::Vector2 p0, Framework::Vector2 p1,
                          Framework::Vector2 p2, Framework::Vector2 p3, Framework::Color colour) = 0;
    // Unscaled at its top-left corner in a point-clamp picture batch of its own.
    virtual void DrawPicture(const Framework::Texture2D& texture, Framework::Vector2 topLeft,
                             Framework::Color colour) = 0;
};

class BatchThemeCanvas final : public IThemeCanvas {
public:
    explicit BatchThemeCanvas(Graphics::BatchManager& batches) : batches(batches) {}

    double Time() const override;
    float DeltaSeconds() const override;
    float Lerp() const override;
    Framework::Rectangle Viewport() const override;
    void SetSampler(int slot, ThemeSampling sampling) override;
    void SetBlending(ThemeBlending blending) override;
    void BeginPass(Framework::Effect* effect, Framework::EffectParameter* matrix,
                   Framework::EffectParameter* texture) override;
    void EndPass() override;
    void DrawRotated(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Vector2 direction,
                     Framework::Color colour, float scaleX, float scaleY) override;
    void DrawSized(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour,
                   Framework::Vector2 size) override;
    void DrawQuad(const Graphics::Sprite& sprite, Framework::Vector2 p0, Framework::Vector2 p1, Framework::Vector2 p2,
                  Framework::Vector2 p3, Framework::Color colour) override;
    void DrawPicture(const Framework::Texture2D& texture, Framework::Vector2 topLeft, Framework::Color colour) override;

private:
    Graphics::BatchManager& batches;
};

} // namespace Zividuz::Menu
