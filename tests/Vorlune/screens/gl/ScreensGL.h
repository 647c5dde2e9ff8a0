/*
 * Shared helpers for tests that need a graphics device, the developer output or a colour
 * comparison. A DeviceGame requests its window and device settings in its constructor, so a test
 * can use the device at once. The two line collectors attach themselves to the output on
 * construction and detach on destruction, so they receive what is printed during their lifetime.
 */
#pragma once
// A small window with its device, and the developer output as plain lines.
#include "Color.h"
#include "Game.h"
#include "GraphicsDeviceManager.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ScreensGL {

class DeviceGame : public Framework::Game {
public:
    explicit DeviceGame(int width = 64, int height = 36) : graphics(*this)
    {
        // These settings are requests that take effect with ApplyChanges, which therefore comes
        // last.
        graphics.SetPreferredBackBufferWidth(width);
        graphics.SetPreferredBackBufferHeight(height);
        graphics.SetIsFullScreen(false);
        graphics.SetSynchronizeWithVerticalRetrace(false);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

// Output lines without their colour characters (U+E000 to U+E0FF, three bytes from 0xEE).
struct OutLines : Zividuz::Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    OutLines() { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    ~OutLines() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    void Parse(std::string_view text, bool) override
    {
        std::string plain;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // Skips the whole three-byte character: `i += 2` and the loop's own step pass its
            // bytes. With fewer than two bytes left after 0xEE, the byte is kept as text and
            // nothing is read past the end.
            if (static_cast<unsigned char>(text[i]) == 0xEE && i + 2 < text.size()) {
                i += 2;
                continue;
            }
            plain.push_back(text[i]);
        }
        lines.push_back(plain);
    }
    bool Has(const std::string& line) const
    {
        for (const auto& l : lines)
            if (l == line)
                return true;
        return false;
    }
};

// Output lines as they are.
struct RawLines : Zividuz::Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    RawLines() { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    ~RawLines() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    // Copies the text, since the view need not outlive the call.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

// Channels may differ by one step (blending rounds).
inline ::testing::AssertionResult Near(Framework::Color actual, Framework::Color expected, int tolerance = 1)
{
    // Taking the channels as int keeps differences signed, so 0 against 1 gives -1 and does not
    // wrap. The tolerance is inclusive: at 1, 254 matches 255 and 253 does not.
    auto off = [&](int a, int e) { return a - e > tolerance || e - a > tolerance; };
    if (off(actual.R, expected.R) || off(actual.G, expected.G) || off(actual.B, expected.B) || off(actual.A, expected.A))
        return ::testing::AssertionFailure() << "got (" << int(actual.R) << "," << int(actual.G) << "," << int(actual.B)
                                             << "," << int(actual.A) << ") expected (" << int(expected.R) << ","
                                             << int(expected.G) << "," << int(expected.B) << "," << int(expected.A) << ")";
    return ::testing::AssertionSuccess();
}

} // namespace ScreensGL
