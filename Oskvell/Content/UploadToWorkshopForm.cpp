/*
 * Checks a project, asks for confirmation and uploads it to the workshop while a modal popup shows
 * the progress. Open copies the project, Confirm checks the copy and hands an UploadSequence to
 * the coroutine processor, and the sequence makes the API calls one step at a time. The API
 * answers through events, whose handlers only write to status; the sequence and Draw both read it
 * from there. The popup's buttons steer a waiting sequence through changeLogPopup and
 * changeLogInterrupted. The sequence holds references into the form, so the form must outlive it.
 */
#include "Content/UploadToWorkshopForm.h"

#include "Content/ContentForm.h"
#include "Main.h"
#include "UGC.h"
#include "Validation.h"
#include "desktop/PlatformDesktop.h"

#include <imgui.h>
#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace Oskvell::Content {

void UploadToWorkshopStatus::UpdateProgress(const char* stage, std::uint64_t bytesUploaded, std::uint64_t bytesTotal)
{
    CurrentStage = stage;
    BytesUploaded = bytesUploaded;
    BytesTotal = bytesTotal;
    // The division is done in double, as a float cannot hold large byte counts exactly; 512 of
    // 2048 bytes gives 0.25.
    Progress = bytesTotal == 0 ? 0.0f
                               : static_cast<float>(static_cast<double>(bytesUploaded) / static_cast<double>(bytesTotal));
}

void UploadToWorkshopStatus::Reset()
{
    itemID = 0;
    isFinished = false;
    error = UploadError{};
    // A total of 1 gives 0 / 1, an empty bar.
    UpdateProgress("Idle.", 0, 1);
}

// The upload as a state machine: each MoveNext runs to the next suspension point.
class UploadSequence final : public Coroutines::CoroutineStage {
public:
    explicit UploadSequence(UploadToWorkshopForm& form) : form(form), status(form.status), api(form.api)
    {
        // Set for the whole life of the sequence, so that Open does not reset the status or the
        // project copy under a running upload.
        form.sequenceRunning = true;
    }
    ~UploadSequence() override
    {
        // Dropped in the middle (the tool closing): the update handle is still let go.
        if (configuring)
            CleanUp();
        form.sequenceRunning = false;
    }

    CoroutineStage* Current() override { return current.get(); }

    bool MoveNext() override
    {
        // The processor resumes this sequence only after the yielded stage has ended, so that
        // stage can go now. Left in place, Current would return it again and the processor would
        // step into it once more.
        current.reset();
        try {
            return Advance();
        } catch (const std::exception& failure) {
            // An error already reported through the API's event is kept, since it is the earlier
            // cause; the exception's text only fills an empty slot.
            if (!status.error.IsError()) {
                status.error.code = PlatformAPI::UGCError::UPDATE_FAIL;
                status.error.message = failure.what();
            }
            if (configuring)
                CleanUp();
            // End answers false on the next step, and only then does the processor destroy the
            // sequence.
            step = Step::End;
            return true;
        }
    }

private:
    enum class Step { Start, AfterCreate, WaitChangeLog, Watch, End };

    // On a way out that is already a failure: a failing clean-up adds nothing to show.
    void CleanUp() noexcept
    {
        // Cleared before the call, so the destructor does not release the same update a second
        // time.
        configuring = false;
        try {
            api.CleanUpModUpdate();
        } catch (const std::exception&) {
        }
    }

    bool Advance()
    {
        ProjectInfo& project = form.uploadedProject;
        switch (step) {
        case Step::Start:
            if (project.id == 0) {
                status.UpdateProgress("Creating new item...", 0, 1);
                api.CreateNewMod();
                // CreateNewMod has no result here: UGC_OnCreateItem or UGC_OnError fills in
                // status, and the poll ends on whichever comes first.
                current = std::make_unique<Coroutines::SubStages::Poll>(
                    [this] { return status.itemID != 0 || status.error.IsError(); });
                step = Step::AfterCreate;
                return true;
            }
            // UGC_OnSubmitItem compares against status.itemID, so an existing item needs it set as
            // well.
            status.itemID = project.id;
            step = Step::WaitChangeLog;
            return Advance();
        case Step::AfterCreate:
            if (status.error.IsError()) {
                step = Step::End;
                return true;
            }
            // The new ID is stored before anything is uploaded. If it were lost, the next upload
            // would find an ID of 0 and create a second item.
            project.id = status.itemID;
            try {
                std::vector<ProjectInfo>& projects = form.parent.Projects();
                // The library may have changed while the item was being created. The entry is
                // overwritten only if the index is still in range and the directory still matches;
                // otherwise another project would receive this one's data.
                if (form.projectIndex >= 0 && static_cast<std::size_t>(form.projectIndex) < projects.size() &&
                    projects[static_cast<std::size_t>(form.projectIndex)].directory == project.directory)
                    project.CloneTo(projects[static_cast<std::size_t>(form.projectIndex)]);
                status.UpdateProgress("Saving new item ID...", 0, 1);
                form.parent.WriteProject(project);
            } catch (const std::exception& failure) {
                status.error.code = PlatformAPI::UGCError::CREATE_FAIL;
                status.error.message = std::string("Unable to save the item ID locally. ") + failure.what();
                step = Step::End;
                return true;
            }
            // A first upload has no change note, so SubmitModUpdate gets an empty string.
            form.updateChanges[0] = '\0';
            return Configure();
        case Step::WaitChangeLog:
            // True with no current stage means the same step is run again on the next update,
            // until a button of the popup clears the flag.
            if (form.changeLogPopup)
                return true;
            if (form.changeLogInterrupted) {
                step = Step::End;
                return true;
            }
            return Configure();
        case Step::Watch:
            return Watch();
        case Step::End:
        default:
            return false;
        }
    }

