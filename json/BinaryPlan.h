#pragma once
#include "CachedType.h"

#include <cstddef>
#include <cstdint>

namespace VorluneJson {

class VsonReader;

// How a binary read stores a member's value (CachedType::BinaryMember::step).
enum BinaryStep : uint8_t {
    stepOther,
    stepNumber,
    stepText,
    stepRecord,
    stepObject,
    stepContainer,
    stepRecordList,
    stepTextPairs, // a dictionary whose pairs DirectPairs takes
    stepUnknown // no such member: skipped
};

// The members of a record whose plan holds only numbers and text, each as the plan predicts, and
// the record's end; the position after it, or nullptr where the plan does not predict the data
// (the values stored by then are those the member loop stores again). In a file of its own, so
// that neither this nor the member loop costs the other its inlining.
const uint8_t* ReadFlatRecord(const CachedType::PlanStep* plan, std::size_t size, void* object, const uint8_t* at,
                              const uint8_t* end, VsonReader& reader);

} // namespace VorluneJson
