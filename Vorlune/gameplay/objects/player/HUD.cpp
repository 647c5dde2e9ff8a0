/*
 * Paints the monster player's overlay: class and health bar, four corner skills, energy bar,
 * cursor, prompt and tooltip. Update compares the creature with remembered values and sets sweeps
 * to 1 when something changed; Draw advances those sweeps and paints from their current values, so
 * a change needs both to animate. The bar helpers share barPosition as a pen that moves right, and
 * DrawAim reads feedback, which is reset beforehand. Prompt text is kept between frames and
 * rebuilt when its inputs change. DrawImpersonation reuses the cursor, prompt and tooltip steps
 * without a creature.
 */
#include "gameplay/objects/player/HUD.h"

#include "engine/input/Controller.h"
#include "engine/input/ControllerAimMode.h"
#include "engine/input/PlayerControls.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocToken.h"
#include "engine/math/EngineMath.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/skills/EcholocationSkill.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/skills/ImpersonationSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "vocabulary/SkillUpgradeType.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchManager.h"
#include "graphics/BatchManagerDrawing.h"
#include "graphics/GlyphedString.h"
#include "engine/input/GlyphedStringTranslationContext.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicsSystem.h"

#include "SpriteFont.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

using Framework::Color;
using Framework::Vector2;
using Graphics::BatchManager;
using Graphics::Sprite;
using Graphics::SpriteCollection;

namespace {

// The collection must hold at least one sprite, because the index is Count() - 1.
Sprite& Last(SpriteCollection& s) { return s[s.Count() - 1]; }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The nearest whole number, halves to the even neighbour.
float RoundEven(float v) { return std::nearbyint(v); }

// Every channel, alpha too.
Color Scale(Color c, float k)
{
    // The clamp comes before the cast so that a factor above 1 saturates instead of wrapping; the
    // cast then drops the fraction, so 127 scaled by 0.5 gives 63.
    const auto ch = [k](uint8_t v) { return static_cast<int>(std::clamp(static_cast<float>(v) * k, 0.0f, 255.0f)); };
    return Color(ch(c.R), ch(c.G), ch(c.B), ch(c.A));
}

Color Lerp(Color a, Color b, float t) { return Color::Lerp(a, b, std::clamp(t, 0.0f, 1.0f)); }

const Engine::LocToken& HoldToken()
{
    // Built on the first call and shared afterwards, so drawing the hold hint does not create a
    // token per frame.
    static const Engine::LocToken token = Engine::LocToken::Create("hud_button_hold");
    return token;
}

} // namespace

// Returns the cursor feedback to "nothing to show": DrawAim skips the feedback sprite while
// spriteIndex is negative. The collection and angle still get usable defaults, so a caller can set
// just the parts it needs.
void HUD::CursorFeedback::Reset()
{
    spriteCollection = parent->grabCursor1;
    spriteIndex = -1;
    isCustomMousePosition = false;
    feedbackPosition = Vector2();
    angle = Vector2(1, 0);
}

// The sprite pointers refer to collections owned by the world, which therefore has to outlive the
// HUD. Starting lastSkillUsedUnsuccessfully at the lowest double places it below any other finite
// time, so the first differing value Update sees counts as newer.
HUD::HUD(IMonsterWorld& world, PlayerManager& manager)
    : world(&world), manager(&manager), tooltipTimeout(world.Clock(), 0.1f),
      youAreKilled(world.FindSoundDescription("interface_sounds/you_are_killed")),
      aimCursor(&Last(world.Sprites("Menu/aim_cursor"))), grabCursor1(&world.Sprites("Menu/grab_cursor1")),
      grabCursor2(&world.Sprites("Menu/grab_cursor2")), grabCursor3(&world.Sprites("Menu/grab_cursor3")),
      chamberCursor(&world.Sprites("Menu/chamber_cursor")), feedback(*this),
      energyCellLevelSeparator(&Last(world.Sprites("Menu/energy_cell_level_separator"))),
      energyCellChargedMid(&Last(world.Sprites("Menu/energy_cell_charged_mid"))),
      energyCellChargedRight(&Last(world.Sprites("Menu/energy_cell_charged_right"))),
      energyCellDischargedMid(&Last(world.Sprites("Menu/energy_cell_discharged_mid"))),
      energyCellDischargedRight(&Last(world.Sprites("Menu/energy_cell_discharged_right"))),
      energyCellAnimationMid(&Last(world.Sprites("Menu/energy_cell_animation_mid"))),
      energyCellAnimationRight(&Last(world.Sprites("Menu/energy_cell_animation_right"))),
      chargeNotificationAnimation(world.Clock(), 0, 0.6f), skillUsedUnsuccessfullyAnimation(world.Clock(), 0, 2.0f),
      classFlash(&Last(world.Sprites("Menu/menu_background"))),
      monsterClassBarSeparator(&Last(world.Sprites("Menu/monster_class_separator"))),
      fireResistanceNode(&world.Sprites("Menu/monster_fire_resistance")),
      monsterClassBarHealthNode(&world.Sprites("Menu/monster_health_node")),
      monsterClassBarHealthNodeDefault(&world.Sprites("Menu/monster_health_node_default")),
      classChangeAnimation(world.Clock(), 0, 0.6f), offensiveSkillUpgradeAnimation(world.Clock(), 0, 0.6f),
      defensiveSkillUpgradeAnimation(world.Clock(), 0, 0.6f), healthAnimation(world.Clock(), 0, 15),
      monsterSkillBackground{&world.Sprites("Menu/skill_background_0")[0], &world.Sprites("Menu/skill_background_1")[0]},
      monsterSkillFrame{&world.Sprites("Menu/skill_frame_0")[0], &world.Sprites("Menu/skill_frame_1")[0]},
      lastSkillUsedUnsuccessfully(std::numeric_limits<double>::lowest())
{
    // Has to wait for the constructor body, since Reset copies grabCursor1 out of the parent.
    feedback.Reset();
    interactionString.reserve(128);
    tooltip.reserve(128);
    // The glyphed strings exist only when the world supplies a host. Without one the three
    // pointers stay null, the skill key labels are skipped and the prompt falls back to plain
    // text.
    if (Engine::IGlyphedStringHost* host = world.GlyphHost()) {
        skillButton = std::make_unique<Engine::GlyphedString>(*host, 8);
        glyphedInteraction = std::make_unique<Engine::GlyphedString>(*host, 16);
        interactionTranslationContext = std::make_unique<Engine::GlyphedStringTranslationContext>(*glyphedInteraction);
    }
    ReloadLocale();
}

