/*
 * Keeps recent console output in a ring of coloured lines and shows it in a panel that slides over
 * the screen. Run and LineEnd fill the ring, RepaintDirty redraws the panel from it after a
 * change, and Draw places the finished panel at the current slide offset with the command line
 * over its bottom row. InitializeVideo must have received a device and a font before
 * UpdatePixelResolution can make the panel. The ring and the view position are shared with writing
 * threads under ringLock; the slide state has no lock, so Update, Toggle and Draw belong on one
 * thread.
 */
#include "engine/console/ConsoleDisplay.h"

#include "engine/time/IEngineTime.h"

#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "SpriteBatch.h"
#include "SpriteFont.h"
#include "Utf8.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Engine {

namespace {
constexpr char32_t fullBlock = U'\u2588';
constexpr float firstColumn = 2.0f;

bool IsRawPressed(const KeyCombinationValue& combination, const Framework::KeyboardState& keyboard)
{
    return combination.RawIsPressed(keyboard);
}
} // namespace

ConsoleDisplay::ConsoleDisplay(const IEngineTime& engine, std::function<KeyCombinationValue()> hotkey)
    : engine(engine), hotkey(std::move(hotkey)), currentLine(&lines[0])
{
}

ConsoleDisplay::~ConsoleDisplay() = default;

Framework::Color ConsoleDisplay::ColorFromConsoleColor(uint8_t index)
{
    static constexpr std::array<std::array<uint8_t, 3>, 16> palette{{
        {0, 0, 0}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 0, 0}, {128, 0, 128}, {128, 128, 0},
        {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0}, {0, 255, 255}, {255, 0, 0}, {255, 0, 255},
        {255, 255, 0}, {255, 255, 255},
    }};
    // The mask keeps the lookup inside the sixteen entries: 18 & 0xF is 2, which gives {0, 128,
    // 0}.
    const auto& c = palette[index & 0xF];
    return Framework::Color(c[0], c[1], c[2], 255);
}

void ConsoleDisplay::InitializeVideo(Framework::GraphicsDevice* withDevice, const Framework::SpriteFont* withFont)
{
    // Device and font may arrive in separate calls, and each is taken once. Only the font
    // completes the initialisation, so later methods still test the device on their own.
    if (!device && withDevice) {
        device = withDevice;
        batch = std::make_unique<Framework::SpriteBatch>(*device);
    }
    if (!font && withFont) {
        font = withFont;
        blockCharacter = font->FindGlyph(fullBlock);
        commandLine = std::make_unique<CommandLine>(font, engine);
        isVideoInitialized = true;
    }
}

void ConsoleDisplay::UpdatePixelResolution(int32_t newWidth)
{
    if (!isVideoInitialized || !device)
        return;
    width = newWidth;
    consoleDisplay.reset();
    // One row more than the ring lines shown leaves room for the command line: a line spacing of
    // 16 gives 11 * 16 = 176 pixels. The contents must survive between frames because the panel is
    // repainted only when dirty.
    if (width > 0)
        consoleDisplay = std::make_unique<Framework::RenderTarget2D>(
            *device, width, font->LineSpacing() * (maxDisplayLines + 1), false, Framework::SurfaceFormat::Color,
            Framework::DepthFormat::None, 0, Framework::RenderTargetUsage::PreserveContents);
    isDirty = true;
}

void ConsoleDisplay::Run(uint8_t foreground, uint8_t background, std::string_view text)
{
    std::lock_guard lock(ringLock);
    Line& line = *currentLine;
    if (line.needsCleanUp) {
        line.partCount = 0;
        line.needsCleanUp = false;
    }
    // partCount, not the vector's size, says how many parts are in use. Parts left from an earlier
    // line are overwritten in place, so their string storage is reused.
    if (line.partCount == line.parts.size())
        line.parts.emplace_back();
    DisplayPart& part = line.parts[line.partCount++];
    part.foregroundColor = foreground;
    part.backgroundColor = background;
    part.text.assign(text);
    isDirty = true;
}

void ConsoleDisplay::LineEnd()
{
    std::lock_guard lock(ringLock);
    // A line break on an untouched line still empties what the slot held before.
    if (currentLine->needsCleanUp) {
        currentLine->partCount = 0;
        currentLine->needsCleanUp = false;
    }
    NewLine();
    isDirty = true;
}

