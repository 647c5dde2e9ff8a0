/*
 * Animates the jaw background in two phases, an opening sweep and then random twitches. Start sets
 * the delay timer and the sounds; Draw advances the sweeps with frame time and Update reads the
 * results, so the opening completes only when both keep being called. Until then Draw sets each
 * piece's offset directly; afterwards Twitch picks new targets and DrawSprite eases toward them.
 * The tongue is a feedback loop: FollowPointer aims from the tip that DrawTongue last stored, and
 * DrawTongue lays out the segments from the angles FollowPointer turned.
 */
#include "menu/themes/MenuJaws.h"

#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/sprites/SpriteCollection.h"
#include "menu/IMenuServices.h"
#include "menu/MenuWorld.h"
#include "menu/themes/ThemeCanvas.h"

#include "MathHelper.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Menu {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr std::string_view effectPath = "Effects/Objects/TwitchingMeat";
constexpr std::string_view mapPath = "Textures/MenuJawTwitchMap";
constexpr Color grey{181, 181, 181, 255};

// Negates the sine because screen Y grows downward: 90 degrees gives (0, -1), which points up, and
// -90 gives (0, 1).
Vector2 AngleVector(float degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return {static_cast<float>(std::cos(a)), static_cast<float>(-std::sin(a))};
}

Vector2 Normalized(Vector2 v)
{
    return Engine::VorluneVector2Extensions::SafeNormalize(v);
}

// Wraps into one period of 2; fmod keeps the sign of its input, so -0.5 needs the added 2 to
// become 1.5.
float Mod2(double value)
{
    const double m = std::fmod(value, 2.0);
    return static_cast<float>(m < 0 ? m + 2.0 : m);
}

} // namespace

MenuJaws::SpriteConfiguration::SpriteConfiguration(const Graphics::Sprite* sprite, Vector2 position, Color color,
                                                   Vector2 direction, float angleDegrees, float scaleX, float scaleY)
    : sprite(sprite), position(position), animationDirection(direction), rotation(AngleVector(angleDegrees)),
      scaleX(scaleX), scaleY(scaleY), color(color)
{
}

// One value v sets both brightness and head start: 0.7 gives a grey level of 178 and a scaleOffset
// of 0.3, while 1.0 gives full white and no head start.
MenuJaws::SpitConfiguration::SpitConfiguration(const Graphics::Sprite* sprite, Vector2 position, float angleDegrees,
                                               float v)
    : sprite(sprite), position(position), rotation(AngleVector(angleDegrees)), scaleOffset(1.0f - v)
{
    const auto level = static_cast<uint8_t>(std::trunc(v * 255.0f));
    color = Color(level, level, level, 255);
}

// Members are built in the order the header declares them, so content is filled before
// canvasChoice, twitch and the sprite lambdas read it. From there on madeContent has been moved
// from and must not be used.
MenuJaws::MenuJaws(MenuWorld& world, ThemeContent madeContent)
    : game(world), services(world.Services()), content(std::move(madeContent)), canvasChoice(content.canvas),
      twitch(services, content.reload, effectPath, mapPath),
      menuTongue(content.Collection(services, "MenuJaw/menu_tongue")),
      spritesToDisplay([this] {
          const auto sprite = [this](const char* name) { return content.First(services, name); };
          const Graphics::Sprite* mouths = sprite("MenuJaw/menu_mouths_background");
          const Graphics::Sprite* teeth0 = sprite("MenuJaw/menu_teeth_background_0");
          const Graphics::Sprite* teeth1 = sprite("MenuJaw/menu_teeth_background_1");
          const Graphics::Sprite* teeth2 = sprite("MenuJaw/menu_teeth_background_2");
          const Graphics::Sprite* middle = sprite("MenuJaw/menu_teeth_middle");
          const Graphics::Sprite* muscle = sprite("MenuJaw/menu_muscle_middle");
          const Graphics::Sprite* front = sprite("MenuJaw/menu_muscle_front");
          const Color white = Color::White();
          return std::array<SpriteConfiguration, 13>{{
              {mouths, {-19, 0}, grey, {0, 0}, 0, 1, 1},
              {teeth1, {-37, -154}, grey, {-0.5f, 0.5f}, -90, 1, 1},
              {teeth0, {23, 92}, grey, {0.2f, 1}, 0, 1, 1},
              {teeth1, {-113, 95}, grey, {-0.2f, 1}, 0, 1, 1},
              {teeth2, {60, -102}, grey, {0.5f, -0.5f}, 0, 1, 1},
              {middle, {99, 43}, white, {1.5f, 0.5f}, 0, -1, -1},
              {teeth0, {66, 190}, white, {1.2f, 0.8f}, -15, 1, 1},
              {middle, {-98, -43}, white, {-1.5f, -0.5f}, 0, 1, 1},
              {teeth0, {-65, -190}, white, {-1.2f, -0.8f}, -15, -1, -1},
              {muscle, {-211, 23}, white, {-1, 0}, 0, 1, 1},
              {muscle, {217, 23}, white, {1, 0}, 0, -1, 1},
              {front, {-194, 27}, white, {-2, 0}, 0, 1, 1},
              {front, {193, 27}, white, {2, 0}, 0, -1, 1},
          }};
      }()),
      spitToDisplay([this] {
          const Graphics::Sprite* spit = content.First(services, "MenuJaw/menu_spit");
          return std::array<SpitConfiguration, 4>{{
              {spit, {20, -10}, 24, 0.7f},
              {spit, {-20, 10}, -24, 0.8f},
              {spit, {-30, 25}, -12, 1.0f},
              {spit, {16, -25}, 12, 1.0f},
          }};
      }()),
      initAnimationDelay(services, openingDelaySeconds),
      initAnimation(services, 0.0f, 2.0f),
      twitchOffset1(services, 0.0f, 2.0f),
      twitchOffset2(services, 0.0f, 1.0f)
{
    initAnimation.target = 1.0f;
    // A missing collection or a negative count gives zero segments. DrawTongue then returns before
    // it dereferences menuTongue, so a null pointer is never reached.
    const std::size_t segments = menuTongue ? static_cast<std::size_t>(std::max(0, menuTongue->Count())) : 0;
    oldTongueAngles.assign(segments, Vector2(1, 0));
    tongueAngles.assign(segments, Vector2(1, 0));
    tongueTip = Centre();
}

