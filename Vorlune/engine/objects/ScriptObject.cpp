#include "engine/objects/ScriptObject.h"

#include <unordered_map>

namespace Zividuz::Engine {

namespace {

struct LiveTable {
    std::unordered_map<const void*, uint64_t> serials;
    uint64_t next = 1;
};

// Never freed: a check after the last object has gone still reads a live table.
LiveTable& Table()
{
    static auto* table = new LiveTable();
    return *table;
}

} // namespace

void ScriptLives::Begin(const void* object) { Table().serials[object] = Table().next++; }

void ScriptLives::End(const void* object) { Table().serials.erase(object); }

uint64_t ScriptLives::Serial(const void* object)
{
    const auto& serials = Table().serials;
    const auto found = serials.find(object);
    return found == serials.end() ? 0 : found->second;
}

void* ScriptObject::Get() const
{
    if (address == nullptr)
        return nullptr;
    if (serial == 0)
        return handle.IsValid() ? address : nullptr;
    return ScriptLives::Serial(address) == serial ? address : nullptr;
}

} // namespace Zividuz::Engine
