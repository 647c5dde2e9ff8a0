/*
 * Lets the player pick the base game or a mod from a vertical list of logos and keeps the choice
 * in `selected`. GetModPaths collects folders, and the constructor turns such a list into the
 * parallel vectors mods and logos. Update moves selectedIndex and targetOffset, while Draw eases
 * offset towards that target. Once `selected` is set, Update does nothing more and Draw only
 * clears to black. Logos come from mod folders, so ReadPicture checks the path and the PNG header
 * before anything is decoded.
 */
#include "engine/mods/ModSelector.h"

#include "engine/services/IEngine.h"
#include "ContentManager.h"
#include "engine/display/IScreen.h"
#include "engine/services/ILoadingScreen.h"
#include "engine/input/GameInput.h"
#include "engine/localization/Localization.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/ui/UILocalization.h"
#include "graphics/BatchManagerDrawing.h"
#include "graphics/GlyphedString.h"
#include "engine/input/GlyphedStringTranslationContext.h"
#include "graphics/ISpriteBatch.h"
#include "BlendState.h"
#include "GraphicsDevice.h"
#include "RasterizerState.h"
#include "SamplerState.h"
#include "SpriteFont.h"
#include "engine/input/combinations/KeyCombinationManager.h"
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

// Each byte is widened before the shift, since a byte of 0x80 or more shifted by 24 would not fit
// a signed int. The bytes 00 00 02 58 give 2 * 256 + 88 = 600.
uint32_t BigEndian(const unsigned char* bytes)
{
    return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | uint32_t{bytes[3]};
}
} // namespace

// Two sets of actions serve the same three commands: arrows, Enter, the d-pad and the platform's
// execute button in the first, the left stick and Space in the second. Update joins each pair with
// "or"; DrawPrompt names only the first set.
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
        // Runs in the body, after the member initializers have added all six actions.
        BuildCombinations();
    }

    KeyCombinationEntryVariants& up1;
    KeyCombinationEntryVariants& down1;
    KeyCombinationEntryVariants& select1;
    KeyCombinationEntryVariants& up2;
    KeyCombinationEntryVariants& down2;
    KeyCombinationEntryVariants& select2;
};

// Replaces whatever `paths` held. A folder that is missing or can't be read adds nothing and
// raises no error, and with the default empty programDirectory the folders are looked for under
// the current directory. Only the add-on's entry carries true.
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
        // A failed step ends the walk but keeps the folders found so far. The order of the entries
        // is the file system's own, so nothing may rely on it.
        for (auto it = std::filesystem::directory_iterator(userContent, error);
             !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
            // Kept apart from `error`, so that one entry whose kind can't be read is passed over
            // without ending the loop.
            std::error_code kind;
            if (it->is_directory(kind))
                paths.push_back({it->path().generic_string(), false});
        }
    }
}

std::unique_ptr<Framework::Texture2D> ModSelector::ReadLogo(Framework::GraphicsDevice* device,
                                                            const std::filesystem::path& directory, std::string* problem)
{
    return ReadPicture(device, directory, "logo.png", problem);
}

// The checks run from cheap to costly: path, opening, header, size, and only then the decoder.
// Every failure returns null and, when `problem` is given, leaves the reason there; a decoder
// exception is turned into a reason too.
std::unique_ptr<Framework::Texture2D> ModSelector::ReadPicture(Framework::GraphicsDevice* device,
                                                               const std::filesystem::path& directory,
                                                               std::string_view fileName, std::string* problem)
{
    const std::filesystem::path file = directory / fileName;
    auto fail = [&](const std::string& why) -> std::unique_ptr<Framework::Texture2D> {
        if (problem)
            *problem = file.generic_string() + ": " + why;
        return nullptr;
    };
    std::string outside;
    if (!ModConfig::FileInMod(directory, fileName, &outside)) {
        if (problem)
            *problem = outside;
        return nullptr;
    }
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
    // The header is 8 signature bytes, 4 of length and 4 of type, which puts the width at byte 16
    // and the height at byte 20.
    const uint32_t width = BigEndian(&header[16]);
    const uint32_t height = BigEndian(&header[20]);
    // Tested before decoding, so a small file that declares a huge picture never reaches the
    // decoder. A side of 4096 passes, 4097 fails.
    if (width == 0 || height == 0 || width > maxLogoSide || height > maxLogoSide)
        return fail("declares " + std::to_string(width) + "x" + std::to_string(height) + " pixels; at most " +
                    std::to_string(maxLogoSide) + " on each side are read");
    if (!device)
        return fail("can't be shown without a graphics device");
    // The header read has consumed 24 bytes, and the decoder needs the signature again.
    in.seekg(0);
    try {
        return Framework::Texture2D::FromStream(*device, in, true);
    } catch (const std::exception& failure) {
        return fail(failure.what());
    }
}

