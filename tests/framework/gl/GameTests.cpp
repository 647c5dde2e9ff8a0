/*
 * Runs the game loop and the window and device set-up against a real window, then compares
 * counters, window properties and the state of the default framebuffer. The loop tests use a game
 * that counts its callbacks and ends itself after a set number of draws. The device manager tests
 * change preferred settings, call ApplyChanges and check which changes take effect, raise an event
 * or are refused.
 */
#include "GLTestGame.h"
#include "GraphicsAdapter.h"
#include "GraphicsException.h"

#include <SDL.h>
#include <epoxy/gl.h>

using namespace GLTest;

namespace {

// Run blocks until the game exits, so the game has to stop itself: Draw calls Exit when the draw
// count reaches stopAfter. A test changes stopAfter before calling Run.
class CountingGame : public TestGame {
public:
    int initialized = 0, updates = 0, draws = 0, unloaded = 0;
    TimeSpan lastElapsed;
    int stopAfter = 3;

protected:
    // Initialize passes the call on to the base class; the other overrides replace the base
    // version and record what the loop did.
    void Initialize() override { ++initialized; Game::Initialize(); }
    void Update(const GameTime& t) override { ++updates; lastElapsed = t.ElapsedGameTime; }
    void Draw(const GameTime&) override
    {
        GraphicsDevice().Clear(Color::Blue());
        if (++draws == stopAfter)
            Exit();
    }
    void UnloadContent() override { ++unloaded; }
};

} // namespace

// With a variable step each draw is paired with one update. Exit is called inside the third Draw,
// so the equal counts also show that no further update follows it.
TEST(Game, LoopRunsUntilExitThenUnloads)
{
    CountingGame game;
    game.SetIsFixedTimeStep(false);
    game.Run();
    EXPECT_EQ(game.initialized, 1);
    EXPECT_EQ(game.updates, 3);
    EXPECT_EQ(game.draws, 3);
    EXPECT_EQ(game.unloaded, 1);
}

TEST(Game, FixedStepHandsOutTheTargetTime)
{
    CountingGame game;
    game.SetTargetElapsedTime(TimeSpan::FromMilliseconds(1));
    game.stopAfter = 2;
    game.Run();
    // The number of updates is left open upwards, because a frame that takes longer than the 1 ms
    // step may need more than one update to catch up.
    EXPECT_GE(game.updates, 2);
    // A tick is 100 ns, so 1 ms is 10,000 ticks. A sixtieth of a second is 166,666.67 ticks, and
    // the next check shows that the fraction is dropped.
    EXPECT_EQ(game.lastElapsed, TimeSpan::FromTicks(10'000));
    EXPECT_EQ(TimeSpan::FromSeconds(1.0 / 60).Ticks(), 166'666);
}

TEST(Game, QuitEventEndsTheLoop)
{
    CountingGame game;
    // A loop that missed the quit event would still end, after 1000 draws, and fail the check
    // below instead of hanging.
    game.stopAfter = 1000;
    game.SetIsFixedTimeStep(false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    // The event is queued before Run starts, so the loop must handle it before its first draw.
    SDL_PushEvent(&quit);
    game.Run();
    EXPECT_EQ(game.draws, 0);
    EXPECT_EQ(game.unloaded, 1);
}

TEST(GraphicsDeviceManager, WindowSizeAndEventsFollowTheSettings)
{
    TestGame game(64, 48);
    game.Window().SetTitle("Probe");
    int changes = 0;
    game.Window().ClientSizeChanged.Subscribe([&] { ++changes; });
    EXPECT_EQ(game.Window().ClientBounds().Width, 64);
    EXPECT_EQ(game.Window().ClientBounds().Height, 48);
    EXPECT_EQ(game.GraphicsDevice().PresentationParameters().BackBufferWidth, 64);
    EXPECT_EQ(std::string(SDL_GetWindowTitle(game.Window().Handle())), "Probe");
    // The window opens centred on the desktop.
    const DisplayMode desktop = GraphicsAdapter::DefaultAdapter().CurrentDisplayMode();
    // On a 1920 x 1080 desktop, for example, the 64 x 48 window would be at (928, 516).
    EXPECT_EQ(game.Window().Position(), Point((desktop.Width - 64) / 2, (desktop.Height - 48) / 2));
    game.graphics.SetPreferredBackBufferWidth(32);
    game.graphics.SetPreferredBackBufferHeight(16);
    // The setters just store the wish; ApplyChanges carries it out. Changing width and height
    // together therefore raises one size event, not two.
    game.graphics.ApplyChanges();
    EXPECT_EQ(game.Window().ClientBounds().Width, 32);
    EXPECT_EQ(game.GraphicsDevice().PresentationParameters().BackBufferHeight, 16);
    EXPECT_EQ(game.GraphicsDevice().Viewport().Bounds(), Rectangle(0, 0, 32, 16));
    EXPECT_EQ(changes, 1);
    game.graphics.ApplyChanges(); // nothing changed: no event
    EXPECT_EQ(changes, 1);
    game.graphics.SetPreferredBackBufferWidth(0);
    // The setter accepts the zero width, and the exception comes from ApplyChanges.
    EXPECT_THROW(game.graphics.ApplyChanges(), GraphicsException);
}

TEST(GraphicsDeviceManager, TheBackBufferCanGoWithoutDepthAndKeepsWhatItWasMadeWith)
{
    // TestGame applies its settings in its constructor, which would create the back buffer before
    // the depth format could be chosen. This game leaves ApplyChanges to the test.
    struct Bare : Game {
        Framework::GraphicsDeviceManager graphics{*this};
    } game;
    game.graphics.SetPreferredBackBufferWidth(8);
    game.graphics.SetPreferredBackBufferHeight(8);
    game.graphics.SetPreferredDepthStencilFormat(DepthFormat::None);
    game.graphics.ApplyChanges();
    // Asks OpenGL itself about framebuffer 0, the window's own. The initial -1 matches neither
    // expected value, so a query that fails and writes nothing cannot pass.
    const auto attached = [](GLenum what) {
        GLint type = -1;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, what, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        return type;
    };
    EXPECT_EQ(attached(GL_DEPTH), GL_NONE);
    EXPECT_EQ(attached(GL_STENCIL), GL_NONE);
    EXPECT_EQ(attached(GL_BACK_LEFT), GL_FRAMEBUFFER_DEFAULT);
    EXPECT_EQ(game.GraphicsDevice().PresentationParameters().DepthStencilFormat, DepthFormat::None);
    game.graphics.SetPreferredDepthStencilFormat(DepthFormat::Depth24);
    EXPECT_THROW(game.graphics.ApplyChanges(), GraphicsException);
    // The refused change must not leak into the reported parameters, which still describe the
    // buffer that exists.
    EXPECT_EQ(game.GraphicsDevice().PresentationParameters().DepthStencilFormat, DepthFormat::None);
}

// The name and size depend on the machine, so the checks ask just for a non-empty description and
// a positive desktop size.
TEST(GraphicsAdapter, DescribesTheRendererAndTheDesktop)
{
    TestGame game;
    const GraphicsAdapter adapter = GraphicsAdapter::DefaultAdapter();
    EXPECT_FALSE(adapter.Description().empty());
    EXPECT_GT(adapter.CurrentDisplayMode().Width, 0);
    EXPECT_GT(adapter.CurrentDisplayMode().Height, 0);
}
