/*
 * Reads one record by walking its plan in order, checking each key before storing the value at the
 * field's offset, and gives up at the first mismatch.
 */
#include "BinaryPlan.h"

#include "VsonReader.h"

#include <string>

namespace VorluneJson {

const uint8_t* ReadFlatRecord(const CachedType::PlanStep* plan, std::size_t size, void* object, const uint8_t* at,
                              const uint8_t* end, VsonReader& reader)
{
    for (std::size_t k = 0; k < size; ++k) {
        const CachedType::PlanStep& planned = plan[k];
        if (!VsonReader::KeyAt(at, end, planned.key))
            return nullptr;
        // Any step but stepNumber is taken as text, so the string cast holds only for a flat plan.
        char* field = static_cast<char*>(object) + planned.entry.offset;
        if (!(planned.entry.step == stepNumber ? VsonReader::NumberAt(at, end, planned.entry.code, field)
                                               : reader.TextAt(at, end, *reinterpret_cast<std::string*>(field))))
            return nullptr;
    }
    return reader.ObjectEndConsumed(at, end) ? at : nullptr;
}

} // namespace VorluneJson
