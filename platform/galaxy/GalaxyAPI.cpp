/*
 * Fills the GalaxyAPI function pointers from the wrapper library, picks that library's name per
 * operating system and turns status values into log text. One macro list both declares the
 * pointers and binds them, so a new entry point is added in a single place.
 */
#include "galaxy/GalaxyAPI.h"
#include <array>

namespace PlatformAPI {

std::string ToString(AuthStatus status)
{
    // The value is the index, so the order must follow the enum: 1 gives "SIGNED_IN", while 10 is
    // out of range and gives "10".
    static constexpr std::array<const char*, 10> names = {
        "NOT_SIGNED_IN",
        "SIGNED_IN",
        "FAILURE_REASON_UNDEFINED",
        "FAILURE_REASON_GALAXY_SERVICE_NOT_AVAILABLE",
        "FAILURE_REASON_GALAXY_SERVICE_NOT_SIGNED_IN",
        "FAILURE_REASON_CONNECTION_FAILURE",
        "FAILURE_REASON_NO_LICENSE",
        "FAILURE_REASON_INVALID_CREDENTIALS",
        "FAILURE_REASON_GALAXY_NOT_INITIALIZED",
        "FAILURE_REASON_EXTERNAL_SERVICE_FAILURE",
    };
    const auto index = static_cast<std::size_t>(status);
    return index < names.size() ? names[index] : std::to_string(index);
}

std::string ToString(StatsAndAchievemntsStatus status)
{
    static constexpr std::array<const char*, 4> names = {
        "OK",
        "FAILURE_REASON_UNDEFINED",
        "FAILURE_REASON_FORBIDDEN",
        "FAILURE_REASON_CONNECTION_FAILURE",
    };
    const auto index = static_cast<std::size_t>(status);
    return index < names.size() ? names[index] : std::to_string(index);
}

void GalaxyAPI::Bind(FunctionLoader& loader, LibraryHandle library)
{
// Each row of the list becomes one assignment. If the fifth lookup throws, four members are bound
// and the rest stay null, so the struct must then be dropped.
#define PLATFORM_GALAXY_BIND(member, name, ...) member = loader.LoadFunction<__VA_ARGS__>(library, name);
    PLATFORM_GALAXY_ENTRY_POINTS(PLATFORM_GALAXY_BIND)
#undef PLATFORM_GALAXY_BIND
}

std::vector<std::string> GalaxyAPI::PreloadLibraries()
{
#if defined(__APPLE__)
    return {"libGalaxy.dylib"};
#else
    return {};
#endif
}

std::string GalaxyAPI::LibraryName()
{
#if defined(_WIN32)
    return "GalaxyNative64.dll";
#elif defined(__APPLE__)
    return "libGalaxyNative.dylib";
#else
    return "";  // the wrapper has no build for this system
#endif
}

} // namespace PlatformAPI
