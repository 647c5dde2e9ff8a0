#pragma once
// The sounds a menu theme plays: its own looping sources and the music layers. The host fills
// it over the game's sound system; without one the themes are silent.
#include "Vector2.h"

#include <cstdint>
#include <string_view>

namespace Zividuz::Menu {

class IMenuAudio {
public:
    using Loop = int32_t;
    static constexpr Loop noLoop = -1;

    virtual ~IMenuAudio() = default;
    // The event on a source of its own; noLoop when the banks have no such event.
    virtual Loop PlayLoop(std::string_view event) = 0;
    // The source at a screen-space position with no velocity.
    virtual void MoveLoop(Loop loop, Framework::Vector2 position) = 0;
    virtual void UpdateLoop(Loop loop) = 0;
    // Stops the event and releases the source at once.
    virtual void ReleaseLoop(Loop loop) = 0;
    virtual void PlayMusic(int layer, std::string_view event) = 0;
    virtual Framework::Vector2 ListenerPosition() const = 0;
};

} // namespace Zividuz::Menu
