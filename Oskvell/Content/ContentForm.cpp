/*
 * Reads project folders from disk into a list with three preview pictures each, draws that list,
 * and creates projects, starts the game with them or opens their folders. A reload frees the old
 * previews, then adds the local folders as editable and the subscribed ones as read-only. The
 * projects and the three preview lists share one index, and a null preview means that the picture
 * is drawn from a default slot. The library's buttons do not reload at once: they set
 * updateScheduled, and the next Draw rebuilds the lists before it draws from them. A failure while
 * loading a project is logged and skips that folder, while one behind a button is passed to
 * ShowError.
 */
#include "Content/ContentForm.h"

#include "Content/Processes.h"
#include "Log.h"
#include "Main.h"
#include "ResourceLoader.h"
#include "Texture2DExtensions.h"
#include "UGC.h"
#include "Validation.h"
#include "desktop/PlatformDesktop.h"
#include "renderer/TexturePool.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace Oskvell::Content {

namespace {

// Ties a picture's file name in a project folder to the size of the slot it is loaded into and to
// the built-in resource shown when the file is absent.
struct PreviewKind {
    const char* file;
    int width;
    int height;
    const char* resource;
};

// The edit form repeats these sizes in its captions and in the proportions it draws, 96/512 for
// the logo and 360/640 for the menu, so a change here has to be made there too.
constexpr PreviewKind imageKind{"image.png", 512, 512, "Template.image.png"};
constexpr PreviewKind logoKind{"logo.png", 512, 96, "Template.logo.png"};
constexpr PreviewKind menuKind{"menu.png", 640, 360, "Template.menu.png"};

const ImVec4 titleColour(0.5f, 0.8f, 1.0f, 1.0f);
const ImVec4 faintColour(1.0f, 1.0f, 1.0f, 0.4f);

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("Could not open \"" + path.string() + "\".");
    std::ostringstream text;
    text << in.rdbuf();
    // Inserting from an empty file sets the fail bit of text, not of in. Testing in.bad()
    // therefore reports real read errors and lets an empty file come back as an empty string.
    if (in.bad())
        throw std::runtime_error("Could not read \"" + path.string() + "\".");
    return text.str();
}

// The error number is a parameter because errno may be changed by the next library call; the
// caller takes it right where the failure happened.
std::runtime_error SystemError(const std::string& what, const std::filesystem::path& path, int error)
{
    return std::runtime_error(what + " \"" + path.string() + "\": " + std::generic_category().message(error));
}

// Bytes to a file, replacing it only once they are all written. Each message names the file
// that failed: the temporary one while it is written, the final one when it replaces it.
void WriteFileReplacing(const std::filesystem::path& path, const void* data, std::size_t size)
{
    // The temporary file lies beside its target, "settings.json.tmp" next to "settings.json", so
    // the rename stays within one directory and does not have to cross to another file system.
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    {
        // The inner scope closes the stream before the rename below, so the file is complete under
        // its temporary name first.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            throw SystemError("Could not write the temporary file", temporary, errno);
        out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
        // Small writes may sit in the stream's buffer until it is closed, and the destructor
        // reports no failure. Flushing here brings an error such as a full disk into the test that
        // follows.
        out.flush();
        if (!out) {
            // Closing and removing the file can overwrite errno, so the cause of the failed write
            // is kept first.
            const int error = errno;
            out.close();
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw SystemError("Could not write the temporary file", temporary, error);
        }
    }
    std::error_code error;
    // Until the rename succeeds the old file stays under its name; when it fails, the temporary
    // file is removed and the old content remains.
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        throw std::runtime_error("Could not replace \"" + path.string() + "\" by \"" + temporary.string() +
                                 "\": " + error.message());
    }
}

// Longer records are not projects the tool wrote; reading them whole would only slow the start.
constexpr std::uintmax_t MaxSettingsBytes = 1024 * 1024;
// What the library list shows of a description; the edit form shows the rest.
constexpr std::size_t ListedDescriptionBytes = 1024;

