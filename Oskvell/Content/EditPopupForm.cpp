/*
 * Draws the modal form in which one project's record is edited, working on a copy until it is
 * saved. Open clones the list entry and fills fixed-size text buffers; the text fields edit those
 * buffers, and each change is carried on into editedProject. Open does not show the popup itself
 * but sets pendingOpen, which the next Draw acts on. SaveChanges writes the file first and then
 * updates the list entry. The form holds its project by index, so it checks that index against the
 * list in each frame it is drawn.
 */
#include "Content/EditPopupForm.h"

#include "Content/ContentForm.h"
#include "Main.h"
#include "Validation.h"
#include "renderer/TexturePool.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace Oskvell::Content {

namespace {

// Limits how many tags are drawn with a remove button; tags beyond it stay in the project and are
// saved with it.
constexpr std::size_t listedTags = 256;

// The text into a Dear ImGui buffer, cut at a character boundary when it does not fit.
template <std::size_t N>
void Fill(std::array<char, N>& buffer, const std::string& text)
{
    // One byte is kept for the terminator. In a buffer of 8, a text of 10 bytes with a two-byte
    // character at 6 and 7 is first cut to 7; byte 7 continues that character, so the cut moves to
    // 6. A text that fits skips the loop.
    std::size_t length = std::min(text.size(), N - 1);
    if (length < text.size())
        while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80)
            --length;
    std::memcpy(buffer.data(), text.data(), length);
    buffer[length] = '\0';
}

ImTextureID TextureOf(const Glue::Slot& slot)
{
    return reinterpret_cast<ImTextureID>(slot.ImGuiTexture());
}

// A fixed set of characters, so the trimming does not depend on the program's locale as
// std::isspace would.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The no-break space and the next-line character, as UTF-8: blanks a tag is trimmed of too.
bool StartsWithWideBlank(std::string_view text)
{
    return text.size() >= 2 && text[0] == '\xC2' && (text[1] == '\xA0' || text[1] == '\x85');
}

bool EndsWithWideBlank(std::string_view text)
{
    return text.size() >= 2 && text[text.size() - 2] == '\xC2' && (text.back() == '\xA0' || text.back() == '\x85');
}

// Forbidden characters never reach the prefix field, typed or pasted.
int PrefixCharacterFilter(ImGuiInputTextCallbackData* data)
{
    const ImWchar c = data->EventChar;
    const bool kept = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    // Dear ImGui drops the character when a filter callback returns anything but zero.
    return kept ? 0 : 1;
}

// The message shown instead of editing a text longer than its field holds.
std::string TooLong(const char* what, std::size_t size, std::size_t limit)
{
    return "The " + std::string(what) + " is " + std::to_string(size) + " bytes, more than this field edits (" +
           std::to_string(limit) + "); it is kept whole. Shorten it in settings.json to edit it here.";
}

} // namespace

// Takes the copy to edit and asks for the popup. While an earlier request is still waiting for
// Draw, a further call leaves that project in place.
void EditPopupForm::Open(PopupContext& owner, int projectIndex)
{
    Nest(owner);
    if (pendingOpen)
        return;
    // at() throws for an index outside the list, a negative one included, since the cast turns it
    // into a huge number.
    parent.Projects().at(static_cast<std::size_t>(projectIndex)).CloneTo(editedProject);
    editedProjectIndex = projectIndex;
    // Clears a tag left half typed and the error shown for it when the form was last used.
    newTag[0] = '\0';
    newTagIsValid = true;
    FillBuffers();
    pendingOpen = true;
}

void EditPopupForm::FillBuffers()
{
    // A text that does not fit is shown cut but never written back cut: its field is read-only.
    titleTooLong = editedProject.title.size() >= title.size()
                       ? TooLong("title", editedProject.title.size(), title.size() - 1)
                       : std::string();
    descriptionTooLong = editedProject.description.size() >= description.size()
                             ? TooLong("description", editedProject.description.size(), description.size() - 1)
                             : std::string();
    Fill(title, editedProject.title);
    Fill(description, editedProject.description);
    Fill(firstLevel, editedProject.firstLevel);
    Fill(savePrefix, editedProject.savePrefix);
}

