/*
 * Defines the workshop calls a backend implements and the events that carry its answers. Creating
 * and submitting return nothing: the outcome reaches subscribers when a Raise method invokes the
 * matching event. Of the calls that update a mod, only StartModUpdate takes an item id, so an
 * implementation has to remember which item the later setters mean.
 */
#pragma once
#include "Event.h"
#include "PlatformEnums.h"
#include <cstdint>
#include <string>
#include <vector>

namespace PlatformAPI {

// Workshop items. Errors are reported through OnError, never as a result value.
class UGC {
public:
    virtual ~UGC() = default;

    Event<UGCError, const std::string&> OnError;
    Event<std::uint64_t, bool> OnCreateItem;  // itemID, agreementNotSigned
    Event<std::uint64_t, bool> OnSubmitItem;  // itemID, agreementNotSigned

    // Subscribers get the caller's string by reference and must copy it to keep it longer.
    void RaiseError(UGCError error, const std::string& message) { OnError.Invoke(error, message); }
    void RaiseCreateItem(std::uint64_t itemID, bool agreementNotSigned) { OnCreateItem.Invoke(itemID, agreementNotSigned); }
    void RaiseSubmitItem(std::uint64_t itemID, bool agreementNotSigned) { OnSubmitItem.Invoke(itemID, agreementNotSigned); }

    virtual bool IsUpdatingItem() = 0;
    virtual bool Supported() = 0;
    virtual void CreateNewMod() = 0;
    virtual void StartModUpdate(std::uint64_t itemId) = 0;
    virtual void SetModMetadata(const std::string& data) = 0;
    virtual void SetModTitle(const std::string& title) = 0;
    virtual void SetModDescription(const std::string& description) = 0;
    virtual void SetModTags(const std::vector<std::string>& tags) = 0;
    virtual void SetModVisibility(ItemVisibility visibility) = 0;
    virtual void SetModContentDirectory(const std::string& contentFolder) = 0;
    virtual void SetModPreviewImage(const std::string& previewFile) = 0;
    virtual void CleanUpModUpdate() = 0;
    virtual void SubmitModUpdate(const std::string& changes) = 0;
    // The byte counts come back through the reference parameters, so callers should give both a
    // starting value.
    virtual ItemUploadStatus GetUploadStatus(std::uint64_t& bytesUploaded, std::uint64_t& bytesTotal) = 0;
    // Install folders of the subscribed items.
    virtual std::vector<std::string> GetSubscribedMods() = 0;
};

} // namespace PlatformAPI