// Folder names and parser messages come from downloaded data: no control character reaches
// the log, where a line break would forge a line.
std::string Printable(std::string text)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and count as
    // below 0x20. With it, UTF-8 text passes unchanged, while "a\nb" becomes "a?b".
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F')
            c = '?';
    return text;
}

ImTextureID TextureOf(const Glue::Slot& slot)
{
    return reinterpret_cast<ImTextureID>(slot.ImGuiTexture());
}

} // namespace

// The nested forms receive *this while this object is still being built, so their constructors
// must not use its lists or popups yet; LibraryForm's keeps the reference and touches nothing else
// of the parent.
ContentForm::ContentForm(Main& main, Glue::TexturePool& texturePool)
    : main(main), texturePool(texturePool), serializer(VorluneJson::JsonOptions::DONT_SORT_KEYS), editPopupForm(*this),
      uploadToWorkshopForm(*this), libraryForm(*this)
{
    // The three default slots are taken once and stay across reloads: they are not put into the
    // preview lists, so FreePreviews does not reach them.
    defaultImage = &texturePool.GetFree(imageKind.width, imageKind.height, false);
    Texture2DExtensions::LoadFromResource(defaultImage->Texture(), imageKind.resource);
    defaultLogo = &texturePool.GetFree(logoKind.width, logoKind.height, false);
    Texture2DExtensions::LoadFromResource(defaultLogo->Texture(), logoKind.resource);
    defaultMenu = &texturePool.GetFree(menuKind.width, menuKind.height, false);
    Texture2DExtensions::LoadFromResource(defaultMenu->Texture(), menuKind.resource);
}

// The popups are detached in the body because members are destroyed after it, so everything they
// may refer to here still exists.
ContentForm::~ContentForm()
{
    editPopupForm.Detach();
    uploadToWorkshopForm.Detach();
}

// Falls back to the default both for an index past the end and for a null entry, so the caller
// gets a slot to draw in either case. Code that must know whether the project has its own picture
// has to look at Images() instead.
Glue::Slot& ContentForm::ImageOf(std::size_t index) const
{
    return index < images.size() && images[index] ? *images[index] : *defaultImage;
}

Glue::Slot& ContentForm::LogoOf(std::size_t index) const
{
    return index < logos.size() && logos[index] ? *logos[index] : *defaultLogo;
}

Glue::Slot& ContentForm::MenuOf(std::size_t index) const
{
    return index < menus.size() && menus[index] ? *menus[index] : *defaultMenu;
}

void ContentForm::Draw()
{
    Processes::ReapFinished();
    // Reloading happens before the library is drawn because its rows hold references into
    // projects, which a reload in the middle of the loop would leave dangling.
    if (updateScheduled) {
        ReloadProjects();
        updateScheduled = false;
    }
    libraryForm.Draw();
    DrawCurrentPopup();
}

// The lists keep their pointers to the freed slots, so the caller has to clear them before
// anything is drawn; null entries have no slot to free.
void ContentForm::FreePreviews()
{
    for (std::vector<Glue::Slot*>* list : {&images, &logos, &menus})
        for (Glue::Slot* slot : *list)
            if (slot)
                slot->Free();
}

// Rebuilds all four lists from nothing. References into projects and indexes taken before the call
// no longer hold afterwards.
void ContentForm::ReloadProjects()
{
    FreePreviews();
    images.clear();
    logos.clear();
    menus.clear();
    projects.clear();

    std::error_code error;
    // With the error code instead of exceptions, a "UserContent" folder that does not exist yet
    // just gives no local projects.
    if (std::filesystem::is_directory(localUGCPath, error)) {
        std::vector<std::filesystem::path> folders;
        // A failed is_directory leaves its error for one entry, but increment sets the code anew.
        // So one unreadable entry is left out, and the loop ends early when stepping itself fails.
        for (std::filesystem::directory_iterator it(localUGCPath, error), end; !error && it != end; it.increment(error))
            if (it->is_directory(error))
                folders.push_back(it->path());
        LoadDirectories(folders, false);
    }
    PlatformAPI::UGC& ugc = main.Api().UGC();
    if (ugc.Supported()) {
        std::vector<std::filesystem::path> folders;
        for (const std::string& folder : ugc.GetSubscribedMods())
            folders.emplace_back(folder);
        LoadDirectories(folders, true);
    }
}

