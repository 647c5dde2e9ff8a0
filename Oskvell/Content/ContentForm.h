#pragma once
// The project library: the author's projects under "UserContent" and the subscribed workshop
// items, drawn as a list with the new-project row, and the forms nested in it.
#include "Content/EditPopupForm.h"
#include "Content/ProjectInfo.h"
#include "Content/UploadToWorkshopForm.h"
#include "JsonSerializer.h"
#include "PopupContext.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Glue {
class Slot;
class TexturePool;
} // namespace Glue

namespace Oskvell {
class Main;
}

namespace Oskvell::Content {

class ContentForm final : public PopupContext {
public:
    static constexpr const char* localUGCPath = "UserContent";

    ContentForm(Main& main, Glue::TexturePool& texturePool);
    ~ContentForm() override;

    void Draw() override;
    void ReloadProjects();
    void LoadDirectories(const std::vector<std::filesystem::path>& directories, bool readOnly);
    void CreateNewProject(const std::string& newProjectDirectory);
    void Play(PopupContext& popupOwner, const ProjectInfo& project);
    void BrowseFiles(PopupContext& popupOwner, const ProjectInfo& project);
    static std::string VisibilityToString(PlatformAPI::ItemVisibility visibility);
    // The same name without a string made for it, for the list drawn every frame.
    static const char* VisibilityName(PlatformAPI::ItemVisibility visibility);

    // The record as "settings.json" in its folder, through a temporary file so that a failed
    // write keeps the old one; throws std::runtime_error with the system's message.
    void WriteProject(const ProjectInfo& project);

    // At most about 1 KB of a description, cut at a character and ended by an ellipsis;
    // buffer holds the cut text when one is needed.
    static std::string_view ListedDescription(const std::string& description, std::string& buffer);

    // The project folder's full path: the working directory joined with the folder.
    static std::filesystem::path FullPath(const ProjectInfo& project);

    Main& Owner() { return main; }
    std::vector<ProjectInfo>& Projects() { return projects; }
    // The preview slot of a project's image, logo or menu background, or the default.
    Glue::Slot& ImageOf(std::size_t index) const;
    Glue::Slot& LogoOf(std::size_t index) const;
    Glue::Slot& MenuOf(std::size_t index) const;
    const std::vector<Glue::Slot*>& Images() const { return images; }
    const std::vector<Glue::Slot*>& Logos() const { return logos; }
    const std::vector<Glue::Slot*>& Menus() const { return menus; }
    EditPopupForm& EditForm() { return editPopupForm; }
    UploadToWorkshopForm& UploadForm() { return uploadToWorkshopForm; }
    bool UpdateScheduled() const { return updateScheduled; }
    void ScheduleUpdate() { updateScheduled = true; }

private:
    class LibraryForm {
    public:
        explicit LibraryForm(ContentForm& parent);
        void Draw();

        ContentForm& parent;
        // A Dear ImGui buffer of 64 bytes.
        std::array<char, 64> newProjectDirectory{};
        // The cut description of the row being drawn, reserved once.
        std::string listedDescription;
    };

    Glue::Slot* LoadPNG(const std::filesystem::path& imagePath, int w, int h, bool pixelArt);
    void FreePreviews();

    Main& main;
    Glue::TexturePool& texturePool;
    VorluneJson::JsonSerializer serializer;
    std::vector<ProjectInfo> projects;
    std::vector<Glue::Slot*> images;
    std::vector<Glue::Slot*> logos;
    std::vector<Glue::Slot*> menus;
    Glue::Slot* defaultImage = nullptr;
    Glue::Slot* defaultLogo = nullptr;
    Glue::Slot* defaultMenu = nullptr;
    EditPopupForm editPopupForm;
    UploadToWorkshopForm uploadToWorkshopForm;
    LibraryForm libraryForm;
    bool updateScheduled = false;
};

} // namespace Oskvell::Content
