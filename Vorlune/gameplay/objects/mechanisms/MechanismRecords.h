#pragma once
// What every mechanism's save record shares: a save can be edited, so an enumeration or index
// read from one is checked as strictly as one read from a level, and a bad value fails the
// restore naming the record and the member.
#include <cstdint>
#include <string>

namespace Zividuz::Gameplay::Objects {

class MechanismRecords {
public:
    // Throws "Corrupted save: <record>.<member> is <detail>." as an EngineException.
    [[noreturn]] static void Corrupted(const std::string& record, const std::string& member, const std::string& detail);
    // An enumeration's number must lie in first .. last.
    static void CheckRange(const std::string& record, const std::string& member, int64_t value, int64_t first,
                           int64_t last);
    static void CheckFinite(const std::string& record, const std::string& member, float value);
};

} // namespace Zividuz::Gameplay::Objects
