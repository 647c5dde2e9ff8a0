#include "BootGame.h"

#include "FrameLimit.h"
#include "GraphicsDevice.h"

namespace Zividuz::Engine {

BootGame::BootGame() : graphics(*this), frameLimit(Framework::FrameLimitFromEnvironment("VORLUNE_EXIT_AFTER_FRAMES"))
{
    Window().SetTitle("Vorlune");
    graphics.SetPreferredBackBufferWidth(1280);
    graphics.SetPreferredBackBufferHeight(720);
    graphics.SetSynchronizeWithVerticalRetrace(true);
    // The engine steps its own fixed 1/60 s; the framework runs one update per frame.
    SetIsFixedTimeStep(false);
    SetTargetElapsedTime(Framework::TimeSpan::FromTicks(166'666));
    graphics.ApplyChanges();
}

void BootGame::Draw(const Framework::GameTime&)
{
    GraphicsDevice().Clear(Framework::Color(16, 12, 24, 255));
    if (frameLimit && ++frames >= *frameLimit)
        Exit();
}

} // namespace Zividuz::Engine