// Null means there is no such file, which is not an error. A slot that is returned belongs to the
// caller, who must free it or store it in a list; when loading throws, the slot is given back here
// before the exception goes on.
Glue::Slot* ContentForm::LoadPNG(const std::filesystem::path& imagePath, int w, int h, bool pixelArt)
{
    std::error_code error;
    if (!std::filesystem::exists(imagePath, error))
        return nullptr;
    Glue::Slot& slot = texturePool.GetFree(w, h, pixelArt);
    try {
        Texture2DExtensions::LoadFromFile(slot.Texture(), imagePath);
    } catch (...) {
        slot.Free();
        throw;
    }
    return &slot;
}

// Appends to the lists without clearing them, so ReloadProjects can call it once for each source.
// A folder without "settings.json" is passed over without a log line, and each folder has its own
// try block so that one bad project does not stop the rest.
void ContentForm::LoadDirectories(const std::vector<std::filesystem::path>& directories, bool readOnly)
{
    for (const std::filesystem::path& folder : directories) {
        const std::filesystem::path settings = folder / "settings.json";
        std::error_code error;
        if (!std::filesystem::exists(settings, error))
            continue;
        // Every preview of a project is taken before any is kept, so the lists stay parallel.
        std::array<Glue::Slot*, 3> slots{};
        try {
            // The size is checked before the file is read: 1048576 bytes are accepted, 1048577 are
            // refused without loading them.
            const std::uintmax_t size = std::filesystem::file_size(settings, error);
            if (error)
                throw SystemError("Could not read", settings, error.value());
            if (size > MaxSettingsBytes)
                throw std::runtime_error("\"" + settings.string() + "\" is " + std::to_string(size) +
                                         " bytes; a project's record may have at most " +
                                         std::to_string(MaxSettingsBytes) + ".");
            ProjectInfo project;
            try {
                project = serializer.Deserialize<ProjectInfo>(ReadText(settings));
            } catch (const std::exception& failure) {
                throw std::runtime_error("\"" + settings.string() + "\" does not parse: " + failure.what());
            }
            // The number comes from the file and need not match an enumerator. The names and the
            // edit form's radio buttons cover just 0 to 3.
            const auto visibility = static_cast<int>(project.visibility);
            if (visibility < 0 || visibility > 3)
                throw std::runtime_error("\"" + settings.string() + "\" has the visibility " +
                                         std::to_string(visibility) + "; it must be 0 to 3.");
            // Set after parsing, so these two come from where the folder was found and not from
            // anything the record says.
            project.directory = folder.string();
            project.readOnly = readOnly;
            slots[0] = LoadPNG(folder / imageKind.file, imageKind.width, imageKind.height, false);
            slots[1] = LoadPNG(folder / logoKind.file, logoKind.width, logoKind.height, false);
            slots[2] = LoadPNG(folder / menuKind.file, menuKind.width, menuKind.height, false);
            // Room is made in all four lists before the first push_back. Otherwise running out of
            // memory between two of them would leave the lists with different lengths, and the
            // handler below would free slots already listed.
            images.reserve(images.size() + 1);
            logos.reserve(logos.size() + 1);
            menus.reserve(menus.size() + 1);
            projects.reserve(projects.size() + 1);
            projects.push_back(std::move(project));
            images.push_back(slots[0]);
            logos.push_back(slots[1]);
            menus.push_back(slots[2]);
        } catch (const std::exception& failure) {
            // Gives back what was taken before the failure. If "logo.png" cannot be loaded,
            // slots[0] may hold the image and is freed, while the other two are still null.
            for (Glue::Slot* slot : slots)
                if (slot)
                    slot->Free();
            Log::WriteLine("Skipped the project folder \"{0}\": {1}", Printable(folder.string()), Printable(failure.what()));
        }
    }
}