// Has to run between BeginPopupModal and EndPopup, as CloseCurrentPopup acts on the popup being
// drawn. The index -1 marks that no project is being edited.
void EditPopupForm::Close()
{
    Detach();
    ImGui::CloseCurrentPopup();
    newTagIsValid = true;
    editedProjectIndex = -1;
}

// Returns false after showing the error, and the callers then leave the form open so the edits are
// not lost.
bool EditPopupForm::SaveChanges(int i)
{
    try {
        // Looked up before the write, so an index outside the list throws while the file is still
        // untouched.
        ProjectInfo& entry = parent.Projects().at(static_cast<std::size_t>(i));
        parent.WriteProject(editedProject);
        // The list entry changes after the file is written; a failed write leaves the list showing
        // what it showed before.
        editedProject.CloneTo(entry);
        return true;
    } catch (const std::exception& failure) {
        parent.Owner().ShowError(*this, failure.what(), false);
        return false;
    }
}

// Trims the typed text, checks it and adds it to the copy being edited. The field is emptied even
// when the tag is refused.
void EditPopupForm::AddNewTag()
{
    std::string_view text(newTag.data());
    // Each pass takes at most one blank from either end, and the loop stops after a pass that took
    // none, so mixed blanks go too. For a space, a no-break space, "rpg" and a space, the first
    // pass removes both spaces, the second the no-break space, and the third ends it.
    for (bool trimmed = true; trimmed;) {
        trimmed = false;
        if (!text.empty() && IsBlank(text.front())) {
            text.remove_prefix(1);
            trimmed = true;
        } else if (StartsWithWideBlank(text)) {
            text.remove_prefix(2);
            trimmed = true;
        }
        if (!text.empty() && IsBlank(text.back())) {
            text.remove_suffix(1);
            trimmed = true;
        } else if (EndsWithWideBlank(text)) {
            text.remove_suffix(2);
            trimmed = true;
        }
    }
    // The result also drives the error text under the field, which stays until the next attempt or
    // until the form is closed or opened again. An empty tag is not added whatever the check says.
    newTagIsValid = Validation::ValidateTag(text);
    if (!text.empty() && newTagIsValid)
        editedProject.tags.emplace_back(text);
    // text is a view into this buffer, so the tag had to be copied into the list before the buffer
    // is cleared.
    newTag[0] = '\0';
}

