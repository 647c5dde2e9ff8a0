#pragma once
// The look and geometry of a control: three box rules (the control's box in its container,
// the client box in it, the text box in the client box), a font, and how box and text are drawn.
#include "engine/localization/LocToken.h"
#include "engine/ui/style/StyleRect.h"
#include "engine/ui/style/StylesheetContext.h"

#include "Rectangle.h"
#include "Vector2.h"

#include <string_view>

namespace Framework {
class SpriteFont;
} // namespace Framework

namespace Zividuz::Graphics {
class BatchManager;
} // namespace Zividuz::Graphics

namespace Zividuz::Engine {
class GarbageFreeString;
class Localization;
} // namespace Zividuz::Engine

namespace Zividuz::Engine::UI {

class StyleDescription {
public:
    StyleDescription() = default;
    virtual ~StyleDescription() = default;
    StyleDescription(const StyleDescription&) = delete;
    StyleDescription& operator=(const StyleDescription&) = delete;

    virtual void Draw(const Framework::Rectangle& box, const Framework::Rectangle& clientBox,
                      Graphics::BatchManager& batches) = 0;
    virtual void DrawText(std::string_view text, const Framework::Rectangle& textBox, Graphics::BatchManager& batches) = 0;
    virtual void DrawText(const GarbageFreeString& text, const Framework::Rectangle& textBox,
                          Graphics::BatchManager& batches) = 0;

    // The font of `font` in the active language.
    void ReloadLocale(const Localization& localization);
    // The box by `rect` within the container, then the client box by `clientRect` within the box.
    void ComputeStyle(Framework::Rectangle& box, Framework::Rectangle& clientBox, const Framework::Rectangle& container) const;
    // The text box for the text as measured with the style's font; without a font the text
    // measures nothing.
    void ComputeFontStyle(std::string_view text, Framework::Rectangle& textBox, const Framework::Rectangle& clientBox);
    void ComputeFontStyle(const GarbageFreeString& text, Framework::Rectangle& textBox,
                          const Framework::Rectangle& clientBox);
    // The text rule with a measured size standing in for an undefined width or height.
    Framework::Rectangle ComputeTextRect(Framework::Rectangle textBox, const Framework::Rectangle& clientBox,
                                         Framework::Vector2 size);

    StylesheetContext context = StylesheetContext::ANY;
    StyleRect rect;
    StyleRect clientRect;
    StyleRect textRect;
    LocToken font;
    const Framework::SpriteFont* spriteFont = nullptr;

private:
    StyleRect tmpTextRect;
};

} // namespace Zividuz::Engine::UI