// buttonDelay takes its clock from the member `host`, not from the moved-from `h`, so host must
// stay declared before it. Host must also be in place before AddMod, which reads logos with its
// device.
ModSelector::ModSelector(Host h, const std::vector<ModPath>& paths)
    : host(std::move(h)), buttonDelay(host.clock)
{
    if (host.engine && host.engine->Device()) {
        // Both textures are held as plain pointers into the engine's content and are not released
        // here. Without a device they stay null, and Draw copes with that.
        realSplash = &host.engine->Content().Load<Framework::Texture2D>(ILoadingScreen::splashScreenPath);
        dlcRibbon = &host.engine->Content().Load<Framework::Texture2D>("Textures/Menu/DLCRibbon");
    }
    if (host.keyCombinations)
        controls = std::make_unique<Controls>(*host.keyCombinations);
    if (host.engine) {
        prompt = std::make_unique<GlyphedString>(*host.engine, 16);
        promptContext = std::make_unique<GlyphedStringTranslationContext>(*prompt);
    }
    // Added first, so the list is never empty and index 0 is valid even when no folder loads.
    AddMod(ModConfig::BaseGame());
    LoadModData(paths);
    // Starts the delay afresh, so presses in the first 250 ms after loading are ignored.
    buttonDelay.Restart();
}

ModSelector::~ModSelector()
{
    // Done here while this class's overrides still apply; from the base destructor the virtual
    // calls would no longer reach them. A repeated Dispose has no effect.
    Dispose();
}

// mods and logos must grow together, because an index into one is used for the other. A mod
// without a readable logo therefore gets a null entry, for which Draw shows the splash picture,
// and it stays on offer.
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

// Moves first and selects after, so a move and a select in the same step choose the newly reached
// entry. The key registry needs no null check here, as controls exist only when it was given.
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
    // Tested after polling, so the key states stay current during the delay while their results
    // are dropped. At most one step is taken per 250 ms.
    if (buttonDelay.ElapsedMilliseconds() <= buttonDelayMilliseconds)
        return;
    if (up || down || select)
        buttonDelay.Restart();
    if (up) {
        selectedIndex = std::max(selectedIndex - 1, 0);
        targetOffset = static_cast<float>(selectedIndex);
    }
    if (down) {
        // The list stops at its ends and does not wrap: with 3 entries, down at index 2 gives
        // min(3, 2) = 2.
        selectedIndex = std::min(selectedIndex + 1, TotalMods() - 1);
        targetOffset = static_cast<float>(selectedIndex);
    }
    if (select) {
        selected = mods[static_cast<size_t>(selectedIndex)];
        std::unique_ptr<Framework::Texture2D>& logo = logos[static_cast<size_t>(selectedIndex)];
        if (logo) {
            // The hook takes over the logo's ownership; without one the reset below frees it. Draw
            // no longer reads the list once something is selected.
            if (host.replaceSplashScreen)
                host.replaceSplashScreen(std::move(logo));
            logo.reset();
            host.keyCombinations->Clear();
        }
    }
}