HUD::~HUD() = default;

void HUD::NotifyClassChange()
{
    classChangeAnimation.current = offensiveSkillUpgradeAnimation.current = defensiveSkillUpgradeAnimation.current = 1;
}

// The class sweep is restarted too because DrawSkill applies the upgrade bounce only while
// classChangeAnimation is above zero. As a result the class bar and the full-screen flash react to
// a skill upgrade as well.
void HUD::NotifyOffensiveSkillUpgrade() { classChangeAnimation.current = offensiveSkillUpgradeAnimation.current = 1; }

void HUD::NotifyDefensiveSkillUpgrade() { classChangeAnimation.current = defensiveSkillUpgradeAnimation.current = 1; }

// Dropping glyphedTooltip matters: DrawTooltip prefers it over the plain string, so a leftover
// pointer would hide the new text.
void HUD::DisplayTooltip(std::string text, float seconds)
{
    tooltip = std::move(text);
    glyphedTooltip = nullptr;
    hasTooltip = true;
    tooltipTimeout.Set(seconds);
}

// Keeps a pointer and not a copy, so the caller must keep the glyphed string alive for as long as
// the tooltip can be drawn.
void HUD::DisplayTooltip(const Engine::GlyphedString& text, float seconds)
{
    tooltip.clear();
    glyphedTooltip = &text;
    hasTooltip = true;
    tooltipTimeout.Set(seconds);
}

int HUD::Width() const { return world->InterfaceWidth(); }
int HUD::Height() const { return world->PixelHeight(); }

// World position of the screen's top left corner. Subtracting it from a world position gives the
// place on screen, which is how DrawAim converts its targets.
Vector2 HUD::CameraDisplayPosition() const
{
    return world->CameraCenter() - Vector2(static_cast<float>(Width()) / 2, static_cast<float>(Height()) / 2);
}

// A triangle over v from 0 to 1, steepened by k and cut off at 1. With k = 6 it climbs to 1 at v =
// 1/12, holds there until 11/12 and falls back to 0 at v = 1, so the result is a quick move out, a
// pause and a quick return.
float HUD::PingPong01(float v, float k) { return Clamp01(v < 0.5f ? 2 * k * v : 2 * k * (1 - v)); }

// ---------------------------------------------------------------- the step

void HUD::ProgressAnimation() { animation = world->PhysicsWorld().PhysicsFrame() >> 1; }

// Call it once per step with the creature being shown. It draws nothing; it refreshes the cached
// charge, class and skill pointers that the drawing methods read.
void HUD::Update(Zividuz& creature)
{
    // The flag keeps the death sound from restarting on each later step while the creature stays
    // dead.
    if (creature.isDead && !wasDeadSoundPlayed) {
        world->PlayOneShot(Vector2(), 1.0f, youAreKilled);
        wasDeadSoundPlayed = true;
    }
    animation = world->PhysicsWorld().PhysicsFrame() >> 1;
    if (const MonsterSkillState* levels = creature.SkillLevels()) {
        const int32_t max = levels->MaxCharge();
        // A change of the maximum in either direction starts the notification, whereas the charge
        // below starts it only when it rises. Spending energy therefore updates the bar quietly.
        if (max != maxCharge) {
            maxCharge = max;
            chargeNotificationAnimation.current = 1;
        }
        if (levels->charge != charge) {
            if (levels->charge > charge)
                chargeNotificationAnimation.current = 1;
            charge = levels->charge;
        }
    }
    // A time that moved backwards is adopted without an animation. Storing it anyway lets the next
    // real failure compare as later.
    if (creature.lastSkillUsedUnsuccessfully != lastSkillUsedUnsuccessfully) {
        if (creature.lastSkillUsedUnsuccessfully > lastSkillUsedUnsuccessfully)
            skillUsedUnsuccessfullyAnimation.current = 1;
        lastSkillUsedUnsuccessfully = creature.lastSkillUsedUnsuccessfully;
    }
    // Two class values are tracked. rawMonsterClass follows every change, including death, and
    // drives the flash; monsterClassForSkills ignores DEAD, so the skill pointers of the last
    // living class stay in place.
    const MonsterClass c = ClassBits(creature.ClassSkills().CurrentClass());
    if (c != rawMonsterClass) {
        rawMonsterClass = c;
        NotifyClassChange();
    }
    if (c != monsterClassForSkills && c != MonsterClass::DEAD) {
        monsterClassForSkills = c;
        if (const MonsterClassSkills::SkillProfile* profile = creature.ClassSkills().CurrentSkillProfile()) {
            skillOffensive = profile->Offensive();
            skillDefensive = profile->Defensive();
            skillImpersonation = static_cast<MonsterSkill*>(profile->Impersonation());
            skillEcholocation = static_cast<MonsterSkill*>(profile->Echolocation());
        }
    }
}

