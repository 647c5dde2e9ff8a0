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

constexpr std::size_t listedTags = 256;

// The text into a Dear ImGui buffer, cut at a character boundary when it does not fit.
template <std::size_t N>
void Fill(std::array<char, N>& buffer, const std::string& text)
{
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

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void EditPopupForm::Open(PopupContext& owner, int projectIndex)
{
    Nest(owner);
    if (pendingOpen)
        return;
    parent.Projects().at(static_cast<std::size_t>(projectIndex)).CloneTo(editedProject);
    editedProjectIndex = projectIndex;
    newTag[0] = '\0';
    newTagIsValid = true;
    FillBuffers();
    pendingOpen = true;
}

void EditPopupForm::FillBuffers()
{
    Fill(title, editedProject.title);
    Fill(description, editedProject.description);
    Fill(firstLevel, editedProject.firstLevel);
    Fill(savePrefix, editedProject.savePrefix);
}

void EditPopupForm::Close()
{
    Detach();
    ImGui::CloseCurrentPopup();
    newTagIsValid = true;
    editedProjectIndex = -1;
}

bool EditPopupForm::SaveChanges(int i)
{
    try {
        ProjectInfo& entry = parent.Projects().at(static_cast<std::size_t>(i));
        parent.WriteProject(editedProject);
        editedProject.CloneTo(entry);
        return true;
    } catch (const std::exception& failure) {
        parent.Owner().ShowError(*this, failure.what(), false);
        return false;
    }
}

void EditPopupForm::AddNewTag()
{
    std::string_view text(newTag.data());
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    newTagIsValid = Validation::ValidateTag(text);
    if (!text.empty() && newTagIsValid)
        editedProject.tags.emplace_back(text);
    newTag[0] = '\0';
}

void EditPopupForm::Draw()
{
    const Framework::Rectangle client = parent.Owner().Window().ClientBounds();
    const float W = static_cast<float>(client.Width);
    const float H = static_cast<float>(client.Height);
    const float w = std::min(W, 1024.0f);
    ImGui::SetNextWindowSize(ImVec2(w, H), ImGuiCond_Always);
    ImGui::SetNextWindowPos(ImVec2((W - w) / 2.0f, 0.0f), ImGuiCond_Always);

    ImGui::PushID(196608);
    if (pendingOpen) {
        ImGui::OpenPopup("Edit Project Info");
        pendingOpen = false;
    }
    bool open = true;
    if (ImGui::BeginPopupModal("Edit Project Info", &open,
                               ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings)) {
        const int index = editedProjectIndex;
        if (index < 0 || static_cast<std::size_t>(index) >= parent.Projects().size()) {
            Close();
        } else {
            const float s = std::floor(std::min(w / 2.0f, H / 2.0f));
            const float a = std::min(s, 512.0f);
            const float b = std::min(s, 640.0f);
            const float half = std::floor(w / 2.0f);
            ImGui::Columns(2, "upper", false);
            ImGui::SetColumnWidth(0, half);
            ImGui::SetColumnWidth(1, half);
            ImGui::TextWrapped("Workshop image preview (512x512):");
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
            ImGui::PushItemWidth(W - 130.0f);
            if (ImGui::InputText("##project_title", title.data(), title.size()))
                editedProject.title.assign(title.data());
            ImGui::NextColumn();

            ImGui::TextUnformatted("Visibility:");
            ImGui::NextColumn();
            int visibility = static_cast<int>(editedProject.visibility);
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
            if (ImGui::InputTextMultiline("##project_desc", description.data(), description.size(), ImVec2(W, 96.0f)))
                editedProject.description.assign(description.data());
            ImGui::NextColumn();

            ImGui::TextUnformatted("First level:");
            ImGui::NextColumn();
            if (ImGui::InputText("##first_level", firstLevel.data(), firstLevel.size()))
                editedProject.firstLevel.assign(firstLevel.data());
            ImGui::NextColumn();

            ImGui::TextUnformatted("Save folder prefix:");
            ImGui::NextColumn();
            if (ImGui::InputText("##savefile_folder_prefix", savePrefix.data(), savePrefix.size())) {
                editedProject.savePrefix.assign(savePrefix.data());
                Validation::SanitizePrefix(editedProject.savePrefix);
                Fill(savePrefix, editedProject.savePrefix);
            }
            ImGui::PopItemWidth();
            ImGui::NextColumn();

            ImGui::TextUnformatted("Tags:");
            ImGui::NextColumn();
            int removed = -1;
            const std::size_t shown = std::min(editedProject.tags.size(), listedTags);
            for (std::size_t t = 0; t < shown; ++t) {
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
            if (ImGui::Button("Play"))
                parent.Play(*this, editedProject);
            ImGui::SameLine();
            if (ImGui::Button("Browse local files"))
                parent.BrowseFiles(*this, editedProject);
            ImGui::SameLine();
            if (ImGui::Button("Upload to Workshop")) {
                if (SaveChanges(index))
                    parent.UploadForm().Open(*this, index);
            }
        }
        DrawCurrentPopup();
        ImGui::EndPopup();
    }
    ImGui::PopID();
}

} // namespace Oskvell::Content