// Advances the scroll, the fade and the ribbon's pulse by the frame's elapsed time, so it belongs
// once in each frame. Without an engine it returns early and all three stand still.
void ModSelector::Draw(const Framework::GameTime& gameTime)
{
    IEngine* engine = host.engine;
    Framework::GraphicsDevice* device = engine ? engine->Device() : nullptr;
    if (selected) {
        if (device) {
            device->SetRenderTarget(nullptr);
            device->Clear(Framework::Color::Black());
        }
        return;
    }
    if (!engine)
        return;
    if (host.input)
        host.input->UpdateInFrame(false);
    IScreen* screen = engine->Screen();
    if (screen) {
        screen->Begin();
        screen->ClearToBlack();
        if (IFadeOutEffect* effect = engine->Fade())
            screen->SchedulePostprocessingEffect(*effect);
        if (PostprocessingEffect* lut = engine->Lut())
            screen->SchedulePostprocessingEffect(*lut);
    }
    const float elapsed = static_cast<float>(gameTime.ElapsedGameTime.TotalSeconds());
    time += gameTime.ElapsedGameTime.TotalSeconds();
    // Moves at 4 rows a second and stops exactly on the target, so one step down the list takes a
    // quarter of a second. The min and max keep a long frame from overshooting.
    offset = offset < targetOffset ? std::min(offset + scrollSpeed * elapsed, targetOffset)
                                   : std::max(offset - scrollSpeed * elapsed, targetOffset);
    fade = std::min(fade + fadeSpeed * elapsed, 1.0f);

    const int width = engine->PixelWidth();
    const int height = engine->PixelHeight();
    const Framework::Vector2 centre(std::floor(static_cast<float>(width) / 2), std::floor(static_cast<float>(height) / 2));
    if (host.spriteBatch) {
        Graphics::ISpriteBatch& batch = *host.spriteBatch;
        batch.Begin(Framework::BlendState::AlphaBlend(), Framework::SamplerState::LinearClamp(), nullptr,
                    Framework::RasterizerState::CullCounterClockwise(), nullptr, nullptr);
        // Rows out of focus start black and brighten over 2 seconds, until fade is 1 and each
        // channel is 76.
        const Framework::Color grey(static_cast<uint8_t>(255 * fade * 0.3f), static_cast<uint8_t>(255 * fade * 0.3f),
                                    static_cast<uint8_t>(255 * fade * 0.3f), 255);
        // Position of the first row's top edge, counted in rows, from which the rows wholly above
        // the screen are skipped. With a centre of 540 and an offset of 10 it is (540 - 960 - 48)
        // / 96 = -4.875, so drawing starts at row 4, whose 96-pixel cell still reaches down to 12.
        const double first = (static_cast<double>(centre.Y) - static_cast<double>(offset) * cellSpacing - cellSpacing / 2.0) /
                             cellSpacing;
        const int j0 = std::max(0, -static_cast<int>(std::trunc(first)));
        for (int j = j0; j < TotalMods(); ++j) {
            const Framework::Vector2 at(centre.X, centre.Y + static_cast<float>(j * cellSpacing) - offset * cellSpacing);
            const Framework::Texture2D* picture = logos[static_cast<size_t>(j)] ? logos[static_cast<size_t>(j)].get() : realSplash;
            if (!picture)
                break;
            // Zero for the row in focus, one for rows a full step or more away. At offset 1.25,
            // row 1 gets 0.25, row 2 gets 0.75 and row 3 gets 1.
            const float away = std::clamp(std::abs(offset - static_cast<float>(j)), 0.0f, 1.0f);
            const int left = static_cast<int>(at.X) - picture->Width() / 2;
            const int top = static_cast<int>(at.Y) - picture->Height() / 2;
            batch.Draw(*picture, {left, top, picture->Width(), picture->Height()},
                       Framework::Color::Lerp(Framework::Color::White(), grey, away));
            if (mods[static_cast<size_t>(j)].isDLC && dlcRibbon) {
                // Halving and adding 0.5 turns the range -1 to 1 into 0 to 1, as Lerp needs.
                const float pulse = EngineMath::QuickSin(10.0 * time) * 0.5f + 0.5f;
                const Framework::Color gold = Framework::Color::Lerp(Framework::Color::White(), Framework::Color(255, 215, 0), pulse);
                batch.Draw(*dlcRibbon,
                           {left + picture->Width() - dlcRibbon->Width(), top + (picture->Height() - dlcRibbon->Height()) / 2,
                            dlcRibbon->Width(), dlcRibbon->Height()},
                           Framework::Color::Lerp(gold, gold * 0.3f, away));
            }
            if (top > height)
                break;
        }
        // Follows selectedIndex and not the gliding offset, so the title changes at once while the
        // logos are still moving.
        const ModConfig& shown = mods[static_cast<size_t>(selectedIndex)];
        ILocalization* localization = engine->Locale();
        const Framework::SpriteFont* font = localization ? localization->DefaultFont() : nullptr;
        if (font) {
            static const LocToken baseGame = LocToken::Create("ugc_base_game");
                const std::string_view title = shown.isLoaded ? std::string_view(shown.title) : engine->Text(baseGame);
            const Framework::Vector2 titleSize = font->MeasureString(title);
            batch.DrawString(*font, title, VorluneVector2Extensions::ReturnFloor(centre + Framework::Vector2(-titleSize.X / 2, 48 - titleSize.Y / 2)),
                             Framework::Color::White(), 0);
        }
        // Ended before DrawPrompt, which draws through the batch manager with a layer of its own.
        batch.End();
        if (font)
            DrawPrompt(centre, *font);
    }
    if (screen) {
        screen->RenderPreUIPostprocessing();
        screen->RenderPostprocessing();
        screen->End();
    }
}

