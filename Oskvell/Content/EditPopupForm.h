#pragma once
// The full-height modal in which the author edits one of their own projects.
#include "Content/ProjectInfo.h"
#include "PopupContext.h"

#include <array>
#include <string>

namespace Oskvell::Content {

class ContentForm;

class EditPopupForm final : public PopupContext {
public:
    explicit EditPopupForm(ContentForm& parent) : parent(parent) {}

    void Open(PopupContext& owner, int projectIndex);
    void Close();
    void Draw() override;
    // Writes the working copy, then copies it into the library; a failed write shows its error
    // in this form, leaves the library entry as it was and answers false.
    bool SaveChanges(int i);
    // What "+" (or Enter in the new-tag field) does with the new-tag field.
    void AddNewTag();

    ProjectInfo& EditedProject() { return editedProject; }
    int EditedProjectIndex() const { return editedProjectIndex; }
    bool IsOpen() const { return editedProjectIndex >= 0; }
    bool NewTagIsValid() const { return newTagIsValid; }
    // Why the title or description is not editable here (longer than its field), or empty.
    const std::string& TitleTooLong() const { return titleTooLong; }
    const std::string& DescriptionTooLong() const { return descriptionTooLong; }
    // Dear ImGui buffers, the sizes including the terminator.
    std::array<char, 128> title{};
    std::array<char, 1024> description{};
    std::array<char, 255> firstLevel{};
    std::array<char, 255> savePrefix{};
    std::array<char, 255> newTag{};

private:
    void FillBuffers();

    ContentForm& parent;
    ProjectInfo editedProject;
    int editedProjectIndex = -1;
    bool newTagIsValid = true;
    bool pendingOpen = false;
    std::string titleTooLong;
    std::string descriptionTooLong;
};

} // namespace Oskvell::Content
