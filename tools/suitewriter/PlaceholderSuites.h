#pragma once
// The human suites drawn from code: every sprite the human animation table names (the
// animation's sprite, "_", each part of its parts configuration) in multichannel frames with
// the hands' and the legs' attachments, and the single sprites of the corpse, the antenna and
// the morph, in the look of each suite.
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
// The single sprites every suite holds besides the table's.
std::vector<std::string> HumanSingleNames();
// "RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman", in loading order.
std::vector<PlaceholderSuite> PlaceholderSuites();

} // namespace SuiteWriter