// ---------------------------------------------------------------- drawing

void HUD::Draw(Zividuz& creature, BatchManager& batch)
{
    // A falling sawtooth for colour blinking: 1 when the remainder is 0, about 0.5 at 1/15 and
    // close to 0 just before 2/15, where it jumps back to 1. The sine is nearly linear over so
    // small a range.
    blinking = 1.0f - 7.5f * static_cast<float>(std::sin(std::fmod(batch.time, 2.0 / 15.0)));
    // The sweeps advance before the early return below, so they keep running down while nothing is
    // drawn and do not resume stale when the overlay comes back.
    for (Engine::SweepFloat* s : {&healthAnimation, &chargeNotificationAnimation, &skillUsedUnsuccessfullyAnimation,
                                  &classChangeAnimation, &offensiveSkillUpgradeAnimation,
                                  &defensiveSkillUpgradeAnimation})
        s->ProcessLinear();
    Engine::Controller* controller = creature.Controller();
    // Leaving here is balanced, as no batch has been begun yet.
    if (creature.isDead || world->IsLevelCompleted() || !controller)
        return;
    const bool prompt = !creature.hintTimeout->IsFinished();
    // Forgetting the interactor while no prompt is up makes the next prompt with a live object
    // differ from the cached one, which forces its text to be rebuilt.
    if (!prompt)
        generatedInteractor = Engine::Handle<>();
    const bool showTooltip = !tooltipTimeout.IsFinished() && hasTooltip;
    // Once the time has run out the flag is dropped, so a later restart of the timeout alone would
    // not bring the old text back.
    if (!showTooltip)
        hasTooltip = false;
    // The key texts and the prompt go through the text batch beside the sprites.
    const bool texts = skillButton || prompt || showTooltip;
    // The text batch is opened inside the sprite batch and closed before it. Keep that nesting,
    // and keep every drawing call between the two pairs.
    batch.BeginFastSpritePixel();
    if (texts)
        batch.BeginText();
    DrawSprites(creature, *controller, batch);
    if (prompt)
        DrawInteract(creature, batch);
    if (showTooltip)
        DrawTooltip(batch);
    if (texts)
        batch.EndText();
    batch.EndFastSpritePixel();
}

// Entry point while the player occupies another body. It does not advance the sweeps, and it
// recomputes blinking because Draw may not have run for this frame.
void HUD::DrawImpersonation(PlayerImpersonation& impersonation, BatchManager& batch)
{
    blinking = 1.0f - 7.5f * static_cast<float>(std::sin(std::fmod(batch.time, 2.0 / 15.0)));
    batch.BeginFastSpritePixel();
    batch.BeginText();
    Components::Brain* brain = impersonation.OccupiedBrain;
    if (brain && brain->CanInteract()) {
        interactionToken = brain->InteractionToken().token;
        // The prompt comes from the brain's token alone, so the handle is emptied to stop a
        // previous object from adding its custom text.
        interactor = Engine::Handle<>();
        DrawInteract(batch);
    } else {
        generatedInteractor = Engine::Handle<>();
    }
    if (!tooltipTimeout.IsFinished() && hasTooltip)
        DrawTooltip(batch);
    // Clears what an earlier DrawSprites may have left, such as a grab or portal sprite, so that
    // DrawAim can show just the plain cursor here.
    feedback.Reset();
    if (impersonation.Controller && brain)
        DrawAim(*impersonation.Controller, &impersonation.ControllerAim(), brain->ShowCursor(), nullptr, batch);
    batch.EndText();
    batch.EndFastSpritePixel();
}

