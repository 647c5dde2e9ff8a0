#pragma once
// The player creature's heads-up display in the low-resolution screen picture: the class bar,
// four skill slots in the corners, the energy bar beside the defensive slot, the aim and grab
// or portal cursors, the interaction prompt, a tooltip line and the class-change flash; plays
// the game-over sound once.
#include "engine/input/layouts/ControlsVariant.h"
#include "engine/objects/Handle.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "Color.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Zividuz::Engine {
class Controller;
class GameObject;
class GlyphedString;
class GlyphedStringTranslationContext;
class KeyCombinationEntryVariants;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class MonsterSkill;
class PlayerImpersonation;
class PlayerManager;

class HUD {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;

    static constexpr Color skillBeingUsedColor{255, 207, 12};
    static constexpr Color skillTriggeredColor{255, 255, 255};
    static constexpr Color skillFailureColor{255, 7, 15};

    // The feedback cursor of one frame.
    class CursorFeedback {
    public:
        explicit CursorFeedback(HUD& parent) : parent(&parent) { Reset(); }
        void Reset();

        HUD* parent;
        Graphics::SpriteCollection* spriteCollection = nullptr;
        int32_t spriteIndex = -1;
        bool isCustomMousePosition = false;
        Vector2 feedbackPosition;
        Vector2 angle{1, 0};
    };

    // A missing sprite fails with the sprite table's KeyNotFoundException.
    HUD(IMonsterWorld& world, PlayerManager& manager);
    ~HUD();
    HUD(const HUD&) = delete;
    HUD& operator=(const HUD&) = delete;

    void ReloadLocale() { generatedInteractionToken.clear(); }
    void ReloadControls() { generatedInteractionToken.clear(); }
    void NotifyClassChange();
    void NotifyOffensiveSkillUpgrade();
    void NotifyDefensiveSkillUpgrade();
    void NotifyImpersonationUpgrade() { classChangeAnimation.current = 1; }
    void NotifyEcholocationUpgrade() { classChangeAnimation.current = 1; }
    void NotifyOptionalUpgrade() { classChangeAnimation.current = 1; }
    void NotifyKill() {}
    void DisplayTooltip(std::string text, float seconds);
    // A tooltip with key glyphs; its owner keeps it alive while it may be shown.
    void DisplayTooltip(const Engine::GlyphedString& text, float seconds);
    const Engine::GlyphedString* GlyphedTooltip() const { return glyphedTooltip; }
    bool IsTooltipShown() const { return hasTooltip && !tooltipTimeout.IsFinished(); }

    void Update(Zividuz& creature);
    // While a human is possessed only the animation runs on.
    void ProgressAnimation();
    void Draw(Zividuz& creature, Graphics::BatchManager& batch);
    // While a human is possessed: the brain's prompt, the tooltip and the possession's aim cursor.
    void DrawImpersonation(PlayerImpersonation& impersonation, Graphics::BatchManager& batch);

    // Parts of Draw. DrawSprites: everything but the texts, into the open sprite batch.
    void DrawSprites(Zividuz& creature, Engine::Controller& controller, Graphics::BatchManager& batch);
    void DrawClassBar(Zividuz& creature);
    void DrawSkills(Zividuz& creature, Graphics::BatchManager& batch);
    void DrawEnergyBar(Zividuz& creature, Vector2 position, float scale);
    // With a creature the attached cursor follows its grab; without one it shows at the aim when
    // showCursor is set.
    void DrawAim(Engine::Controller& controller, const Zividuz::ControllerAim* aim, bool showCursor,
                 Zividuz* creature, Graphics::BatchManager& batch);
    void DrawAim(Engine::Controller& controller, Zividuz& creature, Graphics::BatchManager& batch);
    void DrawInteract(Zividuz& creature, Graphics::BatchManager& batch);
    // The prompt of interactionToken and interactor, rebuilt only when they, the controls'
    // variant or the input kind changed.
    void DrawInteract(Graphics::BatchManager& batch);
    void DrawTooltip(Graphics::BatchManager& batch);

