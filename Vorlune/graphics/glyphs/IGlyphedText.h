#pragma once
// A text line that mixes plain text with key and button glyphs, as bindings are shown.
#include "graphics/glyphs/GameKeyCode.h"

#include <string_view>

namespace Zividuz::Engine {

class IGlyphedText {
public:
    virtual ~IGlyphedText() = default;
    virtual void Append(GameKeyCode code) = 0;
    virtual void Append(std::string_view text) = 0;
};

} // namespace Zividuz::Engine