MenuJaws::~MenuJaws() = default;

Vector2 MenuJaws::Centre() const
{
    // Divides as integers before the cast to stay on a whole pixel: a width of 841 gives 420.
    return {static_cast<float>(services.PixelWidth() / 2), static_cast<float>(services.PixelHeight() / 2)};
}

// A Hermite curve from 0 at sweep 0 to 1 at sweep 1, whose tangents shrink with the index so that
// later pieces lag. Halfway through the sweep, piece 0 is at 0.95 and piece 12 at about 0.85. From
// index 9 on the end tangent is negative, so those pieces pass 1 slightly and settle back.
float MenuJaws::GetAnim(int i, float sweep)
{
    return Framework::MathHelper::Hermite(0.0f, 4.0f - 0.12f * static_cast<float>(i), 1.0f,
                                          0.4f - 0.05f * static_cast<float>(i), sweep);
}

float MenuJaws::GetAnim(int i) const
{
    return GetAnim(i, initAnimation.current);
}

// Setting hasStarted lets Draw use real frame time; before that its step is zero. The loop handles
// are kept for DisposeManaged, so call this once: a second call would overwrite them unreleased.
void MenuJaws::Start()
{
    initAnimationDelay.Set();
    hasStarted = true;
    if (IMenuAudio* audio = services.Audio()) {
        menuSound = audio->PlayLoop("interface_sounds/menu_jaws");
        menuTongueSound = audio->PlayLoop("interface_sounds/menu_tongue");
        audio->PlayMusic(0, "music/levels/menu");
    }
}

void MenuJaws::Update()
{
    if (IMenuAudio* audio = services.Audio()) {
        const Vector2 c = Centre();
        // Scales the tip's offset so that the sound range does not depend on resolution: at a
        // width of 840, a tip 210 pixels right of centre lands 210 * 200 / 840 * 2 = 100 units
        // right of the listener. The max keeps a zero size from dividing by zero.
        const Vector2 scale(200.0f / static_cast<float>(std::max(1, services.PixelWidth())),
                            200.0f / static_cast<float>(std::max(1, services.PixelHeight())));
        if (menuTongueSound != IMenuAudio::noLoop)
            audio->MoveLoop(menuTongueSound, (tongueTip - c) * scale * 2.0f + audio->ListenerPosition());
        if (menuSound != IMenuAudio::noLoop)
            audio->UpdateLoop(menuSound);
    }
    // The exact comparison relies on the sweep landing on its target, not just near it. This runs
    // once, before Twitch, so that clearing the offsets cannot wipe a target Twitch has just set.
    if (!isAnimationCompleted && initAnimation.current == 1.0f) {
        isAnimationCompleted = true;
        for (SpriteConfiguration& piece : spritesToDisplay)
            piece.SetAnimation(0.0f);
    }
    Twitch();
    FollowPointer();
}

