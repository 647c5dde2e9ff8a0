/*
 * Holds the plain data of one generic interaction spot, with starting values for its fields and a
 * comparison of whole values.
 */
#pragma once
#include "vocabulary/InteractionAnimationType.h"

#include <cstdint>
#include <string>

namespace Zividuz::Gameplay::Objects {

// What a generic interaction spot shows, plays and says.
struct GenericInteractionSettings {
    InteractionAnimationType animationType = InteractionAnimationType::OPEN;
    std::string interaction;
    std::string description;
    std::string spriteBefore;
    std::string spriteAfter;
    std::string activationSound;
    bool isForeground = false;
    bool initEnabled = false;
    bool initState = false;
    int32_t frameDuration = 0;
    float radius = 0;
    float scaleX = 0;
    float scaleY = 0;
    int32_t angle = 0;

    // Compares field by field, so a new field joins by itself; the floats must match exactly, and
    // a NaN makes even a copy unequal.
    bool operator==(const GenericInteractionSettings&) const = default;
};

} // namespace Zividuz::Gameplay::Objects