// Expects the caller to hold ringLock, which is not recursive. Finished lines occupy totalLines
// slots from firstLineId on, and the line being written takes the slot after them.
void ConsoleDisplay::NewLine()
{
    if (totalLines < maxLines) {
        // A view at the newest line moves along with the output; one that was scrolled up stays
        // where it is.
        if (viewPosition == totalLines)
            ++viewPosition;
        ++totalLines;
    } else {
        // The oldest line gives up its slot. With firstLineId 0 and 100 lines the writer was in
        // slot 100; now firstLineId is 1 and the next line goes to (1 + 100) % 101 = slot 0.
        firstLineId = (firstLineId + 1) % ringSize;
    }
    currentLine = &lines[static_cast<size_t>((firstLineId + totalLines) % ringSize)];
    currentLine->needsCleanUp = true;
}

void ConsoleDisplay::Update()
{
    Update(Framework::Keyboard::GetState());
}

void ConsoleDisplay::Update(const Framework::KeyboardState& keyboard)
{
    if (IsRawPressed(hotkey ? hotkey() : KeyCombinationValue(), keyboard)) {
        // Only the change from released to pressed toggles, so holding the hotkey doesn't flip the
        // console on every update.
        if (!isTildePressed) {
            isTildePressed = true;
            Toggle();
        }
    } else {
        isTildePressed = false;
    }
    if (!isEnabled)
        return;
    // Closing ends here rather than in Toggle: the console stays enabled, and so drawn, until the
    // slide has run out.
    if (transitionTarget == 0 && engine.Time() >= transitionEnd) {
        if (commandLine)
            commandLine->Disable();
        isEnabled = false;
    }
    // The delay counts calls, not time: a held key scrolls once, the next five calls count down,
    // and the seventh scrolls again.
    if (scrollDelay > 0) {
        --scrollDelay;
    } else if (keyboard.IsKeyDown(Framework::Keys::PageUp)) {
        std::lock_guard lock(ringLock);
        // viewPosition is the end of the visible window, so it can't go below the ten lines the
        // window needs.
        viewPosition = std::max(maxDisplayLines, viewPosition - 1);
        scrollDelay = maxScrollDelay;
        isDirty = true;
    } else if (keyboard.IsKeyDown(Framework::Keys::PageDown)) {
        std::lock_guard lock(ringLock);
        viewPosition = std::min(totalLines, viewPosition + 1);
        scrollDelay = maxScrollDelay;
        isDirty = true;
    }
    if (commandLine)
        commandLine->Update(keyboard);
}

void ConsoleDisplay::Toggle()
{
    const double now = engine.Time();
    // Must be read before the times and the target change. Reversing a slide at 0.4 then starts
    // from 0.4 instead of jumping to an end.
    transitionPosition = transitionStart != transitionEnd ? GetCurrentPosition() : 0.0f;
    transitionStart = now;
    transitionEnd = now + transitionDuration;
    if (transitionTarget == 1) {
        transitionTarget = 0;
        return;
    }
    transitionTarget = 1;
    if (commandLine)
        commandLine->Enable();
    isEnabled = true;
}

void ConsoleDisplay::Hide()
{
    if (isEnabled && transitionTarget == 1)
        Toggle();
}

// Blends linearly from the position at the last toggle to the target, 0 being hidden and 1 fully
// open. Opening from 0, after 0.03 of 0.15 seconds t is 0.2 and so is the result. Before the first
// toggle the span is zero and the target itself is returned.
float ConsoleDisplay::GetCurrentPosition() const
{
    const double span = transitionEnd - transitionStart;
    const double t = span > 0 ? std::clamp((engine.Time() - transitionStart) / span, 0.0, 1.0) : 1.0;
    return static_cast<float>(transitionPosition * (1.0 - t) + transitionTarget * t);
}

float ConsoleDisplay::ComputeWidth(std::string_view text) const
{
    float total = 0.0f;
    size_t i = 0;
    char32_t c;
    // Each advance is cut to whole pixels before it is added, so two glyphs of 7.6 give 14.
    // Characters the font lacks add nothing, just as DrawPart skips them.
    while (Framework::NextCodePoint(text, i, c))
        if (const Framework::Glyph* g = font->FindGlyph(c))
            total += std::trunc(g->LeftSideBearing + font->Spacing() + g->Width + g->RightSideBearing);
    return total;
}