// The order is the layering: bar and skills first, then the class's own interface, the cursor
// above them, and the class flash over all of these.
void HUD::DrawSprites(Zividuz& creature, Engine::Controller& controllerRef, BatchManager& batch)
{
    Engine::Controller* const controller = &controllerRef;
    DrawClassBar(creature);
    DrawSkills(creature, batch);
    creature.ClassSkills().DrawUI(controller, batch);

    const int w = Width(), h = Height();
    feedback.Reset();
    if (const GrabSkill* g = creature.ClassSkills().GetGrabSkill()) {
        // The tendril head becomes the feedback position only while at least one slot is occupied;
        // otherwise the feedback sprite sits at the ordinary cursor. The sum converts the head
        // from world to screen coordinates.
        if (g->isTendrilVisible || controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM)) {
            feedback.isCustomMousePosition = g->usedObjectsSlots > 0;
            feedback.feedbackPosition =
                g->realHeadPosition - world->CameraCenter() + Vector2(static_cast<float>(w) / 2, static_cast<float>(h) / 2);
        }
        if (!g->feedingHeadShake && (g->IsPointingAtGrabbable || g->usedObjectsSlots > 0)) {
            // The sprite set is chosen by capacity and the frame by occupied slots: a capacity of
            // 3 with 2 slots used shows frame 2 of grabCursor3.
            feedback.spriteCollection = g->maxEatenObjects == 2   ? grabCursor2
                                        : g->maxEatenObjects == 3 ? grabCursor3
                                                                  : grabCursor1;
            feedback.spriteIndex = g->usedObjectsSlots;
        }
        // Tested last so that a portal overrides the grab sprite. The frame alternates between 0
        // and 1 every two animation counts, and as the counter is half the physics frame, each
        // picture lasts four physics frames.
        if (g->IsPointingAtPortal) {
            feedback.spriteCollection = chamberCursor;
            feedback.spriteIndex = static_cast<int32_t>((animation / 2) % 2);
            feedback.angle = g->PortalDirection;
        }
    }
    DrawAim(*controller, creature, batch);
    // Zero until the class sweep exceeds 0.8, then steep: 0.9 gives 0.5 and 1 gives 1. This
    // confines the full-screen flash to a fifth of the sweep.
    const float a = std::max(0.0f, 5 * classChangeAnimation.current - 4);
    if (a > 0)
        classFlash->Draw(Vector2(), Scale(Color(255, 255, 255, 127), a), Vector2(static_cast<float>(w), static_cast<float>(h)));
}

// Lays the bar out from left to right. The helpers each advance barPosition, so the call order in
// the loop is the layout, and a new element must also be added to the width T or the bar will no
// longer be centred.
void HUD::DrawClassBar(Zividuz& creature)
{
    const Sprite& D = (*monsterClassBarHealthNodeDefault)[0];
    const Sprite& F = (*fireResistanceNode)[0];
    const Sprite& S = *monsterClassBarSeparator;
    const MonsterSkillState* levels = creature.SkillLevels();
    const int f = levels ? levels->skillLevels[static_cast<int>(SkillUpgradeType::FIRE_RESISTANCE)] : 0;
    // Only INFILTRATOR to EXTERMINATOR have segments: a class outside them draws the nearest bar.
    const int m = std::clamp(static_cast<int>(levels ? ClassBits(levels->maxClass) : MonsterClass::NONE),
                             static_cast<int>(MonsterClass::INFILTRATOR), static_cast<int>(MonsterClass::EXTERMINATOR));
    // The target is renewed on each draw while the sweep itself moves in Draw, so the shown health
    // glides towards the node count instead of jumping.
    healthAnimation.target = static_cast<float>(creature.NodeCount());
    const float H = healthAnimation.current;
    // T adds up five nodes and two separators per segment plus the fire cells at both ends. Half
    // of the remaining screen width is the left edge, floored to a whole pixel.
    const float T = (5 * D.Width() + 2 * S.Width()) * static_cast<float>(m - 1) + 2 * std::trunc(static_cast<float>(f) * F.Width());
    barPosition = Vector2(std::floor((static_cast<float>(Width()) - T) / 2),
                          std::floor(PingPong01(classChangeAnimation.current, 6) * (D.Height() / 2 + 4)));
    const double time = world->Clock().Time();
    const float buildup = static_cast<float>(f) * creature.burnBuildup;
    // A fractional buildup flickers between its two neighbouring whole numbers, switching every
    // 0.125 of clock time. With two cells and a burnBuildup of 0.7 the buildup is 1.4, so one and
    // two cells light up in turn.
    int used = static_cast<int>(std::fmod(time, 0.25) >= 0.125 ? std::ceil(buildup) : std::floor(buildup));
    // With fewer than two cells this is still fine, since DrawFireResistance stops at the cell
    // count.
    if (creature.isBurning)
        used = 2;
    // The white overlay needs the class sweep above one half: 0.75 gives 0.5, and 1 gives full
    // strength.
    const float flash = std::max(0.0f, 2 * classChangeAnimation.current - 1);
    const bool pulse = creature.IsHurt() || creature.burning / 120.0f > 0;
    const Color orange(255, 165, 0);
    for (int k = static_cast<int>(MonsterClass::INFILTRATOR); k <= m; ++k) {
        DrawSeparator(-1);
        if (k == static_cast<int>(MonsterClass::INFILTRATOR))
            DrawFireResistance(-1, f, used, orange);
        DrawHealthBar(creature, static_cast<MonsterClass>(k), H, flash, pulse);
        if (k == m)
            DrawFireResistance(1, f, used, orange);
        DrawSeparator(1);
    }
}

