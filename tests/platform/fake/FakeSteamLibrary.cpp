// A stand-in for the storefront library, built by the tests: it exports the flat entry
// points the Steam back end binds, records every call in a log, returns results the test
// sets, and hands out callback messages from a queue the test fills.
#include "steam/SteamTypes.h"
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

using namespace PlatformAPI;

// extern "C" keeps the names unmangled so they can be looked up as plain strings; default
// visibility exports them even in a build that hides symbols.
#define FAKE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Owns a copy of the bytes, so the test's buffer may go away once the message is queued.
struct Message {
    std::int32_t id = 0;
    std::vector<std::uint8_t> body;
};

// Two separate ways to go wrong: with fetchable false the fetch itself returns false, while failed
// is reported through the out flag of a fetch that succeeds.
struct CallResult {
    std::vector<std::uint8_t> body;
    bool failed = false;
    bool fetchable = true;
};

// Entries come from FakeSteam_AddSubscribed, which sets installed only when a folder was given.
struct Subscribed {
    PublishedFileId id = 0;
    bool installed = false;
    std::string folder;
};

struct State {
    std::map<std::string, std::int64_t> values;
    std::deque<Message> queue;
    // The message handed out last. It is kept here because the caller holds a pointer into its
    // body.
    Message current;
    std::map<SteamAPICall, CallResult> results;
    std::vector<Subscribed> subscribed;
    std::string log;
};

// The one state behind all entry points, created on first use. Access is not locked, so the calls
// must not overlap between threads.
State& S()
{
    static State state;
    return state;
}

// Looks up a result set by the test. A missing key differs from a stored 0: Value("Init", 1) gives
// 1 until the test sets "Init" to 0.
std::int64_t Value(const char* key, std::int64_t fallback)
{
    const auto found = S().values.find(key);
    return found == S().values.end() ? fallback : found->second;
}

void Log(const std::string& line)
{
    S().log += line;
    S().log += '\n';
}

// Makes a distinct non-null pointer from a number. It points to no object, so it may be compared
// or logged but never dereferenced.
void* Interface(std::uintptr_t n)
{
    return reinterpret_cast<void*>(n);
}

// Shared by the item setters. The name serves both as the log entry and as the key of the result:
// setting "SetItemTitle" to 0 makes that setter return false. The call is logged either way, for
// example as "SetItemTitle 9 My mod".
bool SetterResult(const char* name, UGCUpdateHandle handle, const std::string& value)
{
    Log(std::string(name) + " " + std::to_string(handle) + " " + value);
    return Value(name, 1) != 0;
}

} // namespace

// ---- control ----

FAKE_EXPORT void FakeSteam_Reset()
{
    // Also drops the log, the queue and the current message, so pointers handed out earlier are no
    // longer valid.
    S() = State{};
}

FAKE_EXPORT void FakeSteam_SetValue(const char* key, std::int64_t value)
{
    S().values[key] = value;
}

// Copies size bytes, so body must hold at least that many and size must not be negative. Messages
// come out in the order they were pushed.
FAKE_EXPORT void FakeSteam_PushCallback(std::int32_t id, const void* body, std::int32_t size)
{
    Message message;
    message.id = id;
    message.body.assign(static_cast<const std::uint8_t*>(body), static_cast<const std::uint8_t*>(body) + size);
    S().queue.push_back(std::move(message));
}

// Keyed by call handle; setting a handle again replaces its result. This queues no callback, so a
// test that needs one pushes it separately.
FAKE_EXPORT void FakeSteam_SetCallResult(SteamAPICall handle, const void* body, std::int32_t size, bool failed,
                                         bool fetchable)
{
    CallResult result;
    result.body.assign(static_cast<const std::uint8_t*>(body), static_cast<const std::uint8_t*>(body) + size);
    result.failed = failed;
    result.fetchable = fetchable;
    S().results[handle] = std::move(result);
}

