#pragma once
// The subsystems' save registrations. Each subsystem registers its records (SavedTypes::Add),
// its save formatters and its root types in a function beside them, and adds that function here
// from the same file; the save manager's one-time set-up runs them all before it builds the
// record cache, so no new subsystem edits the saves.
//
//     const Saves::SaveRegistration saveRecords(&RegisterSavedTypes);
#include <cstddef>

namespace Zividuz::Saves {

class SaveRegistrations {
public:
    using Registration = void (*)();

    static void Add(Registration registration);
    // Every registration added so far, in the order added; one added twice runs once.
    static void RunAll();
    static std::size_t Count();
};

// Adds its function when the program starts.
struct SaveRegistration {
    explicit SaveRegistration(SaveRegistrations::Registration registration) { SaveRegistrations::Add(registration); }
};

} // namespace Zividuz::Saves