// With the working directory "/games", "UserContent/MyMod" becomes "/games/UserContent/MyMod". An
// absolute folder replaces the working directory when joined, so it comes out unchanged.
std::filesystem::path ContentForm::FullPath(const ProjectInfo& project)
{
    return std::filesystem::current_path() / project.directory;
}

void ContentForm::WriteProject(const ProjectInfo& project)
{
    // The whole text is made before any file is touched, so a failure to serialize leaves the
    // folder as it was.
    const std::string text = serializer.Serialize(project);
    WriteFileReplacing(std::filesystem::path(project.directory) / "settings.json", text.data(), text.size());
}

// Makes the folder, copies the template files and writes the record. It does not add the project
// to the list: the caller schedules a reload, which finds it on disk. Problems are shown to the
// user rather than thrown.
void ContentForm::CreateNewProject(const std::string& newProjectDirectory)
{
    if (const auto problem = Validation::CheckProjectDirectoryName(newProjectDirectory)) {
        main.ShowError(*this, *problem, false);
        return;
    }
    const std::filesystem::path folder = std::filesystem::path(localUGCPath) / newProjectDirectory;
    try {
        // The name is one plain component, so the folder's parent is "UserContent" itself.
        const std::filesystem::path root = std::filesystem::weakly_canonical(std::filesystem::current_path() / localUGCPath);
        // Both paths are resolved through links, and parts that do not exist yet are kept as
        // written. For example, with "/games" as the working directory, the name ".." would
        // resolve to "/games", whose parent is "/" and not "/games/UserContent", so it is refused.
        const std::filesystem::path resolved = std::filesystem::weakly_canonical(std::filesystem::current_path() / folder);
        if (resolved.parent_path() != root) {
            main.ShowError(*this, "The project directory must lie inside " + std::string(localUGCPath) + ".", false);
            return;
        }
        // An existing folder is refused before anything is written, since the template files would
        // replace files of the same name in it.
        if (std::filesystem::exists(folder)) {
            main.ShowError(*this, "Project directory already exists.", false);
            return;
        }
        std::filesystem::create_directories(folder);
        ProjectInfo project;
        project.directory = folder.string();
        project.title = "My New Project";
        project.description = "My New Project's description";
        // Must equal the length of "Template.": cutting nine characters from "Template.image.png"
        // leaves "image.png" for GetResourcePath.
        constexpr std::size_t templatePrefix = 9; // "Template."
        for (const std::string_view name : ResourceLoader::FindResourceFiles("Template.")) {
            const std::filesystem::path relative = ResourceLoader::GetResourcePath(name.substr(templatePrefix));
            const std::filesystem::path target = folder / relative;
            // Opening a file for writing does not create its folder, so a template file in a
            // subfolder needs this first.
            std::filesystem::create_directories(target.parent_path());
            const auto bytes = ResourceLoader::ReadResource(name);
            if (!bytes)
                throw std::runtime_error("The built-in file \"" + std::string(name) + "\" is missing.");
            WriteFileReplacing(target, bytes->data(), bytes->size());
        }
        // The record is written after the template files, so an edit to the built-in title or
        // description above is what ends up in "settings.json" even if the template holds a file
        // of that name.
        WriteProject(project);
    } catch (const std::filesystem::filesystem_error& failure) {
        // This handler has to stand first, because filesystem_error is also a std::exception; it
        // shows the system's message with the path concerned.
        main.ShowError(*this, failure.code().message() + ": \"" + failure.path1().string() + "\"", false);
    } catch (const std::exception& failure) {
        main.ShowError(*this, failure.what(), false);
    }
}

// The game is looked up in the working directory and gets the project's full path. popupOwner is
// the form whose button was pressed, so an error is shown by that form.
void ContentForm::Play(PopupContext& popupOwner, const ProjectInfo& project)
{
    try {
        const std::filesystem::path game = std::filesystem::current_path() / "Vorlune";
        Processes::StartDetached(game, {"-runmod", FullPath(project).string()});
    } catch (const std::exception& failure) {
        main.ShowError(popupOwner, failure.what(), false);
    }
}

