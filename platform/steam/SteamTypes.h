/*
 * Gives the back end the handle types, callback numbers, enumerations and plain records it shares
 * with the library. Result bytes are copied straight into these records, as ReadRecord does in
 * UGCDesktopSteam.cpp, so field order, width and packing are all part of the contract. A
 * SteamAPICallCompleted carries the call handle that ties a result to its request.
 */
#pragma once
// Our own declarations of what the Steam back end exchanges with the storefront library's
// flat entry points. Callback records use the library's callback packing on Linux and
// macOS (4 bytes); the static_asserts pin every size and offset, because a fake library
// built from these same declarations could not notice a layout error.
#include <cstddef>
#include <cstdint>

namespace PlatformAPI {

using SteamAPICall = std::uint64_t;   // call handle
using UGCUpdateHandle = std::uint64_t;
using PublishedFileId = std::uint64_t;
using AppId = std::uint32_t;
using HSteamPipe = std::int32_t;

// These are the library's own callback numbers, so an entry must keep its value whatever its
// position.
enum class CallbackType : std::int32_t {
    SteamAPICallCompleted = 703,
    UserStatsReceived = 1101,
    CreateItemResult = 3403,
    SubmitItemUpdateResult = 3404,
};

// None is -1 because 0 already means a real failure, SteamGone; a zero-initialised value therefore
// does not read as success.
enum class SteamAPICallFailure : std::int32_t {
    None = -1,
    SteamGone = 0,
    NetworkFailure = 1,
    InvalidHandle = 2,
    MismatchedCallback = 3,
};

enum class EActivateGameOverlayToWebPageMode : std::int32_t { Default = 0, Modal = 1 };

enum class EWorkshopFileType : std::int32_t { Community = 0 };

enum class EItemUpdateStatus : std::int32_t {
    Invalid = 0,
    PreparingConfig = 1,
    PreparingContent = 2,
    UploadingContent = 3,
    UploadingPreviewFile = 4,
    CommittingChanges = 5,
};

#pragma pack(push, 4)

// Packed to 4 bytes the record ends right after cubParam: 4 + 4 + 8 + 4 = 20. Natural alignment
// would round it up to 24.
struct CallbackMsg {
    std::int32_t steamUser;
    std::int32_t iCallback;
    std::uint8_t* pubParam;
    std::int32_t cubParam;
};

struct SteamAPICallCompleted {
    SteamAPICall hAsyncCall;
    std::int32_t iCallback;
    // Size in bytes of the result record; ReadRecord compares it with the expected type before
    // copying.
    std::uint32_t cubParam;
};

struct UserStatsReceived {
    std::uint64_t gameID;
    std::int32_t result;
    // Starts at offset 12, directly after result; natural alignment would move it to 16.
    std::uint64_t userSteamID;
};

struct CreateItemResult {
    std::int32_t result;
    PublishedFileId publishedFileID;
    // The fields end at byte 13, and three bytes of padding bring the size to 16.
    bool needsToAcceptWorkshopLegalAgreement;
};

struct SubmitItemUpdateResult {
    std::int32_t result;
    // Comes before the id here, unlike in CreateItemResult: the flag is at 4, padding fills 5 to
    // 7, and the id starts at 8.
    bool needsToAcceptWorkshopLegalAgreement;
    PublishedFileId publishedFileID;
};

#pragma pack(pop)

// Passed by pointer only.
struct SteamParamStringArray {
    // Borrowed: SteamStringArrayMarshaller owns both the array and the strings and must outlive
    // the call.
    const char** strings;
    std::int32_t numStrings;
};

// The offsets below hold only with 8-byte pointers, so a 32-bit build stops here.
static_assert(sizeof(CallbackMsg) == 20);
static_assert(offsetof(CallbackMsg, steamUser) == 0);
static_assert(offsetof(CallbackMsg, iCallback) == 4);
static_assert(offsetof(CallbackMsg, pubParam) == 8);
static_assert(offsetof(CallbackMsg, cubParam) == 16);

static_assert(sizeof(SteamAPICallCompleted) == 16);
static_assert(offsetof(SteamAPICallCompleted, hAsyncCall) == 0);
static_assert(offsetof(SteamAPICallCompleted, iCallback) == 8);
static_assert(offsetof(SteamAPICallCompleted, cubParam) == 12);

static_assert(sizeof(UserStatsReceived) == 20);
static_assert(offsetof(UserStatsReceived, gameID) == 0);
static_assert(offsetof(UserStatsReceived, result) == 8);
static_assert(offsetof(UserStatsReceived, userSteamID) == 12);

static_assert(sizeof(CreateItemResult) == 16);
static_assert(offsetof(CreateItemResult, result) == 0);
static_assert(offsetof(CreateItemResult, publishedFileID) == 4);
static_assert(offsetof(CreateItemResult, needsToAcceptWorkshopLegalAgreement) == 12);

static_assert(sizeof(SubmitItemUpdateResult) == 16);
static_assert(offsetof(SubmitItemUpdateResult, result) == 0);
static_assert(offsetof(SubmitItemUpdateResult, needsToAcceptWorkshopLegalAgreement) == 4);
static_assert(offsetof(SubmitItemUpdateResult, publishedFileID) == 8);

static_assert(offsetof(SteamParamStringArray, strings) == 0);
static_assert(offsetof(SteamParamStringArray, numStrings) == 8);
static_assert(sizeof(bool) == 1);

} // namespace PlatformAPI
