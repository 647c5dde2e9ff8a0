#pragma once
// The human suites' pictures, drawn from code: each body part of each pose in the colour channel
// of its material (skin red 255, clothes green 254, trousers blue 253), so the variant shader
// gives every human its own colours.
#include "SheetPacker.h"

#include <cstdint>
#include <string>

namespace SuiteWriter {

// What tells the four suites apart.
struct HumanLook {
    const char* name;
    uint8_t light;  // the main shade of every channel
    uint8_t shadow; // outlines and the limbs behind the body
    int bulk;       // extra half-width of the torso
    bool hair, helmet, hood;
};

// The frames of one sprite of the animation table: the animation's sprite, "_", one part.
// Parts ending in "_reversed" hold the same frames in reverse order.
SheetPacker::Animation HumanPartFrames(const std::string& sprite, const std::string& part, const HumanLook& look);
// The frames per second of an animation's sprites.
int HumanFramerate(const std::string& sprite);
// One of the single sprites of the corpse, the antenna and the morph.
SheetPacker::Animation HumanSingle(const std::string& name, const HumanLook& look);

} // namespace SuiteWriter
