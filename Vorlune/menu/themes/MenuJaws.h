/*
 * Keeps the state that Update and Draw share for one menu background. Update changes targets and
 * tongue angles, while Draw moves the current values toward those targets and writes the tongue
 * tip back. The public getters expose this state read-only. Sprites are held as plain pointers
 * obtained through the theme's content.
 */
#pragma once
// The game's own menu background: a ring of teeth and muscles that closes in over the first
// second, then twitches now and then through the distortion effect, with a tongue in the middle
// that follows the pointer, its two looping sounds and the menu music.
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "menu/themes/IMenuAudio.h"
#include "menu/themes/MenuTheme.h"
#include "menu/themes/ThemeContent.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Zividuz::Menu {

class IMenuServices;
class IThemeCanvas;
class MenuWorld;

class MenuJaws final : public MenuTheme {
public:
    // Last index of the background group, inclusive; reordering spritesToDisplay changes what is
    // drawn behind the spit.
    static constexpr int backgroundLayerIndex = 4;
    static constexpr float openingDelaySeconds = 0.6f;
    // Multiplied by a piece's animationDirection, so the sign decides which side of its resting
    // place it starts on.
    static constexpr float backDistance = -80.0f;

    struct SpriteConfiguration {
        SpriteConfiguration(const Graphics::Sprite* sprite, Framework::Vector2 position, Framework::Color color,
                            Framework::Vector2 direction, float angleDegrees, float scaleX, float scaleY);
        // Sets value and target together, so the piece jumps there; SetAnimationTarget sets only
        // the target and lets DrawSprite ease toward it.
        void SetAnimation(float value) { currentAnimation = animation = value; }
        void SetAnimationTarget(float value) { animation = value; }

        const Graphics::Sprite* sprite;
        Framework::Vector2 position;
        // Not normalized: its length scales how far the piece travels, so (2, 0) moves twice as
        // far as (1, 0).
        Framework::Vector2 animationDirection;
        // A direction vector made from the angle in degrees, with Y pointing down.
        Framework::Vector2 rotation;
        // Negative scales mirror the sprite, which lets one picture serve both sides of the jaw.
        float scaleX, scaleY;
        Framework::Color color;
        float currentAnimation = 0;
        float animation = 0;
    };
    struct SpitConfiguration {
        SpitConfiguration(const Graphics::Sprite* sprite, Framework::Vector2 position, float angleDegrees, float v);

        const Graphics::Sprite* sprite;
        Framework::Vector2 position;
        Framework::Vector2 rotation;
        // Added to the opening sweep, so a darker drop runs ahead of the bright ones.
        float scaleOffset;
        Framework::Color color;
    };

    MenuJaws(MenuWorld& world, ThemeContent content);
    ~MenuJaws() override;

    bool IsAnimationCompleted() const override { return isAnimationCompleted; }
    void Start() override;
    void Update() override;
    void Draw(Engine::IBatches& batches) override;

    // The opening curve of configuration i at the sweep's current value.
    float GetAnim(int i) const;
    static float GetAnim(int i, float sweep);

    const std::array<SpriteConfiguration, 13>& Configurations() const { return spritesToDisplay; }
    const std::array<SpitConfiguration, 4>& Spits() const { return spitToDisplay; }
    const Engine::SweepFloat& Opening() const { return initAnimation; }
    const Engine::SweepFloat& TwitchOffset1() const { return twitchOffset1; }
    const Engine::SweepFloat& TwitchOffset2() const { return twitchOffset2; }
    Framework::Vector2 TongueTip() const { return tongueTip; }
    const std::vector<Framework::Vector2>& TongueAngles() const { return tongueAngles; }
    const ThemeEffect& Effect() const { return twitch; }

protected:
    void DisposeManaged() override;

private:
    Framework::Vector2 Centre() const;
    void DrawSprite(IThemeCanvas& canvas, SpriteConfiguration& piece, Framework::Vector2 c, float dt);
    void DrawSpit(IThemeCanvas& canvas, const SpitConfiguration& spit, Framework::Vector2 c, float t);
    void DrawTongue(IThemeCanvas& canvas, Framework::Vector2 c);
    void Twitch();
    void FollowPointer();

    MenuWorld& game;
    IMenuServices& services;
    // Must stay declared before canvasChoice, twitch and the sprite members, whose initializers
    // read it.
    ThemeContent content;
    ThemeCanvasChoice canvasChoice;
    ThemeEffect twitch;
    const Graphics::SpriteCollection* menuTongue;
    std::array<SpriteConfiguration, 13> spritesToDisplay;
    std::array<SpitConfiguration, 4> spitToDisplay;
    Framework::Vector2 tongueTip;
    // Always the same length, one unit vector per tongue segment from root to tip; the old ones
    // hold the values before the latest Update.
    std::vector<Framework::Vector2> oldTongueAngles, tongueAngles;
    Engine::TimeTracker initAnimationDelay;
    Engine::SweepFloat initAnimation;
    // Added to the effect time of the background pieces; twitchOffset2 does the same for the front
    // ones.
    Engine::SweepFloat twitchOffset1;
    Engine::SweepFloat twitchOffset2;
    IMenuAudio::Loop menuSound = IMenuAudio::noLoop;
    IMenuAudio::Loop menuTongueSound = IMenuAudio::noLoop;
    bool isAnimationCompleted = false;
};

} // namespace Zividuz::Menu
