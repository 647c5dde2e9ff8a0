/*
 * Turns workshop requests into calls on the library's flat UGC functions and reports outcomes as
 * events. An update runs in a fixed order: StartModUpdate obtains uploadHandle, the SetMod methods
 * fill in properties under that handle, SubmitModUpdate sends them, and CleanUpModUpdate forgets
 * the handle. Creating and submitting yield a call handle that is registered with the dispatcher,
 * whose callback leads to OnCreateCompleted or OnSubmitCompleted. Upload progress and subscribed
 * folders are instead read from the library on the spot.
 */
#include "steam/UGCDesktopSteam.h"
#include "nostore/Common.h"
#include "steam/DetailedResult.h"
#include "steam/PlatformDesktopSteam.h"
#include "steam/SteamStringArrayMarshaller.h"
#include <array>
#include <cstring>

namespace PlatformAPI {

namespace {

// Replaces the first {0} only, and returns a pattern without one unchanged. For example,
// itemSubmissionFailed with "Create" becomes "Item submission failed: Create".
std::string Format(const char* pattern, const std::string& value)
{
    std::string text = pattern;
    const auto at = text.find("{0}");
    if (at != std::string::npos) {
        text.replace(at, 3, value);
    }
    return text;
}

// The result record, when the library delivered one of at least its size.
template <typename Record>
bool ReadRecord(const SteamAPICallCompleted& call, const std::byte* data, Record& record)
{
    // memcpy below reads sizeof(Record) bytes, so a shorter delivery must be refused first. A
    // longer one is accepted and its tail ignored.
    if (data == nullptr || call.cubParam < sizeof(Record)) {
        return false;
    }
    // Copying, rather than casting the pointer, makes no demand on the alignment of data.
    std::memcpy(&record, data, sizeof record);
    return true;
}

} // namespace

// The driver and its API are held by reference and the UGC interface pointer is fetched only here,
// so the driver must have its API in place beforehand and must outlive this object.
UGCDesktopSteam::UGCDesktopSteam(PlatformDesktopSteam& driver, AppId application)
    : steam(driver), api(driver.API()), appId(application), ugcPtr(driver.API().SteamUGC())
{
}

std::string UGCDesktopSteam::CommunityFilePage(PublishedFileId item)
{
    return "https://steamcommunity.com/sharedfiles/filedetails/?id=" + std::to_string(item);
}

void UGCDesktopSteam::CreateNewMod()
{
    const SteamAPICall call = api.CreateItem(ugcPtr, appId, EWorkshopFileType::Community);
    // Handle 0 is the library's refusal: no completion will ever come for it.
    if (call == 0) {
        RaiseError(UGCError::CREATE_FAIL, Errors::steamAPICallFailed);
        return;
    }
    // The callback holds a bare this, so the object must still exist when the dispatcher runs it.
    steam.Dispatch().NewSteamAPICall(call, [this](const SteamAPICallCompleted& completed, const std::byte* data,
                                                   SteamAPICallFailure error) { OnCreateCompleted(completed, data, error); });
}

void UGCDesktopSteam::StartModUpdate(std::uint64_t itemId)
{
    // The result is stored before it is checked, so a failed start also replaces an earlier handle
    // with 0 and IsUpdatingItem turns false.
    uploadHandle = api.StartItemUpdate(ugcPtr, appId, itemId);
    if (uploadHandle == 0) {
        RaiseError(UGCError::UPDATE_START_FAIL, Errors::invalidHandleReturned);
    }
}

// Common end of the SetMod methods. A refusal raises UPDATE_FAIL with the property's name, such as
// "Invalid handle or property error: Title."; it does not itself reset uploadHandle or stop the
// caller from setting further properties.
void UGCDesktopSteam::CheckProperty(bool accepted, const char* property)
{
    if (!accepted) {
        RaiseError(UGCError::UPDATE_FAIL, Format(Errors::invalidHandleOrPropertyError, property));
    }
}

void UGCDesktopSteam::SetModTitle(const std::string& title)
{
    CheckProperty(api.SetItemTitle(ugcPtr, uploadHandle, title.c_str()), "Title");
}

void UGCDesktopSteam::SetModDescription(const std::string& description)
{
    CheckProperty(api.SetItemDescription(ugcPtr, uploadHandle, description.c_str()), "Description");
}

void UGCDesktopSteam::SetModMetadata(const std::string& data)
{
    CheckProperty(api.SetItemMetadata(ugcPtr, uploadHandle, data.c_str()), "Metadata");
}

void UGCDesktopSteam::SetModContentDirectory(const std::string& contentFolder)
{
    CheckProperty(api.SetItemContent(ugcPtr, uploadHandle, contentFolder.c_str()), "ContentDirectory");
}

void UGCDesktopSteam::SetModPreviewImage(const std::string& previewFile)
{
    CheckProperty(api.SetItemPreview(ugcPtr, uploadHandle, previewFile.c_str()), "PreviewImage");
}

void UGCDesktopSteam::SetModVisibility(ItemVisibility visibility)
{
    // The number is passed on unchanged, so the values of ItemVisibility have to agree with the
    // library's.
    CheckProperty(api.SetItemVisibility(ugcPtr, uploadHandle, static_cast<std::int32_t>(visibility)), "Visibility");
}

void UGCDesktopSteam::SetModTags(const std::vector<std::string>& tags)
{
    bool accepted = false;
    {
        // The inner scope keeps the native strings alive for the call and releases them before
        // CheckProperty can raise an event.
        SteamStringArrayMarshaller marshaller(tags);
        accepted = api.SetItemTags(ugcPtr, uploadHandle, marshaller.NativeArray());
    }
    CheckProperty(accepted, "Tags");
}

void UGCDesktopSteam::SubmitModUpdate(const std::string& changes)
{
    // uploadHandle is left set after submission, because GetUploadStatus needs it to ask for
    // progress.
    const SteamAPICall call = api.SubmitItemUpdate(ugcPtr, uploadHandle, changes.c_str());
    if (call == 0) {
        RaiseError(UGCError::SUBMIT_FAIL, Errors::steamAPICallFailed);
        return;
    }
    steam.Dispatch().NewSteamAPICall(call, [this](const SteamAPICallCompleted& completed, const std::byte* data,
                                                   SteamAPICallFailure error) { OnSubmitCompleted(completed, data, error); });
}

void UGCDesktopSteam::OnCreateCompleted(const SteamAPICallCompleted& call, const std::byte* data, SteamAPICallFailure error)
{
    CreateItemResult result{};
    // The transport error is tested first, so the data of a failed call is not read. A missing or
    // short record counts as the same failure.
    if (error != SteamAPICallFailure::None || !ReadRecord(call, data, result)) {
        RaiseError(UGCError::CREATE_FAIL, Errors::steamAPICallFailed);
        return;
    }
    // The call can succeed while the library still turns the request down; that verdict is in the
    // record's own result field.
    if (result.result == static_cast<std::int32_t>(DetailedResult::OK)) {
        RaiseCreateItem(result.publishedFileID, result.needsToAcceptWorkshopLegalAgreement);
    } else {
        RaiseError(UGCError::CREATE_FAIL, Format(Errors::itemSubmissionFailed, "Create"));
    }
}

void UGCDesktopSteam::OnSubmitCompleted(const SteamAPICallCompleted& call, const std::byte* data, SteamAPICallFailure error)
{
    SubmitItemUpdateResult result{};
    if (error != SteamAPICallFailure::None || !ReadRecord(call, data, result)) {
        RaiseError(UGCError::SUBMIT_FAIL, Errors::steamAPICallFailed);
        return;
    }
    if (result.result == static_cast<std::int32_t>(DetailedResult::OK)) {
        if (result.needsToAcceptWorkshopLegalAgreement) {
            // The item has been submitted even if the agreement is outstanding, so the page is
            // opened and the success event still follows, carrying the flag.
            steam.NavigateToURL(CommunityFilePage(result.publishedFileID));
        }
        RaiseSubmitItem(result.publishedFileID, result.needsToAcceptWorkshopLegalAgreement);
    } else {
        // Here the result's name is added after "Submit/", whereas a refused creation reports just
        // "Create".
        RaiseError(UGCError::SUBMIT_FAIL, Format(Errors::itemSubmissionFailed, "Submit/" + DetailedResultName(result.result)));
    }
}

ItemUploadStatus UGCDesktopSteam::GetUploadStatus(std::uint64_t& bytesUploaded, std::uint64_t& bytesTotal)
{
    // Folds the library's five active stages into three. Invalid and any number not listed both
    // come out as Invalid; the byte counts are filled in by the call itself.
    switch (static_cast<EItemUpdateStatus>(api.GetItemUpdateProgress(ugcPtr, uploadHandle, &bytesUploaded, &bytesTotal))) {
    case EItemUpdateStatus::PreparingConfig:
    case EItemUpdateStatus::PreparingContent:
        return ItemUploadStatus::Preparing;
    case EItemUpdateStatus::UploadingContent:
    case EItemUpdateStatus::UploadingPreviewFile:
        return ItemUploadStatus::Uploading;
    case EItemUpdateStatus::CommittingChanges:
        return ItemUploadStatus::Finalizing;
    default:
        return ItemUploadStatus::Invalid;
    }
}

std::vector<std::string> UGCDesktopSteam::GetSubscribedMods()
{
    const std::uint32_t count = api.GetNumSubscribedItems(ugcPtr);
    // Sized from the count just obtained, which is also passed as the capacity. With no
    // subscriptions the loop is skipped and an empty list returned.
    std::vector<PublishedFileId> items(count);
    api.GetSubscribedItems(ugcPtr, items.data(), count);

    std::vector<std::string> folders;
    std::array<std::uint8_t, 2048> folder{};
    for (const PublishedFileId item : items) {
        std::uint64_t sizeOnDisk = 0;
        std::uint32_t timeStamp = 0;
        // Items for which the library gives no install information are left out, so the result may
        // be shorter than the subscription list and positions do not match.
        if (api.GetItemInstallInfo(ugcPtr, item, &sizeOnDisk, reinterpret_cast<char*>(folder.data()),
                                   static_cast<std::uint32_t>(folder.size()), &timeStamp)) {
            // The buffer is reused for each item, so bytes of an earlier, longer path may remain
            // behind the terminator; only the part before it is copied.
            const auto length = static_cast<std::size_t>(Common::ZeroTerminatedLength(folder));
            folders.emplace_back(reinterpret_cast<const char*>(folder.data()), length);
        }
    }
    return folders;
}

} // namespace PlatformAPI