    // PingPong01(v, 0, k).
    static float PingPong01(float v, float k);

    IMonsterWorld* world;
    PlayerManager* manager;
    Engine::TimeTracker tooltipTimeout;
    std::string tooltip;
    const Engine::GlyphedString* glyphedTooltip = nullptr;
    bool hasTooltip = false;
    Sounds::SoundDescription* youAreKilled = nullptr;
    Graphics::Sprite* aimCursor;
    Graphics::SpriteCollection *grabCursor1, *grabCursor2, *grabCursor3, *chamberCursor;
    CursorFeedback feedback;
    Graphics::Sprite *energyCellLevelSeparator, *energyCellChargedMid, *energyCellChargedRight,
        *energyCellDischargedMid, *energyCellDischargedRight, *energyCellAnimationMid, *energyCellAnimationRight;
    Engine::SweepFloat chargeNotificationAnimation, skillUsedUnsuccessfullyAnimation;
    Graphics::Sprite* classFlash;
    Graphics::Sprite* monsterClassBarSeparator;
    Graphics::SpriteCollection *fireResistanceNode, *monsterClassBarHealthNode, *monsterClassBarHealthNodeDefault;
    Engine::SweepFloat classChangeAnimation, offensiveSkillUpgradeAnimation, defensiveSkillUpgradeAnimation,
        healthAnimation;
    Graphics::Sprite* monsterSkillBackground[2];
    Graphics::Sprite* monsterSkillFrame[2];
    MonsterSkill *skillOffensive = nullptr, *skillDefensive = nullptr, *skillEcholocation = nullptr,
                 *skillImpersonation = nullptr;
    uint64_t animation = 0;
    double lastSkillUsedUnsuccessfully;
    float blinking = 0;
    int32_t maxCharge = -1, charge = -1;
    MonsterClass rawMonsterClass = MonsterClass::NONE;
    MonsterClass monsterClassForSkills = MonsterClass::NONE;
    bool wasDeadSoundPlayed = false;
    Color classlessColor{185, 52, 101};
    Color backgroundClasslessColor{73, 24, 42};
    // The prompt: what the creature asked for this frame, and what the text was built from.
    std::string interactionToken;
    Engine::Handle<> interactor;
    std::string generatedInteractionToken;
    Engine::Handle<> generatedInteractor;
    std::string interactionString;
    int32_t promptBuilds = 0;
    Engine::ControlsVariant generatedInteractionVariant = Engine::ControlsVariant::NONE;
    bool isInteractionForGamepad = false;
    bool containsCustomTooltip = false;
    // With a glyph host: the slots' key texts and the glyphed prompt with its context.
    std::unique_ptr<Engine::GlyphedString> skillButton, glyphedInteraction;
    std::unique_ptr<Engine::GlyphedStringTranslationContext> interactionTranslationContext;

private:
    // Draw position of the bar, advanced as pieces are drawn.
    Vector2 barPosition;
    void DrawSeparator(int side);
    void DrawFireResistance(int side, int cells, int used, Color colour);
    void DrawHealthBar(Zividuz& creature, MonsterClass k, float health, float flash, bool pulse);
    void DrawHealthBarCore(MonsterClass k, float health, Color colour, bool pulse);
    void DrawSkill(Zividuz& creature, MonsterSkill* skill, Vector2 direction, Color frame, Color background,
                   float upgrade, bool defensive, double batchTime, const Engine::KeyCombinationEntryVariants* key,
                   Graphics::BatchManager& batch);
    void DisplayEnergyBar(Vector2 at, Graphics::Sprite& mid, Graphics::Sprite& right, int n, int full, Color colour,
                          float scale);
    int Width() const;
    int Height() const;
    Vector2 CameraDisplayPosition() const;
};

} // namespace Zividuz::Gameplay::Objects
