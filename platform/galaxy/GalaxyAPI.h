#pragma once
#include "desktop/FunctionLoader.h"
#include <type_traits>
#include <cstdint>
#include <string>
#include <vector>

namespace PlatformAPI {

enum class AuthStatus : std::uint8_t {
    NOT_SIGNED_IN = 0,
    SIGNED_IN = 1,
    FAILURE_REASON_UNDEFINED = 2,
    FAILURE_REASON_GALAXY_SERVICE_NOT_AVAILABLE = 3,
    FAILURE_REASON_GALAXY_SERVICE_NOT_SIGNED_IN = 4,
    FAILURE_REASON_CONNECTION_FAILURE = 5,
    FAILURE_REASON_NO_LICENSE = 6,
    FAILURE_REASON_INVALID_CREDENTIALS = 7,
    FAILURE_REASON_GALAXY_NOT_INITIALIZED = 8,
    FAILURE_REASON_EXTERNAL_SERVICE_FAILURE = 9,
};

enum class StatsAndAchievemntsStatus : std::uint8_t {
    OK = 0,
    FAILURE_REASON_UNDEFINED = 1,
    FAILURE_REASON_FORBIDDEN = 2,
    FAILURE_REASON_CONNECTION_FAILURE = 3,
};

enum class GalaxyState : std::int32_t {
    INIT = 0,
    RETRIEVE_AUTH_STATUS = 1,
    RETRIEVE_STATS_AND_ACHIEVEMENTS = 2,
    READY = 3,
    SHUTTING_DOWN = 4,
};

// Member names for log lines; the decimal number for a value without one.
std::string ToString(AuthStatus status);
std::string ToString(StatsAndAchievemntsStatus status);

// The wrapper library's flat entry points, in binding order.
#define PLATFORM_GALAXY_ENTRY_POINTS(X)                                                        \
    X(Init, "Galaxy_Init", void(const char*, const char*))                                     \
    X(GetStatsAndAchievementsStatus, "Galaxy_GetStatsAndAchievementsStatus", std::uint8_t())   \
    X(GetAuthStatus, "Galaxy_GetAuthStatus", std::uint8_t())                                   \
    X(GetUserID, "Galaxy_GetUserID", std::uint64_t())                                          \
    X(SignIn, "Galaxy_SignIn", void())                                                         \
    X(IsLoggedOn, "Galaxy_IsLoggedOn", bool())                                                 \
    X(AreAchievementsRetrieved, "Galaxy_AreAchievementsRetrieved", bool())                     \
    X(RequestStatsAndAchievements, "Galaxy_RequestStatsAndAchievements", void())               \
    X(IsAchievementUnlocked, "Galaxy_IsAchievementUnlocked", bool(const char*))                \
    X(SetAchievement, "Galaxy_SetAchievement", void(const char*))                              \
    X(ClearAchievement, "Galaxy_ClearAchievement", void(const char*))                          \
    X(StoreStatsAndAchievements, "Galaxy_StoreStatsAndAchievements", void())                   \
    X(GetError, "Galaxy_GetError", bool(char*, std::uint32_t))                                 \
    X(GetCurrentGameLanguage, "Galaxy_GetCurrentGameLanguage", void(std::uint64_t, char*, std::uint32_t)) \
    X(Shutdown, "Galaxy_Shutdown", void())                                                     \
    X(ProcessData, "Galaxy_ProcessData", void())

struct GalaxyAPI {
#define PLATFORM_GALAXY_MEMBER(member, name, ...) std::add_pointer_t<__VA_ARGS__> member = nullptr;
    PLATFORM_GALAXY_ENTRY_POINTS(PLATFORM_GALAXY_MEMBER)
#undef PLATFORM_GALAXY_MEMBER

    // Binds every entry point in order; EntryPointNotFoundException names the first one
    // the library lacks. A null library leaves every callable empty.
    void Bind(FunctionLoader& loader, LibraryHandle library);

    // Loaded first (handles not kept), then the library itself; none on this system when
    // LibraryName() is empty.
    static std::vector<std::string> PreloadLibraries();
    static std::string LibraryName();
};

} // namespace PlatformAPI
