/*
 * Draws a picture layer that scrolls at its own rate against the camera, with optional frames,
 * drift and a colour and position transition. Initialize stores the settings and ends in
 * InitializeForLoad, which turns the sprite text into frame paths and loads the pictures. For each
 * draw, FrameIndex picks a frame and Place works out the screen and picture rectangles from the
 * camera, the clocks and displayPosition. SetTransition changes only the display values, so the
 * base colour and offset stay intact. Clamps supplies the texture limits for axes that do not
 * repeat.
 */
#include "scene/ParallaxLayer.h"

#include "saves/BindData.h"
#include "saves/DataInstances.h"
#include "saves/SaveTraits.h"

#include "FrameworkTypes.h"
#include "engine/text/AsciiCase.h"

#include "engine/content/HotReloadManager.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "scene/LevelException.h"

#include "ContentManager.h"
#include "EffectParameter.h"
#include "SpriteBatch.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Scene {

namespace {

constexpr float degreesToRadians = 0.017453292f;

// The result is a view into the caller's text and must not outlive it. Stripping '\r' matters
// because InitializeForLoad splits on '\n' alone, which leaves it at the end of lines from Windows
// text.
std::string_view Trim(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The integer part, held to the int32 range; NaN gives 0. Depths and movements come from maps,
// so no value may reach an out-of-range conversion.
int32_t Whole(double value)
{
    // NaN is the one value unequal to itself. std::clamp would hand it through to the cast, so it
    // is caught first.
    if (!(value == value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// The period is the time taken to cross one picture: at worldTime 7 with period 4 and size 256,
// the remainder 3 gives 3 / 4 * 256 = 192. A negative period drifts the other way, here -192. The
// period must not be 0; Place checks that before calling.
int32_t Drift(double worldTime, float period, int32_t size)
{
    return Whole(std::fmod(worldTime, static_cast<double>(period)) / period * size);
}

} // namespace

// Letter case is ignored but blanks are not trimmed, and an unknown name falls back to NONE.
ParallaxType ParseParallaxType(std::string_view text)
{
    const std::string upper = Engine::ToUpperAscii(text);
    static constexpr std::pair<std::string_view, ParallaxType> names[] = {
        {"INVALID", ParallaxType::INVALID}, {"NONE", ParallaxType::NONE},         {"SINGLE", ParallaxType::SINGLE},
        {"REPEAT_X", ParallaxType::REPEAT_X}, {"REPEAT_Y", ParallaxType::REPEAT_Y}, {"REPEAT", ParallaxType::REPEAT},
    };
    for (const auto& [name, value] : names)
        if (upper == name)
            return value;
    return ParallaxType::NONE;
}

void ParallaxLayer::Initialize(Engine::GameSystem* gameSystem, std::string spriteNames, float layerDepth,
                               Framework::Rectangle rectangle, Framework::Point pictureOffset, float rotationDegrees,
                               float animationDuration, bool fitSizeToTexture, ParallaxType parallaxType,
                               int32_t effects, Framework::Color normalColor, Framework::Color transitionColor,
                               Framework::Vector2 transitionMovement, bool transition, Framework::Vector2 drift,
                               std::string_view objectName)
{
    sprite = std::move(spriteNames);
    depth = layerDepth;
    rect = rectangle;
    offset = pictureOffset;
    rotation = rotationDegrees * degreesToRadians;
    duration = animationDuration;
    fitSize = fitSizeToTexture;
    type = parallaxType;
    spriteEffects = effects;
    color = normalColor;
    transColor = transitionColor;
    transMovement = transitionMovement;
    hasTransition = transition;
    // A layer that stays still on screen does not drift either.
    const float d = std::abs(depth);
    // The test for 1 avoids a division by zero. Since the result serves as a period, a depth of
    // 0.5 doubles it and halves the drift speed, while a depth beyond 1 flips its sign and so the
    // direction.
    animation = d != 1 ? drift * (1 / (1 - d)) : Framework::Vector2(0, 0);
    displayColor = color;
    displayPosition = offset;
    // Comes last because it reads sprite, rect and rotation as set above.
    InitializeForLoad(gameSystem, objectName);
}

// Rebuilds what is derived from the stored fields. It expects rotation in radians and animation
// already scaled by depth, as Initialize leaves them, and must not convert them again. The object
// name serves only the error text.
void ParallaxLayer::InitializeForLoad(Engine::GameSystem* gameSystem, std::string_view objectName)
{
    game = gameSystem;
    origin = Framework::Vector2(static_cast<float>(rect.X), static_cast<float>(rect.Y));
    direction = Framework::Vector2(std::cos(rotation), std::sin(rotation));

    // Maps come from downloaded mods: a frame name must stay under the parallax folder.
    framePaths.clear();
    // One line of sprite is one frame. "a\nb\n" gives a and b, and the empty rest after the last
    // break ends the loop. An empty sprite, or a blank line in the middle, still goes through the
    // name check below.
    std::size_t start = 0;
    while (start <= sprite.size()) {
        std::size_t end = sprite.find('\n', start);
        if (end == std::string::npos)
            end = sprite.size();
        const std::string_view line = Trim(std::string_view(sprite).substr(start, end - start));
        start = end + 1;
        if (line.empty() && end == sprite.size() && !framePaths.empty())
            break; // a final line break
        try {
            Framework::ContentManager::NormalizeAssetName(line);
        } catch (const std::exception& error) {
            throw LevelException("Parallax texture \"" + std::string(line) + "\"" +
                                 (objectName.empty() ? std::string() : " of object " + std::string(objectName)) +
                                 " must name a picture under " + std::string(textureFolder) + ": " + error.what());
        }
        framePaths.push_back(std::string(textureFolder) + std::string(line));
    }
    textureName = framePaths.empty() ? std::string() : framePaths.back();

    // The old pictures are released only after every name has passed, so a bad name throws while
    // they are still loaded.
    for (auto& frame : parallaxSprite)
        if (frame && !frame->IsDisposed())
            frame->Dispose();
    parallaxSprite.clear();
    invDimensions = Framework::Vector2(0, 0);
    // Without a game or a reload manager the layer keeps its paths but holds no pictures, and Draw
    // then does nothing.
    Engine::HotReloadManager* reload = game ? game->Engine().HotReload() : nullptr;
    if (!reload)
        return;
    for (const std::string& path : framePaths)
        parallaxSprite.push_back(reload->LoadWatched<Framework::Texture2D>(path));
    if (!parallaxSprite.empty()) {
        // Only the first frame is measured, so the limits from Clamps fit the other frames only if
        // they have the same size.
        const Framework::Texture2D& first = parallaxSprite.front()->Asset();
        invDimensions = Framework::Vector2(1.0f / static_cast<float>(first.Width()), 1.0f / static_cast<float>(first.Height()));
    }
}

// Works from the base colour and offset, not from the current display values, so calls do not add
// up and t may go back and forth. With offset 10, movement -5 and t 0.5, the shift -2.5 is cut to
// -2 and the position is 8.
void ParallaxLayer::SetTransition(float t)
{
    if (!hasTransition)
        return;
    displayColor = Framework::Color::Lerp(color, transColor, t);
    const auto moved = [t](int32_t at, float movement) {
        return Whole(static_cast<double>(at) + std::trunc(static_cast<double>(t * movement)));
    };
    displayPosition = Framework::Point(moved(offset.X, transMovement.X), moved(offset.Y, transMovement.Y));
}

// Returns the lowest and highest u, then the lowest and highest v. A repeating axis gets infinite
// limits, so clamping has no effect on it; otherwise the limits lie clampInset texels inside the
// picture's edges. INVALID is ruled out before the bit test and so repeats on neither axis.
Framework::Vector4 ParallaxLayer::Clamps() const
{
    constexpr float infinity = std::numeric_limits<float>::infinity();
    const auto repeats = [this](ParallaxType axis) { return (static_cast<int32_t>(type) & static_cast<int32_t>(axis)) != 0; };
    const bool u = type != ParallaxType::INVALID && repeats(ParallaxType::REPEAT_X);
    const bool v = type != ParallaxType::INVALID && repeats(ParallaxType::REPEAT_Y);
    return {u ? -infinity : clampInset * invDimensions.X, u ? infinity : 1 - clampInset * invDimensions.X,
            v ? -infinity : clampInset * invDimensions.Y, v ? infinity : 1 - clampInset * invDimensions.Y};
}

void ParallaxLayer::PrepareEffect(Framework::EffectParameter* clampsParameter) const
{
    if (clampsParameter)
        clampsParameter->SetValue(Clamps());
}

// Maps the time within one cycle to a frame: with duration 2 and 4 frames, time 2.5 leaves 0.5 and
// gives frame 1. Without frames the result is -1, which callers must not use as an index.
int32_t ParallaxLayer::FrameIndex(double batchTime) const
{
    const int32_t count = FrameCount();
    if (count == 0)
        return -1;
    // Written as a negated comparison so that a NaN duration also ends up at frame 0.
    if (!(duration > 0) || !std::isfinite(batchTime))
        return 0;
    const double position = std::fmod(batchTime, static_cast<double>(duration)) / duration * count;
    if (!std::isfinite(position))
        return 0;
    // A negative time gives a negative position, which the clamp turns into frame 0.
    return std::clamp(static_cast<int32_t>(position), 0, count - 1);
}

ParallaxLayer::Placement ParallaxLayer::Place(Framework::Point camera, double batchTime, double worldTime,
                                              Framework::Point frameSize) const
{
    Placement placement;
    placement.frame = FrameIndex(batchTime);
    Framework::Vector2 r(static_cast<float>(camera.X) - origin.X, static_cast<float>(camera.Y) - origin.Y);
    if (rotation != 0) {
        const float c = std::cos(rotation), s = std::sin(rotation);
        // Turns the camera offset back by the layer's rotation into the picture's own axes: at 90
        // degrees, (10, 0) becomes (0, -10).
        r = Framework::Vector2(c * r.X + s * r.Y, c * r.Y - s * r.X);
    }
    // With no rotation or flip, an offset of 60 and depth 0.5 give a scroll of -30, which moves
    // the source 30 texels on when it is subtracted below. Depth 0 leaves the picture fixed to its
    // rectangle.
    Framework::Vector2 scroll = r * -depth;
    // Bits 1 and 2 mirror the picture horizontally and vertically. The scroll is reversed with it,
    // or a mirrored layer would scroll the wrong way.
    if (spriteEffects & 1)
        scroll.X = -scroll.X;
    if (spriteEffects & 2)
        scroll.Y = -scroll.Y;
    const int32_t w = fitSize ? frameSize.X : rect.Width;
    const int32_t h = fitSize ? frameSize.Y : rect.Height;
    Framework::Point p = displayPosition;
    // The drift starts over after one full picture, which shows no jump on a repeating axis. The
    // sum is made in double so that it cannot overflow before Whole limits it.
    if (animation.X != 0)
        p.X = Whole(static_cast<double>(p.X) + Drift(worldTime, animation.X, frameSize.X));
    if (animation.Y != 0)
        p.Y = Whole(static_cast<double>(p.Y) + Drift(worldTime, animation.Y, frameSize.Y));
    placement.destination = Framework::Rectangle(rect.X - camera.X, rect.Y - camera.Y, w, h);
    placement.source = Framework::Rectangle(Whole(static_cast<double>(static_cast<float>(p.X) - scroll.X)),
                                            Whole(static_cast<double>(static_cast<float>(p.Y) - scroll.Y)), w, h);
    return placement;
}

void ParallaxLayer::Draw(Framework::SpriteBatch& batch, Framework::Point camera, double batchTime, double worldTime,
                         float layerDepth) const
{
    if (parallaxSprite.empty())
        return;
    // The frame is chosen first because Place needs its size. The clamp also keeps a result of -1
    // from becoming an index.
    const int32_t frame = std::clamp(FrameIndex(batchTime), 0, static_cast<int32_t>(parallaxSprite.size()) - 1);
    const Framework::Texture2D& texture = parallaxSprite[static_cast<std::size_t>(frame)]->Asset();
    const Placement placement = Place(camera, batchTime, worldTime, Framework::Point(texture.Width(), texture.Height()));
    // Only the two flip bits reach the batch. The layerDepth argument is the batch's sorting
    // depth, while the scrolling in Place uses the member depth.
    batch.Draw(texture, placement.destination, placement.source, displayColor, rotation, Framework::Vector2(0, 0),
               static_cast<Framework::SpriteEffects>(spriteEffects & 3), layerDepth);
}

void ParallaxLayer::DisposeManaged()
{
    for (auto& frame : parallaxSprite)
        if (frame && !frame->IsDisposed())
            frame->Dispose();
    // Emptying the list makes a later Draw return early instead of using a disposed picture.
    parallaxSprite.clear();
}

void ParallaxLayer::Describe(Reflection::TypeBuilder<ParallaxLayer>& type)
{
    type.Name("Zividuz.Scene.ParallaxLayer", vorluneModule);
    type.Field("sprite", &ParallaxLayer::sprite);
    type.Field("depth", &ParallaxLayer::depth);
    type.Field("rotation", &ParallaxLayer::rotation);
    type.Field("textureName", &ParallaxLayer::textureName);
    type.Field("rect", &ParallaxLayer::rect);
    type.Field("type", &ParallaxLayer::type);
    type.Field("spriteEffects", &ParallaxLayer::spriteEffects);
    type.Field("fitSize", &ParallaxLayer::fitSize);
    type.Field("color", &ParallaxLayer::color);
    type.Field("transColor", &ParallaxLayer::transColor);
    type.Field("transMovement", &ParallaxLayer::transMovement);
    type.Field("hasTransition", &ParallaxLayer::hasTransition);
    type.Field("animation", &ParallaxLayer::animation);
    type.Field("duration", &ParallaxLayer::duration);
    type.Field("offset", &ParallaxLayer::offset);
}

// The display colour and position are not recorded; OnLoad derives them again.
void ParallaxLayer::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.ParallaxLayer+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("sprite", &Data::sprite);
    bound.Field("depth", &Data::depth);
    bound.Field("rotation", &Data::rotation);
    bound.Field("textureName", &Data::textureName);
    bound.Field("rect", &Data::rect);
    bound.Field("type", &Data::type);
    bound.Field("spriteEffects", &Data::spriteEffects);
    bound.Field("fitSize", &Data::fitSize);
    bound.Field("color", &Data::color);
    bound.Field("transColor", &Data::transColor);
    bound.Field("transMovement", &Data::transMovement);
    bound.Field("hasTransition", &Data::hasTransition);
    bound.Field("animation", &Data::animation);
    bound.Field("duration", &Data::duration);
    bound.Field("offset", &Data::offset);
}

void ParallaxLayer::Data::OnLoad(Saves::DataInstances& instances, Saves::World* world, ParallaxLayer& target)
{
    // Must come first, since the resting values below are read from the target's loaded offset and
    // colour.
    LoadData(&instances, world, &target);
    // At rest: no transition under way.
    target.displayPosition = target.offset;
    target.displayColor = target.color;
}

} // namespace Zividuz::Scene