void MenuJaws::Twitch()
{
    // A new twitch waits until Draw has brought both sweeps to their targets, so two never
    // overlap.
    if (!isAnimationCompleted || twitchOffset1.current != twitchOffset1.target ||
        twitchOffset2.current != twitchOffset2.target)
        return;
    // The engine's fixed-step number, from its game time (whole steps of 1/60 s).
    const auto step = static_cast<uint64_t>(std::llround(std::max(0.0, services.Time()) / Engine::IEngineTime::fixedStepSeconds));
    // Only steps divisible by 137 or 257 start a twitch, roughly every 2.3 and 4.3 seconds. The
    // two numbers share no factor, so the gaps look irregular.
    if (step % 137 != 0 && step % 257 != 0)
        return;
    Engine::EngineRandom& random = *game.Random();
    Engine::SweepFloat& offset = random.Next(2) != 0 ? twitchOffset2 : twitchOffset1;
    offset.target += 1.0f;
    // Effect time is taken modulo 2, so a sweep resting at 2 looks the same as one at 0. When the
    // target would become 3, the sweep restarts from 0 toward 1 without a visible jump.
    if (offset.target > 2.0f) {
        offset.current = 0.0f;
        offset.target = 1.0f;
    }
    // The 13 must match the size of spritesToDisplay. The piece keeps its new offset until it is
    // picked again; nothing here returns it to 0.
    SpriteConfiguration& piece = spritesToDisplay[static_cast<std::size_t>(random.Next(13))];
    piece.SetAnimationTarget(10.0f * static_cast<float>(random.NextDouble()));
}

void MenuJaws::FollowPointer()
{
    const double t = services.Time();
    // Two different rates keep the aim circling by up to about 110 pixels on each axis, so the
    // tongue moves even when the pointer rests.
    const Vector2 wobble(110.0f * Engine::EngineMath::QuickCos(17.3 * t), 110.0f * Engine::EngineMath::QuickSin(9.5 * t));
    Vector2 target = Normalized(services.PointerPosition() - tongueTip + wobble);
    // Runs from the tip back to the root. The last segment turns 18% of the way toward the
    // pointer, and each earlier one toward the already updated segment after it, so the root
    // trails behind. From (1, 0) toward (0, 1), one step gives about (0.98, 0.21). The old angle
    // is saved first because DrawTongue blends between the two.
    for (std::size_t i = tongueAngles.size(); i-- > 0;) {
        oldTongueAngles[i] = tongueAngles[i];
        tongueAngles[i] = Normalized(tongueAngles[i] + (target - tongueAngles[i]) * 0.18f);
        target = tongueAngles[i];
    }
}

void MenuJaws::Draw(Engine::IBatches& batches)
{
    IThemeCanvas* canvas = canvasChoice.For(batches);
    // Time stands still before Start. Without a canvas the step comes from the services, so the
    // opening still completes when nothing can be drawn.
    const float dt = !hasStarted ? 0.0f : canvas ? canvas->DeltaSeconds() : static_cast<float>(services.ScaledDeltaSeconds());
    if (!isAnimationCompleted) {
        if (hasStarted && initAnimationDelay.IsFinished())
            Engine::SweepFloat::ComputeLinearSweep(initAnimation.current, initAnimation.target, initAnimation.sweepSpeed, dt);
        // backDistance is negative, so a piece starts behind its resting place along its own
        // direction. The front muscle at x -194 with direction -2 starts at -194 + 160 = -34 and
        // slides outward as the curve nears 1. While the delay runs, the pieces hold this starting
        // pose.
        for (std::size_t i = 0; i < spritesToDisplay.size(); ++i)
            spritesToDisplay[i].SetAnimation((1.0f - GetAnim(static_cast<int>(i))) * backDistance);
    }
    if (hasStarted) {
        Engine::SweepFloat::ComputeLinearSweep(twitchOffset1.current, twitchOffset1.target, twitchOffset1.sweepSpeed, dt);
        Engine::SweepFloat::ComputeLinearSweep(twitchOffset2.current, twitchOffset2.target, twitchOffset2.sweepSpeed, dt);
    }
    if (!canvas)
        return;
    const Vector2 c = Centre();
    canvas->SetBlending(ThemeBlending::ALPHA);
    canvas->SetSampler(0, ThemeSampling::POINT_CLAMP);
    canvas->SetSampler(1, ThemeSampling::LINEAR_CLAMP);

    // The two halves take different offsets, so a twitch distorts either the background pieces or
    // the front ones, not both together.
    twitch.SetTime(Mod2(canvas->Time() + twitchOffset1.current));
    canvas->BeginPass(twitch.Effect(), twitch.matrixParameter, twitch.spriteParameter);
    // The inclusive bound draws indices 0 to 4, the grey pieces; the spit comes next and the
    // remaining eight pieces cover it.
    for (int i = 0; i <= backgroundLayerIndex; ++i)
        DrawSprite(*canvas, spritesToDisplay[static_cast<std::size_t>(i)], c, dt);
    canvas->EndPass();

    if (!isAnimationCompleted) {
        canvas->BeginPass(nullptr, nullptr, nullptr);
        for (const SpitConfiguration& spit : spitToDisplay)
            DrawSpit(*canvas, spit, c, initAnimation.current);
        canvas->EndPass();
    }

    twitch.SetTime(Mod2(canvas->Time() + twitchOffset2.current));
    canvas->BeginPass(twitch.Effect(), twitch.matrixParameter, twitch.spriteParameter);
    for (std::size_t i = backgroundLayerIndex + 1; i < spritesToDisplay.size(); ++i)
        DrawSprite(*canvas, spritesToDisplay[i], c, dt);
    canvas->EndPass();

    canvas->SetSampler(0, ThemeSampling::POINT_CLAMP);
    canvas->SetSampler(1, ThemeSampling::POINT_CLAMP);
    DrawTongue(*canvas, c);
}