FAKE_EXPORT void FakeSteam_AddSubscribed(PublishedFileId id, const char* folder)
{
    // A null folder means subscribed but not installed. It is replaced by "" because a std::string
    // must not be built from a null pointer.
    S().subscribed.push_back({id, folder != nullptr, folder != nullptr ? folder : ""});
}

// The pointer goes into the live log, so copy the text before the next logged call, clear or
// reset.
FAKE_EXPORT const char* FakeSteam_Log()
{
    return S().log.c_str();
}

FAKE_EXPORT void FakeSteam_ClearLog()
{
    S().log.clear();
}

// ---- the library's entry points ----

FAKE_EXPORT bool SteamAPI_Init()
{
    Log("Init");
    return Value("Init", 1) != 0;
}
FAKE_EXPORT void SteamAPI_RunCallbacks() { Log("RunCallbacks"); }
FAKE_EXPORT void SteamAPI_Shutdown() { Log("Shutdown"); }
// The pipe number, 7 unless set, comes back in the log as "RunFrame 7" when the caller passes it
// on.
FAKE_EXPORT HSteamPipe SteamAPI_GetHSteamPipe() { return static_cast<HSteamPipe>(Value("Pipe", 7)); }

FAKE_EXPORT void* SteamAPI_SteamUtils_v009() { return Interface(0x1001); }
FAKE_EXPORT std::int32_t SteamAPI_ISteamUtils_GetAPICallFailureReason(void* utils, SteamAPICall call)
{
    // Logs the interface pointer in decimal, so a correct call shows 4097, which is 0x1001 from
    // the accessor above. A mixed-up interface would show another number.
    Log("GetAPICallFailureReason " + std::to_string(reinterpret_cast<std::uintptr_t>(utils)) + " " + std::to_string(call));
    return static_cast<std::int32_t>(Value("FailureReason", -1));
}
// Entries without parameters or result exist so that the name can be bound and a call shows in the
// log. They need a proper signature before a test can rely on what they return.
FAKE_EXPORT void SteamAPI_ISteamUtils_GetAPICallResult() { Log("ISteamUtils_GetAPICallResult"); }

FAKE_EXPORT void* SteamAPI_SteamUserStats_v011() { return Interface(0x1002); }
FAKE_EXPORT void SteamAPI_ISteamUserStats_ClearAchievement() { Log("ClearAchievement"); }
// Succeeds regardless of the values set by the test, unlike SetAchievement.
FAKE_EXPORT bool SteamAPI_ISteamUserStats_StoreStats(void*)
{
    Log("StoreStats");
    return true;
}
FAKE_EXPORT void SteamAPI_ISteamUserStats_GetAchievement() { Log("GetAchievement"); }
FAKE_EXPORT bool SteamAPI_ISteamUserStats_SetAchievement(void*, const char* name)
{
    Log(std::string("SetAchievement ") + name);
    return Value("SetAchievement", 1) != 0;
}
FAKE_EXPORT void SteamAPI_ISteamUserStats_SetStatInt32() { Log("SetStatInt32"); }
FAKE_EXPORT void SteamAPI_ISteamUserStats_SetStatFloat() { Log("SetStatFloat"); }
FAKE_EXPORT void SteamAPI_ISteamUserStats_GetStatInt32() { Log("GetStatInt32"); }
FAKE_EXPORT void SteamAPI_ISteamUserStats_GetStatFloat() { Log("GetStatFloat"); }
FAKE_EXPORT bool SteamAPI_ISteamUserStats_RequestCurrentStats(void*)
{
    Log("RequestCurrentStats");
    return true;
}
FAKE_EXPORT bool SteamAPI_ISteamUserStats_ResetAllStats(void*, bool achievementsToo)
{
    Log(std::string("ResetAllStats ") + (achievementsToo ? "1" : "0"));
    return true;
}

FAKE_EXPORT void* SteamAPI_SteamUser_v020() { return Interface(0x1003); }
FAKE_EXPORT std::uint64_t SteamAPI_ISteamUser_GetSteamID(void*)
{
    return static_cast<std::uint64_t>(Value("SteamID", 76561198000000042LL));
}
FAKE_EXPORT void SteamAPI_ISteamUser_GetHSteamUser() { Log("GetHSteamUser"); }