    bool Configure()
    {
        const ProjectInfo& project = form.uploadedProject;
        status.UpdateProgress("Configuring the item...", 0, 1);
        const std::filesystem::path folder = ContentForm::FullPath(project);
        // Set before the first call, so that an exception from any of the calls below still leads
        // to CleanUp.
        configuring = true;
        // Calls can fail through the error event without throwing, so the status is looked at
        // before each one. After the first failure the remaining calls are skipped and Watch ends
        // the sequence.
        const auto ok = [this] { return !status.error.IsError(); };
        if (ok())
            api.StartModUpdate(status.itemID);
        if (ok())
            api.SetModTitle(project.title);
        if (ok())
            api.SetModDescription(project.description);
        if (ok())
            api.SetModVisibility(project.visibility);
        if (ok())
            api.SetModTags(project.tags);
        if (ok())
            api.SetModContentDirectory(folder.string());
        if (ok())
            api.SetModPreviewImage((folder / "image.png").string());
        if (ok())
            api.SubmitModUpdate(form.updateChanges.data());
        step = Step::Watch;
        return Watch();
    }

    bool Watch()
    {
        // Still under way as long as neither UGC_OnSubmitItem nor UGC_OnError has answered; each
        // step then only refreshes the progress.
        if (!status.isFinished && !status.error.IsError()) {
            std::uint64_t uploaded = 0;
            std::uint64_t total = 1;
            switch (api.GetUploadStatus(uploaded, total)) {
            case PlatformAPI::ItemUploadStatus::Preparing:
                status.UpdateProgress("Preparing...", uploaded, total);
                break;
            case PlatformAPI::ItemUploadStatus::Uploading:
                status.UpdateProgress("Uploading...", uploaded, total);
                break;
            case PlatformAPI::ItemUploadStatus::Finalizing:
                status.UpdateProgress("Finalizing...", uploaded, total);
                break;
            // No usable state: the last stage text and progress stay on show.
            case PlatformAPI::ItemUploadStatus::Invalid:
                break;
            }
            return true;
        }
        // A reported error comes through here too, but Draw then shows the error message in place
        // of this stage text.
        status.UpdateProgress("Upload complete!", 1, 1);
        // Cleared first, so that a throwing clean-up is not repeated by MoveNext or the
        // destructor.
        configuring = false;
        api.CleanUpModUpdate();
        step = Step::End;
        return true;
    }

    UploadToWorkshopForm& form;
    UploadToWorkshopStatus& status;
    PlatformAPI::UGC& api;
    std::unique_ptr<CoroutineStage> current;
    Step step = Step::Start;
    bool configuring = false;
};

UploadToWorkshopForm::UploadToWorkshopForm(ContentForm& parent) : parent(parent), api(parent.Owner().Api().UGC())
{
    // The handlers capture this, so the destructor has to unsubscribe all three tokens before the
    // form is gone.
    errorToken = api.OnError.Subscribe(
        [this](PlatformAPI::UGCError error, const std::string& message) { UGC_OnError(error, message); });
    createToken = api.OnCreateItem.Subscribe([this](std::uint64_t id, bool signed_) { UGC_OnCreateItem(id, signed_); });
    submitToken = api.OnSubmitItem.Subscribe([this](std::uint64_t id, bool signed_) { UGC_OnSubmitItem(id, signed_); });
    status.Reset();
}

