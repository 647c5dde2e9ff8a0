#include "FrameLimit.h"
#include "Game.h"
#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"

#include <exception>
#include <iostream>

namespace {

// The tool's window until its own program class arrives.
class OskvellWindow : public Framework::Game {
public:
    OskvellWindow() : graphics(*this), frameLimit(Framework::FrameLimitFromEnvironment("VORLUNE_EXIT_AFTER_FRAMES"))
    {
        Window().SetTitle("Oskvell");
        graphics.SetPreferredBackBufferWidth(800);
        graphics.SetPreferredBackBufferHeight(900);
        graphics.SetSynchronizeWithVerticalRetrace(true);
        SetIsMouseVisible(true);
        graphics.ApplyChanges();
    }

protected:
    void Draw(const Framework::GameTime&) override
    {
        GraphicsDevice().Clear(Framework::Color(40, 40, 48, 255));
        if (frameLimit && ++frames >= *frameLimit)
            Exit();
    }

private:
    Framework::GraphicsDeviceManager graphics;
    std::optional<int64_t> frameLimit;
    int64_t frames = 0;
};

} // namespace

int main()
{
    try {
        OskvellWindow window;
        window.Run();
        return 0;
    } catch (const std::exception& e) {
        std::cerr << e.what() << '\n';
        return 1;
    } catch (...) {
        // Whatever was thrown, the tool ends with an exit code, never a signal.
        std::cerr << "Oskvell stopped on a failure without a message.\n";
        return 1;
    }
}
