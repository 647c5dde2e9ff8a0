#include "saves/SaveRegistrations.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace Zividuz::Saves {

namespace {

struct List {
    std::mutex mutex;
    std::vector<SaveRegistrations::Registration> registrations;
};

// Made on first use: registrations are added from other files' static objects.
List& TheList()
{
    static List list;
    return list;
}

} // namespace

void SaveRegistrations::Add(Registration registration)
{
    List& list = TheList();
    std::lock_guard lock(list.mutex);
    if (registration && std::find(list.registrations.begin(), list.registrations.end(), registration) ==
                            list.registrations.end())
        list.registrations.push_back(registration);
}

void SaveRegistrations::RunAll()
{
    std::vector<Registration> registrations;
    {
        List& list = TheList();
        std::lock_guard lock(list.mutex);
        registrations = list.registrations;
    }
    // Outside the lock: a registration may add another.
    for (Registration registration : registrations)
        registration();
}

std::size_t SaveRegistrations::Count()
{
    List& list = TheList();
    std::lock_guard lock(list.mutex);
    return list.registrations.size();
}

} // namespace Zividuz::Saves
