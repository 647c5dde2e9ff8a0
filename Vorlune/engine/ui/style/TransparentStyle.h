#pragma once
#include "engine/ui/style/StyleDescription.h"

namespace Zividuz::Engine::UI {

// A style that places boxes and draws nothing.
class TransparentStyle : public StyleDescription {
public:
    void Draw(const Framework::Rectangle&, const Framework::Rectangle&, Graphics::BatchManager&) override {}
    void DrawText(std::string_view, const Framework::Rectangle&, Graphics::BatchManager&) override {}
    void DrawText(const GarbageFreeString&, const Framework::Rectangle&, Graphics::BatchManager&) override {}
};

} // namespace Zividuz::Engine::UI