void EditPopupForm::Draw()
{
    const Framework::Rectangle client = parent.Owner().Window().ClientBounds();
    const float W = static_cast<float>(client.Width);
    const float H = static_cast<float>(client.Height);
    // At most 1024 wide and centred: in a window 1600 wide the form starts at (1600 - 1024) / 2 =
    // 288.
    const float w = std::min(W, 1024.0f);
    ImGui::SetNextWindowSize(ImVec2(w, H), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2((W - w) / 2.0f, 0.0f), ImGuiCond_Always);

    ImGui::PushID(196608);
    // Dear ImGui derives the popup's ID from the ID stack, so OpenPopup and BeginPopupModal both
    // have to come after the same PushID.
    if (pendingOpen) {
        ImGui::OpenPopup("Edit Project Info");
        pendingOpen = false;
    }
    bool open = true;
    if (ImGui::BeginPopupModal("Edit Project Info", &open,
                               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
        // A copy, because Close sets editedProjectIndex to -1 while the rest of this frame is
        // still drawn. The test below closes the form when the list no longer has such an entry.
        const int index = editedProjectIndex;
        if (index < 0 || static_cast<std::size_t>(index) >= parent.Projects().size()) {
            Close();
        } else {
            // Half the form's smaller side limits the previews. For 1280 by 720, w is 1024 and s
            // is 360, so the image is 360 by 360, the logo 360 by 67.5 and the menu 360 by 202.5.
            const float s = std::floor(std::min(w / 2.0f, H / 2.0f));
            const float a = std::min(s, 512.0f);
            const float b = std::min(s, 640.0f);
            const float half = std::floor(w / 2.0f);
            ImGui::Columns(2, "upper", false);
            ImGui::SetColumnWidth(0, half);
            ImGui::SetColumnWidth(1, half);
            ImGui::TextWrapped("Workshop image preview (512x512):");
            // An upload needs the picture: say so before the author tries.
            if (static_cast<std::size_t>(index) < parent.Images().size() && !parent.Images()[index]) {
                ImGui::SameLine();
                ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.4f, 1.0f), "no preview image");
            }
            ImGui::Image(TextureOf(parent.ImageOf(static_cast<std::size_t>(index))), ImVec2(a, a));
            ImGui::NextColumn();
            ImGui::TextWrapped("In-game pixel-perfect logo preview (512 x 96):");
            ImGui::Image(TextureOf(parent.LogoOf(static_cast<std::size_t>(index))), ImVec2(a, a / 512.0f * 96.0f));
            ImGui::TextWrapped("In-game menu background preview (640 x 360):");
            ImGui::Image(TextureOf(parent.MenuOf(static_cast<std::size_t>(index))), ImVec2(b, b / 640.0f * 360.0f));
            ImGui::Columns(1, nullptr, true);
            ImGui::Separator();
            ImGui::NewLine();

            ImGui::Columns(2, "lower", false);
            ImGui::SetColumnWidth(0, 120.0f);
            ImGui::SetColumnWidth(1, W - 130.0f);
            ImGui::TextUnformatted("Title:");
            ImGui::NextColumn();
            // Each column starts with its own item width, so every field sets its width.
            const float fieldWidth = W - 130.0f;
            const ImVec4 red(1.0f, 0.0f, 0.0f, 1.0f);
            ImGui::SetNextItemWidth(fieldWidth);
            // InputText returns true in a frame where the text was changed, and the buffer is then
            // copied to the project. titleTooLong is used twice: it makes the field read-only, and
            // it keeps the cut text out of editedProject.
            if (ImGui::InputText("##project_title", title.data(), title.size(),
                                 titleTooLong.empty() ? 0 : ImGuiInputTextFlags_ReadOnly) &&
                titleTooLong.empty())
                editedProject.title.assign(title.data());
            if (!titleTooLong.empty()) {
                ImGui::PushTextWrapPos(0.0f);
                // The message goes in as an argument, not as the format, so a percent sign in it
                // would be drawn as it is.
                ImGui::TextColored(red, "%s", titleTooLong.c_str());
                ImGui::PopTextWrapPos();
            }
            ImGui::NextColumn();

            ImGui::TextUnformatted("Visibility:");
            ImGui::NextColumn();
            int visibility = static_cast<int>(editedProject.visibility);
            // The order must follow the enumerator values, since the button's number is cast
            // straight to the enumeration. Loading admits 0 to 3, so one of the four is selected
            // when the form opens.
            static constexpr const char* names[] = {"Public", "Friends Only", "Private", "Unlisted"};
            for (int v = 0; v < 4; ++v) {
                if (v > 0)
                    ImGui::SameLine();
                if (ImGui::RadioButton(names[v], &visibility, v))
                    editedProject.visibility = static_cast<PlatformAPI::ItemVisibility>(v);
            }
            ImGui::NextColumn();

            ImGui::TextUnformatted("Description:");
            ImGui::NextColumn();
            if (ImGui::InputTextMultiline("##project_desc", description.data(), description.size(), ImVec2(W, 96.0f),
                                          descriptionTooLong.empty() ? 0 : ImGuiInputTextFlags_ReadOnly) &&
                descriptionTooLong.empty())
                editedProject.description.assign(description.data());
            if (!descriptionTooLong.empty()) {
                ImGui::PushTextWrapPos(0.0f);
                ImGui::TextColored(red, "%s", descriptionTooLong.c_str());
                ImGui::PopTextWrapPos();
            }
            ImGui::NextColumn();

            ImGui::TextUnformatted("First level:");
            ImGui::NextColumn();
            ImGui::SetNextItemWidth(fieldWidth);
            if (ImGui::InputText("##first_level", firstLevel.data(), firstLevel.size()))
                editedProject.firstLevel.assign(firstLevel.data());
            ImGui::NextColumn();

            ImGui::TextUnformatted("Save folder prefix:");
            ImGui::NextColumn();
            ImGui::SetNextItemWidth(fieldWidth);
            if (ImGui::InputText("##savefile_folder_prefix", savePrefix.data(), savePrefix.size(),
                                 ImGuiInputTextFlags_CallbackCharFilter, &PrefixCharacterFilter)) {
                // The filter looks at single characters; SanitizePrefix then goes over the whole
                // prefix. Its result is put back into the buffer so that the field and the project
                // do not drift apart.
                editedProject.savePrefix.assign(savePrefix.data());
                Validation::SanitizePrefix(editedProject.savePrefix);
                Fill(savePrefix, editedProject.savePrefix);
            }
            ImGui::NextColumn();

            ImGui::TextUnformatted("Tags:");
            ImGui::NextColumn();
            // The tag to remove is noted and erased after the loop, because erasing inside it
            // would shift the tags still to be drawn.
            int removed = -1;
            const std::size_t shown = std::min(editedProject.tags.size(), listedTags);
            for (std::size_t t = 0; t < shown; ++t) {
                // All these buttons are labelled "x", so the tag's number has to make their IDs
                // differ.
                ImGui::PushID(static_cast<int>(t));
                if (ImGui::Button("x"))
                    removed = static_cast<int>(t);
                ImGui::PopID();
                ImGui::SameLine();
                ImGui::TextUnformatted(editedProject.tags[t].c_str());
            }
            ImGui::PushItemWidth(64.0f);
            const bool entered = ImGui::InputText("##project_new_tag", newTag.data(), newTag.size(),
                                                  ImGuiInputTextFlags_EnterReturnsTrue);
            ImGui::PopItemWidth();
            ImGui::SameLine();
            if (ImGui::Button("+") || entered)
                AddNewTag();
            if (!newTagIsValid)
                ImGui::TextColored(ImVec4(1.0f, 0.0f, 0.0f, 1.0f), "Only printable characters are allowed (except for ',').");
            // AddNewTag appends at the end, so the noted index still names the same tag even if
            // one was added in this frame.
            if (removed >= 0)
                editedProject.tags.erase(editedProject.tags.begin() + removed);
            ImGui::NextColumn();

            ImGui::Columns(1, nullptr, true);
            ImGui::Separator();
            ImGui::NewLine();

            if (ImGui::Button("Save")) {
                if (SaveChanges(index))
                    Close();
            }
            ImGui::SameLine();
            if (ImGui::Button("Cancel"))
                Close();
            ImGui::SameLine();
            // Play and BrowseFiles use just the project's folder from the copy. Unsaved edits are
            // not written for them, so the game finds the record as it was last saved.
            if (ImGui::Button("Play"))
                parent.Play(*this, editedProject);
            ImGui::SameLine();
            if (ImGui::Button("Browse local files"))
                parent.BrowseFiles(*this, editedProject);
            ImGui::SameLine();
            if (ImGui::Button("Upload to Workshop")) {
                // The changes are saved before the upload form opens, because that form gets the
                // index of the list entry and not this copy. If saving fails, the upload form
                // stays closed.
                if (SaveChanges(index))
                    parent.UploadForm().Open(*this, index);
            }
        }
        // Drawn before EndPopup, because Dear ImGui nests a popup in the one it is begun inside;
        // errors and the upload form thus appear above this form.
        DrawCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

} // namespace Oskvell::Content