// The prompt with the glyphs of the chooser's own keys, on the interface layer over the logos.
void ModSelector::DrawPrompt(Framework::Vector2 centre, const Framework::SpriteFont& font)
{
    Graphics::BatchManager* batches = host.engine->Batches();
    Localization* localization = host.engine->Localization();
    if (!prompt || !controls || !batches || !localization)
        return;
    static const LocToken text = LocToken::Create("ugc_navigate_and_select");
    promptContext->isGamepad = host.input && host.input->IsInputType(InputType::GAMEPAD);
    promptContext->font = &font;
    // Filled again in each draw, so a switch between keyboard and gamepad shows at once. The
    // translation is fed before Measurement is read below, since the centring depends on the
    // finished text.
    promptContext->Clear().AddParameter(controls->up1).AddParameter(controls->down1).AddParameter(controls->select1);
    localization->FeedTranslationToContext(text, *promptContext);

    const Framework::Rectangle pixels(0, 0, host.engine->PixelWidth(), host.engine->PixelHeight());
    batches->CleanUp();
    batches->UpdateRenderData(pixels.Location(), 1.0f, host.engine->Time(), Framework::TimeSpan());
    batches->SetViewport(pixels);
    batches->UpdateRenderTargetMatrix();
    batches->BeginLayer(promptLayer);
    batches->BeginFastSpritePixel();
    batches->BeginText();
    const Framework::Vector2 size = prompt->Measurement();
    Graphics::BatchManagerDrawing drawing(*batches);
    prompt->Draw(drawing, VorluneVector2Extensions::ReturnFloor(centre - Framework::Vector2(size.X / 2, 48 + size.Y / 2)),
                 Framework::Color::White());
    // Closed in the reverse of the order in which they were opened.
    batches->EndText();
    batches->EndFastSpritePixel();
    batches->EndLayer();
    batches->ValidateFrameEnd();
}

// Afterwards Update returns at its controls check and Draw skips the rows for want of a sprite
// batch, so the emptied logos are not indexed.
void ModSelector::DisposeManaged()
{
    prompt.reset();
    promptContext.reset();
    host.spriteBatch.reset();
    logos.clear();
    controls.reset();
}

} // namespace Zividuz::Engine