FAKE_EXPORT void* SteamAPI_SteamFriends_v017() { return Interface(0x1004); }
FAKE_EXPORT void SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage(void*, const char* url,
                                                                     EActivateGameOverlayToWebPageMode mode)
{
    Log(std::string("ActivateGameOverlayToWebPage ") + url + " " + std::to_string(static_cast<int>(mode)));
}

FAKE_EXPORT void* SteamAPI_SteamUGC_v014() { return Interface(0x1005); }
// Returns a call handle, not the outcome. The outcome is what the test stored with
// FakeSteam_SetCallResult under the same number, 501 by default. SubmitItemUpdate defaults to 502,
// which keeps the two apart.
FAKE_EXPORT SteamAPICall SteamAPI_ISteamUGC_CreateItem(void*, AppId app, EWorkshopFileType type)
{
    Log("CreateItem " + std::to_string(app) + " " + std::to_string(static_cast<int>(type)));
    return static_cast<SteamAPICall>(Value("CreateItem", 501));
}
FAKE_EXPORT UGCUpdateHandle SteamAPI_ISteamUGC_StartItemUpdate(void*, AppId app, PublishedFileId item)
{
    Log("StartItemUpdate " + std::to_string(app) + " " + std::to_string(item));
    // The setters log this handle, so their lines show whether the caller passed it on.
    return static_cast<UGCUpdateHandle>(Value("StartItemUpdate", 9));
}
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemTitle(void*, UGCUpdateHandle h, const char* v) { return SetterResult("SetItemTitle", h, v); }
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemDescription(void*, UGCUpdateHandle h, const char* v) { return SetterResult("SetItemDescription", h, v); }
FAKE_EXPORT void SteamAPI_ISteamUGC_SetItemUpdateLanguage() { Log("SetItemUpdateLanguage"); }
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemMetadata(void*, UGCUpdateHandle h, const char* v) { return SetterResult("SetItemMetadata", h, v); }
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemVisibility(void*, UGCUpdateHandle h, std::int32_t v)
{
    return SetterResult("SetItemVisibility", h, std::to_string(v));
}
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemTags(void*, UGCUpdateHandle h, const SteamParamStringArray* tags)
{
    // Each tag as its bytes in brackets, so the test sees exactly what arrived.
    std::string text = std::to_string(tags->numStrings) + ":";
    // Tags "a" and "b c" on handle 9 log as "SetItemTags 9 2:[a][b c]". The brackets keep spaces
    // and empty tags visible.
    for (std::int32_t i = 0; i < tags->numStrings; ++i) {
        text += "[" + std::string(tags->strings[i]) + "]";
    }
    return SetterResult("SetItemTags", h, text);
}
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemContent(void*, UGCUpdateHandle h, const char* v) { return SetterResult("SetItemContent", h, v); }
FAKE_EXPORT bool SteamAPI_ISteamUGC_SetItemPreview(void*, UGCUpdateHandle h, const char* v) { return SetterResult("SetItemPreview", h, v); }
FAKE_EXPORT void SteamAPI_ISteamUGC_SetAllowLegacyUpload() { Log("SetAllowLegacyUpload"); }
FAKE_EXPORT SteamAPICall SteamAPI_ISteamUGC_SubmitItemUpdate(void*, UGCUpdateHandle h, const char* note)
{
    Log("SubmitItemUpdate " + std::to_string(h) + " " + note);
    return static_cast<SteamAPICall>(Value("SubmitItemUpdate", 502));
}
FAKE_EXPORT std::int32_t SteamAPI_ISteamUGC_GetItemUpdateProgress(void*, UGCUpdateHandle, std::uint64_t* processed,
                                                                  std::uint64_t* total)
{
    *processed = static_cast<std::uint64_t>(Value("UpdateProcessed", 0));
    *total = static_cast<std::uint64_t>(Value("UpdateTotal", 0));
    return static_cast<std::int32_t>(Value("UpdateStatus", 0));
}
FAKE_EXPORT std::uint32_t SteamAPI_ISteamUGC_GetNumSubscribedItems(void*)
{
    return static_cast<std::uint32_t>(S().subscribed.size());
}
// Fills at most capacity entries, in the order they were added, and returns how many it wrote:
// three subscriptions with room for two give 2.
FAKE_EXPORT std::uint32_t SteamAPI_ISteamUGC_GetSubscribedItems(void*, PublishedFileId* items, std::uint32_t capacity)
{
    std::uint32_t n = 0;
    for (; n < capacity && n < S().subscribed.size(); ++n) {
        items[n] = S().subscribed[n].id;
    }
    return n;
}
FAKE_EXPORT void SteamAPI_ISteamUGC_GetItemState() { Log("GetItemState"); }
// The log records the buffer size the caller offered. For an unknown or uninstalled item it
// returns false and leaves the out parameters untouched; otherwise size and time stamp are the
// fixed values 1 and 2.
FAKE_EXPORT bool SteamAPI_ISteamUGC_GetItemInstallInfo(void*, PublishedFileId item, std::uint64_t* size, char* folder,
                                                       std::uint32_t folderSize, std::uint32_t* timeStamp)
{
    Log("GetItemInstallInfo " + std::to_string(item) + " " + std::to_string(folderSize));
    for (const Subscribed& s : S().subscribed) {
        if (s.id == item && s.installed) {
            *size = 1;
            *timeStamp = 2;
            std::strncpy(folder, s.folder.c_str(), folderSize);
            return true;
        }
    }
    return false;
}
FAKE_EXPORT void SteamAPI_ISteamUGC_GetItemDownloadInfo() { Log("GetItemDownloadInfo"); }

