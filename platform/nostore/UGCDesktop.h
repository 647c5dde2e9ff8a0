/*
 * Stands in for a workshop where the storefront has none, so that the platform can still hand out
 * a UGC object. Callers branch on Supported, the one method that returns normally. The class is
 * left open for derivation, and a storefront such as Galaxy inherits this behaviour without adding
 * anything.
 */
#pragma once
#include "UGC.h"

namespace PlatformAPI {

// No workshop: Supported is false and everything else raises NotImplementedException.
class UGCDesktop : public UGC {
public:
    bool IsUpdatingItem() override;
    bool Supported() override { return false; }
    void CreateNewMod() override;
    void StartModUpdate(std::uint64_t itemId) override;
    void SetModMetadata(const std::string& data) override;
    void SetModTitle(const std::string& title) override;
    void SetModDescription(const std::string& description) override;
    void SetModTags(const std::vector<std::string>& tags) override;
    void SetModVisibility(ItemVisibility visibility) override;
    void SetModContentDirectory(const std::string& contentFolder) override;
    void SetModPreviewImage(const std::string& previewFile) override;
    void CleanUpModUpdate() override;
    void SubmitModUpdate(const std::string& changes) override;
    ItemUploadStatus GetUploadStatus(std::uint64_t& bytesUploaded, std::uint64_t& bytesTotal) override;
    std::vector<std::string> GetSubscribedMods() override;
};

} // namespace PlatformAPI
