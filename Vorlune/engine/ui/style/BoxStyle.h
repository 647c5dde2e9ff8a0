#pragma once
// The game's usual style: one sprite, tinted, over the box and over the client box, a
// four-colour rectangle on top, and text in one colour.
#include "engine/ui/style/StyleDescription.h"

#include "Color.h"

namespace Zividuz::Graphics {
class Sprite;
}

namespace Zividuz::Engine::UI {

class BoxStyle : public StyleDescription {
public:
    // `background`: the last frame of the style's sprite collection.
    explicit BoxStyle(const Graphics::Sprite* background);

    void Draw(const Framework::Rectangle& box, const Framework::Rectangle& clientBox,
              Graphics::BatchManager& batches) override;
    void DrawText(std::string_view text, const Framework::Rectangle& textBox, Graphics::BatchManager& batches) override;
    void DrawText(const GarbageFreeString& text, const Framework::Rectangle& textBox,
                  Graphics::BatchManager& batches) override;

    const Graphics::Sprite* background;
    Framework::Color backgroundColor = Framework::Color::Transparent();
    Framework::Color clientColor = Framework::Color::Transparent();
    Framework::Color colorA = Framework::Color::Transparent();
    Framework::Color colorB = Framework::Color::Transparent();
    Framework::Color colorC = Framework::Color::Transparent();
    Framework::Color colorD = Framework::Color::Transparent();
    Framework::Color textColor = Framework::Color::White();
};

} // namespace Zividuz::Engine::UI