// Draws one end piece and moves the pen past it. Side -1 draws from the pen with scale 1; side 1
// draws from the far edge with scale -1, so the same sprite appears mirrored in the same width.
void HUD::DrawSeparator(int side)
{
    const Sprite& S = *monsterClassBarSeparator;
    S.Draw(Vector2(barPosition.X + static_cast<float>(side + 1) * S.Width() / 2, barPosition.Y), Color::White(),
           static_cast<float>(-side), 1.0f);
    barPosition.X += S.Width();
}

void HUD::DrawFireResistance(int side, int cells, int used, Color colour)
{
    const float fw = (*fireResistanceNode)[0].Width(), fh = (*fireResistanceNode)[0].Height();
    // The pen moves by whole pixels so that neighbouring cells stay aligned, while the sprite
    // keeps its exact size.
    const float cw = std::trunc(fw);
    for (int n = 0; n < cells; ++n) {
        // Both ends fill from the outside inwards. With three cells and one used, the left run
        // lights n = 0, its outermost cell; the right run gives i = 3, 2, 1 and lights the last
        // one, again the outermost.
        const int i = side < 0 ? n : cells - n;
        const bool isUsed = side < 0 ? i < used : i <= used;
        (*fireResistanceNode)[isUsed ? 1 : 0].Draw(
            Vector2(barPosition.X + static_cast<float>(side + 1) * cw / 2, barPosition.Y), colour,
            Vector2(static_cast<float>(-side) * fw, fh));
        barPosition.X += cw;
    }
}

// For a flash the same segment is drawn again in translucent white. The pen is put back first so
// that the overlay covers the same nodes, and it still ends where a single pass would have left
// it.
void HUD::DrawHealthBar(Zividuz&, MonsterClass k, float health, float flash, bool pulse)
{
    const Vector2 start = barPosition;
    DrawHealthBarCore(k, health, MonsterClassSkills::GetMonsterClassColor(k), pulse);
    if (flash > 0) {
        barPosition = start;
        DrawHealthBarCore(k, health, Color(255, 255, 255, static_cast<int>(std::trunc(flash * 255))), pulse);
    }
}

void HUD::DrawHealthBarCore(MonsterClass k, float health, Color colour, bool pulse)
{
    const int nMin = MonsterClassSkills::GetMinNumberOfNodesForClass(k);
    const int nDef = MonsterClassSkills::GetDefaultNumberOfNodesForClass(k);
    const int nMax = MonsterClassSkills::GetMaxNumberOfNodesForClass(k);
    // Node i stands for a health of nMin + i and its fill is x - i + 1, clamped to 0..1. With
    // health 5.5 and nMin 4, x is 1.5: nodes 0 and 1 are full, node 2 is half filled and node 3 is
    // empty.
    float x = health - static_cast<float>(nMin);
    // Takes between 0 and 0.5 off the shown health, four times per unit of clock time, so the
    // topmost filled node throbs while those well below it stay clamped at full.
    if (pulse)
        x -= 0.25f * static_cast<float>(std::sin(2 * 3.14159265358979 * 4 * world->Clock().Time())) + 0.25f;
    for (int i = 0; i <= nMax - nMin; ++i) {
        // The node at the class's default count uses its own sprites, which marks that level on
        // the bar. The second sprite is the backing at full colour, and the first lies over it,
        // faded by the fill.
        SpriteCollection& pair = i == nDef - nMin ? *monsterClassBarHealthNodeDefault : *monsterClassBarHealthNode;
        pair[1].Draw(barPosition, colour);
        pair[0].Draw(barPosition, Scale(colour, Clamp01(x - static_cast<float>(i) + 1)));
        barPosition.X += pair[0].Width();
    }
}

// The vector passed to DrawSkill selects the corner and also points the contents inwards: X of -1
// is the right edge and 1 the left, Y of 1 is the bottom and -1 the top. The top pair has fixed
// colours and no upgrade sweep.
void HUD::DrawSkills(Zividuz& creature, BatchManager& batch)
{
    const double t = batch.time;
    const Color C = MonsterClassSkills::GetMonsterClassColor(creature.ClassSkills().CurrentClass());
    const Color B(Scale(C, 0.5f), 255);
    const Engine::PlayerControls* controls = world->Controls();
    const Engine::MonsterLayout* keys = controls ? &controls->monster : nullptr;
    DrawSkill(creature, skillOffensive, Vector2(-1, 1), C, B, offensiveSkillUpgradeAnimation.current, false, t,
              keys ? &keys->offensive : nullptr, batch);
    DrawSkill(creature, skillDefensive, Vector2(1, 1), C, B, defensiveSkillUpgradeAnimation.current, true, t,
              keys ? &keys->defensive : nullptr, batch);
    DrawSkill(creature, skillImpersonation, Vector2(-1, -1), classlessColor, backgroundClasslessColor, 0, false, t,
              keys ? &keys->impersonation : nullptr, batch);
    DrawSkill(creature, skillEcholocation, Vector2(1, -1), classlessColor, backgroundClasslessColor, 0, false, t,
              keys ? &keys->roar : nullptr, batch);
}