void ContentForm::BrowseFiles(PopupContext& popupOwner, const ProjectInfo& project)
{
    try {
        const std::filesystem::path folder = FullPath(project);
        if (!std::filesystem::is_directory(folder)) {
            main.ShowError(popupOwner, "The folder \"" + folder.string() + "\" does not exist.", false);
            return;
        }
        // An empty path stands for "not found"; it is caught here so the user reads what to
        // install instead of a failed start.
        const std::filesystem::path opener = Processes::FindOnPath("xdg-open");
        if (opener.empty()) {
            main.ShowError(popupOwner, "Cannot open the folder: xdg-open was not found (install xdg-utils).", false);
            return;
        }
        Processes::StartDetached(opener, {folder.string()});
    } catch (const std::exception& failure) {
        main.ShowError(popupOwner, failure.what(), false);
    }
}

const char* ContentForm::VisibilityName(PlatformAPI::ItemVisibility visibility)
{
    switch (visibility) {
    case PlatformAPI::ItemVisibility::Public:
        return "Public";
    case PlatformAPI::ItemVisibility::FriendsOnly:
        return "Friends Only";
    case PlatformAPI::ItemVisibility::Private:
        return "Private";
    case PlatformAPI::ItemVisibility::Unlisted:
        return "Unlisted";
    }
    // Reached when the value matches no enumerator, which a cast from an integer allows.
    return "Invalid";
}

std::string ContentForm::VisibilityToString(PlatformAPI::ItemVisibility visibility)
{
    return VisibilityName(visibility);
}

ContentForm::LibraryForm::LibraryForm(ContentForm& parent) : parent(parent)
{
    // The name takes 10 of the 64 bytes, its terminator included.
    std::strcpy(newProjectDirectory.data(), "MyProject");
    // A cut description is at most 1024 bytes plus 3 for the ellipsis in UTF-8, so the reserved
    // 1032 spare an allocation in each frame.
    listedDescription.reserve(ListedDescriptionBytes + 8);
}

// The returned view points into description or into buffer, so it holds until either is changed;
// the next row reuses the buffer.
std::string_view ContentForm::ListedDescription(const std::string& description, std::string& buffer)
{
    if (description.size() <= ListedDescriptionBytes)
        return description;
    std::size_t length = ListedDescriptionBytes;
    // Bytes of the form 10xxxxxx continue a UTF-8 character. The cut moves back until the first
    // byte left out starts one: for a three-byte character at 1022 to 1024 it goes from 1024 to
    // 1022, and the character is dropped whole.
    while (length > 0 && (static_cast<unsigned char>(description[length]) & 0xC0) == 0x80)
        --length;
    buffer.assign(description, 0, length);
    buffer += "\u2026";
    return buffer;
}

