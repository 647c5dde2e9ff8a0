#pragma once
#include "DisplayMode.h"

#include <string>
#include <vector>

namespace Framework {

// A display the game can show on. The video system must be initialised (a window exists).
class GraphicsAdapter {
public:
    // One per display; empty when the video system reports none.
    static std::vector<GraphicsAdapter> Adapters();
    // The first display.
    static GraphicsAdapter DefaultAdapter();

    int DisplayIndex() const { return displayIndex; }
    // The OpenGL renderer once a device exists, else the display's name; empty when unknown.
    const std::string& Description() const { return description; }
    // The desktop's mode on this display.
    DisplayMode CurrentDisplayMode() const;
    // The modes the display offers for a mode switch, by width, height and refresh rate,
    // each once.
    std::vector<DisplayMode> SupportedDisplayModes() const;

private:
    GraphicsAdapter(int displayIndex, std::string description);

    int displayIndex = 0;
    std::string description;
};

} // namespace Framework
