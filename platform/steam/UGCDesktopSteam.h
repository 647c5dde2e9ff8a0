/*
 * Implements the UGC interface on Steam for one application, with room for a single item update at
 * a time. That update is represented by uploadHandle, which the property setters, submission and
 * progress query all share. Requests that finish later come back through the two private
 * completion handlers.
 */
#pragma once
#include "UGC.h"
#include "steam/CallbackDispatch.h"

namespace PlatformAPI {

// A forward declaration is enough because the header only uses references to it.
class PlatformDesktopSteam;

// Workshop items. Creating and submitting finish later, inside the callback pump; every
// outcome is reported through the UGC events.
class UGCDesktopSteam final : public UGC {
public:
    // Texts with {0} go through Format, which fills in the property or the failed step; the others
    // are raised as they stand.
    struct Errors {
        static constexpr const char* invalidHandleOrPropertyError = "Invalid handle or property error: {0}.";
        static constexpr const char* invalidHandleReturned = "Steam UGC API returned invalid handle.";
        static constexpr const char* itemSubmissionFailed = "Item submission failed: {0}";
        static constexpr const char* steamAPICallFailed = "Steam API call failed.";
    };

    UGCDesktopSteam(PlatformDesktopSteam& steam, AppId appId);

    bool IsUpdatingItem() override { return uploadHandle != 0; }
    bool Supported() override { return true; }
    void CreateNewMod() override;
    void StartModUpdate(std::uint64_t itemId) override;
    void SetModMetadata(const std::string& data) override;
    void SetModTitle(const std::string& title) override;
    void SetModDescription(const std::string& description) override;
    void SetModTags(const std::vector<std::string>& tags) override;
    void SetModVisibility(ItemVisibility visibility) override;
    void SetModContentDirectory(const std::string& contentFolder) override;
    void SetModPreviewImage(const std::string& previewFile) override;
    // Only forgets the handle, making IsUpdatingItem false; it makes no library call.
    void CleanUpModUpdate() override { uploadHandle = 0; }
    void SubmitModUpdate(const std::string& changes) override;
    ItemUploadStatus GetUploadStatus(std::uint64_t& bytesUploaded, std::uint64_t& bytesTotal) override;
    std::vector<std::string> GetSubscribedMods() override;
    void OnShutdown() {}

    // The address the overlay opens so the author can accept the workshop agreement.
    static std::string CommunityFilePage(PublishedFileId item);

private:
    void CheckProperty(bool accepted, const char* property);
    void OnCreateCompleted(const SteamAPICallCompleted& call, const std::byte* data, SteamAPICallFailure error);
    void OnSubmitCompleted(const SteamAPICallCompleted& call, const std::byte* data, SteamAPICallFailure error);

    // Borrowed, like api and ugcPtr: nothing here releases them.
    PlatformDesktopSteam& steam;
    const SteamAPI& api;
    const AppId appId;
    void* const ugcPtr;
    // Zero means that no update is open. A new start overwrites the value, so the previous handle
    // is lost.
    UGCUpdateHandle uploadHandle = 0;
};

} // namespace PlatformAPI
