#pragma once
// The developer console: a ring of the last coloured lines written through Out, drawn into a
// translucent panel that slides down from the top on the console hotkey, with the command line
// at its bottom. While it is open (and while it slides shut) the game reads no device input.
#include "engine/console/CommandLine.h"
#include "engine/services/IGameConsole.h"
#include "engine/input/combinations/KeyCombinationValue.h"
#include "engine/output/IConsoleLineSink.h"

#include "Color.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Framework {
class GraphicsDevice;
class RenderTarget2D;
class SpriteBatch;
class SpriteFont;
struct Glyph;
} // namespace Framework

namespace Zividuz::Engine {

class IEngineTime;

class ConsoleDisplay final : public IGameConsole, public IConsoleLineSink {
public:
    static constexpr int32_t maxLines = 100;
    static constexpr int32_t maxDisplayLines = 10;
    static constexpr int32_t maxScrollDelay = 5;
    static constexpr double transitionDuration = 0.15;
    static constexpr uint8_t panelAlpha = 204;

    struct DisplayPart {
        uint8_t foregroundColor = 7;
        uint8_t backgroundColor = 0;
        std::string text;
        void Reset()
        {
            foregroundColor = 7;
            backgroundColor = 0;
            text.clear();
        }
    };
    struct Line {
        std::vector<DisplayPart> parts;
        size_t partCount = 0;
        bool needsCleanUp = true;
    };

    // `hotkey` reads the player's console key binding.
    ConsoleDisplay(const IEngineTime& engine, std::function<KeyCombinationValue()> hotkey);
    ~ConsoleDisplay() override;

    static Framework::Color ColorFromConsoleColor(uint8_t index);

    // The first call keeps the device, the first with a font keeps the font and makes the
    // command line.
    void InitializeVideo(Framework::GraphicsDevice* device, const Framework::SpriteFont* font);
    void UpdatePixelResolution(int32_t width);

    // IConsoleLineSink: from Out's writer, under Out's mutex, on any thread.
    void Run(uint8_t foreground, uint8_t background, std::string_view text) override;
    void LineEnd() override;

    // IGameConsole
    void Update() override;
    void Repaint() override { RepaintDirty(); }
    void Draw() override;
    bool IsDisplayed() const override { return isEnabled; }
    // Starts the closing slide when the console is opening or open.
    void Close() override { Hide(); }

    // Reads the keyboard itself; tests pass a snapshot.
    void Update(const Framework::KeyboardState& keyboard);
    void RepaintDirty();
    void Toggle();
    void Hide();
    float GetCurrentPosition() const;

    bool IsVideoInitialized() const { return isVideoInitialized; }
    bool IsEnabled() const { return isEnabled; }
    CommandLine* GetCommandLine() { return commandLine.get(); }
    int32_t Width() const { return width; }
    const Framework::RenderTarget2D* Panel() const { return consoleDisplay.get(); }

    // What the ring holds, for tests and tools: finished lines oldest first.
    int32_t TotalLines() const;
    int32_t ViewPosition() const;
    std::vector<DisplayPart> LineParts(int32_t line) const;
    // The ring lines the panel shows, top to bottom.
    std::vector<int32_t> VisibleLines() const;

private:
    static constexpr int32_t ringSize = maxLines + 1; // the line being written has a slot of its own

    void NewLine();
    void DrawPart(const DisplayPart& part, float& x, float y);
    float ComputeWidth(std::string_view text) const;

    const IEngineTime& engine;
    std::function<KeyCombinationValue()> hotkey;

    mutable std::mutex ringLock;
    int32_t viewPosition = 0;
    int32_t firstLineId = 0;
    int32_t totalLines = 0;
    std::array<Line, ringSize> lines;
    Line* currentLine;

    std::unique_ptr<Framework::RenderTarget2D> consoleDisplay;
    const Framework::Glyph* blockCharacter = nullptr;
    Framework::GraphicsDevice* device = nullptr;
    int32_t width = 0;
    const Framework::SpriteFont* font = nullptr;
    std::unique_ptr<Framework::SpriteBatch> batch;
    std::unique_ptr<CommandLine> commandLine;

    std::atomic<bool> isDirty = true;
    double transitionEnd = 0;
    double transitionStart = 0;
    int32_t scrollDelay = 0;
    int32_t transitionTarget = 0;
    float transitionPosition = 0;
    bool isEnabled = false;
    bool isVideoInitialized = false;
    bool isTildePressed = false;
};

} // namespace Zividuz::Engine