UploadToWorkshopForm::~UploadToWorkshopForm()
{
    api.OnError.Unsubscribe(errorToken);
    api.OnCreateItem.Unsubscribe(createToken);
    api.OnSubmitItem.Unsubscribe(submitToken);
}

void UploadToWorkshopForm::UGC_OnCreateItem(std::uint64_t itemID, bool)
{
    status.itemID = itemID;
}

void UploadToWorkshopForm::UGC_OnError(PlatformAPI::UGCError error, const std::string& message)
{
    status.error.code = error;
    status.error.message = message;
}

void UploadToWorkshopForm::UGC_OnSubmitItem(std::uint64_t itemID, bool)
{
    // A submit event for another item must not finish this upload.
    if (itemID == status.itemID)
        status.isFinished = true;
}

void UploadToWorkshopForm::Open(PopupContext& owner, int index)
{
    Nest(owner);
    // A second call before the next Draw changes nothing; Draw clears the flag when it opens the
    // popup.
    if (pendingOpen)
        return;
    pendingOpen = true;
    if (sequenceRunning)
        return; // reopened while its upload runs: the form shows that upload
    projectIndex = index;
    isReady = false;
    changeLogInterrupted = false;
    updateChanges[0] = '\0';
    problems.clear();
    // The upload works on its own copy, so later edits in the library do not reach an upload under
    // way.
    parent.Projects().at(static_cast<std::size_t>(index)).CloneTo(uploadedProject);
    // Only an item that already exists is asked for a change note; with an ID of 0 the sequence
    // goes straight to creating the item.
    changeLogPopup = uploadedProject.id != 0;
    status.Reset();
}

void UploadToWorkshopForm::Close()
{
    // Dear ImGui closes the popup being drawn, so this must be called between BeginPopupModal and
    // EndPopup. A running upload is not stopped by it.
    ImGui::CloseCurrentPopup();
    Detach();
}

void UploadToWorkshopForm::Confirm()
{
    if (isReady)
        return; // this form's upload runs already
    problems = CheckProject(uploadedProject);
    // The processor silently drops a second coroutine, so a busy one is reported here; otherwise
    // the form would wait for an upload that never starts.
    if (problems.empty() && parent.Owner().Coroutines().IsRunning())
        problems.emplace_back("Another upload is still running; try again once it has finished.");
    if (!problems.empty())
        return;
    isReady = true;
    parent.Owner().Coroutines().Run(UploadToWorkshopCoroutine());
}

void UploadToWorkshopForm::ProceedWithChangeLog()
{
    changeLogPopup = false;
}

void UploadToWorkshopForm::CancelChangeLog()
{
    // WaitChangeLog reads this flag once changeLogPopup is false, and ends without having started
    // an update.
    changeLogInterrupted = true;
    changeLogPopup = false;
}

std::unique_ptr<Coroutines::CoroutineStage> UploadToWorkshopForm::UploadToWorkshopCoroutine()
{
    return std::make_unique<UploadSequence>(*this);
}

namespace {

std::string Mebibytes(std::uint64_t bytes)
{
    char text[32];
    // 1572864 bytes gives "1.5". Even the largest 64-bit count needs only 16 characters, so the
    // buffer is large enough.
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / (1024.0 * 1024.0));
    return text;
}

} // namespace

std::vector<std::string> UploadToWorkshopForm::CheckProject(const ProjectInfo& project)
{
    std::vector<std::string> found;
    if (project.title.empty())
        found.emplace_back("The title is empty; a workshop item needs one.");
    // Limits count bytes, not characters: an accented letter takes two in UTF-8. 127 and 1023 are
    // the edit form's buffer sizes less the terminator.
    if (project.title.size() > 127)
        found.push_back("The title is " + std::to_string(project.title.size()) + " bytes; it must be at most 127.");
    if (project.description.size() > 1023)
        found.push_back("The description is " + std::to_string(project.description.size()) +
                        " bytes; it must be at most 1023.");
    for (std::size_t i = 0; i < project.tags.size(); ++i)
        if (!Validation::ValidateTag(project.tags[i]))
            found.push_back("Tag " + std::to_string(i + 1) +
                            " is not valid: only printable characters except ',' are allowed, at most 255.");
    const std::filesystem::path folder = ContentForm::FullPath(project);
    // With an error code the file calls do not throw; a folder that cannot be examined is reported
    // like a missing one. From here on each check needs the one before it, hence the early
    // returns.
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        found.push_back("The project folder \"" + folder.string() + "\" does not exist.");
        return found;
    }
    const std::filesystem::path image = folder / "image.png";
    if (!std::filesystem::is_regular_file(image, error)) {
        found.emplace_back("image.png is missing; the preview image must be a PNG of at most 1 MiB.");
        return found;
    }
    const std::uint64_t size = std::filesystem::file_size(image, error);
    if (error) {
        found.push_back("image.png cannot be read: " + error.message() + ".");
        return found;
    }
    // Checked before reading, so an oversized file is not loaded, and the byte count fits the int
    // that stb_image takes.
    if (size > MaxPreviewImageBytes) {
        found.push_back("image.png is " + Mebibytes(size) + " MiB; the preview image must be at most 1 MiB.");
        return found;
    }
    std::ifstream in(image, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    static constexpr unsigned char signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    int w = 0;
    int h = 0;
    int channels = 0;
    stbi_uc* pixels = nullptr;
    // stb_image also decodes other formats, such as a JPEG renamed to image.png, so the signature
    // is compared first. The size test keeps memcmp within a file shorter than eight bytes.
    if (bytes.size() >= sizeof signature && std::memcmp(bytes.data(), signature, sizeof signature) == 0)
        pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!pixels)
        found.emplace_back("image.png is not a PNG picture that can be read; the preview image must be one.");
    stbi_image_free(pixels);
    return found;
}

