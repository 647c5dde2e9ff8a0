#include "engine/mods/ModSelector.h"

#include "engine/input/GameInput.h"
#include "engine/input/KeyCombinationManager.h"
#include "Platform.h"
#include "Texture2D.h"

#include <algorithm>
#include <array>
#include <fstream>

namespace Zividuz::Engine {

namespace {
using K = GameKeyCode;
constexpr InputType KBM = InputType::KEYBOARD_AND_MOUSE;
constexpr InputType PAD = InputType::GAMEPAD;
constexpr KeyPollMode PRESSED = KeyPollMode::IS_PRESSED;

uint32_t BigEndian(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}
} // namespace

class ModSelector::Controls final : public ControlsLayout {
public:
    explicit Controls(KeyCombinationManager& manager)
        : ControlsLayout(manager),
          up1(AddAction("up1", {Fixed(KBM, K::Up, PRESSED), Fixed(PAD, K::DPadUp, PRESSED)})),
          down1(AddAction("down1", {Fixed(KBM, K::Down, PRESSED), Fixed(PAD, K::DPadDown, PRESSED)})),
          select1(AddAction("select1", {Fixed(KBM, K::Enter, PRESSED), Fixed(PAD, GameInput::platformGamepadExecute, PRESSED)})),
          up2(AddAction("up2", {Fixed(PAD, K::LeftThumbstickUp, PRESSED)})),
          down2(AddAction("down2", {Fixed(PAD, K::LeftThumbstickDown, PRESSED)})),
          select2(AddAction("select2", {Fixed(KBM, K::Space, PRESSED)}))
    {
        BuildCombinations();
    }

    KeyCombinationEntryVariants& up1;
    KeyCombinationEntryVariants& down1;
    KeyCombinationEntryVariants& select1;
    KeyCombinationEntryVariants& up2;
    KeyCombinationEntryVariants& down2;
    KeyCombinationEntryVariants& select2;
};

void ModSelector::GetModPaths(PlatformAPI::Platform& platform, std::vector<ModPath>& paths,
                              const std::filesystem::path& programDirectory)
{
    paths.clear();
    std::error_code error;
    if (std::filesystem::is_directory(programDirectory / addOnFolder, error))
        paths.push_back({(programDirectory / addOnFolder).generic_string(), true});
    if (platform.UGC().Supported())
        for (const std::string& folder : platform.UGC().GetSubscribedMods())
            paths.push_back({folder, false});
    const std::filesystem::path userContent = programDirectory / userContentFolder;
    if (std::filesystem::is_directory(userContent, error)) {
        for (auto it = std::filesystem::directory_iterator(userContent, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            std::error_code kind;
            if (it->is_directory(kind))
                paths.push_back({it->path().generic_string(), false});
        }
    }
}

std::unique_ptr<Framework::Texture2D> ModSelector::ReadLogo(Framework::GraphicsDevice* device,
                                                            const std::filesystem::path& directory, std::string* problem)
{
    const std::filesystem::path file = directory / "logo.png";
    auto fail = [&](const std::string& why) -> std::unique_ptr<Framework::Texture2D> {
        if (problem)
            *problem = file.generic_string() + ": " + why;
        return nullptr;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return fail("can't be opened");
    // Signature, the header chunk's length and type, then its width and height.
    std::array<unsigned char, 24> header{};
    if (!in.read(reinterpret_cast<char*>(header.data()), header.size()))
        return fail("is not a PNG picture");
    static constexpr std::array<unsigned char, 8> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature.begin(), signature.end(), header.begin()) || header[12] != 'I' || header[13] != 'H' ||
        header[14] != 'D' || header[15] != 'R')
        return fail("is not a PNG picture");
    const uint32_t width = BigEndian(&header[16]);
    const uint32_t height = BigEndian(&header[20]);
    if (width == 0 || height == 0 || width > maxLogoSide || height > maxLogoSide)
        return fail("declares " + std::to_string(width) + "x" + std::to_string(height) + " pixels; at most " +
                    std::to_string(maxLogoSide) + " on each side are read");
    if (!device)
        return fail("can't be shown without a graphics device");
    in.seekg(0);
    try {
        return Framework::Texture2D::FromStream(*device, in, true);
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
}

ModSelector::ModSelector(Host h, const std::vector<ModPath>& paths)
    : host(std::move(h)), buttonDelay(host.clock)
{
    if (host.keyCombinations)
        controls = std::make_unique<Controls>(*host.keyCombinations);
    AddMod(ModConfig::BaseGame());
    LoadModData(paths);
    buttonDelay.Restart();
}

ModSelector::~ModSelector()
{
    Dispose();
}

void ModSelector::AddMod(const ModConfig& mod)
{
    std::unique_ptr<Framework::Texture2D> logo;
    if (mod.isLoaded)
        logo = ReadLogo(host.device, mod.directory);
    mods.push_back(mod);
    logos.push_back(std::move(logo));
}

void ModSelector::LoadModData(const std::vector<ModPath>& paths)
{
    for (const ModPath& path : paths) {
        try {
            AddMod(ModConfig::LoadModData(path));
        } catch (const std::exception&) {
            // A folder whose settings don't read is not offered.
        }
    }
}

void ModSelector::Update()
{
    // Once chosen, the registry the controls point into may be gone.
    if (selected || !controls)
        return;
    if (host.input)
        host.input->UpdateInPhysicsFrame(Framework::GamePadDeadZone::Circular, true);
    host.keyCombinations->Update();
    controls->Scheme().Poll();

    const bool up = controls->up1.IsTriggered() || controls->up2.IsTriggered();
    const bool down = controls->down1.IsTriggered() || controls->down2.IsTriggered();
    const bool select = controls->select1.IsTriggered() || controls->select2.IsTriggered();
    if (buttonDelay.ElapsedMilliseconds() <= buttonDelayMilliseconds)
        return;
    if (up || down || select)
        buttonDelay.Restart();
    if (up) {
        selectedIndex = std::max(selectedIndex - 1, 0);
        targetOffset = static_cast<float>(selectedIndex);
    }
    if (down) {
        selectedIndex = std::min(selectedIndex + 1, TotalMods() - 1);
        targetOffset = static_cast<float>(selectedIndex);
    }
    if (select) {
        selected = mods[static_cast<size_t>(selectedIndex)];
        std::unique_ptr<Framework::Texture2D>& logo = logos[static_cast<size_t>(selectedIndex)];
        if (logo) {
            if (host.replaceSplashScreen)
                host.replaceSplashScreen(std::move(logo));
            logo.reset();
            host.keyCombinations->Clear();
        }
    }
}

void ModSelector::DisposeManaged()
{
    logos.clear();
    controls.reset();
}

} // namespace Zividuz::Engine
