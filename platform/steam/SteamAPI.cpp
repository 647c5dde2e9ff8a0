/*
 * Fills the function table from a loaded library, row by row in list order, and names the library
 * file for the operating system being built for.
 */
#include "steam/SteamAPI.h"

namespace PlatformAPI {

void SteamAPI::Bind(FunctionLoader& loader, LibraryHandle library)
{
#define PLATFORM_STEAM_BIND(member, name, ...) member = loader.LoadFunction<__VA_ARGS__>(library, name);
    PLATFORM_STEAM_ENTRY_POINTS(PLATFORM_STEAM_BIND)
#undef PLATFORM_STEAM_BIND
}

const char* SteamAPI::LibraryName()
{
#if defined(_WIN32)
    return "steam_api64.dll";
#elif defined(__APPLE__)
    return "libsteam_api.dylib";
#else
    return "libsteam_api.so";
#endif
}

} // namespace PlatformAPI