void UploadToWorkshopForm::Draw()
{
    const Framework::Rectangle client = parent.Owner().Window().ClientBounds();
    const float W = static_cast<float>(client.Width);
    const float H = static_cast<float>(client.Height);
    ImGui::PushID(262144);
    if (pendingOpen) {
        // Dear ImGui derives the popup's ID from the ID stack, so it is opened here, under the
        // same PushID as BeginPopupModal, and not in Open.
        ImGui::OpenPopup("Upload Project");
        pendingOpen = false;
    }
    const bool changeNoteStep = isReady && changeLogPopup;
    const float height = changeNoteStep ? 180.0f : 125.0f;
    ImGui::SetNextWindowSize(ImVec2(400.0f, height), ImGuiCond_Always);
    // Centres the popup: a client width of 1280 puts its left edge at (1280 - 400) / 2 = 440.
    ImGui::SetNextWindowPos(ImVec2((W - 400.0f) / 2.0f, (H - height) / 2.0f), ImGuiCond_Always);
    bool open = true;
    if (ImGui::BeginPopupModal("Upload Project", &open,
                               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
        bool closeButton = false;
        // Problems come first because a refused Confirm leaves isReady false, and the question
        // would otherwise be shown again.
        if (!problems.empty()) {
            // The negative height leaves one row free below the list for the OK button.
            ImGui::BeginChild("##problems", ImVec2(0.0f, -ImGui::GetFrameHeightWithSpacing()));
            ImGui::PushTextWrapPos(0.0f);
            for (const std::string& problem : problems)
                ImGui::TextUnformatted(problem.c_str());
            ImGui::PopTextWrapPos();
            ImGui::EndChild();
            closeButton = true;
        } else if (!isReady) {
            ImGui::TextColored(ImVec4(0.5f, 0.8f, 1.0f, 1.0f), "%s", uploadedProject.title.c_str());
            ImGui::NewLine();
            ImGui::TextUnformatted("Are you sure you want to upload this project to the Workshop?");
            ImGui::NewLine();
            if (ImGui::Button("Yes"))
                Confirm();
            ImGui::SameLine();
            if (ImGui::Button("No"))
                Close();
        } else if (changeLogPopup) {
            ImGui::TextUnformatted("Patch notes/changelog:");
            ImGui::InputTextMultiline("##changelog", updateChanges.data(), updateChanges.size(), ImVec2(384.0f, 90.0f));
            ImGui::NewLine();
            if (ImGui::Button("Proceed##ChangeLog"))
                ProceedWithChangeLog();
            ImGui::SameLine();
            if (ImGui::Button("Cancel##Changelog")) {
                CancelChangeLog();
                Close();
            }
        } else {
            if (!status.error.IsError()) {
                ImGui::TextUnformatted(status.CurrentStage.c_str());
                ImGui::NewLine();
                ImGui::ProgressBar(status.Progress, ImVec2(-1.0f, 0.0f));
            } else {
                ImGui::TextUnformatted("Upload error:");
                ImGui::NewLine();
                ImGui::TextWrapped("%s", status.error.message.c_str());
            }
            // While the upload runs there is no OK button; it appears with the result or the
            // error.
            closeButton = status.isFinished || status.error.IsError();
        }
        if (closeButton) {
            if (problems.empty())
                ImGui::NewLine();
            if (ImGui::Button("OK##ClosePopup")) {
                problems.clear();
                Close();
            }
        }
        DrawCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

} // namespace Oskvell::Content