void ContentForm::LibraryForm::Draw()
{
    ImGui::PushID(131072);
    const float clientWidth = static_cast<float>(parent.main.Window().ClientBounds().Width);
    // 270 is the width of the two outer columns, 110 and 160. A window 1280 wide leaves 1010 for
    // the middle one; at 400 it would be 130 and is raised to 200.
    const float middleWidth = std::max(clientWidth - 270.0f, 200.0f);
    const std::size_t count = parent.projects.size();
    for (std::size_t i = 0; i < count && i < parent.projects.size(); ++i) {
        const ProjectInfo& project = parent.projects[i];
        ImGui::BeginGroup();
        // Every row has buttons with the same labels, and Dear ImGui tells widgets apart by their
        // ID, so the row number has to be part of it.
        ImGui::PushID(static_cast<int>(i));
        ImGui::Columns(3, "", false);
        ImGui::SetColumnWidth(0, 110.0f);
        ImGui::SetColumnWidth(1, middleWidth);
        ImGui::SetColumnWidth(2, 160.0f);

        ImGui::Image(TextureOf(parent.ImageOf(i)), ImVec2(96.0f, 96.0f));
        // An upload needs the picture: the author learns it is missing before trying.
        if (i < parent.images.size() && !parent.images[i])
            ImGui::TextColored(faintColour, "no preview image");
        ImGui::NextColumn();

        ImGui::PushStyleColor(ImGuiCol_Text, titleColour);
        ImGui::TextUnformatted(project.title.c_str());
        if (project.readOnly) {
            ImGui::SameLine(0.0f, 0.0f);
            ImGui::TextUnformatted(" (READ ONLY)");
        }
        ImGui::PopStyleColor();
        ImGui::PushTextWrapPos(0.0f);
        const std::string_view description = ListedDescription(project.description, listedDescription);
        // Both ends are passed because a view carries its length rather than relying on a
        // terminator. Unformatted output also draws a percent sign in a project's text as it is.
        ImGui::TextUnformatted(description.data(), description.data() + description.size());
        ImGui::PopTextWrapPos();
        ImGui::TextUnformatted("Visibility: ");
        ImGui::SameLine();
        ImGui::TextUnformatted(VisibilityName(project.visibility));
        ImGui::PushStyleColor(ImGuiCol_Text, faintColour);
        ImGui::TextUnformatted("Tags: ");
        const float windowLeft = ImGui::GetWindowPos().x;
        for (std::size_t t = 0; t < project.tags.size(); ++t) {
            const float width = ImGui::CalcTextSize(project.tags[t].c_str()).x;
            // The right edge of the previous item, measured from the middle column: the item's
            // position is on the screen, so the window's left and the first column's 110 are taken
            // off. With middleWidth 1010 and an edge at 900, a tag 80 wide gives 996 and stays on
            // the line, while one 100 wide gives 1016 and starts a new one.
            const float right = t == 0 ? 0.0f : ImGui::GetItemRectMax().x - windowLeft - 110.0f;
            if (right + width + 16.0f < middleWidth)
                ImGui::SameLine();
            ImGui::TextUnformatted(project.tags[t].c_str());
        }
        ImGui::TextUnformatted("Location: ");
        ImGui::SameLine();
        ImGui::TextUnformatted(project.directory.c_str());
        ImGui::PopStyleColor();
        ImGui::NextColumn();

        if (ImGui::Button("Play"))
            parent.Play(parent, project);
        if (ImGui::Button("Browse local files"))
            parent.BrowseFiles(parent, project);
        // Read-only projects get neither button, as both lead to forms that work on the author's
        // own record. The row number is passed on as the index into the project list.
        if (!project.readOnly) {
            if (ImGui::Button("Edit info"))
                parent.editPopupForm.Open(parent, static_cast<int>(i));
            if (ImGui::Button("Upload to Workshop"))
                parent.uploadToWorkshopForm.Open(parent, static_cast<int>(i));
        }
        // Ends the three-column layout, so the separator spans the whole width and the next row
        // starts its own columns.
        ImGui::Columns(1, nullptr, true);
        ImGui::NewLine();
        ImGui::Separator();
        ImGui::PopID();
        ImGui::EndGroup();
    }

    ImGui::BeginGroup();
    ImGui::NewLine();
    if (parent.projects.empty()) {
        ImGui::TextUnformatted("No projects found on this computer.");
        ImGui::Separator();
        ImGui::NewLine();
    }
    ImGui::TextUnformatted("New project's directory:");
    ImGui::SameLine();
    // With this flag the call returns true when Enter is pressed, not at each keystroke, so Enter
    // and the button lead to the same step.
    const bool entered = ImGui::InputText("##project_dir", newProjectDirectory.data(), newProjectDirectory.size(),
                                          ImGuiInputTextFlags_EnterReturnsTrue);
    ImGui::SameLine();
    if (ImGui::Button("New project") || entered) {
        parent.CreateNewProject(newProjectDirectory.data());
        // Set whether or not the project could be created; after a refusal the reload simply reads
        // the folders again.
        parent.updateScheduled = true;
    }
    ImGui::Separator();
    ImGui::NewLine();
    if (ImGui::Button("Refresh"))
        parent.updateScheduled = true;
    ImGui::EndGroup();
    ImGui::PopID();
}

} // namespace Oskvell::Content
