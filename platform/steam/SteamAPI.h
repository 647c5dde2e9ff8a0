/*
 * Turns one list of entry points into a table of function pointers through which the Steam classes
 * reach the library. The list applies a macro X to each row: here that declares the members, in
 * SteamAPI.cpp it loads them, so a new row gets both. SteamStorefront binds a table first and then
 * hands it to PlatformDesktopSteam, which keeps a copy. Getters such as SteamUserStats return the
 * opaque pointer that the matching calls take as first argument. A suffix such as _v011 belongs to
 * the exported name, so a library exporting only another version counts as incomplete.
 */
#pragma once
#include "desktop/FunctionLoader.h"
#include <type_traits>
#include "steam/SteamTypes.h"

namespace PlatformAPI {

// Entry points bound but never called: their presence is all that is checked.
using SteamUnusedEntry = void();

// The storefront library's flat entry points, in binding order: member, entry-point name,
// function type. Interface pointers are opaque.
#define PLATFORM_STEAM_ENTRY_POINTS(X)                                                                         \
    X(Init, "SteamAPI_Init", bool())                                                                           \
    X(RunCallbacks, "SteamAPI_RunCallbacks", SteamUnusedEntry)                                                 \
    X(Shutdown, "SteamAPI_Shutdown", void())                                                                   \
    X(GetHSteamPipe, "SteamAPI_GetHSteamPipe", HSteamPipe())                                                   \
    X(SteamUtils, "SteamAPI_SteamUtils_v009", void*())                                                         \
    X(GetAPICallFailureReason, "SteamAPI_ISteamUtils_GetAPICallFailureReason", std::int32_t(void*, SteamAPICall)) \
    X(UtilsGetAPICallResult, "SteamAPI_ISteamUtils_GetAPICallResult", SteamUnusedEntry)                        \
    X(SteamUserStats, "SteamAPI_SteamUserStats_v011", void*())                                                 \
    X(ClearAchievement, "SteamAPI_ISteamUserStats_ClearAchievement", SteamUnusedEntry)                         \
    X(StoreStats, "SteamAPI_ISteamUserStats_StoreStats", bool(void*))                                          \
    X(GetAchievement, "SteamAPI_ISteamUserStats_GetAchievement", SteamUnusedEntry)                             \
    X(SetAchievement, "SteamAPI_ISteamUserStats_SetAchievement", bool(void*, const char*))                     \
    X(SetStatInt32, "SteamAPI_ISteamUserStats_SetStatInt32", SteamUnusedEntry)                                 \
    X(SetStatFloat, "SteamAPI_ISteamUserStats_SetStatFloat", SteamUnusedEntry)                                 \
    X(GetStatInt32, "SteamAPI_ISteamUserStats_GetStatInt32", SteamUnusedEntry)                                 \
    X(GetStatFloat, "SteamAPI_ISteamUserStats_GetStatFloat", SteamUnusedEntry)                                 \
    X(RequestCurrentStats, "SteamAPI_ISteamUserStats_RequestCurrentStats", bool(void*))                        \
    X(ResetAllStats, "SteamAPI_ISteamUserStats_ResetAllStats", bool(void*, bool))                              \
    X(SteamUser, "SteamAPI_SteamUser_v020", void*())                                                           \
    X(GetSteamID, "SteamAPI_ISteamUser_GetSteamID", std::uint64_t(void*))                                      \
    X(GetHSteamUser, "SteamAPI_ISteamUser_GetHSteamUser", SteamUnusedEntry)                                    \
    X(SteamFriends, "SteamAPI_SteamFriends_v017", void*())                                                     \
    X(ActivateGameOverlayToWebPage, "SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage",                     \
      void(void*, const char*, EActivateGameOverlayToWebPageMode))                                             \
    X(SteamUGC, "SteamAPI_SteamUGC_v014", void*())                                                             \
    X(CreateItem, "SteamAPI_ISteamUGC_CreateItem", SteamAPICall(void*, AppId, EWorkshopFileType))              \
    X(StartItemUpdate, "SteamAPI_ISteamUGC_StartItemUpdate", UGCUpdateHandle(void*, AppId, PublishedFileId))   \
    X(SetItemTitle, "SteamAPI_ISteamUGC_SetItemTitle", bool(void*, UGCUpdateHandle, const char*))              \
    X(SetItemDescription, "SteamAPI_ISteamUGC_SetItemDescription", bool(void*, UGCUpdateHandle, const char*))  \
    X(SetItemUpdateLanguage, "SteamAPI_ISteamUGC_SetItemUpdateLanguage", SteamUnusedEntry)                     \
    X(SetItemMetadata, "SteamAPI_ISteamUGC_SetItemMetadata", bool(void*, UGCUpdateHandle, const char*))        \
    X(SetItemVisibility, "SteamAPI_ISteamUGC_SetItemVisibility", bool(void*, UGCUpdateHandle, std::int32_t))   \
    X(SetItemTags, "SteamAPI_ISteamUGC_SetItemTags", bool(void*, UGCUpdateHandle, const SteamParamStringArray*)) \
    X(SetItemContent, "SteamAPI_ISteamUGC_SetItemContent", bool(void*, UGCUpdateHandle, const char*))          \
    X(SetItemPreview, "SteamAPI_ISteamUGC_SetItemPreview", bool(void*, UGCUpdateHandle, const char*))          \
    X(SetAllowLegacyUpload, "SteamAPI_ISteamUGC_SetAllowLegacyUpload", SteamUnusedEntry)                       \
    X(SubmitItemUpdate, "SteamAPI_ISteamUGC_SubmitItemUpdate", SteamAPICall(void*, UGCUpdateHandle, const char*)) \
    X(GetItemUpdateProgress, "SteamAPI_ISteamUGC_GetItemUpdateProgress",                                       \
      std::int32_t(void*, UGCUpdateHandle, std::uint64_t*, std::uint64_t*))                                    \
    X(GetNumSubscribedItems, "SteamAPI_ISteamUGC_GetNumSubscribedItems", std::uint32_t(void*))                 \
    X(GetSubscribedItems, "SteamAPI_ISteamUGC_GetSubscribedItems",                                             \
      std::uint32_t(void*, PublishedFileId*, std::uint32_t))                                                   \
    X(GetItemState, "SteamAPI_ISteamUGC_GetItemState", SteamUnusedEntry)                                       \
    X(GetItemInstallInfo, "SteamAPI_ISteamUGC_GetItemInstallInfo",                                             \
      bool(void*, PublishedFileId, std::uint64_t*, char*, std::uint32_t, std::uint32_t*))                      \
    X(GetItemDownloadInfo, "SteamAPI_ISteamUGC_GetItemDownloadInfo", SteamUnusedEntry)                         \
    X(ManualDispatchInit, "SteamAPI_ManualDispatch_Init", void())                                              \
    X(ManualDispatchRunFrame, "SteamAPI_ManualDispatch_RunFrame", void(HSteamPipe))                            \
    X(ManualDispatchGetNextCallback, "SteamAPI_ManualDispatch_GetNextCallback", bool(HSteamPipe, CallbackMsg*)) \
    X(ManualDispatchGetAPICallResult, "SteamAPI_ManualDispatch_GetAPICallResult",                              \
      bool(HSteamPipe, SteamAPICall, void*, std::int32_t, std::int32_t, bool*))                                \
    X(ManualDispatchFreeLastCallback, "SteamAPI_ManualDispatch_FreeLastCallback", void(HSteamPipe))

// One callable per entry point, bound by name from a loaded library.
struct SteamAPI {
// Makes one row a data member: the StoreStats row, with type bool(void*), becomes bool
// (*StoreStats)(void*) = nullptr. add_pointer_t is needed because a row gives a plain function
// type, and a member of that type would be a member function, not a pointer to fill. The name
// parameter plays no part here, but Bind's macro reads the same rows and needs it. A lookup by
// name cannot check the signature, so a wrong type in a row still compiles and binds, and calling
// through it is undefined behaviour. Compare parameters and return type with the library's
// declaration when changing a row.
#define PLATFORM_STEAM_MEMBER(member, name, ...) std::add_pointer_t<__VA_ARGS__> member = nullptr;
    // Members are null until Bind has run, and calling a null pointer is undefined behaviour, so
    // bind before use. If Bind throws at the third row, Init and RunCallbacks are already set
    // while Shutdown and the rest stay null; such a half-filled table has to be dropped, as
    // SteamStorefront does with its local one. Copies hold the same addresses, which stay good
    // only while the library is loaded. A member is called like a function, with the interface
    // pointer first where the type asks for one, as in api.StoreStats(api.SteamUserStats()).
    PLATFORM_STEAM_ENTRY_POINTS(PLATFORM_STEAM_MEMBER)
#undef PLATFORM_STEAM_MEMBER

    // Binds every entry point in order; EntryPointNotFoundException names the first one
    // the library lacks. A null library leaves every callable empty.
    void Bind(FunctionLoader& loader, LibraryHandle library);

    // The library file of this operating system.
    static const char* LibraryName();
};

} // namespace PlatformAPI