FAKE_EXPORT void SteamAPI_ManualDispatch_Init() { Log("ManualDispatch_Init"); }
FAKE_EXPORT void SteamAPI_ManualDispatch_RunFrame(HSteamPipe pipe) { Log("RunFrame " + std::to_string(pipe)); }
// Moves the front message into current before popping it, because pubParam points into that body.
// The pointer holds until the next successful call, FreeLastCallback or a reset. An empty queue
// returns false and leaves message unchanged.
FAKE_EXPORT bool SteamAPI_ManualDispatch_GetNextCallback(HSteamPipe, CallbackMsg* message)
{
    if (S().queue.empty()) {
        return false;
    }
    S().current = std::move(S().queue.front());
    S().queue.pop_front();
    message->steamUser = 1;
    message->iCallback = S().current.id;
    message->pubParam = S().current.body.data();
    message->cubParam = static_cast<std::int32_t>(S().current.body.size());
    return true;
}
// Returns false, with buffer and failed untouched, when no result is stored or it is marked
// unfetchable. A result stays stored after a fetch. The expected id is only logged, not compared
// with anything.
FAKE_EXPORT bool SteamAPI_ManualDispatch_GetAPICallResult(HSteamPipe, SteamAPICall call, void* buffer, std::int32_t size,
                                                          std::int32_t expected, bool* failed)
{
    Log("GetAPICallResult " + std::to_string(call) + " " + std::to_string(size) + " " + std::to_string(expected));
    const auto found = S().results.find(call);
    if (found == S().results.end() || !found->second.fetchable) {
        return false;
    }
    const auto& body = found->second.body;
    // Copies the smaller of the two sizes: a 4-byte body in a 16-byte buffer leaves the last 12
    // bytes as they were, and a longer body is cut.
    std::memcpy(buffer, body.data(), std::min<std::size_t>(body.size(), static_cast<std::size_t>(size)));
    *failed = found->second.failed;
    return true;
}
// Releases the body that pubParam pointed to, so the caller must be done with it. The log line
// lets a test check that messages are freed.
FAKE_EXPORT void SteamAPI_ManualDispatch_FreeLastCallback(HSteamPipe)
{
    Log("FreeLastCallback");
    S().current = Message{};
}