// Computes one offset and two colours from the skill's state, then draws label, energy bar,
// background, frame and icon in that order. A null skill draws nothing.
void HUD::DrawSkill(Zividuz& creature, MonsterSkill* K, Vector2 d, Color Fc, Color Bc, float a, bool defensive,
                    double batchTime, const Engine::KeyCombinationEntryVariants* key, BatchManager& batch)
{
    if (!K)
        return;
    const double gameTime = world->Clock().Time();
    // Falls from 1 to 0 within a quarter of a clock unit after use; 0.1 after use it is 0.6.
    const float r = std::max(0.0f, 1.0f - 4.0f * static_cast<float>(gameTime - K->lastUsed));
    // A positive offset pushes the skill out over its screen edge and a negative one draws it
    // further in. A failed use thus knocks it outwards by up to 4, while the upgrade, charge and
    // class effects below pull it inwards.
    float o = r > 0 && !K->WasSuccessfullyUsed() ? 4 * r : 0;
    if (K->isUpgraded && a == 0) {
        const float s = static_cast<float>(std::sin(10.0 * batchTime));
        // The fourth power keeps the offset near zero for most of the cycle, so the icon gives
        // short hops instead of swaying.
        o -= 4 * s * s * s * s;
    }
    if (defensive)
        o -= 6 * chargeNotificationAnimation.current;
    if (classChangeAnimation.current > 0)
        o -= 4 * PingPong01(a, 6);
    const float w = static_cast<float>(Width()), h = static_cast<float>(Height());
    // Vector d turns into a corner: (-1, 1) gives x = w and y = h, the bottom right. The offset is
    // multiplied by d.Y so that outwards means up at the top and down at the bottom.
    const Vector2 Q(RoundEven(w * (0.5f - d.X / 2)), RoundEven(h * (d.Y / 2 + 0.5f) + o * d.Y));
    const MonsterSkillState* levels = creature.SkillLevels();
    // Levels become zero-based, so -1 means not yet learned. That case takes the locked icon set,
    // and frameIndex is held at 0 to stay a valid index.
    const int L = (levels ? levels->skillLevels[static_cast<int>(K->upgradeType)] : 0) - 1;
    SpriteCollection* icons = L < 0 ? K->lockedSprite : K->unlockedSprite;
    const int frameIndex = std::max(L, 0);
    // The tints are applied in sequence, each mixing into the result of the one before, so a
    // recent use outweighs the blinking and a fresh upgrade outweighs both.
    if (K->isBeingUsed) {
        Fc = Lerp(Fc, skillBeingUsedColor, blinking);
        Bc = Lerp(Bc, skillBeingUsedColor, blinking / 2);
    }
    if (r > 0) {
        const Color target = K->WasSuccessfullyUsed() ? skillTriggeredColor : skillFailureColor;
        Fc = Lerp(Fc, target, r);
        Bc = Lerp(Bc, target, r);
    }
    if (a > 0.75f) {
        Fc = Lerp(Fc, Color::White(), a);
        Bc = Lerp(Bc, Color::White(), 0.25f * static_cast<float>(std::sin(40 * gameTime)) + 0.25f);
    }
    const Sprite& R = *monsterSkillFrame[frameIndex % 2];
    // Distance from the frame's pivot to its far edge, used to start the label and the energy bar
    // at the inner side of the frame.
    const float e = R.Width() * (1 - R.FractionPivot().X);
    if (skillButton) {
        const Framework::SpriteFont* font = world->RegularFont();
        skillButton->Begin(font);
        // A label needs a learned skill, a key binding and a font; the glyphs follow the input
        // device currently in use.
        if (L >= 0 && key && font) {
            key->GetCodeToGlyphedString(skillButton->Sink(), world->IsGamepadInput()
                                                                 ? Engine::InputType::GAMEPAD
                                                                 : Engine::InputType::KEYBOARD_AND_MOUSE);
            if (K->IsHeldSkill())
                skillButton->Append(" ", false).Append(world->Translate(HoldToken()), false);
            const float tw = skillButton->Measurement().X;
            // On the left side the text starts at this point. On the right, (d.X - 1) * tw / 2
            // becomes -tw, so the text ends there instead and grows towards the middle of the
            // screen.
            Vector2 at = Q + Vector2((d.X - 1) * tw / 2 + (e - 5) * d.X, -12 * d.Y - 5);
            // Lifts the label by half the bar's height, because the energy bar shares this corner.
            if (defensive)
                at.Y -= std::floor(energyCellChargedMid->Height() / 2) * d.Y;
            Graphics::BatchManagerDrawing drawing(batch);
            if (K->isUpgraded)
                skillButton->Draw(drawing, at, Color::White());
            else
                skillButton->DrawFrame(drawing, at, Color::White(), r > 0 || K->isBeingUsed ? 1 : 0);
        }
    }
    // The bar belongs to the defensive corner and appears once any of the three classes has a
    // defensive level, not just the current class.
    const bool energyShown =
        defensive && levels &&
        (levels->skillLevels[static_cast<int>(SkillUpgradeType::INFILTRATOR_DEFENSIVE)] != 0 ||
         levels->skillLevels[static_cast<int>(SkillUpgradeType::ENFORCER_DEFENSIVE)] != 0 ||
         levels->skillLevels[static_cast<int>(SkillUpgradeType::EXTERMINATOR_DEFENSIVE)] != 0);
    // Drawn before the background and frame, and started 8 inside the frame's edge, so that the
    // frame covers the bar's near end.
    if (energyShown)
        DrawEnergyBar(creature, Q + Vector2((e - 8) * d.X, 0), 1);
    monsterSkillBackground[frameIndex % 2]->Draw(Q, Bc, d.X, d.Y);
    R.Draw(Q, Fc, d.X, d.Y);
    if (icons && icons->Count() > 0)
        (*icons)[frameIndex].Draw(Q, Fc, d.X, d.Y);
}

