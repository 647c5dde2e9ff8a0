#pragma once
// The mod chooser shown over the loading screen: the base game first, then every mod whose
// settings read; up and down move, select chooses.
#include "engine/services/IModSelector.h"
#include "engine/input/layouts/ControlsLayout.h"
#include "engine/mods/ModConfig.h"
#include "engine/objects/DisposableResource.h"
#include "engine/threads/Stopwatch.h"

#include "Vector2.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Framework {
class GraphicsDevice;
class SpriteFont;
class Texture2D;
} // namespace Framework

namespace PlatformAPI {
class Platform;
} // namespace PlatformAPI

namespace Zividuz::Graphics {
class ISpriteBatch;
} // namespace Zividuz::Graphics

namespace Zividuz::Engine {

class GlyphedString;
class GlyphedStringTranslationContext;

class IEngine;
class GameInput;
class KeyCombinationManager;

class ModSelector : public DisposableResource, public IModSelector {
public:
    static constexpr double buttonDelayMilliseconds = 250;
    static constexpr const char* addOnFolder = "DLC/QZEL";
    static constexpr const char* userContentFolder = "UserContent";
    // A logo is decoded only up to this size on each side (its header is read first).
    static constexpr int maxLogoSide = 4096;

    // The maker's add-on, then the subscribed items (when the workshop is supported), then each
    // sub-folder of "UserContent"; the folders are looked for under `programDirectory`.
    static void GetModPaths(PlatformAPI::Platform& platform, std::vector<ModPath>& paths,
                            const std::filesystem::path& programDirectory = {});

    // "logo.png" in the mod's folder; null when it is missing, unreadable, or declares a size
    // above maxLogoSide (a message says why in `problem`).
    static std::unique_ptr<Framework::Texture2D> ReadLogo(Framework::GraphicsDevice* device,
                                                          const std::filesystem::path& directory,
                                                          std::string* problem = nullptr);
    // The same header check for another picture of the mod's folder ("menu.png").
    static std::unique_ptr<Framework::Texture2D> ReadPicture(Framework::GraphicsDevice* device,
                                                             const std::filesystem::path& directory,
                                                             std::string_view fileName, std::string* problem = nullptr);

    struct Host {
        GameInput* input = nullptr;
        KeyCombinationManager* keyCombinations = nullptr;
        Framework::GraphicsDevice* device = nullptr;
        // The chosen mod's logo, for the loading screen to show and dispose.
        std::function<void(std::unique_ptr<Framework::Texture2D>)> replaceSplashScreen;
        Stopwatch::TimeSource clock;
        // What drawing needs (screen, effects, content, texts); none: the chooser draws nothing.
        IEngine* engine = nullptr;
        std::unique_ptr<Graphics::ISpriteBatch> spriteBatch;
    };
    static constexpr int cellSpacing = 96;
    // The interface layer the prompt is drawn on (the batch layer UI_1).
    static constexpr int promptLayer = 13;
    static constexpr float scrollSpeed = 4.0f;
    static constexpr float fadeSpeed = 0.5f;

    ModSelector(Host host, const std::vector<ModPath>& paths);
    ~ModSelector() override;

    const std::optional<ModConfig>& Selected() const { return selected; }
    void SetSelected(std::optional<ModConfig> value) { selected = std::move(value); }
    int TotalMods() const { return static_cast<int>(mods.size()); }
    int SelectedIndex() const { return selectedIndex; }
    const std::vector<ModConfig>& Mods() const { return mods; }
    const Framework::Texture2D* Logo(int index) const { return logos[static_cast<size_t>(index)].get(); }
    float TargetOffset() const { return targetOffset; }

    void AddMod(const ModConfig& mod);
    void LoadModData(const std::vector<ModPath>& paths);

    void Update() override;
    void Draw(const Framework::GameTime& gameTime) override;
    float Offset() const { return offset; }
    // The prompt line as last drawn (null without an engine).
    const GlyphedString* Prompt() const { return prompt.get(); }
    float Fade() const { return fade; }

protected:
    void DisposeManaged() override;
    void DisposeUnmanaged() override {}

private:
    class Controls;
    void DrawPrompt(Framework::Vector2 centre, const Framework::SpriteFont& font);

    Host host;
    std::unique_ptr<GlyphedString> prompt;
    std::unique_ptr<GlyphedStringTranslationContext> promptContext;
    std::optional<ModConfig> selected;
    std::vector<ModConfig> mods;
    std::vector<std::unique_ptr<Framework::Texture2D>> logos;
    std::unique_ptr<Controls> controls;
    Stopwatch buttonDelay;
    const Framework::Texture2D* realSplash = nullptr;
    const Framework::Texture2D* dlcRibbon = nullptr;
    float fade = 0;
    double time = 0;
    float offset = 0;
    float targetOffset = 0;
    int selectedIndex = 0;
};

} // namespace Zividuz::Engine