void ConsoleDisplay::DrawPart(const DisplayPart& part, float& x, float y)
{
    const float partWidth = ComputeWidth(part.text);
    const Framework::Texture2D &page = *font->Texture();
    // The background is the font's block glyph stretched over the run and tinted, which keeps it
    // on the same texture page as the text. A font without that glyph gets no background.
    if (blockCharacter) {
        const Framework::Rectangle box(static_cast<int32_t>(x), static_cast<int32_t>(y),
                                       static_cast<int32_t>(partWidth), font->LineSpacing());
        batch->Draw(page, box, blockCharacter->BoundsInTexture, ColorFromConsoleColor(part.backgroundColor));
    }
    const Framework::Color colour = ColorFromConsoleColor(part.foregroundColor);
    size_t i = 0;
    char32_t c;
    while (Framework::NextCodePoint(part.text, i, c)) {
        const Framework::Glyph *g = font->FindGlyph(c);
        if (!g)
            continue;
        x += g->LeftSideBearing + font->Spacing();
        if (g->BoundsInTexture.Width > 0 && g->BoundsInTexture.Height > 0)
            batch->Draw(
                page, Framework::Vector2(x + static_cast<float>(g->Cropping.X), y + static_cast<float>(g->Cropping.Y)),
                g->BoundsInTexture, colour);
        x += g->Width + g->RightSideBearing;
    }
}

std::vector<int32_t> ConsoleDisplay::VisibleLines() const
{
    std::lock_guard lock(ringLock);
    std::vector<int32_t> visible;
    const int32_t n = std::min(maxLines, maxDisplayLines);
    // Must match the window computed in RepaintDirty. A view position of 3 gives -7, raised to 0,
    // so the panel starts at slot 0 and the rows past the written lines stay blank.
    const int32_t s = firstLineId + viewPosition - n;
    for (int32_t i = 0; i < n; ++i)
        visible.push_back((std::max(0, s) + i) % ringSize);
    return visible;
}

void ConsoleDisplay::RepaintDirty()
{
    if (!isVideoInitialized || !isDirty || !consoleDisplay || !batch || !font->Texture())
        return;
    device->SetRenderTarget(consoleDisplay.get());
    device->Clear(Framework::Color(0, 0, 0, panelAlpha));
    // Every glyph and box comes from the font's one page, so a deferred batch keeps the order
    // and draws the panel in one call.
    batch->Begin(Framework::SpriteSortMode::Deferred, nullptr, &Framework::SamplerState::PointClamp());
    {
        // Lines written meanwhile from another thread wait for the panel.
        std::lock_guard lock(ringLock);
        const int32_t n = std::min(maxLines, maxDisplayLines);
        const int32_t s = firstLineId + viewPosition - n;
        for (int32_t i = 0; i < n; ++i) {
            const Line& line = lines[static_cast<size_t>((std::max(0, s) + i) % ringSize)];
            float x = firstColumn;
            const auto y = static_cast<float>(i * font->LineSpacing());
            // Such a slot holds nothing yet or the text of a dropped line, so its row is left
            // blank.
            if (line.needsCleanUp)
                continue;
            for (size_t p = 0; p < line.partCount; ++p)
                DrawPart(line.parts[p], x, y);
        }
        // Cleared under the lock, where Run and LineEnd also set it: a line written after this
        // point marks the panel dirty again and isn't missed.
        isDirty = false;
    }
    batch->End();
    device->SetRenderTarget(nullptr);
}

void ConsoleDisplay::Draw()
{
    if (!isVideoInitialized || !device || !font || !isEnabled || !consoleDisplay)
        return;
    const auto height = static_cast<float>(consoleDisplay->Height());
    // Position 0 puts the panel exactly its own height above the screen, and position 1 puts its
    // top edge at 0.
    const float y = (GetCurrentPosition() - 1.0f) * height;
    batch->Begin(Framework::SpriteSortMode::Deferred, nullptr, &Framework::SamplerState::PointClamp());
    batch->Draw(*consoleDisplay, Framework::Vector2(0.0f, y), Framework::Color::White());
    if (commandLine)
        commandLine->Draw(*batch, Framework::Vector2(0.0f, y + height - static_cast<float>(font->LineSpacing())));
    batch->End();
}

int32_t ConsoleDisplay::TotalLines() const
{
    std::lock_guard lock(ringLock);
    return totalLines;
}

int32_t ConsoleDisplay::ViewPosition() const
{
    std::lock_guard lock(ringLock);
    return viewPosition;
}

std::vector<ConsoleDisplay::DisplayPart> ConsoleDisplay::LineParts(int32_t line) const
{
    std::lock_guard lock(ringLock);
    const Line& l = lines[static_cast<size_t>((firstLineId + line) % ringSize)];
    if (l.needsCleanUp)
        return {};
    // Copies only the parts in use, so the caller can read them after the lock is released.
    return {l.parts.begin(), l.parts.begin() + static_cast<std::ptrdiff_t>(l.partCount)};
}

} // namespace Zividuz::Engine