void HUD::DrawEnergyBar(Zividuz& creature, Vector2 E, float s)
{
    // Four units of charge make one pixel of bar: a maximum of 240 is 60 wide. Remainders below
    // four are dropped.
    const int total = maxCharge >> 2, filled = charge >> 2;
    // The alarm needs a failure caused by missing energy; other failures start the same sweep but
    // leave it at 0.
    const float alarm = creature.lastSkillHadNoAmmo && skillUsedUnsuccessfullyAnimation.current > 0
                            ? skillUsedUnsuccessfullyAnimation.current
                            : 0.0f;
    if (total > 0) {
        DisplayEnergyBar(E, *energyCellDischargedMid, *energyCellDischargedRight, total, total, Color::White(), s);
        // A charge above the maximum (a lowered maximum, a script) shows a full bar.
        DisplayEnergyBar(E, *energyCellChargedMid, *energyCellChargedRight, std::min(filled, total), total,
                         Color::White(), s);
        // The cosine makes the red layer pulse between nothing and full strength as the sweep
        // runs.
        if (alarm > 0)
            DisplayEnergyBar(E, *energyCellAnimationMid, *energyCellAnimationRight, total, total,
                             Scale(Color(255, 0, 0), 0.5f * std::cos(20 * alarm) + 0.5f), s);
    }
    // Marks every 60 units from 240 up to, but not including, the maximum. A maximum of 360 gives
    // marks at 240 and 300, which lie at pixels 60 and 75.
    for (int v = 240; v < maxCharge; v += 60)
        energyCellLevelSeparator->Draw(E + Vector2(static_cast<float>(v / 4), 0), Color::White());
}

void HUD::DisplayEnergyBar(Vector2 at, Sprite& mid, Sprite& right, int n, int full, Color colour, float s)
{
    // A length above the full width draws nothing at all, which is why the caller limits the
    // charge to the total first.
    if (n < 1 || n > full)
        return;
    mid.Draw(at, colour, Vector2(static_cast<float>(n) * s, s * mid.Height()));
    // The end cap closes only a full bar; a partly filled one ends in the stretched middle piece.
    if (n == full)
        right.Draw(at + Vector2(static_cast<float>(n) * s, 0), colour, s);
}

// Hands over the optional aim as a pointer, null when the creature has none, so that both entry
// points share one implementation.
void HUD::DrawAim(Engine::Controller& controller, Zividuz& creature, BatchManager& batch)
{
    DrawAim(controller, creature.grabAim ? &*creature.grabAim : nullptr, false, &creature, batch);
}

void HUD::DrawAim(Engine::Controller& controller, const Zividuz::ControllerAim* aim, bool showCursor,
                  Zividuz* creature, BatchManager& batch)
{
    // A zero vector cannot orient a sprite, so it is replaced by the unrotated direction.
    const Vector2 direction = feedback.angle == Vector2() ? Vector2(1, 0) : feedback.angle;
    const bool attached = controller.IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM);
    const GrabSkill* g = creature ? creature->ClassSkills().GetGrabSkill() : nullptr;
    Vector2 cursor;
    // The cursor's source depends on the mode: the mouse when aim is not attached, the aim's
    // interpolated position when an attached cursor is requested, or else the grab target during
    // interaction. In that last case it is hidden while a slot is occupied.
    bool wanted = !attached || showCursor;
    if (!attached) {
        const Vector2 m = world->WorldMousePosition() - CameraDisplayPosition();
        cursor = Vector2(std::floor(m.X), std::floor(m.Y));
    } else if (showCursor) {
        const Vector2 p = (aim ? aim->LerpWorldPosition(batch.lerp) : Vector2()) - CameraDisplayPosition();
        cursor = Vector2(std::floor(p.X), std::floor(p.Y));
    } else if (controller.interaction && g) {
        const Vector2 p = g->unobscuredTarget.current - CameraDisplayPosition();
        cursor = Vector2(std::floor(p.X), std::floor(p.Y));
        wanted = g->usedObjectsSlots <= 0;
    }
    // Without a custom position both sprites share one point, so the distance test below is zero
    // and the feedback sprite replaces the cursor.
    const Vector2 at = feedback.isCustomMousePosition ? feedback.feedbackPosition : cursor;
    bool drewFeedback = false;
    if (feedback.spriteIndex >= 0 && feedback.spriteCollection) {
        (*feedback.spriteCollection)[feedback.spriteIndex].DrawRotated(at, direction, Color::White());
        drewFeedback = true;
    }
    // Compares squared distances, so 256 means 16 pixels. The plain cursor is added only once it
    // has moved further than that from the feedback sprite.
    if (!wanted || (drewFeedback && Vector2::DistanceSquared(cursor, at) <= 256))
        return;
    if (aim && aim->nearChamber)
        (*chamberCursor)[animation / 2].DrawRotated(cursor, aim->chamberNormal, Color::White());
    else
        aimCursor->Draw(cursor, Color::White());
}

