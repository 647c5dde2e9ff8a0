#pragma once
// The human suites whose baked art is not made yet: every sprite the human animation table
// names (the animation's sprite, "_", each part of its parts configuration), a few small
// multichannel frames each, so humans and the converter world find every name.
#include "SheetPacker.h"
#include "animation/AnimationSuiteEntry.h"

#include <string>
#include <vector>

namespace SuiteWriter {

struct PlaceholderSuite {
    std::string name;
    std::vector<SheetPacker::Animation> animations;
    std::vector<Zividuz::Graphics::AnimationSuiteEntry> entries;
};

// The sprite names of the human animation table, in table order, without repeats.
std::vector<std::string> HumanSpriteNames();
// "RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman", in loading order.
std::vector<PlaceholderSuite> PlaceholderSuites();

} // namespace SuiteWriter