void MenuJaws::DrawSprite(IThemeCanvas& canvas, SpriteConfiguration& piece, Vector2 c, float dt)
{
    // Closes a share of the remaining gap each frame: at 1/60 s that is about 18%, so a target of
    // 10 moves the piece 1.8 at first. The cap at 1 stops a long frame from overshooting. During
    // the opening both values are equal and nothing is eased.
    piece.currentAnimation += (piece.animation - piece.currentAnimation) * std::min(11.0f * dt, 1.0f);
    if (piece.sprite)
        canvas.DrawRotated(*piece.sprite, c + piece.position + piece.animationDirection * piece.currentAnimation,
                           piece.rotation, piece.color, piece.scaleX, piece.scaleY);
}

void MenuJaws::DrawSpit(IThemeCanvas& canvas, const SpitConfiguration& spit, Vector2 c, float t)
{
    // The drop moves outward and widens while it flattens. With no offset at t = 0.5 it sits at
    // 1.5 times its position, 0.9 wide and 0.35 high; its height reaches zero at s of about 0.77.
    const float s = t + spit.scaleOffset;
    if (spit.sprite)
        canvas.DrawRotated(*spit.sprite, c + spit.position * (s + 1.0f), spit.rotation, spit.color, 1.8f * s,
                           std::clamp(1.0f - 1.3f * s, 0.0f, 1.0f));
}

void MenuJaws::DrawTongue(IThemeCanvas& canvas, Vector2 c)
{
    // The tongue stays hidden for the first half of the opening, then grows: a sweep of 0.75 gives
    // g = 0.5.
    const float g = std::max(0.0f, 2.0f * initAnimation.current - 1.0f);
    if (g == 0.0f)
        return;
    const std::size_t n = tongueAngles.size();
    if (n == 0) {
        tongueTip = c;
        return;
    }
    const float w = 25.0f + 12.0f * g;
    const float lerp = canvas.Lerp();
    canvas.BeginPass(nullptr, nullptr, nullptr);
    Vector2 p = c;
    Vector2 previousSide;
    for (std::size_t i = 0; i < n; ++i) {
        // One segment alone would divide by n - 1 = 0: it is the root's length.
        const float along = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f;
        // Segments lengthen toward the tip, from 9 to 17 pixels when fully grown.
        const float length = 9.0f * g + along * 8.0f * g;
        const Vector2 direction = Vector2::Lerp(oldTongueAngles[i], tongueAngles[i], lerp);
        // Perpendicular to the segment and w long. Quads reach this far to both sides, so a full
        // tongue is 74 pixels across.
        const Vector2 side = Vector2(direction.Y, -direction.X) * w;
        if (i == 0)
            previousSide = side;
        const Vector2 end = p + direction * length;
        // Each quad starts on the edge where the previous one ended, so bends leave no gaps
        // between segments.
        canvas.DrawQuad((*menuTongue)[static_cast<uint64_t>(i)], p - previousSide, end - side, end + side,
                        p + previousSide, Color::White());
        previousSide = side;
        p = end;
    }
    canvas.EndPass();
    // Stored for the next Update, which aims the tongue and places its sound from this point.
    tongueTip = p;
}

// Handles are reset even when there is no audio, so a repeated call releases nothing twice. The
// music layer is not stopped here.
void MenuJaws::DisposeManaged()
{
    twitch.Dispose();
    if (IMenuAudio* audio = services.Audio()) {
        if (menuSound != IMenuAudio::noLoop)
            audio->ReleaseLoop(menuSound);
        if (menuTongueSound != IMenuAudio::noLoop)
            audio->ReleaseLoop(menuTongueSound);
    }
    menuSound = menuTongueSound = IMenuAudio::noLoop;
}

} // namespace Zividuz::Menu