void HUD::DrawInteract(Zividuz& creature, BatchManager& batch)
{
    // Prompt and tooltip occupy the same line near the bottom, so a running tooltip suppresses the
    // prompt.
    if (!tooltipTimeout.IsFinished())
        return;
    // A null token becomes an empty string, since the member is compared and stored as text.
    interactionToken = creature.hintToken ? creature.hintToken : "";
    interactor = Engine::Handle<>(creature.hintInteractor);
    DrawInteract(batch);
}

void HUD::DrawInteract(BatchManager& batch)
{
    if (!tooltipTimeout.IsFinished())
        return;
    Engine::PlayerControls* controls = world->Controls();
    const Engine::ControlsVariant variant = controls ? controls->CurrentVariant() : Engine::ControlsVariant::MONSTER;
    const bool gamepad = world->IsGamepadInput();
    Engine::GameObject* object = interactor.Value();
    const Engine::Localization* localization = world->Localization();
    const Framework::SpriteFont* font = world->RegularFont();
    // Rebuilds only when an input changed. The last clause covers an object that vanished: both
    // handles then yield null and compare equal, yet the cached text may still contain what that
    // object added.
    if (interactionToken != generatedInteractionToken || variant != generatedInteractionVariant ||
        gamepad != isInteractionForGamepad || object != generatedInteractor.Value() ||
        (!object && containsCustomTooltip)) {
        generatedInteractionToken = interactionToken;
        generatedInteractor = interactor;
        generatedInteractionVariant = variant;
        isInteractionForGamepad = gamepad;
        const Engine::LocToken token = Engine::LocToken::Create(interactionToken);
        if (glyphedInteraction && localization) {
            // The parameter, input device and font must be in the context before the translation
            // is fed, as they shape the glyphs it produces. The object adds its custom text
            // afterwards, behind the translated sentence.
            interactionTranslationContext->Clear();
            const Engine::KeyCombinationEntryVariants* interact =
                !controls ? nullptr
                : variant == Engine::ControlsVariant::MONSTER ? &controls->monster.interact
                                                              : controls->human.interact;
            if (interact)
                interactionTranslationContext->AddParameter(*interact);
            interactionTranslationContext->isGamepad = gamepad;
            interactionTranslationContext->font = font;
            localization->FeedTranslationToContext(token, *interactionTranslationContext);
            containsCustomTooltip = object != nullptr;
            if (object)
                object->_CustomInteractionUI_String(*glyphedInteraction);
        } else {
            // Without glyph support the translation is used as it stands: no key is inserted and
            // the object adds nothing, so the custom flag is cleared.
            interactionString.assign(world->Translate(token));
            containsCustomTooltip = false;
        }
        ++promptBuilds;
    }
    // Checked after the rebuild, so the cache is brought up to date even when nothing can be
    // drawn.
    if (!font)
        return;
    const float y = static_cast<float>(Height()) - 48;
    if (glyphedInteraction && localization) {
        Graphics::BatchManagerDrawing drawing(batch);
        glyphedInteraction->Draw(drawing, Vector2(static_cast<float>(Width()) / 2 - glyphedInteraction->Measurement().X / 2, y),
                                 Color::White());
        return;
    }
    // The width is measured on each draw and half of it is taken from the screen's middle to
    // centre the line.
    const float tw = font->MeasureString(interactionString).X;
    batch.DrawText(*font, interactionString, Vector2(static_cast<float>(Width()) / 2 - tw / 2, y), Color::White());
}

void HUD::DrawTooltip(BatchManager& batch)
{
    // The glyphed text takes precedence; the plain string is drawn only when that pointer is null.
    if (glyphedTooltip) {
        Graphics::BatchManagerDrawing drawing(batch);
        const float r = RoundEven(glyphedTooltip->Measurement().X / 2);
        glyphedTooltip->Draw(drawing, Vector2(static_cast<float>(Width()) / 2 - r, static_cast<float>(Height()) - 48),
                             Color::White());
        return;
    }
    const Framework::SpriteFont* font = world->RegularFont();
    if (!font)
        return;
    // Half the width is rounded so that an odd width adds no half pixel: 101 gives 50.5 and then
    // 50.
    const float r = RoundEven(font->MeasureString(tooltip).X / 2);
    batch.DrawText(*font, tooltip, Vector2(static_cast<float>(Width()) / 2 - r, static_cast<float>(Height()) - 48),
                   Color::White());
}

} // namespace Zividuz::Gameplay::Objects
