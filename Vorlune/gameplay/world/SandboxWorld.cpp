/*
 * Draws one test line of Polish text mixed with button glyphs on a red box. The constructor builds
 * the line by parsing line breaks, Update rebuilds it in every step with explicit break flags, and
 * Draw measures and paints whatever was built last.
 */
#include "gameplay/world/SandboxWorld.h"

#include "engine/services/IEngine.h"
#include "engine/services/IFadeOutEffect.h"
#include "graphics/glyphs/GameKeyCode.h"
#include "engine/localization/Localization.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchManagerDrawing.h"

namespace Zividuz::Gameplay {

namespace {

// Letters outside ASCII, line breaks inside and at the end of pieces, glyphs between and after
// the texts.
constexpr std::string_view firstPiece = "Zażółć gęślą jaźń.";
constexpr std::string_view secondPiece = "ŻÓŁW i ĄĘ: ";
constexpr std::string_view thirdPiece = "Źdźbło, Ćma, Ńoś, Śnieg.";
constexpr std::string_view word = " słowo ";
constexpr auto capsLock = static_cast<Engine::GameKeyCode>(20);

} // namespace

SandboxWorld::SandboxWorld(Engine::IEngine& engine) : GameSystem(engine), glyphedString(engine, 16)
{
    startTime = engine.Time();
    ClearFade();
    // The same pieces as in Update, but breaks are written as "\n" in the text, where Update
    // passes true. This way both ways of breaking a line are used.
    glyphedString.Begin(CurrentFont())
        .AppendParseNL(std::string(firstPiece) + "\n")
        .AppendParseNL(secondPiece)
        .Append(Engine::GameKeyCode::DPadLeft)
        .AppendParseNL(std::string(thirdPiece) + "\n")
        .Append(capsLock)
        .Append(word, false)
        .Append(Engine::GameKeyCode::MouseMove)
        .Append(Engine::GameKeyCode::LeftStickMove);
}

double SandboxWorld::SecondsSinceStart()
{
    return engineSystem.Time() - startTime;
}

const Framework::SpriteFont* SandboxWorld::CurrentFont() const
{
    const Engine::Localization* locale = engineSystem.Localization();
    // The language's own font comes first, then the engine's default; the result may still be
    // null, which Draw checks for.
    return locale && locale->DefaultFont() ? locale->DefaultFont() : engineSystem.DefaultFont();
}

void SandboxWorld::ClearFade()
{
    if (Engine::IFadeOutEffect* fade = engineSystem.Fade())
        fade->SetLevel(0.0f);
}

void SandboxWorld::OnFinishLoading()
{
    ClearFade();
}

void SandboxWorld::Update()
{
    // Begun afresh in every step, so a changed font takes effect in the next one.
    glyphedString.Begin(CurrentFont())
        .Append(firstPiece, true)
        .Append(secondPiece, false)
        .Append(Engine::GameKeyCode::DPadLeft)
        .Append(thirdPiece, true)
        .Append(capsLock)
        .Append(word, false)
        .Append(Engine::GameKeyCode::MouseMove)
        .Append(Engine::GameKeyCode::LeftStickMove);
}

void SandboxWorld::Draw(float elapsed, float lerp)
{
    Graphics::BatchManager* batches = engineSystem.Batches();
    // Without a font nothing can be measured or drawn, so the batches are not even opened.
    if (!batches || !glyphedString.Font())
        return;
    const Framework::Rectangle pixels(0, 0, engineSystem.PixelWidth(), engineSystem.PixelHeight());
    batches->UpdateRenderData(pixels.Location(), lerp, engineSystem.Time(),
                              Framework::TimeSpan::FromSeconds(static_cast<double>(elapsed)));
    batches->SetViewport(pixels);
    batches->UpdateRenderTargetMatrix();
    batches->BeginFastSpritePixel();
    batches->BeginText();
    const Framework::Vector2 size = glyphedString.Measurement();
    // The box has exactly the measured size, so a glyph that reaches past its measurement shows
    // outside the red.
    batches->Pixels().PutRect(linePosition.X, linePosition.Y, size.X, size.Y, Framework::Color::Red());
    Graphics::BatchManagerDrawing drawing(*batches);
    glyphedString.Draw(drawing, linePosition, Framework::Color::White());
    batches->EndText();
    batches->EndFastSpritePixel();
}

} // namespace Zividuz::Gameplay
