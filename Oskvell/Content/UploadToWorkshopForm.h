#pragma once
// Publishing a project: confirmation, the change note for an existing item, and the progress of
// the upload coroutine.
#include "Content/ProjectInfo.h"
#include "Coroutines/CoroutineStage.h"
#include "Event.h"
#include "PlatformEnums.h"
#include "PopupContext.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace PlatformAPI {
class UGC;
}

namespace Oskvell::Content {

class ContentForm;

struct UploadError {
    PlatformAPI::UGCError code = PlatformAPI::UGCError::NO_ERROR;
    std::string message;
    bool IsError() const { return code != PlatformAPI::UGCError::NO_ERROR; }
};

struct UploadToWorkshopStatus {
    UploadError error;
    std::uint64_t itemID = 0;
    bool isFinished = false;
    std::string CurrentStage;
    std::uint64_t BytesUploaded = 0;
    std::uint64_t BytesTotal = 0;
    float Progress = 0;

    // A total of 0 (nothing measured yet) is no progress, never a division by zero.
    void UpdateProgress(const char* stage, std::uint64_t bytesUploaded, std::uint64_t bytesTotal);
    void Reset();
};

class UploadToWorkshopForm final : public PopupContext {
public:
    // The largest "image.png" an upload accepts.
    static constexpr std::uint64_t MaxPreviewImageBytes = 1024 * 1024;

    explicit UploadToWorkshopForm(ContentForm& parent);
    ~UploadToWorkshopForm() override;

    void UGC_OnCreateItem(std::uint64_t itemID, bool agreementSigned);
    void UGC_OnError(PlatformAPI::UGCError error, const std::string& message);
    void UGC_OnSubmitItem(std::uint64_t itemID, bool agreementSigned);

    void Open(PopupContext& owner, int projectIndex);
    void Close();
    void Draw() override;
    std::unique_ptr<Coroutines::CoroutineStage> UploadToWorkshopCoroutine();
    // What keeps the project from being uploaded, every problem at once; nothing is sent.
    static std::vector<std::string> CheckProject(const ProjectInfo& project);

    // The buttons of the popup, as pressing them does.
    void Confirm();
    void ProceedWithChangeLog();
    void CancelChangeLog();

    const UploadToWorkshopStatus& Status() const { return status; }
    const std::vector<std::string>& Problems() const { return problems; }
    const ProjectInfo& UploadedProject() const { return uploadedProject; }
    bool IsReady() const { return isReady; }
    bool ChangeLogPopup() const { return changeLogPopup; }
    // The change note: a Dear ImGui buffer of 2048 bytes.
    std::array<char, 2048> updateChanges{};

private:
    friend class UploadSequence;

    ContentForm& parent;
    PlatformAPI::UGC& api;
    ProjectInfo uploadedProject;
    UploadToWorkshopStatus status;
    std::vector<std::string> problems;
    int projectIndex = -1;
    bool pendingOpen = false;
    bool isReady = false;
    bool changeLogPopup = false;
    bool changeLogInterrupted = false;
    bool sequenceRunning = false;
    PlatformAPI::Event<PlatformAPI::UGCError, const std::string&>::Token errorToken = 0;
    PlatformAPI::Event<std::uint64_t, bool>::Token createToken = 0;
    PlatformAPI::Event<std::uint64_t, bool>::Token submitToken = 0;
};

} // namespace Oskvell::Content
